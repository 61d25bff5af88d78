#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer's own tracer now and then
# crashes while it stops the program's threads for the leak check at exit
# ("LeakSanitizer has encountered a fatal error"), after the tests have run;
# such a run is repeated once. Every other failure stands.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
  echo "== LeakSanitizer's tracer failed at exit; running the program once more"
  "$@"
  rc=$?
fi
exit "$rc"
