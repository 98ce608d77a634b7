#!/usr/bin/env bash
# The built installer installs the demo product in real windows on a virtual X display, driven from
# outside with xdotool: Next through every page, Next on the summary starts the run, screenshots of
# the progress panel while a large file is being copied, the closing message answered with the
# keyboard. The process must end by itself with exit code 0, every product file must be in the
# root with its bytes, the uninstall log must exist, the program group must hold its items and
# lnkinfo must read the desktop link's target, working directory, arguments and icon.
#   install_on_x.sh SETUP_EXE MKDIST_EXE DEMO_SOURCE DEMO_DIST OUT_DIR DEMO_PRODUCT
# (DEMO_PRODUCT: the product folder the build gathers, with the built program)
set -euo pipefail
setup_exe=$1
mkdist_exe=$2
demo_src=$3
demo_dist=$4
out=$5
demo_product=$6
# shellcheck source-path=SCRIPTDIR source=../../../cmake/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../cmake/x_session.sh"
x_require_tools
[ -f "$demo_dist/setup.inf" ] || { echo "SKIP: the demo distribution is not built"; exit 77; }

# Runs this script again inside a fresh virtual display.
x_run_on_display "$0" "$@"

x_make_work
mkdir -p "$out"
rm -f "$out"/install-*.png

# A test-only distribution: the demo product with one large file more, so that the copy lasts long
# enough to be seen, stored without compression (packing stays quick); the demo's pictures and
# side picture beside it.
big_name=bigdata.bin
big_mib=${INSTALL_ON_X_MIB:-256}
cp -r "$demo_product" "$work/product"
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/product/$big_name"
awk -v f="$big_name" '{ print } /^\[Option_1\]/ { sect = 1; next }
  sect && /^d2=/ { print "f3=" f; print "d3=0"; sect = 0 }' "$demo_src/setup.inf" >"$work/setup.inf"
grep -q "^f3=$big_name" "$work/setup.inf" || { echo "FAIL: could not add the large file to the script"; exit 1; }
"$mkdist_exe" pack --product "$work/product" --inf "$work/setup.inf" --out "$work/dist" \
  --opt "$demo_src/vtu.txt" --method NON >/dev/null
cp "$demo_dist"/vtu*.bmp "$demo_dist"/vtu.wav "$work/dist/" 2>/dev/null || true
cp "$setup_exe" "$work/dist/setup"

x_failure_shot="$out/install-failure.png"
x_start "$work/setup.log" "$work/dist/setup" --root "$work/root"

captions=("Welcome" "Read me" "Destination folder" "Setup type" "Options" "Program group" "User information" "Summary")
for i in "${!captions[@]}"; do
  page=$((i + 1))
  wid=$(x_window "${captions[$i]}") || x_fail "page $page (${captions[$i]}) did not come"
  sleep 0.5
  case $page in
    4) x_click "$wid" 150 166 ;;  # the custom type, so that the options page comes next
    7) x_click "$wid" 195 82; xdotool type --delay 50 "Pat Example"; sleep 0.3 ;;
    8) import -window root "$out/install-summary.png" ;;
  esac
  echo "page $page: ${captions[$i]}"
  x_click "$wid" 275 295  # Next; on the summary it starts the run
done

# The progress panel while the large file is copied: a screenshot whenever its archive is being
# fetched into the temporary file (larger than every other file of the set) or the file itself is
# being expanded and not complete yet; up to three.
installed="$work/root/dosdevices/c:/Program Files/Demo AP"
target="$installed/$big_name"
fetched="$installed/setup/compress.tmp"
full=$((big_mib * 1024 * 1024))
shots=0
for _ in $(seq 600); do
  [ "$shots" -ge 3 ] && break
  kill -0 "$pid" 2>/dev/null || x_fail "setup ended during the copy"
  [ "$(stat -c %s "$target" 2>/dev/null || echo 0)" -eq "$full" ] && break
  size=$(stat -c %s "$target" 2>/dev/null || echo 0)
  tmp=$(stat -c %s "$fetched" 2>/dev/null || echo 0)
  if { [ "$size" -eq 0 ] && [ "$tmp" -gt $((1024 * 1024)) ]; } || { [ "$size" -gt 0 ] && [ "$size" -lt "$full" ]; }; then
    shots=$((shots + 1))
    import -window root "$out/install-progress$shots.png"
    echo "progress screenshot $shots: archive $tmp bytes fetched, $size of $full bytes expanded"
  fi
  sleep 0.05
done
[ "$shots" -gt 0 ] || x_fail "no screenshot in the middle of the copy"

# The script's closing message (under the product's name), then the installer's own ("... has been
# installed."), each answered with Return; so would be any question after them (a restart
# question: none in this script) until the process ends.
# The wizard carries the product's name as its caption during the run, so a box is a window of
# that caption that was not there before.
before=" $(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' ') "
new_window() {
  local id
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [[ "$before" == *" $id "* ]] || { echo "$id"; return 0; }
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
closing=("Demo Access Point Utility" "Setup")
for i in "${!closing[@]}"; do
  box=$(new_window "${closing[$i]}") || x_fail "closing message $((i + 1)) (${closing[$i]}) did not come"
  sleep 0.3
  import -window root "$out/install-closing$((i + 1)).png"
  # The box is modal and has the focus.
  xdotool key Return
  echo "closing message $((i + 1)) answered"
  sleep 0.5
  before="$before$box "
done
answered=0
while kill -0 "$pid" 2>/dev/null && [ "$answered" -lt 5 ]; do
  box=$(x_window "Setup" 20) || break
  xdotool key Return
  answered=$((answered + 1))
  echo "further message box $answered answered"
  sleep 0.5
done
x_wait_end 200 || x_fail "setup did not end after the closing message"
x_collect_exit_code
[ "$code" -eq 0 ] || x_fail "setup ended with $code"
echo "setup ended with 0"

# Every product file in its folder with its bytes.
check() { cmp "$1" "$2" || x_fail "$2 differs from $1"; }
check "$work/product/demoap.exe" "$installed/demoap.exe"
check "$work/product/readme.txt" "$installed/doc/readme.txt"
check "$work/product/$big_name" "$installed/$big_name"
check "$work/product/data/channels.dat" "$installed/data/channels.dat"
check "$work/product/data/regions.ini" "$installed/data/regions.ini"
check "$work/product/apshared.dll" "$installed/apshared.dll"
check "$work/product/fonts/demoap.ttf" "$work/root/dosdevices/c:/windows/Fonts/demoap.ttf"
# The root setup made has the host user's profile, laid out as Wine 8 lays it out.
profile="$work/root/dosdevices/c:/users/${USER:-$(id -un)}"
[ -f "$profile/Desktop/Demo AP Utility.lnk" ] || x_fail "no link on the desktop"
[ -s "$installed/setup/uninst.log" ] || x_fail "no uninst.log in $installed/setup"
# The program group's items, made through the program manager's conversation (the demo ships no
# uninstaller, so the group has no item for it).
group="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Demo AP Utility"
for item in "Demo AP Utility" "Read me"; do
  [ -f "$group/$item.lnk" ] || x_fail "no item $item in the program group: $(ls "$group" 2>&1)"
done
# The desktop link as an outside reader sees it.
if command -v lnkinfo >/dev/null; then
  lnkinfo "$profile/Desktop/Demo AP Utility.lnk" >"$work/lnk.txt" 2>&1 ||
    x_fail "lnkinfo cannot read the desktop link: $(cat "$work/lnk.txt")"
  field() {
    local got
    got=$(sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" "$work/lnk.txt")
    [ "$got" = "$2" ] || x_fail "desktop link: $1 is \"$got\", not \"$2\""
  }
  field 'Local path' 'C:\Program Files\Demo AP\demoap.exe'
  field 'Working directory' 'C:\Program Files\Demo AP'
  field 'Command line arguments' '/tray'
  field 'Icon location' 'C:\Program Files\Demo AP\demoap.exe'
  echo "lnkinfo reads the desktop link's target, working directory, arguments and icon"
fi
echo "installed files match the product; uninst.log is there"
