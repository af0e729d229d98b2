#!/usr/bin/env bash
# Builds nuvlib (Release) and runs a data file on NP processes (default 1):
#   scripts/run.sh exemples/<case>.kwd [NP]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: scripts/run.sh FICHIER.kwd [NP]" >&2
  exit 2
fi
fichier="$1"
np="${2:-1}"
racine="$(cd "$(dirname "$0")/.." && pwd)"
"$racine/scripts/setup.sh"

construction="$racine/build/release"
cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUV_TESTS=OFF >/dev/null
cmake --build "$construction" --target nuvlib

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# The programme just built comes first on the PATH: a parameter study's
# command files run "nuvlib" by name, and must run this one.
export PATH="$construction/programme:$PATH"
# The case runs from its own folder, so that the files it links resolve there.
cd "$(dirname "$fichier")"
exec mpirun --oversubscribe -np "$np" "$construction/programme/nuvlib" "$(basename "$fichier")"
