// The unit cube of the heat sample (8 x 8 x 8 cubes of six tetrahedra) in
// one domain file per process, the rows that hold a vertex of another
// process written with their first two vertices swapped (every one of them
// then runs the wrong way), and a few rows of own vertices too. Whatever
// the vertex order in the files, the elements are turned round when the
// parts are read: one master line counts them over every process, every
// element volume is positive and they add up to the cube's, and the heat
// case gives T = 20 + 80 x at every node.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace essai;

namespace {

// The unit cube of cube.t.
MaillageGenere cubeUnite()
{
  const int n = 8;
  MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  for (double& c : g.coordonnees) c /= n;
  return g;
}

// Swaps the first two vertices of every element that holds a node its
// process does not own (the owner is the lowest process among the node's
// elements, as the parts are cut), and of every seventh element: returns
// how many rows were swapped.
int inverseLignes(MaillageGenere& g, const std::vector<int>& procs)
{
  const int s = g.nbSommets, n = g.nbLignes() - g.nbFaces;
  std::vector<int> proprietaire(static_cast<std::size_t>(g.nbNoeuds) + 1, -1);
  for (int e = 0; e < n; ++e)
    for (int v = 0; v < s; ++v) {
      int& p = proprietaire[static_cast<std::size_t>(g.lignes[e * s + v])];
      if (p < 0 || procs[e] < p) p = procs[e];
    }
  int inverses = 0;
  for (int e = 0; e < n; ++e) {
    bool interface = e % 7 == 0;
    for (int v = 0; v < s; ++v) interface = interface || proprietaire[g.lignes[e * s + v]] != procs[e];
    if (!interface) continue;
    std::swap(g.lignes[e * s], g.lignes[e * s + 1]);
    ++inverses;
  }
  return inverses;
}

const char* modelesChaleur =
    "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= Vitesse } { Data= 1 3 0 0 0 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Source } { Data= 1 1 0 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Conductivite } { Data= 1 1 1.0 } } } }\n"
    "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Dimension= 3 } { Plan= { Precision= 1e-6 } { Nombres= 2 1 }\n"
    "      { Plan0= 0 0 0  1 0 0  1  20 } { Plan1= 1 0 0  1 0 0  1  100 } { Priorite= 3 3 } { Defaut= 0  0 } } } }\n"
    "{ Chaleur= { Type= ModeleElementsFinis }\n"
    "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Vitesse } { Champ= Source } "
    "{ Champ= Conductivite } }\n"
    "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } }\n"
    "    { SolveurLocal= { Type= ConvectionDiffusionEST } { NbChampParametre= 3 }\n"
    "      { ChampParametre= Vitesse Source Conductivite } { NbChampSolution= 1 } { ChampSolution= T } }\n"
    "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } } } }\n"
    "{ Volume= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= V } { Data= ValeurItem 1 0 } }\n"
    "    { SimplexSolveurFonctionnel= { Type= SsfVolume } { NbChampParametre= 0 } { NbChampSolution= 1 }\n"
    "      { ChampSolution= V } } } }\n";

} // namespace

TEST(DomainesInverses, ElementsRetournesALaLectureDesParties)
{
  DossierPartage dossier;
  MaillageGenere cube = cubeUnite();
  const int nbVolumes = cube.nbLignes() - cube.nbFaces;
  const std::vector<int> procs = tranches(nbVolumes, nbProcsEssai());
  const int inverses = inverseLignes(cube, procs);

  testing::internal::CaptureStdout();
  lanceCas(dossier, blocMaillage(dossier, cube, procs) + modelesChaleur, [&] {
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string ligne = "Attention : fichiers de domaine " + (dossier.chemin / "boite").string() +
                              "_*.T : " + std::to_string(inverses) +
                              " element(s) aux sommets dans l'ordre inverse, reoriente(s)\n";
    const bool imprimee = sortie.find(ligne) != std::string::npos;
    EXPECT_EQ(imprimee, rangEssai() == 0) << sortie;

    trouveModele("Volume")->Resoudre();
    const Champ_Par* V = champ("V");
    ASSERT_TRUE(V);
    const int nbLocaux = V->getPartitionnement()->donneMaillage()->nbElementsLocaux();
    double volume = 0.0;
    int negatifs = 0;
    for (int e = 0; e < nbLocaux; ++e) {
      volume += V->getValeur(e, 0);
      negatifs += V->getValeur(e, 0) > 0.0 ? 0 : 1;
    }
    MPI_Allreduce(MPI_IN_PLACE, &volume, 1, MPI_DOUBLE, MPI_SUM, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, &negatifs, 1, MPI_INT, MPI_SUM, communicateur());
    EXPECT_NEAR(volume, 1.0, 1e-12);
    EXPECT_EQ(negatifs, 0);

    trouveModele("CL")->ResoudreSiActif();
    trouveModele("Chaleur")->ResoudreSiActif();
    const Champ_Par* T = champ("T");
    const Champ_Par* X = champ("Coord");
    ASSERT_TRUE(T && X);
    double ecart = 0.0;
    for (int i = T->getIndiceDebut(); i < T->getIndiceFin(); ++i)
      ecart = std::max(ecart, std::fabs(T->getValeur(i, 0) - (20.0 + 80.0 * X->getValeur(i, 0))));
    MPI_Allreduce(MPI_IN_PLACE, &ecart, 1, MPI_DOUBLE, MPI_MAX, communicateur());
    EXPECT_LT(ecart, 1e-8);
  });
}
