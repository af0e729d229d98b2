/*
 * Stores and moves the values of fields spread over the processes of a partitioned mesh. A field
 * is created through registered prototypes, takes its sizes from the mesh in
 * dimensionneSelonClasse, and then owns its array or borrows one from the registry of external
 * arrays kept here. Arrays hold the own entities first and the ghosts after them, with one unused
 * leading slot for node fields. Arithmetic changes own entities only, so miseAJourRecouvrement has
 * to follow before ghosts are read again. Reading, writing and sequential copies go through the
 * master, and every process must enter them in the same order because they contain collective
 * calls.
 */
#include "champs/parallele/Champ_Par.h"

#include "champs/ItemChamp.h"
#include "champs/OperateurAffecteur.h"
#include "champs/sequentiel/Champ.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>
#include <vector>

using KvPartitionnement::MaillageT;

// Exchanges of EchangesChamp.cpp.
void echangeRecouvrementNoeuds(const MaillageT& m, double* valeurs, int c, const char* nom);
void combineRecouvrementNoeuds(const MaillageT& m, double* valeurs, int c, const nuv::OperateurAffecteur<double>& f,
                               const char* nom);
void echangeRecouvrementElements(const MaillageT& m, double* valeurs, int c, const char* nom);

namespace {

void pasImplementeVChamp() { std::printf("Pas implemente dans VChamp\n"); }

// The c values of one entity, copied for every vertex of every element of an
// assembly: one value is the common case, and a library copy of a few
// values costs more than the values.
inline void copieValeurs(const double* source, std::size_t c, double* cible)
{
  if (c == 1)
    *cible = *source;
  else
    std::copy(source, source + c, cible);
}

// Gives the null communicator when there is no parallel context; the broadcasts in this code test
// the context first and are skipped then.
MPI_Comm communicateur() { return contexteParallele ? contexteParallele->donneCommunicateur() : MPI_COMM_NULL; }
int maitre() { return contexteParallele ? contexteParallele->donneMaitre() : 0; }

// A decision taken on the master alone (a count or a read checked there) is
// shared before anyone acts on it.
bool partageDecisionMaitre(bool ok)
{
  // A collective call: each process has to reach it, though only the master's argument counts.
  // Without a parallel context the argument comes back unchanged.
  int v = ok ? 1 : 0;
  if (contexteParallele) MPI_Bcast(&v, 1, MPI_INT, maitre(), communicateur());
  return v != 0;
}

// An entry remembers whether the array was handed over (malloc'ed, freed by
// libereChampExterne) or only lent (never freed here).
struct EntreeExterne {
  double* valeurs = nullptr;
  bool confie = false;
};

std::map<std::string, EntreeExterne>& champsExternes()
{
  // Keys are stored as cleExterne makes them, so lookups must build theirs the same way.
  static std::map<std::string, EntreeExterne> table;
  return table;
}

std::string cleExterne(const std::string& nom)
{
  // Cut before the first blank, unless the name starts with one.
  const std::size_t blanc = nom.find(' ');
  // "Temp paroi" becomes "TEMP", and "temp" finds the same entry; " x" keeps its leading blank and
  // becomes " X". Names that differ only in case or after the first blank therefore share one
  // array.
  std::string cle = (blanc != std::string::npos && blanc > 0) ? nom.substr(0, blanc) : nom;
  for (char& x : cle) x = static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
  return cle;
}

int enregistre(const std::string& nom, double* valeurs, bool confie)
{
  auto& table = champsExternes();
  const std::string cle = cleExterne(nom);
  // Creates the entry when the key is new. The returned table size counts entries, including those
  // whose address is null.
  EntreeExterne& entree = table[cle];
  // A handed-over array that the new entry replaces is the registry's to
  // free, unless the same array is registered again.
  if (entree.confie && entree.valeurs != valeurs) std::free(entree.valeurs);
  // A null address is not marked as handed over, so the flag implies there is something to free.
  entree = EntreeExterne{valeurs, confie && valeurs != nullptr};
  return static_cast<int>(table.size());
}

} // namespace

// ---------------------------------------------------------------------------
// External fields

int enregistreChampExterne(const std::string& nom, double* valeurs) { return enregistre(nom, valeurs, false); }
int confieChampExterne(const std::string& nom, double* valeurs) { return enregistre(nom, valeurs, true); }
void retireChampExterne(const std::string& nom) { champsExternes().erase(cleExterne(nom)); }

double* donneChampExterne(const std::string& nom)
{
  // Null covers two cases: a name that was never registered, and an entry that is present but
  // emptied. Only the first one prints the verbose message.
  const std::string cle = cleExterne(nom);
  const auto it = champsExternes().find(cle);
  if (it != champsExternes().end()) return it->second.valeurs;
  if (modeVerbeux && estProcesseurMaitre())
    std::printf("Le champ externe %s n'est pas enregistre dans l'interface externe\n", cle.c_str());
  return nullptr;
}

void copieChampExterne(const std::string& nom, double* destination, long n)
{
  // Does nothing when the source or destination is missing, leaving the destination as it was. The
  // registry does not know array lengths, so n must fit both sides.
  const double* source = donneChampExterne(nom);
  if (source == nullptr || destination == nullptr) return;
  for (long i = 0; i < n; ++i) destination[i] = source[i];
}

void copieChampExterneIntervalle(const std::string& nom, double* destination, const long* premier, const long* dernier)
{
  const double* source = donneChampExterne(nom);
  if (source == nullptr || destination == nullptr || premier == nullptr || dernier == nullptr) return;
  // The bounds are half open and index both arrays: 2 and 5 copy positions 2, 3 and 4 to the same
  // positions of the destination, not to its start.
  for (long i = *premier; i < *dernier; ++i) destination[i] = source[i];
}

int libereChampExterne(const std::string& nom)
{
  // Registering null over the entry lets enregistre free an array that was handed over. The key
  // stays in the table with a null address, and an unknown name gains such an empty entry.
  return enregistre(nom, nullptr, false);
}

void videChampsExternes()
{
  // Handed-over arrays would be lost with their entries: free them here.
  for (auto& [cle, entree] : champsExternes())
    if (entree.confie) std::free(entree.valeurs);
  champsExternes().clear();
}

void libereChampsExternes()
{
  // Unlike videChampsExternes this keeps the keys. Resetting each entry clears its ownership flag
  // too, so a later release does not free the same array twice.
  for (auto& [cle, entree] : champsExternes()) {
    if (entree.confie) std::free(entree.valeurs);
    entree = EntreeExterne{};
  }
}

void videInterface()
{
  // The external arrays must be released by this function before their table is emptied; the
  // partitioning table is simply cleared.
  videChampsExternes();
  tablePartitionnements().clear();
}

// ---------------------------------------------------------------------------
// Registry and factories

TableauPrototypes<VChamp>& registreChamp_Par()
{
  static TableauPrototypes<VChamp> table(10);
  return table;
}

VChamp::VChamp(Exemplaire)
{
  // Registration comes first, so the printed number is this prototype's own index in the table.
  registreChamp_Par().ajoute(this);
  if (modeVerbeux) std::printf("VChamp[%d] : ", registreChamp_Par().nombre() - 1);
}

VChamp::~VChamp() = default;

int VChamp::setPartitionnement(Partitionnement*)
{
  std::printf("Pas implemente ici\n");
  return 0;
}

int VChamp::Prolonge()
{
  std::printf("Prolonge n'est pas implemente !\n");
  return 0;
}

Champ_Par* VChamp::virtual_construct1(Partitionnement*, const char*, ManagerDeFichier*, int) const
{
  // The default answer of a class that does not offer this way of building. Null tells the factory
  // loop to go on to the next prototype.
  std::printf("virtual_construct1:Pas implemente\n");
  return nullptr;
}

Champ_Par* VChamp::virtual_construct2(Partitionnement*, const char*, int) const
{
  std::printf("virtual_construct2: Pas implemente\n");
  return nullptr;
}

Champ_Par* VChamp::virtual_construct3(Partitionnement*, const char*, ManagerDeFichier&) const
{
  std::printf("virtual_construct3: Pas implemente\n");
  return nullptr;
}

Champ_Par* VChamp::virtual_construct4(Partitionnement*, const char*, const char*, int) const
{
  std::printf("virtual_construct4: Pas implemente\n");
  return nullptr;
}

Champ_Par* VChamp::virtual_construct5(const char*, ManagerDeFichier&) const
{
  std::printf("virtual_construct5: Pas implemente\n");
  return nullptr;
}

namespace {

void messageTypeInconnu(const std::string& type)
{
  std::printf("\n\nErreur : le champ de type %s n'a pas pu etre cree!!!\n\n", type.c_str());
}

} // namespace

Champ_Par* creeChamp_ParSeul(ManagerDeFichier& bloc)
{
  std::string type;
  // The type is read once and handed to each prototype in registration order; the first that
  // returns a field wins, and the caller owns it. No partitioning is passed on this path.
  bloc.lireCleFormatee(type, std::string("Type"));
  const TableauPrototypes<VChamp>& table = registreChamp_Par();
  for (int i = 0; i < table.nombre(); ++i)
    if (Champ_Par* c = table[i]->virtual_construct5(type.c_str(), bloc)) return c;
  messageTypeInconnu(type);
  return nullptr;
}

Champ_Par* creeChamp_ParVide(Partitionnement* p, const char* type, const char* nom, int nbComposantes, int surfacique)
{
  const TableauPrototypes<VChamp>& table = registreChamp_Par();
  for (int i = 0; i < table.nombre(); ++i)
    if (Champ_Par* c = table[i]->virtual_construct4(p, type, nom, nbComposantes)) {
      // The surface flag is set after creation because the constructor call does not carry it. An
      // unknown type gives null without a message, unlike creation from a block alone, so the
      // caller has to report it.
      c->setSurfacique(surfacique);
      return c;
    }
  return nullptr;
}

Champ_Par* creeChamp_Par(Partitionnement* p, const char* type, ManagerDeFichier& bloc)
{
  const TableauPrototypes<VChamp>& table = registreChamp_Par();
  for (int i = 0; i < table.nombre(); ++i)
    if (Champ_Par* c = table[i]->virtual_construct3(p, type, bloc)) return c;
  return nullptr;
}

Champ_Par* creeChamp_Par(Partitionnement* p, ManagerDeFichier& bloc)
{
  std::string type;
  bloc.lireCleFormatee(type, std::string("Type"));
  // The key's own name is the default and an explicit "Nom" replaces it. The name is set after
  // creation, so it overrides whatever the prototype's constructor gave the field.
  std::string nom = bloc.donneNomCle() ? bloc.donneNomCle() : "";
  if (bloc.existeCle(std::string("Nom"))) bloc.lireCleFormatee(nom, std::string("Nom"));
  Champ_Par* c = creeChamp_Par(p, type.c_str(), bloc);
  if (!c) {
    messageTypeInconnu(type);
    return nullptr;
  }
  c->setNom(nom.c_str());
  return c;
}

// ---------------------------------------------------------------------------
// Construction, sizing, storage

Champ_Par::Champ_Par(Exemplaire e) : VChamp(e)
{
  if (modeVerbeux) std::printf("(Champ_Par) : ");
}

Champ_Par::Champ_Par(ManagerDeFichier& bloc)
{
  int x = 0;
  if (bloc.existeCle(std::string("Champ_Externe"))) {
    bloc.lireCleFormatee(x, std::string("Champ_Externe"));
    // Mode 2 makes alloue take the array from the external registry under the field's name, and
    // makes lire return without reading.
    if (x != 0) modeStockage = 2;
  }
  x = 0;
  if (bloc.existeCle(std::string("Champ_Surfacique"))) {
    bloc.lireCleFormatee(x, std::string("Champ_Surfacique"));
    if (x != 0) surfacique = 1;
  }
}

Champ_Par::~Champ_Par()
{
  // Arrays borrowed from the external registry are not owned and stay with their provider.
  if (possedeValeurs) delete[] valeurs;
}

int Champ_Par::setPartitionnement(Partitionnement* p)
{
  partitionnement = p;
  return 0;
}

void Champ_Par::litNomEtComposantes(ManagerDeFichier& bloc)
{
  // The name has to be settled before allocation, since an external field looks its array up by
  // it.
  nom = bloc.donneNomCle() ? bloc.donneNomCle() : "";
  if (bloc.existeCle(std::string("Nom"))) bloc.lireCleFormatee(nom, std::string("Nom"));
  // Without "Data" the field has its class's components and starts at zero,
  // as a scalar does.
  if (getGenre() == GenreScalaire || !bloc.existeCle(std::string("Data"))) return;
  // The entity count (first word) is not used here.
  std::istream* flux = bloc.ouvreFluxCle(std::string("Data"));
  // The first word is read as text so that both headers work: "120 3 ..." and "ValeurItem 3 ..."
  // each give 3 components.
  std::string mot;
  int c = 0;
  *flux >> mot >> c;
  // An unreadable count becomes 0, which dimensionneSelonClasse replaces by the class's own count
  // for vectors and tensors.
  if (!*flux) c = 0;
  bloc.fermeFluxCle(flux, "Data");
  if (c < 0) ErreurFatale("Erreur : le champ %s declare %d composantes\n", nom.c_str(), c);
  nbComposantes = c;
  // Marks the count as coming from a file, which is what subjects it to the upper limit in
  // dimensionneSelonClasse.
  composantesLues = true;
}

int Champ_Par::dimensionneSelonClasse()
{
  // Works out the own count n, the ghost count g and the leading offset f from the support, then
  // the component count from the kind, and allocates once these have been checked.
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m)
    ErreurFatale("Erreur : le champ %s (%s) ne peut pas etre dimensionne : pas de maillage partitionne\n",
                 nom.c_str(), getType());
  const int d = m->donneDimension();
  int n = 0, g = 0, f = 0;
  switch (getSupport()) {
  case SupportP0:
    n = m->donneNbEntites(KvPartitionnement::ELEMENTS);
    g = m->donneNbElementsExternes();
    break;
  case SupportP1:
    n = m->donneNbNoeuds();
    g = m->nbNoeudsRecouvrement();
    // Node numbers start at 1, so slot 0 is left unused. With 100 own nodes and 20 ghosts, own
    // nodes are 1 to 100, ghosts 101 to 120, nbAvecRecouvrement is 120 and nbTotal is 121.
    f = 1;
    break;
  case SupportP0C:
    // A constant field has one entry and no ghosts whatever the mesh size, so it needs no
    // exchange.
    n = 1;
    break;
  }
  // A count read from a data file may be smaller than the class's own, never
  // larger: it sizes the array. (The code's own fields may carry more, a
  // vector of one value per plane for one.)
  int c = nbComposantes, cMax = 1;
  switch (getGenre()) {
  case GenreScalaire: c = 1; break;
  case GenreVecteur:
    // A vector declared with more components holds a fourth-order tensor
    // (the closures and stiffnesses of the fibre items): d^4 at most.
    cMax = d * d * d * d;
    if (c == 0) c = d;
    break;
  case GenreTenseur:
    cMax = d * d;
    if (c == 0) c = d * d;
    break;
  case GenreTenseurSym:
    cMax = d * d;
    // The packed size replaces the given count, 6 in three dimensions, except for a constant field
    // that already has one: there the count is kept, up to the limit of 9.
    if (getSupport() != SupportP0C || c == 0) c = d * (d + 1) / 2;
    break;
  }
  // Every process sizes the same field from the same block: all stop.
  if (composantesLues && c > cMax)
    ErreurFatalePartagee(true, "Erreur : le champ %s (%s) declare %d composantes, au plus %d en dimension %d\n",
                         nom.c_str(), getType(), c, cMax, d);
  if (c < 1 || n < 0 || g < 0)
    ErreurFatale("Erreur : le champ %s (%s) : %d composantes pour %d entites et %d fantomes\n", nom.c_str(),
                 getType(), c, n, g);
  // Members are written after the checks, so an invalid count does not reach the allocation. Later
  // loops rely on indiceFin being indiceDebut + nbLocal.
  nbComposantes = c;
  nbLocal = n;
  indiceDebut = f;
  indiceFin = f + n;
  nbAvecRecouvrement = n + g;
  nbTotal = n + g + f;
  return alloue();
}

int Champ_Par::dimensionne() { return dimensionneSelonClasse(); }

int Champ_Par::alloue()
{
  // Resizing drops the old values; nothing is carried over. The pointer and flag are cleared
  // before the mode is examined, so a mode that allocates nothing leaves the field without values
  // rather than with a freed address.
  if (possedeValeurs) delete[] valeurs;
  valeurs = nullptr;
  possedeValeurs = false;
  if (modeStockage == 0) {
    // The cast makes the product of entities and components a size_t, which a large mesh could
    // overflow as an int. The trailing parentheses set every value to zero.
    valeurs = new double[static_cast<std::size_t>(nbTotal) * nbComposantes + 1]();
    possedeValeurs = true;
  } else if (modeStockage == 2) {
    // The external array is used in place with the layout computed above, so its provider must
    // supply nbTotal * nbComposantes values. Its length cannot be checked from here.
    valeurs = donneChampExterne(nom);
    if (!valeurs)
      ErreurFatale("Erreur : le champ externe %s n'est pas enregistre dans l'interface externe\n", nom.c_str());
  }
  return 0;
}

int Champ_Par::initialise(double x)
{
  // Fills own entities and ghosts alike, so no exchange is needed afterwards. The unused slot 0 of
  // a node field is left alone.
  if (valeurs)
    std::fill(valeurs + static_cast<std::size_t>(indiceDebut) * nbComposantes,
              valeurs + static_cast<std::size_t>(nbTotal) * nbComposantes, x);
  return nbAvecRecouvrement;
}

void Champ_Par::copieValeursVers(Champ_Par* cible) const
{
  // Compares total value counts in long long, not shapes: a target of 50 entities by 6 components
  // accepts a source of 100 by 3. The copy covers the whole array, ghosts and leading slot
  // included.
  const long long n = static_cast<long long>(nbTotal) * nbComposantes;
  if (!cible || static_cast<long long>(cible->getNbTotal()) * cible->getNbComposantes() < n ||
      (n > 0 && (!valeurs || !cible->getValeurs())))
    ErreurFatale("Erreur : copieValeursVers : le champ %s ne tient pas dans sa cible\n", nom.c_str());
  for (long long k = 0; k < n; ++k) *cible->getAdresseIndice(k) = getValeurIndice(k);
}

void Champ_Par::affecteValeursDepuis(const Champ_Par* source)
{
  const long long n = static_cast<long long>(nbLocal) * nbComposantes;
  if (!source || static_cast<long long>(source->getNbTotal()) * source->getNbComposantes() < n)
    ErreurFatale("Erreur : affecteValeursDepuis : la source du champ %s est trop petite\n", nom.c_str());
  std::copy(source->getValeurs(), source->getValeurs() + n, valeurs);
}

void Champ_Par::verifieDimensionne(const char* operation) const
{
  // An empty field may have no array: a process can own no entity, and then the operation simply
  // has nothing to do.
  if (!valeurs && nbTotal > 0)
    ErreurFatale("Erreur : %s : le champ %s n'a pas de valeurs\n", operation, nom.c_str());
}

// ---------------------------------------------------------------------------
// Element-local values

SimplexChampDefaut* Champ_Par::creeSimplexChampVide() const
{
  // A node field needs one block of values per vertex of an element; element and constant fields
  // need a single block. The caller owns the set.
  if (getSupport() == SupportP1) {
    const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
    return creeSimplexChamp(1, nbComposantes, m ? m->donneNbSommets() : 0);
  }
  return creeSimplexChamp(0, nbComposantes, 1);
}

SimplexChampDefaut* Champ_Par::extraitSimplexChamp(int e, SimplexChampDefaut* v) const
{
  // Passing a set avoids an allocation per element. When none is given, a new one is made and
  // belongs to the caller.
  if (!v) v = creeSimplexChampVide();
  if (!v) ErreurFatale("Erreur : extraitSimplexChamp : pas de jeu de valeurs pour le champ %s\n", nom.c_str());
  const std::size_t c = static_cast<std::size_t>(nbComposantes);
  // Asked once: this runs for every field of every element.
  const SupportChamp support = getSupport();
  const MaillageT* m = support == SupportP1 && partitionnement ? partitionnement->donneMaillage() : nullptr;
  // The set receives c values at one node (element and constant fields) or
  // at each vertex (node fields): its shape is checked, not trusted.
  const int s = support != SupportP1 ? 1 : (m ? m->donneNbSommets() : 0);
  if (v->donneTailleBloc() != nbComposantes || v->donneNbNoeudsStockes() < s || (support == SupportP1 && !m))
    ErreurFatale("Erreur : extraitSimplexChamp : le champ %s (%d composantes, %d noeuds par element) ne tient pas "
                 "dans un jeu de %d composantes et %d noeuds\n",
                 nom.c_str(), nbComposantes, s, v->donneTailleBloc(), v->donneNbNoeudsStockes());
  if (support != SupportP1) {
    if (support != SupportP0C && (e < 0 || e >= nbAvecRecouvrement))
      ErreurFatale("Erreur : extraitSimplexChamp : l'entite %d n'est pas dans le champ %s\n", e, nom.c_str());
    // A constant field ignores the element number and reads its one block at position 0. For an
    // element field, ghosts are valid entities as well.
    copieValeurs(valeurs + (support == SupportP0C ? 0LL : static_cast<long long>(e) * nbComposantes), c,
                 v->getValeursNoeud(0));
    return v;
  }
  // Each row of the connectivity holds the s vertices of one element as <number, process> pairs.
  const KvPartitionnement::PairOO<int, int>* ligne = m->connectivite() + static_cast<std::ptrdiff_t>(e) * s;
  // Read once: after a ghost's search the compiler would read them again.
  const int rang = m->donneRang(), total = nbTotal;
  const double* const source = valeurs;
  double* cible = v->getValeursNoeud(0);
  // Distance between the blocks of two successive nodes in the set. It is measured rather than
  // assumed equal to c, so the set may be wider than the field's components.
  const std::ptrdiff_t pas = v->getValeursNoeud(1) - cible;
  for (int k = 0; k < s; ++k, cible += pas) {
    // An own vertex by its number, a ghost at n + 1 + its position.
    const KvPartitionnement::PairOO<int, int> sommet = ligne[k];
    // A number is meaningful only on the process named beside it. Another process's vertex has to
    // be translated into a local ghost index, and a vertex that cannot be placed fails the range
    // test that follows.
    const int i = sommet.proc == rang ? sommet.numero : m->numeroLocalNoeud(sommet.numero, sommet.proc);
    if (i < 0 || i >= total)
      ErreurFatale("Erreur : extraitSimplexChamp : le sommet <%d %d> de l'element %d n'est pas un noeud du "
                   "champ %s\n", sommet.numero, sommet.proc, e, nom.c_str());
    copieValeurs(source + static_cast<std::size_t>(i) * c, c, cible);
  }
  return v;
}

bool Champ_Par::litParSommets(const KvPartitionnement::MaillageT* m, const SimplexChampDefaut* v) const
{
  // Holds the shape checks that litSommets leaves out, so that a loop can test a field once and
  // then read element after element. The mesh must be the very same object, since the vertex
  // numbers come from it.
  return m && v && getSupport() == SupportP1 && partitionnement && partitionnement->donneMaillage() == m &&
         v->donneTailleBloc() == nbComposantes && v->donneNbNoeudsStockes() >= m->donneNbSommets();
}

namespace {

// S vertices' values (S known at compile time: the checks and copies of an
// element unrolled), or any count with S = 0. A negative number is a large
// unsigned one: one comparison checks both ends.
template <int S>
bool copieSommets(int s_, const int* numeros, int decalage, const double* source, int total, std::size_t c,
                  double* cible, std::ptrdiff_t pas)
{
  // With S fixed at compile time the loop length is a constant; S = 0 falls back to the count
  // given at run time.
  const int s = S > 0 ? S : s_;
  bool dedans = true;
  // All numbers are tested before any copy, so a false return leaves the target untouched. A
  // number 7 with offset -8 gives -1, which as an unsigned value exceeds any total and is
  // rejected.
  for (int k = 0; k < s; ++k)
    dedans &= static_cast<unsigned>(numeros[k] + decalage) < static_cast<unsigned>(total);
  if (!dedans) return false;
  for (int k = 0; k < s; ++k, cible += pas)
    copieValeurs(source + static_cast<std::size_t>(numeros[k] + decalage) * c, c, cible);
  return true;
}

} // namespace

bool Champ_Par::litSommets(int s, const int* numeros, int decalage, SimplexChampDefaut* v) const
{
  const std::size_t c = static_cast<std::size_t>(nbComposantes);
  double* cible = v->getValeursNoeud(0);
  // The second block is asked for only when there is more than one vertex; a one-node set has no
  // such block to measure against.
  const std::ptrdiff_t pas = s > 1 ? v->getValeursNoeud(1) - cible : 0;
  // Elements with four vertices take the version with fixed loops; other counts take the general
  // one. False means that some vertex lies outside the field and nothing was copied.
  if (s == 4) return copieSommets<4>(s, numeros, decalage, valeurs, nbTotal, c, cible, pas);
  return copieSommets<0>(s, numeros, decalage, valeurs, nbTotal, c, cible, pas);
}

SimplexChampDefaut* Champ_Par::add_SimplexChamp(int i, int m, SimplexChampDefaut* v) const
{
  // Kept as a lambda because two branches need it at different points. A constant field accepts
  // any entity number, since its single entry serves them all.
  const auto verifieEntite = [&] {
    if (!estConstant() && (i < 0 || i >= nbAvecRecouvrement))
      ErreurFatale("Erreur : add_SimplexChamp : l'entite %d n'est pas dans le champ %s\n", i, nom.c_str());
  };
  if (getSupport() != SupportP1 && getGenre() != GenreScalaire) {
    std::printf("add_SimplexChamp dans %s à verifier\n", getType());
    if (!v) return nullptr;
    verifieEntite();
    // Component j of the entity's block onto component j of every node.
    const double* b = donneValeurs(i);
    // The smallest of the requested, stored and receiving counts, so neither the field's block nor
    // the set's is overrun: m = 6 on a field of 3 components adds 3.
    const int n = std::min({m, nbComposantes, v->getNbComposantes()});
    for (int k = 0; k < v->getNbNoeuds(); ++k)
      for (int j = 0; j < n; ++j) v->getValeursNoeud(k)[j] += b[j];
    return v;
  }
  if (getSupport() == SupportP1 && getGenre() == GenreTenseur) {
    std::printf("add_SimplexChamp %s pas implemente\n", getType());
    return nullptr;
  }
  // Past this point the field is an element or constant scalar and a set was supplied. A null
  // return tells the caller that nothing was added.
  if (getSupport() == SupportP1 || getGenre() != GenreScalaire || !v) {
    std::printf("Pas implemente\n");
    return nullptr;
  }
  // Nodes of V: one per vertex of the mesh's elements.
  const MaillageT* mt = partitionnement ? partitionnement->donneMaillage() : nullptr;
  const int s = mt ? mt->donneNbSommets() : 0;
  if (v->donneNbNoeudsStockes() < s || m > v->donneTailleBloc())
    ErreurFatale("Erreur : add_SimplexChamp : %d composantes a %d sommets du champ %s ne tiennent pas dans un jeu "
                 "de %d composantes et %d noeuds\n",
                 m, s, nom.c_str(), v->donneTailleBloc(), v->donneNbNoeudsStockes());
  verifieEntite();
  // The single value is added to every requested component at every vertex: 2.5 with m = 3 on four
  // vertices is added twelve times.
  const double x = getValeur(i, 0);
  for (int k = 0; k < s; ++k)
    for (int j = 0; j < m; ++j) v->getValeursNoeud(k)[j] += x;
  return v;
}

SimplexChampDefaut* Champ_Par::creeSimplexChampEtendu() const
{
  if (getSupport() == SupportP1) {
    std::printf("Pas implemente\n");
    return nullptr;
  }
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  // One node for the element itself and one for each neighbour, which extraitSimplexChampEtendu
  // fills in that order.
  return creeSimplexChampKey1000(nbComposantes, (m ? m->donneNbSommets() : 0) + 1);
}

SimplexChampDefaut* Champ_Par::extraitSimplexChampEtendu(int e, SimplexChampDefaut* v) const
{
  if (getSupport() == SupportP1) {
    std::printf("Pas implemente\n");
    return nullptr;
  }
  const MaillageT& m = *partitionnement->donneMaillage();
  const int s = m.donneNbSommets();
  // Decides which kind of set is made when the caller gives none. Scalars and element full tensors
  // are left out here and go through creeSimplexChampEtendu below.
  if (!v && getGenre() != GenreScalaire && !(getSupport() == SupportP0 && getGenre() == GenreTenseur)) {
    // The vector and symmetric-tensor classes and the constant tensor make
    // a degree-one set with one node per position. The registry may hold
    // no such shape (no five-node set in three dimensions): nothing is
    // written then.
    v = creeSimplexChamp(1, nbComposantes, s + 1);
    if (!v) {
      Avertissement("Attention : extraitSimplexChampEtendu : pas de jeu de valeurs de %d composantes a %d noeuds "
                    "pour le champ %s\n", nbComposantes, s + 1, nom.c_str());
      return nullptr;
    }
  }
  if (!v) v = creeSimplexChampEtendu();
  // A missing set is survivable for vectors and tensors, whose callers get null after a warning.
  // For a scalar the run stops.
  if (!v && getGenre() != GenreScalaire) {
    Avertissement("Attention : extraitSimplexChampEtendu : pas de jeu de valeurs etendu de %d composantes pour le "
                  "champ %s\n", nbComposantes, nom.c_str());
    return nullptr;
  }
  if (!v)
    ErreurFatale("Erreur : extraitSimplexChampEtendu : pas de jeu de valeurs etendu de %d composantes pour le "
                 "champ %s\n", nbComposantes, nom.c_str());
  const std::size_t c = static_cast<std::size_t>(nbComposantes);
  // Position 0 holds the element's own values; neighbour k goes to position k + 1.
  std::copy(donneValeurs(e), donneValeurs(e) + c, v->getValeursNoeud(0));
  // A constant vector or tensor gives its values to every position; a
  // constant scalar only where a neighbour exists.
  const bool partout = getSupport() == SupportP0C && getGenre() != GenreScalaire;
  if (!partout && !m.aVoisinsElements())
    ErreurFatale("Erreur : extraitSimplexChampEtendu : le maillage du champ %s n'a pas de table des voisins\n",
                 nom.c_str());
  for (int k = 0; k < s; ++k) {
    double* cible = v->getValeursNoeud(k + 1);
    if (partout) {
      std::copy(valeurs, valeurs + c, cible);
      continue;
    }
    // A negative neighbour means the face has none, and its position is set to zero. Clearing it
    // matters because a reused set still holds the previous element's values.
    const int x = m.donneVoisin(e, k);
    if (x < 0)
      std::fill(cible, cible + c, 0.0);
    else if (estConstant())
      std::copy(valeurs, valeurs + c, cible);
    else {
      // The limit includes ghosts, so a neighbour owned by another process is accepted. Its values
      // are as recent as the last miseAJourRecouvrement.
      if (x >= nbAvecRecouvrement)
        ErreurFatale("Erreur : extraitSimplexChampEtendu : voisin %d hors du champ %s\n", x, nom.c_str());
      std::copy(donneValeurs(x), donneValeurs(x) + c, cible);
    }
  }
  return v;
}

void Champ_Par::copieValeursEntite(int e, double* sortie) const
{
  // The output must have room for the whole set: one block for an element or constant field, one
  // block per vertex for a node field. The temporary set is freed on return.
  std::unique_ptr<SimplexChampDefaut> v(extraitSimplexChamp(e, nullptr));
  v->copieValeurs(sortie);
}

// ---------------------------------------------------------------------------
// Derived quantities: provided by the classes that compute them.

Champ_Par* Champ_Par::derivee(int) { return nullptr; }
Champ_Par* Champ_Par::grad(Champ_Par*) { return nullptr; }
Champ_Par* Champ_Par::div() { return nullptr; }
Champ_Par* Champ_Par::rot() { return nullptr; }

Champ_Par* Champ_Par::EpsilonBarre()
{
  pasImplementeVChamp();
  return nullptr;
}

void Champ_Par::operationReservee() { pasImplementeVChamp(); }

double Champ_Par::normeMax(Champ_Par*)
{
  pasImplementeVChamp();
  return 0.0;
}

Champ_Par* Champ_Par::norme(Champ_Par*, Champ_Par*)
{
  pasImplementeVChamp();
  return nullptr;
}

Champ_Par* Champ_Par::setTenseurSymetrique(Champ_Par*)
{
  pasImplementeVChamp();
  return nullptr;
}

Champ_Par* Champ_Par::setTenseurNonSymetrique(Champ_Par*)
{
  pasImplementeVChamp();
  return nullptr;
}

Champ_Par* Champ_Par::trace(Champ_Par*)
{
  pasImplementeVChamp();
  return nullptr;
}

int Champ_Par::calculDirectionPrincipal(Champ_Par*, Champ_Par*)
{
  pasImplementeVChamp();
  return 0;
}

int Champ_Par::normalise()
{
  pasImplementeVChamp();
  return 0;
}

Champ_Par* Champ_Par::depuisChamp(Champ_Par*, void*)
{
  std::printf("Pas implemente\n");
  return nullptr;
}

// ---------------------------------------------------------------------------
// Exchanges

int Champ_Par::miseAJourRecouvrement()
{
  // Constant fields leave before the partitioning is used, as they have no ghosts to refresh.
  if (estConstant()) return 0;
  verifieDimensionne("miseAJourRecouvrement");
  const MaillageT& m = *partitionnement->donneMaillage();
  if (getSupport() == SupportP1)
    echangeRecouvrementNoeuds(m, valeurs, nbComposantes, nom.c_str());
  else
    echangeRecouvrementElements(m, valeurs, nbComposantes, nom.c_str());
  return 0;
}

void Champ_Par::combineRecouvrement(const nuv::OperateurAffecteur<double>& f)
{
  // The reverse of miseAJourRecouvrement: ghost contributions are combined into the owners' values
  // with f. The ghosts themselves are not refreshed here, so a caller that reads them next must
  // update the overlap, as updateMinMax does.
  if (getSupport() != SupportP1) {
    pasImplementeVChamp();
    return;
  }
  verifieDimensionne("combineRecouvrement");
  combineRecouvrementNoeuds(*partitionnement->donneMaillage(), valeurs, nbComposantes, f, nom.c_str());
}

int Champ_Par::updateMinMax(const std::string& operation)
{
  if (getSupport() != SupportP1 || getGenre() != GenreScalaire) {
    std::printf("A implementer!\n");
    return 0;
  }
  // The name is tested before any message: every process takes one branch.
  if (operation == "max")
    combineRecouvrement(nuv::Maximise<double>());
  else if (operation == "min")
    combineRecouvrement(nuv::Minimise<double>());
  else {
    std::printf("Erreur dans updateMinMax!!!\n");
    return 0;
  }
  // Owners hold the combined value after the first exchange; this second one sends it back to the
  // ghosts. If two processes hold 3 and 5 for a shared node, "max" leaves 5 on both. The function
  // returns 1 when done and 0 when it refused.
  miseAJourRecouvrement();
  return 1;
}

int Champ_Par::Prolonge()
{
  // Only element fields have the appended boundary entries filled below; other supports get the
  // base class's answer.
  if (getSupport() != SupportP0) return VChamp::Prolonge();
  const MaillageT& m = *partitionnement->donneMaillage();
  // Elements from m0 to mt - 1 are boundary faces appended after the true elements. When there are
  // none the function returns before asking for a neighbour table, which the mesh then need not
  // have.
  const int m0 = m.nbElementsLocaux(), mt = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  if (mt == m0) return mt;
  if (!m.aVoisinsElements())
    ErreurFatale("Erreur : Prolonge : le maillage du champ %s n'a pas de table des voisins\n", nom.c_str());
  const int s = m.donneNbSommets();
  const std::size_t c = static_cast<std::size_t>(nbComposantes);
  for (int i = m0; i < mt; ++i) {
    // The last neighbour of an appended face is the element it bounds.
    const int a = m.donneVoisin(i, s - 1);
    // A face without a usable neighbour keeps its present value.
    if (a < 0 || a >= nbAvecRecouvrement) continue;
    std::copy(donneValeurs(a), donneValeurs(a) + c, donneValeurs(i));
  }
  return mt;
}

// ---------------------------------------------------------------------------
// Keyword text

void Champ_Par::ecrireKwdConstant(std::ostream& flux) const
{
  // Every process holds the same constant values, so the master can write alone without gathering.
  if (!estProcesseurMaitre()) return;
  flux << "{ Type= " << getType() << " }\n";
  flux << "{ Nom= " << nom << " }\n";
  flux << "{ Data= " << 1 << " " << nbComposantes << "\n";
  if (getGenre() == GenreScalaire)
    flux << valeurs[0] << "\n";
  else {
    for (int j = 0; j < nbComposantes; ++j) flux << valeurs[j] << " ";
    flux << "\n";
  }
  flux << "}\n";
}

void Champ_Par::ecrireKwd(std::ostream& flux)
{
  verifieDimensionne("ecrireKwd");
  if (estConstant()) {
    ecrireKwdConstant(flux);
    return;
  }
  const int c = nbComposantes, f = indiceDebut;
  const double* tableau = valeurs;
  std::unique_ptr<double[]> rassemble;
  int N = nbLocal;
  // The gathering is collective and has to run before the master-only return below; leaving
  // earlier on the other processes would keep the master waiting for them.
  if (!partitionnement->estSequentiel()) {
    double* d = nullptr;
    N = partitionnement->rassembleValeursAlloue(donneValeurs(f), &d, f, c, getEntite());
    // Takes ownership at once, so the gathered array is freed on each way out, including the early
    // return of processes that do not write.
    rassemble.reset(d);
    tableau = d;
  }
  if (!estProcesseurMaitre()) return;
  flux << "{ Type= " << getType() << " }\n";
  flux << "{ Nom= " << nom << " }\n";
  flux << "{ Data= " << N << " " << c << "\n";
  // The gathered array keeps the leading offset f, so the same indexing serves it and the field's
  // own array: for nodes the rows written are 1 to N.
  for (int i = f; i < f + N; ++i) {
    for (int j = 0; j < c; ++j) flux << tableau[static_cast<std::size_t>(i) * c + j] << " ";
    flux << "\n";
  }
  flux << "}\n";
}

void Champ_Par::lireConstant(std::istream& flux)
{
  // Every process reads the count; the master alone the values, which it
  // broadcasts. The uniform form is accepted for a scalar only.
  std::string mot;
  int k = 0;
  // The first word is the entity count or ValeurItem, and its value is otherwise unused. "1 3 0 0
  // 9.8" reads 3 components, and "ValeurItem 1 4" is accepted for a scalar.
  flux >> mot;
  if (mot == "ValeurItem" && getGenre() != GenreScalaire)
    ErreurFatale("Erreur : le champ constant %s ne se lit pas sous la forme ValeurItem\n", nom.c_str());
  flux >> k;
  // Fewer values than components are accepted: the first k are set and the rest keep their present
  // values.
  if (!flux || k < 1 || k > nbComposantes)
    ErreurFatale("Erreur : le champ constant %s annonce %d valeurs pour %d composantes\n", nom.c_str(), k,
                 nbComposantes);
  bool ok = true;
  std::string deTrop;
  if (estProcesseurMaitre()) {
    for (int j = 0; j < k; ++j) flux >> valeurs[j];
    // The outcome is saved before looking further, because the peek below may raise the
    // end-of-stream flags even though the values were read correctly.
    ok = static_cast<bool>(flux);
    // A word after the announced values ("1 1 0 5", "1 1 1 000") would be
    // dropped without a word: the count or the values are wrong.
    if (ok) {
      flux >> std::ws;
      const int suivant = flux.peek();
      // The end of the stream, a closing brace, '<' and ',' may legitimately follow the values.
      // Anything else is collected as a surplus word, cut at such a character: "5}" is reported as
      // "5".
      if (suivant != std::char_traits<char>::eof() && suivant != '}' && suivant != '<' && suivant != ',') {
        flux >> deTrop;
        deTrop = deTrop.substr(0, deTrop.find_first_of("}<,"));
      }
      flux.clear();
    }
  }
  if (!partageDecisionMaitre(ok))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : lecture des valeurs du champ constant %s\n", nom.c_str());
  // Shared separately from the read result so that each failure has its own message. Without this
  // broadcast the other processes would go on to the MPI_Bcast below while the master stops.
  if (!partageDecisionMaitre(deTrop.empty()))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ constant %s a plus de valeurs que les %d annoncees ('%s' de trop) : "
                         "corrigez le nombre de valeurs ou les valeurs\n",
                         nom.c_str(), k, deTrop.c_str());
  if (contexteParallele) MPI_Bcast(valeurs, k, MPI_DOUBLE, maitre(), communicateur());
}

void Champ_Par::lire(std::istream& flux)
{
  // The values of an external field belong to whoever registered the array, so any text is
  // ignored.
  if (modeStockage == 2) return;
  verifieDimensionne("lire");
  if (estConstant()) {
    lireConstant(flux);
    return;
  }
  const int c = nbComposantes, f = indiceDebut;
  // The position is kept because the first word may be either ValeurItem or the entity count; in
  // the second case it has to be read again as a number.
  const std::streampos debut = flux.tellg();
  std::string mot;
  flux >> mot;
  if (mot == "ValeurItem") {
    int m = 0;
    flux >> m;
    if (!flux || m < c)
      ErreurFatale("Erreur : champ %s : ValeurItem annonce %d valeurs pour %d composantes\n", nom.c_str(), m, c);
    // Only the first c numbers are used; the others are read past.
    std::vector<double> w(static_cast<std::size_t>(c));
    double x = 0.0;
    // A failed read ends the loop: m comes from the file.
    for (int j = 0; j < m && flux >> x; ++j)
      if (j < c) w[j] = x;
    if (!flux)
      ErreurFatalePartagee(true, "Erreur : champ %s : lecture des %d valeurs de ValeurItem\n", nom.c_str(), m);
    // The same c values go to each own entity, so "ValeurItem 3 1 0 0" sets every vector to (1, 0,
    // 0). Each process reads this form for itself, and the exchange below fills the ghosts.
    for (int i = f; i < indiceFin; ++i)
      for (int j = 0; j < c; ++j) valeurs[static_cast<std::size_t>(i) * c + j] = w[j];
    miseAJourRecouvrement();
    return;
  }
  // The flags are cleared first, as a stream in a failed state would not move to the saved
  // position.
  flux.clear();
  flux.seekg(debut);
  long long N = -1;
  int C = -1;
  flux >> N >> C;
  if (!flux || C != c)
    ErreurFatale("Erreur : champ %s : %d composantes lues pour %d attendues\n", nom.c_str(), C, c);
  if (partitionnement->estSequentiel()) {
    if (N != nbLocal)
      ErreurFatale("Erreur : champ %s : %lld entites lues pour %d dans le maillage\n", nom.c_str(), N, nbLocal);
    // Values start at entity f, which skips the unused slot of a node field.
    for (long long k = 0; k < N * c; ++k) flux >> valeurs[static_cast<std::size_t>(f) * c + k];
    if (!flux) ErreurFatale("Erreur : champ %s : lecture des valeurs\n", nom.c_str());
    miseAJourRecouvrement();
    return;
  }
  // The master checks N against the whole mesh and reads; all follow its word.
  std::vector<double> tampon;
  bool ok = true;
  if (estProcesseurMaitre()) {
    long long total = 0;
    const int* parProcessus = partitionnement->donneNbEntitesParProcessus(getEntite());
    const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
    if (!parProcessus)
      ok = false;
    else
      for (int p = 0; p < P; ++p) total += parProcessus[p];
    if (ok && N != total) {
      // (On a line of its own: a progress line may be open.)
      Avertissement("Erreur : champ %s : %lld entites lues pour %lld dans le maillage\n", nom.c_str(), N, total);
      ok = false;
    }
    if (ok) {
      // The buffer has the offset f in front, like the field itself, so that distribue can use one
      // starting index for both sides.
      tampon.assign(static_cast<std::size_t>(f + N) * c, 0.0);
      for (long long k = 0; k < N * c; ++k) flux >> tampon[static_cast<std::size_t>(f) * c + k];
      if (!flux) {
        Avertissement("Erreur : champ %s : lecture des valeurs\n", nom.c_str());
        ok = false;
      }
    }
  }
  // The master may have failed on the count or on a value. Sharing this before the distribution
  // keeps the others from entering a collective call that the master would not join.
  if (!partageDecisionMaitre(ok))
    ErreurFatalePartagee(false, "Erreur : champ %s : donnees illisibles\n", nom.c_str());
  // Collective. Only the master passes a buffer and a count; the others pass null and 0 and
  // receive their own entities. Ghosts are then filled by the exchange.
  partitionnement->distribue(estProcesseurMaitre() ? tampon.data() : nullptr, donneValeurs(f), f,
                             estProcesseurMaitre() ? static_cast<int>(N) : 0, c, getEntite());
  miseAJourRecouvrement();
}

std::istream& operator>>(std::istream& flux, Champ_Par& champ)
{
  champ.lire(flux);
  return flux;
}

std::ostream& operator<<(std::ostream& flux, Champ_Par& champ)
{
  champ.ecrireKwd(flux);
  return flux;
}

// ---------------------------------------------------------------------------
// Reading a field from a key

void lireChampCle(ManagerDeFichier& manager, Champ_Par** champ, const std::string& chemin)
{
  // A missing key is not an error: the field keeps the values it had, usually the zeros from its
  // allocation.
  if (!champ || !*champ || !manager.existeCle(chemin)) return;
  // Through the key's stream: it reads the value wherever it lives (file,
  // temporary file or the file cache).
  std::unique_ptr<std::istream> flux(manager.ouvreFluxCle(chemin));
  (*champ)->lire(*flux);
  // The stream came from the manager and goes back to it, hence the release. Until then the
  // unique_ptr would free it if reading threw an exception.
  manager.fermeFlux(chemin.c_str(), flux.release());
}

// ---------------------------------------------------------------------------
// Entry views

nuv::ItemChamp* Champ_Par::creeItemChamp() const
{
  // The view is created external, with no address: it has to be pointed at an entry before use. It
  // does not own the values, but the caller owns the view.
  const unsigned int c = static_cast<unsigned int>(nbComposantes);
  switch (getGenre()) {
  case GenreScalaire: return new nuv::ItemChampScalaire(1);
  case GenreVecteur: return new nuv::ItemChampVecteur(c, 1);
  case GenreTenseur: return new nuv::ItemChampTenseur(c, 1);
  case GenreTenseurSym: return new nuv::ItemChampTenseurSym(c, 1);
  }
  return nullptr;
}

// Moves an existing view to entry i without allocating, so one view can serve a whole loop. The
// address is that of the field's own storage and becomes invalid when alloue runs again.
void Champ_Par::pointeItemChamp(int i, nuv::ItemChamp* vue) const { vue->setAdresse(donneValeurs(i)); }
void Champ_Par::pointeItemChampResultat(int i, nuv::ItemChamp* vue) const { vue->setAdresse(donneValeurs(i)); }

// ---------------------------------------------------------------------------
// Arithmetic

namespace {

// Applies op(v, o) over the own entities; `memeComposante`: the other
// field's component j, else j when the counts agree and 0 otherwise.
template <class Op>
void appliqueSurPropres(Champ_Par& champ, const Champ_Par* autre, bool memeComposante, Op op)
{
  if (!autre) ErreurFatale("Erreur : operation sur le champ %s sans second champ\n", champ.donneNom());
  const int c = champ.getNbComposantes();
  // With a vector of 3 and a scalar the counts differ, so the scalar's component 0 is applied to
  // the three components. With memeComposante set, component j is requested whatever the counts.
  const bool meme = memeComposante || autre->getNbComposantes() == c;
  // The other field is read at every own entity and, component for
  // component, up to c - 1 (a one-component or one-value field gives its
  // single value): one that holds less would be read past its end.
  const int fin = champ.getIndiceDebut() + champ.getNbLocal();
  if ((!autre->estConstant() && autre->getNbTotal() < fin) ||
      (meme && autre->getNbComposantes() != 1 && autre->getNbComposantes() < c))
    ErreurFatale("Erreur : operation sur le champ %s (%d entites, %d composantes) : le champ %s n'en a que %d et %d\n",
                 champ.donneNom(), fin, c, autre->donneNom(), autre->getNbTotal(), autre->getNbComposantes());
  // Ghosts are neither read nor written, so after any of the operations below they hold old values
  // until the next miseAJourRecouvrement.
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceDebut() + champ.getNbLocal(); ++i)
    for (int j = 0; j < c; ++j) {
      double* v = champ.getAdresseValeur(i, j);
      *v = op(*v, autre->getValeur(i, meme ? j : 0));
    }
}

} // namespace

void Champ_Par::ajoute(const Champ_Par* autre)
{
  appliqueSurPropres(*this, autre, false, [](double v, double o) { return v + o; });
}

void Champ_Par::ajouteFois(double x, const Champ_Par* autre)
{
  appliqueSurPropres(*this, autre, false, [x](double v, double o) { return v + x * o; });
}

void Champ_Par::multiplieEtAjoute(double x, const Champ_Par* autre)
{
  // Gives x * v + o: scaling must come first, or the added field would be scaled as well. If the
  // other field is this one, it is read after the scaling, so the result is 2 * x * v.
  multiplieScalaire(x);
  ajoute(autre);
}

void Champ_Par::multiplie(const Champ_Par* autre)
{
  appliqueSurPropres(*this, autre, false, [](double v, double o) { return v * o; });
}

void Champ_Par::multiplieScalaire(double x)
{
  // Own entities only, like the two-field operations, so ghosts need an exchange afterwards.
  for (int i = indiceDebut; i < indiceDebut + nbLocal; ++i)
    for (int j = 0; j < nbComposantes; ++j) *getAdresseValeur(i, j) *= x;
}

void Champ_Par::divise(const Champ_Par* autre)
{
  // A zero divisor leaves the value as it was: 6 divided by 0 stays 6. This differs from the "/="
  // operator of the exchanges, which performs the division.
  appliqueSurPropres(*this, autre, false, [](double v, double o) { return o != 0.0 ? v / o : v; });
}

void Champ_Par::affecte(const Champ_Par* autre)
{
  // The old value is ignored. A source with a different component count fills each component with
  // its first one.
  appliqueSurPropres(*this, autre, false, [](double, double o) { return o; });
}

void Champ_Par::puissance(const Champ_Par* autre)
{
  // A zero base gives 0 whatever the exponent, so 0 to the power 0 is 0 here, where std::pow gives
  // 1, and a negative exponent produces no infinity.
  appliqueSurPropres(*this, autre, true, [](double v, double o) { return v != 0.0 ? std::pow(v, o) : 0.0; });
}

void Champ_Par::exponentielle(const Champ_Par* autre)
{
  // The field's old values are ignored: it receives the exponential of the other field.
  appliqueSurPropres(*this, autre, true, [](double, double o) { return std::exp(o); });
}

void Champ_Par::etLogique(const Champ_Par* autre)
{
  // Any non-zero value counts as true, NaN included, and the result is exactly 1 or 0.
  appliqueSurPropres(*this, autre, true, [](double v, double o) { return o != 0.0 && v != 0.0 ? 1.0 : 0.0; });
}

void Champ_Par::ouLogique(const Champ_Par* autre)
{
  appliqueSurPropres(*this, autre, true, [](double v, double o) { return o != 0.0 || v != 0.0 ? 1.0 : 0.0; });
}

// ---------------------------------------------------------------------------
// Sequential copies

ChampDefaut* Champ_Par::versChampSequentiel()
{
  verifieDimensionne("versChampSequentiel");
  // Constancy is decided by the type name's prefix, so a new constant class must keep "P0C_" at
  // the start of its name to avoid the gathering path.
  const bool constant = std::strncmp(getType(), "P0C_", 4) == 0;
  // Taken before any master test because gathering involves every process. On the paths below only
  // the master receives a field, which it owns; the others get null.
  if (!constant && !partitionnement->estSequentiel()) return partitionnement->rassembleChamp(this, nullptr);
  if (!estProcesseurMaitre()) return nullptr;
  if (constant) {
    auto* s = new ChampDefaut(1, 1, nbComposantes, 0, nom.c_str(), getEntite(), getType());
    std::copy(valeurs, valeurs + nbComposantes, s->getTableauValeurs());
    return s;
  }
  const MaillageT* m = partitionnement->donneMaillage();
  // Entity 1 stands for elements, counted without the appended boundary faces; otherwise nodes are
  // counted.
  const int nbMaillage = getEntite() == 1 ? m->nbElementsLocaux() : m->donneNbNoeuds();
  auto* s = new ChampDefaut(nbLocal, nbMaillage, nbComposantes, indiceDebut, nom.c_str(), getEntite(), getType());
  for (long long k = indiceDebut; k < static_cast<long long>(nbLocal + indiceDebut) * nbComposantes; ++k)
    *s->getAdresseValeur(k) = getValeurIndice(k);
  return s;
}

void Champ_Par::depuisChampSequentiel(Champ* s)
{
  verifieDimensionne("depuisChampSequentiel");
  const bool constant = std::strncmp(getType(), "P0C_", 4) == 0;
  // As in versChampSequentiel, a truly partitioned field goes through the partitioning, and each
  // process has to take part.
  if (!constant && !partitionnement->estSequentiel()) {
    partitionnement->distribueChamp(s, this);
    return;
  }
  // The master copies what the sequential field holds, then broadcasts.
  const long long fin = constant ? nbComposantes : static_cast<long long>(nbComposantes) * (nbLocal + indiceDebut);
  const long long debut = constant ? 0 : indiceDebut;
  bool ok = true;
  if (estProcesseurMaitre()) {
    // The null tests come first so that the size is asked only of an existing field. Other
    // processes do not look at s on this path and may pass null.
    ok = s && s->getTableauValeurs() && s->getNbValeurs() >= fin;
    if (!ok) std::printf("Erreur : depuisChampSequentiel : le champ sequentiel est trop petit pour %s\n", nom.c_str());
    for (long long k = debut; ok && k < fin; ++k) valeurs[k] = s->getValeur(k);
  }
  if (!partageDecisionMaitre(ok))
    ErreurFatalePartagee(false, "Erreur : depuisChampSequentiel du champ %s\n", nom.c_str());
  // Sends the array from its start, leading slot included, so that each process ends with the
  // master's values.
  if (contexteParallele) MPI_Bcast(valeurs, static_cast<int>(fin), MPI_DOUBLE, maitre(), communicateur());
}
