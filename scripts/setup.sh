#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
          libcairo2-dev libpng-dev poppler-utils xvfb xauth xdotool x11-apps imagemagick clang
          libclang-rt-14-dev clang-format cppcheck shellcheck cups-client openbox wmctrl gettext
          dpkg-dev fakeroot lintian appstream desktop-file-utils fonts-dejavu-core librsvg2-bin python3
          debhelper build-essential xfwm4 dbus x11-utils nlohmann-json3-dev)
if [[ "${1:-}" == "--runtime" ]]; then
  packages=(cmake g++ make pkg-config libsdl2-dev libcairo2-dev libpng-dev gettext fonts-dejavu-core)
elif [[ "${1:-}" == "--packages" ]]; then
  shift
  packages=("$@")  # just these (scripts/web.sh, tools/make_maps/setup.sh)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi
