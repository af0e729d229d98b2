// The fibre screen and zone projection models run from data-file text on a
// mesh cut between the processes: the element fractions of a bar turned by
// its fibre direction (2-D and 3-D, directions of any length), the signed
// distance a node field receives, and an element field of another kind left
// as it was.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

int sommeGlobale(int n)
{
  MPI_Allreduce(MPI_IN_PLACE, &n, 1, MPI_INT, MPI_SUM, communicateur());
  return n;
}

std::string vecteur(const std::vector<double>& v)
{
  std::string s = std::to_string(v.size());
  for (double x : v) s += " " + std::to_string(x);
  return s;
}

struct Barre {
  const char* quoi;
  std::vector<double> direction;
  // The bar drawn: its box, axis-aligned (centre and half extents).
  std::vector<double> centre, demi;
};

// Element e of `champ` is 1 when its vertices lie in the bar's box (a band
// of `marge` inside), 0 when its box is clear of the bar's (the same band
// outside); elements across the edge are not checked. The counts of both,
// over all processes.
void verifieBarre(const Champ_Par& champ, const Barre& b, int& dedans, int& dehors)
{
  const double marge = 0.2;
  const KvPartitionnement::MaillageT& m = *champ.getPartitionnement()->donneMaillage();
  const int d = m.donneDimension();
  std::unique_ptr<Simplex> s(m.creeSimplex());
  dedans = dehors = 0;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    m.remplitSimplex(e, s.get());
    bool tousDedans = true, separe = false;
    for (int a = 0; a < d; ++a) {
      double bas = 1e300, haut = -1e300;
      for (int v = 0; v < s->getNbNoeuds(); ++v) {
        bas = std::min(bas, s->donneNoeud(v)[a]);
        haut = std::max(haut, s->donneNoeud(v)[a]);
      }
      if (bas < b.centre[a] - b.demi[a] + marge || haut > b.centre[a] + b.demi[a] - marge) tousDedans = false;
      if (haut < b.centre[a] - b.demi[a] - marge || bas > b.centre[a] + b.demi[a] + marge) separe = true;
    }
    const double f = *champ.getAdresseValeur(e, 0);
    if (tousDedans) {
      EXPECT_DOUBLE_EQ(f, 1.0) << b.quoi << ", element " << e << " rank " << rangEssai();
      ++dedans;
    } else if (separe) {
      EXPECT_DOUBLE_EQ(f, 0.0) << b.quoi << ", element " << e << " rank " << rangEssai();
      ++dehors;
    }
  }
  dedans = sommeGlobale(dedans);
  dehors = sommeGlobale(dehors);
}

// A bar along x (length 4.4, the given cross-section) turned by every fibre
// of a small fibre mesh, all with the same centre and direction.
void lanceBarre(int dimension, const Barre& b, const std::string& section)
{
  SCOPED_TRACE(b.quoi);
  DossierPartage dossier;
  const MaillageGenere maillage =
    dimension == 2 ? generateur::rectangleTriangles(5, 4, false) : generateur::boiteTetraedres(5, 5, 4, false);
  const MaillageGenere fibres =
    dimension == 2 ? generateur::rectangleTriangles(1, 1, false) : generateur::boiteTetraedres(1, 1, 1, false);
  const std::string zero = dimension == 2 ? "0 0" : "0 0 0";
  const std::string texte =
    blocMaillage(dossier, maillage) + blocMaillageTexte(dossier, fibres, "Fibres") +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Frac } } } }\n"
    "{ ChampsFibres= { Type= ModeleConstant } { Dependance= { Maillage= Fibres } }\n"
    "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= CentresFibre } { Data= ValeurItem " + vecteur(b.centre) + " } }\n"
    "          { Champ= { Type= P1_Vecteur_Par } { Nom= VecteursFibre } { Data= ValeurItem " + vecteur(b.direction) + " } } } }\n"
    "{ Ecran= { Type= ModeleEcran } { Dependance= { Maillage= Maillage } { Champ= CentresFibre , VecteursFibre } }\n"
    "  { DependanceModifiable= { Champ= Frac } }\n"
    "  { Data= { Resolution= 40 } { Parallelogramme= { Dimension= " + std::to_string(dimension) + " } { Centre= " + zero +
    " } " + section + " } } }\n";
  lanceCas(dossier, texte, [&] {
    trouveModele("Ecran")->ResoudreSiActif();
    Champ_Par* frac = champ("Frac");
    ASSERT_TRUE(frac);
    int dedans = 0, dehors = 0;
    verifieBarre(*frac, b, dedans, dehors);
    EXPECT_GT(dedans, 0);
    EXPECT_GT(dehors, 0);
  });
}

TEST(ModeleEcranParallele, barTurnedByItsFibre2D)
{
  modeVerbeux = false;
  // Unturned, the bar would lie along x over [0.3, 4.7] x [0.8, 3.2]: the
  // middle column's bottom and top elements would not be covered whole, the
  // left column's middle ones would be.
  const Barre cas[] = {
      {"unit direction along y", {0, 1}, {2.5, 2}, {1.2, 2.2}},
      {"short direction along y", {0, 0.5}, {2.5, 2}, {1.2, 2.2}},
      {"long direction along -y", {0, -2}, {2.5, 2}, {1.2, 2.2}},
  };
  for (const Barre& b : cas) lanceBarre(2, b, "{ Vecteur1= 4.4 0 } { Vecteur2= 0 2.4 }");
}

TEST(ModeleEcranParallele, barTurnedByItsFibre3D)
{
  modeVerbeux = false;
  const Barre cas[] = {
      {"short direction along z (phi 0)", {0, 0, 0.5}, {2.5, 2.5, 2}, {1.2, 1.2, 2.2}},
      {"long direction along y (phi and theta 90 degrees)", {0, 3, 0}, {2.5, 2.5, 2}, {1.2, 2.2, 1.2}},
  };
  for (const Barre& b : cas) lanceBarre(3, b, "{ Vecteur1= 4.4 0 0 } { Vecteur2= 0 2.4 0 } { Vecteur3= 0 0 2.4 }");
}

// The zone projection model on the rectangle [0, 5] x [0, 4], the zone the
// half-space x >= 2, writing into `cible`.
std::string casProjection(const DossierPartage& dossier, const std::string& cible)
{
  return blocMaillage(dossier) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P0_Vecteur_Par } { Nom= Vitesses } { Data= ValeurItem 2 7 8 } } } }\n"
         "{ Plan= { Type= ModeleProjection } { Dependance= { Maillage= Maillage } }\n"
         "  { DependanceModifiable= { Champ= " + cible + " } }\n"
         "  { Data= { typeZone= ZonePlan } { Resolution= 10 } { NomTemps= Temps }\n"
         "          { ZonePlan= { plan= { dimension= 3 } { point= 2 0 0 } { normale= 1 0 0 } } } } }\n";
}

TEST(ModeleProjectionParallele, nodeFieldReceivesTheSignedDistance)
{
  modeVerbeux = false;
  DossierPartage dossier;
  lanceCas(dossier, casProjection(dossier, "Noeuds"), [&] {
    Champ_Par* noeuds = champ("Noeuds");
    Champ_Par* coord = champ("Coord");
    ASSERT_TRUE(noeuds && coord);
    for (int i = noeuds->getIndiceDebut(); i < noeuds->getIndiceFin(); ++i) noeuds->donneValeurs(i)[0] = -99.0;
    trouveModele("Plan")->ResoudreSiActif();
    // Inside (x = 3, 4, 5), on the plane (x = 2) and outside (x = 0, 1).
    int vus[6] = {0, 0, 0, 0, 0, 0};
    for (int i = noeuds->getIndiceDebut(); i < noeuds->getIndiceFin(); ++i) {
      const double x = coord->getAdresseValeur(i, 0)[0];
      EXPECT_NEAR(noeuds->donneValeurs(i)[0], x - 2.0, 1e-12) << "node " << i << " x = " << x;
      ++vus[std::clamp(static_cast<int>(x + 0.5), 0, 5)];
    }
    for (int& n : vus) EXPECT_GT(sommeGlobale(n), 0);
  });
}

TEST(ModeleProjectionParallele, elementFieldOfAnotherKindKeptAsItWas)
{
  modeVerbeux = false;
  DossierPartage dossier;
  lanceCas(dossier, casProjection(dossier, "Vitesses"), [&] {
    Champ_Par* vitesses = champ("Vitesses");
    ASSERT_TRUE(vitesses);
    testing::internal::CaptureStderr();
    trouveModele("Plan")->ResoudreSiActif();
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_NE(erreurs.find("le VChamp Vitesses n'est pas un P0_Scalaire_Par => pas de traitement"), std::string::npos)
      << erreurs;
    for (int e = vitesses->getIndiceDebut(); e < vitesses->getIndiceFin(); ++e) {
      EXPECT_EQ(vitesses->donneValeurs(e)[0], 7.0) << e;
      EXPECT_EQ(vitesses->donneValeurs(e)[1], 8.0) << e;
    }
  });
}

} // namespace
