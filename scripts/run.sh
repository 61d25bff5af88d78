#!/usr/bin/env bash
# Builds the application and the local stand-in services, starts the stand-in
# on free ports and runs the application against it. Without a display it runs
# under a virtual X display (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${KEMORA_RUN_BUILD:-build-release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEMORA_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"

STANDIN_LOG=$(mktemp)
"$BUILD/kemora-standin" --port 0 --image-port 0 >"$STANDIN_LOG" 2>&1 &
STANDIN_PID=$!
trap 'kill $STANDIN_PID 2>/dev/null || true; rm -f "$STANDIN_LOG"' EXIT
for _ in $(seq 1 100); do
  [ -s "$STANDIN_LOG" ] && break
  sleep 0.05
done
# First line: "port=P image-port=Q"
read -r FIRST <"$STANDIN_LOG" || true
PORT=$(sed -n 's/.*port=\([0-9]*\) .*/\1/p' <<<"$FIRST")
IMAGE_PORT=$(sed -n 's/.*image-port=\([0-9]*\).*/\1/p' <<<"$FIRST")
echo "stand-in services: http://127.0.0.1:$PORT (images on $IMAGE_PORT)"
export KEMORA_API="http://127.0.0.1:$PORT" KEMORA_WEB="http://127.0.0.1:$PORT" KEMORA_IMAGES="http://127.0.0.1:$IMAGE_PORT"
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual display (xvfb-run); nothing will be visible."
  exec xvfb-run -a "$BUILD/kemora" "$@"
fi
"$BUILD/kemora" "$@"
