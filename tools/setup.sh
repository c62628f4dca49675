#!/usr/bin/env bash
# Shared set-up of ./run and ./test: install what a fresh Debian machine lacks, then configure
# and build into build/. Safe to run again; it only installs missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

# What a build needs and the fonts the documents use (the README's Install section lists the
# same), then what the tests, benchmarks and developer tools add.
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev libqpdf-dev
  fonts-liberation2 fonts-comic-neue fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils qpdf python3 chromium
  python3-jsonschema libxml2-utils
)

tools/install-packages.sh "${packages[@]}"

# Warnings stop the developer build and CI; a plain user build only shows them. The tests are
# asked for by name, so a build folder once configured without them gets them back.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARK_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)"
