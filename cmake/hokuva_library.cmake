# hokuva_library(NAME OUTPUT_NAME DIR): a static library from DIR/src/*.cpp
# with DIR/include as its public include folder. A library whose sources
# are not written yet builds from an empty file, so the tree configures.
function(hokuva_library name output dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  target_include_directories(${name} PUBLIC ${dir}/include)
endfunction()
