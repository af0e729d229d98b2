#!/usr/bin/env python3
"""Checks the last record of a tab-separated table of numbers, as the sensor
model writes them (a header line of names, then one line of values per
record).

    VerifieTable.py TABLE COLONNE:MIN:MAX [COLONNE:MIN:MAX...]

The table must hold at least one record, every value of its last record a
finite number, and the value of each named column (by its header name)
within [MIN, MAX]. Prints the last record and "Table conforme : oui"
(status 0), or what is wrong and "Table conforme : non" (status 1).
"""

import math
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    nom = sys.argv[1]
    fautes = []
    try:
        with open(nom, encoding="latin-1") as fichier:
            lignes = [ligne.split() for ligne in fichier if ligne.strip()]
    except OSError as erreur:
        lignes = None
        fautes.append(str(erreur))
    if lignes is not None and len(lignes) < 2:
        fautes.append(f"{nom} : table sans enregistrement")
    elif lignes is not None:
        entete, derniere = lignes[0], lignes[-1]
        try:
            valeurs = [float(v) for v in derniere]
        except ValueError:
            valeurs = None
            fautes.append(f"{nom} : derniere ligne illisible : {' '.join(derniere)}")
        if valeurs is not None:
            print("Dernier enregistrement : " + ", ".join(f"{n} {v!r}" for n, v in zip(entete, valeurs)))
            if len(valeurs) != len(entete):
                fautes.append(f"{nom} : {len(valeurs)} valeurs pour {len(entete)} colonnes")
            fautes += [f"{n} : {v!r}, pas un nombre fini" for n, v in zip(entete, valeurs) if not math.isfinite(v)]
            for critere in sys.argv[2:]:
                colonne, minimum, maximum = critere.rsplit(":", 2)
                if colonne not in entete:
                    fautes.append(f"{nom} : pas de colonne {colonne} (colonnes {entete})")
                    continue
                v = valeurs[entete.index(colonne)]
                if math.isfinite(v) and not float(minimum) <= v <= float(maximum):
                    fautes.append(f"{colonne} vaut {v!r}, hors de [{minimum}, {maximum}]")
    for faute in fautes:
        print(f"Erreur : {faute}")
    print("Table conforme : " + ("non" if fautes else "oui"))
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
