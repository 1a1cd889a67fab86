#!/usr/bin/env bash
# Installs what the suite needs on Debian 12 (as root), only what is missing.
set -euo pipefail
packages=(qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libsqlite3-dev libpq-dev
          libcurl4-openssl-dev libssl-dev
          fonts-ipafont-gothic xvfb xauth python3-pyftpdlib cmake ninja-build g++ make libgtest-dev libgmock-dev
          libbenchmark-dev poppler-utils sqlite3)
# The client package makes /usr/lib/postgresql too: look for the server's own programs.
compgen -G '/usr/lib/postgresql/*/bin/initdb' >/dev/null || packages+=(postgresql)
# One question to dpkg for all of them: the start of the run command waits on it.
declare -A installed=()
while read -r name state; do
    [ "$state" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
