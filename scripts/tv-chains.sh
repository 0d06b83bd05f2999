#!/usr/bin/env bash
# Runs chains of TV series revisions (tests/tvdata/RevisionChains.h) from
# fresh random seeds, before a change to the TV series import is called done:
# builds test_tvdata in build-test, runs N chains (1000 unless given), lists
# the seeds that failed and prints, for each family of failures, the smallest
# chain that still fails (as C++ for NamedChains() and in words). A seed's
# chain runs again with TRV_CHAIN_SEEDS=<seed>[,<seed>...] in place of N; the
# named chains whose names hold a text with TRV_CHAIN_NAMED=<text>.
# Usage:
#   scripts/tv-chains.sh [N]
#   TRV_CHAIN_SEEDS=4066002539 scripts/tv-chains.sh
#   TRV_CHAIN_NAMED="Delete all TV data" scripts/tv-chains.sh
# With TRV_DEBUG_TEXT=1, a failing import prints its text (each episode as the
# import compares it) and what the check keeps of each row; with
# TRV_DEBUG_IMPORT=1, every import prints the rows and records before it and
# its text.
set -eu
cd "$(dirname "$0")/.."
count=${1:-1000}
# The machine may be shared: four build jobs at most.
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
if [ ! -f build-test/build.ninja ]; then
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
fi
cmake --build build-test -j "$jobs" --target test_tvdata
if [ -z "${TRV_CHAIN_SEEDS:-}" ]; then
  export TRV_CHAIN_COUNT=$count
fi
QT_QPA_PLATFORM=offscreen build-test/tests/test_tvdata --gtest_filter='TVSeriesFileTest.ChainsFromFreshSeeds' \
  --gtest_brief=1
