#!/usr/bin/env bash
# Installs a built tarn .deb on this (bare) Debian 12 and checks it works from /usr/bin, as an office
# would use it. Usage, as root: bash scripts/check-package.sh path/to/tarn_*.deb
set -euo pipefail
deb=$(readlink -f "$1")
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" desktop-file-utils procps sqlite3 >/dev/null
office=$(mktemp -d)/biuro
mkdir -p "$office"
tarn-store create "$office/baza_access.mdb" --demo
tarn-report tasks --store "$office/baza_access.mdb" --lp 1 -o "$office/zadanie.pdf"
test -s "$office/zadanie.pdf"
# The standard shell checks and writes the store through the installed extension.
test "$(sqlite3 "$office/baza_access.mdb" -cmd '.load /usr/lib/tarn/libtarn_sqlite' 'PRAGMA integrity_check')" = ok
sqlite3 "$office/baza_access.mdb" -cmd '.load /usr/lib/tarn/libtarn_sqlite' \
  "INSERT INTO klienci (Pelna_nazwa) VALUES ('Zakład Łódź')"
tarn-store check "$office/baza_access.mdb" >/dev/null
desktop-file-validate /usr/share/applications/tarn.desktop
man -w tarn tarn-store tarn-report >/dev/null 2>&1 || ls /usr/share/man/man1/tarn*.1.gz >/dev/null
# Started from a launcher's folder (home) with the store folder set, the program opens that store.
mkdir -p ~/.config/Tarn
printf '[store]\nfolder=%s\n' "$office" > ~/.config/Tarn/Tarn.conf
cd ~
QT_QPA_PLATFORM=offscreen tarn & pid=$!
for _ in $(seq 1 50); do
  if ls -l /proc/$pid/fd 2>/dev/null | grep -q "$office/baza_access.mdb"; then
    kill $pid; echo "package check: ok"; exit 0
  fi
  sleep 0.2
done
kill $pid 2>/dev/null || true
echo "package check: the program did not open $office/baza_access.mdb" >&2
exit 1
