#!/usr/bin/env bash
# Builds the Debian package; run tools/package.sh --help for how.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'TEXT'
Usage: tools/package.sh [--version X.Y.Z] [BUILD_FOLDER]

Builds the Debian package quillmark_VERSION_ARCH.deb (and the debug symbols,
quillmark-dbgsym_VERSION_ARCH.ddeb) in BUILD_FOLDER, build-package/ unless
named: a Release build without the tests, installed under /usr, compiled with
Debian's hardening flags (dpkg-buildflags, hardening=+all) and packed by CPack.
Install it with
  sudo apt-get install ./build-package/quillmark_*.deb

  --version X.Y.Z  build this version instead of the one the source carries;
                   for this build only, the next build is back at the source's
  -h, --help       show this text

Needs: what the README's Install section lists, and dpkg-dev.
TEXT
}

build=build-package
version_option=()
while [ $# -gt 0 ]; do
  case $1 in
  -h | --help) usage; exit 0 ;;
  --version)
    [ $# -ge 2 ] || { echo "package.sh: --version needs X.Y.Z" >&2; exit 1; }
    version_option=("-DQUILLMARK_VERSION=$2")
    shift 2 ;;
  --version=*) version_option=("-DQUILLMARK_VERSION=${1#--version=}"); shift ;;
  -*) echo "package.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  *) build=$1; shift ;;
  esac
done
command -v dpkg-buildflags >/dev/null || { echo "package.sh: needs dpkg-buildflags (apt-get install dpkg-dev)" >&2; exit 1; }

# Debian's flags: fortified functions (CPPFLAGS), the strong stack protector, and a read-only
# relocation table bound at start (LDFLAGS); Release's -O3 comes after their -O2 and stays.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags=$(flags LDFLAGS)
# Debian 13's dpkg adds stack clash protection and, on x86, control-flow protection; Debian 12's
# predates them, and its g++ takes both.
extra=(-fstack-clash-protection)
case $(dpkg-architecture -qDEB_HOST_ARCH_CPU 2>/dev/null) in amd64 | i386) extra+=(-fcf-protection) ;; esac
for flag in "${extra[@]}"; do
  [[ " $cxxflags " == *" $flag "* ]] || cxxflags+=" $flag"
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "${version_option[@]}" "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
(cd "$build" && cpack -G DEB)
