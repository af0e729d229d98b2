// The automaton's output regions on a small 2-D grid: slice indices and
// membership, boxes, the selection of stored cells and of buffered records
// by kind, structure and boundary criteria, the face-only neighbour test,
// the printed lines, and the refusal of a z slice on a 2-D grid.
#include "automate/CelluleTampon.h"
#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The unit right triangle; the grid is laid over [0, 1]^2 with h = 0.125, so
// its origin is -0.125, it has 10 x 10 cells and every centre is exact.
struct GrilleRegions {
  GrilleRegions()
  {
    const std::vector<double> noeuds{0, 0, 1, 0, 0, 1};
    const int numeros[] = {1, 2, 3};
    maillage = std::make_unique<KvPartitionnement::MaillageT>(1, 0, 3, 2, 1, 3, noeuds.data(), numeros);
    grille = std::make_unique<GestionCellulesProfile>(true, true);
    grille->setMaillage(maillage.get());
    const double boite[] = {0, 0, 1, 1};
    testing::internal::CaptureStdout();
    grille->initialise(h, 1.3, boite);
    grille->ajouteElements({0});
    testing::internal::GetCapturedStdout();
  }
  std::uint32_t cellule(int i, int j) const { return i + j * grille->donneNbCellules()[0]; }

  const double h = 0.125;
  std::unique_ptr<KvPartitionnement::MaillageT> maillage;
  std::unique_ptr<GestionCellulesProfile> grille;
};

// Flags in the constructor's order.
struct CriteresRegion {
  bool liquide = false, air = false, sl = false, fg = false, fd = false;
  int structure = -1;
};

std::unique_ptr<Domaine> regionGlobale(const CriteresRegion& c)
{
  return std::make_unique<BoiteNew>(c.liquide, c.air, c.sl, c.fg, c.fd, true, 0, 0, 0, 0, 0, 0, true, c.structure);
}

std::string affichageRegion(const Domaine& d)
{
  testing::internal::CaptureStdout();
  d.affiche();
  return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Domaine, TranchesIndicesEtAppartenance)
{
  GrilleRegions g;
  ASSERT_DOUBLE_EQ(g.grille->donneBoite()[0], -0.125);
  const std::uint32_t n0 = g.grille->donneNbCellules()[0];

  TrancheX x(false, false, false, false, false, true, -1, 0.4);
  x.initialise(g.grille.get(), g.h);
  EXPECT_EQ(x.donneIndiceTranche(), 4u); // floor((0.4 + 0.125) / 0.125)
  TrancheY y(false, false, false, false, false, true, -1, 0.0);
  y.initialise(g.grille.get(), g.h);
  EXPECT_EQ(y.donneIndiceTranche(), 1u);
  for (std::uint32_t j = 0; j < g.grille->donneNbCellules()[1]; ++j)
    for (std::uint32_t i = 0; i < n0; ++i) {
      const std::uint32_t k = i + j * n0;
      EXPECT_EQ(x.contient(k), i == 4) << k;
      EXPECT_EQ(y.contient(k), j == 1) << k;
    }

  // Outside the grid on either side: no cell at all.
  for (double p : {-3.0, 50.0, 1e12}) {
    TrancheX dehors(false, false, false, false, false, true, -1, p);
    dehors.initialise(g.grille.get(), g.h);
    bool une = false;
    for (std::uint32_t k = 0; k < n0 * g.grille->donneNbCellules()[1]; ++k) une = une || dehors.contient(k);
    EXPECT_FALSE(une) << p;
    EXPECT_EQ(dehors.donneIndice(), -1);
  }

  // Rebinding recomputes the index.
  TrancheY y2(false, false, true, false, false, true, -1, 1.5);
  y2.initialise(g.grille.get(), g.h);
  y2.initialise(g.grille.get(), g.h);
  EXPECT_EQ(affichageRegion(y2), "Tranche: (1.5,13) SL=1 FD=0 FG=0\n");
}

TEST(Domaine, BoiteBornesComprisesEtEnglobante)
{
  GrilleRegions g;
  // Centres (c + 0.5) h - h: 0.0625 for c = 1, 0.1875 for c = 2.
  BoiteNew b(false, false, false, true, false, true, 0.0625, 0.1875, 0.0625, 0.0625, 0, 0, false, -1);
  b.initialise(g.grille.get(), g.h);
  BoiteNew tout(false, false, false, false, false, true, 5, 6, 5, 6, 0, 0, true, -1);
  tout.initialise(g.grille.get(), g.h);
  for (std::uint32_t k = 0; k < 100; ++k) {
    const bool attendu = k == g.cellule(1, 1) || k == g.cellule(2, 1);
    EXPECT_EQ(b.contient(k), attendu) << k;
    EXPECT_TRUE(tout.contient(k)) << k;
  }
  EXPECT_EQ(affichageRegion(b), "Boite: glob=0 SL=0 FD=0 FG=1\n");
  EXPECT_EQ(affichageRegion(tout), "Boite: glob=1 SL=0 FD=0 FG=0\n");
}

// Kinds of cell and structures, without boundary criteria, for a stored cell
// and for the same cell as a buffered record.
TEST(Domaine, SelectionParTypeEtStructure)
{
  GrilleRegions g;
  DCGrain grain(7, 1, 2, false, false);
  DCGrain grainEnveloppe(8, 0, 2, false, false);
  const double c[] = {0.0625, 0.0625};
  DonneesCellulaire* enveloppe = new DCOctaedre(&grainEnveloppe, 0.001, c, 0.0);
  DonneesCellulaire* liquide = DCLiquide::instance();
  DonneesCellulaire* air = DCAir::instance();
  DonneesCellulaire* recree = DCGrainRecreee::instance();

  struct Cas {
    const char* quoi;
    CriteresRegion criteres;
    bool grain, enveloppe, liquide, air, recree;
  };
  CriteresRegion rien, liq, airSeul, sl, structure1, structure0;
  liq.liquide = true;
  airSeul.air = true;
  sl.sl = true;
  structure1.structure = 1;
  structure0.structure = 0;
  const Cas table[] = {
      {"aucun drapeau", rien, true, true, false, false, false},
      {"liquide", liq, true, true, true, false, true},
      {"air seul laisse passer le liquide", airSeul, true, true, true, true, true},
      {"interface SL: pas les grains", sl, false, true, false, false, false},
      {"structure 1", structure1, true, false, false, false, false},
      {"structure 0", structure0, false, true, false, false, false},
  };
  const std::uint32_t k = g.cellule(2, 2);
  for (const Cas& cas : table) {
    SCOPED_TRACE(cas.quoi);
    auto d = regionGlobale(cas.criteres);
    d->initialise(g.grille.get(), g.h);
    const std::pair<DonneesCellulaire*, bool> donnees[] = {
        {&grain, cas.grain}, {enveloppe, cas.enveloppe}, {liquide, cas.liquide}, {air, cas.air}, {recree, cas.recree}};
    for (const auto& [D, attendu] : donnees) {
      g.grille->placeCellule(k, {0, D});
      EXPECT_EQ(d->estEcrite(k, D), attendu) << D->donneType();
      const CelluleTampon R(D, k, 0);
      EXPECT_EQ(d->estEcriteDansListe(R), attendu) << D->donneType();
    }
  }

  // Outside the region: never written.
  TrancheX ailleurs(true, true, false, false, false, true, -1, 0.9);
  ailleurs.initialise(g.grille.get(), g.h);
  EXPECT_FALSE(ailleurs.estEcrite(k, &grain));
  EXPECT_FALSE(ailleurs.estEcriteDansListe(CelluleTampon(&grain, k, 0)));
  enveloppe->detruit();
}

// Boundary criteria on stored cells: only the four face neighbours count.
TEST(Domaine, FrontieresParVoisinsDeFace)
{
  GrilleRegions g;
  DCGrain a(1, 0, 2, false, false), b(2, 0, 2, false, false);
  const int i = 2, j = 2;
  const std::uint32_t k = g.cellule(i, j);
  // Every cell of the 3 x 3 block around k holds grain a.
  auto remplit = [&] {
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) g.grille->placeCellule(g.cellule(i + di, j + dj), {0, &a});
  };
  CriteresRegion fd, fg, sl;
  fd.fd = true;
  fg.fg = true;
  sl.sl = true;
  auto domaineFD = regionGlobale(fd), domaineFG = regionGlobale(fg), domaineSL = regionGlobale(sl);
  for (Domaine* d : {domaineFD.get(), domaineFG.get(), domaineSL.get()}) d->initialise(g.grille.get(), g.h);

  remplit();
  EXPECT_FALSE(domaineFD->estEcrite(k, &a));
  EXPECT_FALSE(domaineFG->estEcrite(k, &a));

  // A diagonal neighbour without cell or of another grain: still not written.
  g.grille->placeCellule(g.cellule(i + 1, j + 1), {CodeEntree::jamaisRemplie, nullptr});
  EXPECT_FALSE(domaineFD->estEcrite(k, &a));
  g.grille->placeCellule(g.cellule(i + 1, j + 1), {0, &b});
  EXPECT_FALSE(domaineFG->estEcrite(k, &a));

  // The same through a face neighbour.
  remplit();
  g.grille->placeCellule(g.cellule(i, j - 1), {CodeEntree::jamaisRemplie, nullptr});
  EXPECT_TRUE(domaineFD->estEcrite(k, &a));
  EXPECT_FALSE(domaineFG->estEcrite(k, &a));
  remplit();
  g.grille->placeCellule(g.cellule(i - 1, j), {0, &b});
  EXPECT_TRUE(domaineFG->estEcrite(k, &a));
  EXPECT_FALSE(domaineFD->estEcrite(k, &a));
  EXPECT_FALSE(domaineSL->estEcrite(k, &a)); // a grain is not the interface

  // A grain cell with no face criterion met but interfaceSL only: not
  // written; the record form reads its two flags instead of neighbours.
  CelluleTampon R(&a, k, 0);
  EXPECT_FALSE(domaineFG->estEcriteDansListe(R));
  R.drapeau1 = true;
  EXPECT_TRUE(domaineFG->estEcriteDansListe(R));
  EXPECT_FALSE(domaineFD->estEcriteDansListe(R));
  R.drapeau1 = false;
  R.drapeau2 = true;
  EXPECT_TRUE(domaineFD->estEcriteDansListe(R));
  EXPECT_FALSE(domaineFG->estEcriteDansListe(R));
}

TEST(Domaine, TrancheZSurGrille2DRefusee)
{
  GrilleRegions g;
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        TrancheZ z(false, false, false, false, false, true, -1, 0.5);
        z.initialise(g.grille.get(), g.h);
      },
      testing::ExitedWithCode(1), "Erreur: une tranche selon Z a ete definie sur un cas 2D\\.\\.\\.");
}

// On a 3-D grid: the z slice and the order of the box bounds.
TEST(Domaine, TrancheZEtBoiteEn3D)
{
  const std::vector<double> noeuds{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int numeros[] = {1, 2, 3, 4};
  KvPartitionnement::MaillageT m(1, 0, 4, 3, 1, 4, noeuds.data(), numeros);
  GestionCellulesProfile grille(true, true);
  grille.setMaillage(&m);
  const double boite[] = {0, 0, 0, 1, 1, 1};
  const double h = 0.125;
  testing::internal::CaptureStdout();
  grille.initialise(h, 1.3, boite);
  testing::internal::GetCapturedStdout();
  const std::uint32_t* n = grille.donneNbCellules();
  TrancheZ z(false, false, false, false, false, true, -1, 0.3);
  z.initialise(&grille, h);
  EXPECT_EQ(z.donneIndiceTranche(), 3u); // floor((0.3 + 0.125) / 0.125)
  // One cell: centre (0.0625, 0.1875, 0.3125), i.e. indices (1, 2, 3).
  BoiteNew b(false, false, false, false, false, true, 0.0, 0.1, 0.15, 0.2, 0.3, 0.35, false, -1);
  b.initialise(&grille, h);
  for (std::uint32_t k = 0; k < n[0] * n[1] * n[2]; ++k) {
    const std::uint32_t i = k % n[0], j = (k / n[0]) % n[1], l = k / (n[0] * n[1]);
    EXPECT_EQ(z.contient(k), l == 3) << k;
    EXPECT_EQ(b.contient(k), i == 1 && j == 2 && l == 3) << k;
  }
}
