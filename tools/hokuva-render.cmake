# hokuva-render: pictures and videos of a show, off screen through EGL.
find_package(OpenGL REQUIRED COMPONENTS EGL)
file(GLOB HOKUVA_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hokuva-render/*.cpp)
list(REMOVE_ITEM HOKUVA_RENDER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/hokuva-render/main.cpp)
# Everything but main, shared with the tests and the benchmark.
add_library(hokuva_render_core STATIC ${HOKUVA_RENDER_SOURCES})
target_include_directories(hokuva_render_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/hokuva-render)
target_link_libraries(hokuva_render_core PUBLIC hokuva_core hokuva_media libwave OpenGL::EGL Threads::Threads)
add_executable(hokuva-render ${CMAKE_CURRENT_LIST_DIR}/hokuva-render/main.cpp)
target_link_libraries(hokuva-render PRIVATE hokuva_render_core)
# The project carries no version number of its own yet.
if(PROJECT_VERSION)
  target_compile_definitions(hokuva-render PRIVATE HOKUVA_VERSION="${PROJECT_VERSION}")
endif()
set_target_properties(hokuva-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(hokuva-render reverb_wav)
