#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"
#include "utilitaires/Chaine.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

class ScenariosSauvegardeTest : public TestDonnees {};

// Writes `valeur` as the new value of `chemin` through `m`.
bool ecritValeur(ManagerDeFichier& m, const char* chemin, const std::string& valeur)
{
  std::ofstream* flux = m.ouvreEcritureCle(chemin);
  *flux << valeur;
  return m.fermeEcritureCle(flux, chemin);
}

struct Scenario {
  const char* nom;
  std::map<std::string, std::string> fichiers;  // written before the data file "cas.kwd" is loaded
  std::function<bool(ManagerDeFichier&)> action;
  bool reussi;
  std::string message;  // the whole standard output of the action
  // After a success, files expected on disk (others unchanged); after a
  // refusal every file stays as it was.
  std::map<std::string, std::string> attendus;
};

// Every scenario ends either in a save that a fresh load reads back as the
// tree says, or in an "Erreur :" refusal that leaves every file and the tree
// as they were.
TEST_F(ScenariosSauvegardeTest, SavesEndCompleteOrRefusedWithNothingChanged)
{
  const std::string maillage = "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n";
  const std::vector<Scenario> scenarios = {
    {"sous-manager sur un maillage",
     {{"mesh.t", maillage}, {"cas.kwd", "{ M: mesh.t }"}},
     [](ManagerDeFichier& m) {
       std::unique_ptr<ManagerDeFichier> lien(m.creeManagerCle("M"));
       return lien->sauve();
     },
     false, "Erreur : le fichier 'mesh.t' n'a pas ete lu comme fichier de donnees : il n'est pas remplace\n", {}},
    {"une inclusion sous deux orthographes",
     {{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { Q: ./d.kwd }"}},
     [](ManagerDeFichier& m) { return m.sauve(); },
     true, "",
     {{"d.kwd", "{ V=  3  }\n"}, {"cas.kwd", "{ P: d.kwd }\n{ Q: ./d.kwd }\n"}}},
    {"une inclusion deux fois, une valeur ecrite sous un seul lien",
     {{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { Q: d.kwd }"}},
     [](ManagerDeFichier& m) { return ecritValeur(m, "P.V", "8") && m.sauve(); },
     false,
     "Erreur : le fichier 'd.kwd' est inclus plusieurs fois avec des contenus differents : la sauvegarde est "
     "refusee\n",
     {}},
    {"la meme valeur ecrite sous les deux liens",
     {{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { Q: d.kwd }"}},
     [](ManagerDeFichier& m) { return ecritValeur(m, "P.V", "8") && ecritValeur(m, "Q.V", "8") && m.sauve(); },
     true, "", {{"d.kwd", "{ V= 8 }\n"}, {"cas.kwd", "{ P: d.kwd }\n{ Q: d.kwd }\n"}}},
    {"sauveSous sur un fichier inclus",
     {{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { A= 1 }"}},
     [](ManagerDeFichier& m) { return m.sauveSous("./d.kwd"); },
     false,
     "Erreur : le fichier './d.kwd' est inclus par les donnees sauvees : il ne peut pas etre aussi le fichier "
     "sauve\n",
     {}},
    {"ecriture d'un bloc entier",
     {{"s.kwd", "{ K= 1 }"}, {"cas.kwd", "{ B= { K= 1 } } { S: s.kwd }"}},
     [](ManagerDeFichier& m) {
       std::ofstream* flux = m.ouvreEcritureCle("B");
       *flux << "{ K= so }";
       const bool bloc = m.fermeEcritureCle(flux, "B");
       flux = m.ouvreEcritureCle("S");
       *flux << "{ K= so }";
       const bool inclusion = m.fermeEcritureCle(flux, "S");
       return bloc || inclusion;
     },
     false,
     "Erreur : la cle 'B' a des sous-cles : sa valeur ne peut pas etre ecrite d'un bloc\n"
     "Erreur : la cle 'S' a des sous-cles : sa valeur ne peut pas etre ecrite d'un bloc\n",
     {}},
    {"lien dont le nom contient une accolade",
     {{"c.t{", "x"}, {"cas.kwd", "{ M: c.t{ x } }"}},
     [](ManagerDeFichier& m) { return m.sauve(); },
     false, "Erreur : le nom de fichier 'c.t{' du lien 'M' ne pourrait pas etre relu : la sauvegarde est refusee\n",
     {}},
    {"nom de lien illisible ecrit par le code",
     {{"cas.kwd", "{ A= 1 }"}},
     [](ManagerDeFichier& m) { return m.ecritLienCle("a b.t", "L"); },
     false, "Erreur : le nom de fichier 'a b.t' ne peut pas etre ecrit comme lien de la cle 'L'\n", {}},
    {"valeur sous un lien vers un maillage",
     {{"mesh.t", maillage}, {"cas.kwd", "{ :mesh.t } { M: mesh.t }"}},
     [](ManagerDeFichier& m) { return ecritValeur(m, "M.X", "1") || ecritValeur(m, ".X", "1"); },
     false,
     "Erreur : la cle 'M.X' serait sous le lien 'M' vers un fichier qui n'est pas lu comme donnees : elle ne peut "
     "pas etre ecrite\n"
     "Erreur : la cle '.X' serait sous le lien '' vers un fichier qui n'est pas lu comme donnees : elle ne peut "
     "pas etre ecrite\n",
     {}},
    {"copie de secours impossible : aucun fichier remplace, aucun reste",
     {{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { A= 1 }"}, {"cas.kwd~/x", ""}},
     [](ManagerDeFichier& m) { return ecritValeur(m, "P.V", "8") && m.sauve(); },
     false, "Erreur : le fichier 'cas.kwd' n'a pas pu etre sauve\n", {}},
    {"valeur d'un sous-manager dans un fichier inclus",
     {{"d.kwd", "{ B= { V= 3 } }"}, {"cas.kwd", "{ P: d.kwd }"}},
     [](ManagerDeFichier& m) {
       std::unique_ptr<ManagerDeFichier> b(m.creeManagerCle("P.B"));
       return ecritValeur(*b, "W", "4") && m.sauve();
     },
     true, "", {{"d.kwd", "{ B=\n   { V=  3  }\n   { W= 4 }\n}\n"}, {"cas.kwd", "{ P: d.kwd }\n"}}},
    {"nouveau contenu d'un maillage lie",
     {{"mesh.t", maillage}, {"cas.kwd", "{ M: mesh.t }"}},
     [](ManagerDeFichier& m) { return ecritValeur(m, "M", "1 1 0 2\n0\n") && m.sauve() && m.sauve(); },
     true, "", {{"mesh.t", "1 1 0 2\n0\n"}, {"cas.kwd", "{ M: mesh.t }\n"}}},
  };

  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.nom);
    std::error_code erreur;
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path(), erreur);
    for (const auto& [nom, texte] : s.fichiers) {
      const std::filesystem::path chemin(nom);
      if (chemin.has_parent_path()) std::filesystem::create_directories(chemin.parent_path());
      ecrit(nom, texte);
    }
    ::testing::internal::CaptureStdout();
    ManagerDeFichier m("cas.kwd");
    ::testing::internal::GetCapturedStdout();
    const auto avant = instantane();
    const std::string arbreAvant = contenuArbre(m);

    ::testing::internal::CaptureStdout();
    const bool reussi = s.action(m);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(reussi, s.reussi);
    EXPECT_EQ(sortie, s.message);

    if (!s.reussi) {
      // Values written before the refused save stay in the temporary file,
      // which is all that may have changed.
      auto apres = instantane();
      apres.erase("cas.kwd.tmp");
      apres.erase("d.kwd.tmp");
      EXPECT_EQ(apres, avant) << "no file changed and no \"F~\" is left";
      if (s.message.find("sous-cles") != std::string::npos || s.message.find("lien de la cle") != std::string::npos ||
          s.message.find("sous le lien") != std::string::npos) {
        EXPECT_EQ(contenuArbre(m), arbreAvant) << "a refused write leaves the tree as it was";
      }
      continue;
    }
    const auto apres = instantane();
    for (const auto& [nom, texte] : avant) {
      const auto attendu = s.attendus.find(nom);
      ASSERT_TRUE(apres.count(nom)) << nom;
      EXPECT_EQ(apres.at(nom), attendu == s.attendus.end() ? texte : attendu->second) << nom;
    }
    for (const auto& [nom, texte] : apres)
      EXPECT_TRUE(avant.count(nom)) << "left behind: " << nom;
    ManagerDeFichier relu("cas.kwd");
    EXPECT_EQ(contenuArbre(m), contenuArbre(relu)) << "the tree reads what a fresh load of the saved files reads";
  }
}

// A value written through a manager on a block is recorded with its path from
// the root of its file, so that another manager takes it back on the right key.
TEST_F(ScenariosSauvegardeTest, TemporaryEntriesCarryThePathFromTheFileRoot)
{
  ecrit("d.kwd", "{ B= { V= 3 } }");
  ecrit("cas.kwd", "{ P: d.kwd } { B= { V= 1 } } { V= 0 }");
  ManagerDeFichier m("cas.kwd");
  {
    std::unique_ptr<ManagerDeFichier> b(m.creeManagerCle("B"));
    std::ofstream* flux = b->ouvreEcritureCle(Chaine("V"));
    *flux << 5;
    EXPECT_TRUE(b->fermeEcritureCle(flux, Chaine("V")));
    std::unique_ptr<ManagerDeFichier> pb(m.creeManagerCle("P.B"));
    EXPECT_TRUE(pb->ecritLienCle(Chaine("mesh.t"), Chaine("M")));
  }
  EXPECT_EQ(lit("cas.kwd.tmp"), "{B.V= 5}\n");
  EXPECT_EQ(lit("d.kwd.tmp"), "{B.M:mesh.t}\n");

  ManagerDeFichier autre("cas.kwd");
  autre.relitTemporaire();
  {
    std::unique_ptr<ManagerDeFichier> inclus(autre.creeManagerCle("P"));
    inclus->relitTemporaire();
    // A manager on a block takes the entries below it only.
    std::unique_ptr<ManagerDeFichier> b(autre.creeManagerCle("B"));
    b->relitTemporaire();
  }
  EXPECT_EQ(contenuArbre(autre), contenuArbre(m));
  int v = -1;
  autre.lireCleFormatee(v, "B.V");
  EXPECT_EQ(v, 5);
  autre.lireCleFormatee(v, "V");
  EXPECT_EQ(v, 0);
  EXPECT_STREQ(autre.donneFichierCle("P.B.M"), "mesh.t");
}

// A symbolic link to an include stays a link; the file it names takes the text.
TEST_F(ScenariosSauvegardeTest, SymlinkedIncludeIsWrittenThrough)
{
  std::filesystem::create_directory("reel");
  ecrit("reel/d.kwd", "{ V= 3 }");
  std::filesystem::create_symlink("reel/d.kwd", "d.kwd");
  ecrit("cas.kwd", "{ P: d.kwd }");
  ManagerDeFichier m("cas.kwd");
  std::ofstream* flux = m.ouvreEcritureCle("P.V");
  *flux << 4;
  ASSERT_TRUE(m.fermeEcritureCle(flux, "P.V"));
  ASSERT_TRUE(m.sauve());
  EXPECT_TRUE(std::filesystem::is_symlink("d.kwd"));
  EXPECT_EQ(lit("reel/d.kwd"), "{ V= 4 }\n");
  EXPECT_EQ(instantane().size(), 4u) << "nothing left beside the files";
  ManagerDeFichier relu("cas.kwd");
  EXPECT_EQ(contenuArbre(relu), contenuArbre(m));
}

// When one rename of a save fails, the files renamed before and after it are
// saved and their nodes follow them; the failed file and its nodes stay as
// they were, its temporary file with them.
TEST_F(ScenariosSauvegardeTest, EachFileTakesItsOffsetsExactlyWhenItsRenameSucceeds)
{
  ecrit("d.kwd", "");  // an include without keys: its whole text may be written
  ecrit("cas.kwd", "{ A= 1 } { P: d.kwd }");
  ManagerDeFichier m("cas.kwd");
  std::ofstream* flux = m.ouvreEcritureCle("P");  // the include's whole new text
  *flux << "{ V= 9 }";
  ASSERT_TRUE(m.fermeEcritureCle(flux, "P"));
  flux = m.ouvreEcritureCle("A");
  *flux << 2;
  ASSERT_TRUE(m.fermeEcritureCle(flux, "A"));

  // d.kwd becomes a folder that a file cannot replace.
  std::filesystem::remove("d.kwd");
  std::filesystem::create_directories("d.kwd/plein");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(m.sauve());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Erreur : le fichier 'd.kwd' n'a pas pu etre remplace\n");
  EXPECT_EQ(lit("cas.kwd"), "{ A= 2 }\n{ P: d.kwd }\n");
  EXPECT_FALSE(existe("cas.kwd.tmp"));
  EXPECT_EQ(lit("d.kwd.tmp"), "{ V= 9 }");
  EXPECT_FALSE(existe("d.kwd~"));
  int a = 0;
  m.lireCleFormatee(a, "A");
  EXPECT_EQ(a, 2);
  std::unique_ptr<ManagerDeFichier> p(m.creeManagerCle("P"));
  EXPECT_EQ(p->donneNomFichier(), "d.kwd.tmp") << "the include's new text is still waiting";

  std::filesystem::remove_all("d.kwd");
  EXPECT_TRUE(m.sauve());
  EXPECT_EQ(lit("d.kwd"), "{ V= 9 }");
  EXPECT_FALSE(existe("d.kwd.tmp"));
}

}  // namespace
