// Ghost cells of the automaton model across process borders: the request
// and grant lists agree pairwise, every neighbour cell that a border cell
// needs from another process is held as a ghost, and after each refresh
// every ghost has its owner's type, grain number and packed bytes; a cell its
// owner dropped becomes a released ghost on both lists' sides; ghosts of one
// grain unknown here share one grain object; the release frees only ghosts.
#include <petscsys.h>

#include "CellulesBorduresEssai.h"
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/VoisinageCellulaire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace essai_bordures;

namespace {

// What p sent to this process, for each p: one all-to-all-v of T.
template <class T>
std::vector<std::vector<T>> recoitDeChacun(const std::vector<std::vector<T>>& envois, MPI_Datatype type)
{
  const int P = nbProcsEssai();
  std::vector<int> n(P), r(P), dn(P), dr(P);
  std::vector<T> plat;
  for (int p = 0; p < P; ++p) {
    n[p] = static_cast<int>(envois[p].size());
    dn[p] = static_cast<int>(plat.size());
    plat.insert(plat.end(), envois[p].begin(), envois[p].end());
  }
  MPI_Alltoall(n.data(), 1, MPI_INT, r.data(), 1, MPI_INT, communicateur());
  int total = 0;
  for (int p = 0; p < P; ++p) {
    dr[p] = total;
    total += r[p];
  }
  std::vector<T> recu(static_cast<std::size_t>(total) + 1);
  plat.resize(plat.size() + 1);
  MPI_Alltoallv(plat.data(), n.data(), dn.data(), type, recu.data(), r.data(), dr.data(), type, communicateur());
  std::vector<std::vector<T>> parSource(P);
  for (int p = 0; p < P; ++p) parSource[p].assign(recu.begin() + dr[p], recu.begin() + dr[p] + r[p]);
  return parSource;
}

// Type, grain number and packed bytes of a cell, as one byte string.
std::vector<char> signature(const DonneesCellulaire& c)
{
  std::vector<char> s(static_cast<std::size_t>(8 + c.SizePack()));
  const int t = c.donneType();
  const int* g = c.donneNumeroGrain(0);
  const int n = g ? *g : -1000;
  std::memcpy(s.data(), &t, 4);
  std::memcpy(s.data() + 4, &n, 4);
  c.Pack(s.data() + 8);
  return s;
}

// The cells of the test, by global cell number (same at every count):
// liquid, a grain every process knows, an envelope of such a grain, a grain
// only its owner knows (number 100 + owner), a spherulite, air or a
// multiple cell of two envelopes.
struct EtatHalo : ModeleEssai {
  EtatHalo() : ModeleEssai(rectangleDecale(7, 4), 0.25)
  {
    const int r = rangEssai();
    for (int g = 0; g < 3; ++g) {
      const float angle = 10.0f * (g + 1);
      modele.grainsConnus[g] = new DCGrain(g, 0, 2, &angle, false, false);
    }
    const float angle = 77.0f;
    modele.grainsConnus[100 + r] = new DCGrain(100 + r, 0, 2, &angle, false, false);
    remplit([this](std::uint32_t k, int) { return cellule(k, 0); });
  }

  DCGrain* grain(int g) { return static_cast<DCGrain*>(modele.grainsConnus.at(g)); }
  DCOctaedre* enveloppe(std::uint32_t k, int g, double decalage)
  {
    const double a[4] = {0.1 + 1e-3 * (k % 7), 0.2, 0.15 + decalage, 0.05};
    const double c[2] = {0.5 * k, 0.25 * k};
    return new DCOctaedre(grain(g), a, c, 1e-4 * k, 0.01, 0.02);
  }
  DonneesCellulaire* cellule(std::uint32_t k, double decalage)
  {
    switch (k % 6) {
    case 0:
      return DCLiquide::instance();
    case 1:
      return grain(static_cast<int>(k % 3));
    case 2:
      return enveloppe(k, static_cast<int>(k % 3), decalage);
    case 3:
      return grain(100 + rangEssai());
    case 4: {
      const double c[2] = {0.1 * k, 0.2 * k};
      return new DCSpherolite(static_cast<int>(k), 0.3 + decalage, 2, c, 2e-4, false, false);
    }
    default:
      if (k % 12 == 5) return DCAir::instance();
      return new DCMultiple(enveloppe(k, 0, decalage), enveloppe(k + 1, 1, decalage));
    }
  }

  // Each owner sends the signatures of the cells it lists for p; p
  // compares them with its ghosts.
  void verifieFantomes(const std::string& quand)
  {
    const int P = nbProcsEssai();
    std::vector<std::vector<char>> envois(P);
    for (int p = 0; p < P; ++p)
      for (std::uint32_t n : modele.cellulesEnvoyees[p]) {
        const EntreeCellule* e = grille().trouveCellule(n);
        ASSERT_NE(e, grille().fin()) << quand << ": cellule envoyee " << n << " sans enregistrement actif";
        const std::vector<char> s = signature(*e->donnees);
        const int taille = static_cast<int>(s.size());
        envois[p].insert(envois[p].end(), reinterpret_cast<const char*>(&taille),
                         reinterpret_cast<const char*>(&taille) + 4);
        envois[p].insert(envois[p].end(), s.begin(), s.end());
      }
    const auto recus = recoitDeChacun(envois, MPI_CHAR);
    for (int p = 0; p < P; ++p) {
      std::size_t position = 0;
      for (std::uint32_t n : modele.cellulesRecues[p]) {
        ASSERT_LE(position + 4, recus[p].size()) << quand << ": moins de cellules envoyees que recues de " << p;
        int taille = 0;
        std::memcpy(&taille, recus[p].data() + position, 4);
        const std::vector<char> attendue(recus[p].begin() + position + 4, recus[p].begin() + position + 4 + taille);
        position += 4 + static_cast<std::size_t>(taille);
        const EntreeCellule* e = grille().trouveEntree(n);
        ASSERT_NE(e, grille().fin());
        EXPECT_EQ(e->element, CodeEntree::recue) << quand << ": cellule " << n << " de " << p;
        ASSERT_NE(e->donnees, nullptr) << quand << ": cellule " << n << " de " << p;
        EXPECT_EQ(signature(*e->donnees), attendue) << quand << ": cellule " << n << " de " << p << ", type "
                                                   << e->donnees->donneType();
      }
      EXPECT_EQ(position, recus[p].size()) << quand << ": listes de taille differente avec " << p;
    }
  }

  // cellulesEnvoyees of q here equals cellulesRecues of this process on q.
  void verifieListesAppariees(const std::string& quand)
  {
    const auto envoyeesParLesAutres = recoitDeChacun(modele.cellulesEnvoyees, MPI_UINT32_T);
    for (int p = 0; p < nbProcsEssai(); ++p)
      EXPECT_EQ(envoyeesParLesAutres[p], modele.cellulesRecues[p]) << quand << ": processus " << p;
    EXPECT_TRUE(modele.cellulesEnvoyees[rangEssai()].empty());
    EXPECT_TRUE(modele.cellulesRecues[rangEssai()].empty());
  }
};

TEST(ModeleCellulesHalo, ListesAppareesEtFantomesEgauxAuxProprietaires)
{
  EtatHalo etat;
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  etat.verifieListesAppariees("construction");

  // Every neighbour of an own border cell centred in another process's
  // element is held here as a ghost, asked once.
  GestionCellulesProfile& g = etat.grille();
  const long long* decalages = voisinage->donneDeplacements();
  std::set<std::uint32_t> attendus;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    if (g.courante()->element < 0) continue;
    const std::uint32_t k = g.numeroCourante();
    for (int j = 0; j < 9; ++j) {
      const std::uint32_t n = static_cast<std::uint32_t>(k + decalages[j]);
      const int E = etat.elementGlobalDe(n);
      if (E >= 0 && etat.procs[E] != rangEssai()) attendus.insert(n);
    }
  }
  std::set<std::uint32_t> fantomes;
  for (const auto& l : etat.modele.cellulesRecues) {
    for (std::uint32_t n : l) EXPECT_TRUE(fantomes.insert(n).second) << "fantome " << n << " demande deux fois";
  }
  EXPECT_EQ(fantomes, attendus);
  if (nbProcsEssai() > 1) {
    EXPECT_FALSE(fantomes.empty());
  }

  etat.modele.echangeCellulesFantomes();
  etat.verifieFantomes("premier echange");
  etat.verifieListesAppariees("premier echange");

  // The owners change their cells (new envelopes, types swapped): the next
  // refresh follows.
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    EntreeCellule* e = g.courante();
    if (e->element < 0) continue;
    e->donnees->libere();
    e->donnees = etat.cellule(g.numeroCourante() + 1, 0.05);
  }
  etat.modele.echangeCellulesFantomes();
  etat.verifieFantomes("deuxieme echange");

  // Ghosts of a grain unknown here share the one object the table holds.
  std::map<int, std::set<const DonneesCellulaire*>> objets;
  for (const auto& l : etat.modele.cellulesRecues)
    for (std::uint32_t n : l) {
      DonneesCellulaire* d = g.trouveEntree(n)->donnees;
      for (int j = 0; j < d->donneNombreStructures(); ++j) {
        DonneesCellulaire* grain = d->donneGrain(j);
        const int* numero = d->donneNumeroGrain(j);
        if (grain && numero && *numero >= 100 && grain->donneType() == CodeCellule::grain) objets[*numero].insert(grain);
      }
    }
  for (const auto& [numero, ensemble] : objets) {
    ASSERT_EQ(ensemble.size(), 1u) << "grain " << numero;
    EXPECT_EQ(*ensemble.begin(), etat.modele.grainsConnus.at(numero)) << "grain " << numero;
  }
  if (nbProcsEssai() > 1) {
    EXPECT_FALSE(objets.empty());
  }
}

TEST(ModeleCellulesHalo, CelluleAbandonneeParSonProprietaire)
{
  EtatHalo etat;
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  etat.modele.echangeCellulesFantomes();
  GestionCellulesProfile& g = etat.grille();

  // Every owner empties the first cell it sends to each process.
  std::vector<std::vector<std::uint32_t>> videes(nbProcsEssai());
  for (int p = 0; p < nbProcsEssai(); ++p) {
    if (etat.modele.cellulesEnvoyees[p].empty()) continue;
    const std::uint32_t n = etat.modele.cellulesEnvoyees[p].front();
    EntreeCellule* e = g.trouveCellule(n);
    if (e == g.fin()) continue; // already emptied for another process
    e->donnees->libere();
    e->donnees = nullptr;
    e->element = CodeEntree::videe;
  }
  for (int p = 0; p < nbProcsEssai(); ++p)
    for (std::uint32_t n : etat.modele.cellulesEnvoyees[p])
      if (g.trouveCellule(n) == g.fin()) videes[p].push_back(n);
  const auto abandonnees = recoitDeChacun(videes, MPI_UINT32_T);
  std::vector<std::size_t> avant(nbProcsEssai());
  for (int p = 0; p < nbProcsEssai(); ++p) avant[p] = etat.modele.cellulesRecues[p].size();

  etat.modele.echangeCellulesFantomes();
  etat.verifieListesAppariees("apres abandon");
  etat.verifieFantomes("apres abandon");
  for (int p = 0; p < nbProcsEssai(); ++p) {
    EXPECT_EQ(etat.modele.cellulesRecues[p].size() + abandonnees[p].size(), avant[p]) << "processus " << p;
    for (std::uint32_t n : abandonnees[p]) {
      const EntreeCellule* e = g.trouveEntree(n);
      ASSERT_NE(e, g.fin());
      EXPECT_EQ(e->element, -3) << "cellule " << n;
      EXPECT_EQ(e->donnees, nullptr) << "cellule " << n;
    }
  }
}

// The iterative coupling's restoration brings back the grid of its snapshot,
// ghosts included: the halo lists come back with it, even when owners gave up
// cells after the snapshot (the lists shrank on both sides), so every
// restored ghost is listed and equals its owner's cell.
TEST(ModeleCellulesHalo, RestaurationRendLesListesDeLInstantane)
{
  EtatHalo etat;
  etat.modele.champsSolutions = {nullptr, nullptr, etat.actifs.get()};
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  etat.modele.echangeCellulesFantomes();
  etat.modele.sauveEtatIncrement();
  const auto recuesInstantane = etat.modele.cellulesRecues;
  const auto envoyeesInstantane = etat.modele.cellulesEnvoyees;

  GestionCellulesProfile& g = etat.grille();
  for (int p = 0; p < nbProcsEssai(); ++p) {
    if (etat.modele.cellulesEnvoyees[p].empty()) continue;
    EntreeCellule* e = g.trouveCellule(etat.modele.cellulesEnvoyees[p].front());
    if (e == g.fin()) continue;
    e->donnees->libere();
    e->donnees = nullptr;
    e->element = CodeEntree::videe;
  }
  etat.modele.echangeCellulesFantomes();
  // The halo did change (somewhere) after the snapshot.
  const int change = essai::somme(etat.modele.cellulesRecues != recuesInstantane ? 1 : 0);
  if (nbProcsEssai() > 1) {
    EXPECT_GT(change, 0);
  }

  etat.modele.restaureEtatIncrement();
  EXPECT_EQ(etat.modele.cellulesRecues, recuesInstantane);
  EXPECT_EQ(etat.modele.cellulesEnvoyees, envoyeesInstantane);
  etat.verifieListesAppariees("apres restauration");
  std::set<std::uint32_t> listees, enregistrees;
  for (const auto& l : etat.modele.cellulesRecues) listees.insert(l.begin(), l.end());
  for (g.premiere(); g.courante() != g.fin(); g.suivante())
    if (g.courante()->element == CodeEntree::recue) enregistrees.insert(g.numeroCourante());
  EXPECT_EQ(enregistrees, listees);
  etat.verifieFantomes("apres restauration");
  etat.modele.echangeCellulesFantomes();
  etat.verifieFantomes("echange apres restauration");
}

// A grain that nucleated in this step has no number yet: its ghosts are
// copies of their own, equal to the owner's cell, freed with the ghost at the
// next refresh and at the end (the sanitizers watch for leaks).
TEST(ModeleCellulesHalo, GrainSansNumeroRecuCommeCopie)
{
  EtatHalo etat;
  std::vector<std::unique_ptr<DCGrain>> nouveaux;
  GestionCellulesProfile& g = etat.grille();
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    EntreeCellule* e = g.courante();
    if (e->element < 0 || e->donnees->donneType() != CodeCellule::grain) continue;
    const float angle = 5.0f;
    nouveaux.push_back(std::make_unique<DCGrain>(-1, 0, 2, &angle, false, false));
    e->donnees = nouveaux.back().get();
  }
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  etat.modele.echangeCellulesFantomes();
  etat.verifieFantomes("premier echange");
  std::size_t copies = 0;
  for (const auto& l : etat.modele.cellulesRecues)
    for (std::uint32_t n : l) {
      DonneesCellulaire* d = g.trouveEntree(n)->donnees;
      if (d->donneType() != CodeCellule::grain) continue;
      EXPECT_EQ(*d->donneNumeroGrain(0), -1) << n;
      EXPECT_TRUE(static_cast<DCGrain*>(d)->estPrive()) << n;
      ++copies;
    }
  if (nbProcsEssai() > 1) {
    EXPECT_GT(copies, 0u);
  }
  etat.modele.echangeCellulesFantomes();
  etat.verifieFantomes("deuxieme echange");
  // The owners' cells go before the grains this test holds.
  for (g.premiere(); g.courante() != g.fin(); g.suivante())
    if (g.courante()->element >= 0 && g.courante()->donnees &&
        g.courante()->donnees->donneType() == CodeCellule::grain &&
        *g.courante()->donnees->donneNumeroGrain(0) == -1)
      g.courante()->donnees = nullptr;
}

// An envelope ghost keeps its envelope from one refresh to the next only as
// a fresh copy would be: each round below gives every own cell an envelope
// (or, last, a grain) unlike the one before, and after each refresh every
// ghost equals its owner's cell and every envelope ghost refers to the
// table's object for its grain, which it does not own.
TEST(ModeleCellulesHalo, EnveloppesSuccessivesSurUnFantome)
{
  EtatHalo etat;
  GestionCellulesProfile& g = etat.grille();
  const double a[4] = {0.11, 0.22, 0.13, 0.04}, c[2] = {0.3, 0.6};
  auto enveloppeDe = [&](std::uint32_t k, int grain, double v) {
    return new DCOctaedre(etat.grain(grain), a, c, v + 1e-6 * k, 0.01, 0.02);
  };
  auto eutectiqueDe = [&](std::uint32_t k, int grain, double v) {
    return new DCEutectique(etat.grain(grain), a, c, v + 1e-6 * k, 0.01, 0.03);
  };
  const int propre = 100 + rangEssai();
  const struct {
    const char* quoi;
    std::function<DonneesCellulaire*(std::uint32_t)> cellule;
  } tours[] = {
    {"enveloppe d'un grain connu partout", [&](std::uint32_t k) { return enveloppeDe(k, static_cast<int>(k % 3), 1e-3); }},
    {"enveloppe d'un autre grain connu", [&](std::uint32_t k) { return enveloppeDe(k, static_cast<int>((k + 1) % 3), 2e-3); }},
    {"enveloppe d'un grain inconnu du voisin", [&](std::uint32_t k) { return enveloppeDe(k, propre, 3e-3); }},
    {"la meme, le grain connu desormais", [&](std::uint32_t k) { return enveloppeDe(k, propre, 4e-3); }},
    {"enveloppe eutectique", [&](std::uint32_t k) { return eutectiqueDe(k, 0, 5e-3); }},
    {"enveloppe eutectique d'un autre grain", [&](std::uint32_t k) { return eutectiqueDe(k, 1, 6e-3); }},
    {"enveloppe de son propre grain",
     [&](std::uint32_t k) {
       DCGrain* prive = etat.grain(2)->duplique();
       prive->rendPrive();
       auto* o = new DCOctaedre(prive, a, c, 7e-3, 0.01, 0.02);
       o->prendGrain();
       return o;
     }},
    {"grain", [&](std::uint32_t k) { return etat.grain(static_cast<int>(k % 3)); }},
  };
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  std::size_t enveloppes = 0;
  for (const auto& tour : tours) {
    for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
      EntreeCellule* e = g.courante();
      if (e->element < 0) continue;
      e->donnees->libere();
      e->donnees = tour.cellule(g.numeroCourante());
    }
    etat.modele.echangeCellulesFantomes();
    etat.verifieFantomes(tour.quoi);
    etat.verifieListesAppariees(tour.quoi);
    for (const auto& l : etat.modele.cellulesRecues)
      for (std::uint32_t n : l) {
        DonneesCellulaire* d = g.trouveEntree(n)->donnees;
        auto* o = dynamic_cast<DCOctaedre*>(d);
        if (!o) continue;
        ++enveloppes;
        EXPECT_FALSE(o->possedeSonGrain()) << tour.quoi << ": cellule " << n;
        const auto connu = etat.modele.grainsConnus.find(*o->donneNumeroGrain(0));
        ASSERT_NE(connu, etat.modele.grainsConnus.end()) << tour.quoi << ": cellule " << n;
        EXPECT_EQ(o->donneGrain(0), connu->second) << tour.quoi << ": cellule " << n;
        EXPECT_FALSE(static_cast<DCGrain*>(connu->second)->estPrive()) << tour.quoi << ": cellule " << n;
      }
  }
  if (nbProcsEssai() > 1) {
    EXPECT_GT(enveloppes, 0u);
  }
}

TEST(ModeleCellulesHalo, CompletionSansDoublonEtLiberation)
{
  EtatHalo etat;
  auto voisinage = etat.modele.creeVoisinageCellulaire(2);
  etat.modele.construitListesHalo(*voisinage);
  etat.modele.echangeCellulesFantomes();
  const auto avant = etat.modele.cellulesEnvoyees;

  // Nothing new grew: completing asks again for nothing and adds nothing.
  etat.modele.completeListesHalo(*voisinage);
  EXPECT_EQ(etat.modele.cellulesEnvoyees, avant);
  etat.verifieListesAppariees("completion");

  // A released ghost (-3) next to a border cell is asked for again, once.
  GestionCellulesProfile& g = etat.grille();
  std::size_t relachees = 0;
  for (auto& l : etat.modele.cellulesRecues)
    if (!l.empty()) {
      EntreeCellule* e = g.trouveEntree(l.back());
      e->donnees->libere();
      e->donnees = nullptr;
      e->element = -3;
      l.pop_back();
      ++relachees;
    }
  // Its owner still lists it: completing must not list it twice there.
  etat.modele.completeListesHalo(*voisinage);
  for (int p = 0; p < nbProcsEssai(); ++p) {
    std::set<std::uint32_t> distinctes(etat.modele.cellulesEnvoyees[p].begin(), etat.modele.cellulesEnvoyees[p].end());
    EXPECT_EQ(distinctes.size(), etat.modele.cellulesEnvoyees[p].size()) << "doublon vers " << p;
  }
  if (nbProcsEssai() > 1) {
    EXPECT_GT(relachees, 0u);
  }

  // Release: the ghosts go to -3 without data, own cells stay, lists empty.
  std::vector<std::uint32_t> fantomes;
  for (const auto& l : etat.modele.cellulesRecues) fantomes.insert(fantomes.end(), l.begin(), l.end());
  std::size_t actives = 0;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) actives += g.courante()->element >= 0;
  etat.modele.libereCellulesFantomes();
  for (std::uint32_t n : fantomes) {
    const EntreeCellule* e = g.trouveEntree(n);
    EXPECT_EQ(e->element, -3) << n;
    EXPECT_EQ(e->donnees, nullptr) << n;
  }
  std::size_t activesApres = 0;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) activesApres += g.courante()->element >= 0;
  EXPECT_EQ(activesApres, actives);
  for (int p = 0; p < nbProcsEssai(); ++p) {
    EXPECT_TRUE(etat.modele.cellulesRecues[p].empty());
    EXPECT_TRUE(etat.modele.cellulesEnvoyees[p].empty());
  }
}

} // namespace
