#!/bin/sh
# Installs what Quillet needs on Debian 12, builds it, and then:
#   run      starts it (the default)
#   test     runs every test
#   package  builds a Debian package (build/quillet_<version>_<arch>.deb)
#   asan     runs every test built with the address and undefined-behaviour sanitizers
#   tsan     runs every test built with the thread sanitizer
#
# Who does what: packages are installed as root (through sudo when a normal user runs
# the script); building, testing and starting Quillet happen as the user who asked for
# it, also when the script itself was started with sudo (SUDO_USER).  Run as root with
# no SUDO_USER (CI, containers), everything happens as root.
set -eu
cd "$(dirname "$0")/.."
MODE=${1:-run}

case "$MODE" in
  run | package) BUILD=${QUILLET_BUILD_DIR:-build} ;;
  test) BUILD=${QUILLET_BUILD_DIR:-build} ;;
  asan) BUILD=${QUILLET_BUILD_DIR:-build-asan} ;;
  tsan) BUILD=${QUILLET_BUILD_DIR:-build-tsan} ;;
  *)
    echo "usage: $0 [run|test|package|asan|tsan]" >&2
    exit 2
    ;;
esac

PACKAGES="build-essential cmake pkg-config qt6-base-dev libgl-dev libasound2-dev \
libasound2-plugins alsa-utils fonts-dejavu-core"
TEST_PACKAGES="libgtest-dev libbenchmark-dev libx11-dev libxtst-dev xvfb xauth x11-utils imagemagick lrzsz xdotool ser2net"
PACKAGE_PACKAGES="dpkg-dev file"
CHECK_PACKAGES="$PACKAGE_PACKAGES appstream groff-base"

want="$PACKAGES"
case "$MODE" in
  package) want="$PACKAGES $PACKAGE_PACKAGES" ;;
  test | asan | tsan) want="$PACKAGES $TEST_PACKAGES $CHECK_PACKAGES" ;;
esac

# The user to build and run as: the one who called sudo, else whoever runs this.
BUILD_USER=""
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  BUILD_USER=$SUDO_USER
fi

missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    AS_ROOT=""
  elif command -v sudo >/dev/null 2>&1; then
    echo "Installing with sudo:$missing"
    AS_ROOT="sudo"
  else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root (apt-get install$missing) or run this script with sudo." >&2
    exit 1
  fi
  $AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get update
  $AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

# Runs a command as BUILD_USER (with that user's home and the caller's display), or
# as whoever runs the script.
as_user() {
  if [ -z "$BUILD_USER" ]; then
    "$@"
    return
  fi
  uid=$(id -u "$BUILD_USER")
  runtime=${XDG_RUNTIME_DIR:-/run/user/$uid}
  case "$runtime" in /run/user/0) runtime=/run/user/$uid ;; esac
  [ -d "$runtime" ] || runtime=""
  sudo -u "$BUILD_USER" -H env \
    ${DISPLAY:+DISPLAY="$DISPLAY"} ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} \
    ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY="$WAYLAND_DISPLAY"} ${runtime:+XDG_RUNTIME_DIR="$runtime"} \
    ${QUILLET_JOBS:+QUILLET_JOBS="$QUILLET_JOBS"} "$@"
}

# A build folder left by an earlier run as root belongs to the user from now on.
if [ -n "$BUILD_USER" ] && [ -d "$BUILD" ] && [ "$(stat -c %u "$BUILD")" -eq 0 ]; then
  chown -R "$BUILD_USER" "$BUILD"
fi

JOBS=${QUILLET_JOBS:-$(nproc 2>/dev/null || echo 2)}
configure_and_build() {
  as_user cmake -S . -B "$BUILD" "$@"
  as_user cmake --build "$BUILD" -j "$JOBS"
}

case "$MODE" in
  run)
    configure_and_build -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF
    as_user "$BUILD/app/quillet"
    ;;
  test)
    configure_and_build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=ON -DQUILLET_BENCH=ON
    as_user ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
    ;;
  package)
    configure_and_build -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF
    (cd "$BUILD" && as_user cpack -G DEB)
    deb=$(ls -t "$BUILD"/quillet_*.deb | head -n 1)
    echo "Built $deb; install it with: sudo apt install ./$deb"
    ;;
  asan)
    # The suppressions for Qt's and D-Bus's own findings are set by the tests themselves.
    configure_and_build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=ON -DQUILLET_BENCH=OFF \
      -DQUILLET_SANITIZE=ON -DQUILLET_TSAN=OFF
    as_user ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
    ;;
  tsan)
    configure_and_build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=ON -DQUILLET_BENCH=OFF \
      -DQUILLET_TSAN=ON -DQUILLET_SANITIZE=OFF
    as_user ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
    ;;
esac
