#!/usr/bin/env python3
"""Writes the ".in3" files of the reader's refusal cases (in3_*/resultat.in3)
and their mesh cube6.t, from an encoder of its own: each case is the file of
a unit cube of six tetrahedra (12 boundary faces) with a node field T and a
restart time, with one fault. Run it from this folder to write them again."""

import os
import struct


def enregistrement(contenu, compte=None, compteFinal=None):
    n = len(contenu) if compte is None else compte
    fin = n if compteFinal is None else compteFinal
    return struct.pack(">i", n) + contenu + struct.pack(">i", fin)


def bloc(nom, entete, donnees=b"", **fautes):
    e = entete.ljust(256).encode() if entete else b""
    return (enregistrement(nom.ljust(256).encode()) + enregistrement(e)
            + enregistrement(donnees, fautes.get("compte"), fautes.get("compteFinal")))


def reels(valeurs):
    return b"".join(struct.pack(">d", v) for v in valeurs)


def entiers(valeurs):
    return b"".join(struct.pack(">i", v) for v in valeurs)


# The Kuhn split of the unit cube, its boundary faces.
noeuds = [(i, j, k) for k in (0, 1) for j in (0, 1) for i in (0, 1)]
tetraedres = [[1, 2, 4, 8], [1, 3, 7, 8], [1, 5, 6, 8], [1, 6, 2, 8], [1, 7, 5, 8], [1, 4, 3, 8]]
faces = []
for t in tetraedres:
    for f in ((t[1], t[2], t[3]), (t[0], t[2], t[3]), (t[0], t[1], t[3]), (t[0], t[1], t[2])):
        faces.append(f)
faces = [f for f in faces if sum(sorted(f) == sorted(g) for g in faces) == 1]
assert len(faces) == 12


def fichier(nbNoeuds=8, positions=None, sommet=None, valeursT=None, dim="DIM=3,NEL=4",
            reprise=True, comptePositions=None, cadre=None):
    p = positions if positions is not None else [c for n in noeuds for c in n]
    t = [x for e in tetraedres for x in [1] + e]
    if sommet is not None:
        t[1] = sommet
    tf = [x for f in faces for x in (1,) + f]
    v = valeursT if valeursT is not None else [20.0 + k for k in range(8)]
    blocs = [
        bloc(".DIMENSIONS", "NBELT=6,NBFAC=12,NBNOE=%d" % nbNoeuds),
        bloc(".DESCRIPTION_ELT", dim),
        bloc(".DESCRIPTION_ELT", "DIM=2,NEL=3"),
        bloc(".INFO", "REMESHING=1"),
        bloc(".POSITIONS", "DIM=3,NBVAL=8,TYPE=RE8", reels(p), compte=comptePositions),
        bloc(".CONNECTIONS", "DIM=5,NBVAL=6,TYPE=3D", entiers(t)),
        bloc(".CONNECTIONS", "DIM=4,NBVAL=12,TYPE=2D", entiers(tf), compteFinal=cadre),
        bloc(".VALNOE", "DIM=1,NBVAL=8,NOM=T,NOM_F3=T,TYPE=RE8,VETAT", reels(v)),
    ]
    if reprise:
        blocs.append(bloc(".RESTART", "TEMPS=5.000000000000000e-01"))
    blocs += [bloc(".COMMENT", "", b"Time: 0.50000  s - Inc: 00004"), bloc(".FINFICHIER", "")]
    return b"".join(blocs)


cas = {
    "lecture": fichier(),
    "comptes_trop_grands": fichier(nbNoeuds=2000000000),
    "positions_courtes": fichier(positions=[c for n in noeuds for c in n][:23]),
    "champ_court": fichier(valeursT=[1.0] * 7),
    "bloc_trop_grand": fichier(comptePositions=0x7FFFFFFF),
    "cadre_faux": fichier(cadre=17),
    "sommet_hors": fichier(sommet=99),
    "champ_absent": fichier(),
    "sans_temps": fichier(reprise=False),
    "non_tetraedrique": fichier(dim="DIM=2,NEL=3"),
}

if __name__ == "__main__":
    with open("cube6.t", "w") as f:
        f.write("8 3 18 4\n")
        for n in noeuds:
            f.write("%d %d %d\n" % n)
        for e in tetraedres:
            f.write("%d %d %d %d\n" % tuple(e))
        for g in faces:
            f.write("%d %d %d 0\n" % g)
    for nom, octets in cas.items():
        os.makedirs("in3_" + nom, exist_ok=True)
        with open(os.path.join("in3_" + nom, "resultat.in3"), "wb") as f:
            f.write(octets)
