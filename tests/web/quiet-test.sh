#!/usr/bin/env bash
# scripts/web speaks in one line a step: on a warm cache (run after a build) it prints at most 10
# lines, each its own; a failing step (scripts/quietly.sh, which every set-up script uses) prints
# what failed, the last lines of the log and the log's path, and a passing one prints nothing.
# Usage: tests/web/quiet-test.sh
set -uo pipefail  # no -e: each check reads the status of the command before it
cd "$(dirname "$0")/../.." || exit 1

# shellcheck source=tests/web/checks.sh
source tests/web/checks.sh

said="$(scripts/web 2>&1)"
status=$?
lines="$(printf '%s\n' "$said" | wc -l)"
[ "$status" -eq 0 ] && [ "$lines" -le 10 ] && ! printf '%s\n' "$said" | grep -qvE '^(web|setup): '
check "scripts/web on a warm cache: $lines lines, each a step of its own" $? "exit $status: $said"

# A step that fails after 40 lines of output, and one that passes.
step() {
  bash -c 'quietly_log="$1/step.log"; source scripts/quietly.sh; quietly "a step" sh -c "echo passing"
           quietly "the step" sh -c "seq 40; exit 3"' step "$work"
}
said="$(step 2>&1)"
status=$?
[ "$status" -eq 1 ] && [[ "$said" == "step: the step failed; the last lines of $work/step.log:"* ]] &&
  [[ "$said" == *"  | 40"* ]] && [[ "$said" != *"  | 15"$'\n'* ]] && [[ "$said" != *passing* ]] &&
  [[ "$said" == *"the whole output is in $work/step.log" ]] && grep -q '^passing$' "$work/step.log"
check "a failing step prints the log's last lines and its path, a passing one nothing" $? "exit $status: $said"

checks_done quiet
