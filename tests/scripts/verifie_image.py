#!/usr/bin/python3
"""Draws a result with scripts/image.sh and checks the picture:

    verifie_image.py IMAGE_SH RESULTAT CHAMP DOSSIER LARGEURxHAUTEUR

The picture, written into DOSSIER (emptied first), opens as a PNG of the
asked size and shows more than a handful of colours (a blank or
one-colour picture means nothing was drawn). Prints "Image correcte : oui"
(status 0) or what is wrong (status 1); 77 when the system's python has
no VTK."""
import os
import shutil
import subprocess
import sys

try:
    import vtk
except ImportError:
    print("vtk absent : verification sautee")
    sys.exit(77)


def verifie(chemin, largeur, hauteur):
    lecteur = vtk.vtkPNGReader()
    if not os.path.isfile(chemin) or not lecteur.CanReadFile(chemin):
        return "%s n'est pas un PNG lisible" % chemin
    lecteur.SetFileName(chemin)
    lecteur.Update()
    image = lecteur.GetOutput()
    x, y, _ = image.GetDimensions()
    if (x, y) != (largeur, hauteur):
        return "%d x %d au lieu de %d x %d" % (x, y, largeur, hauteur)
    valeurs = image.GetPointData().GetScalars()
    c = min(valeurs.GetNumberOfComponents(), 3)
    couleurs = {tuple(int(valeurs.GetComponent(i, k)) for k in range(c)) for i in range(valeurs.GetNumberOfTuples())}
    # The colour bar alone has a few dozen; a drawn field many more.
    if len(couleurs) < 50:
        return "%d couleurs seulement" % len(couleurs)
    print("%s : %d x %d, %d couleurs, %d octets" % (chemin, x, y, len(couleurs), os.path.getsize(chemin)))
    return None


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    script, resultat, champ, dossier, taille = sys.argv[1:]
    largeur, hauteur = (int(v) for v in taille.split("x"))
    shutil.rmtree(dossier, ignore_errors=True)
    os.makedirs(dossier)
    image = os.path.join(dossier, "image.png")
    statut = subprocess.call([script, resultat, champ, image, taille])
    if statut != 0:
        print("Image correcte : non (image.sh a fini avec le statut %d)" % statut)
        return 1
    probleme = verifie(image, largeur, hauteur)
    if probleme:
        print("Image correcte : non (%s)" % probleme)
        return 1
    print("Image correcte : oui")
    return 0


if __name__ == "__main__":
    sys.exit(main())
