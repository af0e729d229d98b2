#!/usr/bin/env bash
# Renders one field of a result file into a PNG, off-screen:
#   scripts/image.sh RESULT.pvd|.vtu|.pvtu FIELD OUT.png [WIDTHxHEIGHT]
# A .pvd shows its last entry. FIELD is a point or cell array (a vector or
# tensor shows its magnitude). The view looks down z on a 2-D mesh; a 3-D
# mesh is cut in half by the plane y = centre and seen from the side of the
# cut, its surface coloured blue to red with a colour bar. Uses the system's VTK for Python (python3-vtk9); where that
# build needs an X display and none is set, it runs under xvfb-run (Debian
# package xvfb, installed by scripts/setup.sh). Exit status 1 on any error.
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: scripts/image.sh RESULTAT.pvd|vtu|pvtu CHAMP SORTIE.png [LARGEURxHAUTEUR]" >&2
  exit 2
fi
ici="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3
if ! "$python" -c "import vtk" 2>/dev/null; then
  echo "Erreur : image.sh : VTK pour Python introuvable (paquet python3-vtk9, scripts/setup.sh)" >&2
  exit 1
fi
# First as it stands (a display, or a VTK built for off-screen rendering);
# then under a virtual X server.
if [ -n "${DISPLAY:-}" ]; then
  exec "$python" "$ici/image.py" "$@"
fi
journal="$(mktemp)"
trap 'rm -f "$journal"' EXIT
# (In a subshell: a build without a display aborts, quietly here.)
if ( "$python" "$ici/image.py" "$@"; exit $? ) 2>"$journal"; then
  exit 0
fi
if grep -q '^Erreur : ' "$journal"; then
  cat "$journal" >&2
  exit 1
fi
if ! command -v xvfb-run >/dev/null; then
  cat "$journal" >&2
  echo "Erreur : image.sh : pas d'affichage et xvfb-run introuvable (paquet xvfb, scripts/setup.sh)" >&2
  exit 1
fi
xvfb-run -a -s "-screen 0 1024x768x24" "$python" "$ici/image.py" "$@"
