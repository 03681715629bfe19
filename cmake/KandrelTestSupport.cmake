# The tests' support libraries: kandrel_test_support (every test process in a fresh temporary
# folder of its own, see tests/support/test_main.cpp) and kandrel_app_support (the headless
# framework application and its scripted player). Defined by the tests, and by the benchmarks when
# the tests are off: the game's benchmark plays the game through the scripted player.
function(kandrel_test_support_libraries)
  find_package(GTest REQUIRED)
  set(support ${PROJECT_SOURCE_DIR}/tests/support)
  add_library(kandrel_test_support STATIC ${support}/test_main.cpp ${support}/test_env.cpp
    ${support}/process_reset.cpp)
  target_include_directories(kandrel_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(kandrel_test_support PUBLIC GTest::gtest kandrel_platform)
  kandrel_test_code(kandrel_test_support)
  # GoogleTest alone: no test uses its mocks, whose headers would add a third to the header every
  # test source and every check of a source on its own loads.
  if(KANDREL_PCH)
    target_precompile_headers(kandrel_test_support PRIVATE <gtest/gtest.h>)
  endif()
  # Fixtures are found when a test program runs on its own too, not only under CTest. Defined for
  # the one source that reads it: the precompiled header the test programs share is valid only
  # where every macro it was built with is defined alike.
  set_source_files_properties(${support}/test_env.cpp PROPERTIES
    COMPILE_DEFINITIONS KANDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")

  add_library(kandrel_app_support STATIC ${support}/framework_app.cpp)
  target_link_libraries(kandrel_app_support PUBLIC kandrel_test_support zelvo_framework)
  kandrel_test_code(kandrel_app_support)
endfunction()
