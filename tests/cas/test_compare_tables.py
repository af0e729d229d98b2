#!/usr/bin/env python3
"""The sensor-table comparison must never call equal a table that holds a
value that is not a number, on either side."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CompareTables.py")


def compare(premiere, seconde):
    with tempfile.TemporaryDirectory() as dossier:
        noms = []
        for i, lignes in enumerate((premiere, seconde)):
            nom = os.path.join(dossier, f"table{i}.txt")
            with open(nom, "w", encoding="latin-1") as fichier:
                fichier.write("Temps\tT\n" + "".join(ligne + "\n" for ligne in lignes))
            noms.append(nom)
        run = subprocess.run([sys.executable, SCRIPT, "1e-8", *noms], capture_output=True, text=True)
        return run.returncode, run.stdout


class CompareTables(unittest.TestCase):
    def test_cases(self):
        cas = [
            ("egales", ["0\t1", "1\t2", "2\t3"], ["0\t1", "1\t2", "2\t3"], True),
            ("hors tolerance", ["0\t1", "1\t2"], ["0\t1", "1\t2.1"], False),
            ("nan au milieu", ["0\t1", "1\t2", "2\t3"], ["0\t1", "1\tnan", "2\t3"], False),
            ("nan dans la premiere", ["0\t1", "1\t-nan"], ["0\t1", "1\t2"], False),
            ("nan des deux cotes", ["0\tnan"], ["0\tnan"], False),
            ("infini", ["0\tinf"], ["0\tinf"], False),
            ("sans enregistrement des deux cotes", [], [], False),
            ("sans enregistrement d'un cote", [], ["0\t1"], False),
        ]
        for nom, premiere, seconde, egales in cas:
            with self.subTest(nom):
                statut, sortie = compare(premiere, seconde)
                self.assertEqual(statut == 0, egales, sortie)
                self.assertIn("Tables egales : " + ("oui" if egales else "non"), sortie)


if __name__ == "__main__":
    unittest.main()
