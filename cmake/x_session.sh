# shellcheck shell=bash disable=SC2034  # $work, $pid and $code are set for the sourcing script
# Shared pieces of the tests that drive a built program in real windows on a virtual X display
# with xdotool. Sourced by those scripts (bash, set -euo pipefail):
#   x_require_tools                 skip (exit 77) unless xvfb-run, xdotool and import are there
#   x_run_on_display "$0" "$@"      run the calling script again inside a fresh 1024 x 768 display
#   x_make_work                     a temporary folder in $work, removed when the script ends
#   x_start LOG CMD...              start the program under test in the background ($pid)
#   x_fail MESSAGE                  screenshot ($x_failure_shot, if set), the program's log, exit 1
#   x_window CAPTION [TENTHS]       the id of a visible window of that caption (default 20 s)
#   x_click WINDOW X Y              click at a point of the window's client area
#   x_wait_end TENTHS               wait until the program has ended, at most that long
#   x_collect_exit_code             the program's exit code in $code (after it ended)

x_require_tools() {
  local tool
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

x_run_on_display() {
  if [ -z "${X_SESSION_ON_DISPLAY:-}" ]; then
    exec env -u QT_QPA_PLATFORM X_SESSION_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
}

x_make_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

x_start() {
  x_log=$1
  shift
  "$@" >"$x_log" 2>&1 &
  pid=$!
}

x_fail() {
  echo "FAIL: $*"
  if [ -n "${x_failure_shot:-}" ]; then
    import -window root "$x_failure_shot" 2>/dev/null || true
  fi
  cat "$x_log"
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Gives up early when the program has ended.
x_window() {
  local id
  for _ in $(seq "${2:-200}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Points are 96-dpi pixels, as the forms declare them.
x_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

x_wait_end() {
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

x_collect_exit_code() {
  code=0
  wait "$pid" || code=$?
}
