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

# ombrelin_add_program_test(<name> SCRIPT <script> [ARGS <arguments...>] LABEL <subsystem>)
#
# Runs a shell script that drives a built program from outside, under
# a private Xvfb display, with the same isolated folders as ombrelin_add_test.
function(ombrelin_add_program_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;LABEL" "ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-with-xvfb.sh ${ARG_SCRIPT} ${ARG_ARGS})
  _ombrelin_test_properties(${name} "${ARG_LABEL}" xcb)
endfunction()

# Label, time limit and environment of a test: the Qt platform, and HOME and
# the XDG folders inside the build tree.
function(_ombrelin_test_properties name label platform)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${label}"
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};HOME=${home};OMBRELIN_TEST_HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_DOCUMENTS_DIR=${home}/Documents;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-qt-offscreen.supp:print_suppressions=0")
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

# ombrelin_add_benchmark(<name> SOURCES <files...> LIBRARIES <targets...>)
function(ombrelin_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBRARIES})
endfunction()
