// The metric and size items run by sweep models from a data file, on the
// rectangle of CasModeles.h (2D, domain files) and on a box of tetrahedra
// (3D, read whole and spread) in one run, at every process count. Every own
// and ghost node of each result holds what the same item, built from the
// same keys, computes alone from that node's inputs: the answer does not
// depend on the partition. A test motion model moves the frame that the
// "Repere" items read, between two sweeps.
#include <petscsys.h>

#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "geometrie/formes/Repere.h"
#include "modeles/ModeleDeMouvements.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

// A motion model for tests: its 3D frame starts from "Data.Origine" and
// "Data.Axes"; each run translates it by "Data.Translation" and turns every
// axis a quarter about z.
class ModeleMouvementsEssai : public ModeleDeMouvements
{
public:
  static constexpr const char* nomType = "ModeleMouvementsEssai";
  explicit ModeleMouvementsEssai(Exemplaire e) : ModeleDeMouvements(e, nomType) {}
  ModeleMouvementsEssai() = default;
  explicit ModeleMouvementsEssai(ManagerDeFichier* b) : ModeleDeMouvements(b)
  {
    const std::vector<double> origine = lireValeursCle<double>(*bloc, "Data.Origine", 3, nom.c_str());
    const std::vector<double> axes = lireValeursCle<double>(*bloc, "Data.Axes", 9, nom.c_str());
    repere = std::make_unique<Repere<3>>(origine.data(), axes.data());
    translation = lireValeursCle<double>(*bloc, "Data.Translation", 3, nom.c_str());
  }
  const char* getType() const override { return nomType; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleMouvementsEssai(b); }
  Modele* Clone() const override { return new ModeleMouvementsEssai(); }
  void Resoudre() override
  {
    double* origine = repere->donneOrigine();
    double* axes = repere->donneAxes();
    for (int i = 0; i < 3; ++i) origine[i] += translation[i];
    for (int k = 0; k < 3; ++k) {
      const double x = axes[3 * k], y = axes[3 * k + 1];
      axes[3 * k] = -y;
      axes[3 * k + 1] = x;
    }
    repere->calculeMatrices();
  }

private:
  std::vector<double> translation;
};

void enregistreModeleMouvementsEssai()
{
  static ModeleMouvementsEssai* prototype = new ModeleMouvementsEssai(exemplaire);
  (void)prototype;
}

// One sweep model: its item keys, its parameter fields and its own solution
// fields (name, type and start value).
struct Balayage {
  std::string nom, maillage, cles;
  std::vector<std::string> parametres;
  struct Solution {
    std::string nom, type, depart;
  };
  std::vector<Solution> solutions;
};

std::string texteBalayage(const Balayage& b)
{
  std::string dependances, champs, noms;
  for (const std::string& p : b.parametres) {
    dependances += " { Champ= " + p + " }";
    noms += " " + p;
  }
  std::string solutions;
  for (const auto& s : b.solutions) {
    champs += "    { Champ= { Type= " + s.type + " } { Nom= " + s.nom + " } { Data= " + s.depart + " } }\n";
    solutions += " " + s.nom;
  }
  return "{ " + b.nom + "= { Type= ModeleParticulaire } { Dependance= { Maillage= " + b.maillage + " }" + dependances +
         " }\n  { Data=\n" + champs + "    { ItemSolveur= " + b.cles + " { NbChampParametre= " +
         std::to_string(b.parametres.size()) + " } { ChampParametre=" + noms + " }\n      { NbChampSolution= " +
         std::to_string(b.solutions.size()) + " } { ChampSolution=" + solutions + " } } } }\n";
}

// A view kind for a field's entry: scalar, full tensor (4 or 9 values) or
// vector.
Vue vueDe(const Champ_Par& c, int i)
{
  const int n = c.getNbComposantes();
  std::vector<double> v(c.getAdresseValeur(i, 0), c.getAdresseValeur(i, 0) + n);
  return n == 1 ? S(v[0]) : std::string(c.getType()).find("Tenseur") != std::string::npos ? T(v) : V(v);
}

// Runs the sweep and checks every own and ghost node against the item built
// from `cles` (the sweep's keys, or the same item with the frame's current
// centre and axis) computing alone on that node's inputs and start values.
void verifieBalayage(const Balayage& b, const std::string& cles)
{
  SCOPED_TRACE(b.nom);
  std::vector<Champ_Par*> parametres, solutions;
  for (const std::string& p : b.parametres) parametres.push_back(champ(p));
  for (const auto& s : b.solutions) solutions.push_back(champ(s.nom));
  for (const Champ_Par* c : parametres) ASSERT_TRUE(c);
  for (const Champ_Par* c : solutions) ASSERT_TRUE(c);
  // The start values of the solutions, which some items scale or keep.
  const Champ_Par& reference = *solutions.front();
  std::vector<std::vector<Vue>> departs;
  for (int i = reference.getIndiceDebut(); i < reference.getNbTotal(); ++i) {
    std::vector<Vue> d;
    for (const Champ_Par* c : solutions) d.push_back(vueDe(*c, i));
    departs.push_back(d);
  }
  trouveModele(b.nom.c_str())->Resoudre();
  std::unique_ptr<ItemSolveur> oracle =
    item(cles + " { NbChampParametre= " + std::to_string(b.parametres.size()) + " }");
  ASSERT_TRUE(oracle);
  int ecarts = 0;
  for (int i = reference.getIndiceDebut(); i < reference.getNbTotal() && ecarts < 5; ++i) {
    std::vector<Vue> entrees;
    for (const Champ_Par* c : parametres) entrees.push_back(vueDe(*c, i));
    const std::vector<double> attendu =
      valeurs(calcule(*oracle, entrees, departs[static_cast<std::size_t>(i - reference.getIndiceDebut())]));
    std::vector<double> obtenu;
    for (const Champ_Par* c : solutions)
      obtenu.insert(obtenu.end(), c->getAdresseValeur(i, 0), c->getAdresseValeur(i, 0) + c->getNbComposantes());
    ASSERT_EQ(obtenu.size(), attendu.size());
    for (std::size_t k = 0; k < obtenu.size(); ++k)
      if (!(std::fabs(obtenu[k] - attendu[k]) <= 1e-12)) {
        ADD_FAILURE() << "node " << i << " (own up to " << reference.getIndiceFin() << ") value " << k << ": "
                      << obtenu[k] << " instead of " << attendu[k] << ", rank " << rangEssai();
        ++ecarts;
      }
  }
}

std::string texte17(const double* v, int n)
{
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << " " << v[i];
  return s.str();
}

// Every node field of one mesh: node values from the coordinates.
void remplitVecteur(const std::string& nom, const std::string& coord,
                    const std::function<void(const double*, double*)>& f)
{
  Champ_Par* c = champ(nom);
  const Champ_Par* x = champ(coord);
  ASSERT_TRUE(c && x) << nom;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) f(x->getAdresseValeur(i, 0), c->getAdresseValeur(i, 0));
  c->miseAJourRecouvrement();
}

} // namespace

TEST(ItemsMetriques, BalayagesDepuisUnFichier)
{
  enregistreModeleMouvementsEssai();
  DossierPartage dossier;
  Bavard bavard;
  const std::string t2 = "P1_Tenseur_Par", z4 = "ValeurItem 4 9 9 9 9", z9 = "ValeurItem 9 9 9 9 9 9 9 9 9 9";
  const std::string s1 = "P1_Scalaire_Par";
  const std::vector<Balayage> balayages = {
    {"Polaire", "Maillage",
     "{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 } { Centre= 2.5 2 }",
     {"Coord", "Actif"}, {{"M2a", t2, z4}}},
    {"Diagonale", "Maillage", "{ Type= ISMetriqueDiagonale } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 }",
     {"Actif"}, {{"M2c", t2, z4}}},
    {"TailleDistance", "Maillage", "{ Type= ISTailleDeMailleSelonDistance }", {"Dist", "H1", "D1", "H2", "D2"},
     {{"T2", s1, "ValeurItem 1 9"}}},
    {"Courbure", "Maillage", "{ Type= ISTDMCourbure }", {"Dist", "D1", "D2", "Kappa", "H2", "H1", "Fm", "W"},
     {{"TC", s1, "ValeurItem 1 2"}, {"A", s1, "ValeurItem 1 9"}}},
    {"Intervalle", "Maillage", "{ Type= ISTailleDeMailleParametre }",
     {"Dist", "N", "Zero", "D1", "D2", "H1", "H2", "Kappa"}, {{"T3", s1, "ValeurItem 1 9"}}},
    {"Distance", "Maillage", "{ Type= ISMetriqueDistance }", {"Normale", "H1", "H2", "Dist", "D1", "D2", "Kappa"},
     {{"M2d", t2, z4}}},
    {"MultiDistances", "Maillage", "{ Type= ISMetriqueMultiDistances }",
     {"Normale", "Normale2", "H1", "D1", "D2", "Kappa", "Dist", "Dist2"}, {{"M2e", t2, z4}}},
    {"Couche", "Maillage", "{ Type= ISMetriqueMD_S }", {"Normale", "N", "H2", "Kappa", "D2", "Dist"},
     {{"M2f", t2, z4}}},
    {"MultiCouches", "Maillage", "{ Type= ISMetriqueMultiMD_S }",
     {"Normale", "Normale2", "N", "H2", "Kappa", "D2", "Dist", "Dist2"}, {{"M2g", t2, z4}}},
    {"Intersection2", "Maillage", "{ Type= ISIntersectionMetrique } { Methode= 3 }", {"M2d", "M2e"},
     {{"M2h", t2, z4}}},
    {"Spherique", "Boite",
     "{ Type= ISMetriquePolaireSpherique } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 } { Centre= 1.5 1 1 }",
     {"CoordBoite", "UnBoite"}, {{"M3a", t2, z9}}},
    {"Diagonale3", "Boite", "{ Type= ISMetriqueDiagonale } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 }",
     {"UnBoite"}, {{"M3c", t2, z9}}},
    {"Distance3", "Boite", "{ Type= ISMetriqueDistance }",
     {"NormaleBoite", "H1", "H2", "DistBoite", "D1", "D2", "Kappa"}, {{"M3d", t2, z9}}},
    {"Intersection3", "Boite", "{ Type= ISIntersectionMetrique } { Methode= 4 }", {"M3a", "M3d"},
     {{"M3h", t2, z9}}},
  };
  // The frame items: "Centre" and "Axes" are not read beside "Repere".
  const std::vector<Balayage> reperes = {
    {"PolaireRepere", "Maillage",
     "{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 } { Repere= Mvt } "
     "{ Centre= 0 0 }",
     {"Coord", "Actif"}, {{"M2b", t2, z4}}},
    {"Cylindre", "Boite",
     "{ Type= ISMetriqueCylindrique } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 } { Repere= Mvt } { Axes= 0 0 }",
     {"CoordBoite", "UnBoite"}, {{"M3b", t2, z9}}},
  };

  const auto p0c = [](const std::string& nom, double v) {
    return "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= ValeurItem 1 " + std::to_string(v) +
           " } }\n";
  };
  std::string texte = blocMaillage(dossier) + blocMaillageTexte(dossier, generateur::boiteTetraedres(3, 2, 2, false), "Boite") +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Actif } { Data= ValeurItem 1 1 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Dist } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Dist2 } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Vecteur_Par } { Nom= Normale } { Data= ValeurItem 2 0 0 } }\n"
                      "    { Champ= { Type= P1_Vecteur_Par } { Nom= Normale2 } { Data= ValeurItem 2 0.6 0.8 } }\n" +
                      p0c("H1", 0.1) + p0c("H2", 0.5) + p0c("D1", 1) + p0c("D2", 3) + p0c("Kappa", 2) + p0c("Fm", 0.3) +
                      p0c("W", 1.5) + p0c("N", 2) + p0c("Zero", 0) +
                      " } }\n"
                      "{ ChampsBoite= { Type= ModeleConstant } { Dependance= { Maillage= Boite } }\n  { Data=\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= UnBoite } { Data= ValeurItem 1 1 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= DistBoite } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Vecteur_Par } { Nom= NormaleBoite } { Data= ValeurItem 3 0 0 0 } } } }\n"
                      "{ Mvt= { Type= ModeleMouvementsEssai } { Dependance= { Maillage= Boite } }\n"
                      "  { Data= { Origine= 1.5 1 1 } { Axes= 1 0 0 0 1 0 0 0 1 } { Translation= 0.5 -0.25 0.25 } } }\n";
  for (const Balayage& b : balayages) texte += texteBalayage(b);
  for (const Balayage& b : reperes) texte += texteBalayage(b);

  lanceCas(dossier, texte, [&] {
    // Distances to the line y = 2 (rectangle) and the plane z = 1 (box),
    // normals away from the point (1, 1) and along (1, 1, 1) in the box; the
    // activation is off at the nodes with x = 0.
    remplitNoeuds("Dist", [](const double* x) { return x[1] - 2.0; });
    remplitNoeuds("Dist2", [](const double* x) { return 0.5 * x[0] - 1.0; });
    remplitNoeuds("Actif", [](const double* x) { return x[0] == 0.0 ? 0.0 : 1.0; });
    remplitVecteur("Normale", "Coord", [](const double* x, double* n) {
      const double r = std::hypot(x[0] - 1.0, x[1] - 1.0);
      n[0] = r > 0 ? (x[0] - 1.0) / r : 1.0;
      n[1] = r > 0 ? (x[1] - 1.0) / r : 0.0;
    });
    remplitVecteur("DistBoite", "CoordBoite", [](const double* x, double* d) { d[0] = x[2] - 1.0; });
    remplitVecteur("NormaleBoite", "CoordBoite", [](const double* x, double* n) {
      const double r = std::sqrt(3.0);
      n[0] = 1 / r, n[1] = x[0] > 1.5 ? 1 / r : -1 / r, n[2] = 1 / r;
    });
    for (const Balayage& b : balayages) verifieBalayage(b, b.cles);

    // The frame's centre and first axis, read at each sweep.
    Modele* mvt = trouveModele("Mvt");
    ASSERT_TRUE(mvt);
    const RepereDefaut& repere = *dynamic_cast<ModeleDeMouvements&>(*mvt).donneRepere();
    std::vector<double> avant;
    for (int passe = 0; passe < 2; ++passe) {
      SCOPED_TRACE("sweep " + std::to_string(passe));
      const std::string centre2 = "{ Centre=" + texte17(repere.donneOrigine(), 2) + " }";
      const std::string centre3 = "{ Centre=" + texte17(repere.donneOrigine(), 3) + " }";
      const std::string axe = "{ Axes=" + texte17(repere.donneAxes(), 3) + " }";
      verifieBalayage(reperes[0], "{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 } " +
                                    centre2);
      verifieBalayage(reperes[1], "{ Type= ISMetriqueCylindrique } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 } " +
                                    centre3 + " " + axe);
      // The frame moved the results.
      const Champ_Par& m3b = *champ("M3b");
      std::vector<double> apres(m3b.getAdresseValeur(m3b.getIndiceDebut(), 0),
                                m3b.getAdresseValeur(m3b.getIndiceDebut(), 0) + 9);
      if (passe == 1 && m3b.getIndiceFin() > m3b.getIndiceDebut()) {
        EXPECT_NE(apres, avant);
      }
      avant = apres;
      mvt->Resoudre();
    }
  });
}
