/*
 * Loads an ASCII VTU file on the master process, first as an index and then piece by piece on
 * demand. Parse walks the lines once to get the counts, the cell shape and the offset of each
 * named array, then checks that they agree with each other and with the file size. Lire reads
 * points and connectivity from the Piece line onward, while the field reads all end in litValeurs,
 * which goes through ouvreTableau to reach its array. All of them depend on what Parse stored, so
 * it must come first.
 */
#include "entreesortie/EntreeVtu.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/LectureVtu.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdio>
#include <limits>

const std::string EntreeVtu::type = "EntreeVtu";
const std::string EntreeVtu::extension = ".vtu";

// Used for the registered prototype; the readers that creeSiNom creates use the default
// constructor and print nothing.
EntreeVtu::EntreeVtu(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreeVtu::EntreeVtu() = default;

EntreeVtu::~EntreeVtu() = default;

// The new object belongs to whoever asked for it; null means the name is another reader's.
Entree* EntreeVtu::creeSiNom(const std::string& nom) const { return nom == type ? new EntreeVtu : nullptr; }
const std::string& EntreeVtu::donneExtension() const { return extension; }
const std::string& EntreeVtu::donneType() const { return type; }

using vtu::apresGuillemet;
using vtu::contient;
using vtu::entierA;

// The mesh flag is ignored: counts are read and checked even when only fields are wanted, since
// the field reads use nbElements.
void EntreeVtu::Parse(int)
{
  if (!estProcesseurMaitre()) return;
  nomsTableaux.clear();
  positionsTableaux.clear();
  nbNoeuds = nbElements = dimension = nbComposantesPoints = nbSommets = 0;
  positionMaillage = 0;
  std::ifstream flux;
  if (!ouvreFichier(flux)) return;
  flux.seekg(0, std::ios::end);
  // Measured at the end of the file, then the stream is rewound for the scan; the checks after the
  // loop use it as their bound.
  tailleFichier = flux.tellg();
  flux.seekg(0);
  const std::string fichier = donneFichier();
  bool noms = false;
  std::string ligne;
  for (std::streamoff position = flux.tellg(); std::getline(flux, ligne); position = flux.tellg()) {
    if (contient(ligne, "NumberOfPoints")) {
      // Values are found by counting quotes: in NumberOfPoints="8" NumberOfCells="5", the first
      // quote precedes 8 and the third precedes 5. The attributes must keep this order.
      const long long n = entierA(ligne, apresGuillemet(ligne, 1));
      const long long e = entierA(ligne, apresGuillemet(ligne, 3));
      if (n < 0 || e < 0) {
        signaleErreur("Erreur : " + fichier + " : nombres de points et de cellules illisibles : " + ligne + "\n");
        return;
      }
      nbNoeuds = static_cast<int>(n);
      nbElements = static_cast<int>(e);
      // Start of the Piece line, from which Lire skips a fixed three lines to reach the
      // coordinates.
      positionMaillage = position;
    }
    // Only the points' array has a component count and no name, which sets it apart from the
    // fields. The quote search starts at the attribute itself, so quotes earlier in the line do
    // not shift it.
    if (contient(ligne, "NumberOfComponents") && !contient(ligne, "Name")) {
      const long long c = entierA(ligne, apresGuillemet(ligne, 1, ligne.find("NumberOfComponents")));
      if (c < 1 || c > 3) {
        signaleErreur("Erreur : " + fichier + " : nombre de composantes des points illisible : " + ligne + "\n");
        return;
      }
      nbComposantesPoints = static_cast<int>(c);
    }
    if (contient(ligne, "offsets")) {
      // The count is on the next line, so position moves along with ligne and the tests below
      // still see a matching pair.
      position = flux.tellg();
      std::getline(flux, ligne);
      // The first offset is where the first cell ends, hence its vertex count: "3 6 9" gives 3,
      // triangles of dimension 2. That one shape is applied to the whole file.
      const long long m = entierA(ligne, ligne.find_first_not_of(" \t"));
      if (m < 1 || m > 4) {
        signaleErreur("Erreur : " + fichier + " : nombre de sommets par cellule illisible : " + ligne + "\n");
        return;
      }
      nbSommets = static_cast<int>(m);
      dimension = nbSommets - 1;
      // Vertex cells: a point cloud, whose cells are its points. It has no
      // element; its points carry every component written.
      if (nbSommets == 1) {
        nbElements = 0;
        nbSommets = 4;
        // Makes reste zero in Lire, so no coordinate of a point cloud is thrown away.
        dimension = nbComposantesPoints;
      }
    }
    // Never set back to false, so named arrays in later sections are indexed too, while those
    // before this line, such as the connectivity, are not.
    if (contient(ligne, "PointData")) noms = true;
    if (noms && contient(ligne, "Name")) {
      std::string nom;
      if (!vtu::nomTableau(ligne, nom)) {
        signaleErreur("Erreur : " + fichier + " : nom de tableau illisible : " + ligne + "\n");
        return;
      }
      // Name and offset are added together, so an index into one list is valid in the other.
      nomsTableaux.push_back(nom);
      positionsTableaux.push_back(position);
    }
  }
  // Every count sizes a table: each value takes two bytes at least (a digit
  // and a separator), so the file bounds them.
  const std::streamoff valeursPossibles = tailleFichier / 2;
  // Widened before multiplying, so the product is not computed in int. In a 600-byte file at most
  // 300 values fit: 100 points of 3 components pass, 120 do not. The minimum of 1 keeps the bound
  // in force when no component count was found.
  const bool points = static_cast<std::streamoff>(nbNoeuds) * std::max(nbComposantesPoints, 1) <= valeursPossibles;
  const bool elements = static_cast<std::streamoff>(nbElements) * std::max(nbSommets, 1) <= valeursPossibles;
  if (!points || !elements)
    signaleErreur("Erreur : " + fichier + " : " + std::to_string(nbNoeuds) + " points et " +
                  std::to_string(nbElements) + " cellules annonces, plus que le fichier n'en contient\n");
  else if (nbNoeuds > 0 && nbSommets == 0)
    signaleErreur("Erreur : " + fichier + " : fichier incomplet, sans la description des cellules\n");
  else if (nbElements > 0 && (nbSommets < 2 || dimension > nbComposantesPoints))
    signaleErreur("Erreur : " + fichier + " : cellules de " + std::to_string(nbSommets) + " sommets pour des points de " +
                  std::to_string(nbComposantesPoints) + " composantes\n");
  // Cut short after its cells: the arrays after the cut would be said absent.
  else if (!vtu::finitParVTKFile(flux))
    signaleErreur("Erreur : " + fichier + " : fichier incomplet\n");
}

// Fills rows 0 to nbNoeuds and one row per element, in file order, so the mesh must be sized from
// Parse's counts beforehand.
int EntreeVtu::Lire(Maillage* maillage)
{
  std::ifstream flux;
  if (!maillage || !ouvreFichier(flux)) return 0;
  const std::string fichier = donneFichier();
  flux.seekg(positionMaillage);
  std::string ligne;
  // The Piece line, "<Points>", the points' DataArray line.
  for (int i = 0; i < 3; ++i) std::getline(flux, ligne);
  // Triangles with three-component points give d = 2 and reste = 1: x and y are kept, the third
  // value is read and dropped. When there are elements, Parse has refused a dimension above the
  // component count.
  const int d = dimension, reste = nbComposantesPoints - dimension;
  std::fill(maillage->donneX(0), maillage->donneX(0) + d, 0.0);
  double jete = 0.0;
  for (int k = 1; k <= nbNoeuds && flux; ++k) {
    double* x = maillage->donneX(k);
    for (int j = 0; j < d; ++j) flux >> x[j];
    for (int j = 0; j < reste; ++j) flux >> jete;
  }
  if (!flux) {
    signaleErreur("Erreur : " + fichier + " : coordonnees des " + std::to_string(nbNoeuds) +
                  " points incompletes ou illisibles\n");
    return 0;
  }
  // Point clouds stop here, since Parse set their element count to zero.
  if (nbElements == 0) return 1;
  // Up to the connectivity's DataArray line.
  while (std::getline(flux, ligne) && !contient(ligne, "connectivity")) {
  }
  for (int e = 0; e < nbElements && flux; ++e) {
    int* t = maillage->donneT(e);
    for (int j = 0; j < nbSommets; ++j) {
      long long s = -1;
      flux >> s;
      // File indices run from 0 to nbNoeuds - 1; the test comes before the cast and before
      // anything is stored.
      if (!flux || s < 0 || s >= nbNoeuds) {
        signaleErreur("Erreur : " + fichier + " : connectivite de la cellule " + std::to_string(e) +
                      " absente ou hors des " + std::to_string(nbNoeuds) + " points\n");
        return 0;
      }
      // Shifted to the mesh's numbering from 1: a cell "0 4 7" is stored as 1 5 8, matching the
      // rows filled above.
      t[j] = static_cast<int>(s) + 1;
    }
  }
  return 1;
}

bool EntreeVtu::ouvreTableau(const Champ& champ, std::ifstream& flux)
{
  // Tested first, because after a fault the tables may be incomplete.
  if (enErreur()) return false;
  const int i = chercheTableau(champ);
  if (i < 0 || !ouvreFichier(flux)) return false;
  flux.seekg(positionsTableaux[static_cast<std::size_t>(i)]);
  std::string entete;
  std::getline(flux, entete);
  return true;
}

// The single place where field values are read; the other methods only choose the range, the
// values per entity and the mapping.
int EntreeVtu::litValeurs(Champ* champ, Support support, int parEntite, const int* composantes)
{
  std::ifstream flux;
  if (!ouvreTableau(*champ, flux)) return 0;
  // These defaults serve constant fields, which have one block at index 0; the two other supports
  // replace them.
  int premier = 0, nombre = 1;
  // The file holds the elements only: rows a mesh stores after them (its
  // boundary faces) keep their values.
  if (support == Support::Elements)
    nombre = nbElements > 0 ? std::min(champ->getNbEntitesMaillage(), nbElements) : champ->getNbEntitesMaillage();
  else if (support == Support::Noeuds) premier = 1, nombre = champ->getNbEntites();
  double v = 0.0;
  for (int i = premier; i < premier + nombre && flux; ++i) {
    double* bloc = champ->getValeursEntite(i);
    for (int k = 0; k < parEntite && flux; ++k) {
      flux >> v;
      // A dropped value is still extracted, otherwise the next component would receive it.
      if (composantes[k] >= 0) bloc[composantes[k]] = v;
    }
  }
  // The array must hold exactly the field's entities: a short one fails the
  // extraction, a longer one does not end here.
  std::string suite;
  if (flux) flux >> suite;
  // The next word must begin with the closing tag, whose 12 characters are compared. With one
  // value too many, suite holds a number and the read fails.
  if (!flux || suite.compare(0, 12, "</DataArray>") != 0) {
    signaleErreur("Erreur : " + donneFichier() + " : le tableau " + champ->getNom() + " ne contient pas " +
                  std::to_string(nombre) + " x " + std::to_string(parEntite) + " valeurs\n");
    return 0;
  }
  return 1;
}

int EntreeVtu::litVecteur(Champ* champ, Support support)
{
  // Three values per entity in the file; the first C are the field's.
  const int c = champ->getNbComposantes();
  int composantes[3];
  // For a two-component field this gives 0, 1, -1, so the third value of each row is passed over.
  for (int k = 0; k < 3; ++k) composantes[k] = k < c ? k : -1;
  return litValeurs(champ, support, 3, composantes);
}

int EntreeVtu::litTenseur(Champ* champ, Support support, bool symetrique)
{
  // The table sends each of the nine file values to a component, or to none; symmetric and full
  // tensors differ only by this table.
  const int* composantes = vtu::composantesTenseurLues(champ->getNbComposantes(), symetrique);
  // Any other count: the writer left such a field out; it keeps its values.
  if (!composantes) return 1;
  return litValeurs(champ, support, 9, composantes);
}

int EntreeVtu::lireChampP0Scalaire(Champ* champ)
{
  // The only value of each entity goes to component 0.
  static const int un[1] = {0};
  return litValeurs(champ, Support::Elements, 1, un);
}
int EntreeVtu::lireChampP1Scalaire(Champ* champ)
{
  static const int un[1] = {0};
  return litValeurs(champ, Support::Noeuds, 1, un);
}
int EntreeVtu::lireChampP0CScalaire(Champ* champ)
{
  // Same mapping as the other scalars, but a single value is expected in the whole array.
  static const int un[1] = {0};
  return litValeurs(champ, Support::Constant, 1, un);
}
int EntreeVtu::lireChampP0Vecteur(Champ* champ) { return litVecteur(champ, Support::Elements); }
int EntreeVtu::lireChampP1Vecteur(Champ* champ) { return litVecteur(champ, Support::Noeuds); }
int EntreeVtu::lireChampP0CVecteur(Champ* champ) { return litVecteur(champ, Support::Constant); }
// The last argument selects the full or the symmetric mapping; both read nine values per entity.
int EntreeVtu::lireChampP0Tenseur(Champ* champ) { return litTenseur(champ, Support::Elements, false); }
int EntreeVtu::lireChampP1Tenseur(Champ* champ) { return litTenseur(champ, Support::Noeuds, false); }
int EntreeVtu::lireChampP0TenseurSym(Champ* champ) { return litTenseur(champ, Support::Elements, true); }
int EntreeVtu::lireChampP1TenseurSym(Champ* champ) { return litTenseur(champ, Support::Noeuds, true); }

void enregistreEntreeVtu()
{
  // Built at the first call only, and kept until the program ends.
  static EntreeVtu prototype(exemplaire);
}
