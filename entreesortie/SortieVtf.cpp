/*
 * Writes the mesh and the gathered fields as numbered text blocks on the master's stream.
 * ecrireMaillage stores the element count that later caps the element results, so it has to run
 * before them. The P0 and P1 entry points all go through ecrireResultat, which writes a results
 * block and the view that refers to it; the constant fields go through ecrireUtilisateur. Separate
 * counters number the results, the scalar views and the vector views. ecrireGeometre adds further
 * meshes under block numbers chosen by the caller, and ecrireGeometres writes the view that lists
 * them.
 */
#include "entreesortie/SortieVtf.h"

#include "champs/sequentiel/Champ.h"
#include "geometrie/GeometreAnalytique.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>

const std::string SortieVtf::type = "SortieVtf";
const std::string SortieVtf::extension = ".vtf";

SortieVtf::SortieVtf(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieVtf::SortieVtf() = default;

SortieVtf::~SortieVtf() = default;

Sortie* SortieVtf::creeSiNom(const std::string& nom) const { return nom == type ? new SortieVtf : nullptr; }
const std::string& SortieVtf::donneExtension() const { return extension; }
const std::string& SortieVtf::donneType() const { return type; }

namespace {

// The element type line of m vertices per element; false for a count VTF
// has no type for.
bool ecrisTypeElements(std::ostream& f, int m)
{
  // The vertex count alone selects the type; the space dimension plays no part.
  switch (m) {
    case 2: f << "%BEAMS\n"; return true;
    case 3: f << "%TRIANGLES\n"; return true;
    case 4: f << "%TETRAHEDRONS\n"; return true;
    default: break;
  }
  std::printf("Le type d'elements est inconnues dans SortieVtf\n");
  return false;
}

// One node line: the d coordinates, then the real 0 up to three.
void ecrisNoeud(std::ostream& f, const double* x, int d)
{
  // A 2D point (1.5, 2) gives "1.5 2 0". The callers limit d to 3, so a line has exactly three
  // values.
  for (int j = 0; j < d; ++j) f << x[j] << ' ';
  for (int j = d; j < 3; ++j) f << 0.0 << ' ';
  f << '\n';
}

}  // namespace

int SortieVtf::ouvrir(const std::string& base)
{
  // The base opening comes first because the precision is set on the stream it provides. With the
  // default six digits, 0.1234567 would be read back as 0.123457.
  Sortie::ouvrir(base);
  // The file is read back: every real with the digits that restore it.
  if (std::ostream* flux = donneFlux()) flux->precision(std::numeric_limits<double>::max_digits10);
  return 0;
}

int SortieVtf::ecrireEntete()
{
  if (std::ostream* flux = donneFlux()) *flux << "*VTF-1.00\n";
  return 1;
}

int SortieVtf::ecrireMaillage(Maillage* maillage)
{
  std::ostream* flux = donneFlux();
  if (!flux || !maillage) return 0;
  std::ostream& f = *flux;
  const int n = maillage->donneNbNoeuds(), d = std::min(maillage->donneDimension(), 3);
  const int e = maillage->donneNbElementsVolumiques(), m = maillage->donneNbSommets();
  f << "*NODES 1\n%NO_ID\n";
  // The block is declared without ids, so a node is known by its position: the loop must run from
  // 1 to n in order for the node numbers in the element rows to match.
  for (int k = 1; k <= n; ++k) ecrisNoeud(f, maillage->donneX(k), d);
  f << "*ELEMENTS 1\n%NODES #1\n";
  ecrisTypeElements(f, m);
  for (int i = 0; i < e; ++i) {
    const int* t = maillage->donneT(i);
    for (int j = 0; j < m; ++j) f << t[j] << ' ';
    f << '\n';
  }
  f << '\n';
  // Kept for ecrireResultat, whose element blocks must not be longer than this one.
  nbElementsEcrits = e;
  return 1;
}

int SortieVtf::ecrireResultat(Champ* champ, bool parNoeud, bool vecteur)
{
  std::ostream* flux = donneFlux();
  if (!flux) return 1;
  std::ostream& f = *flux;
  const int c = champ->getNbComposantes();
  // Element results cover the elements of block 1, whatever rows the mesh
  // stores after them; a vector is three values per entity, as its view
  // shows it (a longer one keeps its first three).
  const int premier = parNoeud ? 1 : 0;
  int nombre = parNoeud ? champ->getNbEntites() : champ->getNbEntitesMaillage();
  // With 100 elements written and a field of 120 entities, only the first 100 values go out. The
  // value -1, before any mesh, sets no cap.
  if (!parNoeud && nbElementsEcrits >= 0) nombre = std::min(nombre, nbElementsEcrits);
  const int k = ++nbResultats;
  f << "*RESULTS " << k << '\n';
  // The loop below makes the same choice, so the dimension declared and the values per line agree:
  // a one-component field sent as a vector gives one value per line, not three.
  f << "%DIMENSION " << (vecteur && c != 1 ? 3 : 1) << '\n';
  f << "%NO_ID\n";
  f << (parNoeud ? "%PER_NODE #1\n" : "%PER_ELEMENT #1\n");
  const int ecrits = std::min(c, 3);
  for (int i = premier; i < premier + nombre; ++i) {
    const double* v = champ->getValeursEntite(i);
    if (!vecteur || c == 1) {
      f << v[0] << '\n';
      continue;
    }
    // Two components (4, 5) give "4 5 0"; six components keep the first three.
    for (int j = 0; j < ecrits; ++j) f << v[j] << ' ';
    for (int j = ecrits; j < 3; ++j) f << 0.0 << ' ';
    f << '\n';
  }
  // View numbers and results numbers drift apart. Scalar, vector, scalar gives results 1, 2, 3 but
  // scalar view 1, vector view 1, scalar view 2; the closing line with k ties each view to its own
  // results block.
  if (vecteur) f << "*GLVIEWVECTOR " << ++nbVuesVecteurs << '\n';
  else f << "*GLVIEWSCALAR " << ++nbVuesScalaires << '\n';
  f << "%NAME \"" << champ->getNom() << "\"\n";
  f << "%DESCRIPTION \"" << champ->getNom() << "\"\n";
  f << k << "\n\n";
  return 1;
}

int SortieVtf::ecrireUtilisateur(Champ* champ)
{
  std::ostream* flux = donneFlux();
  if (!flux) return 1;
  *flux << "*USER \nNom= " << champ->getNom() << '\n';
  // The field lays out its own values here, so the content of a user block follows that method and
  // not this class.
  champ->ecrire(*flux);
  *flux << "\n\n";
  return 1;
}

// In these calls the first flag means per node, the second vector.
int SortieVtf::ecrireP0Scalaire(Champ* c) { return ecrireResultat(c, false, false); }
int SortieVtf::ecrireP0Vecteur(Champ* c) { return ecrireResultat(c, false, true); }
int SortieVtf::ecrireP1Scalaire(Champ* c) { return ecrireResultat(c, true, false); }
int SortieVtf::ecrireP1Vecteur(Champ* c) { return ecrireResultat(c, true, true); }
int SortieVtf::ecrireP0CScalaire(Champ* c) { return ecrireUtilisateur(c); }
int SortieVtf::ecrireP0CVecteur(Champ* c) { return ecrireUtilisateur(c); }

int SortieVtf::ecrireGeometre(Geometre* geometre, int partie)
{
  std::ostream* flux = donneFlux();
  auto* analytique = dynamic_cast<GeometreAnalytique*>(geometre);
  // Each step yields null when the one before did, so the single test on m below covers the whole
  // chain.
  FormeNewDefaut* forme = analytique ? analytique->donneForme() : nullptr;
  Partitionnement* p = forme ? forme->getPartitionnement() : nullptr;
  const KvPartitionnement::MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!flux || !m) return 0;
  std::ostream& f = *flux;
  const int n = m->donneNbNoeuds(), d = std::min(m->donneDimension(), 3), v = m->donneNbSommets();
  // The array is released here on return. Its row 0 is not read, as nodes count from 1.
  const std::unique_ptr<double[]> x(analytique->coordonneesNoeudsTransformees(nullptr));
  f << "*NODES " << partie << "\n%NO_ID\n";
  // The stride is the mesh's full dimension, while d is only the number of coordinates printed. In
  // dimension 2, node 3 starts at value 6.
  for (int k = 1; k <= n; ++k) ecrisNoeud(f, x.get() + static_cast<std::size_t>(k) * m->donneDimension(), d);

  // A row closed by 0, or after the elements, is a boundary face of v - 1
  // vertices. The faces show the shape's surface; a mesh without them is
  // shown by its elements.
  const int lignes = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  const KvPartitionnement::PairOO<int, int>* t = m->connectivite();
  // Node numbers start at 1, which leaves 0 free as a marker. With v = 3, the row (4, 7, 0) is an
  // edge between nodes 4 and 7.
  auto estFace = [&](int e) { return e >= m->nbElementsLocaux() || t[static_cast<std::size_t>(e) * v + v - 1].numero == 0; };
  int faces = 0;
  for (int e = 0; e < lignes; ++e) faces += estFace(e);
  // One type line serves the whole block, so its rows must all have the same vertex count: a
  // tetrahedral mesh with faces is shown as triangles only.
  const int sommets = faces > 0 ? v - 1 : v;
  f << "*ELEMENTS " << partie << "\n%NODES #" << partie << '\n';
  ecrisTypeElements(f, sommets);
  for (int e = 0; e < lignes; ++e) {
    // Keeps the faces when there are any, otherwise the elements, never a mix. Stopping at sommets
    // also leaves out the closing 0 of a face row.
    if (estFace(e) != (faces > 0)) continue;
    for (int j = 0; j < sommets; ++j) f << t[static_cast<std::size_t>(e) * v + j].numero << ' ';
    f << '\n';
  }
  f << '\n';
  return 1;
}

int SortieVtf::ecrireGeometres(const std::vector<int>& parties)
{
  std::ostream* flux = donneFlux();
  if (!flux || parties.empty()) return 1;
  *flux << "*GLVIEWGEOMETRY 1\n%NAME \" Les Maillages\" \n%ELEMENTS\n";
  // Parts 1, 2 and 3 give "1,2,3", with no comma at either end.
  for (std::size_t i = 0; i < parties.size(); ++i) *flux << (i ? "," : "") << parties[i];
  *flux << '\n';
  return 1;
}

void enregistreSortieVtf()
{
  static SortieVtf prototype(exemplaire);
}
