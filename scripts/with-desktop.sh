#!/usr/bin/env bash
# Runs a command inside a private X desktop: Xvfb, the openbox window manager and
# the trayer tray host. Everything started here is stopped when the command ends.
#   scripts/with-desktop.sh ctest --test-dir build/test
set -uo pipefail

pids=()
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT INT TERM

fdfile=$(mktemp)
exec 9>"$fdfile"
# -noreset: the server would start over whenever its last client left,
# refusing whoever connects meanwhile (the checks below come and go).
Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension RANDR >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
exec 9>&-
display=$(head -n1 "$fdfile"); rm -f "$fdfile"
if [ -z "$display" ]; then echo "with-desktop: Xvfb did not start" >&2; exit 1; fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 24 >/dev/null 2>&1 &
pids+=($!)
# Wait until the window manager and the tray host have taken their selections.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && \
     xdotool search --class trayer >/dev/null 2>&1; then break; fi
  sleep 0.05
done

"$@"
