// The explicit integrators at every process count, built from data files the
// way a run builds them, on a node field whose start values differ from node
// to node: one step of forward Euler and of midpoint Runge-Kutta against hand
// results for a constant derivative, F = y and F = t.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleDifferentiel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

// A derivative model: its own field F takes the values of the parameter field
// named by "Data.Source"; each run records the time it sees.
class EssaiDerivee : public ModeleDeChamps {
public:
  static inline std::vector<double> tempsVus;

  explicit EssaiDerivee(Exemplaire e) : ModeleDeChamps(e, "EssaiDerivee") {}
  explicit EssaiDerivee(ManagerDeFichier* b) : ModeleDeChamps(b) { bloc->lireCleFormatee(source, "Data.Source"); }
  EssaiDerivee() = default;
  const char* getType() const override { return "EssaiDerivee"; }
  void Resoudre() override
  {
    Modele::Resoudre();
    Champ_Par* f = donneChampLocal("F");
    f->affecte(donneChampParametre(source.c_str()));
    f->miseAJourRecouvrement();
    tempsVus.push_back(donneChampParametre("Temps")->getValeur(0, 0));
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiDerivee(b); }
  Modele* Clone() const override { return new EssaiDerivee(); }

private:
  std::string source;
};

void enregistreEssaiDerivee()
{
  static const bool enregistre = (new EssaiDerivee(exemplaire), true);
  (void)enregistre;
}

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

// Own node k gets f(k); the ghost copies then take their owners' values.
void remplit(const char* nom, const std::function<double(int)>& f)
{
  Champ_Par* c = champ(nom);
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) *c->getAdresseValeur(i, 0) = f(i);
  c->miseAJourRecouvrement();
}

// The data file of one step: time 0.3, step 0.1, the integrator "Integre"
// of type `type` with the variable Y (parameter Y0) and a second pair S2
// (parameter P2), and the derivative F = `source`.
std::string donnees(const DossierPartage& dossier, const std::string& type, const std::string& source)
{
  const std::string parametresDerivee = source == "Temps" ? "Temps" : "Temps , " + source;
  return blocMaillage(dossier) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0.3 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 0.1 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= 1 1 2 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Y0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= P2 } } } }\n"
         "{ Avance= { Type= ModeleTemporel } { Dependance= { Maillage= Maillage } { Champ= PasDeTemps } }\n"
         "  { DependanceModifiable= { Champ= Temps } } }\n"
         "{ Integre= { Type= " + type + " }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Y0 , P2 } { ModeleDerive= Derive } { ModeleTemporel= Avance } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Y } } { Champ= { Type= P1_Scalaire_Par } { Nom= S2 } }\n"
         "          { NomChampDerive= F } { NbChampParametre= 2 } { ChampParametre= Y0 P2 }\n"
         "          { NbChampSolution= 2 } { ChampSolution= Y S2 } } }\n"
         "{ Derive= { Type= EssaiDerivee } { Dependance= { Maillage= Maillage } { Champ= " + parametresDerivee + " } }\n"
         "  { Data= { Source= " + source + " } { Champ= { Type= P1_Scalaire_Par } { Nom= F } } } }\n";
}

}  // namespace

// y0 = 1 + k / 100 at own node k, dt = 0.1, t = 0.3. Per scheme and F, the
// hand result at every own node, the times at which F was evaluated, and the
// time field left as it was; the second solution field is its parameter.
TEST(ModeleDifferentiel, UnPasContreLesResultatsALaMain)
{
  enregistreEssaiDerivee();
  struct Cas {
    const char* type;
    const char* source;
    std::function<double(double)> attendu; // y(t + dt) from y0
    std::vector<double> temps;             // times seen by the derivative model
  };
  const std::vector<Cas> table = {
      // F = 2: both schemes give y0 + 0.2 (1.2 from 1).
      {"ModeleEuler", "K", [](double y) { return y + 0.2; }, {0.3}},
      {"ModeleRungeKuttaOrdre2", "K", [](double y) { return y + 0.2; }, {0.3, 0.35}},
      // F = y: y0 (1 + dt), and y0 (1 + dt (1 + dt / 2)), 1.105 from 1.
      {"ModeleEuler", "Y", [](double y) { return 1.1 * y; }, {0.3}},
      {"ModeleRungeKuttaOrdre2", "Y", [](double y) { return 1.105 * y; }, {0.3, 0.35}},
      // F = t: Euler takes t, the midpoint rule t + dt/2 and so the exact
      // y0 + ((t + dt)^2 - t^2) / 2 = y0 + 0.035.
      {"ModeleEuler", "Temps", [](double y) { return y + 0.03; }, {0.3}},
      {"ModeleRungeKuttaOrdre2", "Temps", [](double y) { return y + 0.035; }, {0.3, 0.35}},
  };
  for (const Cas& c : table) {
    DossierPartage dossier;
    const std::string quoi = std::string(c.type) + " with F = " + c.source + " on rank " + std::to_string(rangEssai());
    lanceCas(dossier, donnees(dossier, c.type, c.source), [&] {
      remplit("Y0", [](int k) { return 1.0 + k / 100.0; });
      remplit("P2", [](int k) { return 7.0 - k; });
      const double temps = champ("Temps")->getValeur(0, 0);
      EssaiDerivee::tempsVus.clear();
      trouveModele("Integre")->ResoudreSiActif();

      EXPECT_EQ(champ("Temps")->getValeur(0, 0), temps) << quoi;
      ASSERT_EQ(EssaiDerivee::tempsVus.size(), c.temps.size()) << quoi;
      for (std::size_t s = 0; s < c.temps.size(); ++s) EXPECT_NEAR(EssaiDerivee::tempsVus[s], c.temps[s], 1e-15) << quoi;
      const Champ_Par* y = champ("Y");
      const Champ_Par* s2 = champ("S2");
      for (int i = y->getIndiceDebut(); i < y->getIndiceFin(); ++i) {
        EXPECT_NEAR(y->getValeur(i, 0), c.attendu(1.0 + i / 100.0), 1e-14) << quoi << ", node " << i;
        EXPECT_EQ(s2->getValeur(i, 0), 7.0 - i) << quoi << ", node " << i;
      }
      // The ghost copies already hold their owners' new values.
      std::vector<double> avant(y->getValeurs(), y->getValeurs() + y->getNbAvecRecouvrement());
      champ("Y")->miseAJourRecouvrement();
      for (int i = y->getIndiceFin(); i < y->getNbAvecRecouvrement(); ++i)
        EXPECT_EQ(avant[i], y->getValeur(i, 0)) << quoi << ", ghost " << i;
    });
  }
}

// Ten steps of F = y from y = 1: the variable is its own parameter, so each
// step starts where the last ended; Euler gives 1.1^10 and the midpoint rule
// 1.105^10, against e = 2.718... for the exact solution.
TEST(ModeleDifferentiel, DixPasSurLeMemeChamp)
{
  enregistreEssaiDerivee();
  for (const auto& [type, facteur] : {std::pair{"ModeleEuler", 1.1}, std::pair{"ModeleRungeKuttaOrdre2", 1.105}}) {
    DossierPartage dossier;
    std::string texte = donnees(dossier, type, "Y");
    // The variable's parameter is the variable itself.
    const std::string avant = "{ Champ= Y0 , P2 }", apres = "{ Champ= Y , P2 }";
    texte.replace(texte.find(avant), avant.size(), apres);
    const std::string listeAvant = "{ ChampParametre= Y0 P2 }", listeApres = "{ ChampParametre= Y P2 }";
    texte.replace(texte.find(listeAvant), listeAvant.size(), listeApres);
    lanceCas(dossier, texte, [&, type = type, facteur = facteur] {
      remplit("Y", [](int) { return 1.0; });
      for (int pas = 0; pas < 10; ++pas) {
        trouveModele("Avance")->ResoudreSiActif();
        trouveModele("Integre")->ResoudreSiActif();
      }
      EXPECT_NEAR(champ("Temps")->getValeur(0, 0), 1.3, 1e-12);
      const Champ_Par* y = champ("Y");
      for (int i = y->getIndiceDebut(); i < y->getIndiceFin(); ++i)
        EXPECT_NEAR(y->getValeur(i, 0), std::pow(facteur, 10), 1e-13) << type << ", node " << i;
    });
  }
}
