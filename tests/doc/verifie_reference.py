#!/usr/bin/python3
"""Every type name nuvlib registers is documented in the reference.

    verifie_reference.py NUVLIB DOSSIER

Runs NUVLIB -h, whose start-up listing prints one line per registered
prototype before the help, "<family> : <name>" (or "<family>[k] : <name>",
possibly followed by more words)
for every family a data file names by its type: models, local and face
solvers, global solvers, conditions and their generators, writers, readers,
items, functionals, geometres, shapes, volume-element generators and their
random laws, zones, motions, laws. Each name must appear as a word in one of
the Markdown pages of DOSSIER; the check prints every one that does not, with
its family, and exits 1.
"""

import os
import re
import subprocess
import sys

# The shapes, generators, random laws and frames print their name twice, or
# a name and a dimension: the first word after " : " is the name.
LIGNE = re.compile(r"^(?P<famille>\S.*?)(\[\d+\])? : (?P<nom>[A-Za-z_][A-Za-z0-9_]*)( .*)?$")
FIN_LISTE = "NuvLib command line options"


def noms_enregistres(nuvlib):
    sortie = subprocess.run([nuvlib, "-h"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True, check=False)
    if sortie.returncode != 0:
        print("Erreur : %s -h a fini avec le statut %d" % (nuvlib, sortie.returncode))
        print(sortie.stdout)
        sys.exit(1)
    noms = []
    for ligne in sortie.stdout.splitlines():
        if ligne.startswith(FIN_LISTE):
            break
        trouve = LIGNE.match(ligne.rstrip())
        if trouve:
            noms.append((trouve.group("famille"), trouve.group("nom")))
    return noms


def mots_documentes(dossier):
    mots = set()
    for racine, _, fichiers in os.walk(dossier):
        for fichier in fichiers:
            if fichier.endswith(".md"):
                with open(os.path.join(racine, fichier), encoding="utf-8") as page:
                    mots.update(re.findall(r"[A-Za-z0-9_]+", page.read()))
    return mots


def main():
    if len(sys.argv) != 3:
        print("usage: verifie_reference.py NUVLIB DOSSIER")
        return 2
    nuvlib, dossier = sys.argv[1], sys.argv[2]
    noms = noms_enregistres(nuvlib)
    # A listing whose format changed would otherwise pass with nothing checked.
    if len(noms) < 100:
        print("Erreur : %d noms seulement dans la liste de demarrage de %s" % (len(noms), nuvlib))
        return 1
    if not os.path.isdir(dossier):
        print("Erreur : dossier %s absent" % dossier)
        return 1
    mots = mots_documentes(dossier)
    absents = [(famille, nom) for famille, nom in noms if nom not in mots]
    for famille, nom in absents:
        print("Erreur : %s (%s) n'apparait nulle part dans %s" % (nom, famille, dossier))
    print("%d noms enregistres, %d absents de la reference" % (len(noms), len(absents)))
    return 1 if absents else 0


if __name__ == "__main__":
    sys.exit(main())
