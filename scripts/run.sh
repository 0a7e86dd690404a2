#!/usr/bin/env bash
# Builds the client, starts the bundled demo web office system (if it is not
# running yet) and starts the client on your display, pointed at the demo.
#   scripts/run.sh          build and start
#   scripts/run.sh stop     stop the client and the demo started here
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/run
data=$build/demo-data
demo_pid=$build/demo.pid
client_pid=$build/qarn.pid
PY=/usr/bin/python3   # Debian's, which has pyftpdlib

# Is the pid in this file alive and running this command line?
alive() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$2"
}

stop() {
  if alive "$client_pid" "$build/qarn"; then
    kill -TERM -- "-$(cat "$client_pid")" && echo "Stopped the client (pid $(cat "$client_pid"))."
  fi
  if alive "$demo_pid" demo/server.py; then
    kill -TERM "$(cat "$demo_pid")" && echo "Stopped the demo (pid $(cat "$demo_pid"))."
  fi
  rm -f "$client_pid" "$demo_pid"
}

if [ "${1:-}" = stop ]; then
  stop
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "DISPLAY is not set: the client needs an X display to show its window."
  echo "Run this from a desktop session (or set DISPLAY to your X display) and try again."
  exit 1
fi

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DQARN_BUILD_TESTS=OFF -DQARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target qarn

# The demo's FTP listens where this build uploads to, when that is this machine.
ftp_address=$(sed -n 's/^QARN_FTP_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
case "$ftp_address" in
  127.0.0.1:*|localhost:*) ftp_port=${ftp_address##*:} ;;
  *) ftp_port=2121 ;;
esac

if alive "$demo_pid" demo/server.py; then
  echo "The demo is already running (pid $(cat "$demo_pid"))."
else
  mkdir -p "$data"
  rm -f "$data/ports.json"
  setsid "$PY" demo/server.py --http-port 8080 --ftp-port "$ftp_port" --data "$data" --fallback \
    >"$build/demo.log" 2>&1 </dev/null &
  echo $! >"$demo_pid"
  for _ in $(seq 1 100); do
    [ -s "$data/ports.json" ] && break
    alive "$demo_pid" demo/server.py || { cat "$build/demo.log"; echo "The demo did not start."; exit 1; }
    sleep 0.1
  done
  [ -s "$data/ports.json" ] || { echo "The demo did not report its ports (see $build/demo.log)."; exit 1; }
  grep -h "busy" "$build/demo.log" || true
fi
read -r http_port demo_ftp_port < <("$PY" -c 'import json,sys; p=json.load(open(sys.argv[1])); print(p["http"], p["ftp"])' "$data/ports.json")
if [ "$demo_ftp_port" != "$ftp_port" ]; then
  echo "Note: the demo's FTP is on port $demo_ftp_port, but this client uploads to $ftp_address;"
  echo "      handing pictures over to the demo's IM will not reach it."
fi

ini=$build/QARN.ini
if [ -e "$ini" ]; then
  url=$(grep -ai '^URL=' "$ini" | tr -d '\r' | cut -d= -f2-) || true
  echo "Keeping the existing $ini (URL=$url)."
  case "$url" in
    http://127.0.0.1:"$http_port" | http://127.0.0.1:"$http_port"/*) ;;
    http://127.0.0.1:*) echo "Note: that is not the demo's address (http://127.0.0.1:$http_port/);" \
                             "delete $ini to have it written again." ;;
  esac
else
  # The client keeps its settings in GBK with CRLF line ends.
  "$PY" -c 'import sys; open(sys.argv[1], "wb").write(
    ("[QARN]\r\nTitle=演示公司\r\nURL=http://127.0.0.1:%s/\r\n" % sys.argv[2]).encode("gbk"))' "$ini" "$http_port"
  echo "Wrote $ini pointing the client at the demo."
fi

if alive "$client_pid" "$build/qarn"; then
  echo "The client is already running (pid $(cat "$client_pid")); look for its tray icon."
else
  # Chromium inside Qt WebEngine refuses its sandbox when run as root.
  [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  setsid "$build/qarn" >"$build/qarn.log" 2>&1 </dev/null &
  echo $! >"$client_pid"
fi

cat <<EOF

Running:
  demo web system  http://127.0.0.1:$http_port/   (FTP 127.0.0.1:$demo_ftp_port, user vmbrq)
                   pid $(cat "$demo_pid"), log $build/demo.log, data $data
  client           $build/qarn on $DISPLAY, pid $(cat "$client_pid"), log $build/qarn.log
Stop both with:    scripts/run.sh stop
  (or: kill -- -$(cat "$client_pid"); kill $(cat "$demo_pid"))
EOF
