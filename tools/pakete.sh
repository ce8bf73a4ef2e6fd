#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# when they are missing: with apt-get as root, through sudo otherwise.
set -e
PAKETE="cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
libsodium-dev libmspack-dev libxxhash-dev fonts-liberation2 $*"
fehlend=""
for p in $PAKETE; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend="$fehlend $p"
done
[ -z "$fehlend" ] && exit 0
echo "Installiere:$fehlend"
if [ "$(id -u)" -eq 0 ]; then ALS=""; else ALS="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$ALS apt-get update -qq || true
# shellcheck disable=SC2086
$ALS apt-get install -y -qq --no-install-recommends $fehlend
