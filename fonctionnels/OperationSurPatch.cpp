/*
 * Computes sums and counts over the elements or nodes around one mesh node and writes them into
 * that node's entries of the solution fields. Prototypes are registered by name; the factories
 * look a name up and ask the prototype for a new object, which has dimension 0 until initialise is
 * called. For each node, compteCouches records the list lengths, concatenePatch uses them to
 * flatten the lists, and the derived classes' calcule walks the flat arrays and empties them. Each
 * step reads members left by the one before, so the order cannot change. OSP_SSF adds to the
 * solution entries, whereas the two barycentre classes overwrite them.
 */
#include <petscsys.h>

#include "fonctionnels/OperationSurPatch.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/ListeEntiers.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using KvPartitionnement::MaillageT;

namespace {

// Shared body of the base defaults. The 0 it returns is also what the derived classes return after
// a normal run, so the printed line is the only sign that a default was reached.
int pasImplementeOperation()
{
  std::printf("Pas implemente dans la classe OperationSurPatch !!\n");
  return 0;
}

// A null partitioning and a partitioning without a mesh end in the same error. The dereference
// after the test relies on ErreurFatale not returning.
MaillageT& maillageOperation(Partitionnement* partitionnement, const char* operation)
{
  MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : %s : pas de maillage\n", operation);
  return *m;
}

// The coordinates of patch node n: own node, or ghost n - N - 1 from the
// ghosts' copies.
const double* coordonneesPatch(const MaillageT& m, int n, const char* operation)
{
  // Local indices start at 1, so ghost N + 1 is slot 0 of the ghost array. With N = 100 and
  // dimension 3, node 103 is slot 2 and its coordinates start at offset 6.
  const int N = m.donneNbNoeuds();
  if (n <= N) return m.donneCoordonneesNoeud(n);
  if (!m.donneCoordonneesExternes() || n - N - 1 >= m.nbNoeudsRecouvrement())
    ErreurFatale("Erreur : %s : le noeud fantome %d n'a pas de coordonnees (echangeCoordonneesExternes)\n", operation,
                 n);
  // The cast comes before the multiplication so that the offset is formed in ptrdiff_t and not in
  // int, which a large ghost layer could overflow.
  return m.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(n - N - 1) * m.donneDimension();
}

// Solution field 0 (at most d components) gets the sum, field 1 the count.
void ecritSommeEtNombre(const char* operation, int d, int nS, Champ_Par** solutions, int k, const double* somme,
                        double nombre)
{
  // Both fields are needed: a sum without its count could not be combined with partial sums from
  // elsewhere.
  if (nS < 2 || !solutions[0] || !solutions[1])
    ErreurFatale("Erreur : %s ecrit deux champs solutions, %d donnes\n", operation, nS);
  // A solution field with fewer than d components is accepted and takes the leading coordinates;
  // one with more is refused, because somme holds just d values.
  const int c0 = solutions[0]->getNbComposantes();
  if (c0 > d) ErreurFatale("Erreur : %s : le champ solution %s a %d composantes, au plus %d\n", operation,
                           solutions[0]->donneNom(), c0, d);
  // Plain assignment: a second run on entity k replaces the first result instead of adding to it.
  for (int c = 0; c < c0; ++c) *solutions[0]->getAdresseValeur(k, c) = somme[c];
  *solutions[1]->getAdresseValeur(k, 0) = nombre;
}

} // namespace

RegistreParNom<OperationSurPatch>& registreOperationsSurPatch()
{
  // Built at the first call, so registration works in whatever order the prototypes are created.
  // The registry is on the heap and never deleted, hence still usable while other static objects
  // are destroyed at exit.
  static RegistreParNom<OperationSurPatch>* registre = new RegistreParNom<OperationSurPatch>();
  return *registre;
}

OperationSurPatch::OperationSurPatch(Exemplaire, const char* nomClasse)
{
  // The address is handed over while the derived constructor has yet to run, so no virtual call
  // may go through the registry entry before construction ends.
  registreOperationsSurPatch().insere(nomClasse, this);
  if (modeVerbeux) std::printf("OperationSurPatch : ");
}

OperationSurPatch::~OperationSurPatch() = default;

// The prototype itself is never returned, only what its CloneMDF makes from the block. The new
// object still needs initialise before it can hold coordinates or sums.
OperationSurPatch* OperationSurPatch::creeOperationSurPatch(ManagerDeFichier* bloc)
{
  if (!bloc || !bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  OperationSurPatch* prototype = registreOperationsSurPatch().trouve(type);
  return prototype ? prototype->CloneMDF(bloc) : nullptr;
}

// Same lookup without a block: Clone default-constructs the object, so its donnees pointer stays
// null.
OperationSurPatch* OperationSurPatch::creeOperationSurPatchParNom(const std::string& nom)
{
  OperationSurPatch* prototype = registreOperationsSurPatch().trouve(nom);
  return prototype ? prototype->Clone() : nullptr;
}

void OperationSurPatch::initialise(int dimension, int nbSommets, ManagerDeFichier* bloc,
                                   nuv::SimplexSolveurFonctionnel* f)
{
  if (!bloc || !bloc->existeCle(std::string("NbChampParametre")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int nbChampParametre = 0;
  bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
  d = dimension;
  nv = nbSommets;
  // A negative dimension is clamped to 0 here, since converting it to size_t would ask for an
  // enormous array.
  coordonneesNoeud.assign(static_cast<std::size_t>(std::max(d, 0)), 0.0);
  // Layer counts of an earlier use are dropped, so alloueCouches must run again before
  // compteCouches can record anything.
  elementsParCouche.clear();
  noeudsParCouche.clear();
  fonctionnel = f;
}

void OperationSurPatch::associeSimplex(Simplex* simplex)
{
  // The vertex count given to initialise is replaced by that of the simplex; a null simplex clears
  // the association and leaves nv as it was.
  simplexAssocie = simplex;
  if (simplex) nv = simplex->getNbNoeuds();
}

int OperationSurPatch::calcule(Partitionnement*, Simplex*, int, Champ_Par**, SimplexChampDefaut**, int, Champ_Par**,
                               SimplexChampDefaut**, int)
{
  return pasImplementeOperation();
}

int OperationSurPatch::definitChampsSolutionFonctionnel(int, Champ_Par**) { return pasImplementeOperation(); }

int OperationSurPatch::definitChampsParametreFonctionnel(int, Champ_Par**) { return pasImplementeOperation(); }

int OperationSurPatch::operationReservee1() { return pasImplementeOperation(); }

int OperationSurPatch::operationReservee2() { return pasImplementeOperation(); }

int OperationSurPatch::operationReservee3() { return pasImplementeOperation(); }

// Ends the run instead of returning. OSP_SSF does not override it, so that operation must be given
// a patch at every node it is asked to treat.
int OperationSurPatch::calculeSansPatch(int, Champ_Par**, int)
{
  ErreurFatale("Pas implemente dans OperationSurPatch !!!\n");
}

// The null goes straight through creeOperationSurPatch, so a registered class without its own
// CloneMDF looks to the caller like an unknown name.
OperationSurPatch* OperationSurPatch::CloneMDF(ManagerDeFichier*) const
{
  std::printf("Pas implemente dans OperationSurPatch!!!\n");
  return nullptr;
}

OperationSurPatch* OperationSurPatch::Clone() const
{
  std::printf("Pas implemente dans OperationSurPatch!!!\n");
  return nullptr;
}

const char* OperationSurPatch::donneNomClasse() const
{
  pasImplementeOperation();
  return "";
}

// fixeProfondeur must come first, as the depth sizes both arrays. Counts start at 0, so
// concatenePatch called before compteCouches yields an empty patch.
void OperationSurPatch::alloueCouches()
{
  if (profondeur < 1) ErreurFatale("Erreur : une profondeur de patch de %d couches\n", profondeur);
  elementsParCouche.assign(static_cast<std::size_t>(profondeur), 0);
  noeudsParCouche.assign(static_cast<std::size_t>(profondeur), 0);
}

void OperationSurPatch::libereCouches()
{
  elementsParCouche.clear();
  noeudsParCouche.clear();
}

// Stores exactly d values whatever the caller supplies. With d = 3 and two coordinates (4, 5) it
// keeps (4, 5, 0); with d = 2 and three coordinates the third is dropped. It depends on d, so
// initialise comes first.
void OperationSurPatch::fixeCoordonneesNoeud(const double* coordonnees, int nombre)
{
  coordonneesNoeud.assign(coordonnees, coordonnees + std::min(nombre, d));
  coordonneesNoeud.resize(static_cast<std::size_t>(d), 0.0);
}

void OperationSurPatch::compteCouches(const ListeEntiers* elements, const ListeEntiers* noeuds)
{
  // The second bound covers a depth raised after alloueCouches, and also the state after
  // libereCouches, when the arrays are empty and nothing is recorded.
  for (int i = 0; i < profondeur && i < static_cast<int>(elementsParCouche.size()); ++i) {
    elementsParCouche[static_cast<std::size_t>(i)] = elements[i].size();
    noeudsParCouche[static_cast<std::size_t>(i)] = noeuds[i].size();
  }
}

// Copies as many entries as compteCouches recorded, not as many as the lists hold now, so both
// calls must receive the same unchanged lists. Element layers {5, 8} and {2} give the array 5, 8,
// 2 and a total of 3.
void OperationSurPatch::concatenePatch(const ListeEntiers* elements, const ListeEntiers* noeuds)
{
  nbElementsPatch = nbNoeudsPatch = 0;
  for (std::size_t i = 0; i < elementsParCouche.size(); ++i) {
    nbElementsPatch += elementsParCouche[i];
    nbNoeudsPatch += noeudsParCouche[i];
  }
  elementsPatch.clear();
  noeudsPatch.clear();
  elementsPatch.reserve(static_cast<std::size_t>(nbElementsPatch));
  noeudsPatch.reserve(static_cast<std::size_t>(nbNoeudsPatch));
  for (std::size_t i = 0; i < elementsParCouche.size(); ++i) {
    const int j = static_cast<int>(i);
    for (int e = 0; e < elementsParCouche[i]; ++e) elementsPatch.push_back(elements[j][e]);
    for (int n = 0; n < noeudsParCouche[i]; ++n) noeudsPatch.push_back(noeuds[j][n]);
  }
}

// Empties the arrays but leaves nbElementsPatch and nbNoeudsPatch, so the accessors still report
// the last patch after calcule. Clearing a vector keeps its storage for the next node.
void OperationSurPatch::liberePatch()
{
  elementsPatch.clear();
  noeudsPatch.clear();
}

// The caller provides room for the component counts of all n fields together: fields of 3 and 1
// components fill 4 entries, the single component landing at index 3.
void OperationSurPatch::copieValeursNoeud(int n, Champ_Par** champs, double* tableau, int k)
{
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < champs[i]->getNbComposantes(); ++c) *tableau++ = champs[i]->getValeur(k, c);
}

// Walks the fields in the same order as copieValeursNoeud, so the array must come from an
// identical field list. Values are added, which is how partial sums for one node are merged.
void OperationSurPatch::ajouteValeursNoeud(int n, Champ_Par** champs, const double* tableau, int k)
{
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < champs[i]->getNbComposantes(); ++c) *champs[i]->getAdresseValeur(k, c) += *tableau++;
}

// --- OSP_SSF -------------------------------------------------------------------

OSP_SSF::OSP_SSF(Exemplaire e) : OperationSurPatch(e, nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

int OSP_SSF::definitChampsSolutionFonctionnel(int nombre, Champ_Par** champs)
{
  // Only the pointers are copied, so the fields must outlive their use in calcule.
  solutionsFonctionnel.assign(champs, champs + nombre);
  // Dropping the value sets forces preparesJeux to build new ones. It compares counts alone, so
  // replacing two fields by two others would otherwise leave sets shaped for the old fields.
  jeuxSolutions.clear();
  valeursSolutionsFonctionnel.clear();
  return 0;
}

int OSP_SSF::definitChampsParametreFonctionnel(int nombre, Champ_Par** champs)
{
  parametresFonctionnel.assign(champs, champs + nombre);
  jeuxParametres.clear();
  valeursParametresFonctionnel.clear();
  return 0;
}

void OSP_SSF::preparesJeux()
{
  const auto prepare = [](const std::vector<Champ_Par*>& champs, std::vector<std::unique_ptr<SimplexChampDefaut>>& jeux,
                          std::vector<SimplexChampDefaut*>& valeurs) {
    // Sets already matching the field count are reused, which spares an allocation at each patch.
    if (jeux.size() == champs.size()) return;
    jeux.clear();
    valeurs.clear();
    for (Champ_Par* c : champs) {
      // The unique_ptr list owns the set and the parallel raw list is what the functional
      // receives. Growth of the owning vector moves the pointers, not the sets, so the raw
      // addresses stay valid.
      jeux.emplace_back(c->creeSimplexChampVide());
      valeurs.push_back(jeux.back().get());
    }
  };
  prepare(solutionsFonctionnel, jeuxSolutions, valeursSolutionsFonctionnel);
  prepare(parametresFonctionnel, jeuxParametres, valeursParametresFonctionnel);
}

int OSP_SSF::calcule(Partitionnement* partitionnement, Simplex* simplex, int, Champ_Par**, SimplexChampDefaut**,
                     int nS, Champ_Par** solutions, SimplexChampDefaut**, int k)
{
  // Without a functional the patch is consumed and the solution entries stay untouched.
  if (!fonctionnel) {
    liberePatch();
    return 0;
  }
  const std::size_t nF = solutionsFonctionnel.size();
  // Solution field i takes functional field i's components: it must hold them.
  if (static_cast<std::size_t>(nS) < nF)
    ErreurFatale("Erreur : OSP_SSF : %d champs solutions pour les %zu du fonctionnel\n", nS, nF);
  // The accumulation loop below writes one value per component of the functional's field, so a
  // narrower solution field would be written past its entry. Wider fields pass, and their extra
  // components are left alone.
  for (std::size_t i = 0; i < nF; ++i)
    if (solutions[i]->getNbComposantes() < solutionsFonctionnel[i]->getNbComposantes())
      ErreurFatale("Erreur : OSP_SSF : le champ solution %s a %d composantes, le champ %s du fonctionnel %d\n",
                   solutions[i]->donneNom(), solutions[i]->getNbComposantes(), solutionsFonctionnel[i]->donneNom(),
                   solutionsFonctionnel[i]->getNbComposantes());
  MaillageT& m = maillageOperation(partitionnement, "OSP_SSF");

  preparesJeux();
  std::vector<SimplexChampDefaut*>& A = valeursSolutionsFonctionnel;
  std::vector<SimplexChampDefaut*>& B = valeursParametresFonctionnel;
  // Each element refills the simplex and both value sets before the functional runs. A is both
  // input and output: it is loaded from the functional's solution fields, then read back for the
  // result.
  for (int e : elementsPatch) {
    m.remplitSimplex(e, simplex);
    for (std::size_t i = 0; i < nF; ++i) solutionsFonctionnel[i]->extraitSimplexChamp(e, A[i]);
    for (std::size_t i = 0; i < parametresFonctionnel.size(); ++i) parametresFonctionnel[i]->extraitSimplexChamp(e, B[i]);
    fonctionnel->simplex = simplex;
    fonctionnel->solutions = &A;
    fonctionnel->parametres = &B;
    fonctionnel->calcule();
    for (std::size_t i = 0; i < nF; ++i) {
      // An element result sits in node slot 0 of the set.
      const double* r = A[i]->getValeursNoeud(0);
      // Added to what the entry already holds; nothing here zeroes it, so the caller must do so
      // before the first patch. Starting from 0, element results 1.5 and 2.0 leave 3.5.
      for (int c = 0; c < solutionsFonctionnel[i]->getNbComposantes(); ++c) *solutions[i]->getAdresseValeur(k, c) += r[c];
    }
  }
  // The simplex and the sets were lent for this patch only; the functional is left without
  // pointers to objects that may be gone later.
  fonctionnel->simplex = nullptr;
  fonctionnel->solutions = fonctionnel->parametres = nullptr;
  liberePatch();
  return 0;
}

// --- OSPBarycentrage -----------------------------------------------------------

OSPBarycentrage::OSPBarycentrage(Exemplaire e) : OperationSurPatch(e, nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

void OSPBarycentrage::initialise(int dimension, int nbSommets, ManagerDeFichier* bloc,
                                 nuv::SimplexSolveurFonctionnel* f)
{
  // The base call comes first because it sets d, which sizes the two buffers.
  OperationSurPatch::initialise(dimension, nbSommets, bloc, f);
  somme.assign(static_cast<std::size_t>(d), 0.0);
  travail.assign(static_cast<std::size_t>(d), 0.0);
}

int OSPBarycentrage::calcule(Partitionnement* partitionnement, Simplex*, int, Champ_Par**, SimplexChampDefaut**,
                             int nS, Champ_Par** solutions, SimplexChampDefaut**, int k)
{
  const MaillageT& m = maillageOperation(partitionnement, nomClasse);
  // The buffer is kept between nodes, so the previous node's sum has to be erased.
  std::fill(somme.begin(), somme.end(), 0.0);
  for (int n : noeudsPatch) {
    const double* x = coordonneesPatch(m, n, nomClasse);
    std::copy(x, x + d, travail.begin());
    for (int c = 0; c < d; ++c) somme[static_cast<std::size_t>(c)] += travail[static_cast<std::size_t>(c)];
  }
  // Patch nodes (0, 0), (2, 0) and (1, 3) give the sum (3, 3) and the count 3. An empty patch
  // writes a zero sum and a zero count, so whoever divides must expect that.
  ecritSommeEtNombre(nomClasse, d, nS, solutions, k, somme.data(), static_cast<double>(noeudsPatch.size()));
  liberePatch();
  return 0;
}

int OSPBarycentrage::calculeSansPatch(int nS, Champ_Par** solutions, int k)
{
  // Count 1 makes sum over count give back the node's own position. The coordinates are those of
  // the latest fixeCoordonneesNoeud, which must have been called for this same node.
  ecritSommeEtNombre(nomClasse, d, nS, solutions, k, coordonneesNoeud.data(), 1.0);
  return 0;
}

// --- OSPBarycentrageSurfacique -------------------------------------------------

OSPBarycentrageSurfacique::OSPBarycentrageSurfacique(Exemplaire e) : OperationSurPatch(e, nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

void OSPBarycentrageSurfacique::initialise(int dimension, int nbSommets, ManagerDeFichier* bloc,
                                           nuv::SimplexSolveurFonctionnel* f)
{
  OperationSurPatch::initialise(dimension, nbSommets, bloc, f);
  somme.assign(static_cast<std::size_t>(d), 0.0);
}

int OSPBarycentrageSurfacique::calculeSansPatch(int nS, Champ_Par** solutions, int k)
{
  ecritSommeEtNombre(nomClasse, d, nS, solutions, k, coordonneesNoeud.data(), 1.0);
  return 0;
}

int OSPBarycentrageSurfacique::calcule(Partitionnement* partitionnement, Simplex* simplex, int nP,
                                       Champ_Par** parametres, SimplexChampDefaut** valeursParametres, int nS,
                                       Champ_Par** solutions, SimplexChampDefaut**, int k)
{
  // The marks are read at node k and at the vertices: node fields.
  if (nP < 2)
    ErreurFatale("Erreur : %s lit deux champs parametres de marques, %d donnes\n", nomClasse, nP);
  // Only the two mark fields are checked; further parameter fields are extracted with them but not
  // tested.
  for (int j = 0; j < 2; ++j)
    if (parametres[j]->getSupport() != SupportP1 || k >= parametres[j]->getNbTotal())
      ErreurFatale("Erreur : %s : le champ de marques %s n'est pas un champ aux noeuds du maillage\n", nomClasse,
                   parametres[j]->donneNom());
  const MaillageT& m = maillageOperation(partitionnement, nomClasse);
  // Marks are truncated to integers: 0.9 counts as unmarked, 1.0 and -1.0 as marked.
  const int a = static_cast<int>(parametres[0]->getValeur(k, 0));
  const int b = static_cast<int>(parametres[1]->getValeur(k, 0));
  // A node lacking either mark keeps its own position, as if it had no patch.
  if (a == 0 || b == 0) {
    calculeSansPatch(nS, solutions, k);
    liberePatch();
    return 0;
  }
  std::fill(somme.begin(), somme.end(), 0.0);
  // Counts vertex visits, not distinct vertices: a marked neighbour shared by two patch elements
  // is added twice and counted twice, and so weighs double in the resulting mean.
  int nombre = 0;
  for (int e : elementsPatch) {
    m.remplitSimplex(e, simplex);
    for (int j = 0; j < nP; ++j) parametres[j]->extraitSimplexChamp(e, valeursParametres[j]);
    for (int v = 0; v < nv; ++v) {
      // At the vertices parameter field 0 alone decides; field 1 matters only at node k.
      if (static_cast<int>(valeursParametres[0]->getValeursNoeud(v)[0]) == 0) continue;
      const double* x = simplex->donneNoeud(v);
      // The comparison is exact, so fixeCoordonneesNoeud must have stored the very values that
      // remplitSimplex puts into the simplex for this node.
      if (std::equal(x, x + d, coordonneesNoeud.begin())) continue; // the patch node itself
      for (int c = 0; c < d; ++c) somme[static_cast<std::size_t>(c)] += x[c];
      ++nombre;
    }
  }
  // When no vertex qualifies the entry becomes a zero sum with count 0, not the node's own
  // position.
  ecritSommeEtNombre(nomClasse, d, nS, solutions, k, somme.data(), nombre);
  liberePatch();
  return 0;
}

// The pointer is not kept here because the base constructor has already put the object in the
// registry.
void enregistreOSP_SSF() { new OSP_SSF(exemplaire); }
void enregistreOSPBarycentrage() { new OSPBarycentrage(exemplaire); }
void enregistreOSPBarycentrageSurfacique() { new OSPBarycentrageSurfacique(exemplaire); }
