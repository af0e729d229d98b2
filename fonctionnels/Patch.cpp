/*
 * Builds, for one mesh node, the small least-squares system that fits a linear polynomial to
 * values on the surrounding elements, and stores it in result fields. lireDonnees sizes
 * everything; then, per node, fixeCoordonneesNoeud, compteCouches and concateneElements describe
 * the patch, assemblePatch fills A and B, and stockeSysteme reorders and copies them out.
 * assemblePatch owns the loop and calls virtual hooks for the element terms. PatchSPR adds its
 * terms straight into A and B, while PatchREP2 first gathers rows R and b per distinct node, from
 * which the normal equations are formed. These arrays are reused from node to node, so each
 * assembly starts by zeroing them.
 */
#include <petscsys.h>

#include "fonctionnels/Patch.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/ListeEntiers.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

void pasImplementePatch() { std::printf("Pas implemente dans Patch\n"); }

// Layer 1 weighs sqrt(0.1) against layer 0.
const double poidsCouche1 = std::sqrt(0.1);

// Fewer distinct nodes than this in layer 0: the equilibrium path takes
// layer 1 too.
const int seuilNoeudsCouche0 = 12;

// The value is preset, so an absent key yields the default without an error.
int lireEntierPatch(ManagerDeFichier& bloc, const char* cle, int defaut)
{
  int valeur = defaut;
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(valeur, std::string(cle));
  return valeur;
}

// The required "NbChampParametre" and "NbComposantes" (defaut when absent,
// at least 1).
void lireClesCommunes(ManagerDeFichier* bloc, int& nbChampParametre, int& nbComposantes, int defaut)
{
  // Callers dereference the block right after this function, which is valid only because a null
  // block ends the run here.
  if (!bloc || !bloc->existeCle(std::string("NbChampParametre")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
  nbComposantes = lireEntierPatch(*bloc, "NbComposantes", defaut);
  // The system holds (d + 1)^2 ncomp^2 values per node: a count read from
  // the data file is checked before it sizes anything.
  if (nbComposantes < 1 || nbComposantes > 64)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle NbComposantes du patch vaut %d (1 a 64)\n",
                         nbComposantes);
}

} // namespace

RegistreParNom<Patch>& registrePatchs()
{
  // Heap object created at first use and never deleted, so it exists for the earliest registration
  // and is still there at exit.
  static RegistreParNom<Patch>* registre = new RegistreParNom<Patch>();
  return *registre;
}

Patch::Patch(Exemplaire, const char* nomClasse)
{
  // Registered before the derived constructor body runs: the entry may be looked up later, but no
  // virtual call may go through it yet.
  registrePatchs().insere(nomClasse, this);
  if (modeVerbeux) std::printf("Patch : ");
}

Patch::Patch() = default;

Patch::Patch(ManagerDeFichier* bloc) : donnees(bloc) {}

Patch::~Patch() = default;

// Null means no block, no "Type" key, an unregistered name, or a class whose CloneMDF is the base
// one. The new patch has no system until lireDonnees has run.
Patch* Patch::creePatch(ManagerDeFichier* bloc)
{
  if (!bloc || !bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  Patch* prototype = registrePatchs().trouve(type);
  return prototype ? prototype->CloneMDF(bloc) : nullptr;
}

Patch* Patch::CloneMDF(ManagerDeFichier*) const
{
  std::printf("Pas implemente dans Patch!!!\n");
  return nullptr;
}

Patch* Patch::Clone() const
{
  std::printf("Pas implemente dans Patch!!!\n");
  return nullptr;
}

// A class left with this default gets depth 0, for which compteCouches records no element at all.
int Patch::donneProfondeur() const
{
  std::printf("Pas implemente dans Patch !!\n");
  return 0;
}

// The four element hooks do nothing to the system by default. assemblePatch ignores their return
// values, so a class must override the pair that its mode calls: matrix and right-hand side for
// sampling, rows and values for equilibrium.
int Patch::ajouteMatriceElement(int, double)
{
  pasImplementePatch();
  return 0;
}

int Patch::ajouteSecondMembreElement(int, double)
{
  pasImplementePatch();
  return 0;
}

int Patch::ajouteLignesElement(int, double)
{
  pasImplementePatch();
  return 0;
}

int Patch::ajouteValeursElement(int, double)
{
  pasImplementePatch();
  return 0;
}

void Patch::lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc)
{
  lireClesCommunes(bloc, nbChampParametre, nbComposantes, 1);
  degreInterpolation = lireEntierPatch(*bloc, "DegreeInterpolation", 1);
  if (degreInterpolation != 1 && degreInterpolation != 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Desole, pour l'instant, le degree d'interpolation > 2 n'est pas implemente\n"
                         "Merci de le faire ;-)\n");
  // Comes last because the arrays are sized from the component count read above.
  initialise(dimension, nbSommets, nbChampParametre);
}

void Patch::initialise(int dimension, int nbSommets, int nbParametres)
{
  // These bounds limit n to 2 through 4, the same range that lire accepts for a fresh patch.
  if (dimension < 1 || dimension > 3 || nbSommets < 1 || nbSommets > 4)
    ErreurFatale("Erreur : un patch sur des elements de %d sommets en dimension %d\n", nbSommets, dimension);
  d = dimension;
  nv = nbSommets;
  nbChampParametre = nbParametres;
  mesure = 0.0;
  // One coefficient for the constant and one per coordinate: in 3D the basis is (1, x, y, z) and n
  // = 4.
  n = d + 1;
  for (int i = 0; i < 2; ++i) elementsParCouche[i] = noeudsParCouche[i] = 0;
  // Needs n and nbComposantes, both final at this point.
  alloueSysteme();
  const int degre = 1, genre = 1;
  regle.reset(nuv::IntegSimplex::creeIntegSimplex(d, &degre, &genre));
  if (!regle) ErreurFatale("Erreur : pas de regle d'integration de degre 1 en dimension %d pour le patch\n", d);
  // The sample array below and the derived class's gradient tables are sized by this count, so the
  // rule has to exist first.
  npts = regle->donneNbPoints();
  centre.assign(static_cast<std::size_t>(d), 0.0);
  coordonneesNoeud.assign(static_cast<std::size_t>(d), 0.0);
  P.assign(static_cast<std::size_t>(n), 0.0);
  echantillons.assign(static_cast<std::size_t>(npts) * nbComposantes, 0.0);
  if (d == 2)
    nbVoisinsOptimal = 10;
  else if (d == 3)
    nbVoisinsOptimal = 26;
  else
    std::printf("Attention ! On est en 1D ! Il va y avoir un pb avec le nombre de voisins optimaux !!\n");
  // Rows of R are nv wide and enregistreSommets only ever enlarges the arrays. Emptying them here
  // prevents rows laid out for another element type from being reused.
  R.clear();
  b.clear();
}

void Patch::alloueSysteme()
{
  A.assign(static_cast<std::size_t>(tailleMatrice()), 0.0);
  // Same size as A, because reordonneMatrice fills it and then swaps the two.
  travailA.assign(static_cast<std::size_t>(tailleMatrice()), 0.0);
  B.assign(static_cast<std::size_t>(tailleSecondMembre()), 0.0);
}

// Sets values to zero and keeps the sizes, so no allocation happens between nodes.
void Patch::remetAZero()
{
  std::fill(A.begin(), A.end(), 0.0);
  std::fill(B.begin(), B.end(), 0.0);
}

void Patch::ecrire(std::ostream& flux) const
{
  // With max_digits10 significant digits a double read back from the text is the same double. The
  // caller's precision is restored at the end.
  const auto precision = flux.precision(std::numeric_limits<double>::max_digits10);
  flux << "ggg\n" << n << "\n" << nbComposantes << "\n";
  for (double v : B) flux << v << " ";
  flux << "\n" << nbComposantes * nbComposantes << "\n";
  const std::size_t n2 = static_cast<std::size_t>(n) * n;
  // A goes out in its current storage order: component blocks after assemblePatch, full matrix
  // rows once stockeSysteme has reordered it. A line ends after each n * n values; for n = 4 and
  // one component that is a single line of 16.
  for (std::size_t k = 0; k < A.size(); ++k) {
    flux << A[k] << " ";
    if ((k + 1) % n2 == 0) flux << "\n";
  }
  flux.precision(precision);
}

void Patch::lire(std::istream& flux)
{
  std::string mot;
  if (!(flux >> mot)) ErreurFatale("Erreur : Patch::lire : flux vide\n");
  int nLu = 0, composantesLues = 0, blocs = 0;
  // The leading word "ggg" is optional: without it, the first word is itself the basis size.
  if (mot == "ggg") {
    if (!(flux >> nLu)) ErreurFatale("Erreur : Patch::lire : taille de base illisible\n");
  } else {
    try {
      std::size_t fin = 0;
      nLu = std::stoi(mot, &fin);
      // stoi stops at the first character that is not a digit, so "4x" would pass as 4. Comparing
      // the consumed length, 1, with the word length, 2, rejects it through the same handler as a
      // word without digits.
      if (fin != mot.size()) throw std::invalid_argument(mot);
    } catch (const std::exception&) {
      ErreurFatale("Erreur : Patch::lire : taille de base illisible (%s)\n", mot.c_str());
    }
  }
  if (!(flux >> composantesLues)) ErreurFatale("Erreur : Patch::lire : nombre de composantes illisible\n");
  // An initialised patch restores a system of its own shape only; a fresh
  // one takes any shape a patch can have.
  const bool taillesConnues = n > 0;
  // Sizes are checked before alloueSysteme uses them, so a damaged stream cannot request a huge
  // allocation.
  if (taillesConnues ? (nLu != n || composantesLues != nbComposantes)
                     : (nLu < 2 || nLu > 4 || composantesLues < 1 || composantesLues > 64))
    ErreurFatale("Erreur : Patch::lire : systeme de taille de base %d a %d composantes, le patch attend %d et %d\n", nLu,
                 composantesLues, n, nbComposantes);
  // Only the sizes and the system are restored. Dimension, integration rule and work arrays are
  // not in the stream, so a fresh patch still needs lireDonnees before it can assemble.
  n = nLu;
  nbComposantes = composantesLues;
  alloueSysteme();
  for (double& v : B)
    if (!(flux >> v)) ErreurFatale("Erreur : Patch::lire : second membre incomplet\n");
  // The block count is redundant with the component count and serves as a consistency check: 6
  // components must announce 36 blocks.
  if (!(flux >> blocs) || blocs != nbComposantes * nbComposantes)
    ErreurFatale("Erreur : Patch::lire : %d blocs annonces, %d attendus\n", blocs, nbComposantes * nbComposantes);
  for (double& v : A)
    if (!(flux >> v)) ErreurFatale("Erreur : Patch::lire : matrice incomplete\n");
}

void Patch::fixeCoordonneesNoeud(const double* coordonnees, int nombre)
{
  coordonneesNoeud.assign(coordonnees, coordonnees + std::min(nombre, d));
  // Missing coordinates become 0 and surplus ones are cut, so stockeSysteme can read d values
  // without a test.
  coordonneesNoeud.resize(static_cast<std::size_t>(d), 0.0);
}

void Patch::compteCouches(const ListeEntiers* elements, const ListeEntiers* noeuds)
{
  // At most two layers are used, even if a class reports more. Layers beyond the depth are set to
  // 0, which erases the previous node's counts.
  const int p = std::min(donneProfondeur(), 2);
  for (int i = 0; i < 2; ++i) {
    elementsParCouche[i] = i < p ? elements[i].size() : 0;
    // The node lists may be null; the element lists may not, unless the depth is 0.
    noeudsParCouche[i] = i < p && noeuds ? noeuds[i].size() : 0;
  }
}

// Layer 0 comes first, so a position below elementsParCouche[0] identifies a layer 0 element;
// assemblePatch picks its weight that way. Layers {4, 9} and {7} give 4, 9, 7. The lists must be
// those just counted.
void Patch::concateneElements(const ListeEntiers* elements, const ListeEntiers*)
{
  elementsPatch.clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < elementsParCouche[i]; ++j) elementsPatch.push_back(elements[i][j]);
}

void Patch::verifieValeurs(int nbParametres, SimplexChampDefaut** valeurs, int composantes) const
{
  if (nbParametres < 3 || !valeurs[0] || !valeurs[2])
    ErreurFatale("Erreur : un patch lit trois champs parametres (les centres, puis la valeur en position 2), %d "
                 "donnes\n", nbParametres);
  // chargeElement copies d centre coordinates from this set, so a shorter block would be read past
  // its end.
  if (valeurs[0]->donneTailleBloc() < d)
    ErreurFatale("Erreur : le champ des centres du patch a %d composantes, %d attendues\n",
                 valeurs[0]->donneTailleBloc(), d);
  if (valeurs[2]->donneTailleBloc() < composantes)
    ErreurFatale("Erreur : le champ lisse par le patch a %d composantes, %d attendues\n",
                 valeurs[2]->donneTailleBloc(), composantes);
}

// Common part of loading an element, which the derived versions call before filling P. The simplex
// must already hold the element, as its measure is taken here.
void Patch::chargeElement(Simplex* s, int nbParametres, SimplexChampDefaut** valeurs, int)
{
  verifieValeurs(nbParametres, valeurs, 1);
  simplex = s;
  nv = s->getNbNoeuds();
  mesure = s->calculMesure(nullptr);
  // Values of the previous element are wiped so that a derived class which fills only part of
  // these arrays leaves no stale entries.
  std::fill(P.begin(), P.end(), 0.0);
  std::fill(echantillons.begin(), echantillons.end(), 0.0);
  const double* c = valeurs[0]->getValeursNoeud(0);
  std::copy(c, c + d, centre.begin());
  // Points at the caller's set, whose contents change at the next extraction; it is valid for the
  // element being treated only.
  valeursElement = valeurs[2];
}

// Gives each vertex of patch element e a row number, reusing the number when an earlier element
// has already met that node. Vertices 12, 7, 30, 4 get rows 0 to 3; a next element 7, 30, 4, 9
// gets 1, 2, 3 and the new row 4.
void Patch::enregistreSommets(Partitionnement* partitionnement, int e, int element)
{
  const KvPartitionnement::MaillageT& m = *partitionnement->donneMaillage();
  const KvPartitionnement::PairOO<int, int>* sommets = m.donneSommetsElement(element);
  // Local indices run from 1 to own plus ghost nodes, so one extra slot is needed: 100 own and 20
  // ghost nodes require 121 entries. The value -1 means not yet met.
  const std::size_t taille = static_cast<std::size_t>(m.donneNbNoeuds()) + m.nbNoeudsRecouvrement() + 1;
  if (indexLocal.size() < taille) indexLocal.resize(taille, -1);
  for (int i = 0; i < nv; ++i) {
    // Vertices are told apart by their local index: an own node and a ghost
    // that carry the same number on their owners are two nodes.
    const int local = m.numeroLocalNoeud(sommets[i].numero, sommets[i].proc);
    if (local < 0 || static_cast<std::size_t>(local) >= taille)
      ErreurFatale("Erreur : le sommet <%d %d> de l'element %d n'est pas un noeud du maillage\n", sommets[i].numero,
                   sommets[i].proc, element);
    int& k = indexLocal[static_cast<std::size_t>(local)];
    if (k < 0) k = nbNoeudsDistincts++;
    // Four integers per vertex: patch position, local node, vertex rank, row number. Readers
    // compute (e * nv + i) * 4 + 3 directly, so elements must be recorded in the order 0, 1, 2 and
    // so on, without gaps.
    const int entree[4] = {e, local, i, k};
    tableNoeuds.insert(tableNoeuds.end(), entree, entree + 4);
  }
  // Rows and values of the new nodes, zeroed.
  const std::size_t lignes = static_cast<std::size_t>(nbNoeudsDistincts) * nbComposantes;
  // Existing rows keep what earlier elements added, because resize preserves them and zeroes just
  // the new tail. Nothing shrinks, so a later small patch leaves unused zero rows behind the
  // active ones.
  if (b.size() < lignes) {
    b.resize(lignes, 0.0);
    R.resize(lignes * nv, 0.0);
  }
}

void Patch::assemblePatch(Partitionnement* partitionnement, Simplex* s, int nbParametres, Champ_Par** parametres,
                          SimplexChampDefaut** valeurs)
{
  KvPartitionnement::MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : le patch n'a pas de maillage\n");
  if (A.empty()) ErreurFatale("Erreur : le patch n'est pas dimensionne (lireDonnees)\n");
  // Loads patch position e and returns its mesh index. Geometry and field values are refreshed
  // before chargeElement, which derives measure, centre and samples from them.
  auto charge = [&](int e) {
    const int element = elementsPatch[static_cast<std::size_t>(e)];
    m->remplitSimplex(element, s);
    for (int j = 0; j < nbParametres; ++j) parametres[j]->extraitSimplexChamp(element, valeurs[j]);
    chargeElement(s, nbParametres, valeurs, element);
    return element;
  };
  remetAZero();
  const int n0 = elementsParCouche[0], n1 = elementsParCouche[1];

  // Sampling mode uses both layers whatever their size. The weight enters A and B once, so a layer
  // 1 element counts for sqrt(0.1), about 0.32, of a layer 0 element.
  if (mode == Echantillonnage) {
    for (int e = 0; e < n0 + n1; ++e) {
      charge(e);
      const double w = e < n0 ? 1.0 : poidsCouche1;
      ajouteMatriceElement(e, w);
      ajouteSecondMembreElement(e, w);
    }
    return;
  }

  // Clears what the previous node accumulated; rows are reused in place, not reallocated.
  std::fill(R.begin(), R.end(), 0.0);
  std::fill(b.begin(), b.end(), 0.0);
  tableNoeuds.clear();
  tableNoeuds.reserve(static_cast<std::size_t>(n0 + n1) * nv * 4);
  nbNoeudsDistincts = 0;
  auto prend = [&](int e, double w) {
    // charge runs first, as an argument, so nv and the element data are current when the vertices
    // are recorded. The two hooks then look up row numbers in the table just extended.
    enregistreSommets(partitionnement, e, charge(e));
    ajouteLignesElement(e, w);
    ajouteValeursElement(e, w);
  };
  // Layer 0 is finished before the node count is tested, since the count decides whether layer 1
  // is needed: 11 distinct nodes bring it in, 12 do not.
  for (int e = 0; e < n0; ++e) prend(e, 1.0);
  if (nbNoeudsDistincts < seuilNoeudsCouche0)
    for (int e = n0; e < n0 + n1; ++e) prend(e, poidsCouche1);
  // Normal equations of the rows r . a_c = beta of every patch node.
  const std::size_t n2 = static_cast<std::size_t>(n) * n;
  for (int k = 0; k < nbNoeudsDistincts; ++k)
    for (int c = 0; c < nbComposantes; ++c) {
      // Row of node k and component c. Rows are stored nv wide but read over n entries, so this
      // mode needs nv to be at least n, as with tetrahedra, where both are 4.
      const double* r = R.data() + (static_cast<std::size_t>(k) * nbComposantes + c) * nv;
      const double beta = b[static_cast<std::size_t>(k) * nbComposantes + c];
      // Components are fitted independently, so only diagonal blocks are filled; with 6 components
      // these are blocks 0, 7, 14, 21, 28 and 35. The others keep the zeros from remetAZero.
      double* Acc = A.data() + (static_cast<std::size_t>(c) * nbComposantes + c) * n2;
      double* Bc = B.data() + static_cast<std::size_t>(c) * n;
      for (int l = 0; l < n; ++l) {
        // Adds the outer product of the row with itself, and beta times the row to the right-hand
        // side. For r = (1, 2) and beta = 3 the block gains 1, 2, 2, 4 and B gains 3, 6. Squaring
        // also squares the layer weight: a row made of layer 1 terms alone counts for 0.1.
        for (int j = 0; j < n; ++j) Acc[l * n + j] += r[l] * r[j];
        Bc[l] += beta * r[l];
      }
    }
  // The index is left clean for the next patch.
  for (std::size_t t = 1; t < tableNoeuds.size(); t += 4) indexLocal[static_cast<std::size_t>(tableNoeuds[t])] = -1;
}

// Turns the storage by component blocks into one row-major square matrix. With n = 4 and 6
// components, entry (3, 0) of block (1, 2) moves from index 8 * 16 + 12 = 140 to row 7, column 8,
// index 7 * 24 + 8 = 176. With a single component the order does not change.
void Patch::reordonneMatrice()
{
  const int taille = n * nbComposantes;
  const std::size_t n2 = static_cast<std::size_t>(n) * n;
  for (int c = 0; c < nbComposantes; ++c)
    for (int cp = 0; cp < nbComposantes; ++cp) {
      const double* bloc = A.data() + (static_cast<std::size_t>(c) * nbComposantes + cp) * n2;
      for (int l = 0; l < n; ++l)
        for (int j = 0; j < n; ++j)
          travailA[static_cast<std::size_t>(c * n + l) * taille + cp * n + j] = bloc[l * n + j];
    }
  // A is now in the new order, and a second call would scramble it when there are several
  // components. assemblePatch has to refill A between two calls.
  A.swap(travailA);
}

namespace {

// Field k of the result fields, with exactly `composantes` components.
Champ_Par* champResultat(int nbResultats, Champ_Par** resultats, int k, int composantes, const char* message)
{
  // The component count must match exactly, since whole arrays are copied into one entity's entry.
  if (k >= nbResultats || !resultats[k] || resultats[k]->getNbComposantes() != composantes) ErreurFatale("%s", message);
  return resultats[k];
}

} // namespace

// Writes the matrix, the right-hand side and the basis at the node into result fields 0, 1 and 2.
// It must follow assemblePatch exactly once, because it reorders A in place.
void Patch::stockeSysteme(int nbResultats, Champ_Par** resultats, int noeud)
{
  reordonneMatrice();
  const char* message = "Erreur : les champs resultats du patch n'ont pas la taille de son systeme\n";
  Champ_Par* a = champResultat(nbResultats, resultats, 0, tailleMatrice(), message);
  Champ_Par* bb = champResultat(nbResultats, resultats, 1, tailleSecondMembre(), message);
  Champ_Par* e = champResultat(nbResultats, resultats, 2, tailleSecondMembre(), message);
  if (noeud < 0 || noeud >= a->getNbTotal() || noeud >= bb->getNbTotal() || noeud >= e->getNbTotal())
    ErreurFatale("Erreur : le noeud %d n'est pas une entite des champs resultats du patch\n", noeud);
  // The copy writes through the address of component 0, so it relies on an entity's components
  // being contiguous in the field.
  std::copy(A.begin(), A.end(), a->getAdresseValeur(noeud, 0));
  std::copy(B.begin(), B.end(), bb->getAdresseValeur(noeud, 0));
  double* E = e->getAdresseValeur(noeud, 0);
  for (int c = 0; c < nbComposantes; ++c) {
    // One basis vector per component, evaluated at the patch node: its product with the fitted
    // coefficients gives the smoothed value there. In 2D, a node at (0.5, 2) stores (1, 0.5, 2).
    E[c * n] = 1.0;
    for (int j = 1; j <= d; ++j) E[c * n + j] = coordonneesNoeud[static_cast<std::size_t>(j - 1)];
  }
  // The layer counts survive this call while the element array does not, so concateneElements must
  // run again before the next assembly.
  elementsPatch.clear();
}

// The buffer must be exactly one full matrix long; the order is the row-major one left by
// stockeSysteme.
void Patch::RenvoieALoc(Champ_Par** resultats, double* tampon, int nombre, int entite) const
{
  if (nombre != tailleMatrice() || resultats[0]->getNbComposantes() != nombre)
    ErreurFatale("Probleme de dimension dans RenvoieALoc!!!\n");
  const double* v = resultats[0]->getAdresseValeur(entite, 0);
  std::copy(v, v + nombre, tampon);
}

void Patch::RenvoieBLoc(Champ_Par** resultats, double* tampon, int nombre, int entite) const
{
  if (nombre != tailleSecondMembre() || resultats[1]->getNbComposantes() != nombre)
    ErreurFatale("Probleme de dimension dans Renvoie BLoc!!!\n");
  const double* v = resultats[1]->getAdresseValeur(entite, 0);
  std::copy(v, v + nombre, tampon);
}

// Adds where RenvoieALoc copies, so several partial matrices for the same entity accumulate. The
// buffer has to use the same row-major order.
void Patch::AjouteAloc(Champ_Par** resultats, const double* tampon, int nombre, int entite) const
{
  if (nombre != tailleMatrice() || resultats[0]->getNbComposantes() != nombre)
    ErreurFatale("Probleme de dimension dans AjouteAloc!!!\n");
  double* v = resultats[0]->getAdresseValeur(entite, 0);
  for (int i = 0; i < nombre; ++i) v[i] += tampon[i];
}

void Patch::AjouteBloc(Champ_Par** resultats, const double* tampon, int nombre, int entite) const
{
  if (nombre != tailleSecondMembre() || resultats[1]->getNbComposantes() != nombre)
    ErreurFatale("Probleme de dimension dans AjouteBloc !!!\n");
  double* v = resultats[1]->getAdresseValeur(entite, 0);
  for (int i = 0; i < nombre; ++i) v[i] += tampon[i];
}

// --- PatchSPR ------------------------------------------------------------------

PatchSPR::PatchSPR(Exemplaire e) : Patch(e, nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

void PatchSPR::lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc)
{
  // Mode and depth are fixed by the class and not read from the block; only the field and
  // component counts come from it.
  lireClesCommunes(bloc, nbChampParametre, nbComposantes, 1);
  mode = Echantillonnage;
  profondeur = 2;
  initialise(dimension, nbSommets, nbChampParametre);
}

void PatchSPR::chargeElement(Simplex* s, int nbParametres, SimplexChampDefaut** valeurs, int element)
{
  // The base version must run first: it zeroes P and the samples, and provides the centre and the
  // value set used below.
  Patch::chargeElement(s, nbParametres, valeurs, element);
  // The linear basis at the element centre: a 2D centre (0.2, 0.4) gives P = (1, 0.2, 0.4).
  P[0] = 1.0;
  for (int j = 0; j < d; ++j) P[static_cast<std::size_t>(j) + 1] = centre[static_cast<std::size_t>(j)];
  // Kept between elements: assign reuses the room.
  valeurPoint.assign(static_cast<std::size_t>(valeursElement->donneTailleBloc()), 0.0);
  for (int q = 0; q < npts; ++q) {
    // combinaison produces all components of the set, so the buffer spans a whole block although
    // just component 0 is kept as the sample.
    valeursElement->combinaison(regle->donnePoint(q), valeurPoint.data());
    echantillons[static_cast<std::size_t>(q)] = valeurPoint[0];
  }
}

int PatchSPR::ajouteMatriceElement(int, double poids)
{
  // Adds the weighted outer product of P. For P = (1, 0.2, 0.4) and weight 1 the first row gains
  // 1, 0.2, 0.4.
  for (int l = 0; l < n; ++l)
    for (int j = 0; j < n; ++j) A[static_cast<std::size_t>(l) * n + j] += poids * P[l] * P[j];
  return 0;
}

int PatchSPR::ajouteSecondMembreElement(int, double poids)
{
  // The same weight as in the matrix must be used, or the fit would be biased. With P = (1, 0.2,
  // 0.4), weight 1 and a sample of 5, B gains 5, 1, 2.
  for (int q = 0; q < npts; ++q)
    for (int l = 0; l < n; ++l) B[static_cast<std::size_t>(l)] += poids * echantillons[q] * P[l];
  return 0;
}

// --- PatchREP2 -----------------------------------------------------------------

PatchREP2::PatchREP2(Exemplaire e) : Patch(e, nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

void PatchREP2::lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc)
{
  // In 3D the default of 6 lets a block omit "NbComposantes" and still pass the test below.
  lireClesCommunes(bloc, nbChampParametre, nbComposantes, dimension == 2 ? 3 : 6);
  // Its rows read the z-derivative and six tensor components.
  if (dimension != 3 || nbSommets != 4 || nbComposantes != 6)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : PatchREP2 demande des tetraedres en dimension 3 et NbComposantes 6 (dimension %d, "
                         "%d sommets, %d composantes)\n",
                         dimension, nbSommets, nbComposantes);
  mode = Equilibre;
  profondeur = 2;
  initialise(dimension, nbSommets, nbChampParametre);
}

void PatchREP2::initialise(int dimension, int nbSommets, int nbParametres)
{
  // The base call supplies nv, d, npts and the rule on which the tables below depend.
  Patch::initialise(dimension, nbSommets, nbParametres);
  // The P1 basis of the reference simplex: N_0 = 1 - sum xi, N_i = xi_(i-1),
  // evaluated at the rule's barycentric points (lambda_i = N_i).
  fonctionsReference.assign(static_cast<std::size_t>(nv) * npts, 0.0);
  gradientsReference.assign(static_cast<std::size_t>(nv) * d * npts, 0.0);
  gradients.assign(static_cast<std::size_t>(nv) * d * npts, 0.0);
  sigma.assign(static_cast<std::size_t>(nbComposantes), 0.0);
  for (int q = 0; q < npts; ++q) {
    const double* lambda = regle->donnePoint(q);
    for (int i = 0; i < nv; ++i) {
      fonctionsReference[static_cast<std::size_t>(i) * npts + q] = lambda[i];
      // Reference gradients are constant: vertex 0 has -1 in each direction, vertex i has 1 in
      // direction i - 1. In 3D vertex 2 gets (0, 1, 0), and the four vertices sum to zero.
      for (int j = 0; j < d; ++j)
        gradientsReference[(static_cast<std::size_t>(i) * d + j) * npts + q] = i == 0 ? -1.0 : (i - 1 == j ? 1.0 : 0.0);
    }
  }
}

void PatchREP2::chargeElement(Simplex* s, int nbParametres, SimplexChampDefaut** valeurs, int element)
{
  // Asks for all the components, whereas the base version checks for one; sigma is copied from
  // this set further down.
  verifieValeurs(nbParametres, valeurs, nbComposantes);
  Patch::chargeElement(s, nbParametres, valeurs, element);
  // Must precede the gradient loop, which reads the inverse Jacobian rows through
  // getLigneGradient.
  s->calculJacobienInverse();
  for (int q = 0; q < npts; ++q)
    for (int i = 0; i < nv; ++i)
      for (int k = 0; k < d; ++k) {
        double g = 0.0;
        // Chain rule: the derivative along x_k sums the reference derivatives times row j, entry
        // k, of the inverse Jacobian. Vertex 1 thus receives row 0, and vertex 0 minus the sum of
        // the three rows.
        for (int j = 0; j < d; ++j)
          g += gradientsReference[(static_cast<std::size_t>(i) * d + j) * npts + q] * s->getLigneGradient(j)[k];
        gradients[(static_cast<std::size_t>(i) * d + k) * npts + q] = g;
      }
  // A single set of six values, from node slot 0, stands for the whole element.
  const double* v = valeursElement->getValeursNoeud(0);
  std::copy(v, v + nbComposantes, sigma.begin());
  P[0] = 1.0;
  for (int j = 0; j < d; ++j) P[static_cast<std::size_t>(j) + 1] = centre[static_cast<std::size_t>(j)];
}

double PatchREP2::poidsComposante(int i, int c) const
{
  // The rule's single point.
  auto g = [&](int k) { return gradients[(static_cast<std::size_t>(i) * d + k) * npts]; };
  // Components 0 to 2 are the diagonal ones, then xy, yz and xz, which take the mean of the two
  // derivatives involved. A gradient (2, 4, 6) gives the weights 2, 4, 6, 3, 5, 4. The order must
  // match that of sigma.
  switch (c) {
  case 0: return g(0);
  case 1: return g(1);
  case 2: return g(2);
  case 3: return 0.5 * (g(0) + g(1));
  case 4: return 0.5 * (g(1) + g(2));
  default: return 0.5 * (g(0) + g(2));
  }
}

// Spreads the element over the rows of its vertices: each row gains the basis at the centre times
// gradient weight, measure and layer weight. Elements sharing a node add into the same row.
// enregistreSommets must already have recorded position e.
int PatchREP2::ajouteLignesElement(int e, double poids)
{
  for (int i = 0; i < nv; ++i) {
    const int k = tableNoeuds[(static_cast<std::size_t>(e) * nv + i) * 4 + 3];
    for (int c = 0; c < nbComposantes; ++c) {
      double* r = R.data() + (static_cast<std::size_t>(k) * nbComposantes + c) * nv;
      const double t = poidsComposante(i, c) * mesure * poids;
      // P has n entries and the loop runs to nv; lireDonnees guarantees that both are 4.
      for (int j = 0; j < nv; ++j) r[j] += P[static_cast<std::size_t>(j)] * t;
    }
  }
  return 0;
}

// Uses the same factor as ajouteLignesElement, so each equation asks the fitted polynomial to
// reproduce the nodal sum of the element values. If sigma equals s in every element, b is s times
// the first row entry, and the coefficients (s, 0, 0, 0) satisfy all the rows.
int PatchREP2::ajouteValeursElement(int e, double poids)
{
  for (int i = 0; i < nv; ++i) {
    const int k = tableNoeuds[(static_cast<std::size_t>(e) * nv + i) * 4 + 3];
    for (int c = 0; c < nbComposantes; ++c)
      b[static_cast<std::size_t>(k) * nbComposantes + c] += sigma[static_cast<std::size_t>(c)] *
                                                             poidsComposante(i, c) * mesure * poids;
  }
  return 0;
}

// The new object is reachable through the registry, where the base constructor placed it under its
// class name.
void enregistrePatchREP2() { new PatchREP2(exemplaire); }
void enregistrePatchSPR() { new PatchSPR(exemplaire); }
