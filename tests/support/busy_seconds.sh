# Sourced by the scripts of the tests: busy_seconds, the seconds each of
# their waits gives what it waits for (a window, a page, a row, a process's
# end) before it fails, naming it. 60 s on a machine whose cores are busy
# with other work; times the test time factor (OMBRELIN_TEST_TIME_FACTOR,
# which CMake hands every test, as it scales their time limits), which the
# stress mode raises when it keeps the cores busier still. A script started
# by hand without it waits the usual time.
time_factor=${OMBRELIN_TEST_TIME_FACTOR:-1}
case $time_factor in
  '' | *[!0-9]* | 0*)
    echo "FAIL: the test time factor OMBRELIN_TEST_TIME_FACTOR is '$time_factor', not a whole number from 1" >&2
    exit 1
    ;;
esac
if [ "${#time_factor}" -gt 4 ]; then
  echo "FAIL: the test time factor OMBRELIN_TEST_TIME_FACTOR is $time_factor, more than 9999" >&2
  exit 1
fi
busy_seconds=$((60 * time_factor))
