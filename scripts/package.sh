#!/usr/bin/env bash
# Builds the Debian source package and the binary packages from it (dpkg-buildpackage,
# with packaging/debian as debian/, from the same install rules as `cmake --install`)
# into build-package/: the upstream tarball of the files git knows, as they are in the
# tree, the source package (.dsc), the program's package and its debug symbols.
# With --check the binary packages are built a second time from the source package alone,
# unpacked in another folder, and must be byte-identical to the first; then the package is
# validated (lintian, the AppStream description, the desktop entry), unpacked into a
# temporary folder and the program run from there, headless and from its desktop entry;
# it installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[[ "${1:-}" == "--check" ]] && check=true
build="build-package"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

changelog=packaging/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
# Every date in the packages is the changelog's: two builds of one source are the same.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
rm -rf "$build"
mkdir -p "$build/first" "$build/second"
orig=$build/first/ondefica_$upstream.orig.tar.xz
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -f $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
      --transform "s,^,ondefica-$upstream/," -cf - | xz -6 -T1 >"$orig"
tree=$build/first/ondefica-$upstream
tar -xf "$orig" -C "$build/first"
cp -r packaging/debian "$tree/debian"
# The source package and the binary packages; the log is kept beside them.
(cd "$tree" && dpkg-buildpackage --no-sign -j"$jobs") >"$build/first/build.log" 2>&1 ||
  { tail -40 "$build/first/build.log"; echo "FAIL: dpkg-buildpackage (log: $build/first/build.log)"; exit 1; }
cp "$build"/first/*.deb "$build"/first/*.dsc "$build"/first/*.tar.* "$build"/first/*.buildinfo \
  "$build"/first/*.changes "$build"/
deb=$(ls "$build"/ondefica_*.deb)
echo "package: $deb"
echo "debug symbols: $(ls "$build"/ondefica-dbgsym_*.deb)"
echo "source: $(ls "$build"/ondefica_*.dsc)"
$check || exit 0

echo "== the same packages again from the source package alone"
dpkg-source -x "$build/first/ondefica_$version.dsc" "$build/second/ondefica-$upstream" >/dev/null
(cd "$build/second/ondefica-$upstream" && dpkg-buildpackage --no-sign -b -j"$jobs") \
  >"$build/second/build.log" 2>&1 ||
  { tail -40 "$build/second/build.log"; echo "FAIL: the source package does not build"; exit 1; }
for f in "$build"/first/*.deb; do
  name=${f##*/}
  [[ -f $build/second/$name ]] || { echo "FAIL: the second build made no $name"; exit 1; }
  sha256sum "$f" "$build/second/$name"
  cmp -s "$f" "$build/second/$name" || { echo "FAIL: $name differs between two builds"; exit 1; }
done
echo "the two builds are byte-identical"

fail() { echo "FAIL: $*"; exit 1; }
echo "== lintian"
# The source package, the program's package and its debug symbols, down to the pedantic
# tags; what debian/*lintian-overrides lets pass is said there with its reason.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$build/ondefica_${version}_$(dpkg --print-architecture).changes" || fail "lintian reports tags"
echo "== appstream and desktop entry"
appstreamcli validate --strict --no-net packaging/ondefica.metainfo.xml || fail "AppStream metainfo"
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
for size in 16 22 24 32 48 64 128 256; do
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
  # The window sets its own icon (for taskbars that do not read the desktop entry): the
  # package's 48-pixel icon, pixel for pixel.
  shown=$(xprop -id "$win" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//; s/ //g')
  drawn=$(convert "$root/usr/share/icons/hicolor/48x48/apps/ondefica.png" -depth 8 rgba:- |
    python3 -c 'import sys; b = sys.stdin.buffer.read()
print(",".join(["48", "48"] + [str(b[i + 3] << 24 | b[i] << 16 | b[i + 1] << 8 | b[i + 2]) for i in range(0, len(b), 4)]))')
  [[ "$shown" == "$drawn" ]] || fail "the window's icon is not the package's 48-pixel icon"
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
