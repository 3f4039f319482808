#!/usr/bin/env bash
# Installs from Debian what the build and the tests need. Idempotent, and
# quiet when everything is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev
  zlib1g-dev libpng-dev liblzo2-dev
  libsdl1.2-dev libsdl-mixer1.2-dev
  python3 python3-numpy python3-pil python3-lzo
  libosmesa6-dev
  golang-1.19-src golang-golang-x-image-dev gdk-pixbuf-tests
  libsdl-gfx1.2-dev libsdl-image1.2-dev
  lame valgrind
  libboost-graph-dev
)
if [ -n "${WOBBET_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$WOBBET_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
