#!/usr/bin/env python3
"""Compares the cells that two automaton outputs wrote.

    CompareCellules.py <folder> <pieces A> <pieces B> [--dans] [array...]

Each pieces argument is a glob of the ASCII cell pieces of one output (one
.vtu per process), in the folder unless it is an absolute path. The cells of each output are read as
(cell number, type, grain) from the arrays "Numero", "Typeaa" and "Grain",
and the further cell arrays named (their text, so to the bit); both outputs
must hold the same cells, each once, with the same type, grain and further
arrays, whatever the processes that wrote them. With --dans, output B may
hold further cells: every cell of A must be in B, the same. Prints "Cellules egales :
oui" when they do, and the differences otherwise (status 1).
"""

import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

TABLEAUX = ["Numero", "Typeaa", "Grain"]


def lit_piece(nom):
    """The (number, type, grain, further arrays...) tuples of one piece."""
    piece = ET.parse(nom).getroot().find("UnstructuredGrid/Piece")
    if piece is None:
        raise ValueError(f"{nom} : pas de Piece")
    n = int(piece.get("NumberOfCells"))
    if n == 0:
        return []
    valeurs = {}
    for tableau in piece.iter("DataArray"):
        nom_tableau = tableau.get("Name")
        if nom_tableau in TABLEAUX:
            if tableau.get("format") != "ascii":
                raise ValueError(f"{nom} : tableau {nom_tableau} non ASCII")
            mots = (tableau.text or "").split()
            composantes = int(tableau.get("NumberOfComponents", "1"))
            if nom_tableau in TABLEAUX[:3]:
                valeurs[nom_tableau] = [int(v) for v in mots]
            else:
                valeurs[nom_tableau] = [" ".join(mots[i:i + composantes]) for i in range(0, len(mots), composantes)]
    for t in TABLEAUX:
        if len(valeurs.get(t, [])) != n:
            raise ValueError(f"{nom} : tableau {t} absent ou de taille differente de {n}")
    return list(zip(*(valeurs[t] for t in TABLEAUX)))


def lit_sortie(dossier, motif):
    pieces = sorted(glob.glob(os.path.join(dossier, motif)))
    pieces = [p for p in pieces if not re.search(r"_buffer\.vtu$", p)]
    if not pieces:
        raise ValueError(f"aucune piece {motif} dans {dossier}")
    cellules = []
    for p in pieces:
        cellules.extend(lit_piece(p))
    return cellules


def doublons(cellules):
    vus, deux = set(), set()
    for c in cellules:
        (deux if c[0] in vus else vus).add(c[0])
    return sorted(deux)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    dossier, motif_a, motif_b = sys.argv[1:4]
    autres = sys.argv[4:]
    dans = "--dans" in autres
    TABLEAUX.extend(t for t in autres if t != "--dans" and t not in TABLEAUX)
    try:
        a = lit_sortie(dossier, motif_a)
        b = lit_sortie(dossier, motif_b)
    except (OSError, ValueError, ET.ParseError) as e:
        print(f"Erreur : {e}")
        return 1
    erreurs = []
    for motif, cellules in ((motif_a, a), (motif_b, b)):
        d = doublons(cellules)
        if d:
            erreurs.append(f"{motif} : cellules ecrites plusieurs fois : {d[:20]}")
    seules_a = sorted(set(a) - set(b))
    seules_b = sorted(set(b) - set(a))
    if seules_a:
        erreurs.append(f"{len(seules_a)} cellules (numero, type, grain...) de {motif_a} seulement : {seules_a[:20]}")
    if seules_b and not dans:
        erreurs.append(f"{len(seules_b)} cellules (numero, type, grain...) de {motif_b} seulement : {seules_b[:20]}")
    if erreurs:
        print("\n".join(erreurs))
        return 1
    print(f"{len(a)} cellules")
    print("Cellules egales : oui")
    return 0


if __name__ == "__main__":
    sys.exit(main())
