#!/usr/bin/env bash
# The P1 Poisson system as a user's data file builds it: bench/poisson_systemes.kwd
# (LaplacienP1, the library's own element, with a node source) run by nuvlib
# (Release, built into the benchmarks' folder) against bench/poisson_pair.py
# with the same node source ("P1": DOLFINx's default degree-2 rule, the
# C library's sine at the nodes only, as nuvlib's expression model) on the
# same cube, alternated (nuvlib, DOLFINx), the machine load beside each.
#
# nuvlib's figures come from its ten increments. Each increment's clock pair
# reads the whole finite-element model; the solve's own time, which the
# model prints after every solve ("Temps Cumule: ... Resolution="), is taken
# out, so that what is left is the system's set-up (first increment), its
# assembly, and the model's own work around the solve:
#   premier_systeme      increment 1: numbering, preallocation, first assembly
#   reassemblage         median of increments 3 to 10: values again into the
#                        kept matrix (k changes at every increment) and the
#                        right-hand side; increment 2 builds the system the
#                        later ones keep, and is printed apart (deuxieme_systeme)
#   assemblage_seul_*    the same from the model's assembly clock alone
# DOLFINx's: premier_assemblage (assemble_matrix of a new form's matrix and
# the right-hand side) and reassemblage (zeroEntries, the same into the kept
# matrix and vector), medians of three within one process. The summary gives
# the medians over the runs and the ratios DOLFINx / nuvlib (above 1: nuvlib
# is faster).
#
#   bench/poisson_systemes.sh [N [NP [runs]]]     N = 64 (1,572,864 tetrahedra), NP = 1, 3 runs by default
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
dossier_paire "$n" poisson_systemes.kwd
# A small DOLFINx run first fills its form cache, so that no timed run compiles.
lance "$np" /usr/bin/python3 "$ici/poisson_pair.py" 2 1 P1 >"$dossier/prechauffe.txt" 2>&1 || {
  tail -20 "$dossier/prechauffe.txt"
  exit 1
}

for essai in $(seq 1 "$essais"); do
  echo
  echo "== essai $essai, N=$n NP=$np, $(uptime)"
  rm -f "$dossier"/poisson_systemes_*.txt
  (cd "$dossier" && lance "$np" "$programme" "${options_petsc[@]}" poisson_systemes.kwd \
    >"$dossier/journal_$essai.txt" 2>&1) || {
    tail -20 "$dossier/journal_$essai.txt"
    exit 1
  }
  # Increment k's clock (the line below the P0C header of table k) and the
  # model's cumulated assembly and solve times after solve k.
  for f in "$dossier"/poisson_systemes_*.txt; do
    awk '/^# Compteur/ { getline; print "duree", $1, $2 }' "$f"
  done >"$dossier/durees_$essai.txt"
  awk '/^Temps Cumule: Assemblage=/ { gsub(",", "", $4); print "cumul", ++k, $4, $6 }' \
    "$dossier/journal_$essai.txt" >>"$dossier/durees_$essai.txt"
  awk '$1 == "duree" { d[$2] = $3 }
       $1 == "cumul" { a[$2] = $3; r[$2] = $4 }
       END {
         for (k = 1; k <= 10; ++k) {
           if (!(k in d) || !(k in a)) { print "incomplet", k; exit 1 }
           hors[k] = d[k] - (r[k] - r[k - 1]); seul[k] = a[k] - a[k - 1]
         }
         printf "premier_systeme %.6f\n", hors[1]
         printf "deuxieme_systeme %.6f\n", hors[2]
         for (k = 3; k <= 10; ++k) printf "reassemblage_%d %.6f\n", k, hors[k]
         printf "assemblage_seul_premier %.6f\n", seul[1]
         for (k = 3; k <= 10; ++k) printf "assemblage_seul_%d %.6f\n", k, seul[k]
       }' "$dossier/durees_$essai.txt" >"$dossier/increments_$essai.txt"
  # The median of increments 3 to 10 of this run.
  {
    grep -E '^(premier_systeme|deuxieme_systeme|assemblage_seul_premier) ' "$dossier/increments_$essai.txt"
    for cle in reassemblage assemblage_seul; do
      nomMediane="$cle"
      [ "$cle" = reassemblage ] || nomMediane="${cle}_suivants"
      printf "%s %.6f\n" "$nomMediane" \
        "$(grep -E "^${cle}_[0-9]+ " "$dossier/increments_$essai.txt" | awk '{ print $2 }' | mediane_flux)"
    done
  } | tee "$dossier/nuvlib_$essai.txt"
  echo "-- DOLFINx, $(uptime)"
  lance "$np" /usr/bin/python3 "$ici/poisson_pair.py" "$n" 3 P1 | awk 'NF >= 2' | tee "$dossier/dolfinx_$essai.txt"
done

echo
echo "== resume N=$n NP=$np essais=$essais (medianes), $(uptime)"
for cle in premier_systeme deuxieme_systeme reassemblage assemblage_seul_premier assemblage_seul_suivants; do
  printf "nuvlib  %-26s %.3f s\n" "$cle" "$(mediane nuvlib "$cle")"
done
for cle in premier_assemblage reassemblage; do
  printf "DOLFINx %-26s %.3f s\n" "$cle" "$(mediane dolfinx "$cle")"
done
awk -v d="$(mediane dolfinx premier_assemblage)" -v u="$(mediane nuvlib premier_systeme)" \
  'BEGIN { printf "rapport DOLFINx / nuvlib (premier systeme) : %.2f\n", d / u }'
awk -v d="$(mediane dolfinx reassemblage)" -v u="$(mediane nuvlib reassemblage)" \
  'BEGIN { printf "rapport DOLFINx / nuvlib (reassemblage) : %.2f\n", d / u }'
