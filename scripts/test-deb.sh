#!/usr/bin/env bash
# Builds the .deb from build/test, installs it with apt-get, runs the installed
# program as an ordinary user (nobody) and checks that its settings are made in
# that user's configuration folder while a portable copy keeps its file beside
# it, then removes the package and checks that nothing of it is left.
# Needs root (apt-get, and running as nobody); not part of ctest for that reason.
#   sudo scripts/test-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "test-deb: run as root (it installs and removes the package)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || exec scripts/with-desktop.sh "$0" "$@"

build=build/test
cmake --build "$build" --target qarn >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(readlink -f "$(ls -t "$build"/qarn_*.deb | head -n1)")

work=$(mktemp -d)
client=""
fail() { echo "test-deb: FAIL: $*" >&2; exit 1; }
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null
  rm -rf "$work"
  if dpkg-query -W -f='${Status}' qarn 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq qarn >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
chmod 0755 "$work"

echo "test-deb: installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
files=(/usr/bin/qarn /usr/share/applications/qarn.desktop /usr/share/icons/hicolor/scalable/apps/qarn.svg)
for f in "${files[@]}"; do [ -e "$f" ] || fail "$f not installed"; done
grep -q '^Exec=qarn$' /usr/share/applications/qarn.desktop || fail "desktop entry does not start qarn"

# Starts a program as nobody with a home of its own; waits until `file` holds an
# address line (the start-up writes the defaults), then ends the program.
run_until_settings() { # program home file
  local program=$1 home=$2 file=$3
  setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" QTWEBENGINE_DISABLE_SANDBOX=1 \
    "$program" >"$home/log" 2>&1 &
  client=$!
  for _ in $(seq 1 600); do
    [ -f "$file" ] && grep -q '^URL=' "$file" && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
  done
  kill "$client" 2>/dev/null; wait "$client" 2>/dev/null || true
  client=""
  [ -f "$file" ] && grep -q '^URL=' "$file" || { cat "$home/log" >&2; fail "$program wrote no settings to $file"; }
}
make_home() {
  mkdir -p "$1/run"; chmod 0700 "$1/run"; chown -R 65534:65534 "$1"
}

# The installed program: its folder is the system's, so the user's folder holds the file.
home="$work/installed"; make_home "$home"
run_until_settings /usr/bin/qarn "$home" "$home/.config/qarn/QARN.ini"
[ ! -e /usr/bin/QARN.ini ] || fail "the installed program wrote beside itself"
grep -q '^TITLE=QARN' "$home/.config/qarn/QARN.ini" || fail "the user's file lacks the default title"
echo "test-deb: installed program made $home/.config/qarn/QARN.ini"

# A portable copy in a folder the user may write keeps its file beside it.
home="$work/portable"; mkdir -p "$home/app"; cp /usr/bin/qarn "$home/app/qarn"; make_home "$home"
run_until_settings "$home/app/qarn" "$home" "$home/app/QARN.ini"
[ ! -e "$home/.config/qarn/QARN.ini" ] || fail "the portable copy wrote into the user's folder"
echo "test-deb: portable copy made $home/app/QARN.ini"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq qarn >/dev/null
for f in "${files[@]}"; do [ ! -e "$f" ] || fail "$f left after removal"; done
dpkg-query -W -f='${Status}' qarn 2>/dev/null | grep -q 'install ok installed' && fail "still installed"
echo "test-deb: removed cleanly; PASS"
