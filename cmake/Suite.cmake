# Small helpers so each library, program and test folder stays a few lines.

# suite_library(name SOURCES ... [LIBS ...]): a static library whose folder is
# its public include directory.
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# suite_program(name SOURCES ... [LIBS ...]): one executable of the suite,
# named in lower case.
function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# suite_gtest(name SOURCES ... [LIBS ...]): a GoogleTest unit-test binary whose
# cases are registered with CTest one by one.
function(suite_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# Program tests are scripts run by Debian's Python (it carries numpy and scipy).
set(SUITE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python used by program tests")

# suite_script_test(name SCRIPT [ARGS ...]): runs a test script with the
# directory of the built programs and the test's own source folder.
function(suite_script_test name script)
  add_test(NAME ${name}
           COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/${script}
                   --bin ${CMAKE_BINARY_DIR}/bin ${ARGN}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
