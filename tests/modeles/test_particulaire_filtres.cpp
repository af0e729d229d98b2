// The filters over masked nodes and the random values, at every process
// count, on the rectangle of CasModeles.h (nodes x = 0..5, y = 0..4, cut in
// slices): the extreme over the processes in a run from a data file, the
// all-zero mask through the driver with a process that sweeps nothing, and
// the generator seeded alike on every process.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

double valeurConstante(const std::string& nom)
{
  const Champ_Par* c = champ(nom);
  return c ? c->donneValeurs(0)[0] : -999.0;
}

// Node fields X and Masque of the sweep models' own, a constant output per
// filter, and the two sweep models.
std::string casFiltres(const DossierPartage& dossier)
{
  auto balayage = [](const char* nom, const char* type, const char* sortie, const char* depart) {
    return std::string("{ ") + nom + "= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage } { Champ= X } "
           "{ Champ= Masque } }\n  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= " + sortie +
           " } { Data= 1 1 " + depart + " } }\n    { ItemSolveur= { Type= " + type +
           " } { NbChampParametre= 2 } { ChampParametre= X Masque } { NbChampSolution= 1 } { ChampSolution= " +
           sortie + " } } } }\n";
  };
  return blocMaillage(dossier) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Masque } { Data= ValeurItem 1 0 } } } }\n" +
         balayage("Maximum", "ISMaxFiltre", "M", "-1e300") + balayage("Minimum", "ISMinFiltre", "N", "1e300");
}

} // namespace

// t = x + 10 y (one node holds each value) over the nodes where x >= 3: the
// largest is 45, the smallest 3, on every process; where the mask is 0
// everywhere the outputs keep their start values.
TEST(FiltresEnCas, ExtremesMasquesSurTousLesProcessus)
{
  DossierPartage dossier;
  Bavard bavard(false);
  lanceCas(dossier, casFiltres(dossier), [] {
    remplitNoeuds("X", [](const double* p) { return p[0] + 10 * p[1]; });
    remplitNoeuds("Masque", [](const double* p) { return p[0] >= 3 ? 1.0 : 0.0; });
    trouveModele("Maximum")->Resoudre();
    trouveModele("Minimum")->Resoudre();
    EXPECT_EQ(valeurConstante("M"), 45.0);
    EXPECT_EQ(valeurConstante("N"), 3.0);

    remplitNoeuds("Masque", [](const double*) { return 0.0; });
    champ("M")->donneValeurs(0)[0] = -7.0;
    champ("N")->donneValeurs(0)[0] = 8.0;
    trouveModele("Maximum")->Resoudre();
    trouveModele("Minimum")->Resoudre();
    EXPECT_EQ(valeurConstante("M"), -7.0);
    EXPECT_EQ(valeurConstante("N"), 8.0);
  });
}

// Through the driver, the last process sweeping nothing (at one process the
// only one sweeps everything), each process starting its output from a
// value of its own: with an all-zero mask the reduction gives the extreme of
// the start values; with a mask set on the sweeping processes, the extreme
// of their masked values and of every start value.
TEST(FiltresEnCas, MasqueNulEtProcessusVide)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string fichier = (dossier.chemin / "filtres.kwd").string();
  if (rangEssai() == 0) std::ofstream(fichier) << "{ Max= { Type= ISMaxFiltre } } { Min= { Type= ISMinFiltre } }\n";
  MPI_Barrier(communicateur());
  lanceCas(dossier, casFiltres(dossier), [&] {
    remplitNoeuds("X", [](const double* p) { return p[0] + 10 * p[1]; });
    const int n = nbProcsEssai(), rang = rangEssai();
    Champ_Par* x = champ("X");
    Champ_Par* masque = champ("Masque");
    const bool vide = n > 1 && rang == n - 1;
    const int debut = x->getIndiceDebut();
    const int fin = vide ? debut : x->getIndiceFin();
    ManagerDeFichier donnees(fichier);
    struct Cas {
      const char* bloc;
      const char* sortie;
      bool masqueNul;
    };
    for (const Cas& c : {Cas{"Max", "M", true}, Cas{"Min", "N", true}, Cas{"Max", "M", false},
                         Cas{"Min", "N", false}}) {
      SCOPED_TRACE(std::string(c.bloc) + (c.masqueNul ? " masque nul" : " masque x >= 3"));
      const bool max = std::string(c.bloc) == "Max";
      remplitNoeuds("Masque", [&](const double* p) { return !c.masqueNul && p[0] >= 3 ? 1.0 : 0.0; });
      // Start values: the rank, below every masked value for the maximum
      // (above for the minimum, 100 + rank).
      const double depart = max ? rang : 100.0 + rang;
      double attendu = max ? n - 1 : 100.0;
      for (int i = debut; i < fin && !c.masqueNul; ++i)
        if (masque->getValeur(i, 0) != 0.0)
          attendu = max ? std::max(attendu, x->getValeur(i, 0)) : std::min(attendu, x->getValeur(i, 0));
      MPI_Allreduce(MPI_IN_PLACE, &attendu, 1, MPI_DOUBLE, max ? MPI_MAX : MPI_MIN, communicateur());
      champ(c.sortie)->donneValeurs(0)[0] = depart;

      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(c.bloc));
      std::unique_ptr<nuv::ItemSolveur> filtre(nuv::ItemSolveur::creeItemSolveur(bloc.get()));
      ASSERT_TRUE(filtre);
      SolveurParticulaire driver(filtre.get());
      const std::vector<Champ_Par*> initialisation = {nullptr};
      const std::vector<int> moyenner = {0};
      driver.setInitialisation(&initialisation, &moyenner);
      driver.setBornes(debut, fin);
      Champ_Par* parametres[] = {x, masque};
      Champ_Par* solutions[] = {champ(c.sortie)};
      driver.setChampsParametre(2, parametres);
      driver.setChampsSolution(1, solutions);
      double temps = 0.0;
      driver.resoudre(temps);
      EXPECT_EQ(valeurConstante(c.sortie), attendu);
      if (n == 1 && !c.masqueNul) {
        EXPECT_EQ(attendu, max ? 45.0 : 3.0);
      }
    }
  });
}

// Every item built from a block restarts the generator from the master's
// clock: the processes draw the same sequence.
TEST(AleatoireEnCas, MemeGraineSurTousLesProcessus)
{
  Bavard bavard(false);
  std::unique_ptr<ItemSolveur> it =
    item("{ Type= ISVASelonDistribution } { Distribution= Uniforme } { ValMin= 0 } { ValMax= 1 }");
  ASSERT_TRUE(it);
  int tirages[4] = {tirageAleatoire(), tirageAleatoire(), tirageAleatoire(), tirageAleatoire()};
  int minima[4], maxima[4];
  MPI_Allreduce(tirages, minima, 4, MPI_INT, MPI_MIN, communicateur());
  MPI_Allreduce(tirages, maxima, 4, MPI_INT, MPI_MAX, communicateur());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(minima[k], maxima[k]) << "draw " << k;
}
