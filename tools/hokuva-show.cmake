# hokuva-show: writes the built-in shows to files, checks and converts shows.
file(GLOB HOKUVA_SHOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hokuva-show/*.cpp)
add_executable(hokuva-show ${HOKUVA_SHOW_SOURCES})
# The version, as the project states it.
set(HOKUVA_SHOW_VERSION "${PROJECT_VERSION}")
if(NOT HOKUVA_SHOW_VERSION)
  set(HOKUVA_SHOW_VERSION "0.1.0")
endif()
target_compile_definitions(hokuva-show PRIVATE HOKUVA_VERSION="${HOKUVA_SHOW_VERSION}")
target_link_libraries(hokuva-show PRIVATE hokuva_core hokuva_music)
set_target_properties(hokuva-show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
