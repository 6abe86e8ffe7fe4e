#!/usr/bin/env bash
# Installs what is missing for building and running (not the test tools), builds, and starts the
# application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh build
if [ -x build/app/vorn-rador ]; then
  exec build/app/vorn-rador "$@"
fi
echo "The application window is not built yet; the libraries and tests are in build/."
