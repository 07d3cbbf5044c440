# A virtual display of a script's own, for the window tests and the window benchmark.
# Source it, then call `start_virtual_display WORK [SCREEN]`: Xvfb picks a free display number
# (written to WORK/display), DISPLAY points at it and `xvfb_pid` names the server, for the
# caller's clean-up to stop. Returns 1, with Xvfb's own words in WORK/xvfb.log, if it does not
# start within 10 s.
start_virtual_display() {
  local work="$1" screen="${2:-1280x800x24}"
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
}
