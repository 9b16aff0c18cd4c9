#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, and the board
# that the HTML page inlines (web/package-lock.json pins it) when it is missing or stale.
# With --screenshots, also what the screenshot scripts use (a virtual X server, ImageMagick).
set -euo pipefail
# clang and its runtime libraries (libFuzzer, the sanitizers) build the fuzz targets; Slurm
# and munge stand up the one-node cluster of scripts/slurm-test.sh, and ss (iproute2) finds
# its free ports. Chromium, its driver and Selenium (for Debian's own python3) play the HTML
# page in the browser test.
packages=(g++ clang libclang-rt-dev cmake make git clang-format libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev qt6-base-dev qt6-svg-dev fonts-dejavu-core poppler-utils
          parallel librandom123-dev slurm-wlm munge iproute2 chromium chromium-driver
          python3-selenium)
if [ "${1:-}" = "--screenshots" ]; then
  packages+=(xvfb xauth imagemagick)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Any Node.js with its npm will do (a machine may have one from elsewhere, whose nodejs package
# clashes with Debian's npm): Debian's when there is none.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The lockfile's copy inside node_modules says the install matches it; npm ci otherwise.
web="$(dirname "$0")/../web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.vornisk-installed-lock"; then
  (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$web/node_modules/.vornisk-installed-lock"
fi
