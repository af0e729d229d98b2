#include "parallele/Vois.h"

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

int rang() { return rangEssai(); }
int nbProcs() { return nbProcsEssai(); }

using Ensemble = std::vector<std::pair<int, int>>; // (rank, count) in set order

Ensemble contenu(const Vois& v)
{
  Ensemble e;
  for (int i = 0; i < v.donneNbVois(); ++i) e.emplace_back(v.donneVoisin(i), v.donneNombre(i));
  return e;
}

// Count per rank, every process's row gathered: matrice[p * P + q] is what
// process p's set holds for q.
std::vector<int> matriceGlobale(const Vois& v)
{
  const int P = nbProcs();
  std::vector<int> ligne(P, 0), matrice(static_cast<std::size_t>(P) * P, 0);
  for (int i = 0; i < v.donneNbVois(); ++i) ligne[v.donneVoisin(i)] = v.donneNombre(i);
  MPI_Allgather(ligne.data(), P, MPI_INT, matrice.data(), P, MPI_INT, contexteParallele->donneCommunicateur());
  return matrice;
}

std::string texteCourt(const Vois& v)
{
  std::ostringstream flux;
  v.afficheCourt(flux);
  return flux.str();
}

} // namespace

// The constructors that need no other process.
TEST(Vois, ConstructeursLocaux)
{
  {
    SCOPED_TRACE("tableaux copies dans l'ordre donne");
    const int rangs[] = {4, 1}, nombres[] = {2, 3};
    Vois v(2, rangs, nombres);
    EXPECT_EQ(contenu(v), (Ensemble{{4, 2}, {1, 3}}));
    EXPECT_EQ(contenu(Vois(0, rangs, nombres)), Ensemble{});
  }
  {
    SCOPED_TRACE("comptes par processus");
    const int comptes[] = {0, 3, 0, 0, 2, 1};
    EXPECT_EQ(contenu(Vois(6, comptes)), (Ensemble{{1, 3}, {4, 2}, {5, 1}}));
    const int zeros[] = {0, 0};
    EXPECT_EQ(Vois(2, zeros).donneNbVois(), 0);
  }
  {
    SCOPED_TRACE("proprietaires de paires, rang exclu");
    const Paire paires[] = {{4, 2}, {1, 0}, {9, 2}, {3, 1}, {2, 0}, {5, 2}, {7, 3}};
    EXPECT_EQ(contenu(Vois(1, 7, paires)), (Ensemble{{0, 2}, {2, 3}, {3, 1}}));
    EXPECT_EQ(contenu(Vois(2, 7, paires)), (Ensemble{{0, 2}, {1, 1}, {3, 1}}));
    EXPECT_EQ(Vois(0, 0, paires).donneNbVois(), 0);
  }
  {
    SCOPED_TRACE("noeuds fantomes et elements externes d'un maillage");
    const double x[] = {DBL_MAX, DBL_MAX, 0, 0};
    MaillageTEssai m(1, 1, 1, 2, 0, 3, 0, x, nullptr, nullptr, nullptr);
    EXPECT_EQ(Vois(m).donneNbVois(), 0);
    EXPECT_EQ(Vois(m, 101).donneNbVois(), 0);
    m.fixeRecouvrement({{3, 0}, {8, 0}, {1, 2}, {2, 5}, {4, 5}, {6, 5}}, std::vector<double>(12, 0.0));
    EXPECT_EQ(contenu(Vois(m)), (Ensemble{{0, 2}, {2, 1}, {5, 3}}));
    // Runs in array order, not sorted: the array is expected grouped already.
    m.fixeElementsExternes({{7, 2}, {1, 2}, {0, 0}, {4, 3}, {5, 3}, {6, 3}});
    EXPECT_EQ(contenu(Vois(m, 101)), (Ensemble{{2, 2}, {0, 1}, {3, 3}}));
  }
  {
    SCOPED_TRACE("impressions");
    const int rangs[] = {1, 4}, nombres[] = {3, 2};
    Vois v(2, rangs, nombres);
    EXPECT_EQ(texteCourt(v), "nb vois = 2, mes voisins = [ 1 4 ] , leurs nb = [ 3 2 ]\n");
    std::ostringstream flux;
    v.affiche(flux);
    EXPECT_EQ(flux.str(), "\n\n ***************   SORTIE class Vois  ******* \n\n"
                          "nb vois = 2, mes voisins = [ 1 4 ] , leurs nb = [ 3 2 ]\n\n");
    EXPECT_EQ(texteCourt(Vois(0, rangs, nombres)), "nb vois = 0, mes voisins = [ ] , leurs nb = [ ]\n");
  }
}

// Reverse of a set with arbitrary counts, own rank included: what q receives
// from p is exactly what p holds for q.
TEST(Vois, ReciproqueDeComptesQuelconques)
{
  const int P = nbProcs(), r = rang();
  std::vector<int> comptes(P);
  for (int q = 0; q < P; ++q) comptes[q] = (r + 2 * q) % 3; // some zeros
  Vois direct(P, comptes.data());
  Vois inverse(&direct);
  Ensemble attendu;
  for (int p = 0; p < P; ++p)
    if ((p + 2 * r) % 3 != 0) attendu.emplace_back(p, (p + 2 * r) % 3);
  EXPECT_EQ(contenu(inverse), attendu);

  // The reverse of the reverse gives the set back.
  Vois retour(&inverse);
  EXPECT_EQ(contenu(retour), contenu(direct));

  // A set given in any order, with a zero count (no neighbour) and a rank
  // given twice (the last count holds): the next process gets 5, the one
  // after it nothing.
  {
    const int suivant = (r + 1) % P, apres = (r + 2) % P;
    const int rangs[] = {apres, suivant, suivant}, nombres[] = {0, 9, 5};
    Vois desordre(P > 2 ? 3 : 2, P > 2 ? rangs : rangs + 1, P > 2 ? nombres : nombres + 1);
    const int precedent = (r + P - 1) % P;
    EXPECT_EQ(contenu(Vois(&desordre)), (Ensemble{{precedent, 5}}));
  }

  // Nobody lists anybody: empty everywhere.
  Vois vide(0, nullptr, nullptr);
  EXPECT_EQ(Vois(&vide).donneNbVois(), 0);
  EXPECT_EQ(Vois(static_cast<const Vois*>(nullptr)).donneNbVois(), 0);
}

// The node sets of a partitioned mesh: the owners of the ghosts, and the
// reverse set, which must list the processes holding own nodes as ghosts with
// the right counts, symmetric across processes.
TEST(Vois, EnsemblesDesNoeudsDUnMaillagePartage)
{
  const int P = nbProcs(), r = rang();
  const MaillageGenere global = generateur::boiteTetraedres(3, 2, 2, false);
  const int nbElements = global.nbLignes();
  std::vector<int> tourniquet(nbElements);
  for (int e = 0; e < nbElements; ++e) tourniquet[e] = (e / 5) % P;

  struct Cas { const char* nom; std::vector<int> procs; };
  const Cas cas[] = {{"tranches", tranches(nbElements, P)}, {"tourniquet", tourniquet}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(global, c.procs, r);
    partie.installeRecouvrement();
    Vois envoi(*partie.maillage);
    Vois reception(&envoi);

    // Owners of the ghosts, counted from the fixture's ghost list.
    std::map<int, int> parProprietaire;
    for (const Paire& p : partie.recouvrement) ++parProprietaire[p.proc];
    EXPECT_EQ(contenu(envoi), Ensemble(parProprietaire.begin(), parProprietaire.end()));

    // Holders of own nodes, counted from every other process's part.
    Ensemble attendu;
    for (int q = 0; q < P; ++q) {
      if (q == r) continue;
      int n = 0;
      for (const Paire& p : partieDe(global, c.procs, q).recouvrement) n += p.proc == r;
      if (n > 0) attendu.emplace_back(q, n);
    }
    EXPECT_EQ(contenu(reception), attendu);

    // Symmetric: p holds from q what q sends to p.
    const std::vector<int> E = matriceGlobale(envoi), R = matriceGlobale(reception);
    for (int p = 0; p < P; ++p)
      for (int q = 0; q < P; ++q) EXPECT_EQ(R[q * P + p], E[p * P + q]) << p << " -> " << q;
    if (P == 1) {
      EXPECT_EQ(reception.donneNbVois(), 0);
    }
    if (P > 1) {
      int total = 0;
      for (int v : E) total += v;
      EXPECT_GT(total, 0);
    }
  }
}

// The fixture's parts fit together: every node owned exactly once, every
// vertex found locally, every ghost an own node of its owner.
TEST(PartieEssai, PartiesCoherentes)
{
  const int P = nbProcs(), r = rang();
  const MaillageGenere global = generateur::rectangleTriangles(4, 3, false);
  const std::vector<int> procs = tranches(global.nbLignes(), P);
  PartieEssai partie = partieDe(global, procs, r);
  partie.installeRecouvrement();
  const MaillageT& m = *partie.maillage;

  int propres = m.donneNbNoeuds(), elements = m.nbElementsLocaux();
  MPI_Allreduce(MPI_IN_PLACE, &propres, 1, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  MPI_Allreduce(MPI_IN_PLACE, &elements, 1, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  EXPECT_EQ(propres, global.nbNoeuds);
  EXPECT_EQ(elements, global.nbLignes());

  const int nbLocaux = m.donneNbNoeuds() + m.nbNoeudsRecouvrement();
  for (int i = 0; i < m.nbElementsLocaux() * m.donneNbSommets(); ++i) {
    const Paire p = m.connectivite()[i];
    const int local = m.numeroLocalNoeud(p.numero, p.proc);
    ASSERT_GE(local, 1);
    ASSERT_LE(local, nbLocaux);
    const int g = global.lignes[partie.elementsGlobaux[i / 3] * 3 + i % 3];
    const int gLocal = local <= m.donneNbNoeuds() ? partie.noeudsGlobaux[local]
                                                   : partie.recouvrementGlobaux[local - m.donneNbNoeuds() - 1];
    EXPECT_EQ(gLocal, g) << "sommet " << i;
  }
  for (std::size_t j = 0; j < partie.recouvrement.size(); ++j) {
    const Paire p = partie.recouvrement[j];
    EXPECT_LT(p.proc, r) << "a ghost belongs to a lower process";
    EXPECT_EQ(partieDe(global, procs, p.proc).noeudsGlobaux[p.numero], partie.recouvrementGlobaux[j]);
  }
}

// The global box ignores ghosts and survives a process without own node.
TEST(MaillageT, BoiteGlobale)
{
  const int P = nbProcs(), r = rang();
  // Two squares of two triangles; with 3 processes the last one holds one
  // triangle whose nodes are all owned by processes 0 and 1.
  const MaillageGenere global = generateur::rectangleTriangles(2, 1, false);
  std::vector<int> procs = {0, 0, 1, 2};
  for (int& p : procs) p = std::min(p, P - 1);
  PartieEssai partie = partieDe(global, procs, r);
  partie.installeRecouvrement();
  const MaillageT& m = *partie.maillage;
  if (P == 3 && r == 2) {
    EXPECT_EQ(m.donneNbNoeuds(), 0);
    EXPECT_EQ(m.nbElementsLocaux(), 1);
    double min[2], max[2];
    m.calculeBoiteLocale(min, max); // ghosts only: the element (2, 6, 5)
    EXPECT_EQ(std::vector<double>(min, min + 2), (std::vector<double>{1, 0}));
    EXPECT_EQ(std::vector<double>(max, max + 2), (std::vector<double>{2, 1}));
  }

  double min[2] = {0, 0}, max[2] = {0, 0};
  m.calculeBoiteGlobale(min, max);
  EXPECT_EQ(std::vector<double>(min, min + 2), (std::vector<double>{0, 0}));
  EXPECT_EQ(std::vector<double>(max, max + 2), (std::vector<double>{2, 1}));

  // A process with nothing at all (empty mesh) on every rank but 0.
  const MaillageGenere boite = generateur::boiteTetraedres(2, 1, 3, false);
  std::vector<int> tousSurZero(boite.nbLignes(), 0);
  PartieEssai seul = partieDe(boite, tousSurZero, r);
  double a[3], b[3];
  seul.maillage->calculeBoiteGlobale(a, b);
  EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<double>(b, b + 3), (std::vector<double>{2, 1, 3}));
  MaillageTEssai vide(r, 3, 4);
  vide.calculeBoiteGlobale(a, b); // every process calls it: it is collective
  EXPECT_EQ(a[0], DBL_MAX);
  EXPECT_EQ(b[2], -DBL_MAX);
}

// Migration sets: an open process (empty mesh or flag) takes every other
// process; the others take the open ones.
TEST(VoisF, ProcessusOuverts)
{
  const int P = nbProcs(), r = rang();
  struct Cas { const char* nom; std::vector<bool> videParRang, drapeauParRang; };
  std::vector<bool> aucun(P, false), premierVide(P, false), dernierDrapeau(P, false), tous(P, true);
  premierVide[P > 1 ? 1 : 0] = true;
  dernierDrapeau[P - 1] = true;
  const Cas cas[] = {
      {"personne", aucun, aucun},
      {"un maillage vide", premierVide, aucun},
      {"un drapeau", aucun, dernierDrapeau},
      {"tous vides", tous, aucun},
  };
  const double x[] = {DBL_MAX, DBL_MAX, 0, 0};
  const Paire t[] = {{1, 0}, {1, 0}, {1, 0}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<MaillageTEssai> m;
    if (c.videParRang[r])
      m = std::make_unique<MaillageTEssai>(r, 2, 3);
    else
      m = std::make_unique<MaillageTEssai>(1, r, 1, 2, 1, 3, 0, x, t, nullptr, nullptr);
    VoisF v(*m, c.drapeauParRang[r] ? 1 : 0);
    std::vector<int> attendu;
    const bool ouvert = c.videParRang[r] || c.drapeauParRang[r];
    for (int q = 0; q < P; ++q)
      if (q != r && (ouvert || c.videParRang[q] || c.drapeauParRang[q])) attendu.push_back(q);
    std::vector<int> obtenu;
    for (int i = 0; i < v.donneNbVoisF(); ++i) obtenu.push_back(v.donneVoisinF(i));
    EXPECT_EQ(obtenu, attendu);
  }
  MaillageTEssai m(r, 2, 3);
  VoisF v(m, 0);
  std::ostringstream flux;
  v.affiche(flux);
  std::string attendu = "nb voisf = " + std::to_string(P - 1) + ", mes voisinsf = [ ";
  for (int q = 0; q < P; ++q)
    if (q != r) attendu += std::to_string(q) + " ";
  EXPECT_EQ(flux.str(), attendu + "]\n");
}
