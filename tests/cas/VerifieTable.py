#!/usr/bin/env python3
"""Checks a tab-separated table of numbers, as the sensor model writes them
(a header line of names, then one line of values per record).

    VerifieTable.py TABLE [--enregistrements N] COLONNE:MIN:MAX [COLONNE:MIN:MAX...]

The table must hold at least one record (exactly N with --enregistrements),
every record as many values as the header has names, each a finite number,
and the value of each named column (by its header name) of its last record
within [MIN, MAX]. Prints the last record and "Table conforme : oui"
(status 0), or what is wrong and "Table conforme : non" (status 1).
"""

import math
import sys


def records(nom, lignes, fautes):
    """The values of every record (None for one that is not all numbers),
    each fault of a record appended to fautes with its line number."""
    entete = lignes[0][1]
    resultat = []
    for numero, mots in lignes[1:]:
        try:
            valeurs = [float(v) for v in mots]
        except ValueError:
            fautes.append(f"{nom}, ligne {numero} : illisible : {' '.join(mots)}")
            resultat.append(None)
            continue
        if len(valeurs) != len(entete):
            fautes.append(f"{nom}, ligne {numero} : {len(valeurs)} valeurs pour {len(entete)} colonnes")
        fautes += [f"{nom}, ligne {numero} : {n} : {v!r}, pas un nombre fini"
                   for n, v in zip(entete, valeurs) if not math.isfinite(v)]
        resultat.append(valeurs)
    return resultat


def main():
    arguments = sys.argv[1:]
    attendus = None
    if len(arguments) >= 3 and arguments[1] == "--enregistrements":
        attendus = int(arguments[2])
        del arguments[1:3]
    if len(arguments) < 2:
        print(__doc__)
        return 2
    nom = arguments[0]
    fautes = []
    try:
        with open(nom, encoding="latin-1") as fichier:
            lignes = [(n, ligne.split()) for n, ligne in enumerate(fichier, 1) if ligne.strip()]
    except OSError as erreur:
        lignes = None
        fautes.append(str(erreur))
    if lignes is not None and len(lignes) < 2:
        fautes.append(f"{nom} : table sans enregistrement")
    elif lignes is not None:
        entete = lignes[0][1]
        valeurs = records(nom, lignes, fautes)
        if attendus is not None and len(valeurs) != attendus:
            fautes.append(f"{nom} : {len(valeurs)} enregistrements, {attendus} attendus")
        derniere = valeurs[-1]
        if derniere is not None:
            print("Dernier enregistrement : " + ", ".join(f"{n} {v!r}" for n, v in zip(entete, derniere)))
            for critere in arguments[1:]:
                colonne, minimum, maximum = critere.rsplit(":", 2)
                if colonne not in entete:
                    fautes.append(f"{nom} : pas de colonne {colonne} (colonnes {entete})")
                    continue
                position = entete.index(colonne)
                v = derniere[position] if position < len(derniere) else math.nan
                if math.isfinite(v) and not float(minimum) <= v <= float(maximum):
                    fautes.append(f"{colonne} vaut {v!r}, hors de [{minimum}, {maximum}]")
    for faute in fautes:
        print(f"Erreur : {faute}")
    print("Table conforme : " + ("non" if fautes else "oui"))
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
