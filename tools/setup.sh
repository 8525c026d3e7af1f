#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: when
# everything is already there it returns after one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev libgl-dev qt6-image-formats-plugins
  qt6-translations-l10n
  libmariadb-dev mariadb-server mariadb-client
  libpugixml-dev libsodium-dev libxlsxwriter-dev unzip libfreexl-dev libminizip-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev iproute2 socat
  fonts-wqy-microhei
  poppler-utils
  gsoap libgsoap-dev
  libgsf-1-dev p7zip-full
  libsane-dev libsane1   # libsane1 holds the backends, among them "test" the camera tests use
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
