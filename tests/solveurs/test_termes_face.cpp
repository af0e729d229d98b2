// The outward side of a boundary face in the volume solvers' face terms:
// every boundary face of a square and of a cube, appended by the mesh's
// boundary-face builder, gets the outward normal and the traction -p n of an
// imposed pressure once the owning element's vertex off the face is its last
// node (as the element loop hands it); an entry that still ends with the
// mesh's marker node tells no side and is refused. The one-element harness
// lists its boundary faces as the builder does.
#include "UnElementEssai.h"

#include "conditions/CLVecteurDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace unelement;

namespace {

class TermesFaceEssai : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    enregistreExemplaires();
  }
};

// The mesh of one process with its boundary faces appended by the builder.
std::unique_ptr<MaillageT> avecFaces(const MaillageGenere& g)
{
  std::vector<double> x(static_cast<std::size_t>(g.dimension), DBL_MAX);
  x.insert(x.end(), g.coordonnees.begin(), g.coordonnees.end());
  std::vector<PairOO<int, int>> t;
  for (int v : g.lignes) t.emplace_back(v, 0);
  auto m = std::make_unique<MaillageT>(1, 0, g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, 0, x.data(),
                                       t.data(), nullptr, nullptr);
  m->prepareMigration(0, nullptr);
  m->construireVoisinsElements(1, 0, 0, 0);
  m->listeFacesFrontiere();
  m->ajouteFacesFrontiere();
  return m;
}

// The volume element holding face row f and the position of its vertex off
// the face.
std::pair<int, int> proprietaire(const MaillageT& m, int f)
{
  const int V = m.donneNbSommets();
  const PairOO<int, int>* face = m.donneSommetsElement(f);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* l = m.donneSommetsElement(e);
    int communs = 0, hors = -1;
    for (int j = 0; j < V; ++j) {
      bool dedans = false;
      for (int i = 0; i < V - 1; ++i) dedans = dedans || l[j] == face[i];
      if (dedans)
        ++communs;
      else
        hors = j;
    }
    if (communs == V - 1) return {e, hors};
  }
  return {-1, -1};
}

// The side of the unit square or cube a face lies on: (axis, +1 or -1).
std::pair<int, double> cote(const Simplex& s, int d)
{
  for (int k = 0; k < d; ++k)
    for (double c : {0.0, 1.0}) {
      bool dessus = true;
      for (int i = 0; i < d; ++i) dessus = dessus && std::fabs(s.donneNoeud(i)[k] - c) < 1e-12;
      if (dessus) return {k, c == 0.0 ? -1.0 : 1.0};
    }
  return {-1, 0.0};
}

// A pressure p0 imposed on every face node (flag 1 on component d), the
// velocity free.
struct PressionPartout {
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
  std::unique_ptr<CLVecteurDirichlet> pression;
  TabCL table;
  PressionPartout(int d, double p0)
      : drapeaux(static_cast<std::size_t>(d + 1), 0), valeurs(static_cast<std::size_t>(d + 1), 0.0), table(d + 1)
  {
    drapeaux[static_cast<std::size_t>(d)] = 1;
    valeurs[static_cast<std::size_t>(d)] = p0;
    pression = std::make_unique<CLVecteurDirichlet>(d + 1, drapeaux.data(), valeurs.data());
    for (int i = 0; i < d + 1; ++i) *table.donneCL(i) = pression.get();
  }
};

// Every boundary face of the unit square (2 x 2 squares) and of the unit
// cube (2 x 2 x 2 cubes, six tetrahedra each), every side: the outward normal
// of length the face measure, and an imposed pressure p0 adding -p0 |F| n in
// total over the face's nodes.
TEST_F(TermesFaceEssai, NormaleSortanteSurToutesLesFaces)
{
  const double p0 = 2.5;
  for (int d : {2, 3}) {
    MaillageGenere g =
        d == 2 ? generateur::rectangleTriangles(2, 2, false) : generateur::boiteTetraedres(2, 2, 2, false);
    for (double& c : g.coordonnees) c *= 0.5;
    auto m = avecFaces(g);
    const int V = m->nbElementsLocaux(), E = m->donneNbEntites(ELEMENTS), bs = d + 1;
    ASSERT_EQ(E - V, d == 2 ? 8 : 48);
    const double aire = d == 2 ? 0.5 : 0.125;  // one boundary face
    std::unique_ptr<Simplex> entree(m->creeSimplex()), element(m->creeSimplex());
    std::unique_ptr<nuv::IntegSimplex> regle = TablesP1::regle(d - 1, 2, "essai");
    std::vector<double> phi(static_cast<std::size_t>(d * regle->donneNbPoints()));
    TablesP1::valeursBase(d, *regle, phi.data());
    PressionPartout conditions(d, p0);
    std::vector<int> faces(static_cast<std::size_t>(2 * d), 0);
    for (int f = V; f < E; ++f) {
      m->remplitSimplex(f, entree.get());
      const auto [axe, signe] = cote(*entree, d);
      ASSERT_GE(axe, 0) << "face row " << f;
      ++faces[static_cast<std::size_t>(2 * axe + (signe > 0 ? 1 : 0))];
      const auto [e, j] = proprietaire(*m, f);
      ASSERT_GE(e, 0) << "face row " << f;
      m->remplitSimplex(e, element.get());
      for (int k = 0; k < d; ++k) entree->donneNoeud(d)[k] = element->donneNoeud(j)[k];
      double nu[3] = {0.0, 0.0, 0.0};
      TermesFace::normaleSortante(*entree, nu);
      std::vector<double> b(static_cast<std::size_t>(bs * bs), 0.0);
      TermesFace::ajoutePressionImposee(*entree, &conditions.table, d, bs, *regle, phi.data(), false, b.data());
      const std::string ou = "d = " + std::to_string(d) + ", face row " + std::to_string(f) + ", side x" +
                             std::to_string(axe) + (signe > 0 ? " = 1" : " = 0");
      for (int k = 0; k < d; ++k) {
        const double attendu = k == axe ? signe * aire : 0.0;
        EXPECT_NEAR(nu[k], attendu, 1e-14) << ou << ", component " << k;
        double total = 0.0;
        for (int i = 0; i < d; ++i) total += b[static_cast<std::size_t>(i * bs + k)];
        EXPECT_NEAR(total, -p0 * attendu, 1e-13) << ou << ", traction component " << k;
      }
    }
    // Every side is met, each as often.
    for (int c : faces) EXPECT_EQ(c, d == 2 ? 2 : 8) << "d = " << d;
  }
}

// A face row as the mesh stores it (last node the marker): its side is
// unknown, so a pressure on it stops the run instead of taking the marker's
// side; without a pressure nothing is asked of it, and a traction only needs
// the face measure.
TEST_F(TermesFaceEssai, EntreeSansSommetOppose)
{
  for (int d : {2, 3}) {
    SCOPED_TRACE("d = " + std::to_string(d));
    const int bs = d + 1;
    auto m =
        avecFaces(d == 2 ? generateur::rectangleTriangles(1, 1, false) : generateur::boiteTetraedres(1, 1, 1, false));
    std::unique_ptr<Simplex> entree(m->creeSimplex());
    m->remplitSimplex(m->nbElementsLocaux(), entree.get());
    ASSERT_EQ(entree->donneNoeud(d)[0], DBL_MAX);
    std::unique_ptr<nuv::IntegSimplex> regle = TablesP1::regle(d - 1, 2, "essai");
    std::vector<double> phi(static_cast<std::size_t>(d * regle->donneNbPoints()));
    TablesP1::valeursBase(d, *regle, phi.data());
    std::vector<double> b(static_cast<std::size_t>(bs * bs), 0.0);
    ConditionsLibres libres(bs);
    TermesFace::ajoutePressionImposee(*entree, &libres.table, d, bs, *regle, phi.data(), false, b.data());
    EXPECT_EQ(maximum(b), 0.0);
    // A traction t = 1 on every free component: |F| sum_j phi_j phi_l summed
    // over l is |F| on each component.
    std::vector<double> un(static_cast<std::size_t>(bs), 1.0);
    std::vector<int> aucun(static_cast<std::size_t>(bs), 0);
    CLVecteurDirichlet traction(bs, aucun.data(), un.data());
    TabCL tractions(bs);
    for (int i = 0; i < bs; ++i) *tractions.donneCL(i) = &traction;
    TermesFace::ajouteTraction(*entree, &tractions, d, bs, *regle, phi.data(), b.data());
    const double aire = d == 2 ? 1.0 : 0.5;
    for (int k = 0; k < bs; ++k) {
      double total = 0.0;
      for (int i = 0; i < d; ++i) total += b[static_cast<std::size_t>(i * bs + k)];
      EXPECT_NEAR(total, aire, 1e-14) << "component " << k;
    }
    PressionPartout pression(d, 2.5);
    EXPECT_EXIT(sortieSurErreur([&] {
                  TermesFace::ajoutePressionImposee(*entree, &pression.table, d, bs, *regle, phi.data(), false,
                                                    b.data());
                }),
                ::testing::ExitedWithCode(1),
                "Erreur : terme de face : l'entree de frontiere n'a pas le sommet oppose de son element, le cote "
                "exterieur de la face est inconnu");
  }
}

// The harness's boundary rows are the builder's: for a one-element mesh of
// the harness's element, in either orientation, the appended row of the face
// opposite the last vertex holds the same points in the same order, and the
// loop's entry ends with that vertex.
TEST_F(TermesFaceEssai, FacesDuHarnaisCommeLeMaillage)
{
  for (int d = 1; d <= 3; ++d)
    for (const Sommets& x : {quelconque(d), retourne(quelconque(d))}) {
      MaillageGenere g;
      g.dimension = d;
      g.nbSommets = d + 1;
      g.nbNoeuds = d + 1;
      for (int i = 0; i <= d; ++i) {
        g.lignes.push_back(i + 1);
        for (int k = 0; k < d; ++k)
          g.coordonnees.push_back(x[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
      }
      auto m = avecFaces(g);
      ASSERT_EQ(m->donneNbEntites(ELEMENTS), 1 + (d + 1)) << "d = " << d;
      // The appended row whose face leaves out vertex d (node d + 1).
      int ligne = -1;
      for (int f = 1; f <= d + 1; ++f) {
        bool sans = true;
        for (int i = 0; i < d; ++i) sans = sans && m->donneSommetsElement(f)[i].numero != d + 1;
        if (sans) ligne = f;
      }
      ASSERT_GE(ligne, 0) << "d = " << d;
      std::unique_ptr<Simplex> rangee(m->creeSimplex());
      m->remplitSimplex(ligne, rangee.get());
      auto stockee = faceSansSommet(d, x);
      auto boucle = faceFrontiere(d, x);
      for (int i = 0; i <= d; ++i)
        for (int k = 0; k < d; ++k) {
          EXPECT_EQ(stockee->donneNoeud(i)[k], rangee->donneNoeud(i)[k]) << "d = " << d << ", node " << i;
          const double attendu =
              i < d ? rangee->donneNoeud(i)[k] : x[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)];
          EXPECT_EQ(boucle->donneNoeud(i)[k], attendu) << "d = " << d << ", node " << i;
        }
    }
}

}  // namespace
