#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a
# short time (FUZZ_SEGUNDOS, 20 by default). A crash, a sanitizer report or an
# input that takes longer than 5 seconds fails the script. The random seed is
# fixed (FUZZ_SEMILLA, 1 by default) so that a run can be repeated exactly;
# finding new faults is the job of the long runs described in the README.
set -euo pipefail
cd "$(dirname "$0")/.."

segundos=${FUZZ_SEGUNDOS:-20}
semilla=${FUZZ_SEMILLA:-1}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DHOLDARA_FUZZ=ON -DHOLDARA_QT=OFF -DHOLDARA_TESTS=OFF >/dev/null

objetivos=()
for fuente in fuzz/fuzz_*.cpp; do
  objetivos+=("$(basename "$fuente" .cpp)")
done
cmake --build build-fuzz -j "$(nproc)" --target "${objetivos[@]}"

for objetivo in "${objetivos[@]}"; do
  corpus=build-fuzz/corpus/$objetivo
  mkdir -p "$corpus"
  opciones=(-max_total_time="$segundos" -seed="$semilla" -timeout=5 -max_len=4096 -print_final_stats=1
            -artifact_prefix="build-fuzz/$objetivo-")
  [ -f "fuzz/$objetivo.dict" ] && opciones+=(-dict="fuzz/$objetivo.dict")
  semillas=()
  [ -d "fuzz/semillas/$objetivo" ] && semillas+=("fuzz/semillas/$objetivo")
  echo "== $objetivo ($segundos s)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/$objetivo" "${opciones[@]}" "$corpus" "${semillas[@]}"
done
