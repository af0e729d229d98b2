#!/usr/bin/env bash
# The transient heat pair: bench/chaleur.kwd run by nuvlib (Release, built
# into the benchmarks' folder) against bench/chaleur_pair.py (DOLFINx,
# /usr/bin/python3) on the same mesh file, the cube of the Poisson bench,
# both with CG + Jacobi to a relative residual of 1e-8. The runs alternate
# (nuvlib, DOLFINx right-hand side only, DOLFINx matrix refilled), the
# machine load beside each; then the medians of the time of a step (after
# the first two) and of the first two, T max, and the ratios DOLFINx /
# nuvlib (above 1: nuvlib is faster).
#
#   bench/chaleur.sh [N [NP [runs]]]     N = 40 (384,000 tetrahedra), NP = 1, 3 runs by default
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh. NUV_NUVLIB names another
# nuvlib program to measure instead of the one built here.
set -euo pipefail
echo "commande : $0 $*"
n="${1:-40}"
np="${2:-1}"
essais="${3:-3}"
ici="$(cd "$(dirname "$0")" && pwd)"
. "$ici/commun.sh"
programme_nuvlib
options_petsc=(-ksp_type cg -pc_type jacobi -ksp_rtol 1e-8)

# The mesh and the runs' files live for the run only.
dossier_paire "$n" chaleur.kwd

# name value lines of a run into $dossier/<label>_<run>.txt
for essai in $(seq 1 "$essais"); do
  echo
  echo "== essai $essai, N=$n NP=$np, $(uptime)"
  rm -f "$dossier"/chaleur_fin_*.txt
  (cd "$dossier" && lance "$np" "$programme" "${options_petsc[@]}" chaleur.kwd >"$dossier/journal_$essai.txt" 2>&1) || {
    tail -20 "$dossier/journal_$essai.txt"
    exit 1
  }
  # The table's line below its header: the fields in their order.
  awk '/^# DeuxPremiers/ { getline; print "deux_premiers_pas", $1; print "pas_suivants", $2; print "T_max", $3;
                           print "pas", $4 }' "$dossier"/chaleur_fin_*.txt |
    tee "$dossier/nuvlib_$essai.txt"
  for variante in second_membre matrice; do
    echo "-- DOLFINx $variante, $(uptime)"
    lance "$np" /usr/bin/python3 "$ici/chaleur_pair.py" "$dossier/cube_$n.t" "$variante" 20 "${options_petsc[@]}" |
      tee "$dossier/${variante}_$essai.txt"
  done
done

echo
echo "== resume N=$n NP=$np essais=$essais (medianes), $(uptime)"
printf "%-24s %14s %14s %12s\n" code pas_suivants_s deux_premiers_s T_max
for code in nuvlib second_membre matrice; do
  printf "%-24s %14.4f %14.4f %12.6g\n" "$code" "$(mediane "$code" pas_suivants)" \
    "$(mediane "$code" deux_premiers_pas)" "$(mediane "$code" T_max)"
done
nuv="$(mediane nuvlib pas_suivants)"
for variante in second_membre matrice; do
  awk -v d="$(mediane "$variante" pas_suivants)" -v u="$nuv" -v v="$variante" \
    'BEGIN { printf "rapport DOLFINx %s / nuvlib (pas suivants) : %.2f\n", v, d / u }'
done
