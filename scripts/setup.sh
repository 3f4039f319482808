#!/usr/bin/env bash
# Installs from Debian what the build and the tests need. Idempotent, and
# quiet when everything is already there.
#
#   setup.sh play   what building and playing the game needs (scripts/run.sh)
#   setup.sh        that and what the tests, the benchmarks, the fuzz
#                   harnesses and the 32-bit ARM builds need (scripts/test.sh)
set -euo pipefail
mode=${1:-all}
case $mode in
  play | all) ;;
  *) echo "setup: unknown set \"$mode\" (play or all)" >&2; exit 2 ;;
esac

packages=(
  cmake g++ make pkg-config
  zlib1g-dev libpng-dev liblzo2-dev
  libsdl1.2-dev libsdl-mixer1.2-dev
  lame
)
if [ "$mode" = all ]; then
  packages+=(
    libgtest-dev ccache
    python3 python3-numpy python3-pil python3-lzo
    xvfb python3-xlib
    libosmesa6-dev libglu1-mesa-dev
    golang-1.19-src golang-golang-x-image-dev gdk-pixbuf-tests
    libsdl-gfx1.2-dev libsdl-image1.2-dev
    valgrind
    # The fuzz harnesses' compiler, and its sanitizer and libFuzzer runtimes,
    # which its packages only recommend.
    clang libclang-rt-dev
    libboost-graph-dev libcgal-dev
    libassimp5 libirrlicht1.8
    g++-arm-linux-gnueabi qemu-user util-linux patchelf
  )
fi
if [ -n "${WOBBET_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$WOBBET_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

# The 32-bit ARM (armel) libraries the cross builds compile and link
# against, and the tests run with under emulation.
armel_packages=(
  libc6-dev libstdc++-12-dev
  libgtest-dev
  zlib1g-dev libpng-dev liblzo2-dev
  libsdl1.2-dev libsdl-mixer1.2-dev
  libosmesa6-dev
)
armel_sysroot=${WOBBET_ARMEL_SYSROOT:-/opt/wobbet/armel-sysroot}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update() {
  [ $updated -eq 1 ] && return 0
  $SUDO apt-get update -qq >/dev/null
  updated=1
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The armel libraries are unpacked into a folder of their own rather than
# installed beside the native ones: Debian's security archive carries no
# armel packages, so the two architectures' copies of a shared library
# (which must be of one version to be installed together) often differ on an
# up-to-date machine. apt resolves and fetches the armel set as if for an
# empty armel system; dpkg-deb unpacks it.
stamp="$armel_sysroot/.wobbet-packages"
wanted="recipe 2: ${armel_packages[*]}"
if [ "$mode" = all ] && [ "$(cat "$stamp" 2>/dev/null || true)" != "$wanted" ]; then
  echo "setup: unpacking armel libraries into $armel_sysroot" >&2
  if ! dpkg --print-foreign-architectures | grep -qx armel; then
    $SUDO dpkg --add-architecture armel
    updated=0
  fi
  if ! ls /var/lib/apt/lists/*_binary-armel_Packages* >/dev/null 2>&1; then
    updated=0
  fi
  apt_update
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/cache/archives/partial" "$work/state"
  : >"$work/state/status"
  apt-get -qq -y \
    -o APT::Architecture=armel -o APT::Architectures::=armel \
    -o Dir::State::status="$work/state/status" -o Dir::Cache="$work/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root \
    install --download-only --no-install-recommends "${armel_packages[@]}" >/dev/null
  $SUDO rm -rf "$armel_sysroot.new"
  $SUDO mkdir -p "$armel_sysroot.new"
  for deb in "$work"/cache/archives/*.deb; do
    $SUDO dpkg-deb -x "$deb" "$armel_sysroot.new"
  done
  # Links that name an absolute path mean that path inside the sysroot.
  (cd "$armel_sysroot.new" && find . -type l -lname '/*' -print0) |
    while IFS= read -r -d '' link; do
      target=$(readlink "$armel_sysroot.new/$link")
      $SUDO ln -sfn "$(realpath -m --relative-to="$(dirname "$armel_sysroot.new/$link")" "$armel_sysroot.new$target")" \
        "$armel_sysroot.new/$link"
    done
  # The cross builds' programs carry the sysroot's library folders as DT_RPATH
  # (cmake/armel-toolchain.cmake). The loader ignores those for the
  # dependencies of a library that has a DT_RUNPATH of its own, so each such
  # search path becomes a DT_RPATH, a folder of the armel system named
  # relative to the library ("$ORIGIN").
  (cd "$armel_sysroot.new" && find lib usr/lib -name '*.so*' -type f -print0) |
    while IFS= read -r -d '' lib; do
      runpath=$(readelf -d "$armel_sysroot.new/$lib" 2>/dev/null |
        sed -n 's/.*(RUNPATH).*Library runpath: \[\(.*\)\]$/\1/p' || true)
      [ -n "$runpath" ] || continue
      here=$(dirname "/$lib")
      rpath=""
      IFS=: read -r -a parts <<<"$runpath"
      for part in "${parts[@]}"; do
        case $part in
          /*) part="\$ORIGIN/$(realpath -m --relative-to="$here" "$part")" ;;
        esac
        rpath="${rpath:+$rpath:}$part"
      done
      $SUDO patchelf --force-rpath --set-rpath "$rpath" "$armel_sysroot.new/$lib"
    done
  echo "$wanted" | $SUDO tee "$armel_sysroot.new/.wobbet-packages" >/dev/null
  $SUDO rm -rf "$armel_sysroot"
  $SUDO mv "$armel_sysroot.new" "$armel_sysroot"
fi
