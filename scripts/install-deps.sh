#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Safe to run again: it only
# installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config git
  libfmt-dev libbrotli-dev libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  libasio-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  libsecret-1-dev libssl-dev gnome-keyring python3-cryptography
  libcurl4-openssl-dev librabbitmq-dev rabbitmq-server openssl curl
  libssh-dev libargon2-dev openssh-server putty-tools
  xvfb xauth dbus dbus-x11 webkit2gtk-driver fonts-dejavu-core xdotool
  at-spi2-core python3-gi gir1.2-atspi-2.0
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Packages such as the broker or an SSH server must not start system services on install.
  if [ ! -x /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
    $sudo chmod 755 /usr/sbin/policy-rc.d
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "Node.js 20.19 or newer is needed to build the interface" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
lock_sum=$(sha256sum ui/package-lock.json | cut -d' ' -f1)
if [ "$(cat ui/node_modules/.installed-lock 2>/dev/null)" != "$lock_sum" ]; then
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > ui/node_modules/.installed-lock
fi
