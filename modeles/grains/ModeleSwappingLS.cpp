// petscsys.h first: the exchanges below go through PETSc's logged MPI calls.
#include <petscsys.h>

#include "modeles/grains/ModeleSwappingLS.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/ListeIndices.h"
#include "modeles/grains/MembresNumerotes.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sstream>

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

// A value of the grain field that names a grain of the pass, else -1.
int grainDe(double f, int total) { return f > -0.001 && f < total ? static_cast<int>(f) : -1; }

// A count of ints announced for pairs of grains: at most every ordered pair
// once, and it must fit a message.
void verifieCompte(long long compte, int total, int q)
{
  // For total grains there are total(total-1)/2 pairs of two ints each: 4 grains give at most 6
  // pairs, hence 12 ints. The product is formed in long long, since it passes the int range from
  // about 46000 grains on.
  const long long borne = static_cast<long long>(total) * (total > 0 ? total - 1 : 0);
  // An odd count would cut a pair in two.
  if (compte < 0 || compte % 2 != 0 || compte > borne || compte > INT_MAX)
    ErreurFatale("Erreur : ModeleSwappingLS : %lld entiers de voisinage annonces par le processus %d pour %d grains\n",
                 compte, q, total);
}

// Pairs (a, b), a < b, into both sets, each grain number checked.
void inserePaires(const int* paires, long long n, int total, int q, std::vector<ModeleSwappingLS::Voisins>& directs)
{
  // The test on k + 1 keeps the read of the second int inside the n ints.
  for (long long k = 0; k + 1 < n; k += 2) {
    const int a = paires[k], b = paires[k + 1];
    // Strict order a < b together with b < total also bounds a, so both subscripts below are valid
    // and no grain becomes its own neighbour.
    if (a < 0 || a >= b || b >= total)
      ErreurFatale("Erreur : ModeleSwappingLS : voisinage (%d, %d) du processus %d hors des grains 0..%d\n", a, b, q,
                   total - 1);
    // Both directions are stored, as the search for neighbours of neighbours starts from either
    // grain. A pair that several processes send is absorbed by the sets.
    directs[a].insert(b);
    directs[b].insert(a);
  }
}

// Each contact once, as (a, b) with a < b.
std::vector<int> paires(const std::vector<ModeleSwappingLS::Voisins>& directs)
{
  // Starting above a skips the mirrored entry: contacts 0-2 and 1-2 are stored four times in the
  // sets but give 0 2 1 2 here. That is the form inserePaires demands at the other end.
  std::vector<int> p;
  for (std::size_t a = 0; a < directs.size(); ++a)
    for (auto it = directs[a].upper_bound(static_cast<int>(a)); it != directs[a].end(); ++it) {
      p.push_back(static_cast<int>(a));
      p.push_back(*it);
    }
  // The size travels as an int in the MPI calls, so it has to fit one.
  if (p.size() > INT_MAX) ErreurFatale("Erreur : ModeleSwappingLS : trop de grains voisins\n");
  return p;
}

// The members of a set, each followed by a tab, then the record's end and
// an empty line.
void ecritMembres(std::ostringstream& s, const ModeleSwappingLS::Voisins& membres)
{
  for (int x : membres) s << x << "\t";
  s << "\n\n";
}

void ecritMembres(std::ostringstream& s, const ModeleSwappingLS::VoisinsLS& membres)
{
  for (const auto& x : membres) s << x.first << "\t";
  s << "\n\n";
}

std::string enTexte(double x)
{
  // Default stream format, six significant digits without trailing zeros: a counter of 12.0 gives
  // "12" in the file name and 0.25 gives "0.25".
  std::ostringstream s;
  s << x;
  return s.str();
}

} // namespace

ModeleSwappingLS::ModeleSwappingLS(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Reads the names and options; the fields themselves are looked up at each Resoudre. A missing
// main key brings a warning here, and its consequence comes later: with fewer than four parameter
// names listeLS returns no level set, and without solution names Resoudre stops.
ModeleSwappingLS::ModeleSwappingLS(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  lireSiPresente(*bloc, "Data.CompteurTemps", nomCompteur);
  lireSiPresente(*bloc, "Data.SortieTableaux", sortieTableaux);
  // The removal of border grains is read just when the coordination output key is present.
  if (lireSiPresente(*bloc, "Data.SortieCoordinences", sortieCoordinences))
    lireSiPresente(*bloc, "Data.EnleveGrainsBords", enleveGrainsBords);
  // The presence of the key alone turns the filter on, whatever its value. Size and mean size then
  // become mandatory, while the threshold keeps its default.
  optimisation = bloc->existeCle("Data.Optimisation");
  if (optimisation) {
    if (!lireSiPresente(*bloc, "Data.Optimisation.Taille", nomTaille))
      ARRET("Probleme ModeleSwappingLS : La taille n'est pas precisee!!!\n");
    if (!lireSiPresente(*bloc, "Data.Optimisation.TailleMoyenne", nomTailleMoyenne))
      ARRET("Probleme ModeleSwappingLS : La taille moyenne n'est pas precisee!!!\n");
    // The filter drops the neighbours below the threshold, as this line says.
    if (!lireSiPresente(*bloc, "Data.Optimisation.SeuilPourIgnorer", seuilPourIgnorer) && estProcesseurMaitre())
      std::printf("Les voisins dont la taille est inferieure a la moyenne ne sont pas consideres\n");
  }
  auto manque = [](const char* cle) {
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
  };
  if (!bloc->existeCle("Data.NbChampParametre")) manque("NbChampParametre");
  // Must be read before Data.ChampSolution, as it decides whether three or four names are expected
  // there; the fourth names the coordination field.
  if (!lireSiPresente(*bloc, "Data.NbChampSolution", nbChampSolution)) manque("NbChampSolution");
  if (bloc->existeCle("Data.ChampParametre"))
    parametres = lireValeursCle<std::string>(*bloc, "Data.ChampParametre", 4, nom.c_str());
  else
    manque("ChampParametre");
  lireSiPresente(*bloc, "Data.EffectueSwapping", nomInterrupteur);
  if (bloc->existeCle("Data.ChampSolution"))
    solutions = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", nbChampSolution > 3 ? 4 : 3, nom.c_str());
  else
    manque("ChampSolution");
}

ModeleSwappingLS::ModeleSwappingLS() = default;

ModeleSwappingLS::~ModeleSwappingLS() = default;

// ---------------------------------------------------------------------------
// The grain graph

void ModeleSwappingLS::calculeVoisinsDirects(int total, const KvPartitionnement::MaillageT& maillage,
                                             const Champ_Par& grains, std::vector<Voisins>& directs)
{
  // One set per grain, empty for a grain without contact, so the grain number can serve as
  // subscript everywhere below.
  directs.assign(static_cast<std::size_t>(std::max(total, 0)), {});
  ListeIndices sommets(maillage.donneNbSommets());
  const int nbIndices = grains.getNbTotal();
  for (int e = 0; e < maillage.nbElementsLocaux(); ++e) {
    // Two grains are neighbours when one element has a node in each. The nodes may be ghosts,
    // which is why the grain field must have its overlap refreshed before this call.
    maillage.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
    const int n = sommets.donneNombre();
    for (int p = 0; p < n; ++p) {
      if (sommets[p] < 0 || sommets[p] >= nbIndices)
        ErreurFatale("Erreur : ModeleSwappingLS : un sommet de l'element %d n'est pas un noeud du champ %s\n", e,
                     grains.donneNom());
      const int a = grainDe(grains.getValeur(sommets[p], 0), total);
      if (a < 0) continue;
      // Starting at p + 1 visits each node pair of the element once; the two inserts below restore
      // the symmetry.
      for (int q = p + 1; q < n; ++q) {
        if (sommets[q] < 0 || sommets[q] >= nbIndices) continue; // refused when it is p
        const int b = grainDe(grains.getValeur(sommets[q], 0), total);
        // Nodes outside the grains give -1 and two nodes of one grain are no contact.
        if (b < 0 || b == a) continue;
        directs[a].insert(b);
        directs[b].insert(a);
      }
    }
  }
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  // Without other processes the local contacts are already the whole graph.
  if (P < 2) return;

  // One gather of every process's contacts at the master, which unites them,
  // then one broadcast of the union: a handful of collectives whatever the
  // grain count, every count checked before it sizes a receive.
  const MPI_Comm communicateur = contexteParallele->donneCommunicateur();
  const int maitre = contexteParallele->donneMaitre();
  const bool estMaitre = contexteParallele->donneRang() == maitre;
  // The master's own contacts already sit in directs, where the others will be merged, so it
  // announces 0 ints.
  std::vector<int> miennes = estMaitre ? std::vector<int>{} : paires(directs);
  int compte = static_cast<int>(miennes.size());
  // Both tables stay empty away from the master, so the loops over comptes below do nothing there.
  std::vector<int> comptes(estMaitre ? static_cast<std::size_t>(P) : 0), debuts(comptes.size());
  MPI_Gather(&compte, 1, MPI_INT, comptes.data(), 1, MPI_INT, maitre, communicateur);
  long long somme = 0;
  for (int q = 0; q < static_cast<int>(comptes.size()); ++q) {
    verifieCompte(comptes[q], total, q);
    // Offset of q's ints in the receive buffer: counts 0, 4, 6 give offsets 0, 0, 4 and a sum of
    // 10. The offsets are ints for MPI_Gatherv, hence the limit on the sum.
    debuts[q] = static_cast<int>(somme);
    somme += comptes[q];
    if (somme > INT_MAX) ErreurFatale("Erreur : ModeleSwappingLS : trop de grains voisins (%lld entiers)\n", somme);
  }
  // The extra element keeps the buffer non-empty, so data() points to storage even when nothing is
  // received.
  std::vector<int> recues(static_cast<std::size_t>(somme) + 1);
  MPI_Gatherv(miennes.data(), compte, MPI_INT, recues.data(), comptes.data(), debuts.data(), MPI_INT, maitre,
              communicateur);
  for (int q = 0; q < static_cast<int>(comptes.size()); ++q)
    inserePaires(recues.data() + debuts[q], comptes[q], total, q, directs);
  recues.clear();

  // Taken from the merged sets, so a contact that several processes found goes out once.
  std::vector<int> reunion = estMaitre ? paires(directs) : std::vector<int>{};
  int longueur = static_cast<int>(reunion.size());
  MPI_Bcast(&longueur, 1, MPI_INT, maitre, communicateur);
  // Checked before the resize, because the other processes size their buffer with a received
  // number.
  verifieCompte(longueur, total, maitre);
  reunion.resize(static_cast<std::size_t>(longueur) + 1);
  MPI_Bcast(reunion.data(), longueur, MPI_INT, maitre, communicateur);
  // After this insert every process holds the same sets. reassigne relies on it: it takes its
  // decisions locally, without further exchange.
  if (!estMaitre) inserePaires(reunion.data(), longueur, total, maitre, directs);
  // The gather of the counts, the gather of the pairs and the two broadcasts.
  statistiquesEchanges().collectives += 4;
}

void ModeleSwappingLS::calculeVoisinsEloignes(const std::vector<Voisins>& directs, std::vector<Voisins>& eloignes)
{
  // The far set of a grain holds its neighbours and their neighbours, without the grain itself. In
  // a chain of contacts 0-1-2-3, grain 0 gets {1, 2} and grain 1 gets {0, 2, 3}.
  eloignes.assign(directs.size(), {});
  for (std::size_t i = 0; i < directs.size(); ++i)
    for (int j : directs[i]) {
      eloignes[i].insert(j);
      for (int k : directs[j])
        if (k != static_cast<int>(i)) eloignes[i].insert(k);
    }
}

void ModeleSwappingLS::calculeVoisinsEloignesLS(const std::vector<Voisins>& eloignes, const std::vector<int>& lsDuGrain,
                                                std::vector<VoisinsLS>& eloignesLS)
{
  // The value stored for x is the number of grains of the level set that have x in their far set:
  // if grains 0 and 5 share a level set and both have 2 in their far sets, the entry for 2 is 2.
  // transfereVoisinage needs this count to know when x may leave. The caller must have sized
  // eloignesLS to one map per level set.
  for (std::size_t g = 0; g < eloignes.size(); ++g)
    for (int x : eloignes[g]) ++eloignesLS[lsDuGrain[g]][x];
}

int ModeleSwappingLS::chercheLSAcceptante(int g, const std::vector<int>& lsDuGrain,
                                          const std::vector<VoisinsLS>& eloignesLS, const std::vector<int>& vivant)
{
  // A level set accepts g when it is alive, is not g's present one and has no grain with g in its
  // far set. The lowest index wins, which keeps the choice identical on every process. Dead level
  // sets are passed over here; reassigne falls back on them itself.
  const int a = lsDuGrain[g];
  for (int L = 0; L < static_cast<int>(vivant.size()); ++L)
    if (L != a && vivant[L] != 0 && eloignesLS[L].count(g) == 0) return L;
  return -1;
}

void ModeleSwappingLS::transfereVoisinage(int g, int L, const std::vector<Voisins>& eloignes,
                                          const std::vector<int>& lsDuGrain, std::vector<VoisinsLS>& eloignesLS)
{
  // The old level set is read from lsDuGrain, so the caller must change lsDuGrain[g] after this
  // call, not before.
  VoisinsLS& ancienne = eloignesLS[lsDuGrain[g]];
  for (int x : eloignes[g]) {
    ++eloignesLS[L][x];
    // x leaves the old LS's far set only when no grain it keeps is near x:
    // otherwise a grain close to a kept one could later be accepted there.
    const auto it = ancienne.find(x);
    // With a count of 2 the first departure leaves 1 and x stays; the second brings it to 0 and
    // removes the entry, since chercheLSAcceptante tests for presence and not for the value.
    if (it != ancienne.end() && --it->second <= 0) ancienne.erase(it);
  }
}

// ---------------------------------------------------------------------------
// Fields

Champ_Par* ModeleSwappingLS::champNoeuds(const std::string& n, bool parametre,
                                         const KvPartitionnement::MaillageT& m) const
{
  Champ_Par* c = parametre ? donneChampParametre(n.c_str()) : donneChampLocal(n.c_str());
  if (!c) ARRET("Erreur : ModeleSwappingLS %s : le champ %s n'existe pas\n", nom.c_str(), n.c_str());
  // The type check comes before any use because the callers read these fields with the mesh's node
  // indices and component 0.
  if (!estChampNoeuds(*c, m) || c->getNbComposantes() != 1)
    ARRET("Erreur : ModeleSwappingLS %s : le champ %s n'est pas un champ scalaire aux noeuds du maillage du modele\n",
          nom.c_str(), n.c_str());
  return c;
}

Champ_Par* ModeleSwappingLS::champConstant(const std::string& n, bool parametre) const
{
  Champ_Par* c = parametre ? donneChampParametre(n.c_str()) : donneChampLocal(n.c_str());
  if (!c) ARRET("Erreur : ModeleSwappingLS %s : le champ %s n'existe pas\n", nom.c_str(), n.c_str());
  // One value for the whole domain, so that every process decides alike.
  if (!c->estConstant() || !c->getValeurs())
    ARRET("Erreur : ModeleSwappingLS %s : le champ %s doit etre constant (P0C)\n", nom.c_str(), n.c_str());
  return c;
}

std::vector<ModeleSwappingLS::LS> ModeleSwappingLS::listeLS(const KvPartitionnement::MaillageT& m) const
{
  std::vector<LS> ls;
  // Without the four parameter names there is no level set, and Resoudre goes on with zero grains.
  if (parametres.size() < 4) return ls;
  // The first index without a parameter field ends the list, so the members must be numbered from
  // 0 without a gap. Once a member exists, its companion fields are mandatory.
  for (int i = 0; donneChampParametre(nomMembre(parametres[0], i).c_str()); ++i) {
    LS l;
    l.numeros = champNoeuds(nomMembre(parametres[0], i), true, m);
    l.avant = champNoeuds(nomMembre(parametres[2], i), true, m);
    l.vivant = champConstant(nomMembre(parametres[3], i), true)->getValeur(0, 0) != 0.0;
    if (solutions.size() < 3)
      ARRET("Erreur : ModeleSwappingLS %s : pas de champs solutions (Data.ChampSolution)\n", nom.c_str());
    l.apres = champNoeuds(nomMembre(solutions[1], i), false, m);
    l.vivante = champConstant(nomMembre(solutions[2], i), false);
    const std::string n = nomMembre(parametres[1], i);
    // Written as a negation so that a NaN is refused too, every comparison with it being false.
    const double x = champConstant(n, true)->getValeur(0, 0);
    // The count sizes the per-grain tables: a whole number from 0 on.
    if (!(x >= 0.0 && x < INT_MAX))
      ARRET("Erreur : ModeleSwappingLS %s : le champ %s annonce %g grains\n", nom.c_str(), n.c_str(), x);
    l.nbGrains = static_cast<int>(x);
    ls.push_back(l);
  }
  return ls;
}

// ---------------------------------------------------------------------------
// The pass

int ModeleSwappingLS::numerote(std::vector<LS>& ls, Champ_Par& G, std::vector<int>& lsDuGrain,
                               const KvPartitionnement::MaillageT& m) const
{
  const int debut = G.getIndiceDebut(), fin = G.getIndiceFin();
  // -1 marks a node without grain. It is also what the loop below tests to see whether an earlier
  // level set has taken the node.
  for (int k = debut; k < fin; ++k) G.donneValeurs(k)[0] = -1.0;
  // Each field numbers its grains from 1 and the global numbers start at 0, so the shift starts at
  // -1. With counts 3 and 2, the first level set's grains 1..3 become 0..2, o moves to 2, the
  // second's grains 1..2 become 3..4, and the total is 5.
  long long o = -1;
  // A grain number above its LS's count would be taken for a grain of the
  // next LS: the pass stops instead (on every process: the fault may lie on
  // one process only).
  int horsCompte = 0;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    LS& l = ls[i];
    // A dead level set takes no numbers and its output field is not filled here; transfereValeurs
    // writes it if a grain moves in.
    if (!l.vivant) continue;
    // A node in grains of several LSs keeps the grain of the first.
    for (int k = debut; k < fin; ++k) {
      const double a = l.numeros->getValeur(k, 0);
      if (a > l.nbGrains + 0.5) horsCompte = 1;
      if (a > 0.001 && G.getValeur(k, 0) == -1.0) G.donneValeurs(k)[0] = a + static_cast<double>(o);
      // The swaps work on this copy, so the input level set stays as it was.
      l.apres->donneValeurs(k)[0] = l.avant->getValeur(k, 0);
    }
    o += l.nbGrains;
    // The counts are constant fields, so every process stops at the same level set.
    if (o >= INT_MAX) ARRET("Erreur : ModeleSwappingLS %s : trop de grains (%lld)\n", nom.c_str(), o + 1);
  }
  // Spreads a fault seen by one process to all of them, so that they stop together.
  MPI_Allreduce(MPI_IN_PLACE, &horsCompte, 1, MPI_INT, MPI_MAX, contexteParallele->donneCommunicateur());
  if (horsCompte != 0)
    ARRET("Erreur : ModeleSwappingLS %s : un numero de grain depasse le nombre de grains de son champ\n", nom.c_str());
  const int total = static_cast<int>(o + 1);
  // Every grain holds a node: a count above the nodes would size the graph
  // (and every process's reductions) for nothing.
  const long long noeuds = nbNoeudsGlobal(m);
  if (total > noeuds)
    ARRET("Erreur : ModeleSwappingLS %s : %d grains annonces pour %lld noeuds\n", nom.c_str(), total, noeuds);
  lsDuGrain.clear();
  lsDuGrain.reserve(static_cast<std::size_t>(total));
  // Follows the order of the numbering above, but stores the level set's own index: living sets 0
  // and 2 with 3 and 2 grains, set 1 dead, give 0 0 0 2 2.
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].vivant) lsDuGrain.insert(lsDuGrain.end(), static_cast<std::size_t>(ls[i].nbGrains), static_cast<int>(i));
  return total;
}

void ModeleSwappingLS::coordinence(const std::vector<Voisins>& directs, const Champ_Par& G, Champ_Par& K,
                                   const KvPartitionnement::MaillageT& m, const Champ_Par* compteur) const
{
  const int total = static_cast<int>(directs.size());
  std::vector<int> bord(directs.size(), 0);
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  if (enleveGrainsBords != 0) m.calculeBoiteGlobale(min, max);
  const int d = std::min(m.donneDimension(), 3);
  for (int k = G.getIndiceDebut(); k < G.getIndiceFin(); ++k) {
    const int g = grainDe(G.getValeur(k, 0), total);
    if (g < 0) continue;
    // Nodes outside the grains keep the value K had before.
    K.donneValeurs(k)[0] = static_cast<double>(directs[g].size());
    if (enleveGrainsBords == 0) continue;
    double x[3];
    m.donnePosition(k, KvPartitionnement::NOEUDS, x);
    // One node within 1e-6 of a face of the domain's box is enough to make the whole grain a
    // border grain.
    for (int j = 0; j < d; ++j)
      if (min[j] + 1e-6 > x[j] || x[j] > max[j] - 1e-6) bord[g] = 1;
  }
  K.miseAJourRecouvrement();
  const MPI_Comm communicateur = communicateurProcessus();
  if (enleveGrainsBords != 0 && communicateur != MPI_COMM_NULL) {
    // A process sees just its own nodes of a grain; the maximum marks the grain on all processes
    // as soon as one of them found a border node. This stands before the early return so that
    // every process takes part.
    MPI_Allreduce(MPI_IN_PLACE, bord.data(), total, MPI_INT, MPI_MAX, communicateur);
    ++statistiquesEchanges().collectives;
  }
  if (!compteur || sortieCoordinences == 0) return;
  std::ostringstream texte;
  // One line per grain in ascending number, without the number itself; border grains leave no line
  // behind. bord stays 0 throughout when their removal is off.
  for (int g = 0; g < total; ++g)
    if (bord[g] == 0) texte << directs[g].size() << "\n";
  ecritFichier("CoordinenceGrains_", compteur->getValeur(0, 0), texte.str());
}

void ModeleSwappingLS::filtreTailles(std::vector<Voisins>& directs, const Champ_Par& G,
                                     const KvPartitionnement::MaillageT& m) const
{
  const Champ_Par* taille = champNoeuds(nomTaille, true, m);
  const double moyenne = champConstant(nomTailleMoyenne, true)->getValeur(0, 0);
  const int total = static_cast<int>(directs.size());
  // -1 stands for a grain with no node on this process. With non-negative sizes, the maximum below
  // replaces it by the value of a process that has one.
  std::vector<double> tailles(directs.size(), -1.0);
  for (int k = G.getIndiceDebut(); k < G.getIndiceFin(); ++k) {
    const int g = grainDe(G.getValeur(k, 0), total);
    // The last own node visited decides, so the size field is expected to hold one value over a
    // whole grain.
    if (g >= 0) tailles[g] = taille->getValeur(k, 0);
  }
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) {
    MPI_Allreduce(MPI_IN_PLACE, tailles.data(), total, MPI_DOUBLE, MPI_MAX, communicateur);
    ++statistiquesEchanges().collectives;
  }
  const double seuil = seuilPourIgnorer * moyenne;
  // With threshold 0.5 and mean 10, grains of size below 5 vanish from the other grains' sets. A
  // small grain's own set keeps its large neighbours, so the relation need not be symmetric from
  // here on.
  for (Voisins& v : directs)
    for (auto it = v.begin(); it != v.end();) it = tailles[*it] < seuil ? v.erase(it) : std::next(it);
}

void ModeleSwappingLS::transfereValeurs(int m, int total, const Champ_Par& G, Champ_Par& ancienne,
                                        Champ_Par& nouvelle, bool libre)
{
  for (int k = nouvelle.getIndiceDebut(); k < nouvelle.getIndiceFin(); ++k) {
    double& O = ancienne.donneValeurs(k)[0];
    double& N = nouvelle.donneValeurs(k)[0];
    if (grainDe(G.getValeur(k, 0), total) == m) {
      // The new level set must take the value before the old one is overwritten; -1e-6 then puts
      // the node just outside the old level set.
      N = O;
      O = -1e-6;
    } else if (O < 0) {
      // A free LS copies the old one outside its grains...
      N = libre ? O : std::max(O, N);
    } else if (libre) {
      // ...and is just outside them inside.
      N = -1e-6;
    }
  }
}

// Separates grains that share a level set while one is in the other's far set. It returns the
// indices of the level sets whose values changed, for the caller's overlap update. The graph, the
// numbering and the flags are the same on every process, so all of them make the same moves in the
// same order.
std::set<int> ModeleSwappingLS::reassigne(Graphe& graphe, std::vector<LS>& ls, const Champ_Par& G) const
{
  std::set<int> modifiees;
  std::vector<int>& lsDuGrain = graphe.lsDuGrain;
  std::vector<int>& vivant = graphe.vivant;
  const int total = static_cast<int>(lsDuGrain.size());
  const bool affiche = modeVerbeux && estProcesseurMaitre() && affichage == 1;
  for (int A = 0; A < total; ++A)
    for (int w : graphe.eloignes[A]) {
      // Read anew at each turn, since an earlier move may already have separated the two grains.
      if (lsDuGrain[w] != lsDuGrain[A]) continue;
      int m = w;
      int L = chercheLSAcceptante(w, lsDuGrain, graphe.eloignesLS, vivant);
      if (L == -1) {
        // w cannot move, so A is tried. If that fails too, m stays at A, and A is the grain that
        // goes to a free level set.
        m = A;
        L = chercheLSAcceptante(A, lsDuGrain, graphe.eloignesLS, vivant);
      }
      if (L == -1) {
        // Dead level sets come last, which saves them for conflicts that no living one can take.
        const auto libre = std::find(vivant.begin(), vivant.end(), 0);
        if (libre != vivant.end()) L = static_cast<int>(libre - vivant.begin());
      }
      if (L == -1) {
        if (affiche)
          std::printf("               Attention !!! Il n'y a plus de fonctions libres, le grain n'a pas pu etre "
                      "reassigne !\n");
        // The conflict stays in place and the pass goes on with the next pair.
        continue;
      }
      const int ancienne = lsDuGrain[m];
      if (affiche) std::printf("               -> Swapping du grain %d de la LS %d vers la LS %d !\n", m, ancienne, L);
      // Has to be read before the flag is raised on the next line, as transfereValeurs treats a
      // free target differently.
      const bool libre = vivant[L] == 0;
      vivant[L] = 1;
      transfereVoisinage(m, L, graphe.eloignes, lsDuGrain, graphe.eloignesLS);
      transfereValeurs(m, total, G, *ls[ancienne].apres, *ls[L].apres, libre);
      modifiees.insert(ancienne);
      modifiees.insert(L);
      // Comes last: transfereVoisinage still needs the old level set of m. G is untouched, because
      // a grain keeps its number when it changes level set.
      lsDuGrain[m] = L;
    }
  return modifiees;
}

void ModeleSwappingLS::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  KvPartitionnement::MaillageT* m = donnePartitionnement() ? donnePartitionnement()->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : ModeleSwappingLS %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());
  std::vector<LS> ls = listeLS(*m);
  // The switch value is truncated, so 0.7 counts as off. When it is off, the grain field, the
  // coordination and the tables are still produced; just the moves are skipped.
  const bool actif =
    !nomInterrupteur.empty() && static_cast<int>(champConstant(nomInterrupteur, true)->getValeur(0, 0)) != 0;
  if (!actif && estProcesseurMaitre()) std::printf("               Swapping desactive!!!\n");
  const Champ_Par* compteur = nomCompteur.empty() ? nullptr : champConstant(nomCompteur, true);
  if (solutions.empty())
    ARRET("Erreur : ModeleSwappingLS %s : pas de champ des grains (Data.ChampSolution)\n", nom.c_str());
  Champ_Par* G = champNoeuds(solutions[0], false, *m);
  Champ_Par* K = solutions.size() > 3 ? champNoeuds(solutions[3], false, *m) : nullptr;

  Graphe graphe;
  const int total = numerote(ls, *G, graphe.lsDuGrain, *m);
  // numerote writes the own nodes alone, while the contact search also reads ghost nodes of the
  // elements.
  G->miseAJourRecouvrement();
  calculeVoisinsDirects(total, *m, *G, graphe.directs);
  // The coordination counts every direct neighbour, before the size filter.
  if (K) coordinence(graphe.directs, *G, *K, *m, compteur);
  if (optimisation) filtreTailles(graphe.directs, *G, *m);
  calculeVoisinsEloignes(graphe.directs, graphe.eloignes);
  graphe.eloignesLS.assign(ls.size(), {});
  calculeVoisinsEloignesLS(graphe.eloignes, graphe.lsDuGrain, graphe.eloignesLS);
  // reassigne raises these flags when it takes a free level set; ls[i].vivant keeps the state from
  // before the pass.
  for (const LS& l : ls) graphe.vivant.push_back(l.vivant ? 1 : 0);

  std::set<int> modifiees;
  if (actif) modifiees = reassigne(graphe, ls, *G);
  // The ghost copies of every level set written here.
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].vivant || modifiees.count(static_cast<int>(i))) ls[i].apres->miseAJourRecouvrement();
  // Written after the swaps, so a level set that has just received its first grain is announced as
  // alive.
  for (std::size_t i = 0; i < ls.size(); ++i) ls[i].vivante->donneValeurs(0)[0] = graphe.vivant[i] != 0 ? 1.0 : 0.0;

  if (compteur && sortieTableaux != 0) ecritTables(graphe, compteur->getValeur(0, 0));

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

// ---------------------------------------------------------------------------
// Files

void ModeleSwappingLS::ecritFichier(const std::string& prefixe, double compteur, const std::string& texte)
{
  if (!estProcesseurMaitre()) return;
  const std::string nomFichier = prefixe + enTexte(compteur) + ".txt";
  if (ecritFichierAtomique(nomFichier, texte)) return;
  // A table the user asked for and lost would end the run as a success.
  const int raison = errno;
  // errno was saved first because printf may change it.
  std::printf("Attention : impossible d'ecrire le fichier %s\n", nomFichier.c_str());
  ecritureImpossible(nomFichier, raison);
}

void ModeleSwappingLS::ecritTables(const Graphe& graphe, double compteur) const
{
  // Leaves before the texts are built, since ecritFichier writes on the master alone.
  if (!estProcesseurMaitre()) return;
  // The tables show the state after the swaps: the level set of each grain, the far sets of the
  // level sets and the flags. The direct neighbours are those left by the size filter when it is
  // on.
  const std::size_t total = graphe.lsDuGrain.size(), nbLS = graphe.vivant.size();
  std::ostringstream directs, eloignes, eloignesLS, vivant, lsDuGrain;
  for (std::size_t g = 0; g < total; ++g) {
    directs << "Je suis le grain : " << g << " mon voisinage direct : ";
    ecritMembres(directs, graphe.directs[g]);
    eloignes << "Je suis le grain : " << g << " mon voisinage eloigne : ";
    ecritMembres(eloignes, graphe.eloignes[g]);
    lsDuGrain << "Je suis le grain : " << g << " j appartiens a la LS= " << graphe.lsDuGrain[g] << " \n\n";
  }
  for (std::size_t L = 0; L < nbLS; ++L) {
    eloignesLS << "Je suis la LS : " << L << " mon voisinage eloigne : ";
    ecritMembres(eloignesLS, graphe.eloignesLS[L]);
    vivant << "Je suis la LS : " << L << " mon vivant= " << graphe.vivant[L] << " \n\n";
  }
  vivant << "je dispose de: " << nbLS << " LS\n";
  ecritFichier("VoisinsDirectsGrains_", compteur, directs.str());
  ecritFichier("VoisinsEloignesGrains_", compteur, eloignes.str());
  ecritFichier("VoisinsEloignesLS_", compteur, eloignesLS.str());
  ecritFichier("Vivant_", compteur, vivant.str());
  ecritFichier("LSduGrain_", compteur, lsDuGrain.str());
}

void enregistreModeleSwappingLS() { new ModeleSwappingLS(exemplaire); }
