#!/usr/bin/env bash
# Builds the application and the local stand-in services, starts the stand-in
# on free ports and runs the application against it. Without a display it runs
# under a virtual X display (Xvfb) and says so. The stand-in's lines (the demo
# student, each SMS code, each request) show here, each starting with
# "[stand-in] "; its state stays in the user's data folder between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${KEMORA_RUN_BUILD:-build-release}
# Compiled in batches (unity build): a first build takes far less time.
OPTIONS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DKEMORA_TESTS=OFF -DKEMORA_UNITY=ON)
configure() {
  cmake -S . -B "$BUILD" "${OPTIONS[@]}" >/dev/null
  printf '%s\n' "${OPTIONS[*]}" >"$BUILD/run-options"
}
build() { cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"; }
# Configured only when the folder is new, has lost its cache (a common clean
# step) or was configured with other options (they are kept in it): the
# build tool configures again by itself when a build file changes, so a run
# with nothing changed starts at once.
if [ ! -f "$BUILD/build.ninja" ] || [ ! -f "$BUILD/CMakeCache.txt" ] ||
  [ "$(cat "$BUILD/run-options" 2>/dev/null)" != "${OPTIONS[*]}" ]; then
  configure
fi
# The build files know the program and the stand-in: a build.ninja emptied,
# or cut at a line's end, still parses, and its build then "succeeds" with
# nothing to do.
known() {
  ninja -C "$BUILD" -t query kemora >/dev/null 2>&1 && ninja -C "$BUILD" -t query kemora-standin >/dev/null 2>&1
}
built() { [ -x "$BUILD/kemora" ] && [ -x "$BUILD/kemora-standin" ]; }
built_ok=0
build && built_ok=1
if [ "$built_ok" = 1 ] && known && built; then
  :
elif [ "$built_ok" = 0 ] && known; then
  exit 1  # the build failed on a source
else
  # A build tool that cannot read its own files (cut short, emptied, half
  # removed) gets them written anew once.
  echo "The build folder $BUILD could not be read: configuring it again."
  configure
  build
  if ! known || ! built; then
    echo "The build folder $BUILD does not build the program and the stand-in." >&2
    exit 1
  fi
fi

# The stand-in writes into a pipe in a folder of our own; whatever way this
# script ends (the application quits, Ctrl-C, a failure), the stand-in is
# stopped and the folder removed.
RUN_TMP=$(mktemp -d)
STANDIN_PID=""
PREFIX_PID=""
APP_JOB=""
# The application runs in a session of its own (under xvfb-run when there is
# no display), so that Ctrl-C or a closed terminal reaches this script only:
# the script then stops the application, and xvfb-run, left to finish
# normally, stops its X server and removes its own files.
stop_app() {
  [ -n "$APP_JOB" ] || return 0
  if [ -s "$RUN_TMP/app.pid" ]; then kill -TERM "$(cat "$RUN_TMP/app.pid")" 2>/dev/null || true; fi
  wait "$APP_JOB" 2>/dev/null || true
  APP_JOB=""
}
cleanup() {
  trap - EXIT INT TERM HUP
  stop_app
  if [ -n "$STANDIN_PID" ]; then
    kill "$STANDIN_PID" 2>/dev/null || true
    wait "$STANDIN_PID" 2>/dev/null || true
  fi
  if [ -n "$PREFIX_PID" ]; then
    wait "$PREFIX_PID" 2>/dev/null || true
  fi
  exec 3<&- 2>/dev/null || true
  rm -rf "$RUN_TMP"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkfifo "$RUN_TMP/standin"
"$BUILD/kemora-standin" --port 0 --image-port 0 >"$RUN_TMP/standin" 2>&1 &
STANDIN_PID=$!
exec 3<"$RUN_TMP/standin"
# First line: "port=P image-port=Q" (or why it could not start).
FIRST=""
read -r -t 30 FIRST <&3 || true
PORT=$(sed -n 's/^port=\([0-9]*\) .*/\1/p' <<<"$FIRST")
IMAGE_PORT=$(sed -n 's/.*image-port=\([0-9]*\).*/\1/p' <<<"$FIRST")
if [ -z "$PORT" ] || [ -z "$IMAGE_PORT" ]; then
  echo "[stand-in] $FIRST" >&2
  echo "The stand-in services did not start." >&2
  exit 1
fi
while IFS= read -r line; do printf '[stand-in] %s\n' "$line"; done <&3 &
PREFIX_PID=$!
echo "stand-in services: http://127.0.0.1:$PORT (images on $IMAGE_PORT)"

export KEMORA_API="http://127.0.0.1:$PORT" KEMORA_WEB="http://127.0.0.1:$PORT" KEMORA_IMAGES="http://127.0.0.1:$IMAGE_PORT" KEMORA_IM="http://127.0.0.1:$PORT"
export QTWEBENGINE_DISABLE_SANDBOX=1
# The application's process id goes to a file, for stop_app.
launch=(sh -c 'echo $$ >"$0"; exec "$@"' "$RUN_TMP/app.pid" "$BUILD/kemora" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual display (xvfb-run); nothing will be visible."
  launch=(xvfb-run -a "${launch[@]}")
fi
setsid "${launch[@]}" &
APP_JOB=$!
status=0
wait "$APP_JOB" || status=$?
APP_JOB=""
exit "$status"
