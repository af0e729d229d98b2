// The element metric field and the quality of each element in it, through
// the functional model at every process count: each element's tensor equals
// the one computed on the whole mesh in one process (elements found by
// their centroids), and every element is the regular element of unit edges
// in its own metric.
#include <petscsys.h>

#include "champs/OutilsSimplexChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsMetriques.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

using Cle = std::array<long long, 3>;

Cle cleCentre(const Simplex& s)
{
  Cle c{0, 0, 0};
  const int d = s.getDimension();
  for (int a = 0; a < d; ++a) {
    double x = 0.0;
    for (int v = 0; v < s.getNbNoeuds(); ++v) x += s.donneNoeud(v)[a];
    c[a] = std::llround(x / s.getNbNoeuds() * 1e6);
  }
  return c;
}

// The box or rectangle with its inner nodes moved off the grid, so that no
// two elements share a metric.
MaillageGenere deforme(MaillageGenere g, const std::vector<double>& cotes)
{
  const int d = g.dimension;
  for (int n = 0; n < g.nbNoeuds; ++n) {
    double* x = &g.coordonnees[n * d];
    bool interieur = true;
    for (int a = 0; a < d; ++a) interieur = interieur && x[a] > 0.5 && x[a] < cotes[a] - 0.5;
    if (interieur)
      for (int a = 0; a < d; ++a) x[a] += 0.2 * std::sin(1.7 * n + 2.3 * a);
  }
  return g;
}

// The element metrics of the whole mesh, by centroid.
std::map<Cle, std::vector<double>> metriquesSequentielles(const MaillageGenere& g)
{
  const int d = g.dimension, n = g.nbSommets;
  std::map<Cle, std::vector<double>> metriques;
  nuv::SsfMetriqueElementaire f;
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, n));
  Ensemble resultat = cree(0, d * d, 1);
  std::vector<SimplexChampDefaut*> aucun, solutions = {resultat.get()};
  for (int r = 0; r < g.nbLignes() - g.nbFaces; ++r) {
    for (int v = 0; v < n; ++v)
      for (int a = 0; a < d; ++a) s->donneNoeud(v)[a] = g.coordonnees[(g.lignes[r * n + v] - 1) * d + a];
    f.simplex = s.get();
    f.parametres = &aucun;
    f.solutions = &solutions;
    f.calcule();
    metriques[cleCentre(*s)] = valeursDe(*resultat, d * d);
  }
  return metriques;
}

} // namespace

TEST(MetriquesParallele, MetriqueElementaireEtQualiteIndependantesDuNombreDeProcessus)
{
  DossierPartage dossier;
  Bavard silence(false);
  const MaillageGenere rectangle = deforme(generateur::rectangleTriangles(5, 4, false), {5, 4});
  const MaillageGenere boite = deforme(generateur::boiteTetraedres(3, 3, 2, false), {3, 3, 2});
  for (const MaillageGenere* g : {&rectangle, &boite}) {
    const int d = g->dimension;
    SCOPED_TRACE("dimension " + std::to_string(d));
    const std::map<Cle, std::vector<double>> oracle = metriquesSequentielles(*g);
    std::string tenseur = "ValeurItem " + std::to_string(d * d);
    for (int k = 0; k < d * d; ++k) tenseur += " 0";
    const std::string texte =
      blocMaillage(dossier, *g) +
      "{ Metrique= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0_Tenseur_Par } { Nom= M } { Data= " + tenseur + " } }\n"
      "    { SimplexSolveurFonctionnel= { Type= SsfMetriqueElementaire } { NbChampParametre= 0 }\n"
      "      { NbChampSolution= 1 } { ChampSolution= M } } } }\n"
      "{ Qualite= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } { Champ= M } }\n"
      "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Q } { Data= ValeurItem 1 0 } }\n"
      "    { SimplexSolveurFonctionnel= { Type= SsfCritere } { NbChampParametre= 1 } { ChampParametre= M }\n"
      "      { NbChampSolution= 1 } { ChampSolution= Q } } } }\n";
    lanceCas(dossier, texte, [&] {
      trouveModele("Metrique")->Resoudre();
      trouveModele("Qualite")->Resoudre();
      const Champ_Par* M = champ("M");
      const Champ_Par* Q = champ("Q");
      ASSERT_TRUE(M && Q);
      const MaillageT& m = *M->getPartitionnement()->donneMaillage();
      std::unique_ptr<Simplex> s(m.creeSimplex());
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        m.remplitSimplex(e, s.get());
        const auto it = oracle.find(cleCentre(*s));
        ASSERT_NE(it, oracle.end()) << "element " << e << " is no element of the whole mesh";
        for (int k = 0; k < d * d; ++k)
          EXPECT_NEAR(M->getValeur(e, k), it->second[k], 1e-12) << "element " << e << " entry " << k;
        EXPECT_NEAR(Q->getValeur(e, 0), 1.0, 1e-12) << "element " << e;
      }
      // The tensors differ from element to element, and from the identity.
      double ecart = 0.0;
      for (int e = 0; e < m.nbElementsLocaux(); ++e) ecart = std::max(ecart, std::fabs(M->getValeur(e, 1)));
      EXPECT_GT(ecart, 0.01);
    });
  }
}
