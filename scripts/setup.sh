#!/usr/bin/env bash
# Installs what Trovalan needs on Debian 12, builds it, then starts the program
# ("run", the default) or runs the whole test suite ("test"), or runs it built
# with the address and undefined-behaviour sanitizers ("asan").
# Safe to run again: it installs only what is missing and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
packages=(
  g++ cmake ninja-build ccache pkgconf
  qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev qt6-declarative-dev
  libsqlite3-dev zlib1g-dev libsodium-dev libgumbo-dev
  p7zip-full subversion xvfb xauth
  libgtest-dev libbenchmark-dev python3-html5lib
  dbus at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
# The tests use no session bus of the machine (the screen-reader tests start
# their own). Without one, libdbus would start a bus by forking dbus-launch
# where dbus-x11 is installed, from inside multi-threaded test programs, which
# can hang a sanitizer build's child; with a bus that cannot be reached, every
# machine runs the tests alike.
test_bus="unix:path=/nonexistent/trovalan-tests-use-no-session-bus"
if [ "$mode" = asan ]; then
  # The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
  # in a build folder of its own. Leak reports are off: Qt keeps its
  # process-wide objects until exit.
  if [ ! -f build-asan/build.ninja ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_SANITIZE=ON
  fi
  cmake --build build-asan -j "$jobs"
  export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
  # new_delete_type_mismatch is off for one reason only: Qt WebEngine's own
  # library (Chromium inside libQt6WebEngineCore, not built by us and not
  # instrumented) frees objects with a sized delete of another size, which
  # aborts every web-engine test. Nothing else is suppressed.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-$test_bus}"
  exec xvfb-run -a ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi
if [ "$mode" = test ]; then
  # The test build has a folder of its own: lighter optimisation and line
  # tables only (a failure's backtrace still names files and lines), which
  # halves the compile time. "run" and "build" keep a fully debuggable program.
  if [ ! -f build-test/build.ninja ]; then
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  fi
  cmake --build build-test -j "$jobs"
  # Web-engine tests need a display: everything runs under a private Xvfb.
  export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
  export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-$test_bus}"
  exec xvfb-run -a ctest --test-dir build-test --output-on-failure -j "$jobs"
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$jobs"

case "$mode" in
  run)
    shift || true
    exec build/trovalan "$@"
    ;;
  build) ;;
  *) echo "usage: scripts/setup.sh [run|test|build|asan]" >&2; exit 2 ;;
esac
