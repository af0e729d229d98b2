#!/usr/bin/env python3
"""Compares two tab-separated tables of numbers, as the sensor model writes
them (a header line of names, then one line of values per record).

    CompareTables.py TOLERANCE TABLE_1 TABLE_2

Both tables must have the same header, at least one record and the same
number of lines and values; a value of table 2 differs when it is more than TOLERANCE times
max(1, |value of table 1|) away. A value that is not a finite number, in
either table, always differs: a result that is not a number is a fault,
whatever the other run gave. Prints the largest gap and "Tables egales :
oui" (status 0), or what differs and "Tables egales : non" (status 1).
"""

import math
import sys


def lit(nom):
    with open(nom, encoding="latin-1") as fichier:
        lignes = [ligne.rstrip("\n") for ligne in fichier if ligne.strip()]
    if not lignes:
        raise ValueError(f"{nom} : table vide")
    # The run that wrote a header writes a record at each recording: a
    # header alone is a run that recorded nothing.
    if len(lignes) == 1:
        raise ValueError(f"{nom} : table sans enregistrement")
    return lignes[0].split(), [[float(v) for v in ligne.split()] for ligne in lignes[1:]]


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    tolerance = float(sys.argv[1])
    try:
        (entete1, valeurs1), (entete2, valeurs2) = lit(sys.argv[2]), lit(sys.argv[3])
    except (OSError, ValueError) as erreur:
        print(f"Erreur : {erreur}")
        print("Tables egales : non")
        return 1
    fautes = []
    if entete1 != entete2:
        fautes.append(f"en-tetes {entete1} et {entete2}")
    if len(valeurs1) != len(valeurs2):
        fautes.append(f"{len(valeurs1)} et {len(valeurs2)} lignes")
    ecart = 0.0
    for numero, (ligne1, ligne2) in enumerate(zip(valeurs1, valeurs2), start=2):
        if len(ligne1) != len(ligne2):
            fautes.append(f"ligne {numero} : {len(ligne1)} et {len(ligne2)} valeurs")
            continue
        for colonne, (a, b) in enumerate(zip(ligne1, ligne2), start=1):
            if not (math.isfinite(a) and math.isfinite(b)):
                fautes.append(f"ligne {numero}, colonne {colonne} : {a!r} et {b!r}, pas un nombre fini")
                continue
            ecart = max(ecart, abs(a - b) / max(1.0, abs(a)))
    print(f"Ecart maximal : {ecart:.3g}")
    if ecart > tolerance:
        fautes.append(f"ecart {ecart:.3g} au-dela de {tolerance:g}")
    for faute in fautes:
        print(f"Erreur : {faute}")
    print("Tables egales : " + ("non" if fautes else "oui"))
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
