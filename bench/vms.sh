#!/usr/bin/env bash
# The Navier-Stokes (NavierStokesVMS, Newton) cavity of bench/cavite_vms.kwd
# on the box of exemples/tutoriel/boite.py N, solved with the data file's
# codes (GMRES, block Jacobi with LU) and with each set of PETSc options
# below, at every process count, the machine load beside each run. Per run:
# the Newton iterations, the mean assembly and solve times of a Newton step
# (the master's "Temps d'assemblage= a, de resolution= s" lines), and the
# largest gap of Vitesse and Pression to the LU run at the same process
# count, relative to the field's largest value.
#
#   bench/vms.sh [N [NP list]]      N = 20 (48,000 tetrahedra), NP = "1 2 3 4" by default
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh. NUV_NUVLIB names another
# nuvlib program to measure instead of the one built here.
set -euo pipefail
echo "commande : $0 $*"
n="${1:-20}"
processus="${2:-1 2 3 4}"
ici="$(cd "$(dirname "$0")" && pwd)"
. "$ici/commun.sh"
programme_nuvlib

# name|options; the first is the yardstick.
reglages=(
  "lu|"
  "ilu_droite|-ksp_type gmres -ksp_gmres_restart 200 -ksp_pc_side right -pc_type bjacobi -sub_pc_type ilu"
)

dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
/usr/bin/python3 "$ici/../exemples/tutoriel/boite.py" "$n" "$dossier/cube.t"
echcomp="$(awk -v n="$n" 'BEGIN { printf "%.6g", 3e-3 * n / 8 }')"
sed "s/7\.5e-3 7\.5e-3 7\.5e-3/$echcomp $echcomp $echcomp/" "$ici/cavite_vms.kwd" >"$dossier/cavite_vms.kwd"

# The values of one DataArray of a VTU file, by name.
champ() {
  awk -v nom="$2" 'index($0, "Name=\"" nom "\"") { dedans = 1; next }
                   dedans && /<\/DataArray>/ { exit }
                   dedans { for (i = 1; i <= NF; ++i) print $i }' "$1"
}

printf "%-12s %3s %7s %12s %12s %12s %12s\n" reglage NP newton assemblage_s resolution_s ecart_u ecart_p
for np in $processus; do
  for r in "${reglages[@]}"; do
    nom="${r%%|*}"
    read -r -a options <<<"${r#*|}"
    travail="$dossier/${nom}_$np"
    mkdir -p "$travail"
    cp "$dossier/cavite_vms.kwd" "$travail/"
    ln -s ../cube.t "$travail/cube.t"
    echo "== $nom NP=$np, $(uptime)" >&2
    (cd "$travail" && lance "$np" "$programme" "${options[@]}" cavite_vms.kwd >journal.txt 2>&1) || {
      tail -20 "$travail/journal.txt"
      exit 1
    }
    grep "converge\|non fini\|Erreur :" "$travail/journal.txt" >&2 || true
    newton="$(grep -c '^Iterations non lineaire' "$travail/journal.txt")"
    temps="$(awk -F'[=,]' '/^Temps d.assemblage=/ { a += $2; s += $4; k++ } END { printf "%.3f %.3f", a / k, s / k }' \
      "$travail/journal.txt")"
    vtu="$(ls "$travail"/cavite_vms*.vtu | tail -1)"
    ecarts="- -"
    if [ "$nom" != lu ]; then
      ref="$(ls "$dossier/lu_$np"/cavite_vms*.vtu | tail -1)"
      ecarts="$(for c in Vitesse Pression; do
        paste <(champ "$ref" "$c") <(champ "$vtu" "$c") |
          awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > e) e = d; a = $1 < 0 ? -$1 : $1; if (a > m) m = a }
               END { printf "%.2e ", (m > 0 ? e / m : e) }'
      done)"
    fi
    printf "%-12s %3d %7d %12s %12s %12s %12s\n" "$nom" "$np" "$newton" $temps $ecarts
  done
done
