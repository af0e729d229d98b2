#!/usr/bin/python3
"""Runs a check on an input that must make it fail, and passes only when it
fails for the reason it exists to catch.

    echec_attendu.py STATUT MOTIF COMMANDE [ARGUMENTS...]

The command must end with status STATUT and print (on its output or its
error stream, taken as one text) what the regular expression MOTIF matches
(re.search, "^" and "$" at every line's ends). A check that fails for
another reason (a crash, a missing file, a different fault) therefore does
not pass this test. Status 77 of
the command (its "skipped") is passed on. Prints the command's output, then
"Echec attendu : oui" (status 0) or what was wrong (status 1).
"""

import re
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    statut, motif, commande = int(sys.argv[1]), re.compile(sys.argv[2], re.MULTILINE), sys.argv[3:]
    execution = subprocess.run(commande, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace")
    print(execution.stdout, end="")
    if execution.returncode == 77:
        return 77
    fautes = []
    if execution.returncode != statut:
        fautes.append(f"statut {execution.returncode}, {statut} attendu")
    if not motif.search(execution.stdout):
        fautes.append(f"rien ne correspond a '{motif.pattern}'")
    for faute in fautes:
        print(f"Erreur : {faute}")
    print("Echec attendu : " + ("non" if fautes else "oui"))
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
