#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what was installed: every file where a
# package keeps it, the decoder helper in lib/vorn-rador/ (not on the PATH), the installed tool
# finding it from its own folder, a missing helper reported with the path looked at, the bash
# completion working from the installed tool's help, and the MIME types read by the MIME
# database.
#   scripts/check_install.sh BUILD_DIR [WITH_GUI (1 or 0, default 1)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
with_gui=${2:-1}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/vorn-rador-process
  lib/vorn-rador/vorn-rador-decode
  share/man/man1/vorn-rador.1
  share/man/man1/vorn-rador-process.1
  share/bash-completion/completions/vorn-rador-process
  share/metainfo/invalid.vorn_rador.VornRador.metainfo.xml
  share/mime/packages/vorn-rador.xml
  share/doc/vorn_rador/vorn-rador-process.schema.json
)
if [ "$with_gui" = 1 ]; then
  expected+=(bin/vorn-rador share/applications/vorn-rador.desktop
             share/icons/hicolor/scalable/apps/vorn-rador.svg)
fi
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ ! -e "$prefix/bin/vorn-rador-decode" ] || fail "the decoder helper is installed on the PATH"

photo=testing/data/photos/building.jpg
"$prefix/bin/vorn-rador-process" "$photo" -o "$prefix/scene.vorn" >/dev/null ||
  fail "the installed tool could not process $photo"
[ -s "$prefix/scene.vorn" ] || fail "the installed tool wrote no scene"

mv "$prefix/lib/vorn-rador/vorn-rador-decode" "$prefix/decoder-moved-away"
if error=$("$prefix/bin/vorn-rador-process" "$photo" 2>&1 >/dev/null); then
  fail "the installed tool ran without its decoder helper"
fi
case $error in
  *"Installation fault"*"$prefix/lib/vorn-rador/vorn-rador-decode"*) ;;
  *) fail "a missing helper is not reported with its path: $error" ;;
esac

# The completion reads the options, settings and picture names from the installed tool's help.
complete_words() {
  bash -c 'source "$1"; shift; shopt -s extglob; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
           _vorn_rador_process 2>/dev/null; echo "${COMPREPLY[*]}"' _ \
    "$prefix/share/bash-completion/completions/vorn-rador-process" \
    "$prefix/bin/vorn-rador-process" "$@"
}
[ "$(complete_words --gl)" = --gltf ] || fail "option completion gives '$(complete_words --gl)'"
[ "$(complete_words --set refined)" = refinedDetection= ] ||
  fail "setting completion gives '$(complete_words --set refined)'"
[ "$(complete_words --show original,tex)" = original,textures ] ||
  fail "picture completion gives '$(complete_words --show original,tex)'"

if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime"
  for type in x-vorn-rador-project x-vorn-rador-scene; do
    [ -e "$prefix/share/mime/application/$type.xml" ] || fail "MIME type $type is not known"
  done
fi
echo "check_install: the installation in a fresh prefix is complete and finds its helper"
