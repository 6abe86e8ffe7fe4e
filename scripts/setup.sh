#!/usr/bin/env bash
# Installs the Debian packages VORN rador needs, each only when it is missing.
#   scripts/setup.sh run    what building and running the programs need
#   scripts/setup.sh test   that and what the tests need: the virtual X display, the AppStream
#                           and desktop entry checkers, and the glTF validator the export tests
#                           run with Node.js (the default)
# With CI=true or VORN_FUZZ=1 the test mode also installs clang 14 with its libFuzzer and
# sanitizer runtimes, which build the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-test}
case $mode in
  run | test) ;;
  *) echo "usage: scripts/setup.sh [run|test]" >&2; exit 2 ;;
esac

# Building needs the test frameworks too: the build always makes the tests and benchmarks.
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libdevil-dev libjpeg62-turbo-dev libexif-dev nlohmann-json3-dev libcli11-dev libseccomp-dev
  qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev libgl1-mesa-dri fonts-dejavu-core libxcb1-dev
)
if [ "$mode" = test ]; then
  packages+=(xvfb xauth appstream desktop-file-utils shared-mime-info nodejs npm python3-jsonschema)
  if [ "${CI:-}" = "true" ] || [ "${VORN_FUZZ:-}" = "1" ]; then
    packages+=(clang-14 libclang-rt-14-dev libomp-14-dev)
  fi
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    # A Node.js installed outside Debian's packages serves as well as theirs.
    if [[ $package == nodejs && -x "$(command -v node)" ]] ||
       [[ $package == npm && -x "$(command -v npm)" ]]; then
      continue
    fi
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "$mode" = test ] || exit 0

# The Khronos glTF validator, kept inside the project (the tests look for it there).
validator_version=2.0.0-dev.3.10
validator_dir=.cache/gltf-validator
if [ ! -f "$validator_dir/node_modules/gltf-validator/package.json" ] ||
   ! grep -q "\"version\": \"$validator_version\"" \
       "$validator_dir/node_modules/gltf-validator/package.json"; then
  echo "Installing gltf-validator $validator_version into $validator_dir"
  mkdir -p "$validator_dir"
  npm install --prefix "$validator_dir" --no-save --no-audit --no-fund --loglevel=error \
    "gltf-validator@$validator_version"
fi
