#!/usr/bin/python3
# The yardstick of bench_poisson: the same P1 Poisson assembly with DOLFINx
# (Debian's python3-dolfinx), on the same unit cube of N^3 cubes cut into six
# tetrahedra each: the stiffness matrix with u = 0 on the boundary, and the
# right-hand side of f = 3 pi^2 sin(pi x) sin(pi y) sin(pi z) integrated by a
# rule exact to degree 5, as bench_poisson's (its 14-point rule); "P1" as the
# third argument takes f as its P1 interpolant instead, the cheaper usual
# form. Forms are compiled before any timing. Figures (master only,
# one line each: name, value, unit), medians over the runs:
#   premier_assemblage     matrix (pattern, allocation and values) and
#                          right-hand side of a new system
#   reassemblage           values again into the kept matrix and vector
#   ..._par_processus      tetrahedra per second and per process
#
#   mpirun -np P /usr/bin/python3 bench/poisson_pair.py [N [runs [P1]]]    N = 26, 3 runs by default
import os
import sys
import time

# chaleur_pair is imported from beside this file, leaving no compiled copy there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mpi4py import MPI
from petsc4py import PETSc

import numpy as np
import ufl
from dolfinx import fem, mesh
from chaleur_pair import assemble_second_membre
from dolfinx.fem.petsc import assemble_matrix

monde = MPI.COMM_WORLD
n = int(sys.argv[1]) if len(sys.argv) > 1 else 26
essais = int(sys.argv[2]) if len(sys.argv) > 2 else 3
interpolee = len(sys.argv) > 3 and sys.argv[3] == "P1"


def ligne(nom, valeur, unite=""):
    if monde.rank == 0:
        print(f"{nom} {valeur:.10g} {unite}", flush=True)


def chrono(travail):
    monde.Barrier()
    debut = time.perf_counter()
    resultat = travail()
    monde.Barrier()
    return time.perf_counter() - debut, resultat


maillage = mesh.create_unit_cube(monde, n, n, n, mesh.CellType.tetrahedron)
espace = fem.FunctionSpace(maillage, ("Lagrange", 1))
u, v = ufl.TrialFunction(espace), ufl.TestFunction(espace)
forme_a = fem.form(ufl.inner(ufl.grad(u), ufl.grad(v)) * ufl.dx)
if interpolee:
    source = fem.Function(espace)
    source.interpolate(lambda x: 3 * np.pi**2 * np.sin(np.pi * x[0]) * np.sin(np.pi * x[1]) * np.sin(np.pi * x[2]))
    forme_b = fem.form(source * v * ufl.dx)
else:
    x = ufl.SpatialCoordinate(maillage)
    source = 3 * ufl.pi**2 * ufl.sin(ufl.pi * x[0]) * ufl.sin(ufl.pi * x[1]) * ufl.sin(ufl.pi * x[2])
    forme_b = fem.form(source * v * ufl.dx(metadata={"quadrature_degree": 5}))
facettes = mesh.locate_entities_boundary(maillage, 2, lambda x: np.full(x.shape[1], True))
limite = fem.dirichletbc(PETSc.ScalarType(0), fem.locate_dofs_topological(espace, 2, facettes), espace)

tetraedres = maillage.topology.index_map(3).size_global
ligne("processus", monde.size)
ligne("N", n)
ligne("tetraedres", tetraedres)
if monde.rank == 0:
    print("source", "P1" if interpolee else "degre_5", flush=True)


def second_membre(b):
    assemble_second_membre(b, forme_b, forme_a, limite)


def nouveau_systeme():
    a = assemble_matrix(forme_a, bcs=[limite])
    a.assemble()
    b = fem.petsc.create_vector(forme_b)
    second_membre(b)
    return a, b


premiers, reassemblages = [], []
for _ in range(essais):
    t, (a, b) = chrono(nouveau_systeme)
    premiers.append(t)

    def reassemble():
        a.zeroEntries()
        assemble_matrix(a, forme_a, bcs=[limite])
        a.assemble()
        second_membre(b)

    t, _ = chrono(reassemble)
    reassemblages.append(t)
    a.destroy()
    b.destroy()

premier = float(np.median(premiers))
reassemblage = float(np.median(reassemblages))
ligne("premier_assemblage", premier, "s")
ligne("premier_assemblage_par_processus", tetraedres / premier / monde.size / 1e6, "Mtets/s")
ligne("reassemblage", reassemblage, "s")
ligne("reassemblage_par_processus", tetraedres / reassemblage / monde.size / 1e6, "Mtets/s")
