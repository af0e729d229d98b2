#!/usr/bin/env bash
# The P1 Poisson benchmark table: builds Release with the benchmarks into its
# own folder, checks the L2 error order on small meshes, then runs
# bench_poisson for every mesh size N and process count NP, with the machine
# load beside each table. Each run's command is printed before its figures;
# the summary gives, beside the first assembly, the reassembly rate (steps 2
# to 10 of a time loop on the unchanged mesh, the system kept) and its ratio
# to the first assembly.
#
#   bench/poisson.sh [N list] [NP list] [runs]
#   bench/poisson.sh "26 64" "1 2 4 8" 3          (the defaults)
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh.
set -euo pipefail
echo "commande : $0 $*"
tailles="${1:-26 64}"
processus="${2:-1 2 4 8}"
essais="${3:-3}"
. "$(dirname "$0")/commun.sh"
construit bench_poisson
programme="$construction/bench/bench_poisson"

# The mesh files live for the run only.
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT

echo "== verification (L2 error order), $(uptime)"
lance 2 "$programme" --verification

for n in $tailles; do
  fichier="$dossier/cube_$n.t"
  for np in $processus; do
    echo
    echo "== N=$n NP=$np runs=$essais, $(uptime)"
    lance "$np" "$programme" "$n" "$essais" "$fichier" | tee "$dossier/resultat_${n}_${np}.txt"
  done
  # Figures per process count and strong-scaling efficiency against the
  # smallest count: T(p0) p0 / (T(p) p).
  echo
  echo "== N=$n summary, $(uptime)"
  printf "%4s %12s %10s %12s %9s %10s %6s %10s %10s %6s %8s %9s %9s\n" NP "Mtets/s/proc" asm_s reasm_Mt/s/p \
    reasm_x jac_s jac_it gamg_s gamg_tot gamg_it eff_jac eff_gamg mem_max_Mo
  reference=""
  for np in $processus; do
    awk -v np="$np" -v ref="$reference" '
      { v[$1] = $2 }
      END {
        a = v["jacobi_assemblage"]; j = v["jacobi_assemblage_et_resolution"]; g = v["gamg_assemblage_et_resolution"]
        if (ref == "") { split(np " " j " " g, r, " ") } else { split(ref, r, " ") }
        printf "%4d %12.3f %10.3f %12.3f %9.2f %10.3f %6d %10.3f %10.3f %6d %7.0f%% %8.0f%% %9.0f\n", np,
          v["jacobi_assemblage_par_processus"], a, v["jacobi_boucle_reassemblage_par_processus"],
          v["jacobi_rapport_reassemblage_sur_premier"], v["jacobi_resolution"], v["jacobi_iterations"],
          v["gamg_resolution"], g, v["gamg_iterations"], 100 * r[1] * r[2] / (np * j),
          100 * r[1] * r[3] / (np * g), v["memoire_pic_max"]
      }' "$dossier/resultat_${n}_${np}.txt"
    if [ -z "$reference" ]; then
      reference="$(awk -v np="$np" '{ v[$1] = $2 } END { print np, v["jacobi_assemblage_et_resolution"], v["gamg_assemblage_et_resolution"] }' \
        "$dossier/resultat_${n}_${np}.txt")"
    fi
  done
done
