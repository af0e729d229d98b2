// The test, conditional and switch models at every process count, built from
// data files the way a run builds them. Counters advanced by time models show
// which models ran; condition values that differ between processes show
// that every process follows the master's choice.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/ModelesBranchement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double indefini = std::numeric_limits<double>::quiet_NaN();

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

double valeur(const char* nom) { return champ(nom)->getValeur(0, 0); }

void fixe(const char* nom, double v) { *champ(nom)->getAdresseValeur(0, 0) = v; }

int compte(const std::string& texte, const std::string& motif)
{
  int n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

// A time model that adds 1 to the counter N<suffixe> each time it runs.
std::string compteur(const std::string& suffixe)
{
  return "{ V" + suffixe + "= { Type= ModeleTemporel } { Data= { NomTemps= N" + suffixe +
         " } { NomPasDeTemps= Un } }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Un } } { DependanceModifiable= { Champ= N" +
         suffixe + " } } }\n";
}

std::string champsConstants(const std::vector<std::string>& noms)
{
  std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (const std::string& n : noms) texte += " { Champ= { Type= P0C_Scalaire_Par } { Nom= " + n + " } { Data= 1 1 0 } }\n";
  return texte + " } }\n";
}

}  // namespace

// Every operator of the test model on one pair of one-value fields, including
// values that are not numbers, and an operator it does not know (true, with a
// warning from the master).
TEST(ModeleTest, TableDesOperateurs)
{
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier) + champsConstants({"X", "Y"}) +
      "{ Compare= { Type= ModeleTest } { Dependance= { Maillage= Maillage } { Champ= X , Y } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= R } { Taille= 9 } { Data= 1 1 -1 } }\n"
      "          { NbChampSolution= 9 } { ChampSolution= R_0 R_1 R_2 R_3 R_4 R_5 R_6 R_7 R_8 } }\n"
      "  { Test= X == Y , X != Y , X < Y , X <= Y , X > Y , X >= Y , X && Y , X || Y , X =< Y } }\n";
  // Outcomes of == != < <= > >= && || and the unknown one, by hand.
  struct Cas {
    double x, y;
    const char* attendu;
  };
  const Cas table[] = {
      {1, 2, "011100111"},     {2, 2, "100101111"},     {2, 1, "010011111"},
      {0, 0, "100101001"},     {0, 1, "011100011"},     {-0.0, 0, "100101001"},
      {indefini, 1, "011111111"},   {1, indefini, "011111111"},   {0, indefini, "011111011"},
      {indefini, indefini, "011111111"},
  };
  lanceCas(dossier, texte, [&] {
    for (const Cas& c : table) {
      fixe("X", c.x);
      fixe("Y", c.y);
      ::testing::internal::CaptureStdout();
      trouveModele("Compare")->ResoudreSiActif();
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      std::string obtenu;
      for (int k = 0; k < 9; ++k) obtenu += valeur(("R_" + std::to_string(k)).c_str()) == 1.0 ? '1' : '0';
      EXPECT_EQ(obtenu, c.attendu) << "X = " << c.x << ", Y = " << c.y << " on rank " << rangEssai();
      EXPECT_EQ(compte(sortie, "Attention : je ne comprend pas le test =< !!!\n"), rangEssai() == 0 ? 1 : 0);
    }
  });
}

// "==" between a node field and a one-value field holding 5, on a mesh whose
// last process (from 2 processes on) holds one element and owns no node: a
// value that differs at one owned node of one process makes the outcome 0 on
// every process; values at ghost copies do not count, so a process that owns
// nothing has nothing against the test. Three tests and two result fields:
// the third (an unknown operator) is never evaluated.
TEST(ModeleTest, ChampDeNoeudsSurTousLesProcessus)
{
  DossierPartage dossier;
  const int p = nbProcsEssai();
  // Triangle 14 (of square (2, 1)) shares each of its nodes with triangles
  // of the other processes, which are lower ranks and so own them.
  const int isole = 14, nbElements = rectangle().nbLignes();
  std::vector<int> procs(nbElements, 0);
  for (int e = 0, r = 0; e < nbElements; ++e)
    procs[e] = p == 1 ? 0 : e == isole ? p - 1 : static_cast<int>(static_cast<long long>(r++) * (p - 1) / (nbElements - 1));
  const std::string texte =
      blocMaillage(dossier, procs) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= N } { Data= ValeurItem 1 5 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Cinq } { Data= 1 1 5 } } } }\n"
      "{ Compare= { Type= ModeleTest } { Dependance= { Maillage= Maillage } { Champ= N , Cinq } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Egal } { Data= 1 1 -1 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Plus } { Data= 1 1 -1 } }\n"
      "          { NbChampSolution= 2 } { ChampSolution= Egal Plus } }\n"
      "  { Test= N == Cinq , N >= Cinq , N =< Cinq } }\n";
  lanceCas(dossier, texte, [&] {
    Champ_Par* n = champ("N");
    if (p > 1 && rangEssai() == p - 1) {
      EXPECT_EQ(n->getNbLocal(), 0) << "the last process should own no node";
    }
    const int modifie = p > 1 ? p - 2 : 0;
    auto lance = [&](const char* etape) {
      ::testing::internal::CaptureStdout();
      trouveModele("Compare")->ResoudreSiActif();
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(compte(sortie, "je ne comprend pas"), 0) << etape;
      return std::string(valeur("Egal") == 1.0 ? "1" : "0") + (valeur("Plus") == 1.0 ? "1" : "0");
    };
    EXPECT_EQ(lance("uniform"), "11");
    // One owned node of one process below 5.
    if (rangEssai() == modifie) *n->getAdresseValeur(n->getIndiceFin() - 1, 0) = 4.0;
    EXPECT_EQ(lance("one owned node"), "00") << "rank " << rangEssai();
    if (rangEssai() == modifie) *n->getAdresseValeur(n->getIndiceFin() - 1, 0) = 5.0;
    // Every ghost copy and the unused block 0 below 5.
    for (int i = 0; i < n->getNbAvecRecouvrement(); ++i)
      if (i < n->getIndiceDebut() || i >= n->getIndiceFin()) *n->getAdresseValeur(i, 0) = 4.0;
    EXPECT_EQ(lance("ghosts"), "11") << "rank " << rangEssai();
  });
}

// The conditional model: the true list when the condition is not 0 (a value
// that is not a number included) or when there is no condition field, the
// false list otherwise; the master's value decides for every process; the
// models of the sequence list run only when a list names them; a model named
// twice runs twice, after one warning at linking.
TEST(ModeleConditionnel, ListesChoisiesParLeMaitre)
{
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier) + champsConstants({"C", "Na", "Nb"}) +
      "{ Unite= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= 1 1 1 } } } }\n" +
      compteur("a") + compteur("b") +
      "{ Si= { Type= ModeleConditionnel }\n"
      "  { Dependance= { Maillage= Maillage } { ChampCondition= C } { ModeleTrue= Va } { ModeleFalse= Vb } } }\n"
      "{ SiSans= { Type= ModeleConditionnel } { Dependance= { Maillage= Maillage } { ModeleTrue= Va } } }\n"
      "{ SiVide= { Type= ModeleConditionnel } { Dependance= { Maillage= Maillage } { ChampCondition= C } { ModeleTrue= Va } } }\n"
      "{ SiDouble= { Type= ModeleConditionnel }\n"
      "  { Dependance= { Maillage= Maillage } { ChampCondition= C } { ModeleTrue= Va , Va } { ModeleFalse= Vb } } }\n"
      "{ SiSequence= { Type= ModeleConditionnel }\n"
      "  { Dependance= { Maillage= Maillage } { Modele= Vb } { ChampCondition= C } { ModeleTrue= Va } } }\n";
  struct Cas {
    const char* modele;
    double maitre, autres; // the condition on the master and on the other processes
    int na, nb;            // runs of Va and Vb expected
  };
  const Cas table[] = {
      {"Si", 0.0, 0.0, 0, 1},         {"Si", -3.5, -3.5, 1, 0},      {"Si", indefini, indefini, 1, 0},
      {"Si", -0.0, -0.0, 0, 1},       {"Si", 1.0, 0.0, 1, 0},        {"Si", 0.0, 1.0, 0, 1},
      {"SiSans", 0.0, 0.0, 1, 0},     {"SiVide", 0.0, 0.0, 0, 0},    {"SiVide", 2.0, 2.0, 1, 0},
      {"SiDouble", 1.0, 1.0, 2, 0},   {"SiDouble", 0.0, 0.0, 0, 1},  {"SiSequence", 1.0, 1.0, 1, 0},
      {"SiSequence", 0.0, 0.0, 0, 0},
  };
  ::testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [&] {
    for (const Cas& c : table) {
      fixe("C", rangEssai() == 0 ? c.maitre : c.autres);
      fixe("Na", 0.0);
      fixe("Nb", 0.0);
      trouveModele(c.modele)->ResoudreSiActif();
      EXPECT_EQ(valeur("Na"), c.na) << c.modele << " with " << c.maitre << " / " << c.autres << " on rank " << rangEssai();
      EXPECT_EQ(valeur("Nb"), c.nb) << c.modele << " with " << c.maitre << " / " << c.autres << " on rank " << rangEssai();
    }
  });
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(compte(sortie, "Attention : le modele parametre Va existe deja!!!\n"), rangEssai() == 0 ? 1 : 0);
  EXPECT_EQ(compte(sortie, "existe deja"), rangEssai() == 0 ? 1 : 0) << sortie;
}

// The switch model: the keys Modele1, Modele2 and Modele4 of four make a list
// of three (the fourth moves up to third place); the value is truncated; the
// master's value decides for every process.
TEST(ModeleSwitch, ListeResserreeEtValeurTronquee)
{
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier) + champsConstants({"C", "N1", "N2", "N4"}) +
      "{ Unite= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= 1 1 1 } } } }\n" +
      compteur("1") + compteur("2") + compteur("4") +
      "{ Choix= { Type= ModeleSwitch }\n"
      "  { Dependance= { Maillage= Maillage } { ChampCondition= C } { NombreModeles= 4 }\n"
      "                { Modele1= V1 } { Modele2= V2 } { Modele4= V4 } } }\n";
  struct Cas {
    double maitre, autres;
    const char* compteur; // the counter that must have moved
    int indice;
  };
  const Cas table[] = {{1.0, 1.0, "N1", 0}, {1.9, 1.9, "N1", 0}, {2.0, 2.0, "N2", 1}, {3.0, 3.0, "N4", 2},
                       {3.99, 3.99, "N4", 2}, {2.0, 1.0, "N2", 1}, {1.0, 3.0, "N1", 0}};
  ::testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [&] {
    auto* choix = dynamic_cast<ModeleSwitch*>(trouveModele("Choix"));
    ASSERT_NE(choix, nullptr);
    std::vector<std::string> noms;
    for (const Modele* m : choix->donneModelesSwitch()) noms.push_back(m->donneNom());
    EXPECT_EQ(noms, (std::vector<std::string>{"V1", "V2", "V4"}));
    for (const Cas& c : table) {
      fixe("C", rangEssai() == 0 ? c.maitre : c.autres);
      for (const char* n : {"N1", "N2", "N4"}) fixe(n, 0.0);
      choix->ResoudreSiActif();
      EXPECT_EQ(choix->donneIndiceChoisi(), c.indice) << c.maitre << " on rank " << rangEssai();
      for (const char* n : {"N1", "N2", "N4"})
        EXPECT_EQ(valeur(n), std::string(n) == c.compteur ? 1.0 : 0.0)
            << n << " with " << c.maitre << " / " << c.autres << " on rank " << rangEssai();
    }
  });
  // Kept from the original trace, on every process.
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(compte(sortie, "cle Dependance.Modele" + std::to_string(k) + "\n"), 1);
  EXPECT_EQ(compte(sortie, "Dans addModele\n"), 3);
  EXPECT_EQ(compte(sortie, "ModeleSwitch::Resoudre()\n"), 7);
}
