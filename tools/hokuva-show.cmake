# hokuva-show: writes the built-in shows to files, checks and converts shows.
file(GLOB HOKUVA_SHOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hokuva-show/*.cpp)
add_executable(hokuva-show ${HOKUVA_SHOW_SOURCES})
target_link_libraries(hokuva-show PRIVATE hokuva_core)
set_target_properties(hokuva-show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
