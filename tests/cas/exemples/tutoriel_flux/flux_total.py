#!/usr/bin/python3
"""Checks the heat that enters the cube of exemples/tutoriel/02_flux.kwd.

    flux_total.py 02_flux.vtu

In the steady state with insulated sides, the heat Q crossing every plane
x = c is the heat that enters; with conductivity 1 its mean over c in
[0, 1] is the integral of dT/dx over the unit cube. That integral is summed
exactly over the tetrahedra (T is linear on each) and compared with the
hand value: q = 10 on the face x = 1 of area 1, so Q = 10, to 1e-8. Exits
1 when they differ, 0 otherwise.
"""

import re
import sys


def tableau(texte, motif):
    m = re.search(r"<DataArray[^>]*%s[^>]*>(.*?)</DataArray>" % motif, texte, re.S)
    return m.group(1).split() if m else None


def determinant(a, b, c):
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0]))


def main():
    if len(sys.argv) != 2:
        print("usage: flux_total.py 02_flux.vtu")
        return 2
    with open(sys.argv[1]) as f:
        texte = f.read()
    points = re.search(r"<Points>\s*<DataArray[^>]*>(.*?)</DataArray>", texte, re.S)
    connectivite, temperature = tableau(texte, 'Name="connectivity"'), tableau(texte, 'Name="T"')
    if not points or connectivite is None or temperature is None:
        print("tableaux introuvables")
        return 1
    x = [float(v) for v in points.group(1).split()]
    x = [x[i:i + 3] for i in range(0, len(x), 3)]
    t = [float(v) for v in temperature]
    s = [int(v) for v in connectivite]
    total = 0.0
    for e in range(0, len(s), 4):
        p = [x[k] for k in s[e:e + 4]]
        a = [[p[i][j] - p[0][j] for j in range(3)] for i in range(1, 4)]
        dt = [t[s[e + i]] - t[s[e]] for i in range(1, 4)]
        det = determinant(a[0], a[1], a[2])
        # dT/dx by Cramer's rule on the edges from vertex 0, times the
        # volume det / 6: the det cancels.
        total += determinant([dt[0], a[0][1], a[0][2]], [dt[1], a[1][1], a[1][2]],
                             [dt[2], a[2][1], a[2][2]]) / 6.0 * (1.0 if det > 0 else -1.0)
    ecart = abs(total - 10.0)
    print("Flux total : %.12g (attendu 10, ecart %.3g) : %s" % (total, ecart, "juste" if ecart < 1e-8 else "faux"))
    return 0 if ecart < 1e-8 else 1


if __name__ == "__main__":
    sys.exit(main())
