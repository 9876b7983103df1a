#!/usr/bin/env bash
# tools/fuzz.sh SECONDS [TARGET...]: fuzzes every target of fuzz/ (or the
# named ones) for SECONDS, all at
# once, in build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer). Each starts from its corpus in fuzz/corpus/
# and its dictionary; an input that finds a fault is written into that
# corpus (found-*), where the replay test of ./test fails on it until the
# fault is mended. New coverage stays in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
seconds="${1:?usage: tools/fuzz.sh SECONDS [TARGET...]}"
shift
targets=(fuzz_show fuzz_notation fuzz_wave fuzz_products fuzz_script)
[ $# -eq 0 ] || targets=("$@")

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DHOKUVA_SANITIZE=address;undefined" -DHOKUVA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"${HOKUVA_JOBS:-$(nproc)}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  # The readers report every bad input on stderr: that goes to the log.
  build-fuzz/fuzz/"$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" -dict="fuzz/$t.dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="fuzz/corpus/$t/found-" >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then result="no finding"; else result="FOUND A FAULT (see build-fuzz/$t.log)"; status=1; fi
  runs="$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$t.log" | grep -o '[0-9]*$' || echo '?')"
  echo "$t: $runs executions in ${seconds} s, $result"
done
exit "$status"
