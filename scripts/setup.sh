#!/usr/bin/env bash
# Installs what sealpad needs to build, run and test on Debian 12, when it is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libgpgme-dev libgpg-error-dev gnupg gpg-agent gnupg-utils
  adwaita-icon-theme librsvg2-bin
  sq
  clang libclang-rt-dev python3 openssl
  patchelf desktop-file-utils appstream nodejs
  xvfb openbox x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

# npm comes with some builds of Node.js and as a package of its own with Debian's.
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y npm
fi

# OpenPGP.js, the second independent peer of the interoperability tests, at the version that
# tests/interop/package-lock.json pins, into build/node (a folder of the build, never committed).
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
node_dir="$repo/build/node"
wanted="$(node -p "require('$repo/tests/interop/package.json').dependencies.openpgp")"
installed="$(node -p "try { require('$node_dir/node_modules/openpgp/package.json').version } catch (e) { '' }")"
if [ "$wanted" != "$installed" ]; then
  mkdir -p "$node_dir"
  cp "$repo/tests/interop/package.json" "$repo/tests/interop/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund)
fi
