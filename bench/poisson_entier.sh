#!/usr/bin/env bash
# The whole P1 Poisson run, mesh file to solution: bench/poisson.kwd run by
# nuvlib (Release, built into the benchmarks' folder) against
# bench/poisson_entier.py (DOLFINx, /usr/bin/python3) on the same mesh file,
# the cube of the Poisson bench, both with CG + Jacobi to a relative
# residual of 1e-8 from zero. The runs alternate (nuvlib, DOLFINx), the
# machine load beside each; then the medians of the wall time of the whole
# process (mpirun start to end) and of the time from the mesh read to the
# solution as each program measures it, the iterations, u max and the
# largest nodal gap to the exact solution, and the ratios DOLFINx / nuvlib
# (above 1: nuvlib is faster). A DOLFINx run on a small cube first fills
# its form cache, so that no timed run compiles.
#
#   bench/poisson_entier.sh [N [NP [runs]]]     N = 64 (1,572,864 tetrahedra), NP = 1, 3 runs by default
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh. NUV_NUVLIB names another
# nuvlib program to measure instead of the one built here.
set -euo pipefail
echo "commande : $0 $*"
n="${1:-64}"
np="${2:-1}"
essais="${3:-3}"
ici="$(cd "$(dirname "$0")" && pwd)"
. "$ici/commun.sh"
programme_nuvlib
options_petsc=(-ksp_type cg -pc_type jacobi -ksp_rtol 1e-8)

# The mesh and the runs' files live for the run only.
dossier_paire "$n" poisson.kwd
/usr/bin/python3 "$ici/chaleur_pair.py" --ecris 2 "$dossier/cube_2.t"
lance "$np" /usr/bin/python3 "$ici/poisson_entier.py" "$dossier/cube_2.t" "${options_petsc[@]}" >/dev/null 2>&1

maintenant() { date +%s.%N; }

# name value lines of a run into $dossier/<code>_<run>.txt
for essai in $(seq 1 "$essais"); do
  echo
  echo "== essai $essai, N=$n NP=$np, $(uptime)"
  rm -f "$dossier"/poisson_fin*.txt
  debut="$(maintenant)"
  (cd "$dossier" && lance "$np" "$programme" "${options_petsc[@]}" poisson.kwd >"$dossier/journal_$essai.txt" 2>&1) || {
    tail -20 "$dossier/journal_$essai.txt"
    exit 1
  }
  fin="$(maintenant)"
  {
    awk -v d="$debut" -v f="$fin" 'BEGIN { printf "processus_entier %.4f\n", f - d }'
    # The table's line below its header: the fields in their order.
    awk '/^# Duree/ { getline; print "lecture_a_solution", $1; print "u_max", $2; print "ecart_max", $3 }' \
      "$dossier"/poisson_fin*.txt
    awk '/Number of iterations/ { print "iterations", $NF }' "$dossier/journal_$essai.txt"
  } | tee "$dossier/nuvlib_$essai.txt"
  echo "-- DOLFINx, $(uptime)"
  debut="$(maintenant)"
  lance "$np" /usr/bin/python3 "$ici/poisson_entier.py" "$dossier/cube_$n.t" "${options_petsc[@]}" \
    >"$dossier/sortie_$essai.txt"
  fin="$(maintenant)"
  {
    awk -v d="$debut" -v f="$fin" 'BEGIN { printf "processus_entier %.4f\n", f - d }'
    awk '$1 != "commande" && NF >= 2' "$dossier/sortie_$essai.txt"
  } | tee "$dossier/dolfinx_$essai.txt"
done

echo
echo "== resume N=$n NP=$np essais=$essais (medianes), $(uptime)"
printf "%-10s %18s %20s %11s %14s %14s\n" code processus_entier_s lecture_a_solution_s iterations u_max ecart_max
for code in nuvlib dolfinx; do
  printf "%-10s %18.3f %20.3f %11d %14.10g %14.6g\n" "$code" "$(mediane "$code" processus_entier)" \
    "$(mediane "$code" lecture_a_solution)" "$(mediane "$code" iterations)" "$(mediane "$code" u_max)" \
    "$(mediane "$code" ecart_max)"
done
for cle in processus_entier lecture_a_solution; do
  awk -v d="$(mediane dolfinx "$cle")" -v u="$(mediane nuvlib "$cle")" -v c="$cle" \
    'BEGIN { printf "rapport DOLFINx / nuvlib (%s) : %.2f\n", c, d / u }'
done
