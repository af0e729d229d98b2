// Rheology models in a run: each reads its law from a material file that
// every process reads, takes its time step from the master's value of a
// parameter field, and a finite-element model hands the laws, in the order
// of its "Dependance.ModeleRheologique" keys, to its local solver at every
// solve. The stresses are the same on every process and at every process
// count.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "materiaux/LoiRheologique.h"
#include "materiaux/ModeleRheologique.h"
#include "modeles/Modele.h"
#include "solveurs/LissageP1.h"
#include "solveursglobaux/ModeleElementsFinis.h"
#include "utilitaires/Exemplaire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

// The smoothing element, keeping what the finite-element model hands it.
class SolveurLoisEssai : public LissageP1 {
public:
  static const std::string nomEssai;
  explicit SolveurLoisEssai(Exemplaire) { registreSolveursLocaux().insere(nomEssai, this); }
  SolveurLoisEssai() = default;
  void setLoisRheologiques(LoiRheologique** l, int n) override
  {
    lois.assign(l, l + n);
    ++appels;
  }
  const std::string& donneNom() const override { return nomEssai; }
  SolveurLocal* CloneMDF(ManagerDeFichier*) override { return new SolveurLoisEssai(); }
  SolveurLocal* Clone() override { return new SolveurLoisEssai(); }

  std::vector<LoiRheologique*> lois;
  int appels = 0;
};

const std::string SolveurLoisEssai::nomEssai = "SolveurLoisEssai";

std::string donnees(const DossierPartage& dossier)
{
  const std::string materiau = (dossier.chemin / "materiau.kwd").string();
  if (rangEssai() == 0)
    std::ofstream(materiau)
        << "{ Consistance_EVP= { Acier= CourbeTabulee 2 0 100 100 200 } { Cuivre= CourbeTabulee 1 0 7 } }\n"
           "{ Sensibilite_EVP= { Acier= CourbeTabulee 2 0 0.1 100 0.3 } { Cuivre= CourbeTabulee 1 0 0 } }\n"
           "{ H= { Acier= CourbeTabulee 2 0 50 100 30 } { Cuivre= CourbeTabulee 1 0 3 } }\n"
           "{ n= { Acier= CourbeTabulee 2 0 0.2 100 0.4 } { Cuivre= CourbeTabulee 1 0 0 } }\n"
           "{ SeuilPlasticite= { Acier= CourbeTabulee 2 0 10 100 20 } { Cuivre= CourbeTabulee 1 0 1 } }\n"
           "{ Eb0= { Acier= CourbeTabulee 2 0 0.001 100 0.003 } { Cuivre= CourbeTabulee 1 0 0 } }\n";
  MPI_Barrier(communicateur());
  auto rheologie = [&](const std::string& nom, const std::string& phase, const std::string& pas) {
    return "{ " + nom + "= { Type= ModeleRheologique } { Dependance= { Maillage= Maillage } { Champ= " + pas +
           " } }\n  { Data= { LoiRheologique= { Type= LoiAdditive } { NbChampParametre= 1 } { ChampParametre= " +
           pas + " }\n    { Data= { Phase= " + phase + " } { Fichier: " + materiau + " } } } } }\n";
  };
  return blocMaillage(dossier) +
         "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Pas } { Data= 1 1 0.01 } }\n"
         "  { Champ= { Type= P0_Scalaire_Par } { Nom= PasElements } { Data= ValeurItem 1 0 } }\n"
         "  { Champ= { Type= P0C_Vecteur_Par } { Nom= H } { Data= 1 2 1 0 } }\n"
         "  { Champ= { Type= P1_Scalaire_Par } { Nom= Un } { Data= ValeurItem 1 1 } }\n"
         "  { Champ= { Type= P1_Scalaire_Par } { Nom= Zero } { Data= ValeurItem 1 0 } } } }\n" +
         rheologie("Acier", "Acier", "Pas") + rheologie("Cuivre", "Cuivre", "PasElements") +
         "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= Un , Zero } }\n"
         "  { Data= { Dimension= 1 } { ChampsParametres= Un Zero } } }\n"
         "{ Calcul= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= H }\n"
         "                { ModeleRheologique= Cuivre , Acier } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= U } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= SolveurLoisEssai } { NbChampParametre= 1 } { ChampParametre= H } { Dimension= 1 }\n"
         "      { NbChampSolution= 1 } { ChampSolution= U } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } } } }\n";
}

// The same double on every process.
void memePartout(double v, const char* quoi)
{
  double extremes[2] = {v, -v};
  MPI_Allreduce(MPI_IN_PLACE, extremes, 2, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_EQ(extremes[0], -extremes[1]) << quoi;
}

TEST(ModeleRheologique, LoisPasseesAuSolveurLocal)
{
  static SolveurLoisEssai* prototype = new SolveurLoisEssai(exemplaire);
  (void)prototype;
  DossierPartage dossier;
  lanceCas(dossier, donnees(dossier), [&] {
    auto* acier = dynamic_cast<ModeleRheologique*>(trouveModele("Acier"));
    auto* cuivre = dynamic_cast<ModeleRheologique*>(trouveModele("Cuivre"));
    auto* calcul = dynamic_cast<ModeleElementsFinis*>(trouveModele("Calcul"));
    ASSERT_TRUE(acier && cuivre && calcul);
    // A time step per element, different on every process: the master's
    // first value is the one every law receives.
    Champ_Par* pasElements = champ("PasElements");
    for (int e = pasElements->getIndiceDebut(); e < pasElements->getIndiceFin(); ++e)
      pasElements->donneValeurs(e)[0] = 0.02 + 0.001 * rangEssai() + 1e-5 * e;
    pasElements->miseAJourRecouvrement();
    const double pasMaitre = [&] {
      double v = pasElements->getValeur(0, 0);
      MPI_Bcast(&v, 1, MPI_DOUBLE, 0, communicateur());
      return v;
    }();
    acier->ResoudreSiActif();
    cuivre->ResoudreSiActif();
    calcul->ResoudreSiActif();
    auto* solveur = dynamic_cast<SolveurLoisEssai*>(calcul->donneSolveurLocal());
    ASSERT_NE(solveur, nullptr);
    EXPECT_EQ(solveur->appels, 1);
    ASSERT_EQ(solveur->lois.size(), 2u);
    EXPECT_EQ(solveur->lois[0], cuivre->donneLoi());
    EXPECT_EQ(solveur->lois[1], acier->donneLoi());
    EXPECT_EQ(acier->donneLoi()->donnePasDeTemps(), 0.01);
    EXPECT_EQ(cuivre->donneLoi()->donnePasDeTemps(), pasMaitre);
    // Acier at theta 50: K 150, m 0.2, H 40, n 0.3, sigma0 15, e0 0.002.
    double s = 0.0, ds = 0.0;
    acier->donneLoi()->contrainte(50.0, 0.5, 0.2, s, ds);
    const double attendu = 15.0 + 40.0 * std::pow(0.2 + 1e-10, 0.3) + 150.0 * std::pow(0.502, 0.2);
    EXPECT_NEAR(s, attendu, 1e-12 * attendu);
    memePartout(s, "sigma Acier");
    memePartout(ds, "dsigma Acier");
    // Cuivre: constant curves, zero exponents: sigma0 + H + K, no derivative.
    cuivre->donneLoi()->contrainte(80.0, 0.5, 0.2, s, ds);
    EXPECT_EQ(s, 1.0 + 3.0 + 7.0);
    EXPECT_EQ(ds, 0.0);
    memePartout(cuivre->donneLoi()->donnePasDeTemps(), "pas Cuivre");
    // Every run hands them again.
    calcul->ResoudreSiActif();
    EXPECT_EQ(solveur->appels, 2);
  });
}

}  // namespace
