# Helpers shared by every subsystem's build files.

# ombrelin_add_test(<name> SOURCES <files...> LIBRARIES <targets...> LABEL <subsystem> [XVFB])
#
# Adds one Qt Test program and registers it with CTest under <name>, labelled by
# subsystem. Tests run on the offscreen platform; XVFB runs them on a private Xvfb display
# instead, for tests that need an OpenGL context. HOME and XDG_CONFIG_HOME point
# into the build tree so no test touches the user's settings or documents.
# In a sanitizer build leaks are reported, except the ones Qt's offscreen
# platform plugin makes once per process (scripts/lsan-qt-offscreen.supp).
function(ombrelin_add_test name)
  cmake_parse_arguments(ARG "XVFB" "LABEL" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBRARIES})
  # Ahead of the test's own sources: every wait, Qt's QTRY_ macros without a
  # time of their own included, lasts as long as a busy machine needs.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/TestWaits.h)
  target_compile_definitions(${name} PRIVATE
    OMBRELIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    OMBRELIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  if(ARG_XVFB)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/PinGraphicsDriver.cpp)
    target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-with-xvfb.sh $<TARGET_FILE:${name}>)
    _ombrelin_test_properties(${name} "${ARG_LABEL}" xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    _ombrelin_test_properties(${name} "${ARG_LABEL}" offscreen)
  endif()
endfunction()

# ombrelin_add_test_variant(<name> OF <test> [XVFB] [ARGS <arguments...>] ENVIRONMENT <entries...>)
#
# Runs the program of the test <test> once more under <name>, with that test's
# label, time limit and environment and the extra environment <entries>
# (which win over the test's own); XVFB as for ombrelin_add_test.
function(ombrelin_add_test_variant name)
  cmake_parse_arguments(ARG "XVFB" "OF" "ARGS;ENVIRONMENT" ${ARGN})
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-with-xvfb.sh $<TARGET_FILE:${ARG_OF}> ${ARG_ARGS})
  else()
    add_test(NAME ${name} COMMAND ${ARG_OF} ${ARG_ARGS})
  endif()
  get_test_property(${ARG_OF} LABELS labels)
  get_test_property(${ARG_OF} TIMEOUT limit)
  get_test_property(${ARG_OF} ENVIRONMENT environment)
  list(APPEND environment ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${limit} ENVIRONMENT "${environment}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _ombrelin_scale_time_limits [[${name}]])")
endfunction()

# ombrelin_add_program_test(<name> SCRIPT <script> [ARGS <arguments...>] LABEL <subsystem>)
#
# Runs a shell script that drives a built program from outside, under
# a private Xvfb display, with the same isolated folders as ombrelin_add_test.
function(ombrelin_add_program_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;LABEL" "ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-with-xvfb.sh ${ARG_SCRIPT} ${ARG_ARGS})
  _ombrelin_test_properties(${name} "${ARG_LABEL}" xcb)
endfunction()

# Label, time limit and environment of a test: the Qt platform, HOME and
# the XDG folders inside the build tree, and the time factor, by which the
# waits of the scripts grow with the limits (tests/support/busy_seconds.sh).
function(_ombrelin_test_properties name label platform)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${label}"
    TIMEOUT 300
    ENVIRONMENT "OMBRELIN_TEST_TIME_FACTOR=${OMBRELIN_TEST_TIME_FACTOR};QT_QPA_PLATFORM=${platform};HOME=${home};OMBRELIN_TEST_HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_DOCUMENTS_DIR=${home}/Documents;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-qt-offscreen.supp:print_suppressions=0")
  # After the test's own folder has set its limits, so that they too are scaled.
  # (A deferred call reads its arguments when it runs: the name goes in as text.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _ombrelin_scale_time_limits [[${name}]])")
  if(OMBRELIN_TSAN)
    # A report fails the test (exit code 66) but the run goes on, so that one
    # run lists them all.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan.supp:second_deadlock_stack=1:history_size=4")
    if(OMBRELIN_TSAN_QT)
      # Qt's locks and event queue are visible only in an instrumented QtCore.
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "LD_LIBRARY_PATH=${OMBRELIN_TSAN_QT}")
    endif()
  endif()
endfunction()

# Multiplies the time limits of a test, CTest's and Qt Test's for each test
# function, by OMBRELIN_TEST_TIME_FACTOR: a machine kept busy on purpose takes
# that much longer for the same work.
function(_ombrelin_scale_time_limits name)
  if(OMBRELIN_TEST_TIME_FACTOR EQUAL 1)
    return()
  endif()
  get_test_property(${name} TIMEOUT limit)
  math(EXPR limit "${limit} * ${OMBRELIN_TEST_TIME_FACTOR}")
  get_test_property(${name} ENVIRONMENT environment)
  set(functionLimit 300000)
  foreach(entry IN LISTS environment)
    if(entry MATCHES "^QTEST_FUNCTION_TIMEOUT=([0-9]+)$")
      set(functionLimit ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(FILTER environment EXCLUDE REGEX "^QTEST_FUNCTION_TIMEOUT=")
  math(EXPR functionLimit "${functionLimit} * ${OMBRELIN_TEST_TIME_FACTOR}")
  list(APPEND environment "QTEST_FUNCTION_TIMEOUT=${functionLimit}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit} ENVIRONMENT "${environment}")
endfunction()

# ombrelin_add_benchmark(<name> SOURCES <files...> LIBRARIES <targets...>)
function(ombrelin_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBRARIES})
endfunction()
