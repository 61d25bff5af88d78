#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
# Skips apt entirely when everything is already there.
set -euo pipefail
PKGS=(cmake ninja-build g++ lld pkg-config
      qt6-base-dev qt6-svg-dev qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite
      libjs-mathjax fonts-noto-cjk fonts-noto-color-emoji libgtest-dev libgmock-dev libicu-dev
      xvfb xauth libbenchmark-dev tzdata qt6-translations-l10n)
# One query for them all (a package dpkg has never heard of is left out of
# its answer, and so counts as missing).
declare -A installed=()
while read -r name state; do
  [ "$state" = "ii" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PKGS[@]}" 2>/dev/null || true)
missing=()
for p in "${PKGS[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
