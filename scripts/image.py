"""Renders one field of a VTK XML result into a PNG; see image.sh."""
import os
import sys
import xml.etree.ElementTree as ET


def erreur(texte):
    sys.stderr.write("Erreur : image.sh : %s\n" % texte)
    sys.exit(1)


def fichier_de_pvd(chemin):
    """The file of a collection's last entry, relative to the collection."""
    try:
        racine = ET.parse(chemin).getroot()
    except (OSError, ET.ParseError) as e:
        erreur("collection %s illisible (%s)" % (chemin, e))
    entrees = racine.findall("./Collection/DataSet")
    if not entrees:
        erreur("collection %s sans entree" % chemin)
    return os.path.join(os.path.dirname(chemin), entrees[-1].get("file", ""))


def lit(chemin):
    import vtk
    if chemin.endswith(".pvd"):
        chemin = fichier_de_pvd(chemin)
    if not os.path.isfile(chemin):
        erreur("fichier %s introuvable" % chemin)
    if chemin.endswith(".pvtu"):
        lecteur = vtk.vtkXMLPUnstructuredGridReader()
    elif chemin.endswith(".vtu"):
        lecteur = vtk.vtkXMLUnstructuredGridReader()
    else:
        erreur("%s n'est ni un .pvd, ni un .vtu, ni un .pvtu" % chemin)
    lecteur.SetFileName(chemin)
    lecteur.Update()
    grille = lecteur.GetOutput()
    if grille is None or grille.GetNumberOfCells() == 0:
        erreur("%s ne contient aucune cellule" % chemin)
    return chemin, grille


def main():
    if len(sys.argv) not in (4, 5):
        sys.stderr.write("usage: scripts/image.sh RESULTAT.pvd|vtu|pvtu CHAMP SORTIE.png [LARGEURxHAUTEUR]\n")
        sys.exit(2)
    entree, champ, sortie = sys.argv[1:4]
    taille = sys.argv[4] if len(sys.argv) == 5 else "400x300"
    try:
        largeur, hauteur = (int(x) for x in taille.lower().split("x"))
    except ValueError:
        erreur("taille %s illisible (LARGEURxHAUTEUR attendu)" % taille)
    if not (16 <= largeur <= 4096 and 16 <= hauteur <= 4096):
        erreur("taille %s hors de 16..4096" % taille)

    import vtk
    chemin, grille = lit(entree)
    points, cellules = grille.GetPointData(), grille.GetCellData()
    tableau, aux_points = points.GetArray(champ), True
    if tableau is None:
        tableau, aux_points = cellules.GetArray(champ), False
    if tableau is None:
        noms = lambda d: ", ".join(d.GetArrayName(i) for i in range(d.GetNumberOfArrays())) or "aucun"
        erreur("champ %s absent de %s (points : %s ; cellules : %s)" % (champ, chemin, noms(points), noms(cellules)))
    composante = -1 if tableau.GetNumberOfComponents() > 1 else 0
    bas, haut = tableau.GetRange(composante)
    if haut <= bas:
        haut = bas + (abs(bas) * 1e-6 or 1e-6)

    x0, x1, y0, y1, z0, z1 = grille.GetBounds()
    centre = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
    plat = z1 - z0 <= 1e-12 * max(x1 - x0, y1 - y0, 1e-300)
    surface = vtk.vtkDataSetSurfaceFilter()
    if plat:
        surface.SetInputData(grille)
    else:
        # A solid is cut in half by the plane y = centre, whole cells kept:
        # the half y < centre shows its inside on the cut.
        plan = vtk.vtkPlane()
        plan.SetOrigin(*centre)
        plan.SetNormal(0, 1, 0)
        coupe = vtk.vtkExtractGeometry()
        coupe.SetInputData(grille)
        coupe.SetImplicitFunction(plan)
        coupe.ExtractInsideOn()
        coupe.ExtractBoundaryCellsOn()
        surface.SetInputConnection(coupe.GetOutputPort())
    table = vtk.vtkLookupTable()
    table.SetHueRange(0.667, 0.0)
    table.SetVectorModeToMagnitude()
    table.Build()
    projection = vtk.vtkPolyDataMapper()
    projection.SetInputConnection(surface.GetOutputPort())
    if aux_points:
        projection.SetScalarModeToUsePointFieldData()
    else:
        projection.SetScalarModeToUseCellFieldData()
    projection.SelectColorArray(champ)
    projection.SetLookupTable(table)
    projection.SetScalarRange(bas, haut)
    projection.SetColorModeToMapScalars()
    projection.ScalarVisibilityOn()
    projection.InterpolateScalarsBeforeMappingOn()
    acteur = vtk.vtkActor()
    acteur.SetMapper(projection)

    barre = vtk.vtkScalarBarActor()
    barre.SetLookupTable(table)
    barre.SetTitle(champ)
    barre.SetNumberOfLabels(3)
    barre.SetLabelFormat("%.4g")
    barre.SetWidth(0.12)
    barre.SetHeight(0.7)
    barre.SetPosition(0.86, 0.12)
    for texte in (barre.GetTitleTextProperty(), barre.GetLabelTextProperty()):
        texte.SetColor(0, 0, 0)
        texte.SetFontSize(11)
        texte.ItalicOff()
        texte.ShadowOff()
    barre.UnconstrainedFontSizeOn()

    rendu = vtk.vtkRenderer()
    rendu.SetBackground(1, 1, 1)
    rendu.AddActor(acteur)
    rendu.AddActor2D(barre)
    camera = rendu.GetActiveCamera()
    camera.SetFocalPoint(*centre)
    if plat:
        camera.SetPosition(centre[0], centre[1], centre[2] + 1.0)
        camera.SetViewUp(0, 1, 0)
    else:
        # From the side of the cut.
        camera.SetPosition(centre[0] + 1.2, centre[1] + 2.6, centre[2] + 1.3)
        camera.SetViewUp(0, 0, 1)
    rendu.ResetCamera()
    camera.Zoom(1.05)
    # Room on the right for the colour bar.
    camera.SetWindowCenter(0.12, 0.0)

    fenetre = vtk.vtkRenderWindow()
    fenetre.SetOffScreenRendering(1)
    fenetre.AddRenderer(rendu)
    fenetre.SetSize(largeur, hauteur)
    fenetre.Render()
    capture = vtk.vtkWindowToImageFilter()
    capture.SetInput(fenetre)
    capture.ReadFrontBufferOff()
    capture.Update()

    # Written beside the target, then renamed: a failed run leaves the old
    # picture in place.
    dossier = os.path.dirname(os.path.abspath(sortie))
    if not os.path.isdir(dossier):
        erreur("dossier %s introuvable" % dossier)
    temporaire = os.path.join(dossier, ".%s.%d.tmp.png" % (os.path.basename(sortie), os.getpid()))
    ecriture = vtk.vtkPNGWriter()
    ecriture.SetFileName(temporaire)
    ecriture.SetInputConnection(capture.GetOutputPort())
    ecriture.Write()
    if ecriture.GetErrorCode() != 0 or not os.path.isfile(temporaire):
        if os.path.exists(temporaire):
            os.remove(temporaire)
        erreur("ecriture de %s impossible" % sortie)
    os.replace(temporaire, sortie)
    print("%s : %s de %.6g a %.6g (%s)" % (sortie, champ, bas, haut, os.path.basename(chemin)))


if __name__ == "__main__":
    main()
