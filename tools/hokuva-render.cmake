# hokuva-render: pictures and videos of a show, off screen through EGL.
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RENDER_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
set(HOKUVA_RENDER_SOURCES
  catalogue.cpp catalogue_cells.cpp contact_sheet.cpp egl_context.cpp frame_loop.cpp frame_writer.cpp
  options.cpp parallel_frames.cpp progress.cpp readback.cpp render.cpp show_input.cpp sound_file.cpp sound_model.cpp
  soundtrack.cpp temp_file.cpp timecode_track.cpp view.cpp web_page_output.cpp)
list(APPEND HOKUVA_RENDER_SOURCES catalogue_framing.cpp)
list(TRANSFORM HOKUVA_RENDER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/hokuva-render/)
# Everything but main, shared with the tests and the benchmark.
add_library(hokuva_render_tool STATIC ${HOKUVA_RENDER_SOURCES})
target_include_directories(hokuva_render_tool PUBLIC ${CMAKE_CURRENT_LIST_DIR}/hokuva-render)
target_link_libraries(hokuva_render_tool PUBLIC hokuva_render hokuva_script hokuva_crew hokuva_media hokuva_web libwave OpenGL::EGL
  Threads::Threads PRIVATE PkgConfig::RENDER_PANGOCAIRO)
# The installed data folder, the last place the sound is looked for, as the viewer does.
target_compile_definitions(hokuva_render_tool PRIVATE HOKUVA_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/hokuva")
add_executable(hokuva-render ${CMAKE_CURRENT_LIST_DIR}/hokuva-render/main.cpp)
target_link_libraries(hokuva-render PRIVATE hokuva_render_tool)
target_compile_definitions(hokuva-render PRIVATE HOKUVA_VERSION="${PROJECT_VERSION}")
set_target_properties(hokuva-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(hokuva-render reverb_wav)
