#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then
# the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/instalar-dependencias.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
resumen=$(mktemp)

# The run's own temporary folder: what the tests and the programs they start
# leave there (the error log of the temporary folder among it) goes with the
# run. Readable by all: some tests run the program as another user.
carpeta_temporal=$(mktemp -d /tmp/holdara-ejecucion.XXXXXX)
chmod 755 "$carpeta_temporal"
unset TMP TEMP tmp temp
export TMPDIR=$carpeta_temporal

# A throwaway PostgreSQL server for the tests' server rows, stopped and removed
# at the end whatever happens.
. ./scripts/servidor-pruebas.sh
trap 'DetenerServidorPruebas; rm -f "$resumen"; rm -rf "$carpeta_temporal"' EXIT
trap 'exit 130' INT TERM
IniciarServidorPruebas

# Runs ctest in a build folder and keeps its counts for the closing line.
probar() {
  local salida
  salida=$(mktemp)
  set +e
  ctest --test-dir "$1" --output-on-failure -j "$jobs" 2>&1 | tee "$salida"
  local estado=${PIPESTATUS[0]}
  set -e
  grep -E "tests passed, [0-9]+ tests failed out of" "$salida" >> "$resumen" || true
  grep -cE "\(Skipped\)$" "$salida" | sed 's/^/omitidas /' >> "$resumen" || true
  rm -f "$salida"
  return "$estado"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLDARA_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
probar build

# The benchmarks are measured by hand (see README); here each runs once
# briefly, the comparison on fewer rows, so that a broken one is noticed.
for banco in build/*Bench; do
  HOLDARA_BANCO_FILAS=30000 "$banco" --benchmark_min_time=0.01 >/dev/null
done

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOLDARA_QT=OFF -DHOLDARA_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 probar build-asan

# The text rewritings and every reader of outside input must survive any
# input without a crash, a hang, a sanitizer report or a broken round trip
# (libFuzzer, clang).
FUZZ_SEGUNDOS=${FUZZ_SEGUNDOS:-15} ./scripts/fuzz-corto.sh

# One closing line for the whole run.
awk '/tests passed/ { total += $9; fallidas += $4 } /^omitidas/ { omitidas += $2 }
     END { printf "Total: %d passed, %d failed, %d skipped\n", total - fallidas - omitidas, fallidas, omitidas }' "$resumen"
