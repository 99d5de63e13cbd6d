#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test: native, under Wine, the
# bounded fuzz runs and, when VORIX_SOAK_MINUTES is set, the soak (scripts/soak.sh). Ends with the
# runner's summary.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" || exit 1
source "$root/scripts/wine-env.sh"
jobs=${VORIX_JOBS:-$(nproc)}
status=0

echo "== native tests"
native_log=$(mktemp)
(cd "$root/build/native" && ctest --output-on-failure -j "$jobs") | tee "$native_log" | grep -v '^ *[0-9]*/[0-9]* Test' || true
grep -q '100% tests passed' "$native_log" || status=1

echo "== Windows tests under Wine"
wine_prefix_ready
win_log=$(mktemp)
# The persistent server and its desktop start on the virtual display, so that the tests' windows
# can be created; the warm-up lets later starts reuse the running server.
export root
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
  source "$root/scripts/wine-env.sh"
  wine_server_start
  "$WINE" cmd /c exit 0 >/dev/null 2>&1 || true
  (cd "$root/build/windows" && ctest --output-on-failure -j 2)
  wine_server_stop' | tee "$win_log"
grep -q '100% tests passed' "$win_log" || status=1

# The bounded fuzz runs: one test, failed when any target fails (or they cannot be built).
fuzz_passed=0; fuzz_failed=0
if [ "${VORIX_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz runs"
  if "$root/scripts/fuzz.sh"; then
    fuzz_passed=1
  else
    fuzz_failed=1; status=1
  fi
fi

# The soak: the real program for VORIX_SOAK_MINUTES minutes under Wine (CI sets 3). One test.
soak_passed=0; soak_failed=0
if [ -n "${VORIX_SOAK_MINUTES:-}" ]; then
  echo "== soak: the program under Wine for ${VORIX_SOAK_MINUTES} min"
  if VORIX_SOAK_NO_BUILD=1 "$root/scripts/soak.sh" "$VORIX_SOAK_MINUTES"; then
    soak_passed=1
  else
    soak_failed=1; status=1
  fi
fi

count() { sed -n "s/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p" "$1" | tail -n 1; }
read -r nf nt < <(count "$native_log" || echo "1 1")
read -r wf wt < <(count "$win_log" || echo "1 1")
nf=${nf:-1}; nt=${nt:-1}; wf=${wf:-1}; wt=${wt:-1}
failed=$((nf + wf + fuzz_failed + soak_failed)); passed=$((nt - nf + wt - wf + fuzz_passed + soak_passed))
# The line and the exit code agree: a failure no count caught still counts as one.
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
if [ "$failed" -ne 0 ]; then status=1; fi
rm -f "$native_log" "$win_log"
echo
echo "${passed} passed, ${failed} failed"
exit $status
