// The arithmetic model at every process count, built from data files: the
// operator table on single values, the P0C operand and the ghost copies after
// an operation, the expansion of field families, the integrals of a level set
// over a rectangle and a box of known measure, the tensor storage round trip,
// expressions, the index and vector sums, and the copy of a mesh into another
// mesh model.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "modeles/arithmetique/ModeleArithmetique.h"
#include "modeles/arithmetique/OperateursArithmetiques.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double nonNombre = std::numeric_limits<double>::quiet_NaN();
const double infini = std::numeric_limits<double>::infinity();

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

// A ModeleConstant "Champs" on the mesh with the given field blocks.
std::string blocChamps(const std::string& maillage, const std::string& champs)
{
  return "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= " + maillage + " } }\n  { Data= " + champs +
         " } }\n";
}

// The arithmetic model "Arith" with its dependences and operations.
std::string blocArith(const std::string& maillage, const std::string& parametres, const std::string& modifiables,
                      const std::vector<std::string>& operations)
{
  std::string texte = "{ Arith= { Type= ModeleArithmetique } { Dependance= { Maillage= " + maillage + " } " +
                      parametres + " }\n  { DependanceModifiable= " + modifiables + " }\n";
  for (const std::string& o : operations) texte += "  { Operation= " + o + " }\n";
  return texte + "}\n";
}

std::string scalaire(const char* type, const std::string& nom, double valeur, int taille = 0)
{
  return std::string("{ Champ= { Type= ") + type + " } { Nom= " + nom + " } " +
         (taille > 0 ? "{ Taille= " + std::to_string(taille) + " } " : "") + "{ Data= ValeurItem 1 " +
         std::to_string(valeur) + " } }\n";
}

void resoudre() { trouveModele("Arith")->Resoudre(); }

// Every entry of the field, own and ghost, against f(i, c).
void verifieToutesEntrees(const Champ_Par& c, const std::function<double(int, int)>& attendu, const char* quoi)
{
  for (int i = c.getIndiceDebut(); i < c.getNbTotal(); ++i)
    for (int k = 0; k < c.getNbComposantes(); ++k)
      ASSERT_EQ(c.getValeur(i, k), attendu(i, k)) << quoi << " entity " << i << " component " << k << " (own up to "
                                                  << c.getIndiceFin() << ") rank " << rangEssai();
}

} // namespace

// The entity-by-entity and value-by-value operators on one value each, with
// the NaN, signed-zero, truncation and tolerance rows.
TEST(ModeleArithmetique, TableDesOperateurs)
{
  struct Cas {
    const char* operateur;
    double t, s, attendu;
  };
  const Cas cas[] = {
    {"=", 1, 2, 2}, {"+=", 1, 2, 3}, {"-=", 1, 2, -1}, {"*=", 3, 2, 6},
    {"/=", 3, 2, 1.5}, {"/=", 3, 0, 3}, {"/=", 3, -0.0, 3},
    {"**=", 2, 3, 8}, {"**=", 0, -1, 0}, {"**=", -0.0, 2, 0}, {"**=", 4, 0.5, 2},
    {"EXP", 5, 0, 1}, {"EXP", 5, 1, std::exp(1.0)},
    {"OU", 0, 0, 0}, {"OU", 0, 2, 1}, {"OU", -0.0, 0, 0}, {"ET", 1, 0, 0}, {"ET", 1, nonNombre, 1}, {"ET", 2, 3, 1},
    {"NON", 5, 0, 1}, {"NON", 5, -0.0, 1}, {"NON", 5, 3, 0}, {"NON", 5, nonNombre, 0},
    {"<", 5, 3, 3}, {"<", 5, 7, 5}, {"<", 5, nonNombre, 5}, {"<", nonNombre, 3, nonNombre},
    {">", 5, 7, 7}, {">", 5, 3, 5}, {">", 5, nonNombre, 5}, {">", nonNombre, 3, nonNombre},
    {"abs", 0, -2, 2}, {"abs", 0, 2, 2}, {"abs", 0, -0.0, 0.0}, {"abs", 0, 0.0, -0.0},
    {"abs=", 0, -2, 2}, {"abs=", 0, -0.0, 0.0},
    // Truncation toward zero to 32 bits; a NaN, a value out of range or a
    // divisor truncating to 0 leaves T.
    {"%=", 7.9, -3.2, 1}, {"%=", 7.9, 0.5, 7.9}, {"%=", -7, 3, -1}, {"%=", 7, nonNombre, 7}, {"%=", nonNombre, 3, nonNombre},
    {"%=", 3e10, 7, 3e10}, {"%=", 5, 3e10, 5}, {"%=", -2147483648.0, -1, 0}, {"%=", 2147483647.5, 10, 7},
    {"int", 0, -2.7, -2}, {"int", 0, 2.7, 2}, {"int", 9, nonNombre, 9}, {"int", 9, 1e10, 9}, {"int", 9, -2147483648.9, -2147483648.0},
    {"floor", 0, -2.7, -3}, {"PartieEntiere=", 0, -2.7, -3}, {"Ent", 0, -2.7, -3}, {"Ent", 0, 2.7, 2},
    {"==", 2, 2, 1}, {"==", 2, 3, 0}, {"==", -0.0, 0.0, 1}, {"==", nonNombre, nonNombre, 0},
    {"!=", 2, 2, 0}, {"!=", 2, nonNombre, 1},
    {"<?", 1, 2, 1}, {"<?", 2, 2, 0}, {"<?", nonNombre, 2, 0}, {"<=?", 2, 2, 1}, {"<=?", 2, nonNombre, 0},
    {">?", 3, 2, 1}, {">?", 2, 2, 0}, {">=?", 2, 2, 1}, {">=?", 2, nonNombre, 0},
    // The remainder within 1e-7 of the divisor or of 0 is 0.
    {"ModuloReel", 0.3, 0.1, 0}, {"ModuloReel", -0.5, 2, 1.5}, {"ModuloReel", 7.5, 2, 1.5},
    {"ModuloReel", 1 - 5e-8, 1, 0}, {"ModuloReel", 1e-8, 1, 0},
    // The library's values, infinities and NaN included.
    {"log=", 0, -1, nonNombre}, {"log=", 0, 0, -infini}, {"log10=", 0, 100, 2},
    {"Cos", 0, 0, 1}, {"Sin", 0, 0, 0}, {"aTan", 0, 1, std::atan(1.0)}, {"Tanh", 0, 1, std::tanh(1.0)},
    {"aTanh", 0, 0.5, std::atanh(0.5)}, {"aTanh", 0, 1, infini}, {"aTanh", 0, 2, nonNombre},
    // Raw positions.
    {"=min", 5, 3, 3}, {"=min", 5, 7, 5}, {"=min", 5, nonNombre, nonNombre},
    {"=max", 5, 7, 7}, {"=max", 5, 3, 5}, {"=max", 5, nonNombre, nonNombre},
    {"=normalisation[0_1]", 9, -1, 0}, {"=normalisation[0_1]", 9, 2, 1}, {"=normalisation[0_1]", 9, 0.25, 0.25},
  };
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillage(dossier) + blocChamps("Maillage", scalaire("P0C_Scalaire_Par", "T", 0) + scalaire("P0C_Scalaire_Par", "S", 0));
  lanceCas(dossier, texte, [&] {
    Champ_Par& T = *champ("T");
    Champ_Par& S = *champ("S");
    for (const Cas& c : cas) {
      *T.getAdresseValeur(0, 0) = c.t;
      *S.getAdresseValeur(0, 0) = c.s;
      const std::string o = c.operateur;
      ASSERT_TRUE(arithmetique::estElementaire(o) != arithmetique::estBrut(o)) << o;
      if (arithmetique::estElementaire(o))
        ASSERT_TRUE(arithmetique::appliqueElementaire(o, T, S)) << o;
      else
        ASSERT_TRUE(arithmetique::appliqueBrut(o, T, S)) << o;
      const double v = T.getValeur(0, 0);
      if (std::isnan(c.attendu))
        EXPECT_TRUE(std::isnan(v)) << c.t << " " << o << " " << c.s << " = " << v;
      else
        EXPECT_TRUE(v == c.attendu && std::signbit(v) == std::signbit(c.attendu))
          << c.t << " " << o << " " << c.s << " = " << v << ", expected " << c.attendu;
    }
    EXPECT_FALSE(arithmetique::appliqueElementaire("+ =", T, S));
    EXPECT_FALSE(arithmetique::estElementaire("abs =") || arithmetique::estBrut("=Min"));
  });
}

// A constant operand applies to every own entity and component; the ghosts
// then hold their owners' values, for node and element fields.
TEST(ModeleArithmetique, OperandeConstanteEtRecouvrement)
{
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillage(dossier) +
    blocChamps("Maillage", scalaire("P0C_Scalaire_Par", "C", 2) +
                             "{ Champ= { Type= P1_Vecteur_Par } { Nom= V } { Data= ValeurItem 2 1 1 } }\n"
                             "{ Champ= { Type= P1_Vecteur_Par } { Nom= X } { Data= ValeurItem 2 0 0 } }\n" +
                             scalaire("P0_Scalaire_Par", "E", 1)) +
    blocArith("Maillage", "{ Champ= C } { Champ= Coord }", "{ Champ= V } { Champ= X } { Champ= E }",
              {"V += C", "X = Coord", "X += C", "E *= C", "E -= C"});
  lanceCas(dossier, texte, [] {
    // Values a ghost update would not bring: they must be overwritten.
    for (const char* nom : {"V", "X", "E"}) {
      Champ_Par& c = *champ(nom);
      for (int i = c.getIndiceFin(); i < c.getNbTotal(); ++i)
        for (int k = 0; k < c.getNbComposantes(); ++k) *c.getAdresseValeur(i, k) = -99;
    }
    resoudre();
    const Champ_Par& coord = *champ("Coord");
    verifieToutesEntrees(*champ("V"), [](int, int) { return 3.0; }, "V");
    verifieToutesEntrees(*champ("X"), [&](int i, int k) { return coord.getValeur(i, k) + 2; }, "X");
    verifieToutesEntrees(*champ("E"), [](int, int) { return 0.0; }, "E");
  });
}

// A name without field of its own stands for its family: a family operand
// meets the target once per member, in order; a family target takes the
// operand in every member; two families go pair by pair.
TEST(ModeleArithmetique, FamillesDeChamps)
{
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillage(dossier) +
    blocChamps("Maillage", scalaire("P0C_Scalaire_Par", "T", 10) + scalaire("P0C_Scalaire_Par", "R", 0) +
                             scalaire("P0C_Scalaire_Par", "S", 0, 3) + scalaire("P1_Scalaire_Par", "U", 1, 2) +
                             scalaire("P1_Scalaire_Par", "W", 0, 2) + scalaire("P0C_Scalaire_Par", "C", 5)) +
    blocArith("Maillage", "{ Champ= S } { Champ= W } { Champ= C }", "{ Champ= T } { Champ= R } { Champ= U }",
              {"T += S", "R = S", "U += W", "U *= C"});
  lanceCas(dossier, texte, [] {
    for (int k = 0; k < 3; ++k) *champ(("S_" + std::to_string(k)).c_str())->getAdresseValeur(0, 0) = k + 1;
    for (int k = 0; k < 2; ++k) champ(("W_" + std::to_string(k)).c_str())->initialise(10 * (k + 1));
    resoudre();
    EXPECT_EQ(champ("T")->getValeur(0, 0), 16.0);
    EXPECT_EQ(champ("R")->getValeur(0, 0), 3.0);
    verifieToutesEntrees(*champ("U_0"), [](int, int) { return 55.0; }, "U_0");
    verifieToutesEntrees(*champ("U_1"), [](int, int) { return 105.0; }, "U_1");
    const auto* arith = dynamic_cast<const ModeleArithmetique*>(trouveModele("Arith"));
    ASSERT_TRUE(arith);
    std::vector<std::string> lues;
    for (const auto& o : arith->donneOperationsChamps()) lues.push_back(o.cible + " " + o.operateur + " " + o.operande);
    EXPECT_EQ(lues, (std::vector<std::string>{"T += S_0", "T += S_1", "T += S_2", "R = S_0", "R = S_1", "R = S_2",
                                             "U_0 += W_0", "U_1 += W_1", "U_0 *= C", "U_1 *= C"}));
  });
}

// FindVolume and FindSurface on the rectangle [0, 5] x [0, 4] (mesh read in
// slices) and the box [0, 3] x [0, 2] x [0, 2] (read whole and spread): a
// level set of 1 everywhere gives the measure and the boundary's, a
// negative one 0. Both meshes map onto themselves by the symmetry through
// their centre, which turns the sign of x - xc into its opposite: an element
// or face and its image add up to their measure, so that sign gives half of
// each (no node lies at xc). The level set's ghost values are stale before the run. Every
// process holds the same totals.
TEST(ModeleArithmetique, MesuresDUneLevelSet)
{
  struct Cas {
    bool boite;
    double valeur;  // the level set: valeur, or the sign of x - the centre's x when 0
    double volume, surface;
  };
  const Cas cas[] = {
    {false, 1, 20, 18}, {false, -1, 0, 0}, {false, 0, 10, 9},
    {true, 1, 12, 32}, {true, -2, 0, 0}, {true, 0, 6, 16},
  };
  DossierPartage dossier;
  Bavard silence;
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.boite ? "boite" : "rectangle") + " " + std::to_string(c.valeur));
    const std::string maillage = c.boite ? "Boite" : "Maillage";
    const std::string coord = c.boite ? "CoordBoite" : "Coord";
    const std::string texte =
      (c.boite ? blocMaillageTexte(dossier, generateur::boiteTetraedres(3, 2, 2, false), "Boite") : blocMaillage(dossier)) +
      blocChamps(maillage, scalaire("P1_Scalaire_Par", "Phi", 0) + scalaire("P0C_Scalaire_Par", "V", -1) +
                             scalaire("P0C_Scalaire_Par", "A", -1)) +
      blocArith(maillage, "{ Champ= Phi }", "{ Champ= V } { Champ= A }", {"V FindVolume Phi", "A FindSurface Phi"});
    lanceCas(dossier, texte, [&] {
      Champ_Par& phi = *champ("Phi");
      const Champ_Par& x = *champ(coord.c_str());
      const double centre = c.boite ? 1.5 : 2.5;
      for (int i = phi.getIndiceDebut(); i < phi.getIndiceFin(); ++i)
        *phi.getAdresseValeur(i, 0) = c.valeur != 0 ? c.valeur : (x.getValeur(i, 0) > centre ? 1 : -1);
      for (int i = phi.getIndiceFin(); i < phi.getNbTotal(); ++i) *phi.getAdresseValeur(i, 0) = 1e6;
      resoudre();
      EXPECT_NEAR(champ("V")->getValeur(0, 0), c.volume, 1e-12) << "rank " << rangEssai();
      EXPECT_NEAR(champ("A")->getValeur(0, 0), c.surface, 1e-12) << "rank " << rangEssai();
    });
  }
}

// "=Sym" keeps the upper triangle row by row, "=DeSym" rebuilds the full
// tensor from it, in 2D and 3D, on every element and its ghost copies.
TEST(ModeleArithmetique, TenseursSymetriques)
{
  struct Cas {
    bool boite;
    std::vector<double> plein, symetrique, reconstruit;
  };
  const Cas cas[] = {
    {false, {1, 2, 3, 4}, {1, 2, 4}, {1, 2, 2, 4}},
    {true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 5, 6, 9}, {1, 2, 3, 2, 5, 6, 3, 6, 9}},
  };
  DossierPartage dossier;
  Bavard silence;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.boite ? "3D" : "2D");
    const std::string maillage = c.boite ? "Boite" : "Maillage";
    auto valeurs = [](const std::vector<double>& v) {
      std::string t = "ValeurItem " + std::to_string(v.size());
      for (double x : v) t += " " + std::to_string(x);
      return t;
    };
    std::vector<double> zeros(c.symetrique.size(), 0.0), zerosPleins(c.plein.size(), 0.0);
    const std::string texte =
      (c.boite ? blocMaillageTexte(dossier, generateur::boiteTetraedres(2, 1, 1, false), "Boite") : blocMaillage(dossier)) +
      blocChamps(maillage, "{ Champ= { Type= P0_Tenseur_Par } { Nom= A } { Data= " + valeurs(c.plein) + " } }\n"
                           "{ Champ= { Type= P0_Tenseur_Sym_Par } { Nom= B } { Data= " + valeurs(zeros) + " } }\n"
                           "{ Champ= { Type= P0_Tenseur_Par } { Nom= C } { Data= " + valeurs(zerosPleins) + " } }\n") +
      blocArith(maillage, "{ Champ= A }", "{ Champ= B } { Champ= C }", {"B =Sym A", "C =DeSym B"});
    lanceCas(dossier, texte, [&] {
      resoudre();
      // The volume elements and their ghost copies (the appended boundary
      // faces are the field classes' own business).
      const auto* m = dynamic_cast<ModeleMaillage*>(trouveModele(maillage.c_str()));
      const int volumes = m->donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux();
      for (const auto& [nom, attendu] : {std::pair{"B", &c.symetrique}, std::pair{"C", &c.reconstruit}}) {
        const Champ_Par& f = *champ(nom);
        for (int i = 0; i < f.getNbTotal(); ++i)
          for (int k = 0; k < f.getNbComposantes() && (i < volumes || i >= f.getIndiceFin()); ++k)
            ASSERT_EQ(f.getValeur(i, k), (*attendu)[k]) << nom << " entity " << i << " component " << k << " rank "
                                                        << rangEssai();
      }
    });
  }
}

// "=expr" binds its variables in the order they occur, a repeated name
// reading its field again; "=Index" numbers the own entities from 0 (from -1
// for elements); "sumvec=" adds the components at every run.
TEST(ModeleArithmetique, ExpressionsIndexEtSommes)
{
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillage(dossier) +
    blocChamps("Maillage", scalaire("P1_Scalaire_Par", "a", 0) + scalaire("P1_Scalaire_Par", "b", 0) +
                             scalaire("P0C_Scalaire_Par", "c", 1) + scalaire("P1_Scalaire_Par", "T", 0) +
                             scalaire("P1_Scalaire_Par", "D", 0) + scalaire("P1_Scalaire_Par", "N", -5) +
                             scalaire("P0_Scalaire_Par", "E", -5) + scalaire("P0C_Scalaire_Par", "Somme", 1) +
                             "{ Champ= { Type= P0C_Vecteur_Par } { Nom= Vec } { Data= 1 2 2 4 } }\n") +
    blocArith("Maillage", "{ Champ= a } { Champ= b } { Champ= c } { Champ= Vec }",
              "{ Champ= T } { Champ= D } { Champ= N } { Champ= E } { Champ= Somme }",
              {"T =expr max(a, b) * 2 - c", "D =expr a*a + b/ (c+1)", "N =Index N", "E =Index E",
               "Somme sumvec= Vec"});
  lanceCas(dossier, texte, [] {
    const Champ_Par& coord = *champ("Coord");
    for (const char* nom : {"a", "b"}) {
      Champ_Par& f = *champ(nom);
      const int k = nom[0] == 'a' ? 0 : 1;
      for (int i = f.getIndiceDebut(); i < f.getIndiceFin(); ++i) *f.getAdresseValeur(i, 0) = coord.getValeur(i, k);
      f.miseAJourRecouvrement();
    }
    resoudre();
    verifieToutesEntrees(*champ("T"), [&](int i, int) {
      return std::max(coord.getValeur(i, 0), coord.getValeur(i, 1)) * 2 - 1;
    }, "T");
    verifieToutesEntrees(*champ("D"), [&](int i, int) {
      return coord.getValeur(i, 0) * coord.getValeur(i, 0) + coord.getValeur(i, 1) / 2;
    }, "D");
    const Champ_Par& N = *champ("N");
    for (int i = N.getIndiceDebut(); i < N.getIndiceFin(); ++i) EXPECT_EQ(N.getValeur(i, 0), i - 1);
    const Champ_Par& E = *champ("E");
    for (int i = E.getIndiceDebut(); i < E.getIndiceFin(); ++i) EXPECT_EQ(E.getValeur(i, 0), i - 1);
    EXPECT_EQ(champ("Somme")->getValeur(0, 0), 7.0);
    resoudre();
    EXPECT_EQ(champ("Somme")->getValeur(0, 0), 13.0);
  });
}

// "=P1toP0C" packs a node field of a mesh held by one process into the
// components of one value: node k into component k - 1.
TEST(ModeleArithmetique, NoeudsVersUneValeur)
{
  if (nbProcsEssai() != 1) GTEST_SKIP() << "the mesh must be held by one process";
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillageTexte(dossier, generateur::rectangleTriangles(1, 1, false), "Carre") +
    blocChamps("Carre", scalaire("P1_Scalaire_Par", "N", 0) +
                          "{ Champ= { Type= P0C_Tenseur_Par } { Nom= P } { Data= 1 4 0 0 0 0 } }\n") +
    blocArith("Carre", "{ Champ= CoordCarre }", "{ Champ= N } { Champ= P }", {"N = CoordCarre", "P =P1toP0C N"});
  lanceCas(dossier, texte, [] {
    resoudre();
    const Champ_Par& x = *champ("CoordCarre");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(champ("P")->getValeur(0, k - 1), x.getValeur(k, 0)) << "node " << k;
  });
}

// "=" between two mesh models, listed after a field operation, runs first:
// the target model takes a copy of the source's mesh in the same
// distribution, its dependents' fields are made again with zeros on it
// (constant fields keep their value) and its mesh fields are filled again.
// Another operator between mesh models is only a warning.
TEST(ModeleArithmetique, CopieDeMaillage)
{
  DossierPartage dossier;
  Bavard silence;
  const std::string texte =
    blocMaillage(dossier) + blocMaillageTexte(dossier, generateur::rectangleTriangles(1, 1, false), "Copie") +
    "{ SurCopie= { Type= ModeleConstant } { Dependance= { Maillage= Copie } }\n"
    "  { Data= " + scalaire("P1_Scalaire_Par", "F", 7) + scalaire("P0_Scalaire_Par", "G", 7) +
    scalaire("P0C_Scalaire_Par", "K", 5) + " } }\n" +
    blocArith("Maillage", "{ Champ= K }", "{ Champ= F } { Champ= G }", {"F += K", "Copie = Maillage", "G += K", "Copie += Maillage"});
  lanceCas(dossier, texte, [] {
    resoudre();
    const auto* source = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
    const auto* cible = dynamic_cast<ModeleMaillage*>(trouveModele("Copie"));
    ASSERT_TRUE(source && cible);
    const KvPartitionnement::MaillageT& ms = *source->donnePartitionnementPropre()->donneMaillage();
    const KvPartitionnement::MaillageT& mc = *cible->donnePartitionnementPropre()->donneMaillage();
    EXPECT_NE(&ms, &mc);
    EXPECT_EQ(mc.donneNbNoeuds(), ms.donneNbNoeuds());
    EXPECT_EQ(mc.nbElementsLocaux(), ms.nbElementsLocaux());
    EXPECT_EQ(mc.donneNbEntites(KvPartitionnement::ELEMENTS), ms.donneNbEntites(KvPartitionnement::ELEMENTS));
    EXPECT_EQ(mc.nbNoeudsRecouvrement(), ms.nbNoeudsRecouvrement());
    const Champ_Par& coord = *champ("Coord");
    verifieToutesEntrees(*champ("CoordCopie"), [&](int i, int k) { return coord.getValeur(i, k); }, "CoordCopie");
    const Champ_Par& bord = *champ("Noeuds");
    verifieToutesEntrees(*champ("NoeudsCopie"), [&](int i, int) { return bord.getValeur(i, 0); }, "NoeudsCopie");
    // F was made again before "F += K" ran; G after the copy.
    EXPECT_EQ(champ("F")->getIndiceFin(), ms.donneNbNoeuds() + 1);
    verifieToutesEntrees(*champ("F"), [](int, int) { return 5.0; }, "F");
    EXPECT_EQ(champ("G")->getIndiceFin(), ms.donneNbEntites(KvPartitionnement::ELEMENTS));
    verifieToutesEntrees(*champ("G"), [](int, int) { return 5.0; }, "G");
    EXPECT_EQ(champ("K")->getValeur(0, 0), 5.0);
    // The copy keeps the source's own nodes: the global count is the same.
    int noeuds = mc.donneNbNoeuds();
    MPI_Allreduce(MPI_IN_PLACE, &noeuds, 1, MPI_INT, MPI_SUM, communicateur());
    EXPECT_EQ(noeuds, 30);
  });
}
