#!/usr/bin/env bash
# The built installer with --silent on a virtual X display: while it installs the demo, the only
# visible window is the progress panel (captioned with the product's name; no start screen, no
# wizard page), a screenshot of it is kept, and the process ends by itself with exit code 0 and
# the program file in place.
#   silent_on_x.sh SETUP_EXE DEMO_DIST OUT_DIR
set -euo pipefail
setup_exe=$1
demo_dist=$2
out=$3
# shellcheck source-path=SCRIPTDIR source=../../../cmake/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../cmake/x_session.sh"
x_require_tools
[ -f "$demo_dist/setup.inf" ] || { echo "SKIP: the demo distribution is not built"; exit 77; }
x_run_on_display "$0" "$@"

x_make_work
mkdir -p "$out"
printf 'user=Jane Doe\n' >"$work/answers.txt"
x_start "$work/setup.out" "$setup_exe" --silent --root "$work/root" --program-dir "$demo_dist" \
  --answers "$work/answers.txt"
# Waits up to 20 s for the progress panel, then lists every visible named window.
x_window "Demo Access Point Utility" >/dev/null || x_fail "no progress panel appeared"
import -window root "$out/silent-progress.png" || true
names=$(for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool getwindowname "$id"; done | sort -u)
[ "$names" = "Demo Access Point Utility" ] || x_fail "visible windows besides the progress panel: $names"
x_wait_end 600 || true
x_collect_exit_code
[ "$code" -eq 0 ] || x_fail "exit code $code"
[ -f "$work/root/drive_c/Program Files/Demo AP/demoap.exe" ] || x_fail "demoap.exe is not in place"
echo "PASS"
