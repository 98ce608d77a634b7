#!/usr/bin/env bash
# The built installer in real windows on a virtual X display, driven from outside with xdotool:
# every page of the demo distribution's wizard with Next, a screenshot of each, then Exit and its
# question answered with Yes; the process must end by itself with exit code 0.
#   walk_wizard_on_x.sh SETUP_EXE DEMO_DIST OUT_DIR
set -euo pipefail
setup_exe=$1
demo_dist=$2
out=$3
# shellcheck source-path=SCRIPTDIR source=../../../cmake/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../cmake/x_session.sh"
x_require_tools
[ -f "$demo_dist/setup.inf" ] || { echo "SKIP: the demo distribution is not built"; exit 77; }

# Runs this script again inside a fresh virtual display.
x_run_on_display "$0" "$@"

x_make_work
cp -r "$demo_dist" "$work/dist"
cp "$setup_exe" "$work/dist/setup"
mkdir -p "$out"

x_failure_shot="$out/xvfb-failure.png"
x_start "$work/setup.log" "$work/dist/setup" --root "$work/root"

# Page captions of the demo script and the Next button of the wizard (233, 283; 85 x 25).
captions=("Welcome" "Read me" "Destination folder" "Setup type" "Options" "Program group" "User information" "Summary")
for i in "${!captions[@]}"; do
  page=$((i + 1))
  # The wizard's window by its caption (the page's title).
  wid=$(x_window "${captions[$i]}") || x_fail "page $page (${captions[$i]}) did not come"
  sleep 0.5
  case $page in
    4) x_click "$wid" 150 166 ;;  # the custom type, so that the options page comes next
    7) x_click "$wid" 195 82; xdotool type --delay 50 "Pat Example"; sleep 0.3 ;;
  esac
  import -window root "$out/xvfb-page$page.png"
  echo "page $page: ${captions[$i]}"
  [ "$page" -lt 8 ] && x_click "$wid" 275 295
done

# Exit (366, 283; 85 x 25) and the question answered with its default button, Yes.
x_click "$wid" 408 295
x_window "Setup" >/dev/null || x_fail "the Exit question did not come"
import -window root "$out/xvfb-exit-question.png"
# The box is modal and has the focus.
xdotool key Return
x_wait_end 100 || x_fail "setup did not end after Exit"
x_collect_exit_code
[ "$code" -eq 0 ] || x_fail "setup ended with $code"
echo "setup ended with 0"
