# hokuva-show: writes the built-in shows to files, checks and converts shows.
# It links the show, script, music and crew libraries: no GL, GLFW or OpenAL.
set(HOKUVA_SHOW_SOURCES
  beats_command.cpp check_command.cpp convert_command.cpp crew_commands.cpp effects_command.cpp frame_command.cpp main.cpp output_guard.cpp script_commands.cpp
  show_file.cpp show_stats.cpp stats_command.cpp write_command.cpp)
list(TRANSFORM HOKUVA_SHOW_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/hokuva-show/)
add_executable(hokuva-show ${HOKUVA_SHOW_SOURCES})
target_compile_definitions(hokuva-show PRIVATE HOKUVA_VERSION="${PROJECT_VERSION}")
target_link_libraries(hokuva-show PRIVATE hokuva_show hokuva_music hokuva_script hokuva_crew)
set_target_properties(hokuva-show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
