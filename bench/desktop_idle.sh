#!/usr/bin/env bash
# The client hidden in the tray on an idle desktop: CPU time of its main process
# and wake-ups (context switches) of its main thread over a while, then the hot
# key to capture window time measured from outside (bench_hotkey_latency).
# Run inside the private desktop (1920x1080):
#   scripts/with-desktop.sh bench/desktop_idle.sh build/test/qarn [seconds] [rounds]
# Goals: at most 0.2 % of a core and 20 wake-ups a second over 60 s; hot key to
# capture mapped at most 10 ms plus the screen grab (median).
set -euo pipefail

bin=$(readlink -f "$1")
seconds=${2:-60}
rounds=${3:-21}
latency=${QARN_LATENCY_BIN:-$(dirname "$bin")/bench/bench_hotkey_latency}
[ -n "${DISPLAY:-}" ] || { echo "needs a display: run it under scripts/with-desktop.sh" >&2; exit 2; }

# A copy of its own, so that its settings file (the placeholder address: no
# server, no network) is written beside the copy, not in the build.
place=$(mktemp -d)
client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null
  rm -rf "$place"
}
trap cleanup EXIT
cp "$bin" "$place/qarn"
export HOME="$place/home" XDG_CONFIG_HOME="$place/home/.config" QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$HOME"
"$place/qarn" >"$place/log" 2>&1 &
client=$!

# Its main window comes up at start; closing it hides it into the tray.
win=""
for _ in $(seq 1 400); do
  win=$(xdotool search --onlyvisible --pid "$client" 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "the client showed no window" >&2; cat "$place/log" >&2; exit 1; }
wmctrl -i -c "$(printf '0x%08x' "$win")"
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --pid "$client" >/dev/null 2>&1 || break
  sleep 0.05
done
# Let the start-up (browser processes, first page) finish before measuring.
sleep 5

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$client/stat"; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}' "/proc/$client/task/$client/status"; }
cpu0=$(cpu); sw0=$(switches); t0=$(date +%s.%N)
sleep "$seconds"
cpu1=$(cpu); sw1=$(switches); t1=$(date +%s.%N)
awk -v c="$((cpu1 - cpu0))" -v hz="$ticks" -v s="$((sw1 - sw0))" -v t0="$t0" -v t1="$t1" 'BEGIN {
  d = t1 - t0
  printf "idle in the tray for %.1f s: CPU %.3f %% of a core (main process), %.1f wake-ups/s (main thread, %d context switches)\n",
         d, 100 * c / hz / d, s / d, s
}'

"$latency" "$rounds"
