// petscsys.h first: the MPI calls go through PETSc's logged forms.
#include <petscsys.h>

#include "conditions/ChampCL_Par.h"

#include "conditions/CLDefault.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <istream>
#include <memory>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using KvPartitionnement::MaillageT;
using KvPartitionnement::NoeudListe;
using KvPartitionnement::TamponEchange;
using KvPartitionnement::Vois;
using Paire = KvPartitionnement::PairOO<int, int>;

namespace {

// Position of rank q in the set (ranks ascending), or -1.
int positionDans(const Vois& v, int q)
{
  // With no neighbour haut starts at -1, the loop does not run and the result is -1.
  int bas = 0, haut = v.donneNbVois() - 1;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const int r = v.donneVoisin(milieu);
    if (r == q) return milieu;
    if (r < q)
      bas = milieu + 1;
    else
      haut = milieu - 1;
  }
  return -1;
}

// A received class index and packed size become a fresh object ready for
// unpack; both come from another process and are checked.
ConditionLimite* recree(int indice, int taille, int source)
{
  if (taille < 0)
    ErreurFatale("Erreur : ChampCL_Par : taille de condition %d recue du processus %d\n", taille, source);
  // The order matters: the index gives an object of the right class, alloue gives it room for
  // taille bytes, and only then can its own size_pack be compared with the announced one.
  ConditionLimite* condition = ConditionLimite::creeParIndice(indice);
  condition->alloue(taille);
  // Callers step through the received bytes by taille, so an object that reads another length
  // would shift every condition after it. A CLvitesseImposee prepared for 30 bytes keeps (30 - 4)
  // / 8 = 3 components, announces 28 and is refused.
  if (condition->size_pack() != taille)
    ErreurFatale("Erreur : ChampCL_Par : une condition %s preparee pour %d octets en annonce %d\n",
                 condition->getType(), taille, condition->size_pack());
  return condition;
}

int indiceCLDefault()
{
  // Read once and kept for the life of the process, so CLDefault must have its final index before
  // the first call.
  static const int indice = CLDefault().getIndiceType();
  return indice;
}

// Stamps of every field of the process come from one counter: two fields, or
// one field at two moments, never share one.
std::uint64_t nouvelEtat()
{
  // The increment comes before the return, so the first stamp is 1 and 0 is never given out. The
  // counter is atomic so that concurrent calls also get distinct stamps.
  static std::atomic<std::uint64_t> dernier{0};
  return ++dernier;
}

} // namespace

// New stamp for the own entries, those before indiceFin. Code that changes one of them must call
// this, or a reader comparing stamps would take the old conditions for current ones.
void ChampCL_Par::changePropres() { etatPropres = nouvelEtat(); }

// Same for the ghost entries, from indiceFin on. The two stamps are separate so that refreshing
// the ghosts does not make the own part look changed.
void ChampCL_Par::changeExternes() { etatExternes = nouvelEtat(); }

ChampCL_Par::ChampCL_Par(int support_) : support(support_)
{
  // Even an empty field takes stamps, so it cannot be confused with another field.
  changePropres();
  changeExternes();
}

ChampCL_Par::ChampCL_Par(Partitionnement* p, int support_) : support(support_), partitionnement(p)
{
  // The partitioning must already have its mesh, since alloue sizes the table from it.
  alloue();
}

namespace {

// Master: the conditions of the "set" sub-block in `tableau` (global entity
// - premier); returns an error text or "".
std::string litEnsemble(ManagerDeFichier* bloc, std::vector<ConditionLimite*>& tableau, int premier)
{
  std::unique_ptr<ManagerDeFichier> ensemble(bloc->creeManagerCle("set"));
  if (!ensemble) return "Erreur : ChampCL_Par : le bloc set est absent\n";
  // One object of the class chosen by the block serves as a model: each position gets its own
  // Clone, which then reads its values.
  std::unique_ptr<ConditionLimite> prototype(ConditionLimite::creeParCode(ensemble.get()));
  if (!prototype) return "Erreur : ChampCL_Par : aucune classe de condition ne repond aux cles type et cl du bloc set\n";
  if (!ensemble->existeCle("position") || !ensemble->existeCle("donnees"))
    return "Erreur : ChampCL_Par : cle position ou donnees absente du bloc set\n";
  std::istream* position = ensemble->ouvreFluxCle("position");
  std::istream* donnees = ensemble->ouvreFluxCle("donnees");
  std::string erreur;
  const long long nbGlobal = static_cast<long long>(tableau.size());
  // Puts a fresh condition at global entity e and reads its values from donnees. Values are
  // therefore consumed in the order of the positions, and an entity named twice keeps the later
  // condition. An entity out of range leaves a text in erreur, which ends the loops below.
  auto place = [&](long long e) {
    if (e < premier || e - premier >= nbGlobal) {
      erreur = texteFormate("Erreur : ChampCL_Par : entite %lld hors de %d .. %lld\n", e, premier, premier + nbGlobal - 1);
      return;
    }
    ConditionLimite*& cible = tableau[static_cast<std::size_t>(e - premier)];
    delete cible;
    cible = prototype->Clone();
    cible->lire(*donnees);
  };
  // Two forms are accepted: a count followed by an interval, as in "5 10-14", or a count followed
  // by that many entities, as in "3 10 12 17". The first word after the count decides; a dash at
  // its very start is a minus sign, not an interval.
  long long n = 0;
  std::string mot;
  if (!(*position >> n >> mot) || n < 0)
    erreur = "Erreur : ChampCL_Par : cle position illisible\n";
  else if (const std::size_t tiret = mot.find('-'); tiret != std::string::npos && tiret > 0) {
    long long a = 0, b = 0;
    try {
      a = std::stoll(mot.substr(0, tiret));
      b = std::stoll(mot.substr(tiret + 1));
    } catch (...) {
      erreur = "Erreur : ChampCL_Par : intervalle de position illisible\n";
    }
    // a cannot be negative, because a word starting with a dash does not come here, so b - a
    // cannot overflow once b < a is excluded. The length test stops an absurd interval before
    // anything is read.
    if (erreur.empty() && (b < a || b - a >= nbGlobal)) erreur = "Erreur : ChampCL_Par : intervalle de position invalide\n";
    for (long long e = a; erreur.empty() && e <= b; ++e) place(e);
  } else {
    // The first entity is already in mot, so the loop reads the stream only from k = 1 on. With n
    // = 0 nothing is placed.
    long long e = 0;
    try {
      e = std::stoll(mot);
    } catch (...) {
      erreur = "Erreur : ChampCL_Par : position illisible\n";
    }
    if (erreur.empty() && n > nbGlobal) erreur = "Erreur : ChampCL_Par : trop de positions\n";
    for (long long k = 0; erreur.empty() && k < n; ++k) {
      if (k > 0 && !(*position >> e)) {
        erreur = "Erreur : ChampCL_Par : position illisible\n";
        break;
      }
      place(e);
    }
  }
  // Reached after success and after a reading error alike; the earlier returns happen before the
  // streams are opened. On error the conditions already placed stay in tableau for the caller to
  // free.
  ensemble->fermeFluxCle(position, "position");
  ensemble->fermeFluxCle(donnees, "donnees");
  return erreur;
}

} // namespace

// Collective: every process must call it. The master alone reads the block and builds the global
// array, then the support is broadcast, each process allocates its own table and distribue fills
// it. The block is used on the master only. Reading errors are kept as text until all processes
// can meet in ErreurFataleCollective.
ChampCL_Par::ChampCL_Par(Partitionnement* p, ManagerDeFichier* bloc) : support(0), partitionnement(p)
{
  const ContexteParallele& c = contexteRequis("ChampCL_Par");
  const bool estMaitre = c.donneRang() == c.donneMaitre();
  std::string erreur;
  std::vector<ConditionLimite*> tableau;
  if (estMaitre) {
    std::string mot;
    if (bloc && bloc->existeCle("support")) bloc->lireCleFormatee(mot, "support");
    // Only the first letter counts: 'e' selects elements, 'n' nodes, and anything else, an empty
    // word included, is an error.
    if (!mot.empty() && mot[0] == 'e')
      support = 1;
    else if (!mot.empty() && mot[0] == 'n')
      support = 0;
    else
      erreur = "Erreur : ChampCL_Par : cle support absente ou ni NOEUDS ni ELEMENTS\n";
    const MaillageT* initial = p ? p->donneMaillageInitial() : nullptr;
    if (erreur.empty() && !initial) erreur = "Erreur : ChampCL_Par : pas de maillage initial\n";
    if (erreur.empty()) {
      const int premier = initial->donnePremierIndice(support);
      // The max keeps the size at 0 when the mesh gives an end before its first index, as it does
      // with a negative one.
      tableau.assign(static_cast<std::size_t>(std::max(0, initial->donneIndiceFin(support) - premier)), nullptr);
      // "set[0]" names the first "set" here: a block without one imposes
      // nothing.
      if (bloc->existeCle("set")) erreur = litEnsemble(bloc, tableau, premier);
      for (ConditionLimite*& x : tableau)
        if (!x) x = new CLDefault();
    }
  }
  // Broadcast even after an error, because the other processes are already waiting here; they need
  // the support before alloue.
  MPI_Bcast(&support, 1, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
  if (!erreur.empty())
    for (ConditionLimite* x : tableau) delete x;
  // The master's array is freed just before, since this call is not expected to return when a text
  // is set. Processes with nothing to report take part with an empty text.
  ErreurFataleCollective(erreur);
  alloue();
  distribue(estMaitre ? tableau.data() : nullptr);
  // distribue packs these conditions without taking them over, so they are still to be deleted
  // here.
  for (ConditionLimite* x : tableau) delete x;
}

ChampCL_Par::~ChampCL_Par()
{
  libere();
}

void ChampCL_Par::libere()
{
  // The table owns its conditions. indiceDebut and indiceFin keep their old values here, so until
  // alloue sets them they may point past the empty table.
  for (ConditionLimite* condition : table) delete condition;
  table.clear();
  changePropres();
  changeExternes();
}

bool ChampCL_Par::remetLibreEntre(std::size_t debut, std::size_t fin)
{
  // Tells the caller whether an entry was really replaced, so that a part already made of defaults
  // keeps its stamp.
  bool change = false;
  for (std::size_t i = debut; i < fin; ++i) {
    ConditionLimite*& entree = table[i];
    // CLDefault has no state: any of its objects is a new one.
    if (entree && typeid(*entree) == typeid(CLDefault)) continue;
    // The entry is null while the new object is made: if the allocation throws, the destructor
    // finds a null pointer instead of one already deleted.
    delete entree;
    entree = nullptr;
    entree = new CLDefault();
    change = true;
  }
  return change;
}

void ChampCL_Par::remetLibre(Partitionnement* p)
{
  partitionnement = p;
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  // The table of alloue on this mesh, or alloue itself (and its messages).
  const int fin = m ? m->donneIndiceFin(support) : -1;
  // The objects are reused when the total length fits: 100 own entities and 20 ghosts need a table
  // of 120. Any other length, a missing mesh or an unknown support goes through alloue. Reuse
  // keeps the entries that already are CLDefault, so pointers to them stay valid.
  if (!m || fin < 0 || static_cast<long long>(fin) + m->donneNbExternes(support) != getNbTotal()) {
    alloue();
    return;
  }
  if (indiceDebut != 0 || indiceFin != fin) changePropres();
  indiceDebut = 0;
  indiceFin = fin;
  // Each part is handled apart, so a change among the ghosts leaves the stamp of the own entries
  // alone, and the reverse.
  if (remetLibreEntre(0, static_cast<std::size_t>(fin))) changePropres();
  if (remetLibreEntre(static_cast<std::size_t>(fin), table.size())) changeExternes();
}

void ChampCL_Par::libereExternes()
{
  // The clamp matters after libere, where the table is empty but indiceFin may still be 100: fin
  // becomes 0 and the loop has nothing to do.
  const std::size_t fin = static_cast<std::size_t>(std::clamp(indiceFin, 0, getNbTotal()));
  if (remetLibreEntre(fin, table.size())) changeExternes();
}

// Rebuilds the table for the current mesh: own entries first, up to indiceFin, then one entry per
// ghost, so ghost g sits at indiceFin + g. Each entry gets a CLDefault, which lets the other
// methods use entries without testing for null. Returns the table length, or 0 for an unknown
// support. Pointers to former conditions are no longer valid afterwards.
int ChampCL_Par::alloue()
{
  libere();
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : ChampCL_Par::alloue : pas de partitionnement ou pas de maillage\n");
  indiceDebut = 0;
  indiceFin = m->donneIndiceFin(support);
  if (indiceFin < 0) {
    // Unknown support, already said by the mesh: an empty table.
    indiceFin = 0;
    return 0;
  }
  // Summed as long long so that the addition cannot overflow an int.
  const long long total = static_cast<long long>(indiceFin) + m->donneNbExternes(support);
  table.resize(static_cast<std::size_t>(total));
  for (ConditionLimite*& condition : table) condition = new CLDefault();
  changePropres();
  changeExternes();
  return static_cast<int>(total);
}

ConditionLimite** ChampCL_Par::adresseCL(int i)
{
  if (i < 0 || i >= getNbTotal())
    ErreurFatale("Erreur : ChampCL_Par::adresseCL : entite %d hors de 0 .. %d\n", i, getNbTotal() - 1);
  // The caller may write through the address, so the stamp moves at once, even if it only reads. A
  // later write through a kept address moves no stamp: ask again before each change. The address
  // itself is lost when the table is rebuilt.
  if (i < indiceFin)
    changePropres();
  else
    changeExternes();
  return &table[static_cast<std::size_t>(i)];
}

// Makes a result table for one element: one slot per vertex when conditions sit on nodes, a single
// slot when they sit on elements. The caller owns it; an unknown support gives null.
TabCL* ChampCL_Par::creeValeurCL() const
{
  if (support == 0) {
    const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
    if (!m) ErreurFatale("Erreur : ChampCL_Par::creeValeurCL : pas de maillage\n");
    return new TabCL(m->donneNbSommets());
  }
  if (support == 1) return new TabCL(1);
  std::printf(" e ou n \n");
  return nullptr;
}

// Fills tab with the conditions that concern element a. The pointers are borrowed from this field,
// which still owns the objects, so they last only as long as the entries do. When tab is null a
// new one is made, and the caller must delete it.
TabCL* ChampCL_Par::donneValeurCL(int a, TabCL* tab) const
{
  if (support != 0 && support != 1) {
    std::printf(" e ou n \n");
    return tab;
  }
  if (!tab) tab = creeValeurCL();
  const int total = getNbTotal();
  if (support == 1) {
    if (a < 0 || a >= total || tab->donneNombre() < 1)
      ErreurFatale("Erreur : ChampCL_Par::donneValeurCL : element %d hors de la table (%d entrees)\n", a, total);
    *tab->donneCL(0) = table[static_cast<std::size_t>(a)];
    return tab;
  }
  const MaillageT& m = *partitionnement->donneMaillage();
  const int s = m.donneNbSommets();
  if (tab->donneNombre() < s)
    ErreurFatale("Erreur : ChampCL_Par::donneValeurCL : table de %d entrees pour %d sommets\n", tab->donneNombre(), s);
  // Row a of the connectivity starts at a * s: element 10 with 4 vertices uses entries 40 to 43.
  // The product is formed in ptrdiff_t because it can exceed an int on a large mesh.
  const Paire* ligne = m.connectivite() + static_cast<std::ptrdiff_t>(a) * s;
  const int rang = m.donneRang();
  ConditionLimite* const* conditions = table.data();
  ConditionLimite** sortie = tab->donneCL(0);
  for (int i = 0; i < s; ++i) {
    const Paire sommet = ligne[i];
    long long entree;
    // An own vertex is found directly by its local number. A vertex of another process is searched
    // in the ghost list, and its place there gives the entry: with indiceFin = 100, ghost 3 is at
    // 103. A failed search gives -1, caught by the test below.
    if (sommet.proc == rang) {
      entree = sommet.numero;
    } else {
      const int g = KvPartitionnement::rechercheDichotomiquePaire(sommet, m.nbNoeudsRecouvrement(),
                                                                  m.noeudsRecouvrement());
      entree = g < 0 ? -1 : static_cast<long long>(indiceFin) + g;
    }
    // A table built for another mesh, or a vertex absent from the ghosts.
    if (entree < 0 || entree >= total)
      ErreurFatale("Erreur : ChampCL_Par::donneValeurCL : le sommet <%d %d> de l'element %d n'a pas de condition "
                   "(table de %d entrees)\n", sommet.numero, sommet.proc, a, total);
    sortie[i] = conditions[entree];
  }
  return tab;
}

// True only for a node table laid out for this very mesh object with the same end of the own
// range. The ghost count is not compared; donneValeurCLSommets checks its indices itself.
bool ChampCL_Par::litParSommets(const MaillageT* m) const
{
  return m && support == 0 && partitionnement && partitionnement->donneMaillage() == m &&
         indiceFin == m->donneIndiceFin(0);
}

namespace {

// S vertices' conditions (S known at compile time: unrolled), or any count
// with S = 0; a negative number is a large unsigned one.
template <int S>
bool copieConditions(int s_, const int* numeros, int decalage, ConditionLimite* const* conditions, int total,
                     ConditionLimite** sortie)
{
  const int s = S > 0 ? S : s_;
  // All indices are tested before anything is written, so a refusal leaves sortie untouched. With
  // decalage = -1, number 0 becomes -1, which as unsigned is 4294967295 and fails the comparison
  // with total.
  bool dedans = true;
  for (int k = 0; k < s; ++k)
    dedans &= static_cast<unsigned>(numeros[k] + decalage) < static_cast<unsigned>(total);
  if (!dedans) return false;
  for (int k = 0; k < s; ++k) sortie[k] = conditions[numeros[k] + decalage];
  return true;
}

} // namespace

// Direct variant of donneValeurCL: the caller supplies the vertex numbers and the shift that turns
// them into table entries. A missing or short tab, or an index outside the table, gives false
// rather than a fatal error, and the choice of what to do next stays with the caller. Four
// vertices take the unrolled copy.
bool ChampCL_Par::donneValeurCLSommets(int s, const int* numeros, int decalage, TabCL* tab) const
{
  if (!tab || tab->donneNombre() < s) return false;
  if (s == 4) return copieConditions<4>(s, numeros, decalage, table.data(), getNbTotal(), tab->donneCL(0));
  return copieConditions<0>(s, numeros, decalage, table.data(), getNbTotal(), tab->donneCL(0));
}

// Collective. Sends each process the conditions of its own entities from the master's global
// array, in two rounds: class index and size first, so that the objects can be created, then the
// packed contents. The array's objects stay with the caller. Ghost entries are not touched;
// synchronise brings them up to date afterwards.
int ChampCL_Par::distribue(ConditionLimite** tableau)
{
  const ContexteParallele& c = contexteRequis("ChampCL_Par");
  const MPI_Comm comm = c.donneCommunicateur();
  const int P = c.donneNbProcesseurs();
  const int maitre = c.donneMaitre();
  const bool estMaitre = c.donneRang() == maitre;

  // Without a master array every process keeps what it holds.
  int present = estMaitre && tableau ? 1 : 0;
  // Only the master knows whether there is an array. All processes must take the same branch here,
  // or some would wait in the collective calls below for others that have left.
  MPI_Bcast(&present, 1, MPI_INT, maitre, comm);
  if (!present) return 0;

  // Every process's own range; the master's per-process counts and the
  // position of every global entity in the scattered order.
  std::string erreur;
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  int premier = 0, fin = 0;
  if (support != 0 && support != 1)
    erreur = texteFormate("Erreur : ChampCL_Par::distribue : support %d (soit NOEUDS soit ELEMENTS)\n", support);
  else if (!m)
    erreur = "Erreur : ChampCL_Par::distribue : pas de partitionnement ou pas de maillage\n";
  else {
    premier = m->donnePremierIndice(support);
    fin = m->donneIndiceFin(support);
    if (static_cast<long long>(fin) + m->donneNbExternes(support) != getNbTotal())
      erreur = "Erreur : ChampCL_Par::distribue : la table des conditions ne correspond plus au maillage (alloue)\n";
  }
  const int n = fin - premier;

  // debuts has one more entry than there are processes, so that debuts[p + 1] also closes the last
  // range: counts 3 and 5 give 0, 3, 8.
  std::vector<int> comptes(estMaitre ? P : 0), debuts(estMaitre ? P + 1 : 0);
  std::vector<long long> positions; // global entity -> position in the scattered order
  long long total = 0;
  int premierGlobal = 0;
  if (estMaitre && erreur.empty()) {
    const MaillageT* initial = partitionnement->donneMaillageInitial();
    const int* parProcessus = partitionnement->donneNbEntitesParProcessus(support);
    const Paire* origines = initial ? initial->donneOrigine(support) : nullptr;
    if (!parProcessus || !origines)
      erreur = "Erreur : ChampCL_Par::distribue : tables de comptage ou d'origine absentes (metAJourTables)\n";
    else {
      premierGlobal = initial->donnePremierIndice(support);
      debuts[0] = 0;
      for (int p = 0; p < P; ++p) {
        comptes[p] = parProcessus[p];
        total += parProcessus[p];
        // Half of INT_MAX, because round 1 sends two ints per entity and its counts and offsets
        // are these values doubled.
        if (total > INT_MAX / 2) {
          erreur = "Erreur : ChampCL_Par::distribue : trop d'entites\n";
          break;
        }
        debuts[p + 1] = static_cast<int>(total);
      }
      const long long nbGlobal = initial->donneIndiceFin(support) - premierGlobal;
      if (erreur.empty() && nbGlobal != total)
        erreur = texteFormate("Erreur : ChampCL_Par::distribue : %lld entites globales pour %lld entites des processus\n",
                       nbGlobal, total);
      positions.assign(static_cast<std::size_t>(erreur.empty() ? total : 0), -1);
      // Marks the positions already taken. There are as many entities as positions, so if none
      // falls outside and none is taken twice, every position is filled exactly once.
      std::vector<char> prise(positions.size(), 0);
      for (long long e = 0; erreur.empty() && e < total; ++e) {
        const Paire o = origines[premierGlobal + e];
        // premier is the master's own first local index, applied to the origins of every process.
        // With premier = 1, debuts 0, 3, 8 and origin number 4 on process 1, local is 3 and the
        // position 3 + 3 = 6.
        const long long local = static_cast<long long>(o.numero) - premier;
        if (o.proc < 0 || o.proc >= P || local < 0 || local >= comptes[o.proc]) {
          erreur = texteFormate("Erreur : ChampCL_Par::distribue : l'entite globale %lld a pour origine <%d %d>, hors des "
                         "entites des processus\n", premierGlobal + e, o.numero, o.proc);
          break;
        }
        const long long position = debuts[o.proc] + local;
        if (prise[position]) {
          erreur = texteFormate("Erreur : ChampCL_Par::distribue : deux entites globales ont l'origine <%d %d>\n", o.numero,
                         o.proc);
          break;
        }
        prise[position] = 1;
        positions[e] = position;
      }
    }
  }
  // Errors are only noted up to here, so that all processes arrive at this call; the counts
  // scattered next make sense only if none was found.
  ErreurFataleCollective(erreur);
  // Each process's count as the master has it, against its own.
  int compteMaitre = 0;
  // The count has to agree before round 1, whose receive size is taken from n, not from the
  // master.
  MPI_Scatter(estMaitre ? comptes.data() : nullptr, 1, MPI_INT, &compteMaitre, 1, MPI_INT, maitre, comm);
  if (compteMaitre != n)
    erreur = texteFormate("Erreur : ChampCL_Par::distribue : %d entites propres sur le processus %d, %d selon le maitre\n",
                   n, c.donneRang(), compteMaitre);
  ErreurFataleCollective(erreur);

  // Round 1: class index and packed size of every entity.
  std::vector<int> paires(estMaitre ? static_cast<std::size_t>(2 * total) : 0);
  std::vector<long long> octetsAvant; // master: bytes before each position
  std::vector<int> comptesOctets(estMaitre ? P : 0), debutsOctets(estMaitre ? P : 0);
  if (estMaitre) {
    for (long long e = 0; e < total; ++e) {
      const ConditionLimite* condition = tableau[premierGlobal + e];
      const long long k = positions[e];
      // A missing entry is a free node or element.
      paires[2 * k] = condition ? condition->getIndiceType() : indiceCLDefault();
      paires[2 * k + 1] = condition ? condition->size_pack() : 0;
    }
    // Running sum over the scattered order: sizes 28, 0, 28 give 0, 28, 28, 56, so position k
    // starts at octetsAvant[k] and the last entry is the whole length.
    octetsAvant.assign(static_cast<std::size_t>(total) + 1, 0);
    for (long long k = 0; k < total; ++k) octetsAvant[k + 1] = octetsAvant[k] + paires[2 * k + 1];
    for (int p = 0; p < P; ++p) {
      // Clipped to INT_MAX so that the conversion stays in range; clipped values are not used for
      // sending, because tropGrand is then set.
      debutsOctets[p] = static_cast<int>(std::min<long long>(octetsAvant[debuts[p]], INT_MAX));
      comptesOctets[p] = static_cast<int>(std::min<long long>(octetsAvant[debuts[p + 1]] - octetsAvant[debuts[p]],
                                                              INT_MAX));
    }
  }
  // MPI takes byte counts and offsets as int, so the limit is on the sum over all processes. The
  // master alone knows it, hence the broadcast.
  int tropGrand = estMaitre && total > 0 && octetsAvant[total] > INT_MAX ? 1 : 0;
  MPI_Bcast(&tropGrand, 1, MPI_INT, maitre, comm);
  if (tropGrand)
    ErreurFatalePartagee(estMaitre, "Erreur : ChampCL_Par::distribue : les conditions emballees depassent %d octets\n",
                         INT_MAX);
  std::vector<int> comptesPaires, debutsPaires;
  if (estMaitre)
    for (int p = 0; p < P; ++p) {
      comptesPaires.push_back(2 * comptes[p]);
      debutsPaires.push_back(2 * debuts[p]);
    }
  // The extra int keeps the vector from being empty, so data() is usable on a process that owns
  // nothing.
  std::vector<int> recus(2 * static_cast<std::size_t>(n) + 1);
  MPI_Scatterv(paires.data(), comptesPaires.data(), debutsPaires.data(), MPI_INT, recus.data(), 2 * n, MPI_INT,
               maitre, comm);
  long long octets = 0;
  changePropres();
  for (int k = 0; k < n; ++k) {
    ConditionLimite*& entree = table[static_cast<std::size_t>(premier + k)];
    // Deleted and set to null before recree, which can fail on the received values: the entry then
    // never holds a pointer to a deleted object.
    delete entree;
    entree = nullptr;
    entree = recree(recus[2 * k], recus[2 * k + 1], maitre);
    octets += recus[2 * k + 1];
  }

  // Round 2: the packed conditions, in the same order.
  std::vector<char> emballes;
  if (estMaitre) {
    emballes.resize(static_cast<std::size_t>(total > 0 ? octetsAvant[total] : 0) + 1);
    for (long long e = 0; e < total; ++e) {
      const ConditionLimite* condition = tableau[premierGlobal + e];
      // Written at the offset of its position, whatever the order of the global entities. A null
      // entry was announced with size 0 and writes nothing.
      if (condition) condition->pack(emballes.data() + octetsAvant[positions[e]]);
    }
  }
  std::vector<char> recusOctets(static_cast<std::size_t>(octets) + 1);
  MPI_Scatterv(emballes.data(), comptesOctets.data(), debutsOctets.data(), MPI_CHAR, recusOctets.data(),
               static_cast<int>(octets), MPI_CHAR, maitre, comm);
  long long position = 0;
  for (int k = 0; k < n; ++k) {
    table[static_cast<std::size_t>(premier + k)]->unpack(recusOctets.data() + position);
    // Advances by the size announced in round 1, the same one the master used for its offsets;
    // recree has checked that the object agrees with it.
    position += recus[2 * k + 1];
  }
  // alloue had set the start to 0; from now on it is the first real entity. Entries before premier
  // were not replaced and keep the condition they had.
  indiceDebut = premier;
  indiceFin = fin;
  return 0;
}

// Copies the conditions of own nodes to the processes that hold them as ghosts, and receives those
// of this process's ghosts. Conditions on elements are not exchanged. All neighbouring processes
// must call it together, after their own entries are final. As in distribue, class index and size
// go first and packed contents second.
int ChampCL_Par::synchronise()
{
  if (support != 0) return 0;
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : ChampCL_Par::synchronise : pas de partitionnement ou pas de maillage\n");
  const int nbFantomes = m->nbNoeudsRecouvrement();
  if (static_cast<long long>(indiceFin) + nbFantomes != getNbTotal() || indiceFin != m->donneIndiceFin(0))
    ErreurFatale("Erreur : ChampCL_Par::synchronise : la table des conditions ne correspond plus au maillage "
                 "(alloue)\n");
  // R: the owners of this process's ghosts (it receives from them); S: the
  // holders of its own nodes (it sends to them).
  const Vois* ensembleR = m->voisEnvoi();
  const Vois* ensembleS = m->voisReception();
  // Missing neighbour sets are accepted only on a single process without ghosts, where there is
  // nothing to exchange.
  if (!ensembleR || !ensembleS || (ensembleS->donneNbVois() > 0 && !m->aProcsNoeuds())) {
    if (contexteRequis("ChampCL_Par").donneNbProcesseurs() > 1 || nbFantomes > 0)
      ErreurFatale("Erreur : ChampCL_Par::synchronise : les ensembles de voisins des noeuds du maillage ne sont pas "
                   "construits\n");
    return 0;
  }
  const Vois& R = *ensembleR;
  const Vois& S = *ensembleS;
  // Received entity g is stored straight into ghost g, so the neighbours' counts must add up to
  // the ghost list exactly.
  long long attendus = 0;
  for (int k = 0; k < R.donneNbVois(); ++k) attendus += R.donneNombre(k);
  if (attendus != nbFantomes)
    ErreurFatale("Erreur : ChampCL_Par::synchronise : %lld noeuds fantomes selon les voisins, %d dans la liste\n",
                 attendus, nbFantomes);

  // Send order: own nodes ascending, each over its list of holders. Slot
  // `place` of neighbour j's block holds the node.
  std::vector<std::pair<int, int>> plan; // (own node, slot over all blocks)
  // First slot of each neighbour's block: counts 2 and 3 give 0, 2, 5, the last being the total
  // number of slots.
  std::vector<int> debutsS(static_cast<std::size_t>(S.donneNbVois()) + 1, 0);
  for (int j = 0; j < S.donneNbVois(); ++j) debutsS[j + 1] = debutsS[j] + S.donneNombre(j);
  plan.reserve(static_cast<std::size_t>(debutsS.back()));
  std::vector<int> curseurs(static_cast<std::size_t>(S.donneNbVois()), 0);
  NoeudListe** listes = m->donneProcsNoeuds();
  // Taking own nodes in ascending order fixes the order inside each block. The receiver relies on
  // it: its ghosts must be grouped by owner in the order of R and ascending within each owner.
  for (int s = m->donnePremierIndice(); listes && s < indiceFin; ++s)
    for (const NoeudListe* l = listes[s]; l; l = l->suivant) {
      const int j = positionDans(S, l->valeur);
      if (j < 0 || curseurs[j] >= S.donneNombre(j))
        ErreurFatale("Erreur : ChampCL_Par::synchronise : le noeud %d est partage avec le processus %d, que les "
                     "ensembles de voisins ne prevoient pas\n", s, l->valeur);
      // With debutsS = 0, 2, 5 and one node already placed for neighbour 1, the next one gets slot
      // 2 + 1 = 3. A node held by several processes appears once for each.
      plan.emplace_back(s, debutsS[j] + curseurs[j]++);
    }
  // A block filled only in part would send slots without a condition; the test above catches the
  // opposite case, too many nodes.
  for (int j = 0; j < S.donneNbVois(); ++j)
    if (curseurs[j] != S.donneNombre(j))
      ErreurFatale("Erreur : ChampCL_Par::synchronise : %d noeuds partages avec le processus %d pour %d attendus\n",
                   curseurs[j], S.donneVoisin(j), S.donneNombre(j));

  // Round 1: class index and packed size (ints, kind 2).
  TamponEchange<int> tamponR(2, R);
  TamponEchange<int> tamponS(2, S);
  KvPartitionnement::RequetesEchange requetesR = tamponR.recevoir();
  std::vector<int> octetsS(static_cast<std::size_t>(S.donneNbVois()), 0);
  for (const auto& [noeud, place] : plan) {
    const ConditionLimite* condition = table[static_cast<std::size_t>(noeud)];
    int* valeurs = tamponS.entite(place);
    valeurs[0] = condition->getIndiceType();
    valeurs[1] = condition->size_pack();
  }
  KvPartitionnement::RequetesEchange requetesS = tamponS.envoyer();
  // The received pairs are read just below, so this wait must come first. tamponS must stay alive
  // too: its sizes are read again to lay out round 2.
  tamponR.attendre(requetesR);
  tamponS.attendre(requetesS);

  // Ghosts are handled here without looking up their owner, so an error message shows process -1.
  const int sourceInconnue = -1;
  if (nbFantomes > 0) changeExternes();
  for (int g = 0; g < nbFantomes; ++g) {
    ConditionLimite*& entree = table[static_cast<std::size_t>(indiceFin + g)];
    const int* recu = tamponR.entite(g);
    delete entree;
    entree = nullptr;
    entree = recree(recu[0], recu[1], sourceInconnue);
  }

  // Byte counts per neighbour, both sides from the sizes of round 1.
  std::vector<int> octetsR(static_cast<std::size_t>(R.donneNbVois()), 0);
  for (int k = 0; k < R.donneNbVois(); ++k) {
    long long somme = 0;
    // Entry 1 of each pair is the packed size. The receiver adds up what it was told and the
    // sender what it announced, so both sides get equal byte counts without another message.
    for (int e = tamponR.debutBloc(k); e < tamponR.debutBloc(k + 1); ++e) somme += tamponR.entite(e)[1];
    if (somme > INT_MAX) ErreurFatale("Erreur : ChampCL_Par::synchronise : %lld octets a recevoir\n", somme);
    octetsR[k] = static_cast<int>(somme);
  }
  std::vector<long long> debutsOctetsS(static_cast<std::size_t>(S.donneNbVois()), 0);
  for (int j = 0; j < S.donneNbVois(); ++j) {
    long long somme = 0;
    for (int e = debutsS[j]; e < debutsS[j + 1]; ++e) somme += tamponS.entite(e)[1];
    if (somme > INT_MAX) ErreurFatale("Erreur : ChampCL_Par::synchronise : %lld octets a envoyer\n", somme);
    octetsS[j] = static_cast<int>(somme);
  }

  // Round 2: the packed conditions (bytes, kind 1).
  TamponEchange<char> octetsRecus(1, octetsR.data(), R);
  TamponEchange<char> octetsEnvoyes(1, octetsS.data(), S);
  requetesR = octetsRecus.recevoir();
  {
    // The blocks lie one after the other and, within a block, the nodes
    // follow the slots of round 1: a slot's bytes start after those of every
    // slot before it.
    std::vector<long long> debutPlace(static_cast<std::size_t>(debutsS.back()) + 1, 0);
    // Sizes 28, 0, 28 give starts 0, 28, 28, 56. The plan does not run in slot order, so each pack
    // needs its own start rather than a moving cursor.
    for (int k = 0; k < debutsS.back(); ++k) debutPlace[k + 1] = debutPlace[k] + tamponS.entite(k)[1];
    char* base = octetsEnvoyes.donneValeurs();
    for (const auto& [noeud, place] : plan)
      if (tamponS.entite(place)[1] > 0) table[static_cast<std::size_t>(noeud)]->pack(base + debutPlace[place]);
  }
  requetesS = octetsEnvoyes.envoyer();
  // The bytes may be read only once the receive is complete. They follow the ghost order, so one
  // running position is enough to find each condition.
  octetsRecus.attendre(requetesR);
  long long position = 0;
  const char* recus = octetsRecus.donneValeurs();
  for (int g = 0; g < nbFantomes; ++g) {
    const int taille = tamponR.entite(g)[1];
    if (taille > 0) table[static_cast<std::size_t>(indiceFin + g)]->unpack(recus + position);
    position += taille;
  }
  // Must stay before the return, which destroys octetsEnvoyes: the pending sends still read from
  // that buffer.
  octetsEnvoyes.attendre(requetesS);
  return 0;
}

void ChampCL_Par::affiche(std::ostream& flux) const
{
  // Starts at indiceDebut, so entries before the first entity are left out once distribue has run;
  // ghosts are printed after the own entries.
  for (int i = indiceDebut; i < getNbTotal(); ++i) {
    table[static_cast<std::size_t>(i)]->affiche(flux);
    flux << ' ';
  }
}

int ChampCL_Par::rassembler(ConditionLimite**)
{
  std::printf(" a faire (fonction rassembler dans ChampCL_Par)\n");
  return 0;
}

int ChampCL_Par::rassembler(ChampCL_Par*)
{
  std::printf(" a faire (fonction rassembler dans ChampCL_Par)\n");
  return 0;
}
