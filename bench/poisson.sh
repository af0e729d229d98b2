#!/usr/bin/env bash
# The P1 Poisson benchmark table: builds Release with the benchmarks into its
# own folder, checks the L2 error order on small meshes, then, for every mesh
# size N and process count NP, runs bench_poisson once per run, each run a
# fresh process as a user's run is (its first assembly pays for the face
# owners and new memory), alternated with the DOLFINx yardstick
# bench/poisson_pair.py on the same mesh size when /usr/bin/python3 has
# DOLFINx, the machine load beside each. Each run's command is printed
# before its figures; the summary gives the medians over the runs: beside the
# first assembly, the reassembly rate (steps 2 to 10 of a time loop on the
# unchanged mesh, the system kept) and its ratio to the first assembly; then
# the first assembly of a run and the reassembly beside DOLFINx's, with the
# ratios DOLFINx / NuvLib (above 1: NuvLib is faster).
#
#   bench/poisson.sh [N list] [NP list] [runs]
#   bench/poisson.sh "26 64" "1 2 4 8" 3          (the defaults)
#
# NUV_MPIRUN_OPTIONS and NUV_JOBS: see commun.sh. NUV_SANS_PAIRE=1 leaves
# DOLFINx out. The benchmark element evaluates the source with its own
# vectorised polynomial sine; NUV_BENCH_SINUS=libc makes it call the C
# library's sin at every point, as DOLFINx's kernels do: only then do the
# two sides compute the same thing (bench_poisson prints "sinus libc").
set -euo pipefail
echo "commande : $0 $*"
tailles="${1:-26 64}"
processus="${2:-1 2 4 8}"
essais="${3:-3}"
. "$(dirname "$0")/commun.sh"
construit bench_poisson
programme="$construction/bench/bench_poisson"
ici="$(cd "$(dirname "$0")" && pwd)"
paire=0
if [ -z "${NUV_SANS_PAIRE:-}" ] && /usr/bin/python3 -c 'import dolfinx' >/dev/null 2>&1; then paire=1; fi

# The median of every figure of the files named (name value [unit] lines;
# the lines of other shapes are left out).
medianes() {
  awk 'NF >= 2 && $2 + 0 == $2 { print $1, $2 }' "$@" | sort -k1,1 -k2,2g |
    awk '{ if ($1 != nom) { if (nom != "") sortie(); nom = $1; k = 0 } v[++k] = $2 }
         function sortie() { print nom, (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2 }
         END { if (nom != "") sortie() }'
}

# The mesh files live for the run only.
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT

echo "== verification (L2 error order), $(uptime)"
lance 2 "$programme" --verification

for n in $tailles; do
  fichier="$dossier/cube_$n.t"
  for np in $processus; do
    for essai in $(seq 1 "$essais"); do
      echo
      echo "== N=$n NP=$np run $essai of $essais, $(uptime)"
      lance "$np" "$programme" "$n" 1 "$fichier" | tee "$dossier/essai_${n}_${np}_${essai}.txt"
      if [ "$paire" -eq 1 ]; then
        echo "-- DOLFINx, $(uptime)"
        lance "$np" /usr/bin/python3 "$ici/poisson_pair.py" "$n" 1 | tee "$dossier/paire_${n}_${np}_${essai}.txt"
      fi
    done
    # Each figure's median over the runs, one name value line per figure.
    medianes "$dossier"/essai_"${n}_${np}"_*.txt >"$dossier/resultat_${n}_${np}.txt"
    if [ "$paire" -eq 1 ]; then medianes "$dossier"/paire_"${n}_${np}"_*.txt >"$dossier/paire_${n}_${np}.txt"; fi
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
  if [ "$paire" -eq 1 ]; then
    echo
    echo "== N=$n beside DOLFINx (medians of $essais alternated runs; ratio DOLFINx / NuvLib), $(uptime)"
    printf "%4s %14s %14s %7s %14s %14s %7s\n" NP premier_nuv_s premier_dfx_s ratio reasm_nuv_s reasm_dfx_s ratio
    for np in $processus; do
      awk -v np="$np" '
        FNR == NR { nuv[$1] = $2; next }
        { dfx[$1] = $2 }
        END {
          # The first system of the process: its set-up (numbering,
          # preallocation; its release too) and its first assembly, as the
          # first assemble_matrix of DOLFINx builds the pattern, allocates
          # and fills.
          p = nuv["jacobi_assemblage"] + nuv["jacobi_mise_en_place_et_liberation"]; r = nuv["jacobi_boucle_reassemblage"]
          printf "%4d %14.3f %14.3f %7.2f %14.3f %14.3f %7.2f\n", np, p, dfx["premier_assemblage"],
            dfx["premier_assemblage"] / p, r, dfx["reassemblage"], dfx["reassemblage"] / r
        }' "$dossier/resultat_${n}_${np}.txt" "$dossier/paire_${n}_${np}.txt"
    done
  fi
done
