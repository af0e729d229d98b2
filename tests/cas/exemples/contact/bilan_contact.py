#!/usr/bin/python3
"""Checks the contact reactions of exemples/contact.kwd against the load.

    bilan_contact.py contact.vtu

Reads the ASCII point arrays Deplacement<eps> of the result file and, for
each, sums the contact pressure eps (-u_y) over the bottom y = 0 of the unit
block (the trapezoidal rule, exact for the P1 displacement): the reactions
balance the weight, 1, to 1e-7 (the iterative solves on several
processes stop at an absolute residual of 1e-13). The penetration at every
bottom node is
within 1e-2 of 1 / eps. Exits 1 on any failure, 0 otherwise.
"""

import re
import sys


def tableaux(texte):
    points, champs = None, {}
    for entete, corps in re.findall(r"<DataArray([^>]*)>(.*?)</DataArray>", texte, re.S):
        valeurs = [float(x) for x in corps.split()]
        nom = re.search(r'Name="([^"]*)"', entete)
        if points is None and "Points" not in entete and nom is None:
            points = [valeurs[i:i + 3] for i in range(0, len(valeurs), 3)]
        elif nom and nom.group(1).startswith("Deplacement"):
            champs[nom.group(1)] = [valeurs[i:i + 3] for i in range(0, len(valeurs), 3)]
    return points, champs


def main():
    if len(sys.argv) != 2:
        print("usage: bilan_contact.py contact.vtu")
        return 2
    with open(sys.argv[1]) as f:
        points, champs = tableaux(f.read())
    if points is None or len(champs) != 2:
        print("tableaux introuvables :", sorted(champs))
        return 1
    echec = False
    for nom, u in sorted(champs.items()):
        eps = float(nom[len("Deplacement"):])
        bas = sorted((p[0], -eps * v[1]) for p, v in zip(points, u) if abs(p[1]) < 1e-12)
        reaction = sum((b[0] - a[0]) * (a[1] + b[1]) / 2 for a, b in zip(bas, bas[1:]))
        ecart = max(abs(r - 1.0) for _, r in bas)
        print(f"{nom} : {len(bas)} noeuds au contact, reaction {reaction:.15g}, ecart nodal {ecart:.3g}")
        if len(bas) < 2 or abs(bas[0][0]) > 1e-12 or abs(bas[-1][0] - 1.0) > 1e-12:
            print("  le bas du bloc n'est pas couvert")
            echec = True
        if abs(reaction - 1.0) > 1e-7 or ecart > 1e-2:
            echec = True
    print("Bilan :", "faux" if echec else "juste")
    return 1 if echec else 0


if __name__ == "__main__":
    sys.exit(main())
