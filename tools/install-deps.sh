#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ombrel need, when any is missing.
# As root it installs them; otherwise it prints the one command to run and fails.
set -euo pipefail

packages=(g++ cmake ninja-build lld pkg-config libwxgtk3.2-dev libgtest-dev xvfb xauth xdotool imagemagick
          fonts-liberation openbox tinymux clang libclang-rt-14-dev python3
          libssl-dev openssl liblua5.4-dev libpcre2-dev libsecret-1-dev libspeechd-dev libpango1.0-dev libgtk-3-dev libatk1.0-dev
          gnome-keyring dbus zlib1g-dev libx11-dev nlohmann-json3-dev
          # the accessibility bus, its Python library and a screen reader, for the tests of what a blind
          # player finds and hears
          at-spi2-core python3-pyatspi orca speech-dispatcher)
# --compare: also what bench/compare-with-tintin.py runs beside Ombrel.
[ "${1:-}" = "--compare" ] && packages+=(tintin++ tmux)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Ombrel needs these packages; please run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
