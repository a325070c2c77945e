#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# engine with the demo company group (created once in build/, reused after).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/instalar-dependencias.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target holdara
./build/holdara --crear-demo >/dev/null
if [ $# -eq 0 ]; then
  set -- "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @ParametroAdicional=; @Caja=1;mido@"
fi
exec ./build/holdara "$@"
