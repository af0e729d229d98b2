# Sourced by the benchmark scripts: builds one benchmark in Release into
# build/bench-poisson (the folder the scripts share), and `lance NP program
# ...` prints the command and runs it under mpirun. NUV_MPIRUN_OPTIONS adds mpirun options (default
# "--bind-to none", suited to a shared machine; "--bind-to core" on a quiet
# one); NUV_JOBS sets the build's jobs (3 by default).
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build/bench-poisson"

# Scripts started together share the folder: one configures and builds at a
# time (cmake's configure step is not safe to run twice at once).
construit() {
  mkdir -p "$(dirname "$construction")"
  local journal
  journal="$(mktemp)"
  if ! (
    flock 9
    cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUV_TESTS=OFF -DNUV_BENCH=ON &&
      cmake --build "$construction" --target "$1" -j "${NUV_JOBS:-3}"
  ) >"$journal" 2>&1 9>"$construction.verrou"; then
    cat "$journal"
    rm -f "$journal"
    exit 1
  fi
  rm -f "$journal"
}

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
read -r -a options_mpirun <<<"${NUV_MPIRUN_OPTIONS:---bind-to none}"
# Each run's command goes first, so that a reader can run it again.
lance() {
  echo "commande : mpirun --oversubscribe ${options_mpirun[*]} -np $*"
  mpirun --oversubscribe "${options_mpirun[@]}" -np "$@"
}

# The nuvlib program measured, into $programme: NUV_NUVLIB when it names
# one, else the Release program built here.
programme_nuvlib() {
  if [ -z "${NUV_NUVLIB:-}" ]; then
    construit nuvlib
    programme="$construction/programme/nuvlib"
  else
    programme="$NUV_NUVLIB"
  fi
}

# The median of the values of name $2 over the files $dossier/$1_*.txt
# (name value lines).
mediane() {
  cat "$dossier"/"$1"_*.txt | awk -v cle="$2" '$1 == cle { print $2 }' | mediane_flux
}

# The median of the values read on standard input, one a line.
mediane_flux() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The folder of a run beside DOLFINx, for the run only, into $dossier: the
# cube of $1^3 cubes cut into tetrahedra (cube_$1.t, linked as cube.t, the
# name the data files read) and a copy of the data file $2 of bench/.
dossier_paire() {
  dossier="$(mktemp -d)"
  trap 'rm -rf "$dossier"' EXIT
  /usr/bin/python3 "$racine/bench/chaleur_pair.py" --ecris "$1" "$dossier/cube_$1.t"
  cp "$racine/bench/$2" "$dossier/$2"
  ln -s "cube_$1.t" "$dossier/cube.t"
}
