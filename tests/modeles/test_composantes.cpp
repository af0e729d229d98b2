// The seed-components, ball-union, kernel-density and ellipse models at every
// process count. Meshes are cut in slices and dealt round robin, so that
// regions, balls and samples cross process boundaries; every oracle is
// computed from coordinates, never from the partition:
// - components: on a 12 x 2 strip, a region model that adds the columns
//   x <= 2 to the seed's element, so that both seeds' regions overlap there
//   and the growth's reach (two layers) is read off the columns;
// - balls and density: closed forms over the whole generated mesh;
// - ellipse: the exact lines of the two history files.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "MaillageModeleEssai.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/grains/ModeleComposantesConnexes.h"
#include "modeles/grains/ModeleEllipse.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace essai;

namespace {

// Elements dealt round robin by pairs: every column of the strip crosses a
// process boundary.
std::vector<int> tourniquet(const MaillageGenere& g)
{
  std::vector<int> procs(static_cast<std::size_t>(g.nbLignes()));
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = (e / 2) % nbProcsEssai();
  return procs;
}

const MaillageGenere& bande()
{
  static const MaillageGenere m = generateur::rectangleTriangles(12, 2, false);
  return m;
}

// Both partitions of a mesh.
std::vector<std::pair<const char*, std::vector<int>>> partitions(const MaillageGenere& g)
{
  return {{"slices", {}}, {"round robin", tourniquet(g)}};
}

// Runs `f` with verbose output off (the banners would hide the lines the
// tests read).
void silencieux(const std::function<void()>& f)
{
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  f();
  modeVerbeux = verbeux;
}

// Same value on every process.
bool partout(double x)
{
  double min = x, max = x;
  MPI_Allreduce(MPI_IN_PLACE, &min, 1, MPI_DOUBLE, MPI_MIN, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, &max, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return min == x && max == x;
}

// --- Seed components --------------------------------------------------------

// The strip, the fields, the region model "Region" (the seed's element plus
// the columns x <= 2), the condition model "CL" (counts its runs) and the
// model "Composantes" with the given seeds, switch and locator.
std::string casComposantes(const DossierPartage& dossier, const std::vector<int>& procs, const std::string& points,
                           int bascule, const std::string& localisation, const std::string& vitesse = "0 0",
                           double dt = 0.5)
{
  return blocMaillage(dossier, bande(), procs) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 " + vitesse + " } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 " + std::to_string(dt) + " } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Bascule } { Data= 1 1 " + std::to_string(bascule) +
         " } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= 1 1 1 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Compte } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Zone } } } }\n"
         "{ Region= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= Zone } }\n"
         "  { DependanceModifiable= { Champ= Indicateur } } { Operation= Indicateur =expr max(Indicateur, Zone) } }\n"
         "{ CL= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= Un } }\n"
         "  { DependanceModifiable= { Champ= Compte } } { Operation= Compte += Un } }\n"
         "{ Composantes= { Type= ModeleComposantesConnexes }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Vitesse } { Champ= Dt } { Champ= Bascule } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Etiquette } { Data= ValeurItem 1 7 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Indicateur } }\n"
         "          { ModeleElementFini= Region } { ModeleCL= CL } { Dimension= 2 } { Point= " + points + " }\n"
         "          { NbChampSolution= 2 } { ChampSolution= Etiquette Indicateur }\n"
         "          { NbChampParametre= 3 } { ChampParametre= Vitesse Dt Bascule }\n"
         "          { Transport= " + localisation + " } } }\n";
}

const char* const logarithmique = "{ Methode= Logarithmique } { Brique= Boite }";

// Applies `f` to the coordinates and value of every node (own and ghost) of
// the scalar node field.
void pourChaqueNoeud(const std::string& nom, const std::function<void(const double*, double, bool)>& f)
{
  const Champ_Par* c = champ(nom);
  const Champ_Par* coord = champ("Coord");
  ASSERT_TRUE(c && coord) << nom;
  for (int i = c->getIndiceDebut(); i < c->getNbTotal(); ++i)
    f(coord->getAdresseValeur(i, 0), c->getValeur(i, 0), i < c->getIndiceFin());
}

Modele* composantes() { return trouveModele("Composantes"); }

// Two seeds whose regions overlap on the columns x <= 2: the later seed's
// number wins there, then two layers of growth reach the columns x = 3 and
// x = 4 and no further; the earlier seed keeps the vertices of its element
// that lie outside the overlap when it is the one on the right.
TEST(ModeleComposantesConnexes, RecouvrementEtCroissance)
{
  struct Cas {
    const char* nom;
    const char* points;
    int droite; // label of the right seed's element (10,1) (11,1) (11,2)
  };
  const Cas cas[] = {
    {"left seed first", "1.5 0.3 , 10.6 1.3", 2},
    {"right seed first", "10.6 1.3 , 1.5 0.3", 1},
  };
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(bande()))
      for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.nom) + ", " + partition);
        lanceCas(dossier, casComposantes(dossier, procs, c.points, 1, logarithmique), [&] {
          remplitNoeuds("Zone", [](const double* p) { return p[0] <= 2.0 ? 1.0 : 0.0; });
          composantes()->Resoudre();
          const std::set<std::pair<int, int>> elementDroite = {{10, 1}, {11, 1}, {11, 2}};
          pourChaqueNoeud("Etiquette", [&](const double* p, double l, bool) {
            const int x = static_cast<int>(std::lround(p[0])), y = static_cast<int>(std::lround(p[1]));
            double attendu = -1; // -1: 0 or the right seed's label (growth near it)
            if (x <= 4) attendu = 2;
            else if (x <= 7) attendu = 0;
            else if (elementDroite.count({x, y})) attendu = c.droite;
            if (attendu >= 0)
              EXPECT_EQ(l, attendu) << "node (" << x << ", " << y << ") rank " << rangEssai();
            else
              EXPECT_TRUE(l == 0 || l == c.droite) << "node (" << x << ", " << y << ") " << l << " rank " << rangEssai();
          });
          // The condition model ran once for the run, not once per seed.
          EXPECT_EQ(champ("Compte")->getValeur(0, 0), 1.0) << "rank " << rangEssai();
        });
      }
  });
}

// A switch of 0: the seeds move, the label field keeps its values, the
// condition and region models do not run, and the indicator marks the
// vertices of the last seed's element only.
TEST(ModeleComposantesConnexes, SansEtiquetage)
{
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(bande())) {
      SCOPED_TRACE(partition);
      lanceCas(dossier, casComposantes(dossier, procs, "1.5 0.3 , 10.6 1.3", 0, logarithmique, "0.5 0.25", 2.0), [&] {
        remplitNoeuds("Zone", [](const double* p) { return 1.0; });
        composantes()->Resoudre();
        const std::set<std::pair<int, int>> elementDernier = {{10, 1}, {11, 1}, {11, 2}};
        pourChaqueNoeud("Etiquette", [&](const double*, double l, bool) { EXPECT_EQ(l, 7.0) << "rank " << rangEssai(); });
        pourChaqueNoeud("Indicateur", [&](const double* p, double v, bool) {
          const int x = static_cast<int>(std::lround(p[0])), y = static_cast<int>(std::lround(p[1]));
          EXPECT_EQ(v, elementDernier.count({x, y}) ? 1.0 : 0.0) << "node (" << x << ", " << y << ") rank " << rangEssai();
        });
        EXPECT_EQ(champ("Compte")->getValeur(0, 0), 0.0) << "rank " << rangEssai();
        const auto& germes = static_cast<ModeleComposantesConnexes*>(composantes())->donneGermes();
        ASSERT_EQ(germes.size(), 2u);
        // The element's three velocities summed, times the step, over 3.
        const double dx = (0.5 + 0.5 + 0.5) * 2.0 / 3, dy = (0.25 + 0.25 + 0.25) * 2.0 / 3;
        EXPECT_EQ(germes[0], (std::vector<double>{1.5 + dx, 0.3 + dy}));
        EXPECT_EQ(germes[1], (std::vector<double>{10.6 + dx, 1.3 + dy}));
      });
    }
  });
}

// A seed moved along the strip crosses every process boundary: after each
// run every process holds the same coordinates, the ones of the exact
// motion. A seed that starts on a vertex shared by several processes moves
// once, and a seed outside the mesh does not move.
TEST(ModeleComposantesConnexes, GermeTraversantLesFrontieres)
{
  const char* const localisations[] = {"{ Methode= Logarithmique } { Brique= Sphere }",
                                        "{ Methode= LogarithmiquePar } { Brique= Boite }"};
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(bande()))
      for (const char* localisation : localisations) {
        SCOPED_TRACE(std::string(partition) + ", " + localisation);
        const std::string texte =
            casComposantes(dossier, procs, "0.4 0.5 , 4 1 , 20 1", 0, localisation, "1 0.0625", 0.75);
        lanceCas(dossier, texte, [&] {
          std::vector<std::vector<double>> attendus = {{0.4, 0.5}, {4, 1}, {20, 1}};
          for (int pas = 0; pas < 14; ++pas) {
            composantes()->Resoudre();
            const auto& germes = static_cast<ModeleComposantesConnexes*>(composantes())->donneGermes();
            for (int i = 0; i < 2; ++i) {
              // The same operations as the model: the element's three
              // velocities summed, times the step, over 3.
              if (attendus[i][0] + 1e-9 < 12.0) {
                attendus[i][0] += (1.0 + 1.0 + 1.0) * 0.75 / 3;
                attendus[i][1] += (0.0625 + 0.0625 + 0.0625) * 0.75 / 3;
              }
            }
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 2; ++j) {
                EXPECT_TRUE(partout(germes[i][j])) << "seed " << i << " step " << pas << " rank " << rangEssai();
                EXPECT_EQ(germes[i][j], attendus[i][j]) << "seed " << i << " step " << pas << " rank " << rangEssai();
              }
          }
        });
      }
  });
}

// Seeds on vertices and faces that several processes hold, in a velocity
// that differs from element to element: each finder alone would move the
// seed its own way; the elected owner's move is the one every process keeps.
TEST(ModeleComposantesConnexes, UnSeulProprietaire)
{
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(bande())) {
      SCOPED_TRACE(partition);
      lanceCas(dossier, casComposantes(dossier, procs, "4 1 , 6 1 , 8.5 1 , 3 0.5", 0, logarithmique), [&] {
        Champ_Par* v = champ("Vitesse");
        const Champ_Par* coord = champ("Coord");
        for (int i = v->getIndiceDebut(); i < v->getIndiceFin(); ++i) {
          const double* p = coord->getAdresseValeur(i, 0);
          v->donneValeurs(i)[0] = 0.1 * p[0] * p[0] + p[1];
          v->donneValeurs(i)[1] = 0.05 * p[0] * p[1];
        }
        v->miseAJourRecouvrement();
        for (int pas = 0; pas < 3; ++pas) {
          composantes()->Resoudre();
          const auto& germes = static_cast<ModeleComposantesConnexes*>(composantes())->donneGermes();
          for (std::size_t i = 0; i < germes.size(); ++i)
            for (int j = 0; j < 2; ++j)
              EXPECT_TRUE(partout(germes[i][j])) << "seed " << i << " step " << pas << " rank " << rangEssai();
        }
      });
    }
  });
}

// --- Ball union -------------------------------------------------------------

// The rectangle (x = 0..5, y = 0..4) with the weights W: 1.5 at node (1, 1),
// 1 at node (4, 2), -10 elsewhere; the level set and indicator on nodes or
// elements.
TEST(ModeleVERSurMaillage, UnionDeBoules)
{
  struct Cas {
    const char* support;
    int entite;
  };
  const Cas cas[] = {{"P1", KvPartitionnement::NOEUDS}, {"P0", KvPartitionnement::ELEMENTS}};
  auto niveau = [](const double* x) {
    const double a = 1.5 - std::hypot(x[0] - 1.0, x[1] - 1.0);
    const double b = 1.0 - std::hypot(x[0] - 4.0, x[1] - 2.0);
    return std::max(a, b);
  };
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(rectangle()))
      for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(partition) + ", " + c.support);
        const std::string s = c.support;
        const std::string texte =
            blocMaillage(dossier, procs) +
            "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
            "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= W } }\n"
            "          { Champ= { Type= " + s + "_Scalaire_Par } { Nom= F } { Data= ValeurItem 1 33 } }\n"
            "          { Champ= { Type= " + s + "_Scalaire_Par } { Nom= I } { Data= ValeurItem 1 33 } } } }\n"
            "{ Boules= { Type= ModeleVERSurMaillage } { Dependance= { Maillage= Maillage } { Champ= W } }\n"
            "  { DependanceModifiable= { Champ= F } { Champ= I } }\n"
            "  { Data= { NbChampParametre= 1 } { ChampParametre= W } { NbChampSolution= 2 } { ChampSolution= F I } } }\n";
        lanceCas(dossier, texte, [&] {
          remplitNoeuds("W", [](const double* p) {
            if (p[0] == 1.0 && p[1] == 1.0) return 1.5;
            if (p[0] == 4.0 && p[1] == 2.0) return 1.0;
            return -10.0;
          });
          testing::internal::CaptureStdout();
          trouveModele("Boules")->Resoudre();
          const std::string sortie = testing::internal::GetCapturedStdout();
          EXPECT_EQ(sortie, rangEssai() == 0 ? "Champ Poids : W\n" : "");
          const Champ_Par* F = champ("F");
          const Champ_Par* I = champ("I");
          const KvPartitionnement::MaillageT* m = F->getPartitionnement()->donneMaillage();
          int centres = 0, bords = 0;
          for (int i = F->getIndiceDebut(); i < F->getNbTotal(); ++i) {
            double x[3] = {0, 0, 0};
            if (i < F->getIndiceFin()) {
              m->donnePosition(i, c.entite, x);
            } else if (c.entite == KvPartitionnement::NOEUDS) {
              const double* y = champ("Coord")->getAdresseValeur(i, 0);
              x[0] = y[0];
              x[1] = y[1];
            } else {
              continue; // ghost elements: their owner checks them
            }
            const double f = F->getValeur(i, 0);
            EXPECT_NEAR(f, niveau(x), 1e-13) << "entity " << i << " rank " << rangEssai();
            EXPECT_EQ(I->getValeur(i, 0), f >= 0.0 ? 1.0 : 0.0) << "entity " << i << " rank " << rangEssai();
            // At a centre, the radius; at distance 1 from (4, 2), exactly 0.
            if (c.entite == KvPartitionnement::NOEUDS && x[0] == 1.0 && x[1] == 1.0) {
              EXPECT_EQ(f, 1.5);
              ++centres;
            }
            if (c.entite == KvPartitionnement::NOEUDS && x[0] == 4.0 && x[1] == 3.0) {
              EXPECT_EQ(f, 0.0);
              EXPECT_EQ(I->getValeur(i, 0), 1.0);
              ++bords;
            }
          }
          if (c.entite == KvPartitionnement::NOEUDS) {
            MPI_Allreduce(MPI_IN_PLACE, &centres, 1, MPI_INT, MPI_SUM, communicateur());
            MPI_Allreduce(MPI_IN_PLACE, &bords, 1, MPI_INT, MPI_SUM, communicateur());
            EXPECT_GE(centres, 1);
            EXPECT_GE(bords, 1);
          }
        });
      }
  });
}

// --- Kernel density ---------------------------------------------------------

// The density of every sample of the whole mesh, with N the count of all
// processes' samples.
TEST(ModeleEstimationParNoyau, DensiteGaussienne)
{
  struct Cas {
    const char* nom;
    std::string champs;   // the sample field X and the density D
    int composantes;
    std::function<double(const double*, int)> echantillon; // node coordinates, component
  };
  const double h = 0.7;
  const Cas cas[] = {
    {"all samples equal",
     "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 3 } }"
     " { Champ= { Type= P1_Scalaire_Par } { Nom= D } }",
     1, [](const double*, int) { return 3.0; }},
    {"coordinates, two components",
     "{ Champ= { Type= P1_Vecteur_Par } { Nom= X } { Data= ValeurItem 2 0 0 } }"
     " { Champ= { Type= P1_Vecteur_Par } { Nom= D } { Data= ValeurItem 2 0 0 } }",
     2,
     [](const double* p, int k) { return p[k] * p[k] * 0.5; }},
  };
  const MaillageGenere& g = rectangle();
  DossierPartage dossier;
  silencieux([&] {
    for (const auto& [partition, procs] : partitions(g))
      for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.nom) + ", " + partition);
        const std::string texte =
            blocMaillage(dossier, procs) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
            "  { Data= " + c.champs + " { Champ= { Type= P0C_Scalaire_Par } { Nom= H } { Data= 1 1 0.7 } } } }\n"
            "{ Noyau= { Type= ModeleEstimationParNoyau } { Dependance= { Maillage= Maillage } { Champ= X } { Champ= H } }\n"
            "  { DependanceModifiable= { Champ= D } }\n"
            "  { Data= { NbChampParametre= 2 } { ChampParametre= X H } { NbChampSolution= 1 } { ChampSolution= D } } }\n";
        lanceCas(dossier, texte, [&] {
          Champ_Par* X = champ("X");
          const Champ_Par* coord = champ("Coord");
          for (int i = X->getIndiceDebut(); i < X->getIndiceFin(); ++i)
            for (int k = 0; k < c.composantes; ++k) X->donneValeurs(i)[k] = c.echantillon(coord->getAdresseValeur(i, 0), k);
          X->miseAJourRecouvrement();
          testing::internal::CaptureStdout();
          trouveModele("Noyau")->Resoudre();
          EXPECT_EQ(testing::internal::GetCapturedStdout(), rangEssai() == 0 ? "Champ Loi De probabilite : X\n" : "");
          const Champ_Par* D = champ("D");
          const double facteur = 1.0 / (std::sqrt(2.0 * M_PI) * h * g.nbNoeuds);
          for (int i = D->getIndiceDebut(); i < D->getNbTotal(); ++i)
            for (int k = 0; k < c.composantes; ++k) {
              const double x = c.echantillon(coord->getAdresseValeur(i, 0), k);
              double somme = 0.0;
              for (int j = 0; j < g.nbNoeuds; ++j) {
                const double u = (x - c.echantillon(&g.coordonnees[static_cast<std::size_t>(j) * 2], k)) / h;
                somme += std::exp(-u * u / 2);
              }
              EXPECT_NEAR(D->getValeur(i, k), facteur * somme, 1e-14) << "node " << i << " rank " << rangEssai();
            }
          if (c.composantes == 1) {
            EXPECT_NEAR(D->getValeur(D->getIndiceDebut(), 0), 1.0 / (std::sqrt(2.0 * M_PI) * h), 1e-15);
          }
        });
      }
  });
}

// An element field's samples are its elements: the boundary-face rows it
// carries after them (here set far from every sample) are not counted.
TEST(ModeleEstimationParNoyau, EchantillonsAuxElements)
{
  static const MaillageGenere g = generateur::rectangleTriangles(3, 2, true);
  const double h = 0.5;
  const auto echantillon = [](double x, double y) { return 0.25 * x + 0.5 * y * y; };
  // The samples of the whole mesh, from its volume rows.
  std::vector<double> tous;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    double cx = 0, cy = 0;
    for (int v = 0; v < 3; ++v) {
      const int k = g.lignes[static_cast<std::size_t>(e) * 3 + v];
      cx += g.coordonnees[static_cast<std::size_t>(k - 1) * 2] / 3;
      cy += g.coordonnees[static_cast<std::size_t>(k - 1) * 2 + 1] / 3;
    }
    tous.push_back(echantillon(cx, cy));
  }
  ASSERT_GT(g.nbFaces, 0);
  DossierPartage dossier;
  silencieux([&] {
    const std::string texte =
        blocMaillage(dossier, g) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
        "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= X } } { Champ= { Type= P0_Scalaire_Par } { Nom= D } }\n"
        "          { Champ= { Type= P0C_Scalaire_Par } { Nom= H } { Data= 1 1 0.5 } } } }\n"
        "{ Noyau= { Type= ModeleEstimationParNoyau } { Dependance= { Maillage= Maillage } { Champ= X } { Champ= H } }\n"
        "  { DependanceModifiable= { Champ= D } }\n"
        "  { Data= { NbChampParametre= 2 } { ChampParametre= X H } { NbChampSolution= 1 } { ChampSolution= D } } }\n";
    lanceCas(dossier, texte, [&] {
      Champ_Par* X = champ("X");
      const KvPartitionnement::MaillageT& m = *X->getPartitionnement()->donneMaillage();
      const int m0 = m.nbElementsLocaux();
      for (int i = X->getIndiceDebut(); i < X->getIndiceFin(); ++i)
        X->donneValeurs(i)[0] = i < m0 ? echantillon(centreEssai(m, i, 0), centreEssai(m, i, 1)) : 50.0;
      X->miseAJourRecouvrement();
      testing::internal::CaptureStdout();
      trouveModele("Noyau")->Resoudre();
      testing::internal::GetCapturedStdout();
      const Champ_Par* D = champ("D");
      for (int i = 0; i < m0; ++i) {
        double somme = 0.0;
        for (double s : tous) somme += std::exp(-(X->getValeur(i, 0) - s) * (X->getValeur(i, 0) - s) / (2 * h * h));
        EXPECT_NEAR(D->getValeur(i, 0), somme / (std::sqrt(2.0 * M_PI) * h * static_cast<double>(tous.size())), 1e-14)
            << "element " << i << " rank " << rangEssai();
      }
    });
  });
}

// --- Ellipse ----------------------------------------------------------------

std::string contenu(const std::filesystem::path& f)
{
  std::ifstream flux(f);
  return std::string(std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>());
}

// The files are made by activation (empty), then each solve adds one line
// to "a_num.dat" and "b_num.dat", the same bytes at every process count.
TEST(ModeleEllipse, Historique)
{
  DossierPartage dossier;
  const std::filesystem::path ici = std::filesystem::current_path();
  // The model writes into the folder of the run: the test's own folder here.
  ASSERT_EQ(chdir(dossier.chemin.c_str()), 0);
  const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 1 } }\n"
      "          { Champ= { Type= P0C_Vecteur_Par } { Nom= InvAxes } { Data= 1 2 0.25 0.04 } } } }\n"
      "{ Ellipse= { Type= ModeleEllipse } { Dependance= { Maillage= Maillage } { Champ= Temps } { Champ= InvAxes } } }\n";
  const char* const fichiers[] = {"a_num.dat", "b_num.dat", "va_num.dat", "vb_num.dat"};
  silencieux([&] {
    // Activated, never solved: four empty files.
    lanceCas(dossier, texte, [&] {
      MPI_Barrier(communicateur());
      for (const char* f : fichiers) {
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
        EXPECT_EQ(contenu(f), "") << f;
      }
    });
    lanceCas(dossier, texte, [&] {
      Modele* ellipse = trouveModele("Ellipse");
      ellipse->Resoudre();
      champ("Temps")->donneValeurs(0)[0] = 2.5;
      ellipse->Resoudre();
      EXPECT_EQ(static_cast<ModeleEllipse*>(ellipse)->donneNbResolutions(), 2);
      MPI_Barrier(communicateur());
      EXPECT_EQ(contenu("a_num.dat"), "1  2\n2.5  2\n");
      EXPECT_EQ(contenu("b_num.dat"), "1  5\n2.5  5\n");
      EXPECT_EQ(contenu("va_num.dat"), "");
      EXPECT_EQ(contenu("vb_num.dat"), "");
    });
    // Many steps, one with an axis that has no length (no line in that
    // file): each step adds its line after the earlier ones, which stay
    // byte for byte, and a new run starts the files again.
    for (int passe = 0; passe < 2; ++passe) {
      lanceCas(dossier, texte, [&] {
        Modele* ellipse = trouveModele("Ellipse");
        Champ_Par* temps = champ("Temps");
        Champ_Par* axes = champ("InvAxes");
        const double pas[][3] = {{0.1, 0.25, 0.04}, {0.2, 1.0 / 3.0, 0.0}, {1e-7, 0.5, 1e6}, {1234.5, 4.0, 0.04}};
        for (const auto& p : pas) {
          temps->donneValeurs(0)[0] = p[0];
          axes->donneValeurs(0)[0] = p[1];
          axes->donneValeurs(0)[1] = p[2];
          ellipse->Resoudre();
        }
        EXPECT_EQ(static_cast<ModeleEllipse*>(ellipse)->donneNbResolutions(), 4);
        MPI_Barrier(communicateur());
        // The bytes the whole-file rewrite at every step used to leave.
        EXPECT_EQ(contenu("a_num.dat"), "0.1  2\n0.2  1.73205\n1e-07  1.41421\n1234.5  0.5\n");
        EXPECT_EQ(contenu("b_num.dat"), "0.1  5\n1e-07  0.001\n1234.5  5\n");
        EXPECT_EQ(contenu("va_num.dat"), "");
        EXPECT_EQ(contenu("vb_num.dat"), "");
        MPI_Barrier(communicateur());
      });
    }
    // (A history file that cannot be written stops the run: the end-to-end
    // case ellipse_fichier_impossible shows it.)
  });
  ASSERT_EQ(chdir(ici.c_str()), 0);
}

} // namespace
