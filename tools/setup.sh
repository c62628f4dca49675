#!/usr/bin/env bash
# Shared set-up of ./run and ./test: install what a fresh Debian machine lacks, then configure
# and build into build/. Safe to run again; it only installs missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-comic-neue fonts-dejavu-core
  poppler-utils
  libqpdf-dev qpdf python3 chromium
  python3-jsonschema libxml2-utils
)

tools/install-packages.sh "${packages[@]}"

# Warnings stop the developer build and CI; a plain user build only shows them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARK_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build --parallel "$(nproc)"
