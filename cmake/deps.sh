#!/usr/bin/env bash
# Installs the Debian packages the build needs that are missing, and nothing
# else. Quick when everything is present: one dpkg-query, no apt-get.
set -eu

packages=(cmake g++ make libicu-dev icu-devtools libgtest-dev libgmock-dev
          libbenchmark-dev g++-mingw-w64-x86-64-posix googletest wine64
          clang libclang-rt-14-dev  # the fuzz targets: clang and libFuzzer
          nlohmann-json3-dev)       # the runner's --json

installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 2>/dev/null | awk '$1 == "ii" {print $2}')
missing=()
for p in "${packages[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}"
  echo "Run as root: $command"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
