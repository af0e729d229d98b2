#!/usr/bin/env bash
# The whole P1 Poisson run, mesh to solution, at each process count of a
# list: bench/poisson.kwd run by nuvlib (Release, built into the
# benchmarks' folder) from the mesh file cube.t (`M:`) and from the domain
# files of the same mesh (`Mpar=`), against bench/poisson_entier.py
# (DOLFINx, /usr/bin/python3) on the same mesh file, all with CG + Jacobi
# to a relative residual of 1e-8 from zero. The domain files of each
# process count are written first, once, by nuvlib itself from the mesh
# file (bench/decoupe.kwd: the mesh model's repartitioning with its save),
# and, as the yardstick of the spread's partition, those of a slab cut of
# the element list in file order (bench/tranches.py). Each round runs, for
# each process count, nuvlib from the mesh file, from the domain files, from
# the slabs, then DOLFINx, the machine load beside each.
# Then the medians: wall time of the whole process (mpirun start to end),
# its parts, the time from the mesh read to the solution as each program
# measures it, the iterations, u max and the largest nodal gap to the exact
# solution; the ratios DOLFINx / nuvlib (above 1: nuvlib is faster) and
# each run's speed-up over nuvlib's run from the mesh file at the smallest
# process count; assembly + solve from the mesh file over the slabs'. Last, at 4 processes, the parts of nuvlib's run from the
# mesh file for each size of a second list, per element, the spread's
# first: a step that grows faster than the mesh shows as a time per
# element that grows with it.
#
#   bench/poisson_entier.sh [N [NP list [runs [sizes]]]]
#       N = 64 (1,572,864 tetrahedra), NP list "1 2 4", 3 runs, sizes "32 64 80";
#       sizes "" leaves the last table out
#
# nuvlib's parts come from the times at which its master's lines arrive
# (its standard output line-buffered through stdbuf): lecture, from the
# line before the mesh model's creation line to that line (the mesh read:
# the file on the master, or each process's domain file); repartition,
# from the last linking line to "we are leaving MeshMigration ..." (none
# from domain files); topologie, from there to the first activation line
# (the topology, tables and numbering rebuilt, the mesh fields made);
# assemblage and resolution from "Temps Cumule: Assemblage= ..., Resolution=
# ...", the finite-element model's own clocks. DOLFINx's parts are
# poisson_entier.py's, each ended by a barrier: lecture (the master reads
# the file), repartition (create_mesh: the cells spread and their topology),
# topologie (the function space), assemblage (forms, boundary dofs, matrix
# and right-hand side), resolution.
#
# NUV_MPIRUN_OPTIONS (here "--bind-to none --mca pml ^cm" by default, see
# below) and NUV_JOBS: see commun.sh. NUV_NUVLIB names another
# nuvlib program to measure instead of the one built here.
set -euo pipefail
echo "commande : $0$(printf " %q" "$@")"
n="${1:-64}"
read -r -a liste_np <<<"${2:-1 2 4}"
essais="${3:-3}"
read -r -a tailles <<<"${4-32 64 80}"
np_taille=4
ici="$(cd "$(dirname "$0")" && pwd)"
# Open MPI 4.1 probes, at every MPI_Init, the network layers of its cm
# layer (OFI, PSM2), which a single machine does not have: 0.2 s of each
# run's start here, before either program does anything. The whole runs
# are measured without it, as a site's MCA settings would leave it out on
# one node; NUV_MPIRUN_OPTIONS="--bind-to none" measures them with it.
: "${NUV_MPIRUN_OPTIONS:=--bind-to none --mca pml ^cm}"
. "$ici/commun.sh"
programme_nuvlib
options_petsc=(-ksp_type cg -pc_type jacobi -ksp_rtol 1e-8)

# The mesh and the runs' files live for the run only.
dossier_paire "$n" poisson.kwd
/usr/bin/python3 "$ici/chaleur_pair.py" --ecris 2 "$dossier/cube_2.t"
lance 1 /usr/bin/python3 "$ici/poisson_entier.py" "$dossier/cube_2.t" "${options_petsc[@]}" >/dev/null 2>&1

maintenant() { date +%s.%N; }
charge() { cut -d ' ' -f 1 /proc/loadavg; }

# The run from the domain files of folder $1 (domaines_NP, tranches_NP):
# bench/poisson.kwd with its mesh line replaced, as poisson_$1.kwd.
domaines_kwd() {
  sed "s|{ M: cube.t }|{ Mpar= $1/cube }|" "$ici/poisson.kwd" >"$dossier/poisson_$1.kwd"
  grep -q "{ Mpar= $1/cube }" "$dossier/poisson_$1.kwd" || {
    echo "Erreur : bench/poisson.kwd n'a plus la ligne { M: cube.t } que la course depuis les domaines remplace"
    exit 1
  }
}

# Every line of standard input, after the time it arrives.
horodate() { perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.6f %s", time, $_'; }

# The parts of a nuvlib run from its timestamped listing $1 (name value lines).
parties_nuvlib() {
  awk '
    { t = $1; sub(/^[^ ]+ /, "") }
    /^Modele [0-9]+ cree : Maillage\.\.\./ && lecture == "" { lecture = t - avant }
    /^Mise en relation du modele/ { relation = t }
    /^we are leaving MeshMigration/ && sortie == "" { sortie = t }
    /^Activation du modele/ && active == "" { active = t }
    /^Temps Cumule: Assemblage=/ { a = $4; r = $6; sub(/,$/, "", a) }
    { avant = t }
    END {
      # A listing without its landmarks would give parts of nothing.
      if (lecture == "" || relation == "" || active == "" || a == "") {
        print "Erreur : " FILENAME " : il manque une ligne repere (creation du maillage, mise en relation, " \
          "activation ou Temps Cumule)" > "/dev/stderr"
        exit 1
      }
      debut = sortie == "" ? relation : sortie
      printf "lecture %.4f\nrepartition %.4f\ntopologie %.4f\nassemblage %.4f\nresolution %.4f\n", \
        lecture, sortie == "" ? 0 : sortie - relation, active - debut, a, r
    }' "$1"
}

# One nuvlib run: NP, the data file, the folder it runs in, the name of its
# figures' file (name value lines into $dossier/<name>.txt).
course_nuvlib() {
  local np="$1" kwd="$2" ou="$3" nom="$4" debut fin c0
  c0="$(charge)"
  echo "-- nuvlib $kwd, charge $c0"
  rm -f "$ou"/poisson_fin*.txt
  debut="$(maintenant)"
  (cd "$ou" && lance "$np" stdbuf -oL "$programme" "${options_petsc[@]}" "$kwd" 2>&1 | horodate >"$dossier/journal_$nom.txt") || true
  fin="$(maintenant)"
  grep -q "Temps parallele=" "$dossier/journal_$nom.txt" || {
    tail -20 "$dossier/journal_$nom.txt"
    exit 1
  }
  {
    awk -v d="$debut" -v f="$fin" 'BEGIN { printf "processus_entier %.4f\n", f - d }'
    parties_nuvlib "$dossier/journal_$nom.txt"
    # The table's line below its header: the fields in their order.
    awk '/^# Duree/ { getline; print "lecture_a_solution", $1; print "u_max", $2; print "ecart_max", $3 }' \
      "$ou"/poisson_fin*.txt
    awk '/Number of iterations/ { print "iterations", $NF }' "$dossier/journal_$nom.txt"
    echo "charge $c0"
  } | tee "$dossier/$nom.txt"
}

course_dolfinx() {
  local np="$1" nom="$2" debut fin c0
  c0="$(charge)"
  echo "-- DOLFINx, charge $c0"
  debut="$(maintenant)"
  lance "$np" /usr/bin/python3 "$ici/poisson_entier.py" "$dossier/cube_$n.t" "${options_petsc[@]}" \
    >"$dossier/sortie_$nom.txt"
  fin="$(maintenant)"
  {
    awk -v d="$debut" -v f="$fin" 'BEGIN { printf "processus_entier %.4f\n", f - d }'
    awk '$1 != "commande" && NF >= 2' "$dossier/sortie_$nom.txt"
    echo "charge $c0"
  } | tee "$dossier/$nom.txt"
}

# Cut once for each process count: the domain files of the mesh file, and
# the time the cut took.
for np in "${liste_np[@]}"; do
  d="$dossier/domaines_$np"
  mkdir -p "$d"
  ln -s "../cube_$n.t" "$d/cube.t"
  cp "$ici/decoupe.kwd" "$ici/decoupe_reponses.txt" "$d/"
  echo
  echo "== decoupe NP=$np, charge $(charge)"
  debut="$(maintenant)"
  (cd "$d" && lance "$np" "$programme" decoupe.kwd >"$dossier/journal_decoupe_$np.txt" 2>&1) || {
    tail -20 "$dossier/journal_decoupe_$np.txt"
    exit 1
  }
  fin="$(maintenant)"
  awk -v d="$debut" -v f="$fin" 'BEGIN { printf "decoupe %.4f\n", f - d }' | tee "$dossier/decoupe_np${np}_1.txt"
  domaines_kwd "domaines_$np"
  # The yardstick of the spread's partition: slabs of the element list.
  mkdir -p "$dossier/tranches_$np"
  /usr/bin/python3 "$ici/tranches.py" "$dossier/cube_$n.t" "$np" "$dossier/tranches_$np/cube"
  domaines_kwd "tranches_$np"
done

for essai in $(seq 1 "$essais"); do
  for np in "${liste_np[@]}"; do
    echo
    echo "== essai $essai, N=$n NP=$np, $(uptime)"
    course_nuvlib "$np" poisson.kwd "$dossier" "nuvlib_M_np${np}_$essai"
    course_nuvlib "$np" "poisson_domaines_$np.kwd" "$dossier" "nuvlib_Mpar_np${np}_$essai"
    course_nuvlib "$np" "poisson_tranches_$np.kwd" "$dossier" "nuvlib_tranches_np${np}_$essai"
    course_dolfinx "$np" "dolfinx_np${np}_$essai"
  done
done

# The other sizes' folders, for the spread per element.
for t in "${tailles[@]}"; do
  [ -e "$dossier/cube_$t.t" ] || /usr/bin/python3 "$ici/chaleur_pair.py" --ecris "$t" "$dossier/cube_$t.t"
  mkdir -p "$dossier/taille_$t"
  ln -s "../cube_$t.t" "$dossier/taille_$t/cube.t"
  cp "$ici/poisson.kwd" "$dossier/taille_$t/"
done
if [ "${#tailles[@]}" -gt 0 ]; then
  for essai in $(seq 1 "$essais"); do
    for t in "${tailles[@]}"; do
      echo
      echo "== essai $essai, repartition N=$t NP=$np_taille, $(uptime)"
      course_nuvlib "$np_taille" poisson.kwd "$dossier/taille_$t" "taille_N${t}_$essai"
    done
  done
fi

echo
echo "== resume N=$n ($((6 * n * n * n)) tetraedres) essais=$essais (medianes, secondes), $(uptime)"
for np in "${liste_np[@]}"; do
  printf "decoupe en %d domaines : %.3f s (une fois)\n" "$np" "$(mediane "decoupe_np$np" decoupe)"
done
cles=(processus_entier lecture repartition topologie assemblage resolution lecture_a_solution)
printf "%-4s %-16s" NP code
for c in "${cles[@]}"; do printf " %s" "$c"; done
printf " %10s %6s %11s %10s\n" iterations charge u_max ecart_max
for np in "${liste_np[@]}"; do
  for code in nuvlib_M nuvlib_Mpar nuvlib_tranches dolfinx; do
    printf "%-4s %-16s" "$np" "$code"
    for c in "${cles[@]}"; do printf " %*.3f" "${#c}" "$(mediane "${code}_np$np" "$c")"; done
    printf " %10d %6.1f %11.9g %10.4g\n" "$(mediane "${code}_np$np" iterations)" "$(mediane "${code}_np$np" charge)" \
      "$(mediane "${code}_np$np" u_max)" "$(mediane "${code}_np$np" ecart_max)"
  done
done
echo
premier="${liste_np[0]}"
reference="$(mediane "nuvlib_M_np$premier" processus_entier)"
for np in "${liste_np[@]}"; do
  for cle in processus_entier lecture_a_solution; do
    awk -v d="$(mediane "dolfinx_np$np" "$cle")" -v m="$(mediane "nuvlib_M_np$np" "$cle")" \
      -v p="$(mediane "nuvlib_Mpar_np$np" "$cle")" -v c="$cle" -v np="$np" \
      'BEGIN { printf "NP=%s rapport DOLFINx / nuvlib (%s) : M %.2f, Mpar %.2f\n", np, c, d / m, d / p }'
  done
  awk -v r="$reference" -v m="$(mediane "nuvlib_M_np$np" processus_entier)" \
    -v p="$(mediane "nuvlib_Mpar_np$np" processus_entier)" -v np="$np" -v q="$premier" \
    'BEGIN { printf "NP=%s processus entier, nuvlib M a NP=%s / nuvlib : M %.2f, Mpar %.2f\n", np, q, r / m, r / p }'
  # Assembly and solve on the spread's partition against the slabs'.
  awk -v ma="$(mediane "nuvlib_M_np$np" assemblage)" -v mr="$(mediane "nuvlib_M_np$np" resolution)" \
    -v ta="$(mediane "nuvlib_tranches_np$np" assemblage)" -v tr="$(mediane "nuvlib_tranches_np$np" resolution)" \
    -v np="$np" 'BEGIN { printf "NP=%s assemblage + resolution, nuvlib M / tranches : %.2f\n", np, (ma + mr) / (ta + tr) }'
done

if [ "${#tailles[@]}" -gt 0 ]; then
  echo
  echo "== nuvlib depuis le fichier de maillage a NP=$np_taille, par element (medianes, microsecondes par tetraedre)"
  printf "%-5s %11s %14s %14s %12s %14s %14s\n" N tetraedres repartition_s repartition_us lecture_us topologie_us processus_us
  for t in "${tailles[@]}"; do
    e=$((6 * t * t * t))
    awk -v e="$e" -v t="$t" -v s="$(mediane "taille_N$t" repartition)" -v l="$(mediane "taille_N$t" lecture)" \
      -v o="$(mediane "taille_N$t" topologie)" -v w="$(mediane "taille_N$t" processus_entier)" \
      'BEGIN { printf "%-5s %11d %14.3f %14.3f %12.3f %14.3f %14.3f\n", t, e, s, 1e6 * s / e, 1e6 * l / e, 1e6 * o / e, 1e6 * w / e }'
  done
fi
