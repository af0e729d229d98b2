#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, sanitizers on) and runs each for a given
# time under nice, at most NUV_FUZZ_PARALLELE (default 3) at once.
#   scripts/fuzz.sh [seconds per target, default 600] [target ...]
# Corpora go to build/fuzz-corpus/<target>, crashes and hangs to
# build/fuzz-findings/<target>, logs to build/fuzz-findings/<target>.log.
# A finding, once mended, is kept in tests/fuzz/graines/<target>: the test
# build replays every seed there (ctest -L fuzz), so it stays mended.
set -euo pipefail
cd "$(dirname "$0")/.."

duree=${1:-600}
shift || true
cibles=("$@")
if [ ${#cibles[@]} -eq 0 ]; then
  cibles=(fuzz_donnees fuzz_syntaxes fuzz_maillage fuzz_domaine fuzz_kwdobj fuzz_champs fuzz_architecture
          fuzz_remailleur fuzz_conditions fuzz_vtu fuzz_vtub fuzz_pvtu fuzz_vtf fuzz_kwdresultat fuzz_in3
          fuzz_base64 fuzz_bloc_in3 fuzz_tables fuzz_capteurs fuzz_reprise fuzz_systemes)
  cibles+=(fuzz_patchs fuzz_formes fuzz_fonctionnels)
  cibles+=(fuzz_assembleur fuzz_materiaux fuzz_solveurs)
  cibles+=(fuzz_geometrie)
  cibles+=(fuzz_images fuzz_microstructures)
  cibles+=(fuzz_automate fuzz_germes fuzz_reprise_cellules fuzz_cellules_sauvees)
fi
parallele=${NUV_FUZZ_PARALLELE:-3}

command -v clang++ >/dev/null || { sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo;
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends clang; }

construction=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DNUV_SANITIZE=ON -DNUV_TESTS=OFF -DNUV_FUZZ=ON >/dev/null
cmake --build "$construction" -j3 -t "${cibles[@]}"

mkdir -p build/fuzz-corpus build/fuzz-findings
racine=$(pwd)  # the targets may change their working folder: absolute paths
pids=()
statut=0
for cible in "${cibles[@]}"; do
  # A free slot first: the machine is shared.
  while [ ${#pids[@]} -ge "$parallele" ]; do
    wait "${pids[0]}" || statut=1
    pids=("${pids[@]:1}")
  done
  corpus=$racine/build/fuzz-corpus/$cible
  trouvailles=$racine/build/fuzz-findings/$cible
  mkdir -p "$corpus" "$trouvailles"
  # Seeds: the small sample files of the tests.
  if [ -d "tests/fuzz/graines/$cible" ]; then cp -n tests/fuzz/graines/"$cible"/* "$corpus"/ 2>/dev/null || true; fi
  # libFuzzer stops at its first finding (kept in the findings folder): it
  # is started again on the same corpus until the time is used up. An input
  # that runs longer than 10 s is a hang, one allocation above 1 GB a count
  # trusted before it was checked. Leaks are not hunted here: a fatal
  # error ends the real process where the fuzz build throws, so what it held
  # would show as leaked; the test suite checks leaks. What the readers print
  # on standard output is dropped (-close_fd_mask=1).
  # The block files of the ".in3" results are made of records of 256-byte
  # names and headers, and the parallel reader's input is three pieces: a
  # sample of either is larger.
  longueur=4096
  case $cible in fuzz_in3 | fuzz_bloc_in3) longueur=8192 ;; fuzz_pvtu) longueur=12288 ;; esac
  (
    fin=$(( $(date +%s) + duree ))
    while [ "$(date +%s)" -lt "$fin" ]; do
      reste=$(( fin - $(date +%s) ))
      sleep 1  # never a busy loop, should a run stop at once
      # PETSc's signal handler off: a trap or a segmentation fault then
      # reaches libFuzzer, which keeps the input.
      PETSC_OPTIONS="${PETSC_OPTIONS:-} -no_signal_handler" ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
        nice -n 10 "$racine/$construction/fuzz/$cible" "$corpus" -detect_leaks=0 -max_total_time="$reste" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len="$longueur" -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$trouvailles/" || true
    done
  ) >"$trouvailles.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || statut=1; done
for cible in "${cibles[@]}"; do
  executions=$(grep -aE '^stat::number_of_executed_units' build/fuzz-findings/$cible.log | awk '{s+=$2} END {print s+0}')
  echo "== $cible: $executions executions, findings:"
  ls build/fuzz-findings/$cible | sed 's/^/   /'
done
exit $statut
