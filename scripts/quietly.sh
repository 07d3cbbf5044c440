# Sourced by the set-up scripts: `quietly WHAT COMMAND...` runs a step with its output appended to
# build/setup.log (or the log named by quietly_log, set before sourcing); on a failure it prints
# the log's last lines and its path, then exits 1.
setup_log="${quietly_log:-$PWD/build/setup.log}"
mkdir -p "$(dirname "$setup_log")"

quietly() {
  local what="$1"
  shift
  echo "== $(date -u '+%F %T') $what: $*" >>"$setup_log"
  if ! "$@" >>"$setup_log" 2>&1; then
    echo "$(basename "$0"): $what failed; the last lines of $setup_log:" >&2
    tail -n 25 "$setup_log" | sed 's/^/  | /' >&2
    echo "$(basename "$0"): the whole output is in $setup_log" >&2
    exit 1
  fi
}
