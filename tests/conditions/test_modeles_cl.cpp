// Condition models at every process count, built from data files as a run
// builds them. Every expected condition is a function of the node's or the
// element's coordinates, so the answer is the same at 1, 2, 3 and 4 processes.
#include "ModelesCLEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/ModeleCLSurChamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

const MaillageGenere& rectangle()
{
  static const MaillageGenere m = generateur::rectangleTriangles(5, 4, false);
  return m;
}

// What a condition imposes, read through the condition interface.
struct Lu {
  std::string type;
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
  bool operator==(const Lu& o) const { return type == o.type && drapeaux == o.drapeaux && valeurs == o.valeurs; }
};

Lu lis(ConditionLimite* c)
{
  Lu l{c->getType(), {}, {}};
  if (l.type == "CLDefault") return l;
  for (int k = 0; k < c->nbComp(); ++k) {
    l.drapeaux.push_back(c->get_est_cl(k));
    l.valeurs.push_back(c->get_valeurs()[k]);
  }
  return l;
}

std::ostream& operator<<(std::ostream& s, const Lu& l)
{
  s << l.type << " (";
  for (int f : l.drapeaux) s << f << ' ';
  s << ") (";
  for (double v : l.valeurs) s << v << ' ';
  return s << ')';
}

// The coordinates of local node k (own, or ghost after the own ones).
std::vector<double> coordonnees(const MaillageT& m, int k)
{
  const int d = m.donneDimension();
  const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonnees() + static_cast<std::ptrdiff_t>(k) * d
                                           : m.donneCoordonneesExternes() + (k - m.donneNbNoeuds() - 1) * d;
  return std::vector<double>(x, x + d);
}

const char* const champsNoeuds =
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Drapeaux } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P1_Vecteur_Par } { Nom= Valeurs } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P0_Vecteur_Par } { Nom= DrapeauxE } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P0_Vecteur_Par } { Nom= ValeursE } { Data= ValeurItem 2 0 0 } } } }\n";

std::string blocCL(const std::string& entite, const char* drapeaux, const char* valeurs)
{
  return std::string("{ CL= { Type= ModeleCLSurChamps }\n"
                     "  { Data= { Dimension= 2 } { ChampsParametres= A B }") +
         (entite.empty() ? "" : " { Entite= " + entite + " }") + " }\n  { Dependance= { Maillage= Maillage } { Champ= " +
         drapeaux + " } { Champ= " + valeurs + " } } }\n";
}

// Flag values of a node by its position: truncation toward zero, so 0.9
// counts as 0 and -1.0 as -1.
double drapeauEssai(int i) { return std::vector<double>{0.9, -1.0, 1.0, 2.0, 1.7}[i % 5]; }

}  // namespace

// On nodes every own node gets a CLDirichlet of the fields' values, whatever
// its flags; ghosts and entry 0 stay free until the field is synchronised,
// after which each ghost holds its owner's condition.
TEST(ModeleCLSurChamps, ConditionsDesNoeuds)
{
  for (const bool enTourniquet : {false, true}) {
    DossierPartage dossier;
    const MaillageGenere& g = rectangle();
    const std::vector<int> procs =
        enTourniquet ? tourniquet(g.nbLignes(), nbProcsEssai()) : tranches(g.nbLignes(), nbProcsEssai());
    const std::string texteCas = blocMaillage(dossier, g, procs) + champsNoeuds + blocCL("", "Drapeaux", "Valeurs");
    lanceCas(dossier, texteCas, [] {
      ModeleConditionsLimites* cl = modeleCL("CL");
      ASSERT_NE(cl, nullptr);
      EXPECT_STREQ(cl->getType(), "ModeleCLSurChamps");
      EXPECT_EQ(cl->donneEntite(), 0);
      const MaillageT& m = maillageDe(cl);
      Champ_Par* F = *trouveChamp("Drapeaux");
      Champ_Par* V = *trouveChamp("Valeurs");
      // Values tell the node by its coordinates; owners and ghosts agree.
      auto remplit = [&](double decalage) {
        for (int k = 1; k < F->getNbTotal(); ++k) {
          const std::vector<double> x = coordonnees(m, k);
          const int i = static_cast<int>(x[0] + 10 * x[1]);
          *F->getAdresseValeur(k, 0) = drapeauEssai(i) + decalage;
          *F->getAdresseValeur(k, 1) = drapeauEssai(i + 1) + decalage;
          *V->getAdresseValeur(k, 0) = x[0];
          *V->getAdresseValeur(k, 1) = x[1] + decalage;
        }
      };
      auto attendu = [&](int k, double decalage) {
        const std::vector<double> x = coordonnees(m, k);
        const int i = static_cast<int>(x[0] + 10 * x[1]);
        return Lu{"CLDirichlet",
                  {ModeleCLSurChamps::drapeau(drapeauEssai(i) + decalage),
                   ModeleCLSurChamps::drapeau(drapeauEssai(i + 1) + decalage)},
                  {x[0], x[1] + decalage}};
      };
      for (const double decalage : {0.0, 0.5}) {
        remplit(decalage);
        cl->ResoudreSiActif();
        ChampCL_Par* champ = cl->donneChampCL();
        ASSERT_NE(champ, nullptr);
        ASSERT_EQ(champ->getNbTotal(), 1 + m.donneNbNoeuds() + m.nbNoeudsRecouvrement());
        EXPECT_EQ(lis(*champ->adresseCL(0)).type, "CLDefault");
        for (int k = 1; k <= m.donneNbNoeuds(); ++k)
          EXPECT_EQ(lis(*champ->adresseCL(k)), attendu(k, decalage)) << "noeud " << k << " decalage " << decalage;
        for (int k = m.donneNbNoeuds() + 1; k < champ->getNbTotal(); ++k)
          EXPECT_EQ(lis(*champ->adresseCL(k)).type, "CLDefault") << "fantome " << k;
        champ->synchronise();
        for (int k = m.donneNbNoeuds() + 1; k < champ->getNbTotal(); ++k)
          EXPECT_EQ(lis(*champ->adresseCL(k)), attendu(k, decalage)) << "fantome " << k;
      }
      // Flags 0 everywhere still give a CLDirichlet on every own node, which
      // imposes nothing.
      F->initialise(0.0);
      cl->ResoudreSiActif();
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
        const Lu l = lis(*cl->donneChampCL()->adresseCL(k));
        EXPECT_EQ(l.type, "CLDirichlet");
        EXPECT_EQ(l.drapeaux, (std::vector<int>{0, 0}));
      }
    });
  }
}

// "Entite" ELEMENTS or 1 gives conditions on elements; any other text, on
// nodes. On elements a volume element is imposed when its first flag is not
// 0 (its other flags do not count), every appended boundary face always.
TEST(ModeleCLSurChamps, ConditionsDesElements)
{
  struct Cas {
    const char* entite;
    int attendue;
  };
  const Cas cas[] = {{"ELEMENTS", 1}, {"1", 1}, {"NOEUDS", 0}, {"0", 0}, {"elements", 0}};
  DossierPartage dossier;
  const MaillageGenere& g = rectangle();
  const std::string maillage = blocMaillage(dossier, g, tourniquet(g.nbLignes(), nbProcsEssai()));
  for (const Cas& c : cas) {
    const bool elements = c.attendue == 1;
    const std::string texteCas = maillage + champsNoeuds +
                                 blocCL(c.entite, elements ? "DrapeauxE" : "Drapeaux", elements ? "ValeursE" : "Valeurs");
    lanceCas(dossier, texteCas, [&] {
      ModeleConditionsLimites* cl = modeleCL("CL");
      ASSERT_NE(cl, nullptr);
      EXPECT_EQ(cl->donneEntite(), c.attendue) << c.entite;
      if (!elements) return;
      const MaillageT& m = maillageDe(cl);
      Champ_Par* F = *trouveChamp("DrapeauxE");
      Champ_Par* V = *trouveChamp("ValeursE");
      const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
      std::vector<double> centre(2);
      auto premierDrapeau = [&](int e) {
        m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
        return static_cast<int>(std::floor(3 * centre[0] + centre[1])) % 2;
      };
      for (int e = 0; e < E; ++e) {
        m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
        *F->getAdresseValeur(e, 0) = premierDrapeau(e);
        *F->getAdresseValeur(e, 1) = 1.0;
        *V->getAdresseValeur(e, 0) = centre[0];
        *V->getAdresseValeur(e, 1) = centre[1];
      }
      cl->ResoudreSiActif();
      ChampCL_Par* champ = cl->donneChampCL();
      EXPECT_EQ(champ->getSupport(), 1);
      ASSERT_EQ(champ->getNbTotal(), E + m.donneNbElementsExternes());
      int imposes = 0, libres = 0;
      for (int e = 0; e < E; ++e) {
        m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
        const Lu l = lis(*champ->adresseCL(e));
        if (e < L && premierDrapeau(e) == 0) {
          EXPECT_EQ(l.type, "CLDefault") << c.entite << " element " << e;
          ++libres;
        } else {
          EXPECT_EQ(l, (Lu{"CLVecteurDirichlet", {premierDrapeau(e), 1}, {centre[0], centre[1]}}))
              << c.entite << " element " << e;
          ++imposes;
        }
      }
      for (int x = E; x < champ->getNbTotal(); ++x) EXPECT_EQ(lis(*champ->adresseCL(x)).type, "CLDefault");
      // Both kinds are met somewhere: 40 triangles and 18 boundary faces.
      EXPECT_GT(somme(libres), 0);
      EXPECT_EQ(somme(imposes) + somme(libres), 40 + 18);
    });
  }
}
