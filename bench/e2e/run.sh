#!/bin/bash
# Runs the end-to-end receive benchmark on an Xvfb of its own.
#   bench/e2e/run.sh [BUILD_DIR] [benchmark options...]
# BUILD_DIR defaults to build/ in the source tree; it must hold app/quillet and
# bench/e2e/quillet_e2e_bench (cmake --build BUILD_DIR --target quillet quillet_e2e_bench).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
build=$(cd "$build" && pwd)
bench=$build/bench/e2e/quillet_e2e_bench
[ -x "$bench" ] || { echo "no $bench: build the targets quillet and quillet_e2e_bench first" >&2; exit 2; }

# Xvfb picks a free display number itself and tells it through a pipe.
fifo=$(mktemp -u /tmp/quillet-e2e-display.XXXXXX)
mkfifo "$fifo"
# QT_SCALE_FACTOR=2 (a high-density screen) needs a screen twice the size.
screen=1280x1024x24
[ -n "${QT_SCALE_FACTOR:-}" ] && screen=2560x2048x24
Xvfb -displayfd 3 -screen 0 $screen -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
trap 'exit 130' INT TERM
read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 2; }
rm -f "$fifo"

echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -n1)"
DISPLAY=:$display "$bench" --quillet "$build/app/quillet" --xvfb-pid "$xvfb" "$@"
