#!/usr/bin/python3
# The yardstick of bench/chaleur.kwd: the same transient heat run with DOLFINx
# (Debian's python3-dolfinx) on the same mesh file. Implicit Euler
# (theta = 1) on rho c dT/dt - div(k grad T) = 0 with rho = c = k = 1, the
# mass on the one-point rule as DiffusionP1's, T = 0 on the boundary, from
# T = sin(pi x) sin(pi y) sin(pi z), steps of 2^-10; CG + Jacobi to a
# relative residual of 1e-8 from the previous solution, the residual taken
# relative to the initial one as NuvLib's solvers take it (PETSc's default
# test, with a non-zero initial guess, takes it relative to the
# preconditioned right-hand side, a looser test here: 20 in place of 26
# iterations a step on cube_40). Two variants:
#   second_membre   the matrix assembled once before the loop, the
#                   right-hand side at every step
#   matrice         the matrix refilled (values into its kept pattern) and
#                   the right-hand side at every step
# Forms are compiled before any timing. Figures (master only, one line
# each: name, value, unit): the median time of a step over the steps after
# the first two, the mean of the first two, the iterations of the last
# solve, and T max at the end.
#
#   mpirun -np P /usr/bin/python3 bench/chaleur_pair.py MESH [second_membre|matrice [steps]]
#   /usr/bin/python3 bench/chaleur_pair.py --ecris N MESH     writes the cube mesh file of the
#                                                            Poisson bench (N^3 cubes of 6 tets)
import sys
import time

import numpy as np


def ecris_cube(n, chemin):
    # The Kuhn split of bench_poisson's mesh: one tetrahedron per order of the
    # three axes, odd orders with two vertices swapped; coordinates i / n.
    import os

    i, j, k = np.meshgrid(np.arange(n + 1), np.arange(n + 1), np.arange(n + 1), indexing="ij")
    noeuds = np.stack([i.T.ravel(), j.T.ravel(), k.T.ravel()], axis=1) / n
    numero = lambda a, b, c: 1 + a + (n + 1) * (b + (n + 1) * c)
    ci, cj, ck = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    ci, cj, ck = ci.T.ravel(), cj.T.ravel(), ck.T.ravel()
    permutations = [(0, 1, 2), (1, 2, 0), (2, 0, 1), (0, 2, 1), (2, 1, 0), (1, 0, 2)]
    lignes = np.empty((ci.size, 6, 4), dtype=np.int64)
    for p, ordre in enumerate(permutations):
        c = [ci.copy(), cj.copy(), ck.copy()]
        sommets = [numero(*c)]
        for a in ordre:
            c[a] = c[a] + 1
            sommets.append(numero(*c))
        if p >= 3:
            sommets[1], sommets[2] = sommets[2], sommets[1]
        lignes[:, p, :] = np.stack(sommets, axis=1)
    lignes = lignes.reshape(-1, 4)
    temporaire = chemin + ".tmp"
    with open(temporaire, "w") as f:
        f.write(f"{noeuds.shape[0]} 3 {lignes.shape[0]} 4\n")
        f.write("".join(f"{x!r} {y!r} {z!r} \n" for x, y, z in noeuds.tolist()))
        f.write("".join(f"{a} {b} {c} {d} \n" for a, b, c, d in lignes.tolist()))
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporaire, chemin)


def lis_maillage(monde, chemin, fin_lecture=None):
    # The master reads the file; DOLFINx distributes the cells.
    # fin_lecture("lecture"), when given, is called once the file is read.
    import ufl
    from dolfinx import mesh

    if monde.rank == 0:
        with open(chemin) as f:
            nb_noeuds, dimension, nb_lignes, nb_colonnes = (int(v) for v in f.readline().split())
            donnees = np.loadtxt(f, max_rows=nb_noeuds)
            lignes = np.loadtxt(f, dtype=np.int64, max_rows=nb_lignes) - 1
        if dimension != 3 or nb_colonnes != 4:
            print("Erreur : " + chemin + " n'est pas un maillage de tetraedres", flush=True)
            monde.Abort(1)
    else:
        donnees = np.zeros((0, 3))
        lignes = np.zeros((0, 4), dtype=np.int64)
    if fin_lecture:
        fin_lecture("lecture")
    domaine = ufl.Mesh(ufl.VectorElement("Lagrange", ufl.tetrahedron, 1))
    return mesh.create_mesh(monde, lignes, donnees, domaine)


def assemble_second_membre(b, forme_b, forme_a, limite):
    # DOLFINx's right-hand side into b: the form's vector, the Dirichlet
    # values lifted through forme_a and imposed on their rows.
    from petsc4py import PETSc
    from dolfinx.fem.petsc import apply_lifting, assemble_vector, set_bc

    with b.localForm() as local:
        local.set(0.0)
    assemble_vector(b, forme_b)
    apply_lifting(b, [forme_a], bcs=[[limite]])
    b.ghostUpdate(addv=PETSc.InsertMode.ADD, mode=PETSc.ScatterMode.REVERSE)
    set_bc(b, [limite])


def principal():
    from mpi4py import MPI
    import petsc4py

    # The command line's PETSc options reach PETSc's database (read by setFromOptions).
    petsc4py.init(sys.argv)
    from petsc4py import PETSc

    import ufl
    from dolfinx import fem, mesh
    from dolfinx.fem.petsc import assemble_matrix

    monde = MPI.COMM_WORLD
    chemin = sys.argv[1]
    variante = sys.argv[2] if len(sys.argv) > 2 else "second_membre"
    nb_pas = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    if variante not in ("second_membre", "matrice") or nb_pas < 3:
        if monde.rank == 0:
            print("Erreur : variante second_membre ou matrice, au moins 3 pas", flush=True)
        sys.exit(1)

    def ligne(nom, valeur, unite=""):
        if monde.rank == 0:
            print(f"{nom} {valeur:.10g} {unite}", flush=True)

    maillage = lis_maillage(monde, chemin)
    espace = fem.FunctionSpace(maillage, ("Lagrange", 1))
    u, v = ufl.TrialFunction(espace), ufl.TestFunction(espace)
    dt = 2.0**-10
    precedent = fem.Function(espace)
    precedent.interpolate(lambda x: np.sin(np.pi * x[0]) * np.sin(np.pi * x[1]) * np.sin(np.pi * x[2]))
    # One point (the centroid) for the mass and the stiffness, as the element.
    un_point = ufl.dx(metadata={"quadrature_degree": 1})
    forme_a = fem.form((u * v / dt + ufl.inner(ufl.grad(u), ufl.grad(v))) * un_point)
    forme_b = fem.form(precedent * v / dt * un_point)
    facettes = mesh.locate_entities_boundary(maillage, 2, lambda x: np.full(x.shape[1], True))
    limite = fem.dirichletbc(PETSc.ScalarType(0), fem.locate_dofs_topological(espace, 2, facettes), espace)

    ligne("processus", monde.size)
    ligne("tetraedres", maillage.topology.index_map(3).size_global)
    if monde.rank == 0:
        print("variante", variante, flush=True)

    a = assemble_matrix(forme_a, bcs=[limite])
    a.assemble()
    b = fem.petsc.create_vector(forme_b)
    solveur = PETSc.KSP().create(monde)
    solveur.setOperators(a)
    solveur.setType("cg")
    solveur.getPC().setType("jacobi")
    solveur.setTolerances(rtol=1e-8)
    solveur.setInitialGuessNonzero(True)
    # The same stopping test as NuvLib's.
    PETSc.Options()["ksp_converged_use_initial_residual_norm"] = None
    solveur.setFromOptions()
    solution = fem.Function(espace)
    solution.x.array[:] = precedent.x.array

    def pas():
        if variante == "matrice":
            a.zeroEntries()
            assemble_matrix(a, forme_a, bcs=[limite])
            a.assemble()
        assemble_second_membre(b, forme_b, forme_a, limite)
        solveur.solve(b, solution.vector)
        if solveur.getConvergedReason() <= 0:
            if monde.rank == 0:
                print("Erreur : la resolution a echoue", solveur.getConvergedReason(), flush=True)
            monde.Abort(1)
        solution.x.scatter_forward()
        precedent.x.array[:] = solution.x.array

    durees = []
    for _ in range(nb_pas):
        monde.Barrier()
        debut = time.perf_counter()
        pas()
        monde.Barrier()
        durees.append(time.perf_counter() - debut)

    t_max = monde.allreduce(float(np.max(precedent.x.array)), op=MPI.MAX)
    ligne("pas_suivants", float(np.median(durees[2:])), "s")
    ligne("deux_premiers_pas", float(np.mean(durees[:2])), "s")
    ligne("iterations", solveur.getIterationNumber())
    ligne("T_max", t_max)


# Imported (bench/poisson_entier.py reads the mesh with lis_maillage), the
# module runs nothing.
if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--ecris":
        ecris_cube(int(sys.argv[2]), sys.argv[3])
        sys.exit(0)
    principal()
