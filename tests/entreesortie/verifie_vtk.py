#!/usr/bin/python3
"""Opens a result file with VTK's own readers and checks it.

    verifie_vtk.py FICHIER [expectations...]

FICHIER is a .vtu or .pvtu (unstructured grid), a legacy .vtk (unstructured
grid) or a .pvd collection, whose every data set is then checked as well. The check fails (status 1) on any
error or warning that VTK reports while reading, and on any expectation not
met; it prints the counts and the arrays it found. It runs on whichever VTK
Python is present (python3-vtk9, or ParaView's). When neither can be imported
it prints "module vtk absent : test ignore" and exits 77, which CTest takes
as a skipped test (SKIP_RETURN_CODE 77); in CI (CI=true), where the module is
installed, a missing module is a failure instead (status 1).

Expectations (any number, each optional):
  --points N            number of points
  --cellules N          number of cells
  --types T[,T...]      the set of VTK cell types of the cells
  --donnees-points A:C[,B:C...]    the point arrays, exactly, in order, with
                                   their component counts
  --donnees-cellules A:C[,B:C...]  the same for the cell arrays
  --plage NOM:MIN:MAX   every value of the point or cell array NOM (every
                        component) a finite number, and its values within
                        [MIN, MAX], both bounds reached; the values of an
                        array of several components are the magnitudes of
                        its tuples (the Euclidean norm of the components)
  --valeurs NOM:SEL:MIN:MAX   every value of the point array NOM at the
                        points SEL selects a finite number within [MIN, MAX]
  --moyenne NOM:SEL:MIN:MAX   their mean (each point once, whatever the
                        pieces that hold it) within [MIN, MAX]
  --minimum NOM:SEL:MIN:MAX   their smallest value within [MIN, MAX]
  --maximum NOM:SEL:MIN:MAX   their largest value within [MIN, MAX]
                        SEL is "tout" (every point) or conditions on the
                        coordinates joined by ",", each "x=V", "y=V" or
                        "z=V" (V a number or a fraction such as 1/6, met
                        within 1e-6): "x=0.5", "x=0,y=1". At least one point
                        must be selected.
  --ecart A:B:MAX       the point arrays A and B, both finite, differ by at
                        most MAX at every point
  --entrees N           (.pvd) number of data sets; a collection takes no
                        other expectation (check its entries one by one)
  --pieces N            (.pvtu) each piece, read alone, lists its own points
                        (PartitionN equal to the piece's number) first,
                        numbered 1, 2 ... by NumeroN; the own points of all
                        pieces are N distinct points; every other point names
                        an own point of another piece (PartitionN, NumeroN)
                        and has its coordinates
"""

import argparse
import fractions
import math
import os
import sys

try:
    # python3-vtk9 and ParaView's Python both give the VTK modules as
    # vtkmodules; where a ParaView keeps them inside its own package, loading
    # paraview.simple puts them on the path.
    try:
        import vtkmodules.vtkIOXML
    except ImportError:
        import paraview.simple
    from vtkmodules.vtkCommonCore import vtkCommand, vtkOutputWindow, vtkStringOutputWindow
    from vtkmodules.vtkIOLegacy import vtkUnstructuredGridReader
    from vtkmodules.vtkIOXML import vtkXMLPUnstructuredGridReader, vtkXMLUnstructuredGridReader
    from vtkmodules.vtkIOXMLParser import vtkXMLDataParser
    from vtkmodules.util.misc import calldata_type
    from vtkmodules.util.vtkConstants import VTK_STRING
except ImportError:
    if os.environ.get("CI") == "true":
        print("Erreur : module vtk absent : la verification ne peut etre faite en CI")
        sys.exit(1)
    print("module vtk absent : test ignore")
    sys.exit(77)


class Messages:
    """Every error and warning VTK emits, from the readers and the output window."""

    def __init__(self):
        self.fenetre = vtkStringOutputWindow()
        vtkOutputWindow.SetInstance(self.fenetre)
        self.recus = []

    def observe(self, objet):
        @calldata_type(VTK_STRING)
        def recoit(source, evenement, texte):
            self.recus.append("%s : %s" % (evenement, texte))

        for evenement in (vtkCommand.ErrorEvent, vtkCommand.WarningEvent):
            objet.AddObserver(evenement, recoit)

    def tous(self):
        texte = self.fenetre.GetOutput().strip()
        return self.recus + ([texte] if texte else [])


def paires(texte):
    """'A:1,B:3' -> [('A', 1), ('B', 3)]."""
    if not texte:
        return []
    resultat = []
    for element in texte.split(","):
        nom, _, composantes = element.rpartition(":")
        resultat.append((nom, int(composantes)))
    return resultat


def tableaux(donnees):
    return [(donnees.GetArrayName(i), donnees.GetArray(i).GetNumberOfComponents())
            for i in range(donnees.GetNumberOfArrays())]


def verifie_grille(chemin, attendu, messages, fautes):
    if chemin.endswith(".pvtu"):
        lecteur = vtkXMLPUnstructuredGridReader()
    elif chemin.endswith(".vtk"):
        lecteur = vtkUnstructuredGridReader()
        # Without these, a legacy file gives only its first array of each kind.
        lecteur.ReadAllScalarsOn()
        lecteur.ReadAllVectorsOn()
        lecteur.ReadAllTensorsOn()
    else:
        lecteur = vtkXMLUnstructuredGridReader()
    messages.observe(lecteur)
    lecteur.SetFileName(chemin)
    lecteur.Update()
    grille = lecteur.GetOutput()
    points, cellules = grille.GetNumberOfPoints(), grille.GetNumberOfCells()
    types = sorted({grille.GetCellType(i) for i in range(cellules)})
    print("%s : %d points, %d cellules, types %s" % (chemin, points, cellules, types))
    donnees_points = tableaux(grille.GetPointData())
    donnees_cellules = tableaux(grille.GetCellData())
    print("  points : %s" % ", ".join("%s:%d" % p for p in donnees_points))
    print("  cellules : %s" % ", ".join("%s:%d" % p for p in donnees_cellules))
    if attendu is None:
        return
    if attendu.points is not None and points != attendu.points:
        fautes.append("%d points, %d attendus" % (points, attendu.points))
    if attendu.cellules is not None and cellules != attendu.cellules:
        fautes.append("%d cellules, %d attendues" % (cellules, attendu.cellules))
    if attendu.types is not None:
        voulus = sorted({int(t) for t in attendu.types.split(",")})
        if types != voulus:
            fautes.append("types %s, %s attendus" % (types, voulus))
    if attendu.donnees_points is not None and donnees_points != paires(attendu.donnees_points):
        fautes.append("tableaux des points %s, %s attendus" % (donnees_points, paires(attendu.donnees_points)))
    if attendu.donnees_cellules is not None and donnees_cellules != paires(attendu.donnees_cellules):
        fautes.append("tableaux des cellules %s, %s attendus" % (donnees_cellules,
                                                                  paires(attendu.donnees_cellules)))
    for plage in attendu.plage or []:
        nom, minimum, maximum = plage.rsplit(":", 2)
        tableau = grille.GetPointData().GetArray(nom) or grille.GetCellData().GetArray(nom)
        if tableau is None:
            fautes.append("tableau %s absent" % nom)
            continue
        # VTK's own range skips the values that are not numbers: every
        # component of every tuple is read here instead. A vector is bounded
        # by its magnitude: any component out of the bounds takes the
        # magnitude out with it, while a component that is zero in theory
        # and a rounding off it in the file leaves the magnitude's exact
        # bounds as they are (its components' own would not be).
        tuples = [[tableau.GetComponent(i, c) for c in range(tableau.GetNumberOfComponents())]
                  for i in range(tableau.GetNumberOfTuples())]
        non_finies = [v for t in tuples for v in t if not math.isfinite(v)]
        if non_finies:
            fautes.append("%s : %d valeur(s) non finie(s) (%r)" % (nom, len(non_finies), non_finies[0]))
            continue
        valeurs = [t[0] if len(t) == 1 else math.sqrt(sum(v * v for v in t)) for t in tuples]
        if not valeurs:
            fautes.append("%s : aucune valeur" % nom)
            continue
        bas, haut = min(valeurs), max(valeurs)
        libelle = nom if tableau.GetNumberOfComponents() == 1 else "|%s|" % nom
        print("  %s dans [%g, %g]" % (libelle, bas, haut))
        if bas != float(minimum) or haut != float(maximum):
            fautes.append("%s dans [%g, %g], [%s, %s] attendu" % (libelle, bas, haut, minimum, maximum))
    verifie_chiffres(grille, attendu, fautes)


def selection(texte):
    """'x=0.5,y=1/6' -> [(0, 0.5), (1, 0.1666...)]; 'tout' -> []."""
    if texte == "tout":
        return []
    conditions = []
    for condition in texte.split(","):
        axe, _, valeur = condition.partition("=")
        if axe not in ("x", "y", "z") or not valeur:
            raise ValueError("selection %s : une condition x=V, y=V ou z=V est attendue" % texte)
        conditions.append(("xyz".index(axe), float(fractions.Fraction(valeur))))
    return conditions


def valeurs_choisies(grille, nom, texte, fautes):
    """The values of the point array nom at the selected points, by point
    (its coordinates); None after a fault."""
    tableau = grille.GetPointData().GetArray(nom)
    if tableau is None:
        fautes.append("tableau des points %s absent" % nom)
        return None
    try:
        conditions = selection(texte)
    except ValueError as erreur:
        fautes.append(str(erreur))
        return None
    parpoint = {}
    for i in range(grille.GetNumberOfPoints()):
        x = grille.GetPoint(i)
        if all(abs(x[axe] - v) <= 1e-6 for axe, v in conditions):
            parpoint.setdefault(x, []).extend(tableau.GetComponent(i, c)
                                              for c in range(tableau.GetNumberOfComponents()))
    if not parpoint:
        fautes.append("%s : aucun point %s" % (nom, texte))
        return None
    non_finies = [v for liste in parpoint.values() for v in liste if not math.isfinite(v)]
    if non_finies:
        fautes.append("%s en %s : %d valeur(s) non finie(s) (%r)" % (nom, texte, len(non_finies), non_finies[0]))
        return None
    return parpoint


def verifie_chiffres(grille, attendu, fautes):
    """The figures a reader checks by hand: values, means and extremes over
    chosen points, and two arrays that must agree."""
    statistiques = (
        ("valeurs", lambda p: (min(v for l in p.values() for v in l), max(v for l in p.values() for v in l))),
        ("moyenne", lambda p: (sum(l[0] for l in p.values()) / len(p),) * 2),
        ("minimum", lambda p: (min(v for l in p.values() for v in l),) * 2),
        ("maximum", lambda p: (max(v for l in p.values() for v in l),) * 2),
    )
    for genre, calcul in statistiques:
        for critere in getattr(attendu, genre) or []:
            nom, texte, minimum, maximum = critere.split(":")
            parpoint = valeurs_choisies(grille, nom, texte, fautes)
            if parpoint is None:
                continue
            bas, haut = calcul(parpoint)
            print("  %s de %s en %s (%d points) : [%.12g, %.12g]" % (genre, nom, texte, len(parpoint), bas, haut))
            if bas < float(minimum) or haut > float(maximum):
                fautes.append("%s de %s en %s : [%.12g, %.12g] hors de [%s, %s]"
                              % (genre, nom, texte, bas, haut, minimum, maximum))
    for critere in attendu.ecart or []:
        a, b, maximum = critere.split(":")
        valeurs_a = valeurs_choisies(grille, a, "tout", fautes)
        valeurs_b = valeurs_choisies(grille, b, "tout", fautes)
        if valeurs_a is None or valeurs_b is None:
            continue
        ecart = max(abs(u - v) for x in valeurs_a for u, v in zip(valeurs_a[x], valeurs_b[x]))
        print("  ecart de %s et %s : %.3g" % (a, b, ecart))
        if ecart > float(maximum):
            fautes.append("%s et %s different de %.3g, au plus %s attendu" % (a, b, ecart, maximum))


def verifie_pieces(chemin, nombre, messages, fautes):
    analyseur = vtkXMLDataParser()
    messages.observe(analyseur)
    analyseur.SetFileName(chemin)
    if not analyseur.Parse():
        fautes.append("index illisible")
        return
    grille = analyseur.GetRootElement().FindNestedElementWithName("PUnstructuredGrid")
    sources = [] if grille is None else [grille.GetNestedElement(i).GetAttribute("Source")
                                         for i in range(grille.GetNumberOfNestedElements())
                                         if grille.GetNestedElement(i).GetName() == "Piece"]
    dossier = os.path.dirname(chemin)
    propres = {}
    autres = []
    for piece, source in enumerate(sources):
        lecteur = vtkXMLUnstructuredGridReader()
        messages.observe(lecteur)
        lecteur.SetFileName(os.path.join(dossier, source))
        lecteur.Update()
        sortie = lecteur.GetOutput()
        partitions = sortie.GetPointData().GetArray("PartitionN")
        numeros = sortie.GetPointData().GetArray("NumeroN")
        if partitions is None or numeros is None:
            fautes.append("%s sans PartitionN ou NumeroN" % source)
            continue
        siens = 0
        for i in range(sortie.GetNumberOfPoints()):
            cle = (int(partitions.GetValue(i)), int(numeros.GetValue(i)))
            if cle[0] == piece:
                siens += 1
                if i >= siens or cle[1] != siens:
                    fautes.append("%s : le point propre %d est le %d-ieme, numero %d" % (source, i, siens, cle[1]))
                propres[cle] = sortie.GetPoint(i)
            else:
                autres.append((source, i, cle, sortie.GetPoint(i)))
        print("  %s : %d points dont %d propres, %d cellules" % (source, sortie.GetNumberOfPoints(), siens,
                                                               sortie.GetNumberOfCells()))
    if len(propres) != nombre or len(set(propres.values())) != nombre:
        fautes.append("%d points propres (%d distincts), %d attendus" % (len(propres), len(set(propres.values())),
                                                                      nombre))
    for source, i, cle, x in autres:
        if propres.get(cle) != x:
            fautes.append("%s : le point %d (partition %d, numero %d) n'est pas le point de son proprietaire"
                          % (source, i, cle[0], cle[1]))


def verifie_collection(chemin, attendu, messages, fautes):
    analyseur = vtkXMLDataParser()
    messages.observe(analyseur)
    analyseur.SetFileName(chemin)
    if not analyseur.Parse():
        fautes.append("collection illisible")
        return
    racine = analyseur.GetRootElement()
    if racine.GetName() != "VTKFile" or racine.GetAttribute("type") != "Collection":
        fautes.append("pas une collection VTK")
        return
    collection = racine.FindNestedElementWithName("Collection")
    entrees = [] if collection is None else [collection.GetNestedElement(i)
                                             for i in range(collection.GetNumberOfNestedElements())]
    print("%s : %d entrees" % (chemin, len(entrees)))
    if attendu.entrees is not None and len(entrees) != attendu.entrees:
        fautes.append("%d entrees, %d attendues" % (len(entrees), attendu.entrees))
    dossier = os.path.dirname(chemin)
    for entree in entrees:
        fichier = entree.GetAttribute("file")
        print("  temps %s : %s" % (entree.GetAttribute("timestep"), fichier))
        if entree.GetName() != "DataSet" or fichier is None or entree.GetAttribute("timestep") is None:
            fautes.append("entree mal formee")
            continue
        verifie_grille(os.path.join(dossier, fichier), None, messages, fautes)


def main():
    lecture = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    lecture.add_argument("fichier")
    lecture.add_argument("--points", type=int)
    lecture.add_argument("--cellules", type=int)
    lecture.add_argument("--types")
    lecture.add_argument("--donnees-points")
    lecture.add_argument("--donnees-cellules")
    lecture.add_argument("--plage", action="append")
    for genre in ("valeurs", "moyenne", "minimum", "maximum", "ecart"):
        lecture.add_argument("--" + genre, action="append")
    lecture.add_argument("--entrees", type=int)
    lecture.add_argument("--pieces", type=int)
    attendu = lecture.parse_args()

    # An expectation the file's kind has no use for would pass unchecked.
    collection = attendu.fichier.endswith(".pvd")
    propres_collection = {"entrees"}
    hors_sujet = sorted("--" + nom.replace("_", "-") for nom, valeur in vars(attendu).items()
                        if nom != "fichier" and valeur is not None and (nom in propres_collection) != collection)
    if hors_sujet:
        quoi = ("une collection (.pvd) ne prend que --entrees ; verifiez chacune de ses entrees" if collection
                else "seule une collection (.pvd) prend --entrees")
        print("Erreur : %s : %s sans objet : %s" % (attendu.fichier, ", ".join(hors_sujet), quoi))
        return 1
    if not os.path.isfile(attendu.fichier):
        print("Erreur : fichier %s absent" % attendu.fichier)
        return 1
    messages = Messages()
    fautes = []
    if attendu.fichier.endswith(".pvd"):
        verifie_collection(attendu.fichier, attendu, messages, fautes)
    else:
        verifie_grille(attendu.fichier, attendu, messages, fautes)
        if attendu.pieces is not None:
            verifie_pieces(attendu.fichier, attendu.pieces, messages, fautes)
    fautes += ["VTK : " + m for m in messages.tous()]
    for faute in fautes:
        print("Erreur : %s : %s" % (attendu.fichier, faute))
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
