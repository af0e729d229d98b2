#!/usr/bin/env python3
"""Compares the grain volumes of two automaton outputs.

    CompareVolumes.py <folder> <files A> <files B>

Each files argument is a glob of the grain-volume files of one output (one
per process), in the folder. The cell count of each grain is summed over the
files of each output; both outputs must give every grain the same count, at
least one grain with cells. Prints "Volumes egaux : oui" when they do, and
the counts otherwise (status 1).
"""

import glob
import os
import sys


def counts(folder, pattern):
    """The cell count of every grain, summed over the files; None without files."""
    files = sorted(glob.glob(os.path.join(folder, pattern)))
    if not files:
        return None
    total = {}
    for name in files:
        with open(name) as f:
            lines = f.read().splitlines()
        # A header line with the time, then the column names.
        for line in lines[2:]:
            words = line.split()
            total[int(words[0])] = total.get(int(words[0]), 0) + int(words[1])
    return total


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    folder, a, b = sys.argv[1:4]
    ca, cb = counts(folder, a), counts(folder, b)
    if ca is None or cb is None:
        print(f"Erreur : aucun fichier {a if ca is None else b} dans {folder}")
        return 1
    if ca != cb or not any(ca.values()):
        print(f"{a} : {ca}\n{b} : {cb}")
        return 1
    print(f"{sum(ca.values())} cellules dans {len(ca)} grains")
    print("Volumes egaux : oui")
    return 0


if __name__ == "__main__":
    sys.exit(main())
