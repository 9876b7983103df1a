# hokuva_library(NAME [OUTPUT_NAME FILE] [DIR SUBFOLDER] SOURCES FILE...):
# a static library of the calling folder (or of its SUBFOLDER), built from
# the listed files of src/, with include/ as its public include folder and
# src/ as its private one (headers only its own sources read).
function(hokuva_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;DIR" "SOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${dir}/${ARG_DIR})
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "hokuva_library(${name}): no SOURCES listed")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${dir}/src/)
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_include_directories(${name} PUBLIC ${dir}/include PRIVATE ${dir}/src)
endfunction()
