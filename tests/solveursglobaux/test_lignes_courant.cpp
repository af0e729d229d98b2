// The stream function of a plane flow on a distributed mesh, at every process
// count: exact for a uniform flow, pinned at the lowest global node of each
// connected part, with the "norme" and "log" options; nothing solved in 3D.
// Beside it, the neutral answers of the solver bases, the linear solver built
// directly on a local solver and the linear-system libraries by name.
#include <petscsys.h>

#include "ProblemeP1Essai.h"

#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/SolveurMultiChamp.h"
#include "solveursglobaux/LignesCourant.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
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
}

// Uniform flow u = (1.5, -0.5 sqrt 2): psi = v x - u y, plus a constant per
// part. The irrational ratio keeps psi away from 0 at every node but the
// pinned one, where the "log" option is steep.
const double U0 = 1.5, V0 = -0.5 * std::sqrt(2.0);
double psiUniforme(const double* x) { return V0 * x[0] - U0 * x[1]; }

// Two unit squares of n x n cells, the second shifted by 2 along x: two
// connected parts, numbered one after the other.
MaillageGenere deuxCarres(int n)
{
  MaillageGenere a = generateur::rectangleTriangles(n, n, false);
  for (double& c : a.coordonnees) c /= n;
  MaillageGenere g = a;
  for (int k = 0; k < a.nbNoeuds; ++k) {
    g.coordonnees.push_back(a.coordonnees[2 * k] + 2.0);
    g.coordonnees.push_back(a.coordonnees[2 * k + 1]);
  }
  for (int v : a.lignes) g.lignes.push_back(v + a.nbNoeuds);
  g.nbNoeuds = 2 * a.nbNoeuds;
  return g;
}

// The velocity field: the uniform flow times a positive factor per node.
std::unique_ptr<Champ_Par> vitesse(const Probleme& p, const std::function<double(const double*)>& facteur)
{
  auto u = p.champ("P1_Vecteur_Par", "Vitesse");
  for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
    *u->getAdresseValeur(k, 0) = facteur(p.x(k)) * U0;
    *u->getAdresseValeur(k, 1) = facteur(p.x(k)) * V0;
  }
  u->miseAJourRecouvrement();
  return u;
}

// For each part (x < 1.5 or beyond), the exact psi at its node of lowest
// global number, shared by every process.
std::vector<double> valeursEpinglees(const Probleme& p)
{
  const MaillageT& m = p.maillage();
  struct Min {
    double numero;
    int rang;
  };
  int rang = 0;
  MPI_Comm_rank(communicateur(), &rang);
  std::vector<double> valeurs(2, 0.0);
  for (int partie = 0; partie < 2; ++partie) {
    Min local{HUGE_VAL, rang}, global{};
    int meilleur = 0;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      if ((p.x(k)[0] > 1.5) == (partie == 1) && m.donneOrigineNoeuds()[k].numero < local.numero) {
        local.numero = m.donneOrigineNoeuds()[k].numero;
        meilleur = k;
      }
    MPI_Allreduce(&local, &global, 1, MPI_DOUBLE_INT, MPI_MINLOC, communicateur());
    double v = global.rang == rang && meilleur ? psiUniforme(p.x(meilleur)) : 0.0;
    MPI_Bcast(&v, 1, MPI_DOUBLE, global.rang, communicateur());
    valeurs[partie] = v;
  }
  return valeurs;
}

struct CasCourant {
  const char* nom;
  bool deuxParties;
  const char* option;
  bool moduleVariable;  // |u| varies from node to node
};

class LignesDeCourant : public ::testing::TestWithParam<CasCourant> {
protected:
  void SetUp() override { enregistre(); }
};

// psi = psi_exact - psi_exact(pinned node) on each part, on own nodes and
// ghosts; "norme" divides by |u| (a varying |u| then leaves the uniform
// direction's function), "log" maps psi to sign(psi) ln|psi|, any other text
// does neither.
TEST_P(LignesDeCourant, FonctionExacte)
{
  const CasCourant& c = GetParam();
  auto p = c.deuxParties ? monte(deuxCarres(6)) : monte(2, 6);
  const std::string option = c.option;
  const bool norme = option == "norme", logarithme = option == "log";
  auto u = vitesse(*p, [&](const double* x) { return c.moduleVariable ? 1.0 + x[0] + 2.0 * x[1] : 1.0; });
  auto psi = p->champ("P1_Scalaire_Par", "Psi");
  for (int k = psi->getIndiceDebut(); k < psi->getNbTotal(); ++k) *psi->getAdresseValeur(k, 0) = 7.0;

  LignesCourant lignes(2, 3, 1);
  EXPECT_EQ(lignes.calculLignesCourant(p->partitionnement.get(), u.get(), psi.get(), option), 0);

  const std::vector<double> epingle = valeursEpinglees(*p);
  const double module = norme ? std::sqrt(U0 * U0 + V0 * V0) : 1.0;
  double ecartMax = 0.0;
  for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) {
    const double* x = p->x(k);
    double attendu = (psiUniforme(x) - epingle[x[0] > 1.5 ? 1 : 0]) / module;
    if (logarithme) attendu = attendu > 1e-12 ? std::log(attendu) : (attendu < -1e-12 ? -std::log(-attendu) : 0.0);
    ecartMax = std::max(ecartMax, std::fabs(psi->getValeur(k, 0) - attendu));
  }
  MPI_Allreduce(MPI_IN_PLACE, &ecartMax, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_LT(ecartMax, 1e-6) << c.nom;
  // The ghost copies already hold their owners' values.
  std::vector<double> avant(psi->getValeurs(), psi->getValeurs() + psi->getNbTotal());
  psi->miseAJourRecouvrement();
  for (int k = psi->getIndiceDebut(); k < psi->getNbTotal(); ++k)
    ASSERT_EQ(psi->getValeur(k, 0), avant[static_cast<std::size_t>(k)]) << c.nom << " " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LignesDeCourant,
    ::testing::Values(CasCourant{"uniforme", false, "", false}, CasCourant{"deux_parties", true, "", false},
                      CasCourant{"norme", false, "norme", true}, CasCourant{"norme_deux_parties", true, "norme", true},
                      CasCourant{"log", false, "log", false}, CasCourant{"log_deux_parties", true, "log", false},
                      CasCourant{"ni_norme_ni_log", false, "norme log", false}),
    [](const ::testing::TestParamInfo<CasCourant>& i) { return std::string(i.param.nom); });

// A rigid rotation u = (-y, x) has psi = (x^2 + y^2)/2 up to a constant:
// reached within the discretisation error, which falls with h.
TEST(LignesDeCourantRotation, ConvergeVersLaFonctionQuadratique)
{
  enregistre();
  double ecarts[2] = {0.0, 0.0};
  for (int niveau = 0; niveau < 2; ++niveau) {
    auto p = monte(2, niveau == 0 ? 4 : 8);
    auto u = p->champ("P1_Vecteur_Par", "Vitesse");
    for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
      *u->getAdresseValeur(k, 0) = -p->x(k)[1];
      *u->getAdresseValeur(k, 1) = p->x(k)[0];
    }
    u->miseAJourRecouvrement();
    auto psi = p->champ("P1_Scalaire_Par", "Psi");
    LignesCourant lignes(2, 3, 1);
    lignes.calculLignesCourant(p->partitionnement.get(), u.get(), psi.get(), "");
    // The constant: psi minus the exact function, averaged over every node.
    double sommes[2] = {0.0, 0.0};
    for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) {
      const double* x = p->x(k);
      sommes[0] += psi->getValeur(k, 0) - 0.5 * (x[0] * x[0] + x[1] * x[1]);
      sommes[1] += 1.0;
    }
    MPI_Allreduce(MPI_IN_PLACE, sommes, 2, MPI_DOUBLE, MPI_SUM, communicateur());
    const double constante = sommes[0] / sommes[1];
    for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) {
      const double* x = p->x(k);
      ecarts[niveau] = std::max(ecarts[niveau],
                                std::fabs(psi->getValeur(k, 0) - 0.5 * (x[0] * x[0] + x[1] * x[1]) - constante));
    }
    MPI_Allreduce(MPI_IN_PLACE, &ecarts[niveau], 1, MPI_DOUBLE, MPI_MAX, communicateur());
  }
  EXPECT_LT(ecarts[0], 0.05);
  EXPECT_LT(ecarts[1], 0.5 * ecarts[0]);
}

// In 3D no stream function exists: the master says so in one "Attention :"
// line and psi is left as it was.
TEST(LignesDeCourant3D, RienNEstResolu)
{
  enregistre();
  auto p = monte(3, 2);
  auto u = p->champ("P1_Vecteur_Par", "Vitesse");
  auto psi = p->champ("P1_Scalaire_Par", "Psi");
  for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) *psi->getAdresseValeur(k, 0) = 7.0;
  LignesCourant lignes(3, 4, 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(lignes.calculLignesCourant(p->partitionnement.get(), u.get(), psi.get(), ""), 0);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  std::size_t lignesAttention = 0;
  for (std::size_t i = sortie.find("Attention :"); i != std::string::npos; i = sortie.find("Attention :", i + 1))
    ++lignesAttention;
  EXPECT_EQ(lignesAttention, estProcesseurMaitre() ? 1u : 0u) << sortie;
  for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) EXPECT_EQ(psi->getValeur(k, 0), 7.0);
}

// --- Neutral answers of the solver bases ------------------------------------------

// Each operation a class leaves out prints its fixed line and answers its
// neutral value; a derived class keeps the default until it redefines it.
TEST(DefautsDesBases, MessagesEtValeurs)
{
  enregistre();
  SolveurMultiChamp multi;
  SolveurLineaire lineaire(&multi);
  struct Ligne {
    const char* operation;
    std::function<double()> appel;
    double valeur;
    const char* message;
  };
  const std::string pasLocal = "Pas implemente dans SolveurLocal!!!\n";
  const Ligne table[] = {
      {"SolveurLocal::lireParametres", [&] { return double(multi.lireParametres(2, 3, nullptr)); }, 0.0,
       "Pas implemente dans SolveurLocal!!!\n"},
      {"SolveurLocal::donneNom", [&] { return double(multi.donneNom().size()); }, 0.0,
       "Pas implemente dans SolveurLocal!!!\n"},
      {"SolveurMultiChamp::set_parametres", [&] { return double(multi.set_parametres(nullptr, 0, nullptr, nullptr)); },
       0.0, "set_parametres n'est pas implemente!!!\n"},
      {"SolveurMultiChamp::calcul_a_loc", [&] { return multi.calcul_a_loc(), 0.0; }, 0.0,
       "calcul_a_loc n'est pas implemente!!!\n"},
      {"SolveurMultiChamp::calcul_b_loc", [&] { return multi.calcul_b_loc(), 0.0; }, 0.0,
       "calcul_b_loc n'est pas implemente!!!\n"},
      {"SolveurMultiChamp::calcul_b_loc_neumann", [&] { return double(multi.calcul_b_loc_neumann()); }, 0.0,
       "calcul_b_loc_neumann n'est pas implemente!!!\n"},
      // The linear solver keeps the base's answer for the non-linear code.
      {"SolveurLineaire::getCodeDeConvergenceNL", [&] { return double(lineaire.getCodeDeConvergenceNL()); }, 0.0,
       "Pas implemente dans SolveurMatriciel\n"},
      {"SolveurMatriciel::Clone", [&] { return lineaire.SolveurMatriciel::Clone() ? 1.0 : 0.0; }, 0.0,
       "Pas implemente dans SolveurMatriciel !!!\n"},
      {"SolveurMatriciel::CloneMDF", [&] { return lineaire.SolveurMatriciel::CloneMDF(nullptr) ? 1.0 : 0.0; }, 0.0,
       "Pas implemente dans SolveurMatriciel !!!\n"},
  };
  for (const Ligne& l : table) {
    ::testing::internal::CaptureStdout();
    const double valeur = l.appel();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), l.message) << l.operation;
    EXPECT_EQ(valeur, l.valeur) << l.operation;
  }
}

// Built directly on a local solver, the linear solver holds it, nothing
// else, and the settings of a block that names none.
TEST(DefautsDesBases, SolveurLineaireDirect)
{
  enregistre();
  DossierTemporaire dossier;
  const std::string fichier = dossier / "solveur.kwd";
  std::ofstream(fichier) << "{ Solveur= { Type= SolveurLineaire } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("Solveur"));
  SolveurLineaire parBloc(bloc.get());
  LignesCourant local(2, 3, 1);
  SolveurLineaire direct(&local);
  EXPECT_EQ(direct.donneNom(), "SolveurLineaire");
  EXPECT_EQ(direct.donneNbSolveurs(), 1);
  EXPECT_EQ(direct.donneModeNumerotation(), 1);
  EXPECT_EQ(direct.donneSystemeLineaire(), nullptr);
  EXPECT_EQ(direct.donneNomFichier(), "");
  EXPECT_EQ(direct.donneNbIterMaxLineaire(), parBloc.donneNbIterMaxLineaire());
  EXPECT_EQ(direct.donneNbIterMaxNonLineaire(), parBloc.donneNbIterMaxNonLineaire());
  EXPECT_EQ(direct.donneNbIterAvantReinit(), parBloc.donneNbIterAvantReinit());
  EXPECT_EQ(direct.donnePeriodeAffichage(), parBloc.donnePeriodeAffichage());
  EXPECT_EQ(direct.donneFacteurDivergence(), parBloc.donneFacteurDivergence());
  EXPECT_EQ(direct.donneAssemblageBloc(), parBloc.donneAssemblageBloc());
  EXPECT_EQ(direct.donneFormat(), parBloc.donneFormat());
}

// A library answers every name that begins with its own; a shorter or
// other name creates nothing.
TEST(DefautsDesBases, SystemeLineaireParPrefixe)
{
  enregistre();
  struct Cas {
    const char* nom;
    bool cree;
  };
  for (const Cas& c : {Cas{"SLNuvPetscPar", true}, Cas{"SLNuvPetscParDistribue", true}, Cas{"SLNuvPetscSeq", true},
                       Cas{"SLNuvPetsc", false}, Cas{"", false}, Cas{"slnuvpetscpar", false}}) {
    std::unique_ptr<NuvSystemeLineaire::SystemeLineaire> s(NuvSystemeLineaire::SystemeLineaire::creeSystemeLineaire(c.nom));
    EXPECT_EQ(s != nullptr, c.cree) << "'" << c.nom << "'";
  }
}

}  // namespace
