#!/usr/bin/env bash
# Builds the Debian package from the tree (CPack, from the same install rules as
# `cmake --install`) into build-package/. With --check it also validates the package
# (lintian, the AppStream description, the desktop entry), unpacks it into a temporary
# folder and runs the program from there, headless and from its desktop entry; it
# installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[[ "${1:-}" == "--check" ]] && check=true
build="build-package"

# The package is built with Debian's hardening flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DONDEFICA_TESTS=OFF -Wno-dev \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && fakeroot cpack -G DEB --config CPackConfig.cmake >/dev/null)
deb=$(ls "$build"/ondefica_*.deb)
echo "package: $deb"
$check || exit 0

fail() { echo "FAIL: $*"; exit 1; }
echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
echo "== appstream and desktop entry"
appstreamcli validate --no-net packaging/ondefica.metainfo.xml || fail "AppStream metainfo"
desktop-file-validate packaging/ondefica.desktop || fail "desktop entry"
for key in 'Name\[pt\]' 'Comment\[pt\]'; do
  grep -q "^$key=" packaging/ondefica.desktop || fail "the desktop entry lacks its Portuguese ${key%%\\*}"
done

echo "== unpack and run"
# The package is unpacked into a folder of its own and the program run from there, so the
# check needs no root, leaves the dpkg database alone and passes whether or not the
# program is installed on this machine.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/ondefica /usr/share/ondefica/MUNDO.PIC /usr/share/applications/ondefica.desktop \
         /usr/share/metainfo/io.github.ondefica.ondefica.metainfo.xml /usr/share/man/man6/ondefica.6.gz \
         /usr/share/man/pt/man6/ondefica.6.gz /usr/share/locale/pt/LC_MESSAGES/ondefica.mo \
         /usr/share/icons/hicolor/scalable/apps/ondefica.svg /usr/share/doc/ondefica/copyright; do
  grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/ondefica.png
  [[ "$(identify -format %wx%h "$icon")" == "${size}x${size}" ]] || fail "$icon is not ${size}px"
done
program=$root/usr/bin/ondefica
printf 'wait 5\ndump %s/title\n' "$work" >"$work/script.txt"
(cd "$work" && "$program" --script "$work/script.txt") || fail "the unpacked program does not run"
grep -q "Prima uma tecla" "$work/title.txt" || fail "the unpacked program did not show its title"
LANG=pt_PT.UTF-8 "$program" --help | grep -q "Utilização" || fail "no Portuguese --help"
# Started as a desktop starts it: from its desktop entry, found only among the unpacked
# files, on an X display with a window manager (skipped without Xvfb); a screenshot of the
# window is left in the build folder.
if command -v Xvfb >/dev/null && command -v gtk-launch >/dev/null && command -v openbox >/dev/null; then
  source scripts/lib/desktop.sh
  trap 'stop_desktop; rm -rf "$work"' EXIT
  start_desktop 1280x1024
  mkdir -p "$work/home" "$work/data-home"
  HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data-home \
    XDG_DATA_DIRS=$root/usr/share PATH="$root/usr/bin:$PATH" SDL_AUDIODRIVER=dummy \
    gtk-launch ondefica
  wait_window 10 || fail "no window from the desktop entry"
  sleep 3
  import -window root "$build/desktop-start.png"
  pid=$(xdotool getwindowpid "$win")
  started=$(readlink -f "/proc/$pid/exe")
  [[ "$started" == "$(readlink -f "$program")" ]] ||
    fail "the desktop entry started $started, not the unpacked program"
  wmctrl -i -c "$win"
  for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "closing the window did not end the program"
  echo "started from the desktop entry: $build/desktop-start.png"
  stop_desktop
  unset DISPLAY
fi
echo "== package checked"
