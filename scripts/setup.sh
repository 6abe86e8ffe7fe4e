#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VORN rador need, and the glTF
# validator the export tests run with Node.js. Each step runs only when its part is missing.
# With CI=true or VORN_FUZZ=1 also clang 14 with its libFuzzer and sanitizer runtimes, which
# build the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libdevil-dev nlohmann-json3-dev libcli11-dev python3-jsonschema
  qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb xauth fonts-dejavu-core
  nodejs npm
)
if [ "${CI:-}" = "true" ] || [ "${VORN_FUZZ:-}" = "1" ]; then
  packages+=(clang-14 libclang-rt-14-dev libomp-14-dev)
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
