#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need (only
# those missing), then configures and builds. Safe to run again.
#   scripts/setup.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build pkg-config python3 make
  libsqlite3-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-liberation2
  libhpdf-dev zlib1g-dev libqpdf-dev qpdf libssl-dev libcurl4-openssl-dev
  libxlsxwriter-dev nlohmann-json3-dev libfmt-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils unzip zbar-tools faketime
  python3-reportlab python3-docx
  postgresql libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${1:-build}
shift || true
# Options given configure the build again (`make bench` turns the benchmarks on
# in a build made without them); none given, a configured build is kept as it is.
if [[ ! -f "$BUILD_DIR/build.ninja" || $# -gt 0 ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
