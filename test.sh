#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build through ctest, the Windows
# build under Wine, then the core and command-line tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target briefly on its seed inputs.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTOR_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
# The Debian package of that build, checked and started unpacked.
scripts/check-package build/test

# The Windows build: cross-built with MinGW-w64, packed as a zip and an installer, and run under Wine
# (core tests, the command line against this build's, the main window, the silent install).
scripts/make-windows
scripts/test-windows build/test

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANTOR_BUILD_GUI=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# A smoke test of the fuzz targets; scripts/fuzz --time runs them for longer by hand.
scripts/fuzz --runs 2000 --time 4 --jobs 2
