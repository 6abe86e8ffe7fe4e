#!/usr/bin/env bash
# Configures and builds the project into a build folder (default: build).
#   scripts/build.sh [BUILD_DIR] [extra cmake options...]
# The configure step is quiet when it succeeds and shows all it said when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
log=$(mktemp)
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "scripts/build.sh: configuring $dir failed" >&2
  exit 1
fi
rm -f "$log"
cmake --build "$dir" -j "$(nproc)"
