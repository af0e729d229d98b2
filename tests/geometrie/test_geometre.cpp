// The geometre base: the factory from a keyword block, the answers every kind
// inherits, and the node questions on a distributed mesh, ghost nodes
// included, at every process count.
#include <petscsys.h>

#include "GeometreEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Silences the global verbose flags and registers the kinds that the factory looks up by name.
// Every test calls it first, so each can run alone, and the registration must bear being repeated
// within one process.
void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
  enregistreGeometreEssai();
}

// Builds regions from blocks with and without a name or a type, then from a type name alone.
TEST(Geometre, FabriqueDepuisUnBloc)
{
  enregistre();
  DossierTemporaire dossier;
  const std::string fichier = dossier / "geometres.kwd";
  ASSERT_TRUE(ecritFichierAtomique(fichier, R"({ Data=
  { nomme= { Type= BoiteEssai } { Nom= cube } { Data= { Dimension= 2 } { Min= 0 0 0 } { Max= 0.5 1 1 } } }
  { anonyme= { Type= BoiteEssai } }
  { sansType= { Nom= rien } }
}
)"));
  ManagerDeFichier racine(fichier);
  // The dotted path walks down from the root to a nested block. These owners are declared before
  // the regions, so the blocks are destroyed after the regions built from them.
  std::unique_ptr<ManagerDeFichier> nomme(racine.creeManagerCle(std::string("Data.nomme")));
  std::unique_ptr<ManagerDeFichier> anonyme(racine.creeManagerCle(std::string("Data.anonyme")));
  std::unique_ptr<ManagerDeFichier> sansType(racine.creeManagerCle(std::string("Data.sansType")));

  std::unique_ptr<Geometre> g(Geometre::creeGeometre(nomme.get()));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->donneNom(), "cube");
  EXPECT_STREQ(g->nomType(), "BoiteEssai");
  // Same address, not an equal copy: the region refers to the caller's block, which must therefore
  // stay alive as long as the region uses it.
  EXPECT_EQ(g->donneBlocDonnees(), nomme.get());
  // The downcast relies on the type name checked just above.
  EXPECT_EQ(static_cast<BoiteEssai&>(*g).d, 2);
  EXPECT_EQ(static_cast<BoiteEssai&>(*g).max[0], 0.5);
  EXPECT_EQ(g->nbCellules + g->nbSites + g->nbCouleurs, 0);

  // Without "Nom": the key the block stands on.
  std::unique_ptr<Geometre> h(Geometre::creeGeometre(anonyme.get()));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->donneNom(), "anonyme");
  // Without "Type": none, and nothing said.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Geometre::creeGeometre(sansType.get()), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  // There is no block here to take a name from, so the name stays empty.
  std::unique_ptr<Geometre> defaut(Geometre::creeGeometreParDefaut("BoiteEssai"));
  ASSERT_NE(defaut, nullptr);
  EXPECT_EQ(defaut->donneNom(), "");
  // Type names are matched with their case; an unknown one gives null.
  EXPECT_EQ(Geometre::creeGeometreParDefaut("boiteessai"), nullptr);
}

// A kind without cells answers every cell and colour question with the whole
// region; the base's colour and palette answers are null, its point values 0.
TEST(Geometre, ReponsesDeLaBase)
{
  enregistre();
  BoiteEssai b(2, {0, 0, 0}, {1, 2, 0});
  // One point inside and three outside. The third is only 0.05 beyond the side x = 0, so the
  // tolerance 0.1 used below matters for it, while the others are 0.2 and 0.5 away.
  const double points[][2] = {{0.5, 0.5}, {1.2, 0.5}, {-0.05, 1.9}, {0.5, 2.5}};
  for (const auto& x : points)
    for (unsigned k : {0u, 1u, 7u})
      for (double t : {0.0, 0.1}) {
        // Cell and colour numbers must not matter, not even 7 on a region without cells, so the
        // answers are compared with those of the region itself.
        EXPECT_EQ(b.estDedansCellule(k, x, t), b.estDedans(x, t));
        EXPECT_EQ(b.estDedansCouleur(k, x, t), b.estDedans(x, t));
        EXPECT_EQ(b.distanceCellule(k, x), b.distanceSignee(x));
        EXPECT_EQ(b.distanceCouleur(k, x), b.distanceSignee(x));
        EXPECT_EQ(b.couleurCellule(k), 0);
        EXPECT_EQ(b.couleur(x), nullptr);
        EXPECT_EQ(b.DistanceE(x), nullptr);
        EXPECT_EQ(b.valeurPoint1(x) + b.valeurPoint2(x) + b.valeurPoint3(x), 0.0);
      }
}

// The unit square cut in slices; the box [0, 0.5] x [0, 1].
TEST(Geometre, NoeudsDuMaillageDistribue)
{
  enregistre();
  const int n = 8;
  MaillageGenere g = generateur::rectangleTriangles(n, n, false);
  // The generator's coordinates run to n, so dividing gives the unit square with steps of 0.125:
  // columns at 0.5 and 0.625 fall exactly on nodes.
  for (double& c : g.coordonnees) c /= n;
  int nbProcs = 1;
  MPI_Comm_size(communicateur(), &nbProcs);
  // Each process keeps its own slice of the same global mesh; g stays whole everywhere and serves
  // as the reference for ghost nodes at the end.
  PartieEssai p = partieDe(g, tranches(g.nbLignes(), nbProcs), rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->calculeVoisinagePar(1);
  // Fills the ghost coordinates from the neighbouring processes, once the neighbourhood is known.
  // The ghost checks at the end read them.
  m->echangeCoordonneesExternes();
  // Records for each own node its global number and its process. Nodes count from 1, elements from
  // 0, and both tables are filled before the partition updates its own.
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneOrigineNoeuds()[k] = Paire(p.noeudsGlobaux[k], rangEssai());
  for (int e = 0; e < m->nbElementsLocaux(); ++e)
    m->donneOrigineElements()[e] = Paire(p.elementsGlobaux[e], rangEssai());
  Partitionnement partitionnement(m->duplique(), m, 0);
  partitionnement.setNumerotationConcatenee(1);
  ASSERT_EQ(partitionnement.metAJourTables(), 0);
  // The three fields are built on the partition and declared after it, so they are destroyed
  // first.
  std::unique_ptr<Champ_Par> indicatrice(creeChamp_ParVide(&partitionnement, "P1_Scalaire_Par", "I", 0, 0));
  std::unique_ptr<Champ_Par> tolerance(creeChamp_ParVide(&partitionnement, "P1_Scalaire_Par", "T", 0, 0));
  std::unique_ptr<Champ_Par> distance(creeChamp_ParVide(&partitionnement, "P1_Scalaire_Par", "D", 0, 0));
  // The column x = 0.625 is inside only where its own tolerance reaches it.
  auto x = [&](int k) { return m->donneCoordonneesNoeud(k); };
  // The indicator starts at -1, which is neither of the two valid answers, so a node left
  // unwritten would fail. The tolerance 0.2 exceeds the gap 0.625 - 0.5 = 0.125 and is set only on
  // the lower half of that column.
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) {
    *indicatrice->getAdresseValeur(k, 0) = -1.0;
    *tolerance->getAdresseValeur(k, 0) = std::fabs(x(k)[0] - 0.625) < 1e-9 && x(k)[1] < 0.5 ? 0.2 : 0.0;
  }
  BoiteEssai boite(2, {0, 0, 0}, {0.5, 1, 0});
  EXPECT_EQ(boite.remplitIndicatrice(m, indicatrice.get(), tolerance.get()), m->donneNbNoeuds());
  EXPECT_EQ(boite.remplitDistance(m, distance.get()), m->donneNbNoeuds());
  int dedans = 0;
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) {
    const double* y = x(k);
    const bool attendu = y[0] < 0.5 + 1e-9 || (std::fabs(y[0] - 0.625) < 1e-9 && y[1] < 0.5);
    EXPECT_EQ(*indicatrice->getAdresseValeur(k, 0), attendu ? 1.0 : 0.0) << y[0] << ", " << y[1];
    // The distance is positive inside and negative outside: at x = 0.75 the term 0.5 - x gives
    // -0.25. The smallest of the four side distances is enough because the nodes leave the box
    // only through x = 0.5.
    EXPECT_NEAR(*distance->getAdresseValeur(k, 0), std::min(std::min(y[0], 0.5 - y[0]), std::min(y[1], 1 - y[1])),
                1e-14);
    // The tolerance is 0 here, so the column at 0.625 counts as outside even where the indicator
    // above is 1.
    EXPECT_EQ(boite.estDedansNoeud(m, k, 0.0), y[0] < 0.5 + 1e-9);
    dedans += attendu ? 1 : 0;
  }
  // Every node counted once over the processes: 5 columns of 9, and 4 more.
  EXPECT_EQ(somme(dedans), 5 * (n + 1) + 4);

  // Ghost nodes: numbered after the own nodes, read from the ghost
  // coordinates, checked against the whole mesh's.
  const int premierFantome = m->donnePremierIndice() + m->donneNbNoeuds();
  // Guards the indexing of the global numbers in the loop below.
  ASSERT_EQ(static_cast<int>(p.recouvrementGlobaux.size()), m->nbNoeudsRecouvrement());
  for (int f = 0; f < m->nbNoeudsRecouvrement(); ++f) {
    // Global numbers start at 1 and coordinates are packed in pairs, so node 10 is read from index
    // 18.
    const double* y = g.coordonnees.data() + static_cast<std::size_t>(p.recouvrementGlobaux[f] - 1) * 2;
    EXPECT_EQ(boite.estDedansNoeud(m, premierFantome + f, 0.0), y[0] < 0.5 + 1e-9) << "fantome " << f;
    EXPECT_NEAR(boite.distanceNoeud(m, premierFantome + f),
                std::min(std::min(y[0], 0.5 - y[0]), std::min(y[1], 1 - y[1])), 1e-14);
  }
  // A single process has no neighbour and so no ghosts. With several, the sum shows that the loop
  // above ran on at least one of them.
  if (nbProcs > 1) {
    EXPECT_GT(somme(m->nbNoeudsRecouvrement()), 0);
  }
}

} // namespace
