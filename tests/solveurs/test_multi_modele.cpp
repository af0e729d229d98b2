#include "MultiModeleEssai.h"

#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// The composite local solver: children made from its data-file blocks in
// block order, its sizing from them, and the placement of their blocks.

namespace {

struct Donnees {
  DossierTemporaire dossier;
  std::unique_ptr<ManagerDeFichier> racine;
  std::unique_ptr<ManagerDeFichier> bloc;
  explicit Donnees(const std::string& texte)
  {
    const std::string fichier = dossier / "donnees.kwd";
    EXPECT_TRUE(ecritFichierAtomique(fichier, texte));
    // Quiet registration and data loading (the syntax takes its level from modeVerbeux).
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    racine = std::make_unique<ManagerDeFichier>(fichier);
    bloc.reset(racine->creeManagerCle(std::string("Data.local")));
    EXPECT_NE(bloc, nullptr);
  }
};

// The composite of `texte`'s block Data.local, read for triangles; `console`
// receives what its constructor printed.
std::unique_ptr<MultiModeleEssai> composite(Donnees& donnees, std::string* console = nullptr)
{
  enregistreMultiModeleEssai();
  ::testing::internal::CaptureStdout();
  std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocal(donnees.bloc.get()));
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  if (console) *console = sortie;
  auto* c = dynamic_cast<MultiModeleEssai*>(s.get());
  EXPECT_NE(c, nullptr);
  if (!c) return nullptr;
  s.release();
  std::unique_ptr<MultiModeleEssai> resultat(c);
  resultat->lireParametres(2, 3, donnees.bloc.get());
  return resultat;
}

const char* const deuxPlusCouplage = R"({ Data= { local=
  { Type= MultiModeleEssai }
  { NbChampParametre= 2 }
  { NbSolveurParametre= 2 }
  { SolveurParametre= Liquide Solide }
  { NbSolveurCouplage= 1 }
  { SolveurCouplageParametre= Echange }
  { SolveurLocal= { Type= SousSolveurEssai } { BlockSize= 4 } { Marque= 100 } { NbChampParametre= 3 } }
  { SolveurLocal= { Type= SousSolveurEssai } { BlockSize= 4 } { Marque= 200 } }
  { SolveurLocal= { Type= SolveurCouplage } { Paire= 0 1 } { Tailles= 4 4 } { SecondMembre= 1 }
                  { NbChampParametre= 5 } }
} })";

TEST(SolveurMultiModele, TwoSubSolversAndACouplingSolver)
{
  Donnees donnees(deuxPlusCouplage);
  std::string console;
  auto c = composite(donnees, &console);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(console,
            "\n| Nb solveur = 2 |\n|----------------|\n"
            "| --->SolveurParametres[0] = Liquide |\n| --->SolveurParametres[1] = Solide |\n\n"
            "| Nb solveur couplage= 1 |\n|----------------|\n"
            "| --->SolveurCouplageParametre[0] = Echange |\n\n");

  ASSERT_EQ(c->donneNbSousSolveurs(), 2);
  ASSERT_EQ(c->donneNbSolveursCouplage(), 1);
  auto* s0 = dynamic_cast<SousSolveurEssai*>(c->donneSousSolveur(0));
  auto* s1 = dynamic_cast<SousSolveurEssai*>(c->donneSousSolveur(1));
  auto* couplage = dynamic_cast<CouplageEssai*>(c->donneSolveurCouplage(0));
  ASSERT_TRUE(s0 && s1 && couplage);
  EXPECT_EQ(s0->marque, 100);
  EXPECT_EQ(s1->marque, 200);
  EXPECT_EQ(couplage->nomType, "SolveurCouplage");
  for (auto* s : {s0, s1}) {
    EXPECT_EQ(s->dimensionLue, 2);
    EXPECT_EQ(s->sommetsLus, 3);
  }
  EXPECT_EQ(c->nbInconnuesLocales(), 8);
  EXPECT_EQ(c->donneDecalageSousSolveur(0), 0);
  EXPECT_EQ(c->donneDecalageSousSolveur(1), 4);
  EXPECT_EQ(c->donneDecalageSousSolveur(2), 8);
  EXPECT_EQ(c->donneNbNoeuds(), 3);
  EXPECT_EQ(c->donneNbChampsParametreBloc(0), 3);
  EXPECT_EQ(c->donneNbChampsParametreBloc(1), 5);
  EXPECT_EQ(c->donneNbChampsParametreBloc(2), 0);
  EXPECT_EQ(c->getNbOptionsChamps(), 2);
  EXPECT_EQ(c->getOptionChamp(1), 0);

  // Each sub-solver's a_loc lands in its own rows and columns of every node
  // block, the coupling block at (0, 1); (1, 0) stays empty.
  c->set_parametres(nullptr, 0, nullptr, nullptr);
  c->calcul_a_loc();
  c->calcul_b_loc();
  const double* a = c->donneA_loc();
  const double* b = c->donneB_loc();
  const int nn = 3, bs = 8;
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < nn; ++j)
      for (int r = 0; r < bs; ++r)
        for (int col = 0; col < bs; ++col) {
          const int rs = r % 4, cs = col % 4;
          const int dansBloc = ((i * nn + j) * 4 + rs) * 4 + cs;  // sub-solver and coupling layouts alike
          double attendu = 0.0;
          if (r < 4 && col < 4) attendu = s0->donneA_loc()[dansBloc];
          if (r >= 4 && col >= 4) attendu = s1->donneA_loc()[dansBloc];
          if (r < 4 && col >= 4) attendu = couplage->donneBlocMatrice(0)[dansBloc];
          ASSERT_EQ(a[((i * nn + j) * bs + r) * bs + col], attendu)
              << "node block (" << i << ", " << j << "), row " << r << ", column " << col;
        }
  EXPECT_EQ(a[((1 * nn + 2) * bs + 5) * bs + 6], 200 + 0.5 * (((1 * nn + 2) * 4 + 1) * 4 + 2));
  EXPECT_EQ(a[((0 * nn + 0) * bs + 0) * bs + 4], -1.0);
  EXPECT_EQ(couplage->appelsA, 1);

  // Right-hand side: each sub-solver's b_loc plus the coupling vector.
  for (int i = 0; i < nn; ++i)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(b[i * bs + k], 100 + 0.25 * (i * 4 + k) + (i * 4 + k)) << i << " " << k;
      EXPECT_EQ(b[i * bs + 4 + k], 200 + 0.25 * (i * 4 + k) + 10 + (i * 4 + k)) << i << " " << k;
    }
  EXPECT_EQ(couplage->appelsB, 1);
}

TEST(SolveurMultiModele, CouplingBlockFirstStillFillsTheSubSolversInBlockOrder)
{
  Donnees donnees(R"({ Data= { local=
    { Type= MultiModeleEssai }
    { NbChampParametre= 1 }
    { NbSolveurParametre= 2 }
    { NbSolveurCouplage= 1 }
    { SolveurLocal= { Type= CouplagePVT } { Paire= 1 0 } { Tailles= 3 2 } }
    { SolveurLocal= { Type= SousSolveurEssai } { BlockSize= 2 } { Marque= 1 } }
    { SolveurLocal= { Type= SousSolveurEssai } { BlockSize= 3 } { Marque= 2 } { NbChampParametre= 4 } }
  } })");
  std::string console;
  auto c = composite(donnees, &console);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(console, "\n| Nb solveur = 2 |\n|----------------|\n| Nb solveur couplage= 1 |\n|----------------|\n");
  EXPECT_EQ(dynamic_cast<CouplageEssai*>(c->donneSolveurCouplage(0))->nomType, "CouplagePVT");
  EXPECT_EQ(dynamic_cast<SousSolveurEssai*>(c->donneSousSolveur(0))->marque, 1);
  EXPECT_EQ(dynamic_cast<SousSolveurEssai*>(c->donneSousSolveur(1))->marque, 2);
  EXPECT_EQ(c->nbInconnuesLocales(), 5);
  EXPECT_EQ(c->donneDecalageSousSolveur(1), 2);
  EXPECT_EQ(c->donneNbChampsParametreBloc(0), 4);

  // The (1, 0) coupling block: 3 x 2 per node pair, rows 2..4, columns 0..1.
  c->set_parametres(nullptr, 0, nullptr, nullptr);
  c->calcul_a_loc();
  const double* a = c->donneA_loc();
  const int nn = 3, bs = 5;
  // Node pair (2, 1), row 1 of sub-solver 1, column 0 of sub-solver 0.
  EXPECT_EQ(a[((2 * nn + 1) * bs + 2 + 1) * bs + 0], -(((2 * nn + 1) * 6 + 1 * 2 + 0) + 1.0));
  // Sub-solver 1's own (1, 1) entries sit in rows and columns 2..4.
  auto* s1 = c->donneSousSolveur(1);
  EXPECT_EQ(a[((0 * nn + 1) * bs + 2 + 2) * bs + 2 + 1], s1->donneA_loc()[((0 * nn + 1) * 3 + 2) * 3 + 1]);
  // Rows of sub-solver 0 against columns of sub-solver 1: nothing.
  EXPECT_EQ(a[((1 * nn + 1) * bs + 1) * bs + 3], 0.0);
  // No right-hand-side list: the coupling solver's calcul_b_loc is not called.
  c->calcul_b_loc();
  EXPECT_EQ(dynamic_cast<CouplageEssai*>(c->donneSolveurCouplage(0))->appelsB, 0);
}

// Given sub-solvers (the composite owns them), sub-blocks, scaled vectors
// and the printers.
TEST(SolveurMultiModele, GivenSubSolversSubBlocksAndPrinters)
{
  SolveurLocal* enfants[2] = {new SousSolveurEssai(), new SousSolveurEssai()};
  const int inconnues[2] = {2, 3};
  SolveurMultiModele c(2, 2, inconnues, enfants);
  EXPECT_EQ(c.nbInconnuesLocales(), 5);
  EXPECT_EQ(c.donneSousSolveur(1), enfants[1]);
  c.setTaille(2, 2);
  c.alloue_a_b_loc();
  c.initialise_a_b_loc();

  // Rows 1..2 of sub-solver 1 against column 0 of sub-solver 0, factor 2:
  // a 4 x 2 block, row i*2 + k, column j.
  std::vector<double> bloc(8);
  std::iota(bloc.begin(), bloc.end(), 1.0);
  c.ajoute_sous_bloc_a_loc(1, 0, 1, 3, 0, 1, bloc.data(), 2.0);
  const double* a = c.donneA_loc();
  const int bs = 5;
  auto A = [&](int i, int j, int r, int col) { return a[((i * 2 + j) * bs + r) * bs + col]; };
  EXPECT_EQ(A(0, 0, 3, 0), 2.0);   // row 0, column 0
  EXPECT_EQ(A(0, 1, 4, 0), 8.0);   // row 1, column 1
  EXPECT_EQ(A(1, 0, 4, 0), 14.0);  // row 3, column 0
  EXPECT_EQ(A(1, 1, 3, 0), 12.0);  // row 2, column 1
  EXPECT_EQ(std::accumulate(a, a + c.tailleA(), 0.0), 72.0);

  const std::vector<double> vecteur = {1, 2, 3, 4, 5, 6};
  c.ajoute_bloc_modele_b_loc_facteur(1, vecteur.data(), 0.5);
  c.ajoute_bloc_modele_b_loc(0, vecteur.data());
  const std::vector<double> b(c.donneB_loc(), c.donneB_loc() + c.tailleB());
  EXPECT_EQ(b, (std::vector<double>{1, 2, 0.5, 1, 1.5, 3, 4, 2, 2.5, 3}));

  ::testing::internal::CaptureStdout();
  c.afficheBLocModele(1);
  c.afficheALocModele(2, 0);
  c.afficheALocModele(0, -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n_Bloc Modele : 1\n5.000000e-01 1.000000e+00 1.500000e+00 2.000000e+00 2.500000e+00 3.000000e+00 \n"
            " _Bloc\n"
            "\n_Aloc Modele: 2 0\nCannot display matrix : bad Modele number!!!!\n"
            "\n_Aloc Modele: 0 -1\nCannot display matrix : bad Modele number!!!!\n");

  ::testing::internal::CaptureStdout();
  c.afficheALocModele(1, 0);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  // 2 row nodes x 3 rows of sub-solver 1, each 2 column nodes x 2 values;
  // the second line is row 3 of node blocks (0, 0) and (0, 1).
  EXPECT_EQ(sortie.substr(0, 32), "\n_Aloc Modele: 1 0\n BlockSize 5\n");
  EXPECT_NE(sortie.find("\n2.000000e+00 0.000000e+00   4.000000e+00 0.000000e+00   \n"), std::string::npos)
      << sortie;
  EXPECT_EQ(std::count(sortie.begin(), sortie.end(), '\n'), 3 + 6 + 1);
  EXPECT_EQ(sortie.substr(sortie.size() - 7), " _Aloc\n");
}

}  // namespace
