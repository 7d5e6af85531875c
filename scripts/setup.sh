#!/usr/bin/env bash
# Installs every Debian 12 package that billprint needs to build, run and
# test. Safe to run again: it does nothing when all are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite libgl1-mesa-dev
  libsodium-dev libsqlite3-dev
  fonts-noto-cjk poppler-utils libbenchmark-dev sqlite3
  xvfb xauth
  libzip-dev libxlsxwriter-dev cups cups-client qt6-translations-l10n
  desktop-file-utils appstream dpkg-dev file
  python3-openpyxl python3-xlsxwriter python3-xlwt
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
