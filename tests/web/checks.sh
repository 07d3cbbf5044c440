# Sourced by the web side's shell tests: `check NAME STATUS [DETAIL]` prints one check ("ok" or
# "FAIL" with the detail) and counts it; `checks_done WHAT` prints the closing
# "WHAT: N passed, N failed" line and returns 1 if any failed. $work is a temporary folder,
# removed when the test ends.
passed=0
failed=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

check() {
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1${3:+: $3}"
  fi
}

checks_done() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
