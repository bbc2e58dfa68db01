# Sourced first by the tests that drive the real program and keep pictures
# in a folder, as
#   . "$(dirname "$0")/program_test_start.sh" NAME VARIABLE... -- "$@"
# with the script's own arguments after "--": gives each VARIABLE (program,
# sqlite3, output…) the script's argument at its place, or fails the test
# when their numbers differ; makes the folder $output, where a failure
# leaves its screenshot as NAME-failure.png; then sets up the test's own home
# with the helpers of program_test_home.sh.
shot_name=$1
shift
variables=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
  variables+=("$1")
  shift
done
[ "$#" -gt 0 ] && shift
if [ "$#" -ne "${#variables[@]}" ]; then
  echo "FAIL: $(basename "$0") takes ${variables[*]^^}, not: $*" >&2
  exit 1
fi
for variable in "${variables[@]}"; do
  printf -v "$variable" '%s' "$1"
  shift
done
mkdir -p "$output"

failure_shot="$output/$shot_name-failure.png"
. "$(dirname "$0")/program_test_home.sh"
