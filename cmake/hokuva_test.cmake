# hokuva_test(NAME LIBS...): a GoogleTest binary from the *.cpp files of the
# calling folder, linked with LIBS, its tests registered with ctest.
# HOKUVA_SOURCE_DIR and HOKUVA_BIN_DIR let a test find fixtures and programs.
# Each test is labelled with its folder's name ("audio" for tests/audio), so
# that ctest -L picks a folder's tests.
function(hokuva_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    HOKUVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HOKUVA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  # NO_PRETTY_VALUES: a case is named by its name generator, not by a dump of its bytes.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${folder})
endfunction()
