// The analytic geometre: its shape read from "Data.Forme" through the shape
// factory, the answers it takes from the shape, and the nodes of a shape's
// own mesh placed in global coordinates.
#include "FormeEssai.h"

#include "commun/DossierTemporaire.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/GeometreAnalytique.h"
#include "parallele/MaillageT.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
  enregistreFormeEssai();
  enregistreGeometreAnalytique();
}

TEST(GeometreAnalytique, FormeLueDuBloc)
{
  enregistre();
  DossierTemporaire dossier;
  const std::string fichier = dossier / "geometres.kwd";
  ASSERT_TRUE(ecritFichierAtomique(fichier, R"({ Data=
  { boule= { Type= GeometreAnalytique } { Nom= b }
           { Data= { Repere= R } { Forme= { Type= BouleEssai } { Dimension= 3 } { Data= { Rayon= 2 } } } } }
}
)"));
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> blocBoule(racine.creeManagerCle(std::string("Data.boule")));

  std::unique_ptr<Geometre> g(Geometre::creeGeometre(blocBoule.get()));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->nomType(), "GeometreAnalytique");
  EXPECT_EQ(g->donneNom(), "b");
  auto& analytique = static_cast<GeometreAnalytique&>(*g);
  ASSERT_NE(analytique.donneForme(), nullptr);
  EXPECT_STREQ(analytique.donneForme()->nomType(), "BouleEssai3");
  EXPECT_EQ(static_cast<BouleEssai*>(analytique.donneForme())->rayon, 2.0);
  EXPECT_EQ(analytique.donneNomRepere(), "R");

  // No frame attached yet: the shape sees the point itself, or its offset from
  // the reference (the reference added back on request).
  const double p[3] = {1.5, 0.0, 0.0}, reference[3] = {1.0, 0.0, 0.0};
  EXPECT_DOUBLE_EQ(g->distanceSignee(p), 0.5);
  EXPECT_TRUE(g->estDedans(p, 0.0));
  const double loin[3] = {0.0, 2.1, 0.0};
  EXPECT_FALSE(g->estDedans(loin, 0.05));
  EXPECT_TRUE(g->estDedans(loin, 0.15));
  EXPECT_DOUBLE_EQ(g->distanceSigneeRelative(p, reference, 0), 1.5);
  EXPECT_DOUBLE_EQ(g->distanceSigneeRelative(p, reference, 1), 0.5);
  EXPECT_EQ(g->couleur(p), nullptr);
  EXPECT_EQ(g->DistanceE(p), nullptr);

}

TEST(GeometreAnalytique, NoeudsDuMaillageDeLaForme)
{
  enregistre();
  // A shape without a mesh: the given array comes back untouched.
  GeometreAnalytique sansMaillage("s", 3, std::make_unique<BouleEssai>());
  EXPECT_EQ(sansMaillage.donneForme()->getPartitionnement(), nullptr);
  double tableau[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(sansMaillage.coordonneesNoeudsTransformees(tableau), tableau);
  EXPECT_EQ(tableau[3], 7.0);
  EXPECT_EQ(sansMaillage.coordonneesNoeudsTransformees(nullptr), nullptr);

  // A shape with a mesh of four nodes (one tetrahedron): node i in row i.
  const std::vector<double> x = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 9, 9, 9};
  std::vector<KvPartitionnement::PairOO<int, int>> t;
  for (int s : {1, 2, 3, 4}) t.emplace_back(s, 0);
  auto forme = std::make_unique<BouleEssai>();
  forme->partitionnement = std::make_unique<Partitionnement>(
      nullptr, new KvPartitionnement::MaillageT(1, 0, 4, 3, 1, 4, x.data(), t), 0);
  GeometreAnalytique avecMaillage("m", 3, std::move(forme));
  std::unique_ptr<double[]> nouveau(avecMaillage.coordonneesNoeudsTransformees(nullptr));
  ASSERT_NE(nouveau, nullptr);
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(nouveau[3 * i + k], x[3 * i + k]) << "noeud " << i << ", axe " << k;
  std::vector<double> donne(15, -1.0);
  EXPECT_EQ(avecMaillage.coordonneesNoeudsTransformees(donne.data()), donne.data());
  EXPECT_EQ(donne[0], -1.0);
  EXPECT_EQ(donne[11], 3.0);
}

} // namespace
