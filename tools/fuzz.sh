#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz, writes their seed corpus and runs each for a bounded time, a few at a time.
# Exits non-zero when any target finds a crash, a leak, a timeout or an over-allocation.
# Runs are fixed in number and seeded, so the same tree always gives the same verdict:
# FUZZ_RUNS (default 200000; the archive target a tenth of it, the service-reply target a quarter,
# the rule-file target FUZZ_RULE_RUNS, default 200) sets the inputs per target,
# FUZZ_SECONDS (default 120) caps the time per target, FUZZ_PARALLEL (default: the cores) how many run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(bash "$root/tools/setup.sh" | tail -n1)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-120}
runs=${FUZZ_RUNS:-200000}
parallel=${FUZZ_PARALLEL:-$(nproc)}

# -O1 with assertions kept; the sanitizers come from VE_SANITIZE, coverage from fuzz/CMakeLists.txt.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVE_SANITIZE=ON -DVE_FUZZ=ON -DVE_BUILD_TESTS=OFF -DVE_BUILD_BENCH=OFF -DVE_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" --target ve_fuzz -j "$parallel"

rm -rf "$build/seeds" "$build/logs" "$build/artifacts"
mkdir -p "$build/logs" "$build/artifacts"
"$build/bin/fuzz_seeds" "$build/seeds"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
# The archive target rewrites a temporary file per input; memory-backed when available.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Limits per target: a record parser may take a small multiple of its input (checked exactly by
# fuzz_check.hpp; these are coarse caps). A RenderSurface may also decode to its declared size, up to
# 8192 x 8192 x 4 bytes (256 MB), so its caps allow that one image.
runTarget() {
  local target=$1 maxLen=16384 mallocMb=16 rssMb=1024 targetRuns=$runs inputSeconds=10
  case "$target" in
    fuzz_archive) maxLen=65536 targetRuns=$((runs / 10)) ;;
    fuzz_render_surface) mallocMb=300 rssMb=2048 ;;
    # A whole map and a run per input: few inputs, generous limits for the map's grids, and time
    # for one input on a loaded machine.
    fuzz_rule_files) maxLen=4096 mallocMb=256 rssMb=2560 targetRuns=${FUZZ_RULE_RUNS:-200} inputSeconds=120 ;;
    # Replies up to a MiB: the bounds refuse deep and long ones before they are built. Long
    # inputs make each run slow, so a quarter of the runs keeps it within a few others' time.
    fuzz_service_replies) maxLen=$((1 << 20)) mallocMb=512 rssMb=2048 targetRuns=$((runs / 4)) ;;
  esac
  mkdir -p "$build/corpus/$target"
  local rc=0
  "$build/bin/$target" "$build/corpus/$target" "$build/seeds/$target" -seed=1 -runs="$targetRuns" -max_total_time="$seconds" \
    -max_len="$maxLen" -malloc_limit_mb="$mallocMb" -rss_limit_mb="$rssMb" -timeout="$inputSeconds" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" >"$build/logs/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$target.rc"
}

mapfile -t targets <"$build/fuzz_targets.txt"
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  runTarget "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  log="$build/logs/$target.log"
  rc=$(cat "$build/logs/$target.rc")
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  time=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | grep -oE '[0-9]+' || echo "$seconds")
  if [ "$rc" = 0 ]; then
    printf 'fuzz: %-24s %10s runs in %s s\n' "$target" "$runs" "$time"
  else
    failed=1
    printf 'fuzz: %-24s FAILED (exit %s), log %s\n' "$target" "$rc" "$log"
    grep -E 'ERROR|SUMMARY|heap grew|out-of-memory|leak|#[0-9]+ 0x' "$log" | grep -v 'fuzzer::' | head -n 30 || true
  fi
done
exit "$failed"
