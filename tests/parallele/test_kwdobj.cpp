#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using KvPartitionnement::KwdObj;
namespace fs = std::filesystem;

namespace {

void ecris(const std::string& chemin, const std::string& contenu)
{
  fs::create_directories(fs::path(chemin).parent_path());
  std::ofstream(chemin, std::ios::binary) << contenu;
}

std::string lis(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The value text of an entry: from just after its name to just before its
// closing separator.
std::string texteValeur(const std::string& contenu, const KvPartitionnement::Objet& o)
{
  return contenu.substr(static_cast<std::size_t>(o.donneDebut()),
                        static_cast<std::size_t>(o.donneFin() - 1 - o.donneDebut()));
}

// Writes a value through the revision stream of the key.
void revise(KwdObj& k, const std::string& cle, const std::string& valeur)
{
  std::ostream* flux = k.ouvreEcriture(cle);
  ASSERT_NE(flux, nullptr) << cle;
  *flux << valeur;
  ASSERT_TRUE(k.fermeEcriture(cle, flux)) << cle;
}

int fichiers(const fs::path& dossier)
{
  int n = 0;
  for (const auto& entree : fs::directory_iterator(dossier)) n += entree.is_regular_file() ? 1 : 0;
  return n;
}

int litEntier(KwdObj& k, const std::string& cle)
{
  std::istream* flux = k.ouvreLecture(cle);
  if (!flux) return -1;
  int v = -1;
  *flux >> v;
  k.fermeLecture(cle, flux);
  return v;
}

} // namespace

TEST(KwdObj, Analyse)
{
  struct Entree
  {
    std::string nom, fichier, valeur;
  };
  struct Cas
  {
    const char* nom;
    std::string contenu;
    char ouvrant, fermant;
    std::vector<Entree> entrees;
    bool refuse; // the text ends inside a block
  };
  const std::vector<Entree> deux = {{"a=", "", " 1 "}, {"M:", "mesh.t", " mesh.t "}};
  const Cas cas[] = {
      {"sans en-tete", "{ a= 1 }\n{ M: mesh.t }\n", '{', '}', deux, false},
      {"en-tete", "s={ }\n{ a= 1 }\n{ M: mesh.t }\n", '{', '}', deux, false},
      {"crochets", "s=[ ]\n[ a= 1 ]\n{ b= 2 }\n", '[', ']', {{"a=", "", " 1 "}}, false},
      {"nom repete", "{ QualiteE= 1 }\n{ x= 0 }\n{ QualiteE= 2 3 }\n", '{', '}',
       {{"QualiteE=", "", " 2 3 "}, {"x=", "", " 0 "}}, false},
      {"sans imbrication", "{ a= 1 { b= 2 } }", '{', '}', {{"a=", "", " 1 { b= 2 "}}, false},
      {"vide", "", '{', '}', {}, false},
      {"s sans egal", "sx { a= 1 }", '{', '}', {{"a=", "", " 1 "}}, false},
      {"texte hors des blocs", "libre a= 5\n{ a= 1 } fin } x\n", '{', '}', {{"a=", "", " 1 "}}, false},
      // A block appended after an open one would be read as part of it.
      {"bloc interrompu", "{ a= 1 }\n{ b= 2 ", '{', '}', {}, true},
      {"fichier interrompu", "{ a= 1 }\n{ M:", '{', '}', {}, true},
      {"separateur ouvrant final", "{ a= 1 } {\n", '{', '}', {}, true},
      {"crochet interrompu", "s=[ ]\n[ a= 1 ]\n[ b= 2 }\n", '[', ']', {}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d;
    ecris(d / "dom.kwd", c.contenu);
    testing::internal::CaptureStdout();
    KwdObj k("KWD:", d / "dom.kwd");
    const std::string sortie = testing::internal::GetCapturedStdout();

    EXPECT_EQ(k.donneNom(), "KWD:");
    EXPECT_EQ(k.donneFichier(), d / "dom.kwd");
    EXPECT_EQ(k.donneSeparateurOuvrant(), c.ouvrant);
    EXPECT_EQ(k.donneSeparateurFermant(), c.fermant);
    ASSERT_EQ(k.donneNbObjets(), static_cast<int>(c.entrees.size()));
    std::string attendu = std::string("les separateurs sont : ") + c.ouvrant + " " + c.fermant + " \n\n";
    if (c.refuse)
      attendu += "Erreur : le fichier " + (d / "dom.kwd") + " se termine dans un bloc qui n'est pas ferme par " +
                 c.fermant + " : il est refuse\n";
    for (std::size_t i = 0; i < c.entrees.size(); ++i) {
      const auto& o = k.donneObjet(static_cast<int>(i));
      EXPECT_EQ(o.donneNom(), c.entrees[i].nom);
      EXPECT_EQ(o.donneFichier(), c.entrees[i].fichier);
      EXPECT_EQ(texteValeur(c.contenu, o), c.entrees[i].valeur);
      EXPECT_EQ(c.contenu[static_cast<std::size_t>(o.donneFin() - 1)], c.fermant);
      attendu += " cle " + std::to_string(i + 1) + ": " + c.entrees[i].nom + "\n";
    }
    attendu += "\n" + std::to_string(c.entrees.size()) + " cles trouvees !\n";
    EXPECT_EQ(sortie, attendu);
  }
}

// Files named in a container are found beside it, whatever the working
// folder; absolute names and ".." are refused.
TEST(KwdObj, Lecture)
{
  DossierTemporaire d;
  const std::string conteneur = d / "dom/dom.kwd";
  ecris(conteneur, "s={ }\n{ M: mesh.t }\n{ QualiteE= 3 }\n{ Qualite= 7 }\n{ S: sous/codes.t }\n"
                   "{ Abs: " + (d / "dom/mesh.t") + " }\n{ Haut: ../dehors.t }\n{ Milieu: sous/../mesh.t }\n"
                   "{ Absent: rien.t }\n");
  ecris(d / "dom/mesh.t", "4 2 2 3\n");
  ecris(d / "dom/sous/codes.t", "12\n");
  ecris(d / "dehors.t", "5\n");
  testing::internal::CaptureStdout();
  KwdObj k("KWD:", conteneur);
  testing::internal::GetCapturedStdout();

  struct Cas
  {
    const char* cle;
    int valeur; // first int read, -1 for no stream
    std::string message;
  };
  const Cas cas[] = {
      {"M", 4, ""},
      {"QualiteE", 3, ""},
      {"Qualite", 3, ""}, // the first name that begins with the key
      {"Qualite=", 7, ""},
      {"S", 12, ""},
      {"Abs", -1, "Erreur : le fichier " + (d / "dom/mesh.t") + " nomme dans le fichier " + conteneur + " est refuse"},
      {"Haut", -1, "Erreur : le fichier ../dehors.t nomme dans le fichier " + conteneur + " est refuse"},
      {"Milieu", -1, "Erreur : le fichier sous/../mesh.t nomme"},
      {"Absent", -1, "Erreur : impossible de lire le fichier " + (d / "dom/rien.t")},
      {"Inconnue", -1, "un tel fichier n'existe pas dans le fichier : " + conteneur + "\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    testing::internal::CaptureStdout();
    EXPECT_EQ(litEntier(k, c.cle), c.valeur);
    const std::string sortie = testing::internal::GetCapturedStdout();
    if (c.message.empty())
      EXPECT_EQ(sortie, "");
    else
      EXPECT_EQ(sortie.substr(0, c.message.size()), c.message);
  }

  EXPECT_TRUE(k.existe("Q"));
  EXPECT_TRUE(k.existe("QualiteE="));
  EXPECT_FALSE(k.existe("QualiteE=x"));
  EXPECT_FALSE(k.existe("Inconnue"));

  testing::internal::CaptureStdout();
  KwdObj absent("KWD:", d / "absent.kwd");
  EXPECT_EQ(absent.donneNbObjets(), 0);
  EXPECT_EQ(absent.ouvreLecture("M"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "les separateurs sont : { } \n\n\n0 cles trouvees !\n"
            "un tel fichier n'existe pas dans le fichier : " + (d / "absent.kwd") + "\n");
}

TEST(KwdObj, RevisionDUneValeur)
{
  DossierTemporaire d;
  const std::string original = "s={ }\n{ a= 1 }\n{ b= 2 }\n";
  ecris(d / "dom.kwd", original);
  testing::internal::CaptureStdout();
  {
    KwdObj k("KWD:", d / "dom.kwd");
    revise(k, "a", "5"); // creates the revision as a copy
    revise(k, "b", "6"); // appends to it
    // The object keeps its scan: it still reads the scanned file.
    EXPECT_EQ(litEntier(k, "a"), 1);
  }
  EXPECT_EQ(lis(d / "dom.kwd"), original);
  EXPECT_EQ(lis(d / "dom.kwd.r"), original + "{ a= 5 }\n{ b= 6 }\n");
  {
    KwdObj r("KWD:", d / "dom.kwd.r");
    EXPECT_EQ(r.donneNbObjets(), 2);
    EXPECT_EQ(litEntier(r, "a"), 5);
    EXPECT_EQ(litEntier(r, "b"), 6);
    // Built on a revision name: written to directly.
    revise(r, "a", "9");
  }
  EXPECT_FALSE(fs::exists(d / "dom.kwd.r.r"));
  EXPECT_EQ(lis(d / "dom.kwd.r"), original + "{ a= 5 }\n{ b= 6 }\n{ a= 9 }\n");
  {
    // Two values open at once: each block is whole, in the order of closing.
    KwdObj r("KWD:", d / "dom.kwd.r");
    std::ostream* a = r.ouvreEcriture("a");
    std::ostream* b = r.ouvreEcriture("b");
    ASSERT_TRUE(a && b);
    *a << "10";
    *b << "11";
    EXPECT_TRUE(r.fermeEcriture("b", b));
    EXPECT_TRUE(r.fermeEcriture("a", a));
  }
  EXPECT_EQ(lis(d / "dom.kwd.r"), original + "{ a= 5 }\n{ b= 6 }\n{ a= 9 }\n{ b= 11 }\n{ a= 10 }\n");
  testing::internal::GetCapturedStdout();
}

// A key that is only the start of an inline entry's name still closes the
// block, so the blocks appended after it keep their values.
TEST(KwdObj, RevisionParPrefixeFermeLeBloc)
{
  DossierTemporaire d;
  ecris(d / "dom.kwd", "{ QualiteE= 1 }\n{ Qualite= 2 }\n{ x= 3 }\n");
  testing::internal::CaptureStdout();
  {
    KwdObj k("KWD:", d / "dom.kwd");
    revise(k, "Qualite", "8");  // finds QualiteE=
    revise(k, "Qualite=", "9");
    revise(k, "x=", "4");       // the whole name as the key
  }
  KwdObj r("KWD:", d / "dom.kwd.r");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.donneNbObjets(), 3);
  EXPECT_EQ(litEntier(r, "QualiteE"), 8);
  EXPECT_EQ(litEntier(r, "Qualite="), 9);
  EXPECT_EQ(litEntier(r, "x"), 4);
}

TEST(KwdObj, RevisionDUnFichierReference)
{
  struct Cas
  {
    const char* reference;
    const char* revise;
  };
  const Cas cas[] = {{"mesh.t", "mesh.t.r"}, {"mesh.r", "mesh.r"}, {"sous/mesh.t", "sous/mesh.t.r"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.reference);
    DossierTemporaire d;
    const std::string original = std::string("s={ }\n{ M: ") + c.reference + " }\n";
    ecris(d / "dom/dom.kwd", original);
    ecris(d / (std::string("dom/") + c.reference), "1\n");
    testing::internal::CaptureStdout();
    {
      KwdObj k("KWD:", d / "dom/dom.kwd");
      revise(k, "M", "2\n");
    }
    EXPECT_EQ(lis(d / "dom/dom.kwd.r"), original + "{ M: " + c.revise + " }\n");
    EXPECT_EQ(lis(d / (std::string("dom/") + c.revise)), "2\n");
    if (std::string(c.revise) != c.reference) {
      EXPECT_EQ(lis(d / (std::string("dom/") + c.reference)), "1\n");
    }
    KwdObj r("KWD:", d / "dom/dom.kwd.r");
    EXPECT_EQ(litEntier(r, "M"), 2);
    testing::internal::GetCapturedStdout();
  }
}

// No revision can empty a file outside the container's folder; a refused
// reference writes nothing at all.
TEST(KwdObj, RevisionRefuseeHorsDuDossier)
{
  DossierTemporaire d;
  ecris(d / "precieux.r", "precieux\n");
  ecris(d / "dom/dom.kwd", "{ Haut: ../precieux.r }\n{ Abs: " + (d / "precieux.r") + " }\n");
  testing::internal::CaptureStdout();
  KwdObj k("KWD:", d / "dom/dom.kwd");
  testing::internal::GetCapturedStdout();
  for (const char* cle : {"Haut", "Abs"}) {
    SCOPED_TRACE(cle);
    testing::internal::CaptureStdout();
    EXPECT_EQ(k.ouvreEcriture(cle), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 20), "Erreur : le fichier ");
  }
  EXPECT_EQ(lis(d / "precieux.r"), "precieux\n");
  EXPECT_FALSE(fs::exists(d / "dom/dom.kwd.r"));
}

TEST(KwdObj, RevisionDUneCleAbsente)
{
  DossierTemporaire d;
  ecris(d / "dom.kwd", "{ a= 1 }\n");
  testing::internal::CaptureStdout();
  KwdObj k("KWD:", d / "dom.kwd");
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(k.ouvreEcriture("b"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "un tel fichier n'existe pas dans le fichier : " + (d / "dom.kwd") + "\n");
  EXPECT_FALSE(k.fermeEcriture("b", nullptr));
  // A stream the object did not hand out is refused, not deleted.
  std::ostringstream autre;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(k.fermeEcriture("a", &autre));
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 9), "Erreur : ");
  EXPECT_FALSE(fs::exists(d / "dom.kwd.r"));
}

TEST(KwdObj, Compactage)
{
  struct Cas
  {
    const char* nom;
    std::string contenu;
    std::string attendu;
    bool surLuiMeme;
    int valeurA;
  };
  const Cas cas[] = {
      {"derniers blocs, texte hors des blocs perdu", "texte\n{ a= 1 }\nbla { M: mesh.t }\n{ a= 2 }\nfin",
       "s={ }\n\n{ a=  2 }\n\n{ M:  mesh.t }", false, 2},
      {"crochets", "s=[ ]\n[ a= 1 ]\n", "s=[ ]\n\n[ a=  1 ]", false, 1},
      {"sur lui-meme", "{ a= 1 }\n{ a= 2 }\n", "s={ }\n\n{ a=  2 }", true, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d;
    ecris(d / "dom.kwd", c.contenu);
    const std::string sortie = c.surLuiMeme ? d / "dom.kwd" : d / "compact.kwd";
    testing::internal::CaptureStdout();
    KwdObj k("KWD:", d / "dom.kwd");
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    k.compacte(sortie);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "compactage de : " + (d / "dom.kwd") + " en " + sortie + "\n");
    EXPECT_EQ(lis(sortie), c.attendu);
    EXPECT_EQ(fichiers(d.chemin), c.surLuiMeme ? 1 : 2); // no temporary left
    // The compacted file scans to the same entries and values.
    testing::internal::CaptureStdout();
    KwdObj relu("KWD:", sortie);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(relu.donneNbObjets(), k.donneNbObjets());
    for (int i = 0; i < k.donneNbObjets(); ++i) {
      EXPECT_EQ(relu.donneObjet(i).donneNom(), k.donneObjet(i).donneNom());
      EXPECT_EQ(relu.donneObjet(i).donneFichier(), k.donneObjet(i).donneFichier());
    }
    EXPECT_EQ(litEntier(relu, "a"), c.valeurA);
  }
}

// A referenced file revised a second time keeps its old content until the new
// one is complete, and the block naming it comes after.
TEST(KwdObj, SecondeRevisionDUneReference)
{
  DossierTemporaire d;
  ecris(d / "dom.kwd", "s={ }\n{ M: mesh.t }\n");
  ecris(d / "mesh.t", "1\n");
  testing::internal::CaptureStdout();
  {
    KwdObj k("KWD:", d / "dom.kwd");
    revise(k, "M", "2\n");
  }
  const std::string revision = "s={ }\n{ M: mesh.t }\n{ M: mesh.t.r }\n";
  EXPECT_EQ(lis(d / "dom.kwd.r"), revision);
  {
    KwdObj r("KWD:", d / "dom.kwd.r");
    std::ostream* flux = r.ouvreEcriture("M");
    ASSERT_NE(flux, nullptr);
    *flux << "3\n";
    EXPECT_EQ(lis(d / "mesh.t.r"), "2\n");
    EXPECT_EQ(lis(d / "dom.kwd.r"), revision);
    EXPECT_TRUE(r.fermeEcriture("M", flux));
  }
  EXPECT_EQ(lis(d / "mesh.t.r"), "3\n");
  EXPECT_EQ(lis(d / "mesh.t"), "1\n");
  EXPECT_EQ(lis(d / "dom.kwd.r"), revision + "{ M: mesh.t.r }\n");
  KwdObj relu("KWD:", d / "dom.kwd.r");
  EXPECT_EQ(litEntier(relu, "M"), 3);
  testing::internal::GetCapturedStdout();
}

// A save whose file cannot be written ends the run with the file and the
// system's reason, and names nothing: no revision of the container appears,
// no temporary is left. The file of a key (its folder missing, or a folder
// where its revision goes), the revision of the container (a folder where
// its temporary goes: the key's new file stays, named by no block), a
// compacted copy (its folder missing).
TEST(KwdObjDeathTest, SauvegardeImpossibleArreteSansRienNommer)
{
  struct Cas
  {
    const char* nom;
    const char* reference;
    const char* dossier; // created in the way of the new file, or nullptr ("<f>~": in the way of the
                         // writer's temporary of <f>)
    bool compacte;       // the compacted copy "absent/c.kwd" instead of a revision of M
    const char* fichier; // the file the message names, in the folder
    const char* raison;
    int restants;        // regular files left in the folder
  };
  const Cas cas[] = {
      {"dossier absent", "sous/mesh.t", nullptr, false, "sous/mesh.t.r", "No such file or directory", 1},
      {"nouveau fichier impossible a remplacer", "mesh.t", "mesh.t.r", false, "mesh.t.r", "Is a directory", 1},
      {"revision du conteneur", "mesh.t", "dom.kwd.r~", false, "dom.kwd.r", "Is a directory", 2},
      {"copie compactee", "mesh.t", nullptr, true, "absent/c.kwd", "No such file or directory", 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d;
    ecris(d / "dom.kwd", std::string("{ M: ") + c.reference + " }\n");
    const std::string obstacle = c.dossier ? c.dossier : "";
    const bool temporaire = !obstacle.empty() && obstacle.back() == '~';
    if (!obstacle.empty() && !temporaire) fs::create_directory(d / obstacle);
    const std::string conteneur = d / "dom.kwd", cible = d / c.fichier;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          // The temporary is the writing process's own: this one's.
          if (temporaire) fs::create_directory(temporaireAtomique(d / obstacle.substr(0, obstacle.size() - 1)));
          KwdObj k("KWD:", conteneur);
          if (c.compacte) {
            k.compacte(cible);
          } else if (std::ostream* flux = k.ouvreEcriture("M")) {
            *flux << "2\n";
            k.fermeEcriture("M", flux);
          }
          std::printf("termine sans erreur\n");
          std::exit(0);
        },
        testing::ExitedWithCode(1), "Erreur : impossible d'ecrire le fichier " + cible + " : " + c.raison);
    EXPECT_FALSE(fs::exists(d / "dom.kwd.r"));
    EXPECT_EQ(fichiers(d.chemin), c.restants);
  }
}

// A reference whose revision would be the container or its revision file is
// refused before anything is written.
TEST(KwdObj, ReferenceAuConteneurRefusee)
{
  struct Cas
  {
    const char* nom;
    const char* conteneur;
    const char* contenu;
    const char* lien; // a symbolic link to "dom.kwd.r", or nullptr
  };
  const Cas cas[] = {
      {"le conteneur", "dom.kwd", "{ M: dom.kwd }\n", nullptr},
      {"sa revision", "dom.kwd", "{ M: dom.kwd.r }\n", nullptr},
      {"sa revision par un autre chemin", "dom.kwd", "{ M: ./dom.kwd.r }\n", nullptr},
      {"sa revision par un lien", "dom.kwd", "{ M: lien.r }\n", "lien.r"},
      {"le conteneur de revision", "dom.r", "{ x= 1 }\n{ M: dom.r }\n", nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d;
    ecris(d / c.conteneur, c.contenu);
    if (c.lien) fs::create_symlink("dom.kwd.r", d / c.lien);
    testing::internal::CaptureStdout();
    KwdObj k("KWD:", d / c.conteneur);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(k.ouvreEcriture("M"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 20), "Erreur : le fichier ");
    EXPECT_EQ(lis(d / c.conteneur), c.contenu);
    EXPECT_EQ(fichiers(d.chemin), 1);
  }
}

// A revision file that ends inside a block is not appended to: the new block
// would be read as part of the open one.
TEST(KwdObj, RevisionApresUnBlocOuvertRefusee)
{
  DossierTemporaire d;
  ecris(d / "dom.kwd", "{ a= 1 }\n");
  const std::string ouvert = "{ a= 1 }\n{ b= 2";
  ecris(d / "dom.kwd.r", ouvert);
  testing::internal::CaptureStdout();
  KwdObj k("KWD:", d / "dom.kwd");
  std::ostream* flux = k.ouvreEcriture("a");
  ASSERT_NE(flux, nullptr);
  *flux << "5";
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(k.fermeEcriture("a", flux));
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 9), "Erreur : ");
  EXPECT_EQ(lis(d / "dom.kwd.r"), ouvert);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(k.compacte(d / "dom.kwd.r"));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lis(d / "dom.kwd.r"), ouvert);
}

// Compacting onto the revision file keeps the revisions made after the
// object was built, whichever file it was built on.
TEST(KwdObj, CompactageSurLaRevision)
{
  struct Cas
  {
    const char* nom;
    const char* fichier; // the file the object is built on
  };
  const Cas cas[] = {{"construit sur le fichier", "dom.kwd"}, {"construit sur la revision", "dom.kwd.r"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d;
    ecris(d / c.fichier, "s={ }\n{ a= 1 }\n{ b= 2 }\n");
    testing::internal::CaptureStdout();
    KwdObj k("KWD:", d / c.fichier);
    revise(k, "a", "5");
    EXPECT_TRUE(k.compacte(d / "dom.kwd.r"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lis(d / "dom.kwd.r"), "s={ }\n\n{ a=  5 }\n\n{ b=  2 }");
  }
}
