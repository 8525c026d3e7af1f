#!/usr/bin/env bash
# Installs the Debian packages Q8 needs. Idempotent: when everything is
# already there it returns after one dpkg query.
#   tools/setup.sh --run     what a workstation needs to run an installed Q8
#   tools/setup.sh --build   that, and what building needs
#   tools/setup.sh           that, and what the tests need (the default)
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail

what=${1:---test}
case "$what" in
  --run|--build|--test) ;;
  *) echo "usage: $0 [--run|--build|--test]" >&2; exit 2 ;;
esac

# Running: Qt (with its Chinese texts and the image formats), the database
# client library, the libraries the modules link, the private database
# server and its client programs (backup and restore run mariadb-dump and
# mariadb), 7z for the picture archives, SANE for the camera, a Chinese font.
# python3 finds a free port for the private server (tools/database.sh).
# Optional, not installed here: alsa-utils (aplay plays the chat's sound).
run_packages=(
  libqt6widgets6 libqt6network6 libqt6printsupport6 libqt6charts6 qt6-qpa-plugins
  qt6-image-formats-plugins qt6-translations-l10n
  libmariadb3 mariadb-server mariadb-client
  zlib1g libpugixml1v5 libsodium23 libxlsxwriter4 libfreexl1 libminizip1 libcurl4
  libgsoap-2.8.124 libgsf-1-114 p7zip-full
  libsane1   # also holds the backends, among them "test" the camera tests use
  fonts-wqy-microhei python3
)

# Building: compilers, CMake and Ninja, and the headers of each library above.
build_packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev libgl-dev
  libmariadb-dev zlib1g-dev libpugixml-dev libsodium-dev libxlsxwriter-dev libfreexl-dev
  libminizip-dev libcurl4-openssl-dev gsoap libgsoap-dev libgsf-1-dev libsane-dev
)

# Testing: GoogleTest and Google Benchmark, network namespaces and relays for
# the two-desk test, PDF text for the print tests, unzip for the workbooks,
# desktop-file-validate for the desktop entry.
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev iproute2 socat poppler-utils unzip
  desktop-file-utils
)

packages=("${run_packages[@]}")
[ "$what" != --run ] && packages+=("${build_packages[@]}")
[ "$what" = --test ] && packages+=("${test_packages[@]}")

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
