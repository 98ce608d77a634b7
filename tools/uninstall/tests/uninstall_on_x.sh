#!/usr/bin/env bash
# The built uninstaller in real windows on a virtual X display, driven from outside with xdotool:
# its question (in the log's language) answered with Yes, the closing box with OK; the process
# must end by itself with exit code 0 and the installation must be gone.
#   uninstall_on_x.sh UNINSTALL_EXE KITROOT_EXE OUT_DIR
set -euo pipefail
uninstall_exe=$1
kitroot_exe=$2
out=$3
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ -z "${WALK_ON_DISPLAY:-}" ]; then
  exec env -u QT_QPA_PLATFORM WALK_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$kitroot_exe" create "$work/root" >/dev/null
demo="$work/root/drive_c/Demo"
mkdir -p "$demo"
cp "$uninstall_exe" "$demo/uninst.exe"
echo demo >"$demo/demo.exe"
printf '[info]\r\ni=This file is needed to uninstall Demo\r\nname=Demo\r\ndir=C:\\Demo\r\n\r\n[language]\r\n_g55=Demo 1.0\r\n_g60=Gesamtfortschritt\r\n_g61=Deinstallation von Demo\r\n\r\n[Option_1]\r\nf1=C:\\Demo\\demo.exe\r\n\r\n' >"$demo/uninst.log"

"$demo/uninst.exe" --root "$work/root" >"$work/uninst.log.txt" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  import -window root "$out/xvfb-failure.png" 2>/dev/null || true
  cat "$work/uninst.log.txt"
  kill "$pid" 2>/dev/null || true
  exit 1
}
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

wid=$(window "Demo 1.0") || fail "the question did not come"
sleep 0.5
import -window root "$out/xvfb-question.png"
xdotool mousemove --window "$wid" 5 5 click 1 key alt+y
wid=$(window "Deinstallation von Demo") || fail "the closing box did not come"
sleep 0.5
import -window root "$out/xvfb-done.png"
xdotool mousemove --window "$wid" 5 5 click 1 key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the uninstaller did not end"
wait "$pid" || fail "exit code $?"
[ ! -e "$demo" ] || fail "the installation is still there"
echo "uninstalled in real windows"
