#!/bin/sh
# Makes sure the Debian packages that qel builds and tests with are present.
# As root it installs what is missing; otherwise it names the missing
# packages and the command that installs them.
set -eu

PACKAGES="cmake ninja-build g++ make pkg-config zlib1g-dev gzip python3 imagemagick
  libx11-dev libxt-dev libxaw7-dev libxpm-dev
  xvfb xfonts-base xdotool x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "These Debian packages are missing:$missing"
  echo "Install them with: sudo apt-get install$missing"
  exit 1
fi
