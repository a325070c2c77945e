#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only
# those that are missing. Uses sudo when not run as root.
set -euo pipefail

paquetes=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-translations-l10n libgl-dev libicu-dev
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc libsqliteodbc libsodium-dev
  postgresql libpq-dev odbc-postgresql tdsodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth
)
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
[ ${#faltan[@]} -eq 0 ] && exit 0

echo "Instalando: ${faltan[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${faltan[@]}"
