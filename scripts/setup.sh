#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; only what is missing.
set -euo pipefail

packages=(
  qtbase5-dev qtbase5-private-dev libqt5svg5-dev libqt5svg5 libjsoncpp-dev libthrift-dev thrift-compiler libboost-dev
  libzip-dev zipcmp zipmerge ziptool zlib1g-dev libssl-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev cmake g++ ninja-build pkg-config
  qtwebengine5-dev libqt5webchannel5-dev
  clang libclang-rt-14-dev clang-format cppcheck
  # an installed font family for the font checks of the tests
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
