// The items of imposed values from fields, formulas, local models, small
// dense solves and maxima, run by the sweep model from data files on the
// rectangle of CasModeles.h (nodes x = 0..5, y = 0..4, cut in slices), with
// the same results at every process count; the maximum and the rank items
// through the driver with a process that sweeps nothing.
#include <petscsys.h>

#include "ModeleGeometresEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

// The values of a constant field.
std::vector<double> valeursConstantes(const std::string& nom)
{
  const Champ_Par* c = champ(nom);
  if (!c) return {};
  return std::vector<double>(c->donneValeurs(0), c->donneValeurs(0) + c->getNbComposantes());
}

// A data file: the mesh, the constant fields of model "Champs", further
// models, and the sweep model "Balayage" with its own fields, the names of
// the fields it reads (`lues`) and writes in other models (`modifiables`),
// and its item block.
std::string cas(const DossierPartage& dossier, const std::string& constantes, const std::string& modeles,
                const std::string& propres, const std::string& lues, const std::string& modifiables,
                const std::string& item)
{
  std::string dependances, ecrites;
  for (const std::string* liste : {&lues, &modifiables}) {
    std::string& cible = liste == &lues ? dependances : ecrites;
    std::size_t debut = 0;
    while (debut < liste->size()) {
      std::size_t fin = liste->find(' ', debut);
      if (fin == std::string::npos) fin = liste->size();
      if (fin > debut) cible += " { Champ= " + liste->substr(debut, fin - debut) + " }";
      debut = fin + 1;
    }
  }
  return blocMaillage(dossier) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         constantes + " } }\n" + modeles +
         "{ Balayage= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage }" + dependances + " }\n" +
         (ecrites.empty() ? "" : "  { DependanceModifiable=" + ecrites + " }\n") + "  { Data= " + propres +
         "\n    { ItemSolveur= " + item + " } } }\n";
}

std::string constante(const char* genre, const std::string& nom, const std::string& valeurs)
{
  return "{ Champ= { Type= P0C_" + std::string(genre) + "_Par } { Nom= " + nom + " } { Data= 1 " + valeurs + " } }\n";
}

} // namespace

// Items on constant fields: each process sweeps its one entry and finds the
// same values. The local models run a model of the data file at the entry:
// an arithmetic model for the Newton residual, a sweep model solving a 2 x 2
// system for the transmitted and differentiated ones.
TEST(ItemsPonctuelsEnCas, ConstantesEtModelesLocaux)
{
  struct Cas {
    const char* nom;
    std::string constantes, modeles, propres, lues, modifiables, item;
    std::vector<std::pair<std::string, std::vector<double>>> attendu;
  };
  // x = A^-1 b with A = [[1, 1], [0, 1]]: the model "Lin" is linear in b,
  // its Jacobian A^-1 = [[1, -1], [0, 1]].
  const std::string lin =
    "{ Lin= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage } { Champ= A } { Champ= X } }\n"
    "  { Data= " + constante("Vecteur", "F", "2 0 0") +
    "    { ItemSolveur= { Type= ISResoutSL } { NbChampParametre= 2 } { ChampParametre= A X } { NbChampSolution= 1 }"
    " { ChampSolution= F } } } }\n";
  const std::string a = constante("Tenseur", "A", "4 1 1 0 1");
  const std::string z = constante("Scalaire", "Z", "1 0");
  const std::vector<Cas> table = {
    {"Newton sur x^2 - 2", constante("Scalaire", "E", "1 1e-12"),
     "{ Residu= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= X } }\n"
     "  { Data= " + constante("Scalaire", "R", "1 0") + constante("Scalaire", "G", "1 0") +
       " }\n  { Operation= R =expr X * X - 2 } { Operation= G =expr 2 * X } }\n",
     constante("Scalaire", "X", "1 1") + constante("Scalaire", "D", "1 -1") + constante("Scalaire", "N", "1 -1"),
     "E R G", "",
     "{ Type= ISNewtonRaphsonLocal } { Modele= Residu } { Debug= 1 } { NbChampParametre= 3 } { ChampParametre= E R G }"
     " { NbChampSolution= 3 } { ChampSolution= X D N }",
     {{"X", {std::sqrt(2.0)}}, {"N", {5}}}},
    {"Jacobien d'un modele lineaire", a + constante("Scalaire", "H", "1 1e-3"), lin,
     constante("Vecteur", "F0", "2 0 0") + constante("Tenseur", "J", "4 0 0 0 0") + constante("Vecteur", "X", "2 1 2"),
     "H F", "F",
     "{ Type= ISDeriveeNumeriqueLocale } { Modele= Lin } { NbChampsRetournes= 1 } { NbChampParametre= 2 }"
     " { ChampParametre= H F } { NbChampSolution= 4 } { ChampSolution= F0 J X F }",
     {{"F0", {-1, 2}}, {"J", {1, -1, 0, 1}}, {"X", {1, 2}}, {"F", {-1, 2}}}},
    {"Modele transmis et recupere", a + constante("Vecteur", "B", "2 3 4"), lin,
     constante("Vecteur", "X", "2 0 0") + constante("Vecteur", "S", "2 0 0"), "B F", "",
     "{ Type= ISModele } { Modele= Lin } { NbChampParametre= 2 } { ChampParametre= B F } { NbChampSolution= 2 }"
     " { ChampSolution= X S }",
     {{"X", {3, 4}}, {"S", {-1, 4}}}},
    {"Systeme garde", a + constante("Vecteur", "B", "2 3 4") + z + constante("Scalaire", "Un", "1 1") +
                        constante("Scalaire", "Bas", "1 -1") + constante("Scalaire", "Haut", "1 5"),
     "", constante("Vecteur", "S", "2 0 0") + constante("Scalaire", "Ok", "1 -1") +
           constante("Scalaire", "V", "1 -1") + constante("Scalaire", "Ok0", "1 -1"),
     "A B Z Un Z Z Z Z Bas Haut Z", "",
     "{ Type= ISResoutSL } { NbChampParametre= 11 } { ChampParametre= A B Z Un Z Z Z Z Bas Haut Z }"
     " { NbChampSolution= 4 } { ChampSolution= S Ok V Ok0 }",
     {{"S", {-1, 4}}, {"Ok", {1}}, {"V", {-1}}, {"Ok0", {1}}}},
    {"Derivee en temps", constante("Scalaire", "T1", "1 1") + constante("Scalaire", "T2", "1 2") +
                           constante("Vecteur", "U0", "2 3 0") + constante("Vecteur", "U1", "2 2 0") +
                           constante("Vecteur", "U2", "2 1 1"),
     "", constante("Vecteur", "DU", "2 9 9"), "T1 T2 U0 U1 U2", "",
     "{ Type= ISTimeDerivative } { NbChampParametre= 5 } { ChampParametre= T1 T2 U0 U1 U2 } { NbChampSolution= 1 }"
     " { ChampSolution= DU }",
     {{"DU", {0.6, -0.4}}}},
    {"Tenseur symetrique", constante("Tenseur_Sym", "C", "3 1 2 3"), "", constante("Tenseur", "P", "4 0 0 0 0"), "C",
     "",
     "{ Type= ISPartieSymetriqueTenseur } { Dimension= 2 } { NbChampParametre= 1 } { ChampParametre= C }"
     " { NbChampSolution= 1 } { ChampSolution= P }",
     {{"P", {1, 2, 2, 3}}}},
    {"Deviateur", constante("Tenseur", "M", "4 1 7 7 3"), "", constante("Tenseur", "Dev", "4 0 0 0 0") +
       constante("Scalaire", "Tr", "1 0"),
     "M", "",
     "{ Type= ISPartieDeviatorique } { NbChampParametre= 1 } { ChampParametre= M } { NbChampSolution= 2 }"
     " { ChampSolution= Dev Tr }",
     {{"Dev", {-1, 7, 7, 1}}, {"Tr", {4}}}},
    {"Filtre en cosinus", constante("Scalaire", "Dist", "1 0") + constante("Scalaire", "Larg", "1 2"), "",
     constante("Scalaire", "Fi", "1 9"), "Dist Larg", "",
     "{ Type= ISFiltreDistanceEnCosinus } { NbChampParametre= 2 } { ChampParametre= Dist Larg } { NbChampSolution= 1 }"
     " { ChampSolution= Fi }",
     {{"Fi", {std::atan(1.0) / 2}}}},
    {"Troncature", constante("Scalaire", "Borne", "1 2"), "", constante("Vecteur", "W", "2 -3 5"), "Borne", "",
     "{ Type= ISTronque } { NbChampParametre= 1 } { ChampParametre= Borne } { NbChampSolution= 1 } { ChampSolution= W }",
     {{"W", {-2, 2}}}},
    {"Pour VTK", constante("Vecteur", "Q", "2 1e-40 -1e-20") + constante("Scalaire", "Seuil", "1 1e-30"), "",
     constante("Vecteur", "W", "2 9 9"), "Q Seuil", "",
     "{ Type= ISPourVtk } { NbChampParametre= 2 } { ChampParametre= Q Seuil } { NbChampSolution= 1 } { ChampSolution= W }",
     {{"W", {0, -1e-20}}}},
    {"Composantes", constante("Scalaire", "Sept", "1 7") + constante("Scalaire", "Neuf", "1 9"), "",
     constante("Vecteur", "W", "2 0 0"), "Sept Neuf", "",
     "{ Type= ISAffecteComposante } { NbChampParametre= 2 } { Composante= 1 0 } { ChampParametre= Sept Neuf }"
     " { NbChampSolution= 1 } { ChampSolution= W }",
     {{"W", {9, 7}}}},
    // Two candidates 2D normals within pi / 4, then normalised.
    {"Normales multiples", constante("Tenseur", "Cand", "4 1 0 1 0.1") + z + constante("Scalaire", "Deux", "1 2") +
                             constante("Scalaire", "Quatre", "1 4"),
     "", constante("Tenseur", "Dir", "4 0 0 0 0") + constante("Vecteur", "Nor", "2 0 0") +
           constante("Scalaire", "Nb", "1 0"),
     "Cand Z Deux Quatre", "",
     "{ Type= ISNormalesMultiples } { NbChampParametre= 4 } { ChampParametre= Cand Z Deux Quatre }"
     " { NbChampSolution= 3 } { ChampSolution= Dir Nor Nb }",
     {{"Dir", {2, 0.1, 0, 0}}, {"Nor", {1 + std::hypot(1.0, 0.1), 0}}, {"Nb", {1}}}},
    {"Normales normalisees", constante("Tenseur", "Dir", "4 3 4 0 0"), "", constante("Tenseur", "Unit", "4 9 9 9 9"),
     "Dir", "",
     "{ Type= ISNormaliseNormalesMultiples } { NbChampParametre= 1 } { ChampParametre= Dir } { NbChampSolution= 1 }"
     " { ChampSolution= Unit }",
     {{"Unit", {0.6, 0.8, 0, 0}}}},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : table) {
    SCOPED_TRACE(c.nom);
    lanceCas(dossier, cas(dossier, c.constantes, c.modeles, c.propres, c.lues, c.modifiables, c.item), [&] {
      trouveModele("Balayage")->Resoudre();
      for (const auto& [nom, attendu] : c.attendu) {
        const std::vector<double> obtenu = valeursConstantes(nom);
        ASSERT_EQ(obtenu.size(), attendu.size()) << nom;
        for (std::size_t k = 0; k < attendu.size(); ++k) EXPECT_NEAR(obtenu[k], attendu[k], 1e-9) << nom << " " << k;
      }
    });
  }
}

// A local Newton stopped at its iteration limit (here 1 on x^2 - 2 from 1):
// the last iterate stays, and one master line per sweep names the model,
// the limit and the residual; a converged sweep says nothing.
TEST(ItemsPonctuelsEnCas, NewtonLocalALaLimite)
{
  const std::string residu =
    "{ Residu= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= X } }\n"
    "  { Data= " + constante("Scalaire", "R", "1 0") + constante("Scalaire", "G", "1 0") +
    " }\n  { Operation= R =expr X * X - 2 } { Operation= G =expr 2 * X } }\n";
  struct Cas {
    const char* iterMax;
    double x;  // after the sweep
    bool dit;
  } table[] = {{"1", 1.5, true}, {"25", std::sqrt(2.0), false}};
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : table) {
    SCOPED_TRACE(c.iterMax);
    const std::string item = std::string("{ Type= ISNewtonRaphsonLocal } { Modele= Residu } { IterMax= ") + c.iterMax +
                             " } { NbChampParametre= 3 } { ChampParametre= E R G } { NbChampSolution= 1 }"
                             " { ChampSolution= X }";
    lanceCas(dossier, cas(dossier, constante("Scalaire", "E", "1 1e-12"), residu, constante("Scalaire", "X", "1 1"),
                          "E R G", "", item),
             [&] {
               testing::internal::CaptureStdout();
               trouveModele("Balayage")->Resoudre();
               const std::string sortie = testing::internal::GetCapturedStdout();
               EXPECT_NEAR(valeursConstantes("X").at(0), c.x, 1e-9);
               const std::string ligne = std::string("Attention : ISNewtonRaphsonLocal (modele Residu) : ");
               std::size_t n = 0;
               for (std::size_t p = sortie.find(ligne); p != std::string::npos; p = sortie.find(ligne, p + 1)) ++n;
               EXPECT_EQ(n, c.dit && rangEssai() == 0 ? 1u : 0u) << sortie;
               if (n == 1) {
                 EXPECT_NE(sortie.find(" s'arrete"), std::string::npos) << sortie;
                 EXPECT_NE(sortie.find("apres 1 iterations sans converger (plus grand residu 0.25)"),
                           std::string::npos)
                     << sortie;
               }
             });
  }
}

// Node items: imposed values taken from a field (here the coordinates
// themselves) on a geometre and on a range of a field, and positions wrapped
// into a box; ghost copies hold their owners' results.
TEST(ItemsPonctuelsEnCas, NoeudsImposesEtPeriodiques)
{
  enregistreModeleGeometresEssai();
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string geometres =
    "{ Geos= { Type= ModeleGeometresEssai } { Data=\n"
    "  { Geometre= { Type= BoiteEssai } { Nom= gauche } { Data= { Dimension= 2 } { Min= -1 -1 0 } { Max= 2.5 10 0 } } } } }\n";
  const std::string propres = "{ Champ= { Type= P1_Vecteur_Par } { Nom= Codes } { Data= ValeurItem 2 0 0 } }\n"
                              "{ Champ= { Type= P1_Vecteur_Par } { Nom= Valeurs } { Data= ValeurItem 2 0 0 } }\n"
                              "{ Champ= { Type= P1_Scalaire_Par } { Nom= Priorite } { Data= ValeurItem 1 0 } }\n";
  // "gauche" (x <= 2.5, priority 1): codes (1, 0); x in [4, 5] (field 1,
  // priority 2): codes (1, 1); the values are the node's coordinates.
  const std::string ddl =
    "{ Type= ISDDLChamp } { NbChampParametre= 2 } { ChampParametre= Coord Coord } { NbChampSolution= 3 }\n"
    "  { ChampSolution= Codes Valeurs Priorite } { Dimension= 2 }\n"
    "  { ObjetGeometre= { Priorite= 1 } { Degres= 1 0 } { Geometre= gauche } }\n"
    "  { ObjetChamp= { Priorite= 2 } { Min= 4 } { Max= 5 } { Degres= 1 1 } { Champ= 1 } }";
  lanceCas(dossier, cas(dossier, constante("Scalaire", "Rien", "1 0"), geometres, propres, "Coord", "", ddl), [] {
    trouveModele("Balayage")->Resoudre();
    const Champ_Par* coord = champ("Coord");
    const Champ_Par* codes = champ("Codes");
    const Champ_Par* valeurs = champ("Valeurs");
    const Champ_Par* priorite = champ("Priorite");
    for (int i = coord->getIndiceDebut(); i < coord->getNbTotal(); ++i) {
      const double x = coord->getValeur(i, 0), y = coord->getValeur(i, 1);
      std::array<double, 5> attendu = {0, 0, 0, 0, 0};
      if (x >= 4)
        attendu = {1, 1, x, y, 2};
      else if (x <= 2.5)
        attendu = {1, 0, x, y, 1};
      const std::array<double, 5> obtenu = {codes->getValeur(i, 0), codes->getValeur(i, 1), valeurs->getValeur(i, 0),
                                            valeurs->getValeur(i, 1), priorite->getValeur(i, 0)};
      EXPECT_EQ(obtenu, attendu) << "node " << i << " at (" << x << ", " << y << ")";
    }
  });

  // Box of origin (1, 0) and periods (3, 4), mode 2 with shift 1: the first
  // coordinate wraps (x = 1 and x = 4 on the faces stay), the second never
  // leaves [0, 4].
  const std::string boite = constante("Scalaire", "Mode", "1 2") + constante("Vecteur", "Origine", "2 1 0") +
                            constante("Vecteur", "Periodes", "2 3 4") + constante("Scalaire", "Decalage", "1 1");
  lanceCas(dossier,
           cas(dossier, boite, "", "{ Champ= { Type= P1_Vecteur_Par } { Nom= W } { Data= ValeurItem 2 9 9 } }",
               "Coord Mode Origine Periodes Decalage", "",
               "{ Type= ISPeriodique } { NbChampParametre= 5 } { ChampParametre= Coord Mode Origine Periodes Decalage }"
               " { NbChampSolution= 1 } { ChampSolution= W }"),
           [] {
             trouveModele("Balayage")->Resoudre();
             const Champ_Par* coord = champ("Coord");
             const Champ_Par* w = champ("W");
             const double enX[] = {3, 1, 2, 3, 4, 2};
             for (int i = coord->getIndiceDebut(); i < coord->getNbTotal(); ++i) {
               const double x = coord->getValeur(i, 0), y = coord->getValeur(i, 1);
               EXPECT_EQ(w->getValeur(i, 0), enX[static_cast<int>(x)]) << "x = " << x;
               EXPECT_EQ(w->getValeur(i, 1), y) << "y = " << y;
             }
           });
}

// The maximum of t = x + 10 y (one node holds each value) over the nodes
// with 10 t and -10 t as companions, into constant fields, through the
// driver with the last process sweeping nothing (at one process it sweeps
// everything): every process ends with the maximum over the processes that
// swept and the companions of the node that holds it, as one process would,
// and the rank item writes each process's rank.
TEST(ItemsPonctuelsEnCas, MaximumEtRangAvecUnProcessusVide)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string item = (dossier.chemin / "max.kwd").string();
  if (rangEssai() == 0) std::ofstream(item) << "{ I= { Type= ISMaxDunChamp } { NbChampParametre= 3 } }\n";
  MPI_Barrier(communicateur());
  const std::string propres = "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 0 } }\n"
                              "{ Champ= { Type= P1_Scalaire_Par } { Nom= Dix } { Data= ValeurItem 1 0 } }\n"
                              "{ Champ= { Type= P1_Scalaire_Par } { Nom= MoinsDix } { Data= ValeurItem 1 0 } }\n"
                              "{ Champ= { Type= P1_Scalaire_Par } { Nom= Rang } { Data= ValeurItem 1 -1 } }\n" +
                              constante("Scalaire", "M", "1 -1e300") + constante("Scalaire", "C", "1 -1e300") +
                              constante("Scalaire", "D", "1 -1e300");
  const std::string texte =
    cas(dossier, constante("Scalaire", "Rien", "1 0"), "", propres, "Coord", "",
        "{ Type= ISMoi } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } { ChampSolution= Rang }");
  lanceCas(dossier, texte, [&] {
    remplitNoeuds("X", [](const double* p) { return p[0] + 10 * p[1]; });
    remplitNoeuds("Dix", [](const double* p) { return 10 * (p[0] + 10 * p[1]); });
    remplitNoeuds("MoinsDix", [](const double* p) { return -10 * (p[0] + 10 * p[1]); });
    Champ_Par* x = champ("X");
    const int n = nbProcsEssai();
    const bool vide = n > 1 && rangEssai() == n - 1;
    const int debut = x->getIndiceDebut();
    const int fin = vide ? debut : x->getIndiceFin();
    double oracle = -1e300;
    for (int i = debut; i < fin; ++i) oracle = std::max(oracle, x->getValeur(i, 0));
    MPI_Allreduce(MPI_IN_PLACE, &oracle, 1, MPI_DOUBLE, MPI_MAX, communicateur());

    ManagerDeFichier donnees(item);
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("I"));
    std::unique_ptr<nuv::ItemSolveur> maximum(nuv::ItemSolveur::creeItemSolveur(bloc.get()));
    ASSERT_TRUE(maximum);
    SolveurParticulaire driver(maximum.get());
    const std::vector<Champ_Par*> initialisation = {nullptr, nullptr, nullptr};
    const std::vector<int> moyenner = {0, 0, 0};
    driver.setInitialisation(&initialisation, &moyenner);
    driver.setBornes(debut, fin);
    Champ_Par* parametres[] = {x, champ("Dix"), champ("MoinsDix")};
    Champ_Par* solutions[] = {champ("M"), champ("C"), champ("D")};
    driver.setChampsParametre(3, parametres);
    driver.setChampsSolution(3, solutions);
    double temps = 0.0;
    driver.resoudre(temps);
    EXPECT_EQ(valeursConstantes("M"), std::vector<double>{oracle});
    EXPECT_EQ(valeursConstantes("C"), std::vector<double>{10 * oracle});
    EXPECT_EQ(valeursConstantes("D"), std::vector<double>{-10 * oracle});
    if (n == 1) {
      EXPECT_EQ(oracle, 45.0);
    }

    // Ranks: own nodes hold this rank, ghosts another (their owner's).
    trouveModele("Balayage")->Resoudre();
    const Champ_Par* rang = champ("Rang");
    for (int i = rang->getIndiceDebut(); i < rang->getIndiceFin(); ++i) EXPECT_EQ(rang->getValeur(i, 0), rangEssai());
    for (int i = rang->getIndiceFin(); i < rang->getNbTotal(); ++i) {
      EXPECT_NE(rang->getValeur(i, 0), rangEssai());
      EXPECT_GE(rang->getValeur(i, 0), 0);
      EXPECT_LT(rang->getValeur(i, 0), n);
    }
  });
}
