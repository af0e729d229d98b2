// The enthalpy-temperature item swept by the pointwise model from a data
// file over the nodes of a mesh split between the processes: the enthalpy of
// a node is its first coordinate, and every node, own and ghost, holds the
// temperature, solid fraction and dT/dH of the lever rule there, alike at
// one and at three processes.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace essai;

namespace {

// Heat capacity 1, latent heat 2, solid at 1 K and liquid at 3 K: T = H up
// to 1, (H + 1)/2 up to 5, H - 2 beyond.
const char* const loi =
    "{ PhasesPrimaires= { NbPhasesPrimaires= 1 } { NomPhasesPrimaires= M } }\n"
    "{ ConductiviteThermique= { M= CourbeTabulee 1  0 1 } }\n"
    "{ ChaleurMassique= { M= CourbeTabulee 1  0 1 } }\n"
    "{ MasseSpecifique= { M= CourbeTabulee 1  0 1 } }\n"
    "{ FractionSolide= { M= CourbeTabulee 2  -272.15 1  -270.15 0 } }\n"
    "{ ChaleurLatente= { M= CourbeTabulee 1  0 2 } }\n";

std::string champ(const char* nom)
{
  return std::string("{ Champ= { Type= P1_Scalaire_Par } { Nom= ") + nom + " } { Data= ValeurItem 1 0 } }\n";
}

TEST(ItemsEnthalpieEnCas, TemperatureDeLEnthalpieDesNoeuds)
{
  DossierPartage dossier;
  const std::string fichier = (dossier.chemin / "loi.kwd").string();
  if (rangEssai() == 0) std::ofstream(fichier) << loi;
  MPI_Barrier(communicateur());
  const std::string texte =
      blocMaillage(dossier) +
      "{ Balayage= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
      "  { Data= " + champ("T") + champ("G") + champ("D") +
      "    { ItemSolveur= { Type= ISEnthalpieTemperature } { Fichier: " + fichier + " }"
      " { NbChampParametre= 1 } { ChampParametre= Coord }"
      " { NbChampSolution= 3 } { ChampSolution= T G D } } } }\n";
  lanceCas(dossier, texte, [&] {
    trouveModele("Balayage")->Resoudre();
    const Champ_Par* x = essai::champ("Coord");
    const Champ_Par *T = essai::champ("T"), *G = essai::champ("G"), *D = essai::champ("D");
    ASSERT_TRUE(x && T && G && D);
    for (int i = x->getIndiceDebut(); i < x->getNbTotal(); ++i) {
      const double H = x->getValeur(i, 0);
      const double t = H <= 1 ? H : H < 5 ? (H + 1) / 2 : H - 2;
      const double g = H <= 1 ? 1 : H < 5 ? (3 - t) / 2 : 0;
      const double d = H <= 1 || H >= 5 ? 1 : 0.5;
      EXPECT_NEAR(T->getValeur(i, 0), t, 1e-6) << "node " << i << " H " << H;
      EXPECT_NEAR(G->getValeur(i, 0), g, 1e-6) << "node " << i << " H " << H;
      EXPECT_NEAR(D->getValeur(i, 0), d, 1e-6) << "node " << i << " H " << H;
    }
  });
}

} // namespace
