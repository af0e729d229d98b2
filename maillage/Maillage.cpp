#include "maillage/Maillage.h"

#include "maillage/LectureMaillageTexte.h"
#include "maillage/TableHachageFaces.h"
#include "maillage/Tri.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/LectureFlux.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <istream>
#include <limits>
#include <string>

namespace {

// Local faces of the reference element: face k is opposite local vertex k.
const int facesLocalesTetraedre[] = {1, 2, 3, 0, 3, 2, 0, 1, 3, 0, 2, 1};
const int facesLocalesTriangle[] = {2, 1, 0, 2, 1, 0};
const int facesLocalesSegment[] = {1, 0};

} // namespace

const int* tableFacesLocales(int nbSommets)
{
  switch (nbSommets) {
  case 4: return facesLocalesTetraedre;
  case 3: return facesLocalesTriangle;
  case 2: return facesLocalesSegment;
  default: return nullptr;
  }
}

Maillage::Maillage() = default;

Maillage::Maillage(const std::string& fichier, int /*reference*/)
{
  nom = fichier;
  refuseFichierNonOrdinaire(fichier);
  std::ifstream flux(fichier, std::ios::binary);
  if (!flux) ErreurFatale("Erreur : impossible d'ouvrir le fichier de maillage %s\n", nom.c_str());
  lireMaillage(*this, flux);
  termineConstruction(0);
}

Maillage::Maillage(ManagerDeFichier& bloc, int reference)
{
  std::unique_ptr<std::istream> flux(bloc.ouvreFluxCle("M"));
  const char* fichier = bloc.donneFichierCle("M");
  nom = fichier ? fichier : "";
  if (!*flux) ErreurFatale("Erreur : impossible d'ouvrir le fichier de maillage %s\n", nom.c_str());
  lireMaillage(*this, *flux);
  bloc.fermeFlux("M", flux.release());
  termineConstruction(reference);
}

Maillage::Maillage(int nbNoeudsDonne, int dimensionDonnee, int nbElementsDonne, int nbSommetsDonne)
{
  fixeNbNoeuds(std::max(nbNoeudsDonne, 0));
  fixeDimension(std::max(dimensionDonnee, 0));
  fixeNbElements(std::max(nbElementsDonne, 0));
  fixeNbSommets(std::max(nbSommetsDonne, 0));
  alloueBaseX();
  alloueBaseT();
  std::fill(BaseX.get(), BaseX.get() + tailleX(), sentinelle());
  std::fill(BaseT.get(), BaseT.get() + tailleT(), 0);
  copieTableVersVue();
  initFacesLocales();
}

Maillage::Maillage(int nbNoeudsDonne, int dimensionDonnee, int nbElementsDonne, int nbSommetsDonne,
                   int /*nbFaces*/, const int* connectivite, const double* coordonnees)
  : Maillage(nbNoeudsDonne, dimensionDonnee, nbElementsDonne, nbSommetsDonne)
{
  std::copy(connectivite + nbColonnes, connectivite + nbColonnes + tailleT(), BaseT.get());
  std::copy(coordonnees, coordonnees + tailleX() - dimensionTable, BaseX.get() + dimensionTable);
  compteElementsDeReference(0);
  compteNoeudsFrontiere();
}

Maillage::~Maillage() = default;

void Maillage::termineConstruction(int reference)
{
  compteElementsDeReference(reference);
  compteNoeudsFrontiere();
  initFacesLocales();
}

void Maillage::lireMaillage(Maillage& m, std::istream& flux)
{
  LectureMaillageTexte lecture(flux, m.nom);
  lecture.litEnTete();

  m.nbNoeudsTable = lecture.nbNoeuds;
  m.dimensionTable = lecture.dimension;
  m.nbElementsTable = lecture.nbLignes;
  m.nbColonnes = lecture.nbColonnes;

  if (!m.alloueTableX()) ErreurFatale("Erreur allocation sur BaseX, nombre de noeuds = %d\n", lecture.nbNoeuds);
  double* x = m.BaseX.get();
  std::fill(x, x + lecture.dimension, sentinelle());
  lecture.litCoordonnees(x + lecture.dimension);

  if (!m.alloueTableT()) ErreurFatale("Erreur allocation sur BaseT, nombre d'elements = %d\n", lecture.nbLignes);
  int* t = m.BaseT.get();
  for (int e = 0; e < lecture.nbLignes; ++e)
    lecture.litLigne(e, t + static_cast<std::ptrdiff_t>(e) * lecture.nbColonnes);
  lecture.signaleReorientations();
  // The same node checks as the distributed reader: a file is accepted or
  // refused, and named, alike by either.
  lecture.verifieNoeuds();

  m.copieTableVersVue();
  m.nbFacesFrontiere = 0;
}

void Maillage::initFacesLocales()
{
  facesLocales.clear();
  switch (nbSommets) {
  case 4: facesLocales.assign(std::begin(facesLocalesTetraedre), std::end(facesLocalesTetraedre)); break;
  case 3: facesLocales.assign(std::begin(facesLocalesTriangle), std::end(facesLocalesTriangle)); break;
  case 2: facesLocales.assign(std::begin(facesLocalesSegment), std::end(facesLocalesSegment)); break;
  default: break;
  }
}

void Maillage::noeudsFace(int f, int e, int* noeuds) const
{
  const int* ligne = donneT(e);
  const int* locaux = facesLocales.data() + f * (nbSommets - 1);
  for (int i = 0; i < nbSommets - 1; ++i) noeuds[i] = ligne[locaux[i]];
}

void Maillage::libereTablesDeVue()
{
  libereTables();
  initFacesLocales();
  libereTdeT();
}

void Maillage::vueComplete(int reference)
{
  nbElements = nbElementsTable;
  vueT = BaseT.get();
  nbSommets = nbColonnes;
  if (nbFacesFrontiere == 0) compteElementsDeReference(reference);
  libereTablesDeVue();
  compteNoeudsFrontiere();
}

void Maillage::vueVolumique(int reference)
{
  // Always taken from the whole table, so that a repeated call cannot hide
  // the faces twice.
  nbElements = nbElementsTable;
  vueT = BaseT.get();
  nbSommets = nbColonnes;
  SimpletPlus::vueVolumique(reference);
  libereTablesDeVue();
}

void Maillage::vueFrontiere()
{
  nbElements = nbElementsTable;
  vueT = BaseT.get();
  nbSommets = nbColonnes;
  if (nbFacesFrontiere == 0) compteElementsDeReference(0);
  vueFaces();
  libereTablesDeVue();
}

void Maillage::oublieFacesFrontiere()
{
  SimpletPlus::oublieFacesFrontiere();
  libereTablesDeVue();
}

void Maillage::retablitTable()
{
  SimpletPlus::retablitTable();
  libereTablesDeVue();
}

void Maillage::changeEtat(int etat)
{
  if (etat == donneEtat()) {
    if (!TdeT) construireTdeT();
    return;
  }
  switch (etat) {
  case -1:
    vueComplete(0);
    vueFrontiere();
    break;
  case 1:
    vueComplete(0);
    vueVolumique(0);
    break;
  case 0:
    vueComplete(0);
    break;
  default:
    std::printf("ERREUR : etat simplet impossible");
    std::fflush(stdout);
    return;
  }
  construireTdeT();
}

namespace {

// Values of the ascending list courant also present in the ascending list
// autre, written to sortie (which may be courant itself). A long list is
// searched by bisection so that a short list met with a long one (node 0 in
// the whole-table view) costs its own length only; the result is the merge
// walk's.
int intersecteDans(const int* courant, int nbCourant, const int* autre, int nbAutre, int* sortie)
{
  if (nbAutre <= 8 * nbCourant) return intersectionListesDans(nbCourant, courant, nbAutre, autre, sortie);
  int nb = 0;
  const int* debut = autre;
  const int* fin = autre + nbAutre;
  for (int i = 0; i < nbCourant; ++i) {
    debut = std::lower_bound(debut, fin, courant[i]);
    if (debut == fin) break;
    if (*debut == courant[i]) {
      sortie[nb++] = courant[i];
      ++debut;
    }
  }
  return nb;
}

} // namespace

void Maillage::faceTropPortee(const int* noeuds, const int* lignes, int nbLignes) const
{
  std::string texteNoeuds, texteLignes;
  for (int i = 0; i < nbSommets - 1; ++i) texteNoeuds += (i ? " " : "") + std::to_string(noeuds[i]);
  for (int i = 0; i < nbLignes; ++i) texteLignes += (i ? ", " : "") + std::to_string(lignes[i]);
  ErreurFatale("Erreur : maillage %s : la face (%s) est portee par plus de deux lignes (%s) : maillage non "
               "conforme ou ligne repetee\n", nom.c_str(), texteNoeuds.c_str(), texteLignes.c_str());
}

bool Maillage::prepareTdeT()
{
  libereTdeT();
  construireTN();
  if (facesLocales.empty()) initFacesLocales();

  const int nbFaces = nbElements * nbSommets;
  alloueTdeT(nbFaces);
  // A row of one vertex has no face to share.
  if (nbSommets <= 1) {
    std::fill(TdeT.get(), TdeT.get() + nbFaces, -1);
    return false;
  }
  if (facesLocales.empty())
    ErreurFatale("Erreur : maillage %s : pas de table des faces pour %d sommets par ligne\n", nom.c_str(),
                 nbSommets);
  return true;
}

// Faces are hashed on the sum of their nodes into F / 5 buckets; faces of one
// bucket are compared with each other, the last inserted first. A face whose
// nodes are all found in another row's face is matched with it. A face held
// by more than two rows ends the run, unless it holds the closing 0 of
// boundary-face rows (those faces are the edges of the boundary surface,
// which a domain touching itself along an edge shares between four rows):
// there the first face of the bucket keeps the last row it matched.
void Maillage::construireTdeT()
{
  if (!prepareTdeT()) return;
  const int nbFaces = nbElements * nbSommets;
  const int k = nbSommets - 1;

  // Unmatched face s of row r holds -r - 2.
  for (int r = 0; r < nbElements; ++r)
    for (int f = 0; f < nbSommets; ++f) TdeT[r * nbSommets + f] = -r - 2;

  // The nodes of every face, computed once: each face is compared with
  // several others of its bucket.
  std::unique_ptr<int[]> noeuds(new (std::nothrow) int[static_cast<std::size_t>(nbFaces) * k]);
  const int nbCases = std::max(nbFaces / 5, 1);
  TableHachageFaces table;
  if (!noeuds || !table.initialise(nbFaces, nbCases)) {
    libereTdeT();
    return;
  }

  for (int r = 0; r < nbElements; ++r) {
    for (int f = 0; f < nbSommets; ++f) {
      const int face = r * nbSommets + f;
      int* n = noeuds.get() + static_cast<std::ptrdiff_t>(face) * k;
      noeudsFace(f, r, n);
      long long somme = 0;
      for (int i = 0; i < k; ++i) somme += n[i];
      table.insere(static_cast<int>(somme % nbCases), face);
    }
  }

  for (int b = 0; b < nbCases; ++b) {
    const int premiere = table.tete(b);
    if (premiere < 0) continue;
    if (table.entree(premiere).suivant < 0) {
      TdeT[table.entree(premiere).valeur] = -1;
      continue;
    }
    for (int er = premiere; er >= 0; er = table.entree(er).suivant) {
      const int faceR = table.entree(er).valeur;
      if (TdeT[faceR] >= -1) continue;
      const int g = -TdeT[faceR] - 2;
      const int* noeudsA = noeuds.get() + static_cast<std::ptrdiff_t>(faceR) * k;
      int porteuses[3] = {g, -1, -1};
      int nbPorteuses = 1;
      for (int es = table.entree(er).suivant; es >= 0; es = table.entree(es).suivant) {
        const int faceS = table.entree(es).valeur;
        if (TdeT[faceS] >= -1) continue;
        const int l = -TdeT[faceS] - 2;
        if (l == g) continue;
        const int* noeudsB = noeuds.get() + static_cast<std::ptrdiff_t>(faceS) * k;
        int trouves = 0;
        for (int i = 0; i < k; ++i)
          for (int j = 0; j < k; ++j)
            if (noeudsB[i] == noeudsA[j]) {
              ++trouves;
              break;
            }
        if (trouves == k) {
          TdeT[faceR] = l;
          TdeT[faceS] = g;
          if (nbPorteuses < 3) porteuses[nbPorteuses] = l;
          if (++nbPorteuses > 2 && std::find(noeudsA, noeudsA + k, 0) == noeudsA + k)
            faceTropPortee(noeudsA, porteuses, 3);
        }
      }
    }
  }

  for (int s = 0; s < nbFaces; ++s)
    if (TdeT[s] < 0) TdeT[s] = -1;
}

// For each face, the rows around its nodes are intersected, from the node
// with the fewest rows on: the other row left is the neighbour. More than two
// rows end the run, unless the face holds the closing 0 of boundary-face rows
// (see construireTdeT); there the smallest other row is kept.
void Maillage::construireTdeTParNoeuds()
{
  if (!prepareTdeT()) return;
  const int nbFaces = nbElements * nbSommets;

  // Rows around each node, ascending: node n's list is
  // lignes[debuts[n] .. debuts[n + 1] - 1]. A chain visits its slots in
  // decreasing order, so the list is filled from its end and comes out
  // ascending without a sort.
  const int nbFacesParLigne = nbSommets; // faces of a simplex: C(nbSommets, nbSommets - 1)
  const int k = nbSommets - 1;
  std::vector<int> debuts(static_cast<std::size_t>(nbNoeuds) + 2, 0);
  for (int n = 0; n <= nbNoeuds; ++n) debuts[n + 1] = debuts[n] + nbtn[n];
  std::vector<int> lignes(static_cast<std::size_t>(std::max(nbFaces, 1)));
  for (int n = 0; n <= nbNoeuds; ++n) {
    int position = debuts[n + 1];
    for (int s = tNloc[n]; s >= 0; s = tN[s]) lignes[--position] = s / nbSommets;
  }

  std::vector<int> ordre(static_cast<std::size_t>(nbFacesParLigne * k));
  std::vector<int> longueurs(ordre.size());
  std::vector<int> noeuds(ordre.size());
  // One buffer for every intersection, as long as the longest node list.
  int plusLongue = 0;
  for (int n = 0; n <= nbNoeuds; ++n) plusLongue = std::max(plusLongue, nbtn[n]);
  std::vector<int> resultat(static_cast<std::size_t>(std::max(plusLongue, 1)));
  for (int i = 0; i < nbElements; ++i) {
    for (int j = 0; j < nbFacesParLigne; ++j) {
      noeudsFace(j, i, &noeuds[j * k]);
      for (int m = 0; m < k; ++m) {
        ordre[j * k + m] = j * k + m;
        longueurs[j * k + m] = nbtn[noeuds[j * k + m]];
      }
      // The face's nodes from the shortest row list to the longest.
      triRapideEntiers(j * k, j * k + k - 1, longueurs.data(), ordre.data());
    }
    for (int j = 0; j < nbFacesParLigne; ++j) {
      const int premier = noeuds[ordre[j * k]];
      const int* liste = &lignes[debuts[premier]];
      int nb = debuts[premier + 1] - debuts[premier];
      if (k > 1) {
        const int n1 = noeuds[ordre[j * k + 1]];
        nb = intersecteDans(liste, nb, &lignes[debuts[n1]], debuts[n1 + 1] - debuts[n1], resultat.data());
        for (int m = 2; m < k && nb > 0; ++m) {
          const int n = noeuds[ordre[j * k + m]];
          nb = intersecteDans(resultat.data(), nb, &lignes[debuts[n]], debuts[n + 1] - debuts[n], resultat.data());
        }
        liste = resultat.data();
      }
      if (nb > 2 && std::find(&noeuds[j * k], &noeuds[j * k] + k, 0) == &noeuds[j * k] + k)
        faceTropPortee(&noeuds[j * k], liste, std::min(nb, 3));
      int voisin = -1;
      if (nb > 1) voisin = (liste[0] != i) ? liste[0] : liste[1];
      TdeT[i * nbSommets + j] = voisin;
    }
  }
}

void Maillage::alloueTdeT(int nbFaces)
{
  TdeT.reset(new (std::nothrow) int[std::max(nbFaces, 1)]);
  if (!TdeT) ErreurFatale("Erreur : allocation de TdeT impossible, nombre de lignes = %d\n", nbElements);
}

std::unique_ptr<int[]> Maillage::nbVoisinsElements() const
{
  if (!TdeT) ErreurFatale("il faut dans un premier temps appeller construireTdeT()\n");
  std::unique_ptr<int[]> nb(new int[std::max(nbElements, 1)]);
  for (int e = 0; e < nbElements; ++e) {
    nb[e] = 1;
    const int* voisins = donneTdeT(e);
    for (int f = 0; f < nbSommets; ++f)
      if (voisins[f] >= 0 && voisins[f] < nbElements) ++nb[e];
  }
  return nb;
}

void Maillage::ajouteFacesFrontiere()
{
  // The faces are found on the whole table, so that rows already present are
  // kept and no face is appended twice.
  if (donneEtat() == -1 || nbElements < nbElementsTable) vueComplete(0);
  if (!TdeT) construireTdeT();
  if (!TdeT) return;

  const int nbVolumiques = donneNbElementsVolumiques();
  int nbNouvelles = 0;
  for (int e = 0; e < nbVolumiques; ++e)
    for (int f = 0; f < nbSommets; ++f)
      if (donneTdeT(e)[f] == -1) ++nbNouvelles;
  if (nbNouvelles == 0) return;

  const int nbLignes = nbElementsTable + nbNouvelles;
  if (static_cast<long long>(nbLignes) * nbSommets > INT_MAX)
    ErreurFatale("Erreur : maillage %s : trop de faces frontiere a ajouter\n", nom.c_str());
  std::unique_ptr<int[]> table(new (std::nothrow) int[static_cast<std::size_t>(nbLignes) * nbSommets]);
  if (!table) ErreurFatale("Erreur allocation sur BaseT, nombre d'elements = %d\n", nbLignes);
  // Existing rows (volume elements and face rows) keep their place.
  for (int e = 0; e < nbElementsTable; ++e)
    std::copy(donneT(e), donneT(e) + nbSommets, table.get() + static_cast<std::ptrdiff_t>(e) * nbSommets);
  int ligne = nbElementsTable;
  for (int e = 0; e < nbVolumiques; ++e) {
    for (int f = 0; f < nbSommets; ++f) {
      if (donneTdeT(e)[f] != -1) continue;
      int* nouvelle = table.get() + static_cast<std::ptrdiff_t>(ligne) * nbSommets;
      noeudsFace(f, e, nouvelle);
      nouvelle[nbSommets - 1] = 0;
      ++ligne;
    }
  }

  const int nbFacesAvant = nbFacesFrontiere;
  BaseT = std::move(table);
  vueT = BaseT.get();
  nbColonnes = nbSommets;
  nbElements = nbElementsTable = nbLignes;
  nbFacesFrontiere = nbFacesAvant + nbNouvelles;
  libereTables();
  libereTdeT();
  libereElementsDuNoeud();
  compteNoeudsFrontiere();
}

int Maillage::elementDeFace(int f) const
{
  const int nbVolumiques = donneNbElementsVolumiques();
  const int ligne = nbVolumiques + f;
  if (!TdeT || f < 0 || ligne >= nbElements) return -1;
  const int* voisins = donneTdeT(ligne);
  for (int i = 0; i < nbSommets; ++i)
    if (voisins[i] >= 0 && voisins[i] < nbVolumiques) return voisins[i];
  return -1;
}

int Maillage::marqueElementsFrontiere(ListeEntiers& marques)
{
  const int nbVolumiques = donneNbElementsVolumiques();
  marques.redimensionne(nbVolumiques);
  if (!TdeT) construireTdeT();
  if (!TdeT) return nbFacesFrontiere;
  for (int e = nbVolumiques; e < nbElements; ++e) {
    const int* voisins = donneTdeT(e);
    for (int i = 0; i < nbSommets; ++i)
      if (voisins[i] >= 0 && voisins[i] < nbVolumiques) marques[voisins[i]] = 1;
  }
  return nbFacesFrontiere;
}
