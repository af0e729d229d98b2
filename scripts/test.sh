#!/usr/bin/env bash
# Builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test, sequential and MPI. Exits non-zero on any failure.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
scripts/setup.sh --tests

construction="$racine/build/test"
# ccache, where installed, serves a clone in any folder: paths are hashed
# relative to the clone, so a fresh checkout reuses what an earlier one built.
export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=1
# The test programs are not optimised: under the sanitizers, optimising
# them lengthens the build more than it shortens the tests. The library is
# compiled with -Og, which costs about nothing at compile time and halves the
# processor time the tests spend in it. The shared
# outside headers are precompiled once, and the library compiles in batches
# of sources: a build from scratch takes about half the time. ccache still
# serves what it can (a precompiled header's defines and time macros are
# taken as they are).
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" -DNUV_OPTIMISATION_BIBLIOTHEQUE=-Og -DNUV_SANITIZE=ON -DNUV_TESTS=ON \
  -DNUV_ENTETES_PRECOMPILEES=ON -DNUV_UNITE=ON
cmake --build "$construction"

# Folders include only the folders below them (README, Layout).
scripts/verifie_couches.sh

# Open MPI refuses root unless told; CI runs as root.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Four test processes per core, 32 at most: a test spends much of its time
# starting processes and waiting on MPI's start-up and shutdown, and the
# cores would idle meanwhile. Each process of the test build holds a few
# hundred megabytes, hence the bound.
paralleles=$((4 * $(nproc)))
if [ "$paralleles" -gt 32 ]; then paralleles=32; fi
ctest --test-dir "$construction" --output-on-failure -j "$paralleles" "$@"
