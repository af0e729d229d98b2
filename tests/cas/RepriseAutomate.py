#!/usr/bin/env python3
"""An automaton run stopped at an output and restarted from it goes on as
the run that never stopped.

    RepriseAutomate.py <folder> <mpirun|its|options> <nuvlib> <preload> <data folder>
                       <period> <NP stopped> <NP restart>

The data folder holds "solidification_arret.kwd" (the example stopped at
step 20), "solidification_continu.kwd" (the same to step 40), both writing
an output every <period> steps, "reprise_suite.kwd" (the restart from output
20 to step 40), the sites file and "carre.t". In <folder> (emptied first):
a/ runs the stopped case and c/ the uninterrupted one at <NP stopped>, r/
the restart at <NP restart> from the pieces of a/. Then, at every output from
21 to 40, r/ must hold the cells of c/ (number, type and grain; at the same
process count also element and envelope, to the bit) and the same grain volumes: the same files at the same
process count, the same volume per grain summed over the processes at
another. The cells are compared with their counts: a cell written twice, on
either side, is a difference, and so is an output without grain-volume
files, or whose files list no grain with cells, on either side. Prints "Reprise exacte : oui", or the differences
(status 1).

    RepriseAutomate.py --compare <folder c> <folder r> <period> <same NP: 1|0>

compares the outputs already in two folders, as above.
"""

import collections
import glob
import os
import shutil
import subprocess
import sys

import CompareCellules
import CompareVolumes

ARRAYS = ["Element", "Orientation", "FractionEnveloppe", "Structure", "Centre", "Rayons", "Aires"]


def run(mpirun, np, program, preload, folder, data):
    command = mpirun + ["-np", str(np)]
    if preload:
        command += ["-x", "LD_PRELOAD=" + preload]
    command += [program, data]
    with open(os.path.join(folder, "sortie.txt"), "w") as out:
        status = subprocess.call(command, cwd=folder, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        raise RuntimeError(f"{data} a {np} processus dans {folder} : statut {status}")


def grain_volumes(folder, base, n):
    """Per process file: its text; and the cell count per grain summed."""
    pattern = f"{base}-volume-*-{n}.txt"
    texts = []
    for name in sorted(glob.glob(os.path.join(folder, pattern))):
        with open(name) as f:
            texts.append(f.read())
    return texts, CompareVolumes.counts(folder, pattern)


def compare(c, r, period, same_np):
    """The differences between the outputs 21 to 40 of c/ and of r/."""
    errors = []
    # On another process count the envelopes in the middle of the freezing
    # may differ (the micro steps of a capture at a process border), and
    # element numbers are local to a process's part of the mesh.
    if same_np:
        CompareCellules.TABLEAUX.extend(a for a in ARRAYS if a not in CompareCellules.TABLEAUX)
    for n in range(21, 41):
        if n % period:
            continue
        try:
            run_cells = CompareCellules.lit_sortie(c, f"solidification_cellules-*_0_{n}.vtu")
            restart_cells = CompareCellules.lit_sortie(r, f"reprise_cellules-*_0_{n}.vtu")
        except (OSError, ValueError) as e:
            errors.append(f"sortie {n} : {e}")
            continue
        for side, cells in (("du calcul continu", run_cells), ("de la reprise", restart_cells)):
            twice = CompareCellules.doublons(cells)
            if twice:
                errors.append(f"sortie {n} : cellules {side} ecrites plusieurs fois : {twice[:5]}")
        run_counts, restart_counts = collections.Counter(run_cells), collections.Counter(restart_cells)
        only_run = sorted((run_counts - restart_counts).elements())
        only_restart = sorted((restart_counts - run_counts).elements())
        if only_run or only_restart:
            errors.append(f"sortie {n} : {len(only_run)} cellules du calcul continu seulement {only_run[:5]}, "
                          f"{len(only_restart)} de la reprise seulement {only_restart[:5]}")
        run_texts, run_totals = grain_volumes(c, "solidification_grains", n)
        restart_texts, restart_totals = grain_volumes(r, "reprise_grains", n)
        if run_totals is None or restart_totals is None:
            missing = [side for side, totals in (("le calcul continu", run_totals), ("la reprise", restart_totals))
                       if totals is None]
            errors.append(f"sortie {n} : aucun fichier de volumes des grains dans {' ni dans '.join(missing)}")
            continue
        # Files that list no grain with cells compare equal and prove nothing.
        empty = [side for side, totals in (("du calcul continu", run_totals), ("de la reprise", restart_totals))
                 if not any(totals.values())]
        if empty:
            errors.append(f"sortie {n} : aucun grain avec des cellules dans les volumes des grains "
                          f"{' ni '.join(empty)}")
            continue
        if same_np and run_texts != restart_texts:
            errors.append(f"sortie {n} : fichiers de volumes des grains differents")
        if run_totals != restart_totals:
            errors.append(f"sortie {n} : cellules par grain {run_totals} dans le calcul continu, {restart_totals} "
                          "dans la reprise")
    return errors


def report(errors):
    if errors:
        print("\n".join(errors))
        return 1
    print("Reprise exacte : oui")
    return 0


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "--compare":
        return report(compare(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == "1"))
    if len(sys.argv) != 9:
        print(__doc__)
        return 2
    folder, mpirun, program, preload, data = sys.argv[1:6]
    period, np_stop, np_restart = (int(v) for v in sys.argv[6:9])
    mpirun = mpirun.split("|")
    shutil.rmtree(folder, ignore_errors=True)
    for sub in ("a", "c", "r"):
        os.makedirs(os.path.join(folder, sub))
    shutil.copy(os.path.join(data, "carre.t"), folder)
    sites = "solidification_sites.txt"
    for sub, kwd in (("a", "solidification_arret.kwd"), ("c", "solidification_continu.kwd"), ("r", "reprise_suite.kwd")):
        shutil.copy(os.path.join(data, kwd), os.path.join(folder, sub))
        shutil.copy(os.path.join(data, sites), os.path.join(folder, sub))
    a, c, r = (os.path.join(folder, s) for s in ("a", "c", "r"))
    try:
        run(mpirun, np_stop, program, preload, a, "solidification_arret.kwd")
        run(mpirun, np_stop, program, preload, c, "solidification_continu.kwd")
        for piece in glob.glob(os.path.join(a, "solidification_cellules-*_0_20.vtu")):
            shutil.copy(piece, r)
        run(mpirun, np_restart, program, preload, r, "reprise_suite.kwd")
    except RuntimeError as e:
        print(f"Erreur : {e}")
        return 1

    return report(compare(c, r, period, np_stop == np_restart))


if __name__ == "__main__":
    sys.exit(main())
