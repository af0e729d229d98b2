// The element enthalpy functional on single elements: the product of the
// first parameter by the means of the next ones, the node a boundary-face
// row leaves out, sets of one node, the refused field counts.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;

namespace {

const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};
// The same triangle as a boundary-face row: its last node carries the mark.
const std::vector<double> ligneFace = {0, 0, 1, 0, -1.7976931348623157e308, -1.7976931348623157e308};

std::string bloc(int nbParametres, int nbSolutions = 1)
{
  return "{ Type= SsfCalculEnthalpie } { NbChampParametre= " + std::to_string(nbParametres) +
         " } { NbChampSolution= " + std::to_string(nbSolutions) + " }";
}

}  // namespace

TEST(SsfCalculEnthalpie, ProduitDesMoyennes)
{
  struct Cas {
    const char* nom;
    std::vector<double> coordonnees;
    std::vector<Ensemble> parametres;
    double attendu;
  };
  std::vector<Cas> cas;
  cas.push_back({"P0 x moyenne P1 x moyenne P1", triangle, {}, 2.0 * 2.0 * 5.0});
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {2.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {1.0, 2.0, 3.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {4.0, 5.0, 6.0}));
  // The marked last node is left out of the means.
  cas.push_back({"dernier noeud marque", ligneFace, {}, 2.0 * 1.5 * 4.5});
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {2.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {1.0, 2.0, 30.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {4.0, 5.0, 60.0}));
  // A set of one node gives its value, marked node or not.
  cas.push_back({"ensembles d'un noeud sur une ligne de face", ligneFace, {}, 2.0 * 3.0 * 7.0});
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {2.0}));
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {3.0}));
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {7.0}));
  // A fourth parameter is a further factor.
  cas.push_back({"quatre parametres", triangle, {}, 2.0 * 2.0 * 5.0 * 0.5});
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {2.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {1.0, 2.0, 3.0}));
  cas.back().parametres.push_back(creeRempli(1, 1, 3, {4.0, 5.0, 6.0}));
  cas.back().parametres.push_back(creeRempli(0, 1, 1, {0.5}));
  for (Cas& c : cas) {
    auto f = fonctionnel(bloc(static_cast<int>(c.parametres.size())));
    ASSERT_TRUE(f);
    auto s = element(2, 3, c.coordonnees);
    std::vector<SimplexChampDefaut*> p;
    for (Ensemble& e : c.parametres) p.push_back(e.get());
    Ensemble r = creeRempli(0, 1, 1, {-7});
    calcule(*f, *s, p, {r.get()});
    EXPECT_DOUBLE_EQ(r->getValeursNoeud(0)[0], c.attendu) << c.nom;
    // The parameter sets are left as they were.
    EXPECT_EQ(c.parametres[0]->getValeursNoeud(0)[0], 2.0) << c.nom;
  }
}

// Two parameters, or two solutions: a message on every element, nothing
// written.
TEST(SsfCalculEnthalpie, NombresDeChampsRefuses)
{
  for (const std::string& b : {bloc(2), bloc(3, 2), bloc(5)}) {
    auto f = fonctionnel(b);
    ASSERT_TRUE(f);
    auto s = element(2, 3, triangle);
    Ensemble un = creeRempli(0, 1, 1, {1.0});
    Ensemble r = creeRempli(0, 1, 1, {-7});
    const std::string sortie = sortieDe([&] { calcule(*f, *s, {un.get(), un.get(), un.get()}, {r.get(), r.get()}); });
    EXPECT_EQ(sortie, "Probleme dans SsfCalculEnthalpie : le nombre de champs parametres doit etre 3 ou 4 et le nombre "
                      "de champs solutions doit etre 1 !\n")
        << b;
    EXPECT_EQ(r->getValeursNoeud(0)[0], -7.0) << b;
  }
}
