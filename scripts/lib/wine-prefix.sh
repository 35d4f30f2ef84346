# shellcheck shell=bash
# Sourced by wine-run and wine-netns-run: Wine's settings for the tests, and the build's prefix.

# Wine's settings: the prefix, 64-bit, debug output off, no Mono or Gecko add-ons, and no display
# (without one Wine shows no dialog: a crash prints its backtrace instead of waiting for a click).
wine_settings() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
}

# Takes the prefix's lock (descriptor 9, kept open for the caller to close) and makes the prefix
# when the first run has not made it yet. Tests started together wait for one another here.
# shellcheck disable=SC2034 # fail_hint is read by fail.sh's trap
wine_prefix_lock_and_make() {
  local prefix=$1
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.made" ]; then
    fail_hint="Wine could not make its prefix $prefix; remove it and run again, or run 'WINEPREFIX=$prefix wineboot --init' to see why"
    rm -rf "$prefix"
    wineboot --init 9>&-
    wineserver --wait 9>&-
    touch "$prefix/.made"
    fail_hint=""
  fi
}
