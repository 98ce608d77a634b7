#!/usr/bin/env bash
# The demo product installed into a real Wine prefix and run there by Wine:
#  1. wineboot -i makes a fresh prefix; the built program run there ends with 1 and says what is
#     missing (no installation folder recorded yet);
#  2. the built installer installs the packed demo unattended into it (--root PREFIX); its desktop
#     link lands in the Desktop folder the prefix links to (Wine runs with a home folder of the
#     test's own);
#  3. wine runs the installed demoap.exe from its installed path: it must print the installation
#     folder setup recorded under HKLM\Software (as a 32-bit program sees the registry) and its
#     own file version, the version the build gave it; a control character in the folder value
#     is printed as '?';
#  4. wine reg query finds the uninstall entry in the 32-bit view of the registry, and not in the
#     64-bit view (the installer is a 32-bit program);
#  5. kitroot uninstall runs the registered uninstaller; afterwards wine reg query finds the entry
#     in neither view, the value the program read is gone and so are the program file and the
#     desktop link.
# Skipped (exit 77) only when Wine, its 32-bit half or the cross compiler is missing.
#   wine_install_test.sh [BUILD_DIR]      (default: build/default of this tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$top/build/default}" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../../cmake/wine_prefix.sh
source "$top/cmake/wine_prefix.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
if why=$(wine_missing); then echo "SKIP: $why"; exit 77; fi
version_file="$build/examples/demo/demoap.version"
[ -f "$version_file" ] || { echo "SKIP: demoap.exe was not built (no i686 mingw-w64 cross compiler)"; exit 77; }
version=$(cat "$version_file")
dist="$build/demo/dist"
for f in "$dist/setup.inf" "$build/setup/Setup/setup" "$build/tools/kitroot/kitroot"; do
  [ -f "$f" ] || fail "$f is not built"
done

work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT

# The value of KEY in [SECTION] of the packed script.
inf_value() {
  awk -v sec="[$1]" -v key="$2" '
    { sub(/\r$/, "") }
    /^\[/ { in_sec = (tolower($0) == tolower(sec)); next }
    in_sec && index($0, "=") { k = substr($0, 1, index($0, "=") - 1)
      if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit } }' "$dist/setup.inf"
}
product=$(inf_value software name)
folder=$(inf_value software dir)
{ [ -n "$product" ] && [ -n "$folder" ]; } || fail "the demo's script names no product or folder"
program="$folder\\demoap.exe"
product_key="HKLM\\Software\\Demo Networks\\Demo AP"
entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

echo "== a prefix made by wineboot -i"
wine_make_prefix "$work"
prefix=$WINEPREFIX
host_program="$prefix/drive_c/$(sed 's/^[Cc]:\\//; s/\\/\//g' <<< "$program")"

echo "== the built program before the installation: no folder recorded, exit code 1"
rc=0
wine_run "$build/examples/demo/demoap.exe" > "$work/before.out" 2> "$work/before.err" || rc=$?
tr -d '\r' < "$work/before.err" | cat -v
[ "$rc" = 1 ] || fail "the program ended with $rc where no folder is recorded"
grep -q "no installation folder" "$work/before.err" || fail "the program did not say what is missing"

echo "== setup --very-silent into the prefix"
cp -r "$dist" "$work/dist"
cp "$build/setup/Setup/setup" "$work/dist/setup"
printf 'type=standard\nuser=Demo User\nprevious=no\nrestart=no\n' > "$work/answers.txt"
rc=0
"$work/dist/setup" --very-silent --answers "$work/answers.txt" --no-restart --log "$work/setup.log" \
  --root "$prefix" 2> "$work/setup.err" || rc=$?
cat -v "$work/setup.err"
[ "$rc" = 0 ] || { cat -v "$work/setup.log" >&2; fail "setup ended with $rc"; }
[ -f "$host_program" ] || fail "the program is not at $program"
# The prefix's Desktop leads to the home folder Wine ran with, as Wine links it.
link="$wine_home/Desktop/$(inf_value Shortcut_1 p1).lnk"
[ -f "$link" ] || fail "the desktop link is not in the Desktop the prefix links to ($link)"

echo "== wine \"$program\""
rc=0
wine_run "$program" > "$work/program.out" 2> "$work/program.err" || rc=$?
tr -d '\r' < "$work/program.out" | cat -v
tr -d '\r' < "$work/program.err" | cat -v
[ "$rc" = 0 ] || fail "the installed program ended with $rc"
expected=("Demo Access Point Utility, version $version" "installed in $folder")
mapfile -t printed < <(tr -d '\r' < "$work/program.out")
[ "${printed[*]}" = "${expected[*]}" ] ||
  fail "the program printed '${printed[*]}' where '${expected[*]}' was expected"

echo "== wine reg query \"$entry\" /reg:32"
rc=0
wine_run reg query "$entry" /reg:32 > "$work/entry.txt" 2>&1 || rc=$?
tr -d '\r' < "$work/entry.txt" | cat -v
[ "$rc" = 0 ] || fail "the 32-bit view holds no uninstall entry"
display=$(inf_value software name_display)
grep -q "DisplayName  *REG_SZ  *$display" "$work/entry.txt" || fail "the entry's DisplayName is not $display"
grep -q "UninstallString  *REG_SZ  *." "$work/entry.txt" || fail "the entry has no UninstallString"
# A 32-bit installer's keys under HKLM\Software live in Wow6432Node only.
rc=0
wine_run reg query "$entry" /reg:64 > "$work/entry64.txt" 2>&1 || rc=$?
[ "$rc" = 1 ] || { tr -d '\r' < "$work/entry64.txt" | cat -v >&2; fail "the 64-bit view holds the entry too ($rc)"; }

echo "== a folder value with a control character is printed with it made visible"
wine_run reg add "$product_key" /v InstallDir /d "$(printf 'C:\\Demo\tAP')" /reg:32 /f > /dev/null
rc=0
wine_run "$program" > "$work/control.out" 2>&1 || rc=$?
tr -d '\r' < "$work/control.out" | cat -v
[ "$rc" = 0 ] || fail "the program ended with $rc"
grep -qx 'installed in C:\\Demo?AP' <(tr -d '\r' < "$work/control.out") ||
  fail "the tab in the folder value was not printed as '?'"

echo "== kitroot uninstall PREFIX $product /silent"
rc=0
"$build/tools/kitroot/kitroot" uninstall "$prefix" "$product" /silent || rc=$?
[ "$rc" = 0 ] || fail "the uninstallation ended with $rc"
[ ! -e "$host_program" ] || fail "the program file is still there after the uninstallation"
[ ! -e "$link" ] || fail "the desktop link is still there after the uninstallation"
for view in /reg:32 /reg:64; do
  rc=0
  wine_run reg query "$entry" "$view" > "$work/gone.txt" 2>&1 || rc=$?
  [ "$rc" = 1 ] || { cat -v "$work/gone.txt" >&2; fail "wine reg query $view still finds the entry ($rc)"; }
done
rc=0
wine_run reg query "$product_key" /v InstallDir /reg:32 > "$work/gone.txt" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat -v "$work/gone.txt" >&2; fail "the installation folder is still recorded ($rc)"; }
echo "installed, run by Wine and removed again"
