#!/bin/sh
# Installs what Quillet needs on Debian 12, builds it, and then either starts it
# ("run") or runs every test ("test").  Run as root from the source tree.
set -eu
cd "$(dirname "$0")/.."
MODE=${1:-run}
BUILD=${QUILLET_BUILD_DIR:-build}

PACKAGES="build-essential cmake pkg-config qt6-base-dev libgl-dev libasound2-dev \
libasound2-plugins alsa-utils fonts-dejavu-core"
TEST_PACKAGES="libgtest-dev libbenchmark-dev libx11-dev libxtst-dev xvfb xauth x11-utils imagemagick lrzsz xdotool ser2net"

missing=""
want="$PACKAGES"
[ "$MODE" = run ] || want="$PACKAGES $TEST_PACKAGES"
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi

JOBS=$(nproc 2>/dev/null || echo 2)
case "$MODE" in
  run)
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF
    cmake --build "$BUILD" -j "$JOBS"
    exec "$BUILD/app/quillet"
    ;;
  test)
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=ON -DQUILLET_BENCH=ON
    cmake --build "$BUILD" -j "$JOBS"
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
