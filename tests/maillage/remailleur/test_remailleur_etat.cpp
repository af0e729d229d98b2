// The mesher's record with spare room: capacity rule, free chains, growth.
#include "EssaiRemailleur.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

TEST(RemailleurEtat, CodeLibreEstSonPropreInverse)
{
  EXPECT_EQ(codeLibre(0), -108);
  for (int32_t x : {0, 1, 7, 108, -108, 1000000, INT_MAX - 200}) {
    EXPECT_EQ(codeLibre(codeLibre(x)), x) << x;
    // A link to a slot (x >= 0) is a code, which no list test takes for a member.
    if (x >= 0) {
      EXPECT_LE(codeLibre(x), -108) << x;
    }
  }
}

TEST(RemailleurEtat, RegleDeCapacite)
{
  struct Cas {
    int d, dim, nbn, nbt;
    uint32_t marge;
    int32_t nbnMax, nbtMax;
  };
  // nbnMax = marge (nbn + 1) + 20000; nbtMax = marge (nbt + nbn (d - 2)! + 2) + 100000.
  const Cas cas[] = {
    {3, 2, 4, 6, 5, 20025, 100060},
    {3, 2, 4, 6, 0, 20000, 100000},
    {4, 3, 5, 8, 1, 20006, 100020},
    {2, 1, 3, 4, 2, 20008, 100018},
    {5, 4, 5, 7, 1, 20006, 100039},
  };
  for (const Cas& c : cas) {
    MaillageDonne donne;
    donne.d = c.d;
    donne.dim = c.dim;
    donne.coordonnees.assign(static_cast<std::size_t>((c.nbn + 1) * c.dim), 0.0);
    donne.connectivite.assign(static_cast<std::size_t>(c.nbt * c.d), 1);
    donne.marge = c.marge;
    EssaiRemailleur e(donne, 2);
    const std::string cas_ = "d " + std::to_string(c.d) + " marge " + std::to_string(c.marge);
    EXPECT_EQ(e.m->nbnMax, c.nbnMax) << cas_;
    EXPECT_EQ(e.m->nbtMax, c.nbtMax) << cas_;
    EXPECT_EQ(e.m->tailleCoordonnees, c.nbnMax * c.dim) << cas_;
    EXPECT_EQ(e.m->tailleConnectivite, c.nbtMax * c.d) << cas_;
  }
}

TEST(RemailleurEtat, CapacitesAffichees)
{
  CaptureSortie capture;
  ExecutionRemailleur run(capture.flux());
  MaillageDonne donne = carreDeuxTriangles();
  donne.marge = 5;
  const MaillageRemailleur source = donne.record();
  for (int niveau : {1, 2}) {
    remailleurFixeNiveauAffichage(niveau);
    MaillageRemailleur* m = run.copieAvecMarge(source);
    run.agranditTampons();
    remailleurLibere(m);
    std::free(m);
  }
  remailleurFixeNiveauAffichage(1);
  // Level 1 says nothing; level 2 gives the capacities. The buffers were
  // already large enough the second time.
  EXPECT_EQ(capture.texte(), " \n dimensions 40050 300180 20025 100060 \n");
}

TEST(RemailleurEtat, CapaciteTropGrandeOuPlusDePlace)
{
  MaillageDonne donne = carreDeuxTriangles();
  donne.marge = 4000000000u;
  // Capacities beyond 32 bits: the memory message and status 1, even silent.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EssaiRemailleur e(donne, 0);
    },
    ::testing::ExitedWithCode(1), "Pas assez de memoire -- not enough memory");
  // Element slots used up: the same end.
  donne.marge = 0;
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EssaiRemailleur e(donne, 1);
      e.run.construitChaines();
      for (;;) e.run.prendElement();
    },
    ::testing::ExitedWithCode(1), "augmenter la marge -- increase the margin size \\(nT= 100001\\)");
  // A margin of 0 leaves the fixed room alone: a mesh of more nodes than it
  // holds is refused, not copied past its end.
  MaillageDonne grand = carreDeuxTriangles();
  grand.coordonnees.resize(2 * 20001, 0.5);
  grand.marge = 0;
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EssaiRemailleur e(grand, 0);
    },
    ::testing::ExitedWithCode(1), "Pas assez de memoire -- not enough memory");
}

TEST(RemailleurEtat, ChainesLibresEtCroissance)
{
  // The square plus node 5 (free, unused) and node 6 (frozen, unused).
  MaillageDonne donne = carreDeuxTriangles();
  donne.coordonnees.insert(donne.coordonnees.end(), {2, 2, 3, 3});
  donne.etats = {0, 0, 0, 0, 0, 0, -4};
  EssaiRemailleur e(donne);
  MaillageRemailleur& m = *e.m;
  e.run.construitChaines();

  // Node chain: unused nodes that are not frozen, in increasing order.
  std::vector<int32_t> chaine;
  for (int32_t n = m.noeudLibre; n < m.nbnMax && chaine.size() < 4; n = codeLibre(m.premiereOccurrence[n]))
    chaine.push_back(n);
  EXPECT_EQ(chaine, (std::vector<int32_t>{5, 7, 8, 9}));
  EXPECT_EQ(m.premiereOccurrence[m.nbnMax - 1], codeLibre(m.nbnMax));
  // Element chain: from the first never-used slot on, through second entries.
  EXPECT_EQ(m.positionLibre, 3 * 6 + 1);
  EXPECT_EQ(codeLibre(m.connectivite[m.positionLibre]), 3 * 7 + 1);
  EXPECT_EQ(codeLibre(m.connectivite[3 * (m.nbtMax - 1) + 1]), 3 * m.nbtMax + 1);

  // A node offered and left unused stays at the head of the chain.
  EXPECT_EQ(e.run.prendNoeud(), 5);
  e.run.bilanNoeud(0);
  EXPECT_EQ(m.noeudLibre, 5);
  EXPECT_EQ(codeLibre(m.premiereOccurrence[5]), 7);
  EXPECT_EQ(e.capture.nouveau(), "");
  // Used by an element, it leaves the chain; nbn stays, node 5 being below it.
  EXPECT_EQ(e.run.prendNoeud(), 5);
  m.premiereOccurrence[5] = 0;
  e.run.bilanNoeud(0);
  EXPECT_EQ(m.noeudLibre, 7);
  EXPECT_EQ(m.nbn, 6);
  // The node just above nbn makes nbn grow.
  EXPECT_EQ(e.run.prendNoeud(), 7);
  m.premiereOccurrence[7] = 3;
  e.run.bilanNoeud(0);
  EXPECT_EQ(m.nbn, 7);
  EXPECT_EQ(m.noeudLibre, 8);
  // A node a change left without elements goes back to the head; a frozen
  // one never does.
  m.premiereOccurrence[3] = -1;
  e.run.bilanNoeud(3);
  EXPECT_EQ(m.noeudLibre, 3);
  EXPECT_EQ(codeLibre(m.premiereOccurrence[3]), 8);
  m.premiereOccurrence[6] = -1;
  e.run.bilanNoeud(6);
  EXPECT_EQ(m.noeudLibre, 3);

  // New element slots: the first never-used one makes nbt grow; a freed slot
  // is taken again first.
  EXPECT_EQ(e.run.prendElement(), 6);
  EXPECT_EQ(m.nbt, 7);
  EXPECT_EQ(e.run.prendElement(), 7);
  e.run.libereElement(6);
  EXPECT_FALSE(e.run.estOccupe(6));
  EXPECT_EQ(e.run.prendElement(), 6);
  EXPECT_EQ(m.nbt, 8);
  EXPECT_EQ(e.run.prendElement(), 8);
  EXPECT_EQ(m.nbt, 9);
}

TEST(RemailleurEtat, ChaineDeNoeudsVideOuPleine)
{
  EssaiRemailleur e(carreDeuxTriangles(), 3);
  MaillageRemailleur& m = *e.m;
  e.run.construitChaines();
  EXPECT_EQ(e.capture.nouveau(), " CODEUR : -108 \n\n");
  // At the capacity no node is created, silently.
  m.noeudLibre = m.nbnMax;
  EXPECT_EQ(e.run.prendNoeud(), 0);
  EXPECT_EQ(e.capture.nouveau(), "");
  // A head that is not a node is reported (log level not 0).
  m.noeudLibre = -3;
  EXPECT_EQ(e.run.prendNoeud(), 0);
  EXPECT_EQ(e.capture.nouveau(), " NEGATIF !!! n = -3, M->L.sx= 20005");
}

TEST(RemailleurEtat, LibereRemetLesPointeursANul)
{
  EssaiRemailleur e(carreDeuxTriangles());
  MaillageRemailleur copie = *e.m;
  copie.reserve = std::malloc(16);
  e.m->reserve = copie.reserve;
  remailleurLibere(e.m);
  EXPECT_EQ(e.m->connectivite, nullptr);
  EXPECT_EQ(e.m->coordonnees, nullptr);
  EXPECT_EQ(e.m->reserve, nullptr);
  EXPECT_EQ(e.m->premiereOccurrence, nullptr);
  EXPECT_EQ(e.m->voisins, nullptr);
  EXPECT_EQ(e.m->etats, nullptr);
  EXPECT_EQ(e.m->tailles, nullptr);
  EXPECT_EQ(e.m->metriques, nullptr);
}

TEST(RemailleurEtat, MaillageRefuse)
{
  MaillageDonne donne = carreDeuxTriangles();
  donne.connectivite[4] = 9;
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EssaiRemailleur e(donne);
    },
    ::testing::ExitedWithCode(1), "Erreur : remailleur : element 1 : noeud 9 hors de 0..4");
  MaillageDonne plan = carreDeuxTriangles();
  plan.dim = 3;
  plan.d = 5;
  plan.coordonnees.resize(15);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EssaiRemailleur e(plan);
    },
    ::testing::ExitedWithCode(1), "Erreur : remailleur : maillage de 5 sommets par element en dimension 3");
}
