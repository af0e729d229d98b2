#!/usr/bin/env bash
# Installs, once, the Debian packages that building and running need:
#   scripts/setup.sh           compiler, CMake, Ninja, pkg-config, MPI, PETSc, LAPACK/BLAS
#   scripts/setup.sh --tests   the same, and what the tests need besides
#                              (GoogleTest, the benchmark library, ccache, xvfb,
#                              a VTK Python)
# Safe to call repeatedly: packages already present are skipped. Nothing is
# ever removed: apt-get runs with --no-remove, so an install that would take a
# package away (python3-vtk9 and python3-paraview exclude each other) stops
# instead.
set -euo pipefail

tests=0
for argument in "$@"; do
  case "$argument" in
    --tests) tests=1 ;;
    *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  cmake ninja-build g++ pkg-config
  petsc-dev libopenmpi-dev openmpi-bin
  liblapack-dev libblas-dev
)
if [ "$tests" -eq 1 ]; then
  # xvfb: the picture script's VTK may need a display to render into.
  PACKAGES+=(libgtest-dev libbenchmark-dev ccache xvfb)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The tests open result files with whichever VTK Python the system's python3
# can import: python3-vtk9's, or ParaView's (python3-paraview, which Debian
# does not let stand beside python3-vtk9). python3-vtk9 is installed only when
# neither is there, so a ParaView Python is never replaced.
if [ "$tests" -eq 1 ] &&
   ! /usr/bin/python3 -c 'import vtkmodules.vtkIOXML' >/dev/null 2>&1 &&
   ! /usr/bin/python3 -c 'import paraview.simple' >/dev/null 2>&1; then
  missing+=(python3-vtk9)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends --no-remove "${missing[@]}"
