# shellcheck shell=bash
# Shared pieces of the scripts that run Windows programs with Wine, each in a prefix of its own
# (never ~/.wine). Sourced by those scripts (bash, set -euo pipefail):
#   wine_missing            why Wine cannot run 32-bit Windows programs here, on standard output
#                           (status 0); nothing and status 1 when it can
#   wine_make_prefix DIR    a fresh prefix made by wineboot -i in DIR/prefix (exports WINEPREFIX);
#                           Wine runs with DIR/home as the home folder ($wine_home, with a
#                           Desktop), so the prefix's Desktop, Documents ... lead there and never
#                           into the real home folder
#   wine_run CMD...         a Wine command in that prefix (at most $wine_timeout seconds), then
#                           waits for the prefix's wineserver to end, so that nothing holds the
#                           registry when the kit saves it; returns the command's exit status
#   wine_stop               kills the prefix's wineserver (call it on every way out)
# Wine's own debugging output is off, and the Mono and Gecko installers are not offered.
wine_timeout=${WINE_TIMEOUT:-120}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_missing() {
  local tool
  for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (./x setup installs Wine)"; return 0; }
  done
  # Debian's wine runs 32-bit programs only with its 32-bit half, the package wine32:i386.
  if grep -q wine32 "$(command -v wine)" 2>/dev/null && [ ! -x /usr/lib/wine/wine ]; then
    echo "Wine's 32-bit half (wine32:i386) is not installed (./x setup installs it)"
    return 0
  fi
  return 1
}

wine_make_prefix() {
  wine_home=$1/home
  mkdir -p "$wine_home/Desktop"
  export WINEPREFIX=$1/prefix
  wine_run wineboot -i >/dev/null 2>&1 || { echo "wineboot -i failed in $WINEPREFIX" >&2; return 1; }
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no registry in $WINEPREFIX" >&2; return 1; }
}

wine_run() {
  local rc=0
  timeout "$wine_timeout" env -u DISPLAY -u XDG_CONFIG_HOME HOME="${wine_home:?wine_make_prefix first}" \
    wine "$@" || rc=$?
  # The wineserver stays a few seconds after its last program; it writes the hives when it ends.
  timeout "$wine_timeout" wineserver -w || { wineserver -k 2>/dev/null || true; }
  return "$rc"
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
  fi
}
