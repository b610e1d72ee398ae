#!/bin/sh
# Builds the Debian package from an existing build folder and checks what it holds:
# the programs, the launcher, the icon, the manual page and the AppStream metadata,
# with dependencies computed from the binaries.
#   check_package.sh BUILD_DIR
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "needs $tool (tools/setup.sh test installs it)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/quillet_*.deb)
dpkg-deb -c "$deb" | tee "$work/contents"
failed=0
for f in usr/bin/quillet usr/bin/quillet-sim usr/share/applications/quillet.desktop \
         usr/share/icons/hicolor/scalable/apps/quillet.svg usr/share/man/man1/quillet.1.gz \
         usr/share/metainfo/io.github.quillet.Quillet.metainfo.xml; do
  grep -q " \./$f\$" "$work/contents" || { echo "missing from the package: /$f"; failed=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libasound2 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
  echo "$depends" | grep -q "\b$lib\b" || { echo "no dependency on $lib"; failed=1; }
done

dpkg-deb -x "$deb" "$work/root"
# The manual page renders without warnings and documents the command line.
if command -v groff >/dev/null; then
  warnings=$(gzip -dc "$work/root/usr/share/man/man1/quillet.1.gz" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || { echo "manual page: $warnings"; failed=1; }
  page=$(gzip -dc "$work/root/usr/share/man/man1/quillet.1.gz" | groff -man -Tutf8 -P-cbou 2>/dev/null)
  for word in "--list" "--help" "--version" "rfc2217://" "tcp://" "/dev/serial/by-id" "Quillet64.cfg" "Ctrl+Space"; do
    echo "$page" | grep -q -e "$word" || { echo "manual page lacks $word"; failed=1; }
  done
  # Every option that the program's own help names is in the page too.
  options=$(QT_QPA_PLATFORM=offscreen "$build/app/quillet" --help 2>/dev/null | grep -o -e '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || { echo "quillet --help names no options"; failed=1; }
  for option in $options; do
    echo "$page" | grep -q -e "$option" || { echo "manual page lacks $option"; failed=1; }
  done
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.quillet.Quillet.metainfo.xml" || failed=1
fi
grep -q "^Exec=quillet" "$work/root/usr/share/applications/quillet.desktop" || { echo "launcher lacks Exec"; failed=1; }
exit $failed
