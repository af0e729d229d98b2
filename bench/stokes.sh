#!/usr/bin/env bash
# The mini-element Stokes benchmark table: builds Release with the benchmarks
# into its own folder, checks the velocity's L2 error order on small meshes,
# then runs bench_stokes for every mesh size N and process count NP, with the
# machine load beside each run, and prints a summary per N. Each run's
# command is printed before its figures; the summary gives, beside the first
# assembly, the reassembly time (steps 2 to 10 of a time loop on the
# unchanged mesh, the system kept) and the first assembly's ratio to it, the
# whole solve call (set-up, assembly, solve, release) in processor time of
# the slowest process, and the wall time from the mesh read to the solution.
# Neither covers the mesh file's writing nor the rest of a run (the block and
# point assemblies compared, the assembly loop), which take most of its wall
# time.
#
#   bench/stokes.sh [N list] [NP list] [runs] [set-ups]
#   bench/stokes.sh "20 40 64" "1 2 4 8" 3 schur_gamg     (the defaults)
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh.
set -euo pipefail
echo "commande : $0 $*"
tailles="${1:-20 40 64}"
processus="${2:-1 2 4 8}"
essais="${3:-3}"
reglages="${4:-schur_gamg}"
. "$(dirname "$0")/commun.sh"
construit bench_stokes
programme="$construction/bench/bench_stokes"

# The mesh files live for the run only.
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT

echo "== verification (L2 error order), $(uptime)"
lance 2 "$programme" --verification | grep -v '^Attention'

for n in $tailles; do
  fichier="$dossier/cube_$n.t"
  for np in $processus; do
    echo
    echo "== N=$n NP=$np runs=$essais, $(uptime)"
    lance "$np" "$programme" "$n" "$essais" "$fichier" "$reglages" | grep -v '^Attention' |
      tee "$dossier/resultat_${n}_${np}.txt"
  done
  echo
  echo "== N=$n summary, $(uptime)"
  for r in ${reglages//,/ }; do
    echo "-- $r"
    printf "%4s %10s %10s %9s %10s %6s %11s %12s %12s %12s %11s %11s %12s\n" NP assembly_s reasm_s reasm_x solve_s \
      its call_cpu_s end_to_end_s error_u error_p mem_max_Mo mem_sum_Mo base_sum_Mo
    for np in $processus; do
      awk -v np="$np" -v r="$r" '
        { v[$1] = $2 }
        END {
          printf "%4d %10.2f %10.3f %9.2f %10.2f %6d %11.2f %12.2f %12.4g %12.4g %11.0f %11.0f %12.0f\n", np,
            v[r "_assemblage"], v[r "_boucle_reassemblage"], v[r "_rapport_reassemblage_sur_premier"],
            v[r "_resolution"], v[r "_iterations"], v[r "_appel_cpu"], v[r "_bout_en_bout"], v[r "_erreur_L2_vitesse"],
            v[r "_erreur_L2_pression"], v["memoire_pic_max"], v["memoire_pic_somme"], v["memoire_base_somme"]
        }' "$dossier/resultat_${n}_${np}.txt"
    done
  done
done
