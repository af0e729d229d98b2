#!/usr/bin/env python3
"""The domain files of a slab cut of a mesh file, the yardstick of the
spread's partition in bench/poisson_entier.sh.

    tranches.py mesh.t NP base

The elements of mesh.t (a text mesh: "nodes dimension elements vertices",
the coordinates, the elements' 1-based vertex numbers) are cut in file order
into NP slabs of equal counts (element e to process e * NP // elements);
a node goes to the lowest process among its elements'. Each process r gets
base_r.T, the domain file of its slab as the library reads it (its rank; its
own nodes' count, the dimension, its elements' count, the vertices; its own
nodes' coordinates in their global order; each element's vertices as pairs
(number among its owner's nodes, owner)), and base_r.Kwd naming it, so that
a data file's mesh line { Mpar= base } runs from them. No boundary face is
listed: the run finds them, as from a mesh file.
"""
import contextlib
import os
import sys

import numpy as np


@contextlib.contextmanager
def ecriture(chemin):
    """A file written whole or not at all: a temporary beside it, renamed over it."""
    temporaire = f"{chemin}.{os.getpid()}.tmp~"
    try:
        with open(temporaire, "w") as f:
            yield f
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporaire, chemin)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.remove(temporaire)
        raise


def main():
    if len(sys.argv) != 4:
        sys.exit("usage : tranches.py maillage.t NP base")
    chemin, P, base = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(chemin) as f:
        nN, dim, nE, V = map(int, f.readline().split())
        X = np.loadtxt(f, max_rows=nN, ndmin=2)
        T = np.loadtxt(f, max_rows=nE, dtype=np.int64, ndmin=2) - 1
    if P < 1 or X.shape != (nN, dim) or T.shape != (nE, V) or T.min() < 0 or T.max() >= nN:
        sys.exit(f"Erreur : {chemin} n'est pas un maillage de {nN} noeuds et {nE} elements, ou NP={P} < 1")
    rangs = (np.arange(nE) * P) // nE
    proprietaire = np.full(nN, P, dtype=np.int64)
    for j in range(V):
        np.minimum.at(proprietaire, T[:, j], rangs)
    if (proprietaire == P).any():
        sys.exit(f"Erreur : {chemin} a des noeuds d'aucun element")
    local = np.zeros(nN, dtype=np.int64)
    nom = base.rsplit("/", 1)[-1]
    for r in range(P):
        propres = np.nonzero(proprietaire == r)[0]
        local[propres] = np.arange(1, len(propres) + 1)
    for r in range(P):
        propres = np.nonzero(proprietaire == r)[0]
        elements = T[rangs == r]
        sommets = np.empty((len(elements), 2 * V), dtype=np.int64)
        sommets[:, 0::2] = local[elements]
        sommets[:, 1::2] = proprietaire[elements]
        with ecriture(f"{base}_{r}.T") as f:
            f.write(f"{r}\n{len(propres)} {dim} {len(elements)} {V}\n")
            np.savetxt(f, X[propres], fmt="%.17g")
            np.savetxt(f, sommets, fmt="%d")
        with ecriture(f"{base}_{r}.Kwd") as f:
            f.write(f"s={{ }}\n{{ Mpar: {nom}_{r}.T }}\n")


if __name__ == "__main__":
    main()
