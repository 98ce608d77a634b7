#!/usr/bin/env bash
# The built installer in real windows on a virtual X display, driven from outside with xdotool:
# every page of the demo distribution's wizard with Next, a screenshot of each, then Exit and its
# question answered with Yes; the process must end by itself with exit code 0.
#   walk_wizard_on_x.sh SETUP_EXE DEMO_DIST OUT_DIR
set -euo pipefail
setup_exe=$1
demo_dist=$2
out=$3
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$demo_dist/setup.inf" ] || { echo "SKIP: the demo distribution is not built"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$demo_dist" "$work/dist"
cp "$setup_exe" "$work/dist/setup"
mkdir -p "$out"

if [ -z "${WALK_ON_DISPLAY:-}" ]; then
  # Runs this script again inside a fresh virtual display of 1024 x 768.
  exec env -u QT_QPA_PLATFORM WALK_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

"$work/dist/setup" --root "$work/root" >"$work/setup.log" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  import -window root "$out/xvfb-failure.png" 2>/dev/null || true
  cat "$work/setup.log"
  kill "$pid" 2>/dev/null || true
  exit 1
}
# The wizard's window by its caption (the page's title); waits up to 20 s.
window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Clicks at a point of the window's client area (96-dpi pixels, as the form declares them).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Page captions of the demo script and the Next button of the wizard (233, 283; 85 x 25).
captions=("Welcome" "Read me" "Destination folder" "Setup type" "Options" "Program group" "User information" "Summary")
for i in "${!captions[@]}"; do
  page=$((i + 1))
  wid=$(window "${captions[$i]}") || fail "page $page (${captions[$i]}) did not come"
  sleep 0.5
  case $page in
    4) click "$wid" 150 166 ;;  # the custom type, so that the options page comes next
    7) click "$wid" 195 82; xdotool type --delay 50 "Pat Example"; sleep 0.3 ;;
  esac
  import -window root "$out/xvfb-page$page.png"
  echo "page $page: ${captions[$i]}"
  [ "$page" -lt 8 ] && click "$wid" 275 295
done

# Exit (366, 283; 85 x 25) and the question answered with its default button, Yes.
click "$wid" 408 295
window "Setup" >/dev/null || fail "the Exit question did not come"
import -window root "$out/xvfb-exit-question.png"
# The box is modal and has the focus.
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "setup did not end after Exit"
set +e
wait "$pid"
code=$?
set -e
[ "$code" -eq 0 ] || fail "setup ended with $code"
echo "setup ended with 0"
