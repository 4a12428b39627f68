#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, when any is missing.
set -euo pipefail
PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev sqlite3 mdbtools-dev fonts-liberation fonts-dejavu poppler-utils xauth
          qt6-qpa-plugins libqt6svg6 qt6-translations-l10n desktop-file-utils python3
          libpq-dev libssl-dev libicu-dev postgresql postgresql-common
          clang libclang-rt-dev) # clang and its libFuzzer and sanitizer runtimes: the fuzz build
if [ "${1:-}" = "--package" ]; then PACKAGES+=(dpkg-dev file); fi
if [ "${1:-}" = "--bench" ]; then PACKAGES+=(libbenchmark-dev libqt6sql6-sqlite); fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
