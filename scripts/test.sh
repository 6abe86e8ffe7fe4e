#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest) inside one virtual X display,
# since the GUI tests need a real X server for their OpenGL widgets.
# With CI=true or VORN_SANITIZE=1 the suite runs a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. With CI=true or VORN_FUZZ=1 every fuzz target (fuzz/) then runs
# for a minute from its seed corpus, built with clang 14; a crash, leak or hang fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh test

runtime=$(mktemp -d)
chmod 700 "$runtime"
xvfb_pid=
fuzz_work=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$runtime" ${fuzz_work:+"$fuzz_work"}
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
# The tests run side by side, each with threads for every processor: the threads that wait sleep
# rather than spin, so that the processes do not starve one another.
export OMP_WAIT_POLICY=PASSIVE

# One virtual X display for every run. Xvfb picks a free display number itself and writes it
# to the descriptor given by -displayfd once it accepts connections, so test runs side by side
# on one machine never reach each other's server, nor a number another server has just taken.
# -noreset: by default the server resets when its last client leaves, and a test connecting
# during the reset is refused ("could not connect to display") while the others run on.
mkfifo "$runtime/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$runtime/display" \
  >"$runtime/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r display <"$runtime/display" || true
if [ -z "$display" ]; then
  echo "scripts/test.sh: the virtual X display did not start:" >&2
  cat "$runtime/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$display

run_suite() {
  local dir=$1
  shift
  bash scripts/build.sh "$dir" "$@"
  # A test that fails is run once more before the suite fails: the leak checker of the sanitizer
  # build now and then crashes at a process's exit while it stops the threads of the OpenGL
  # renderer and of the parallel stages ("Tracer caught signal 11"), whatever the test did. A
  # test that fails for a fault of the code fails the second time too, and its first output
  # stays in the log.
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2
}

run_suite build
if [ "${CI:-}" = "true" ] || [ "${VORN_SANITIZE:-}" = "1" ]; then
  # Failed allocations return null, so the out-of-memory path runs as it would for real.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  run_suite build-asan -DVORN_SANITIZE=ON
fi

if [ "${CI:-}" = "true" ] || [ "${VORN_FUZZ:-}" = "1" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  bash scripts/build.sh build-fuzz -DVORN_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14
  fuzz_work=$(mktemp -d)
  # The targets run side by side, each with its own folder for the inputs it finds (the seed
  # corpus in the repository is only read). An input that takes longer than the timeout is a
  # hang; opening a project with the largest textures takes some twenty seconds here.
  targets=(project_reader image_load pipeline)
  pids=()
  for target in "${targets[@]}"; do
    mkdir -p "$fuzz_work/$target"
    # A fixed seed makes each CI run explore the same inputs, so a failure is a regression of
    # the code, not luck; longer runs with other seeds are for the developer (fuzz/README.md).
    build-fuzz/fuzz/fuzz_$target -seed="${VORN_FUZZ_SEED:-1}" \
      -max_total_time="${VORN_FUZZ_SECONDS:-60}" -timeout=120 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$fuzz_work/$target-" \
      "$fuzz_work/$target" "fuzz/corpus/$target" >"$fuzz_work/$target.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
      echo "fuzz_${targets[$i]}: $(grep -E '^stat::number_of_executed_units' \
        "$fuzz_work/${targets[$i]}.log" | awk '{print $2}') inputs, no fault"
    else
      failed=1
      echo "fuzz_${targets[$i]} found a fault; the end of its log:"
      tail -n 80 "$fuzz_work/${targets[$i]}.log"
      for artifact in "$fuzz_work/${targets[$i]}"-*; do
        [ -e "$artifact" ] && echo "input: $artifact" && base64 -w 0 "$artifact" && echo
      done
    fi
  done
  exit "$failed"
fi
