#!/usr/bin/python3
# The yardstick of bench/poisson.kwd: the same whole P1 Poisson run with
# DOLFINx (Debian's python3-dolfinx), from the mesh file to the solution.
# The mesh file is read by chaleur_pair.py's reader (the master reads it,
# DOLFINx distributes the cells); -lap u = f with f the P1 interpolant of
# 3 pi^2 sin(pi x) sin(pi y) sin(pi z), integrated exactly against the basis
# functions (degree 2, as LaplacienP1's rule), u = 0 on the boundary; CG +
# Jacobi to a relative residual of 1e-8 from zero (the command line's PETSc
# options apply last). The clock starts before the read and stops after the
# solve: it holds the read, the distribution, the forms (compiled, or loaded
# from the cache of an earlier run), the assembly and the solve. Figures
# (master only, one line each: name, value, unit): that time and its parts,
# the iterations, the largest u over the nodes and the largest nodal gap to
# the exact solution sin(pi x) sin(pi y) sin(pi z). The parts, each ended by
# a barrier so that every process has done it: lecture (the master reads the
# file), repartition (create_mesh: the cells spread over the processes and
# their topology built), topologie (the function space: the entities and
# the dof map), assemblage (the source, the forms, the boundary dofs, the
# matrix and the right-hand side), resolution (the solve).
#
#   mpirun -np P /usr/bin/python3 bench/poisson_entier.py MESH [PETSc options]
import os
import sys
import time

# The reader is imported from beside this file, leaving no compiled copy there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np
from mpi4py import MPI
import petsc4py

# The command line's PETSc options reach PETSc's database (read by setFromOptions).
petsc4py.init(sys.argv)
from petsc4py import PETSc

import ufl
from chaleur_pair import assemble_second_membre, lis_maillage
from dolfinx import fem, mesh
from dolfinx.fem.petsc import assemble_matrix

monde = MPI.COMM_WORLD
if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
    if monde.rank == 0:
        print("Erreur : poisson_entier.py MAILLAGE [options PETSc]", flush=True)
    sys.exit(1)
chemin = sys.argv[1]


def ligne(nom, valeur, unite=""):
    if monde.rank == 0:
        print(f"{nom} {valeur:.10g} {unite}", flush=True)


def exacte(x):
    return np.sin(np.pi * x[0]) * np.sin(np.pi * x[1]) * np.sin(np.pi * x[2])


parties = []


def fin_partie(nom):
    # The part ends when every process has done it.
    monde.Barrier()
    parties.append((nom, time.perf_counter()))


monde.Barrier()
debut = time.perf_counter()
maillage = lis_maillage(monde, chemin, fin_partie)
fin_partie("repartition")
espace = fem.FunctionSpace(maillage, ("Lagrange", 1))
fin_partie("topologie")
u, v = ufl.TrialFunction(espace), ufl.TestFunction(espace)
source = fem.Function(espace)
source.interpolate(lambda x: 3 * np.pi**2 * exacte(x))
forme_a = fem.form(ufl.inner(ufl.grad(u), ufl.grad(v)) * ufl.dx)
forme_b = fem.form(source * v * ufl.dx)
facettes = mesh.locate_entities_boundary(maillage, 2, lambda x: np.full(x.shape[1], True))
limite = fem.dirichletbc(PETSc.ScalarType(0), fem.locate_dofs_topological(espace, 2, facettes), espace)

a = assemble_matrix(forme_a, bcs=[limite])
a.assemble()
b = fem.petsc.create_vector(forme_b)
assemble_second_membre(b, forme_b, forme_a, limite)

fin_partie("assemblage")

solveur = PETSc.KSP().create(monde)
solveur.setOperators(a)
solveur.setType("cg")
solveur.getPC().setType("jacobi")
solveur.setTolerances(rtol=1e-8)
solveur.setFromOptions()
solution = fem.Function(espace)
solveur.solve(b, solution.vector)
if solveur.getConvergedReason() <= 0:
    if monde.rank == 0:
        print("Erreur : la resolution a echoue", solveur.getConvergedReason(), flush=True)
    monde.Abort(1)
solution.x.scatter_forward()
fin_partie("resolution")
duree = time.perf_counter() - debut

reference = fem.Function(espace)
reference.interpolate(exacte)
u_max = monde.allreduce(float(np.max(solution.x.array)), op=MPI.MAX)
ecart = monde.allreduce(float(np.max(np.abs(solution.x.array - reference.x.array))), op=MPI.MAX)
ligne("processus", monde.size)
ligne("tetraedres", maillage.topology.index_map(3).size_global)
ligne("lecture_a_solution", duree, "s")
precedent = debut
for nom, instant in parties:
    ligne(nom, instant - precedent, "s")
    precedent = instant
ligne("iterations", solveur.getIterationNumber())
ligne("u_max", u_max)
ligne("ecart_max", ecart)
