/*
 * Writes one output as a legacy ASCII VTK unstructured grid: header, points, cells, then the
 * arrays on points and on cells. ecrireChampPar only files each field in a node list or an element
 * list; ecrireDonnees gathers and writes them, all node fields first. This grouping is needed
 * because the arrays of a kind stand together under one heading, which ouvreSection writes at its
 * first use. ecrireMaillage sets nbCellules, which limits the element arrays, so the mesh has to
 * be written before the data.
 */
#include "entreesortie/SortieVtk.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/TypeChampFichier.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

const std::string SortieVtk::type = "SortieVtk";
const std::string SortieVtk::extension = ".vtk";

SortieVtk::SortieVtk(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieVtk::SortieVtk() = default;

SortieVtk::~SortieVtk() = default;

Sortie* SortieVtk::creeSiNom(const std::string& nom) const { return nom == type ? new SortieVtk : nullptr; }
const std::string& SortieVtk::donneExtension() const { return extension; }
const std::string& SortieVtk::donneType() const { return type; }

int SortieVtk::fermer()
{
  // The partition fields are owned here and the two lists also point to them, so the three are
  // emptied together. This has to wait until ecrireDonnees has gathered them.
  champsPartition.clear();
  champsNoeuds.clear();
  champsElements.clear();
  return Sortie::fermer();
}

int SortieVtk::ecrireEntete()
{
  // The format expects these lines in this order: version, free title, encoding. The file name
  // serves as title.
  if (std::ostream* flux = donneFlux()) *flux << "# vtk DataFile Version 2.0\n" << nomFichier << "\nASCII\n";
  return 1;
}

int SortieVtk::ecrireMaillage(Maillage* maillage)
{
  std::ostream* flux = donneFlux();
  if (!flux || !maillage) return 0;
  std::ostream& f = *flux;
  const int n = maillage->donneNbNoeuds(), d = std::min(maillage->donneDimension(), 3);
  // A mesh without element is written as one vertex cell per node.
  const vtu::Cellules cellules = vtu::decritCellules(*maillage);
  // A point cloud does get cells in the file, but counts as 0 here: ecrireDonnees reads that 0 as
  // the sign to leave out the element fields.
  nbCellules = cellules.nuage ? 0 : cellules.nbCellules;
  f << "DATASET UNSTRUCTURED_GRID\nPOINTS " << n << " float\n";
  // VTK numbers points from 0 by their order in the file, so mesh node k becomes point k - 1. The
  // cell rows below are written as sommetsCellule fills them, with no shift here.
  for (int k = 1; k <= n; ++k) {
    const double* x = maillage->donneX(k);
    for (int j = 0; j < d; ++j) f << x[j] << ' ';
    for (int j = d; j < 3; ++j) f << "0.0 ";
    f << '\n';
  }
  const int m = cellules.sommetsParCellule;
  // The second number is the count of integers in the section, m vertices plus the leading m for
  // each cell: 10 tetrahedra give 10 * 5 = 50. The product is taken in long long as it can exceed
  // an int before the cell count does.
  f << "\nCELLS " << cellules.nbCellules << ' ' << static_cast<long long>(cellules.nbCellules) * (m + 1) << '\n';
  std::vector<int> sommets(static_cast<std::size_t>(std::max(m, 1)));
  for (int k = 0; k < cellules.nbCellules; ++k) {
    vtu::sommetsCellule(*maillage, cellules, k, sommets.data());
    f << m << ' ';
    for (int s : sommets) f << s << ' ';
    f << '\n';
  }
  f << "\nCELL_TYPES " << cellules.nbCellules << '\n';
  // The mesh has a single cell type, yet the format wants one entry per cell.
  for (int k = 0; k < cellules.nbCellules; ++k) f << cellules.type << '\n';
  f << '\n';
  return 1;
}

int SortieVtk::ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation)
{
  ecrireMaillageDe(partitionnement);
  // Kept until fermer: they are gathered with the other fields in
  // ecrireDonnees, at the head of their sections.
  champsPartition = creeChampsPartition(partitionnement, partition, numerotation);
  for (auto& champ : champsPartition) ecrireChampPar(champ.get());
  return 1;
}

int SortieVtk::ecrireChampPar(Champ_Par* champ)
{
  if (!champ) return 0;
  // Only the pointer is kept, so a field must stay alive until ecrireDonnees has gathered it.
  switch (typeChampFichier(champ->getType())) {
    case TypeChampFichier::P1Scalaire:
    case TypeChampFichier::P1Vecteur:
    case TypeChampFichier::P1Tenseur:
    case TypeChampFichier::P1TenseurSym: champsNoeuds.push_back(champ); break;
    case TypeChampFichier::P0Scalaire:
    case TypeChampFichier::P0Vecteur:
    case TypeChampFichier::P0Tenseur:
    case TypeChampFichier::P0TenseurSym: champsElements.push_back(champ); break;
    // Constant fields enter neither list, so ecrireDonnees does not see them; the base's own
    // handlers are called instead, without the field.
    case TypeChampFichier::P0CScalaire: Sortie::ecrireP0CScalaire(nullptr); break;
    case TypeChampFichier::P0CVecteur: Sortie::ecrireP0CVecteur(nullptr); break;
    case TypeChampFichier::Aucun: break;
  }
  return 0;
}

int SortieVtk::ecrireDonnees()
{
  // Every process runs the gathers, in list order; the master writes.
  for (const std::vector<Champ_Par*>* liste : {&champsNoeuds, &champsElements})
    for (Champ_Par* champ : *liste) {
      // Gathered before the master test, since every process must take part. The result is freed
      // at the end of each turn, so one gathered field is held at a time.
      std::unique_ptr<Champ> rassemble(rassembleChamp(champ));
      // Cleared after every gather and before any skip, so the flag is 0 on every process when
      // ecrireChamp runs and when the next field is gathered.
      estTenseurSymetrique = 0;
      if (!rassemble || !estProcesseurMaitre()) continue;
      // A point cloud's cells are its points: no element array fits them.
      if (liste == &champsElements && nbCellules == 0)
        std::printf("Attention : le champ %s est omis de %s%s : le maillage n'a pas d'element\n", champ->donneNom(),
                    nomFichier.c_str(), extension.c_str());
      else
        ecrireChamp(rassemble.get());
    }
  return 1;
}

SortieVtk::Entites SortieVtk::ouvreSection(const Champ& champ, bool noeuds)
{
  // The stream is used without a test: the callers return first when there is none.
  std::ostream& f = *donneFlux();
  if (noeuds) {
    // Only the first node field writes the heading; a second POINT_DATA line would start a new
    // section. The returned range starts at 1 because entity 0 is no node.
    if (!sectionPoints) f << "POINT_DATA " << champ.getNbEntites() << '\n';
    sectionPoints = true;
    return {1, champ.getNbEntites()};
  }
  const int elements = champ.getNbEntitesMaillage();
  // The heading's count and the number of rows written must agree, so both come from nombre. A
  // field of 120 entities on a mesh of 100 cells gives CELL_DATA 100 and entities 0 to 99.
  const int nombre = nbCellules >= 0 ? std::min(elements, nbCellules) : elements;
  if (!sectionCellules) f << "CELL_DATA " << nombre << '\n';
  sectionCellules = true;
  return {0, nombre};
}

int SortieVtk::ecrireScalaires(Champ* champ, bool noeuds)
{
  if (!donneFlux()) return 1;
  std::ostream& f = *donneFlux();
  const Entites e = ouvreSection(*champ, noeuds);
  // The lookup table line belongs to the SCALARS syntax; "default" names the reader's built-in
  // table.
  f << "SCALARS " << champ->getNom() << " float " << champ->getNbComposantes() << "\nLOOKUP_TABLE default \n";
  for (int i = e.premier; i < e.premier + e.nombre; ++i) f << champ->getValeursEntite(i)[0] << '\n';
  if (noeuds) f << '\n';
  return 1;
}

int SortieVtk::ecrireVecteurs(Champ* champ, bool noeuds)
{
  if (!donneFlux()) return 1;
  std::ostream& f = *donneFlux();
  const Entites e = ouvreSection(*champ, noeuds);
  // A VECTORS entry is always three values: (4, 5) is completed to "4 5 0.0", and components past
  // the third are left out.
  const int ecrits = std::min(champ->getNbComposantes(), 3);
  f << "VECTORS " << champ->getNom() << " float \n";
  for (int i = e.premier; i < e.premier + e.nombre; ++i) {
    const double* v = champ->getValeursEntite(i);
    for (int j = 0; j < ecrits; ++j) f << v[j] << ' ';
    for (int j = ecrits; j < 3; ++j) f << "0.0 ";
    f << '\n';
  }
  f << '\n';
  return 1;
}

int SortieVtk::ecrireTenseurs(Champ* champ, bool noeuds, bool symetrique)
{
  if (!donneFlux()) return 1;
  const int c = champ->getNbComposantes();
  const int* places = vtu::composantesTenseurEcrites(c, symetrique);
  // Tested before ouvreSection, so a refused tensor leaves no trace in the file: no heading
  // without an array, and the next field of the section still writes the heading if none came
  // before.
  if (!places) {
    std::printf("Attention : le champ %s (%s, %d composantes) n'est pas ecrit dans %s%s : nombre de composantes "
                "inattendu pour un tenseur\n",
                champ->getNom(), champ->getType(), c, nomFichier.c_str(), extension.c_str());
    return 0;
  }
  std::ostream& f = *donneFlux();
  const Entites e = ouvreSection(*champ, noeuds);
  f << "TENSORS " << champ->getNom() << " float \n";
  for (int i = e.premier; i < e.premier + e.nombre; ++i) {
    const double* v = champ->getValeursEntite(i);
    // places gives, for each of the nine positions, the component to print, or a negative value
    // for a zero. If places[4] is 3, the fifth number on the line is v[3].
    for (int k = 0; k < 9; ++k) {
      if (places[k] < 0) f << "0.0 ";
      else f << v[places[k]] << ' ';
    }
    f << '\n';
  }
  f << '\n';
  return 1;
}

// A P0 symmetric tensor reaches the writer expanded to a full tensor by the
// gather; one that could not be expanded is taken as the text stores it.
int SortieVtk::ecrireP0Scalaire(Champ* c) { return ecrireScalaires(c, false); }
int SortieVtk::ecrireP0Vecteur(Champ* c) { return ecrireVecteurs(c, false); }
int SortieVtk::ecrireP0Tenseur(Champ* c) { return ecrireTenseurs(c, false, false); }
int SortieVtk::ecrireP0TenseurSym(Champ* c) { return ecrireTenseurs(c, false, false); }
int SortieVtk::ecrireP1Scalaire(Champ* c) { return ecrireScalaires(c, true); }
int SortieVtk::ecrireP1Vecteur(Champ* c) { return ecrireVecteurs(c, true); }
int SortieVtk::ecrireP1Tenseur(Champ* c) { return ecrireTenseurs(c, true, false); }
// The only call with symetrique set: node tensors rely on the place table to spread their stored
// components over nine values.
int SortieVtk::ecrireP1TenseurSym(Champ* c) { return ecrireTenseurs(c, true, true); }

void enregistreSortieVtk()
{
  // A local static, so the prototype is built when registration is asked for and a repeated call
  // adds no second one.
  static SortieVtk prototype(exemplaire);
}
