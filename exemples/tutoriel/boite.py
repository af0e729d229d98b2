#!/usr/bin/python3
"""Writes the unit cube cut into N x N x N cubes of six tetrahedra each, in
the text mesh format, with its boundary faces:
    python3 exemples/tutoriel/boite.py N FICHIER.t
6 N^3 tetrahedra and (N + 1)^3 nodes: N 40 gives 384,000 tetrahedra, N 60
1,296,000. Every cube is cut along its diagonal from its lowest corner, the
same way in every cube, so the faces of neighbouring cubes match; every
tetrahedron is listed with a positive volume."""
import itertools
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: boite.py N FICHIER.t\n")
        sys.exit(2)
    try:
        n = int(sys.argv[1])
    except ValueError:
        n = 0
    if n < 1 or 6 * n ** 3 + 12 * n * n > 2 ** 31 - 1:
        sys.stderr.write("Erreur : boite.py : N doit etre un entier entre 1 et 700\n")
        sys.exit(1)
    sortie = sys.argv[2]
    m = n + 1
    numero = lambda i, j, k: 1 + i + m * (j + m * k)
    axes = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
    # The six paths from the lowest corner to the highest, one axis at a
    # time; a path of odd permutation gives a left-handed tetrahedron, whose
    # last two vertices are swapped, so that every volume is positive.
    chemins = []
    for p in itertools.permutations(range(3)):
        impaire = sum(1 for a in range(3) for b in range(a + 1, 3) if p[a] > p[b]) % 2 == 1
        chemins.append((tuple(axes[a] for a in p), impaire))
    faces = []
    temporaire = sortie + ".tmp"
    with open(temporaire, "w") as f:
        f.write("%d 3 %d 4\n" % (m ** 3, 6 * n ** 3 + 12 * n * n))
        h = 1.0 / n
        for k in range(m):
            for j in range(m):
                f.write("".join("%.17g %.17g %.17g\n" % (i * h, j * h, k * h) for i in range(m)))
        lignes = []
        for k in range(n):
            for j in range(n):
                for i in range(n):
                    for chemin, impaire in chemins:
                        p = [(i, j, k)]
                        for e in chemin:
                            q = p[-1]
                            p.append((q[0] + e[0], q[1] + e[1], q[2] + e[2]))
                        if impaire:
                            p[2], p[3] = p[3], p[2]
                        lignes.append("%d %d %d %d\n" % tuple(numero(*s) for s in p))
                        # A face of the tetrahedron lies on the boundary when its
                        # three vertices share a coordinate 0 or n.
                        if i in (0, n - 1) or j in (0, n - 1) or k in (0, n - 1):
                            for omis in range(4):
                                t = [p[s] for s in range(4) if s != omis]
                                for d in range(3):
                                    if t[0][d] == t[1][d] == t[2][d] and t[0][d] in (0, n):
                                        faces.append("%d %d %d 0\n" % tuple(numero(*s) for s in t))
            f.write("".join(lignes))
            lignes = []
        if len(faces) != 12 * n * n:
            sys.stderr.write("Erreur : boite.py : %d faces frontiere pour %d attendues\n" % (len(faces), 12 * n * n))
            sys.exit(1)
        f.write("".join(faces))
    os.replace(temporaire, sortie)


if __name__ == "__main__":
    main()
