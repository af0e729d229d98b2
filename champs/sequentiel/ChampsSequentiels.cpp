/*
 * Defines the node fields (P1_) and element fields (P0_) on a mesh, and the ChampDefaut helpers
 * they rest on. A constructor first calls placeSurMaillage to fix support, counts and components;
 * a field read from a file then goes through litSurMaillage, which checks the announced counts,
 * allocates and fills. Later operations obtain the mesh through maillagePour, which ends the run
 * if field and mesh disagree. Element-local work copies blocks into a SimplexChampDefaut or adds
 * them to one. The prototypes registered at the end make the classes reachable by type name.
 */
#include "champs/sequentiel/ChampsSequentiels.h"

#include "champs/sequentiel/OutilsChamp.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <vector>

// These names are compared exactly when a field is created, and the word "Scalaire" inside them
// also selects value or norm in the extreme and gap computations. Renaming a type therefore
// changes more than its label.
const Chaine P1_Scalaire::nomType("P1_Scalaire");
const Chaine P1_Vecteur::nomType("P1_Vecteur");
const Chaine P0_Scalaire::nomType("P0_Scalaire");
const Chaine P0_Vecteur::nomType("P0_Vecteur");
const Chaine P0_Tenseur::nomType("P0_Tenseur");
const Chaine P0_Tenseur_Sym::nomType("P0_Tenseur_Sym");

// ---------------------------------------------------------------------------
// What the classes share.

void ChampDefaut::placeSurMaillage(Maillage* m, const char* nomChamp, const char* typeChamp, bool noeuds,
                                   int composantes, bool sansValeurs)
{
  maillage = m;
  fixeNom(nomChamp ? nomChamp : "");
  type = typeChamp;
  // Numbering nodes from 1 lets a node number of the connectivity serve directly as a block index.
  premierIndice = noeuds ? 1 : 0;
  entite = noeuds ? 0 : 1;
  support = noeuds ? 1 : 3;
  nbComposantes = composantes;
  sansStockage = sansValeurs;
  // Without a mesh both counts keep their value, 0 for a newly built field.
  if (m) {
    nbEntites = noeuds ? m->donneNbNoeuds() : m->donneNbElements();
    // For element fields the two counts differ when the mesh has boundary faces: 10 volume
    // elements and 6 faces give nbEntites 16 and nbEntitesMaillage 10. Storage follows the first,
    // extremes and gaps the second.
    nbEntitesMaillage = noeuds ? nbEntites : m->donneNbElementsVolumiques();
  }
  // Comes last because alloue reads the counts, first index and components set above. Without it
  // valeurs stays null until something else allocates.
  if (!sansValeurs) alloue();
}

void ChampDefaut::litSurMaillage(ManagerDeFichier& bloc, const char* cle)
{
  // placeSurMaillage must have run before, since the support, the expected counts and the
  // component count are all taken from what it set.
  if (!maillage) ErreurFatale("Erreur : champ %s : pas de maillage pour ses valeurs\n", cle);
  const bool noeuds = premierIndice == 1;
  const int lignes = noeuds ? maillage->donneNbNoeuds() : maillage->donneNbElements();
  const int volumes = maillage->donneNbElementsVolumiques();
  // Held until the read is done, whatever ends it.
  std::unique_ptr<std::istream> flux(bloc.ouvreFluxCle(std::string(cle)));
  long long n = -1, c = -1;
  *flux >> n >> c;
  if (!*flux) ErreurFatale("Erreur : champ %s : nombre d'entites et de composantes illisible\n", cle);
  // With 16 rows of which 10 are volume elements, an element field accepts 16 or 10 entities and
  // nothing between; a node field accepts its node count alone.
  if (n != lignes && (noeuds || n != volumes)) {
    if (noeuds)
      ErreurFatale("Erreur : champ %s : %lld entites lues pour %d noeuds dans le maillage\n", cle, n, lignes);
    ErreurFatale("Erreur : champ %s : %lld entites lues pour %d lignes (%d elements) dans le maillage\n", cle, n,
                 lignes, volumes);
  }
  // The expected number follows from the class and the mesh dimension, so a vector written with 2
  // components cannot be read on a 3D mesh.
  if (c != nbComposantes)
    ErreurFatale("Erreur : champ %s : %lld composantes lues pour %d attendues\n", cle, c, nbComposantes);
  // The array holds every entity of the mesh before the values come in; the
  // face rows of an element field given on its volume elements stay 0.
  nbEntites = lignes;
  // The reading constructors place the field as one without storage; from here on it has its
  // array.
  sansStockage = false;
  alloue();
  // Points at the first counted block, which is double 3 for a node vector in 3D and double 0 for
  // an element field.
  double* v = valeurs + static_cast<long long>(premierIndice) * nbComposantes;
  // Reads what the key announces, not what the array holds: 10 of 16 rows with 3 components give
  // 30 values, and the last 18 doubles keep the zeros from alloue.
  for (long long k = 0; k < n * c; ++k) *flux >> v[k];
  // A failed read leaves the stream in its failed state, so one test after the loop covers every
  // value.
  if (!*flux) ErreurFatale("Erreur : champ %s : lecture des %lld valeurs\n", cle, n * c);
  // release gives the stream up to fermeFlux, so the unique_ptr does not delete it a second time.
  // A positive result is taken as a key holding fewer values than announced.
  if (bloc.fermeFlux(cle, flux.release()) > 0)
    ErreurFatale("Erreur : champ %s : moins de %lld valeurs dans la cle\n", cle, n * c);
}

Maillage& ChampDefaut::maillagePour(const char* operation) const
{
  // The mesh is tested before anything is asked of it, and each failure names the operation so
  // that the message points to the caller.
  if (!maillage) ErreurFatale("Erreur : %s du champ %s : pas de maillage\n", operation, nom.c_str());
  if (!valeurs) ErreurFatale("Erreur : %s du champ %s : pas de valeurs\n", operation, nom.c_str());
  // In this state the view shows only the boundary faces, so its row numbers would not match the
  // blocks of the field.
  if (maillage->donneEtat() == -1)
    ErreurFatale("Erreur : %s du champ %s : le maillage %s ne montre que ses faces frontiere\n", operation,
                 nom.c_str(), maillage->donneNom().c_str());
  // Compared again at each operation because lire can replace both the entity count and the
  // component count after the field was placed.
  const int attendu = premierIndice == 1 ? maillage->donneNbNoeuds() : maillage->donneNbElements();
  if (nbEntites != attendu || nbComposantes < 1)
    ErreurFatale("Erreur : %s du champ %s : %d entites de %d composantes pour %d dans le maillage\n", operation,
                 nom.c_str(), nbEntites, nbComposantes, attendu);
  return *maillage;
}

void ChampDefaut::verifieChamp(const Champ* c, const char* role, const char* operation, int supportChamp,
                               int nbBlocs, int composantesMin, int composantesMax) const
{
  // Has to come first, as the next test and its message call methods on the field.
  if (!c) ErreurFatale("Erreur : %s du champ %s : pas de champ %s\n", operation, nom.c_str(), role);
  // First index plus count is the number of blocks, block 0 included: 4 nodes from 1 make 5
  // blocks, so an operation that reaches node 4 must ask for nbBlocs 5.
  if (!c->getTableauValeurs() || c->getEntite() != supportChamp ||
      c->getPremierIndice() + c->getNbEntites() < nbBlocs || c->getNbComposantes() < composantesMin ||
      c->getNbComposantes() > composantesMax)
    ErreurFatale("Erreur : %s du champ %s : le champ %s %s (%d entites de %d composantes) ne convient pas\n",
                 operation, nom.c_str(), role, c->getNom(), c->getNbEntites(), c->getNbComposantes());
}

namespace {

void verifieJeu(const SimplexChampDefaut* s, int composantes, int noeuds, const char* operation, const char* nom)
{
  // Whole blocks are copied, so the component count must match exactly. A set with more nodes than
  // needed is accepted, and its extra nodes keep their content.
  if (s->getNbComposantes() != composantes || s->getNbNoeuds() < noeuds)
    ErreurFatale("Erreur : %s du champ %s : jeu de valeurs de %d composantes a %d noeuds, %d composantes a %d "
                 "noeuds attendues\n",
                 operation, nom, s->getNbComposantes(), s->getNbNoeuds(), composantes, noeuds);
}

} // namespace

SimplexChampDefaut* ChampDefaut::extraitBlocElement(int e, SimplexChampDefaut* jeu)
{
  if (!valeurs) ErreurFatale("Erreur : extraitSimplexChamp du champ %s : pas de valeurs\n", nom.c_str());
  // The range covers all the rows held, so the row of a boundary face is valid here as well as a
  // volume element.
  if (e < 0 || e >= nbEntites)
    ErreurFatale("Erreur : extraitSimplexChamp du champ %s : element %d hors de 0..%d\n", nom.c_str(), e,
                 nbEntites - 1);
  // A set passed in is refilled and returned; otherwise a new one is made. Its single node holds
  // the one block of the element.
  if (!jeu) jeu = creeSimplexChamp(0, nbComposantes, 1);
  if (!jeu) return nullptr;
  verifieJeu(jeu, nbComposantes, 1, "extraitSimplexChamp", nom.c_str());
  std::copy(getValeursEntite(e), getValeursEntite(e) + nbComposantes, jeu->getValeursNoeud(0));
  return jeu;
}

SimplexChampDefaut* ChampDefaut::extraitBlocEtendu(int e, SimplexChampDefaut* jeu)
{
  // The neighbours come from the mesh, so this needs the full check, where extraitBlocElement only
  // needs values.
  Maillage& m = maillagePour("extraitSimplexChampEtendu");
  const int M = m.donneNbSommets();
  if (e < 0 || e >= nbEntites)
    ErreurFatale("Erreur : extraitSimplexChampEtendu du champ %s : element %d hors de 0..%d\n", nom.c_str(), e,
                 nbEntites - 1);
  // Position 0 is for the element itself and position j + 1 for its neighbour j, so an element
  // with 4 vertices needs 5 positions.
  if (!jeu) jeu = creeSimplexChampKey1000(nbComposantes, M + 1);
  if (!jeu) return nullptr;
  // A set of another kind is refused even if its component count fits, because the neighbour
  // positions are written below.
  if (std::strcmp(jeu->getGenre().get(), "etendu") != 0 || jeu->getNbComposantes() != nbComposantes)
    ErreurFatale("Erreur : extraitSimplexChampEtendu du champ %s : le jeu de valeurs n'est pas un jeu etendu de %d "
                 "composantes\n",
                 nom.c_str(), nbComposantes);
  std::copy(getValeursEntite(e), getValeursEntite(e) + nbComposantes, jeu->getValeursNoeud(0));
  const int* v = voisinsElement(m, e);
  for (int j = 0; j < M; ++j) {
    // Without a neighbour table every neighbour counts as missing.
    const int r = v ? v[j] : -1;
    double* cible = jeu->getValeursNoeud(j + 1);
    // Neighbours 5, -1 and 2 put block 5 at position 1, zeros at position 2 and block 2 at
    // position 3. The zeros are written explicitly because a reused set may still hold the values
    // of another element.
    if (r >= 0 && r < nbEntites) std::copy(getValeursEntite(r), getValeursEntite(r) + nbComposantes, cible);
    else std::fill(cible, cible + nbComposantes, 0.0);
  }
  return jeu;
}

SimplexChampDefaut* ChampDefaut::extraitBlocsNoeuds(int e, SimplexChampDefaut* jeu)
{
  const Maillage& m = maillagePour("extraitSimplexChamp");
  const int M = m.donneNbSommets();
  // The element is checked against the rows of the mesh view, since nbEntites counts nodes in
  // these classes.
  if (e < 0 || e >= m.donneNbElementsVue())
    ErreurFatale("Erreur : extraitSimplexChamp du champ %s : element %d hors de 0..%d\n", nom.c_str(), e,
                 m.donneNbElementsVue() - 1);
  if (!jeu) jeu = creeSimplexChamp(1, nbComposantes, M);
  if (!jeu) return nullptr;
  verifieJeu(jeu, nbComposantes, M, "extraitSimplexChamp", nom.c_str());
  const int* t = m.donneT(e);
  for (int j = 0; j < M; ++j) {
    // Tested before the copy because the number becomes a block address. The array of a node field
    // runs from block 0 to block nbEntites.
    if (t[j] < 0 || t[j] > nbEntites)
      ErreurFatale("Erreur : extraitSimplexChamp du champ %s : noeud %d de l'element %d hors de 1..%d\n",
                   nom.c_str(), t[j], e, nbEntites);
    std::copy(getValeursEntite(t[j]), getValeursEntite(t[j]) + nbComposantes, jeu->getValeursNoeud(j));
  }
  return jeu;
}

SimplexChampDefaut* ChampDefaut::ajouteBlocs(const int* blocs, int nbPositions, int n, SimplexChampDefaut* jeu) const
{
  // A null set is handed back as null and nothing is added.
  if (!jeu) return nullptr;
  if (n < 0 || n > jeu->getNbComposantes())
    ErreurFatale("Erreur : ajouteAuSimplexChamp du champ %s : largeur %d pour un jeu de %d composantes\n",
                 nom.c_str(), n, jeu->getNbComposantes());
  // A field of c components spread over n entries: each component fills b
  // consecutive entries; a scalar fills all n.
  const int b = std::max(1, n / nbComposantes);
  // With 3 components, n = 6 gives b = 2 and the last entry uses component 5 / 2 = 2, which
  // exists. With n = 7, b is still 2 and the last entry would use component 3, past the block, so
  // the run ends. With n = 2, b is 1 and only the first two components are added.
  if (n > 0 && (n - 1) / b >= nbComposantes)
    ErreurFatale("Erreur : ajouteAuSimplexChamp du champ %s : largeur %d incompatible avec %d composantes\n",
                 nom.c_str(), n, nbComposantes);
  // The shorter of the two lengths is used, so a set with fewer nodes than the element has
  // vertices receives only the first ones.
  const int positions = std::min(nbPositions, jeu->getNbNoeuds());
  for (int i = 0; i < positions; ++i) {
    const double* bloc = getValeursEntite(blocs[i]);
    double* cible = jeu->getValeursNoeud(i);
    // Adds to what the set already holds, so several fields can be summed into it; the caller
    // decides its starting values.
    for (int j = 0; j < n; ++j) cible[j] += bloc[j / b];
  }
  return jeu;
}

namespace {

// Whether a prototype answers the type name (exact comparison).
bool memeType(const char* demande, const Chaine& type) { return demande && std::strcmp(demande, type.getTexte()) == 0; }

// The key's existence, with the message of a missing one.
bool cleExiste(ManagerDeFichier& bloc, const char* cle)
{
  // The null test comes first because building a std::string from a null pointer is undefined.
  if (cle && bloc.existeCle(std::string(cle))) return true;
  std::printf("Probleme le champ %s: n'existe pas !!!", cle ? cle : "");
  return false;
}

// The block numbers of element e's vertices, checked against the node count.
std::vector<int> noeudsElement(const Maillage& m, int e, int nbNoeuds, const char* nom)
{
  if (e < 0 || e >= m.donneNbElementsVue())
    ErreurFatale("Erreur : ajouteAuSimplexChamp du champ %s : element %d hors de 0..%d\n", nom, e,
                 m.donneNbElementsVue() - 1);
  const int* t = m.donneT(e);
  // A copied list lets ajouteBlocs treat nodes and elements alike: it sees block numbers and not
  // where they come from.
  std::vector<int> blocs(t, t + m.donneNbSommets());
  for (int k : blocs)
    if (k < 0 || k > nbNoeuds)
      ErreurFatale("Erreur : ajouteAuSimplexChamp du champ %s : noeud %d de l'element %d hors de 1..%d\n", nom, k,
                   e, nbNoeuds);
  return blocs;
}

// Components of a kind on the mesh: 0 scalar, 1 vector, 2 tensor, 3
// symmetric tensor.
int composantesGenre(const Maillage* m, int genre)
{
  const int d = m ? m->donneDimension() : 0;
  // In 3D the kinds give 1, 3, 9 and 6 components, in 2D 1, 2, 4 and 3. Without a mesh the
  // dimension is 0 and only the scalar keeps a component.
  return genre == 0 ? 1 : genre == 1 ? d : genre == 2 ? d * d : d * (d + 1) / 2;
}

} // namespace

// The base constructor has already put the object in the registry. A prototype has neither mesh
// nor values; its part is to answer the creation methods.
P1_Scalaire::P1_Scalaire(Exemplaire e) : ChampDefaut(e) { type = nomType.getTexte(); }
P1_Vecteur::P1_Vecteur(Exemplaire e) : ChampDefaut(e) { type = nomType.getTexte(); }
P0_Scalaire::P0_Scalaire(Exemplaire e) : ChampDefaut(e)
{
  type = nomType.getTexte();
  // Marks element support by hand, because a prototype does not pass through placeSurMaillage.
  entite = 1;
}
P0_Vecteur::P0_Vecteur(Exemplaire e) : ChampDefaut(e)
{
  type = nomType.getTexte();
  entite = 1;
}
P0_Tenseur::P0_Tenseur(Exemplaire e) : ChampDefaut(e)
{
  type = nomType.getTexte();
  entite = 1;
}
P0_Tenseur_Sym::P0_Tenseur_Sym(Exemplaire e) : ChampDefaut(e)
{
  type = nomType.getTexte();
  entite = 1;
}

P1_Scalaire::P1_Scalaire(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  // The last argument holds back the allocation, which litSurMaillage does once the counts of the
  // key are accepted. The order matters: reading relies on the mesh, support and components set
  // here.
  placeSurMaillage(m, cle, nomType.getTexte(), true, composantesGenre(m, 0), true);
  litSurMaillage(bloc, cle);
}
P1_Vecteur::P1_Vecteur(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  placeSurMaillage(m, cle, nomType.getTexte(), true, composantesGenre(m, 1), true);
  litSurMaillage(bloc, cle);
}
P0_Scalaire::P0_Scalaire(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  placeSurMaillage(m, cle, nomType.getTexte(), false, composantesGenre(m, 0), true);
  litSurMaillage(bloc, cle);
}
P0_Vecteur::P0_Vecteur(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  placeSurMaillage(m, cle, nomType.getTexte(), false, composantesGenre(m, 1), true);
  litSurMaillage(bloc, cle);
}
P0_Tenseur::P0_Tenseur(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  placeSurMaillage(m, cle, nomType.getTexte(), false, composantesGenre(m, 2), true);
  litSurMaillage(bloc, cle);
}
P0_Tenseur_Sym::P0_Tenseur_Sym(Maillage* m, ManagerDeFichier& bloc, const char* cle) : ChampDefaut(false)
{
  placeSurMaillage(m, cle, nomType.getTexte(), false, composantesGenre(m, 3), true);
  litSurMaillage(bloc, cle);
}

P1_Scalaire::P1_Scalaire(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  // With s true the field has its counts but no array, and operations that go through maillagePour
  // end the run until values exist.
  placeSurMaillage(m, n, nomType.getTexte(), true, composantesGenre(m, 0), s);
}
P1_Vecteur::P1_Vecteur(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  placeSurMaillage(m, n, nomType.getTexte(), true, composantesGenre(m, 1), s);
}
P0_Scalaire::P0_Scalaire(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  placeSurMaillage(m, n, nomType.getTexte(), false, composantesGenre(m, 0), s);
}
P0_Vecteur::P0_Vecteur(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  placeSurMaillage(m, n, nomType.getTexte(), false, composantesGenre(m, 1), s);
}
P0_Vecteur::P0_Vecteur(Maillage* m, const char* n, int composantes) : ChampDefaut(false)
{
  // Takes the component count from the caller, at least 1, instead of the mesh dimension, and
  // always allocates. The type of the third argument selects the constructor: 1 asks for one
  // component, while true asks for a field without storage.
  placeSurMaillage(m, n, nomType.getTexte(), false, std::max(composantes, 1), false);
}
P0_Tenseur::P0_Tenseur(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  placeSurMaillage(m, n, nomType.getTexte(), false, composantesGenre(m, 2), s);
}
// The symmetric tensor field always has its array.
P0_Tenseur_Sym::P0_Tenseur_Sym(Maillage* m, const char* n, bool s) : ChampDefaut(s)
{
  // Passing false also overwrites the sansStockage flag that the base constructor took from s.
  placeSurMaillage(m, n, nomType.getTexte(), false, composantesGenre(m, 3), false);
}

// Returning null for another type name is what lets the registry loop go on to the next prototype.
// A field that is returned belongs to the caller.
#define NUV_CREE_VIDE(Classe)                                                                                    \
  Champ* Classe::creeVideSiType(Maillage* m, const char* t, const char* n, bool s) const                         \
  {                                                                                                              \
    return memeType(t, nomType) ? new Classe(m, n, s) : nullptr;                                                 \
  }
// The type is compared before the key is looked up, so a missing key is reported by the matching
// prototype alone and not once per class.
#define NUV_CREE_SI_TYPE(Classe)                                                                                 \
  Champ* Classe::creeSiType(Maillage* m, const char* t, ManagerDeFichier& bloc, const char* cle) const          \
  {                                                                                                              \
    if (!memeType(t, nomType) || !cleExiste(bloc, cle)) return nullptr;                                         \
    return new Classe(m, bloc, cle);                                                                             \
  }

// P1_Vecteur is absent from the second group of expansions because its creeSiType is written out
// below with a message of its own.
NUV_CREE_VIDE(P1_Scalaire)
NUV_CREE_VIDE(P1_Vecteur)
NUV_CREE_VIDE(P0_Scalaire)
NUV_CREE_VIDE(P0_Vecteur)
NUV_CREE_VIDE(P0_Tenseur)
NUV_CREE_VIDE(P0_Tenseur_Sym)
NUV_CREE_SI_TYPE(P1_Scalaire)
NUV_CREE_SI_TYPE(P0_Scalaire)
NUV_CREE_SI_TYPE(P0_Vecteur)
NUV_CREE_SI_TYPE(P0_Tenseur)
NUV_CREE_SI_TYPE(P0_Tenseur_Sym)

Champ* P1_Vecteur::creeSiType(Maillage* m, const char* t, ManagerDeFichier& bloc, const char* cle) const
{
  if (!memeType(t, nomType)) return nullptr;
  if (!cleExiste(bloc, cle)) {
    // cleExiste has already printed its message without an end of line, so this one follows it on
    // the same line and closes it.
    std::printf("Probleme le champ : %s n'existe pas !!!\n", cle ? cle : "");
    return nullptr;
  }
  return new P1_Vecteur(m, bloc, cle);
}

int P1_Scalaire::getNbEntitesSupport() const { return nbEntites; }
int P1_Vecteur::getNbEntitesSupport() const { return nbEntites; }
// Element classes report the volume elements alone, leaving out the boundary face rows that
// nbEntites includes.
int P0_Scalaire::getNbEntitesSupport() const { return nbEntitesMaillage; }
int P0_Vecteur::getNbEntitesSupport() const { return nbEntitesMaillage; }
int P0_Tenseur::getNbEntitesSupport() const { return nbEntitesMaillage; }

// ---------------------------------------------------------------------------
// Values at a point.

namespace {

// The interpolated node blocks at the point (the first `composantes` values
// of each); false for a point in no element.
bool interpoleNoeuds(const Champ& c, const Maillage& m, const double* point, int composantes, double* sortie)
{
  // At least one entry, so that data() gives a usable address even if the mesh reports no columns.
  std::vector<double> lambda(static_cast<std::size_t>(std::max(m.donneNbColonnes(), 1)));
  // The search also fills lambda with the weight of each vertex of the element found, in the order
  // of its connectivity row.
  const int e = m.chercheElement(point, lambda.data());
  if (e < 0) return false;
  const int* t = m.donneT(e);
  // Cleared only once an element is found, so a point outside the mesh leaves the output
  // untouched. The sums below need to start from zero.
  std::fill(sortie, sortie + composantes, 0.0);
  for (int j = 0; j < m.donneNbSommets(); ++j) {
    if (t[j] < 1 || t[j] > c.getNbEntites())
      ErreurFatale("Erreur : valeurAuPoint du champ %s : noeud %d de l'element %d hors de 1..%d\n", c.getNom(),
                   t[j], e, c.getNbEntites());
    const double* bloc = c.getValeursEntite(t[j]);
    // Weights 0.2, 0.3 and 0.5 on node values 10, 20 and 30 give 2 + 6 + 15 = 23.
    for (int i = 0; i < composantes; ++i) sortie[i] += lambda[static_cast<std::size_t>(j)] * bloc[i];
  }
  return true;
}

// The first `composantes` values of the element strictly holding the point.
bool valeurElement(const Champ& c, const Maillage& m, const double* point, int composantes, double* sortie)
{
  const int e = m.chercheElementStrict(point);
  if (e < 0) return false;
  // The block is copied without weights: the field is constant over an element and can jump from
  // one element to the next.
  std::copy(c.getValeursEntite(e), c.getValeursEntite(e) + composantes, sortie);
  return true;
}

} // namespace

double* P1_Scalaire::valeurAuPoint(const double* point, double* sortie)
{
  // Null arguments are answered before maillagePour is called, so they return null even on a field
  // without mesh or values, where that call would end the run.
  if (!point || !sortie) return nullptr;
  return interpoleNoeuds(*this, maillagePour("valeurAuPoint"), point, 1, sortie) ? sortie : nullptr;
}

double* P1_Vecteur::valeurAuPoint(const double* point, double* sortie)
{
  // Tested before the point, so the message appears whenever the output is null, whatever the
  // point is.
  if (!sortie) {
    std::printf(" LaValeur doit etre allouee !! \n");
    return nullptr;
  }
  if (!point) return nullptr;
  return interpoleNoeuds(*this, maillagePour("valeurAuPoint"), point, nbComposantes, sortie) ? sortie : nullptr;
}

double* P0_Scalaire::valeurAuPoint(const double* point, double* sortie)
{
  if (!point || !sortie) return nullptr;
  return valeurElement(*this, maillagePour("valeurAuPoint"), point, 1, sortie) ? sortie : nullptr;
}

double* P0_Vecteur::valeurAuPoint(const double* point, double* sortie)
{
  if (!point || !sortie) return nullptr;
  return valeurElement(*this, maillagePour("valeurAuPoint"), point, nbComposantes, sortie) ? sortie : nullptr;
}

double* P0_Tenseur::valeurAuPoint(const double* point, double* sortie)
{
  if (!point || !sortie) return nullptr;
  return valeurElement(*this, maillagePour("valeurAuPoint"), point, nbComposantes, sortie) ? sortie : nullptr;
}

double* P0_Tenseur_Sym::valeurAuPoint(const double* point, double* sortie)
{
  if (!point || !sortie) return nullptr;
  return valeurElement(*this, maillagePour("valeurAuPoint"), point, 1, sortie) ? sortie : nullptr;
}

// ---------------------------------------------------------------------------
// Values from a plain array: the nodes from 1, the volume elements, or every
// row for the symmetric tensor.

namespace {

void copieDepuis(const Champ& c, const double* source, int premierBloc, int nbBlocs)
{
  // A null source leaves the current values as they are, and is accepted even by a field without
  // an array.
  if (!source) return;
  if (!c.getTableauValeurs()) ErreurFatale("Erreur : setValeurs du champ %s : pas de valeurs\n", c.getNom());
  // The source is packed, without a block 0. For 4 nodes of 3 components, 12 doubles are read and
  // land at doubles 3 to 14, so source[0] belongs to node 1. The caller must supply that many.
  std::copy(source, source + static_cast<long long>(nbBlocs) * c.getNbComposantes(), c.getValeursEntite(premierBloc));
}

} // namespace

void P1_Scalaire::setValeurs(const double* source) { copieDepuis(*this, source, 1, nbEntites); }
void P1_Vecteur::setValeurs(const double* source) { copieDepuis(*this, source, 1, nbEntites); }
void P0_Scalaire::setValeurs(const double* source)
{
  // The smaller count keeps the copy within the rows held, as lire can change nbEntites. The
  // boundary face rows keep their previous values.
  copieDepuis(*this, source, 0, std::min(nbEntitesMaillage, nbEntites));
}
void P0_Vecteur::setValeurs(const double* source)
{
  copieDepuis(*this, source, 0, std::min(nbEntitesMaillage, nbEntites));
}
void P0_Tenseur::setValeurs(const double* source)
{
  copieDepuis(*this, source, 0, std::min(nbEntitesMaillage, nbEntites));
}
// The source must hold every row: with 10 volume elements, 6 faces and 6 components that is 96
// doubles, where the volume elements alone would take 60.
void P0_Tenseur_Sym::setValeurs(const double* source) { copieDepuis(*this, source, 0, nbEntites); }

// ---------------------------------------------------------------------------
// Element-local value sets.

SimplexChampDefaut* P1_Scalaire::extraitSimplexChamp(int e, SimplexChampDefaut* v) { return extraitBlocsNoeuds(e, v); }
SimplexChampDefaut* P1_Vecteur::extraitSimplexChamp(int e, SimplexChampDefaut* v) { return extraitBlocsNoeuds(e, v); }
// Element classes give a single block, whereas the node classes above give one block per vertex of
// the element.
SimplexChampDefaut* P0_Scalaire::extraitSimplexChamp(int e, SimplexChampDefaut* v) { return extraitBlocElement(e, v); }
SimplexChampDefaut* P0_Vecteur::extraitSimplexChamp(int e, SimplexChampDefaut* v) { return extraitBlocElement(e, v); }
SimplexChampDefaut* P0_Tenseur::extraitSimplexChamp(int e, SimplexChampDefaut* v) { return extraitBlocElement(e, v); }
SimplexChampDefaut* P0_Tenseur_Sym::extraitSimplexChamp(int e, SimplexChampDefaut* v)
{
  return extraitBlocElement(e, v);
}

// The extended form exists for element fields only; node classes keep the default body, which
// prints its message and returns null.
SimplexChampDefaut* P0_Scalaire::extraitSimplexChampEtendu(int e, SimplexChampDefaut* v)
{
  return extraitBlocEtendu(e, v);
}
SimplexChampDefaut* P0_Vecteur::extraitSimplexChampEtendu(int e, SimplexChampDefaut* v)
{
  return extraitBlocEtendu(e, v);
}
SimplexChampDefaut* P0_Tenseur::extraitSimplexChampEtendu(int e, SimplexChampDefaut* v)
{
  return extraitBlocEtendu(e, v);
}
SimplexChampDefaut* P0_Tenseur_Sym::extraitSimplexChampEtendu(int e, SimplexChampDefaut* v)
{
  return extraitBlocEtendu(e, v);
}

SimplexChampDefaut* P1_Scalaire::ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* v)
{
  // Returning first means that a null set triggers no check of the mesh or of the element number.
  if (!v) return nullptr;
  const Maillage& m = maillagePour("ajouteAuSimplexChamp");
  // The vertex numbers are checked here because ajouteBlocs uses its block numbers as given.
  const std::vector<int> blocs = noeudsElement(m, e, nbEntites, nom.c_str());
  return ajouteBlocs(blocs.data(), static_cast<int>(blocs.size()), n, v);
}

SimplexChampDefaut* P1_Vecteur::ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* v)
{
  if (!v) return nullptr;
  const Maillage& m = maillagePour("ajouteAuSimplexChamp");
  const std::vector<int> blocs = noeudsElement(m, e, nbEntites, nom.c_str());
  return ajouteBlocs(blocs.data(), static_cast<int>(blocs.size()), n, v);
}

// Element e at each of the first `positions` positions of the set (every
// vertex, or the first only).
#define NUV_AJOUTE_ELEMENT(Classe, premiereSeulement)                                                                    \
  SimplexChampDefaut* Classe::ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* v)                          \
  {                                                                                                              \
    if (!v) return nullptr;                                                                                      \
    const Maillage& m = maillagePour("ajouteAuSimplexChamp");                                                    \
    if (e < 0 || e >= nbEntites)                                                                                 \
      ErreurFatale("Erreur : ajouteAuSimplexChamp du champ %s : element %d hors de 0..%d\n", nom.c_str(), e,    \
                   nbEntites - 1);                                                                               \
    const std::vector<int> blocs(premiereSeulement ? 1 : static_cast<std::size_t>(m.donneNbSommets()), e);                                         \
    return ajouteBlocs(blocs.data(), static_cast<int>(blocs.size()), n, v);                                      \
  }

// With false the block is repeated for every vertex: element 7 of a triangle mesh gives the list
// 7, 7, 7 and its values are added at three positions. With true the list is just 7 and position 0
// alone receives them, which is the case of P0_Vecteur.
NUV_AJOUTE_ELEMENT(P0_Scalaire, false)
NUV_AJOUTE_ELEMENT(P0_Vecteur, true)
NUV_AJOUTE_ELEMENT(P0_Tenseur, false)
NUV_AJOUTE_ELEMENT(P0_Tenseur_Sym, false)

SimplexChampDefaut* P1_Scalaire::nouveauSimplexChamp()
{
  // Asks for the same kind and size as extraitBlocsNoeuds does, so the set can be passed back to
  // extraitSimplexChamp and meet its checks. Without a mesh the node count is 0.
  return creeSimplexChamp(1, nbComposantes, maillage ? maillage->donneNbSommets() : 0);
}
SimplexChampDefaut* P1_Vecteur::nouveauSimplexChamp()
{
  return creeSimplexChamp(1, nbComposantes, maillage ? maillage->donneNbSommets() : 0);
}
// One node is enough for an element field, matching the set that extraitBlocElement makes when it
// is given none.
SimplexChampDefaut* P0_Scalaire::nouveauSimplexChamp() { return creeSimplexChamp(0, nbComposantes, 1); }
SimplexChampDefaut* P0_Vecteur::nouveauSimplexChamp() { return creeSimplexChamp(0, nbComposantes, 1); }
SimplexChampDefaut* P0_Tenseur::nouveauSimplexChamp() { return creeSimplexChamp(0, nbComposantes, 1); }
SimplexChampDefaut* P0_Tenseur_Sym::nouveauSimplexChamp() { return creeSimplexChamp(0, nbComposantes, 1); }

// Element fields have no element derivative.
Champ* P0_Scalaire::derivee(int) { return nullptr; }
// Overridden to return null silently, where the default body would print a message; callers have
// to test the result.
Champ* P0_Vecteur::derivee(int) { return nullptr; }
Champ* P0_Tenseur::derivee(int) { return nullptr; }
Champ* P0_Tenseur_Sym::derivee(int) { return nullptr; }

// ---------------------------------------------------------------------------

void enregistreChampsSequentiels()
{
  // Local statics are built once, so calling this again adds no second entry, and they last until
  // the program ends, as the registry needs. The order of these lines is the order in which
  // lookups ask the prototypes.
  static P1_Scalaire p1Scalaire(exemplaire);
  static P0_Vecteur p0Vecteur(exemplaire);
  static P1_Vecteur p1Vecteur(exemplaire);
  static P0_Tenseur p0Tenseur(exemplaire);
}

// Registered by a call of its own, so its place in the table depends on when the program makes
// that call relative to the other registrations.
void enregistreChampP0Scalaire() { static P0_Scalaire prototype(exemplaire); }
void enregistreChampP0TenseurSym() { static P0_Tenseur_Sym prototype(exemplaire); }
