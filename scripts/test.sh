#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest) inside one virtual X display,
# since the GUI tests need a real X server for their OpenGL widgets.
# With CI=true or VORN_SANITIZE=1 the suite runs a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1

run_suite() {
  local dir=$1
  shift
  bash scripts/build.sh "$dir" "$@"
  xvfb-run -a -s '-screen 0 1280x1024x24' \
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
}

run_suite build
if [ "${CI:-}" = "true" ] || [ "${VORN_SANITIZE:-}" = "1" ]; then
  # Failed allocations return null, so the out-of-memory path runs as it would for real.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  run_suite build-asan -DVORN_SANITIZE=ON
fi
