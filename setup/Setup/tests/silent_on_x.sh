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
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$demo_dist/setup.inf" ] || { echo "SKIP: the demo distribution is not built"; exit 77; }
if [ -z "${SILENT_ON_DISPLAY:-}" ]; then
  exec env -u QT_QPA_PLATFORM SILENT_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
printf 'user=Jane Doe\n' >"$work/answers.txt"
"$setup_exe" --silent --root "$work/root" --program-dir "$demo_dist" --answers "$work/answers.txt" \
  >"$work/setup.out" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  cat "$work/setup.out"
  kill "$pid" 2>/dev/null || true
  exit 1
}
# Waits up to 20 s for the progress panel, then lists every visible named window.
panel=""
for _ in $(seq 200); do
  panel=$(xdotool search --onlyvisible --name '^Demo Access Point Utility$' 2>/dev/null | head -1 || true)
  [ -n "$panel" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$panel" ] || fail "no progress panel appeared"
import -window root "$out/silent-progress.png" || true
names=$(for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool getwindowname "$id"; done | sort -u)
[ "$names" = "Demo Access Point Utility" ] || fail "visible windows besides the progress panel: $names"
code=0
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ -f "$work/root/drive_c/Program Files/Demo AP/demoap.exe" ] || fail "demoap.exe is not in place"
echo "PASS"
