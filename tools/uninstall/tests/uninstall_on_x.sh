#!/usr/bin/env bash
# The built uninstaller in real windows on a virtual X display, driven from outside with xdotool:
# its question (in the log's language) answered with Yes, the closing box with OK; the process
# must end by itself with exit code 0 and the installation must be gone.
#   uninstall_on_x.sh UNINSTALL_EXE KITROOT_EXE OUT_DIR
set -euo pipefail
uninstall_exe=$1
kitroot_exe=$2
out=$3
# shellcheck source-path=SCRIPTDIR source=../../../cmake/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../cmake/x_session.sh"
x_require_tools
x_run_on_display "$0" "$@"

x_make_work
mkdir -p "$out"
"$kitroot_exe" create "$work/root" >/dev/null
demo="$work/root/drive_c/Demo"
mkdir -p "$demo"
cp "$uninstall_exe" "$demo/uninst.exe"
echo demo >"$demo/demo.exe"
printf '[info]\r\ni=This file is needed to uninstall Demo\r\nname=Demo\r\ndir=C:\\Demo\r\n\r\n[language]\r\n_g55=Demo 1.0\r\n_g60=Gesamtfortschritt\r\n_g61=Deinstallation von Demo\r\n\r\n[Option_1]\r\nf1=C:\\Demo\\demo.exe\r\n\r\n' >"$demo/uninst.log"

x_failure_shot="$out/xvfb-failure.png"
x_start "$work/uninst.log.txt" "$demo/uninst.exe" --root "$work/root"

wid=$(x_window "Demo 1.0") || x_fail "the question did not come"
sleep 0.5
import -window root "$out/xvfb-question.png"
xdotool mousemove --window "$wid" 5 5 click 1 key alt+y
wid=$(x_window "Deinstallation von Demo") || x_fail "the closing box did not come"
sleep 0.5
import -window root "$out/xvfb-done.png"
xdotool mousemove --window "$wid" 5 5 click 1 key Return
x_wait_end 100 || x_fail "the uninstaller did not end"
x_collect_exit_code
[ "$code" -eq 0 ] || x_fail "exit code $code"
[ ! -e "$demo" ] || x_fail "the installation is still there"
echo "uninstalled in real windows"
