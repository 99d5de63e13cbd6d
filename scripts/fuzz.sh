#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its corpus.
# A crash input is kept under fuzz/crashes/ so that it can become a regression fixture.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${VORIX_FUZZ_SECONDS:-20}
ls "$root"/fuzz/*_fuzz.cpp >/dev/null 2>&1 || { echo "fuzz: no targets"; exit 0; }
if [ ! -f "$root/build/fuzz/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORIX_FUZZ=ON -DVORIX_BUILD_TESTS=OFF -DVORIX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null || exit 1
fi
cmake --build "$root/build/fuzz" --target fuzzers -j "${VORIX_JOBS:-$(nproc)}" >/dev/null || exit 1
status=0
mkdir -p "$root/fuzz/crashes"
for src in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  if "$root/build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=0 \
       -artifact_prefix="$root/fuzz/crashes/$name-" "$corpus" $seeds >"$root/build/fuzz/$name.log" 2>&1; then
    echo "fuzz: $name clean for ${seconds}s"
  else
    echo "fuzz: $name FAILED"; tail -n 30 "$root/build/fuzz/$name.log"; status=1
  fi
done
exit $status
