// Tabulated functions: the factory and its registration order, evaluation
// of the three classes (interpolation, held ends, values that are not
// numbers), write/read round trips, refused tables, and the creation of a
// function from a key of a data file (also one held in an included file).
#include "OutilsDonnees.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"

#include <unistd.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class FonctionTest : public TestDonnees {};

std::unique_ptr<Fonction> lue(const std::string& texte)
{
  std::istringstream flux(texte);
  std::string nom;
  flux >> nom;
  std::unique_ptr<Fonction> f(Fonction::creeFonction(nom));
  if (!f) return f;
  flux.seekg(0);
  EXPECT_GT(f->lire(flux), 0) << texte << " : " << f->donneMotifRefus();
  return f;
}

std::vector<double> tout(const Fonction& f, double x, int n)
{
  std::vector<double> v(n, -7.0);
  f.evalueTout(x, v.data());
  return v;
}

} // namespace

// The three classes registered once each, the multi-column table first: the
// factory asks them in that order and each one answers its own name only.
TEST(Fonction, FabriqueDansLOrdreDEnregistrement)
{
  ASSERT_EQ(listeFonctions().nombre(), 3);
  const char* noms[] = {"CourbeTabuleeMulti", "CourbeTabN", "CourbeTabulee"};
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<Fonction> f(listeFonctions()[i]->creeSiNom(noms[i]));
    EXPECT_TRUE(f) << noms[i];
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      EXPECT_EQ(listeFonctions()[i]->creeSiNom(noms[j]), nullptr) << noms[i] << " / " << noms[j];
    }
  }
  std::unique_ptr<Fonction> a(Fonction::creeFonction("CourbeTabulee"));
  std::unique_ptr<Fonction> b(Fonction::creeFonction("CourbeTabN"));
  std::unique_ptr<Fonction> c(Fonction::creeFonction("CourbeTabuleeMulti"));
  EXPECT_TRUE(dynamic_cast<CourbeTabulee*>(a.get()));
  EXPECT_TRUE(dynamic_cast<CourbeTabN*>(b.get()));
  EXPECT_TRUE(dynamic_cast<CourbeTabuleeMulti*>(c.get()));
  for (const char* autre : {"courbetabulee", "CourbeTabule", "CourbeTabuleeMultiple", ""})
    EXPECT_EQ(Fonction::creeFonction(autre), nullptr) << autre;

  // One registration line each, in that order.
  std::vector<std::string> lignes;
  std::istringstream listing(listingEnregistrement);
  for (std::string l; std::getline(listing, l);)
    if (l.rfind("Fonction : ", 0) == 0) lignes.push_back(l);
  EXPECT_EQ(lignes, (std::vector<std::string>{"Fonction : CourbeTabuleeMulti", "Fonction : CourbeTabN",
                                              "Fonction : CourbeTabulee"}));
  // Interleaved with the items' lines at their places.
  std::size_t position = 0;
  for (const char* ligne :
       {"ItemSolveur : ISCourbureEllipse", "Fonction : CourbeTabuleeMulti", "ItemSolveur : ISDiracCos",
        "ItemSolveur : ISFulcher", "Fonction : CourbeTabN", "ItemSolveur : ISMelangeCorpsSolides",
        "ItemSolveur : ISFiltreGeometrique", "Fonction : CourbeTabulee"}) {
    const std::size_t p = listingEnregistrement.find(std::string(ligne) + "\n", position);
    ASSERT_NE(p, std::string::npos) << ligne;
    position = p + 1;
  }
}

TEST(Fonction, Evaluation)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    const char* table;
    double x;
    std::vector<double> attendu; // evalue() for CourbeTabulee, else evalueTout()
  };
  const char* courbe = "CourbeTabulee 3 0 1 1 3 2 2";
  const char* vecteur = "CourbeTabN 3 2 0 1 10 1 3 30 2 2 20";
  const char* multi = "CourbeTabuleeMulti 3 1 2 0 1 10 1 3 30 2 2 20";
  const Cas cas[] = {
    {courbe, -5, {1}}, {courbe, 0, {1}}, {courbe, 0.5, {2}}, {courbe, 1, {3}}, {courbe, 1.5, {2.5}},
    {courbe, 2, {2}}, {courbe, 10, {2}}, {courbe, nan, {nan}},
    // One point: its value everywhere.
    {"CourbeTabulee 1 4 9", -1, {9}}, {"CourbeTabulee 1 4 9", 8, {9}},
    // Equal neighbours make a step: the right value from the abscissa on.
    {"CourbeTabulee 3 0 0 1 5 1 7", 1, {7}}, {"CourbeTabulee 3 0 0 1 5 1 7", 0.5, {2.5}},
    // Both components with the same weights.
    {vecteur, -1, {1, 10}}, {vecteur, 0.25, {1.5, 15}}, {vecteur, 1.5, {2.5, 25}}, {vecteur, 3, {2, 20}},
    {vecteur, nan, {nan, nan}},
    // The multi-column table along its single input column.
    {multi, 1, {3, 30}}, {multi, 1.5, {2.5, 25}}, {multi, 9, {2, 20}},
    {"CourbeTabuleeMulti 1 1 2 5 1 2", 0, {1, 2}}, {"CourbeTabuleeMulti 2 0 1 4 5", 3, {4}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.table) + " at " + std::to_string(c.x));
    std::unique_ptr<Fonction> f = lue(c.table);
    ASSERT_TRUE(f);
    const std::vector<double> obtenu =
      dynamic_cast<CourbeTabulee*>(f.get()) ? std::vector<double>{f->evalue(c.x)} : tout(*f, c.x, c.attendu.size());
    ASSERT_EQ(obtenu.size(), c.attendu.size());
    for (std::size_t j = 0; j < obtenu.size(); ++j) {
      if (std::isnan(c.attendu[j]))
        EXPECT_TRUE(std::isnan(obtenu[j])) << j;
      else
        EXPECT_DOUBLE_EQ(obtenu[j], c.attendu[j]) << j;
    }
  }
  // The single value of a vector curve or table is 0; a scalar curve writes
  // nothing for all values.
  EXPECT_EQ(lue(vecteur)->evalue(0.5), 0.0);
  EXPECT_EQ(lue(multi)->evalue(0.5), 0.0);
  EXPECT_EQ(tout(*lue(courbe), 0.5, 1), std::vector<double>{-7.0});
}

TEST(Fonction, Accesseurs)
{
  struct Cas {
    const char* table;
    int points, entrees, sorties, colonnes;
  };
  const Cas cas[] = {
    {"CourbeTabulee 3 0 1 1 3 2 2", 3, 3, 3, 1},
    {"CourbeTabN 2 3 0 1 2 3 1 4 5 6", 2, 2, 2, 3},
    {"CourbeTabuleeMulti 2 2 3 0 1 7 8 9 1 1 4 5 6", 2, 2, 3, 5},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<Fonction> f = lue(c.table);
    EXPECT_EQ(f->donneNbPoints(), c.points) << c.table;
    EXPECT_EQ(f->donneNbEntrees(), c.entrees) << c.table;
    EXPECT_EQ(f->donneNbSorties(), c.sorties) << c.table;
    EXPECT_EQ(f->donneNbColonnes(), c.colonnes) << c.table;
  }
  std::unique_ptr<Fonction> m = lue("CourbeTabuleeMulti 2 2 3 0 1 7 8 9 1 1 4 5 6");
  auto* t = dynamic_cast<CourbeTabuleeMulti*>(m.get());
  EXPECT_EQ(t->valeurX(1, 0), 1);
  EXPECT_EQ(t->valeurY(1, 2), 6);
  EXPECT_EQ(m->donneAbscisse(3), 1); // flat: row 1, input 1
  EXPECT_EQ(m->donneValeur(2), 9);
  // Filled by program instead of read.
  CourbeTabuleeMulti programme;
  programme.fixeNbLignes(2);
  programme.fixeNbColonnesX(1);
  programme.fixeNbColonnesY(2);
  programme.alloue();
  EXPECT_EQ(programme.fixeValeurX(1, 4.0), 1);
  programme.fixeValeurY(1, 1, 8.0);
  EXPECT_EQ(tout(programme, 1.0, 2), (std::vector<double>{0, 2}));
  std::unique_ptr<Fonction> n = lue("CourbeTabN 2 3 0 1 2 3 1 4 5 6");
  EXPECT_EQ(dynamic_cast<CourbeTabN*>(n.get())->donneValeurLigne(1, 2), 6);
  EXPECT_EQ(n->donneValeur(4), 5);
}

// What ecrire() writes, lire() reads back: same sizes, same values (all
// digits kept), also with different input and value column counts.
TEST(Fonction, EcritureRelue)
{
  const char* tables[] = {
    "CourbeTabulee 3 -1.5 0.1 0 3.25e-7 2.75 1e300",
    "CourbeTabulee 1 0 0.3333333333333333",
    "CourbeTabN 2 3 0 0.1 0.2 0.3 1 -4 5e-20 6",
    "CourbeTabuleeMulti 3 2 1 0 0.1 7 0 0.2 8 1 0.1 9",
    "CourbeTabuleeMulti 2 1 3 0 1 2 3 0.7 4 5 6",
  };
  for (const char* texte : tables) {
    SCOPED_TRACE(texte);
    std::unique_ptr<Fonction> f = lue(texte);
    std::ostringstream ecrit;
    ecrit << std::setprecision(17);
    EXPECT_EQ(f->ecrire(ecrit), f->donneNbPoints());
    std::unique_ptr<Fonction> g = lue(ecrit.str());
    ASSERT_TRUE(g);
    EXPECT_EQ(typeid(*g), typeid(*f));
    EXPECT_EQ(g->donneNbPoints(), f->donneNbPoints());
    EXPECT_EQ(g->donneNbEntrees(), f->donneNbEntrees());
    EXPECT_EQ(g->donneNbSorties(), f->donneNbSorties());
    EXPECT_EQ(g->donneNbColonnes(), f->donneNbColonnes());
    // Inputs per row are the point count for the curves, not a count of
    // values: the values compared come from the text's own sizes.
    const bool multi = dynamic_cast<CourbeTabuleeMulti*>(f.get()) != nullptr;
    const int nx = multi ? f->donneNbEntrees() : 1;
    const int ny = multi ? f->donneNbSorties() : f->donneNbColonnes();
    for (int i = 0; i < f->donneNbPoints() * nx; ++i) EXPECT_EQ(g->donneAbscisse(i), f->donneAbscisse(i)) << i;
    for (int i = 0; i < f->donneNbPoints() * ny; ++i) EXPECT_EQ(g->donneValeur(i), f->donneValeur(i)) << i;
    std::ostringstream reecrit;
    reecrit << std::setprecision(17);
    g->ecrire(reecrit);
    EXPECT_EQ(reecrit.str(), ecrit.str());
  }
  // The layout of each class.
  std::ostringstream a, b, c;
  lue("CourbeTabulee 2 0 1 10 2")->ecrire(a);
  lue("CourbeTabN 1 2 0 1 2")->ecrire(b);
  lue("CourbeTabuleeMulti 1 2 1 0 1 2")->ecrire(c);
  EXPECT_EQ(a.str(), "CourbeTabulee 2\n0 1\n10 2\n");
  EXPECT_EQ(b.str(), "CourbeTabN 1 2\n0\t1\t2\n");
  EXPECT_EQ(c.str(), "CourbeTabuleeMulti 1 2 1\n\t0\t1\t2\n");
}

// A table the class cannot hold is refused, the object left empty, with
// the reason; a count far larger than the text allocates nothing for it.
TEST(Fonction, TablesRefusees)
{
  struct Cas {
    const char* table;
    const char* motif;
  };
  const Cas cas[] = {
    {"CourbeTabulee", "nombre de points absent"},
    {"CourbeTabulee 0", "nombre de points 0"},
    {"CourbeTabulee -3 0 1", "nombre de points -3"},
    {"CourbeTabulee 3 0 1 1 3 2", "ligne 3 sur 3"},
    {"CourbeTabulee 2 0 1 x 3", "ligne 2 sur 2"},
    {"CourbeTabulee 1000000000 0 1 1 3", "ligne 3 sur 1000000000"},
    {"CourbeTabulee 3 0 1 2 3 1 2", "abscisse 3 non croissante"},
    {"CourbeTabN 2 0 0 1", "nombre de composantes 0"},
    {"CourbeTabN 2 2 0 1 2 1 3", "ligne 2 sur 2"},
    {"CourbeTabN 2 1 1 1 0 2", "abscisse 2 non croissante"},
    {"CourbeTabN 2000000000 2000000000 0 1", "trop grande"},
    {"CourbeTabuleeMulti 2 1", "nombre de colonnes Y absent"},
    {"CourbeTabuleeMulti 1 -1 2 0", "nombre de colonnes X -1"},
    {"CourbeTabuleeMulti 2 1 1 0 1", "ligne 2 sur 2"},
    // Rows of no value: the text could back any count of them.
    {"CourbeTabuleeMulti 2000000000 0 0", "lignes sans colonne"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.table);
    std::istringstream flux(c.table);
    std::string nom;
    flux >> nom;
    std::unique_ptr<Fonction> f(Fonction::creeFonction(nom));
    ASSERT_TRUE(f);
    flux.seekg(0);
    EXPECT_EQ(f->lire(flux), -1);
    EXPECT_NE(f->donneMotifRefus().find(c.motif), std::string::npos) << f->donneMotifRefus();
    EXPECT_EQ(f->donneNbPoints(), -1);
  }
}

TEST_F(FonctionTest, CreationDepuisUneCle)
{
  ecrit("table.kwd", "{ Cp= CourbeTabulee 2\n 0 1\n 10 2 }\n{ Autre= 5 }\n");
  ecrit("donnees.kwd",
        "{ Loi= { Courbe= CourbeTabulee 2 0 1 10 2 } { Vecteur= CourbeTabN 1 2 5 6 7 } }\n"
        "{ Incluse: table.kwd }\n"
        "{ Noms= { Nom= a } { Nom= b } } { X%sY= CourbeTabulee 1 0 4 }\n");
  ManagerDeFichier m("donnees.kwd");
  struct Cas {
    const char* cle;
    double x;
    double attendu;
  };
  const Cas cas[] = {
    {"Loi.Courbe", 5, 1.5},
    // Held in the included file: read from there.
    {"Incluse.Cp", 2.5, 1.25},
    // The path is used as given.
    {"X%sY", 3, 4},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<Fonction> f(creeFonctionTabulee(m, c.cle));
    ASSERT_TRUE(dynamic_cast<CourbeTabulee*>(f.get())) << c.cle;
    EXPECT_DOUBLE_EQ(f->evalue(c.x), c.attendu) << c.cle;
  }
  std::unique_ptr<Fonction> v(creeFonctionTabulee(m, "Loi.Vecteur"));
  EXPECT_EQ(tout(*v, 0, 2), (std::vector<double>{6, 7}));

  // Numbered keys: only "%d" is expanded; a missing key changes nothing.
  std::string texte = "-";
  lireTexteCleFormatee(m, texte, "Noms.Nom[%d]", 1);
  EXPECT_EQ(texte, "b");
  lireTexteCleFormatee(m, texte, "Noms.Nom[%d]", 5);
  EXPECT_EQ(texte, "b");
  lireTexteCleFormatee(m, texte, "Incluse.Autre");
  EXPECT_EQ(texte, "5");
  lireTexteCleFormatee(m, texte, "X%sY");
  EXPECT_EQ(texte, "CourbeTabulee");
}

TEST_F(FonctionTest, CreationRefusee)
{
  ecrit("donnees.kwd", "{ Loi= { Inconnue= Courbe 2 0 1 10 2 } { Minuscule= courbetabulee 1 0 1 }\n"
                       "        { Courte= CourbeTabulee 3 0 1 10 2 } { Desordre= CourbeTabulee 2 1 0 0 1 } }\n");
  struct Cas {
    const char* cle;
    const char* message;
  };
  const Cas cas[] = {
    {"Loi.Inconnue", "Erreur : creation de la fonction tabulee Loi.Inconnue"},
    {"Loi.Minuscule", "Erreur : creation de la fonction tabulee Loi.Minuscule"},
    {"Loi.Absente", "Erreur : creation de la fonction tabulee Loi.Absente"},
    {"Loi.Courte", "Erreur : la fonction tabulee de la cle Loi.Courte est illisible : ligne 3 sur 3"},
    {"Loi.Desordre", "Erreur : la fonction tabulee de la cle Loi.Desordre est illisible : abscisse 2 non croissante"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
      {
        dup2(2, 1);
        ManagerDeFichier m("donnees.kwd");
        creeFonctionTabulee(m, c.cle);
      },
      testing::ExitedWithCode(1), c.message)
      << c.cle;
  }
}
