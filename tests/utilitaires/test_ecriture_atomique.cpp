#include "utilitaires/EcritureAtomique.h"

#include "commun/DossierTemporaire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void ecrit(const std::string& chemin, const std::string& texte)
{
  std::ofstream(chemin, std::ios::binary) << texte;
}

}  // namespace

TEST(EcritureAtomique, RemplaceLeFichierEtNeLaisseAucunTemporaire)
{
  DossierTemporaire d;
  ecrit(d / "a.txt", "ancien");
  ASSERT_TRUE(ecritFichierAtomique(d / "a.txt", "nouveau"));
  EXPECT_EQ(contenu(d / "a.txt"), "nouveau");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);
}

TEST(EcritureAtomique, UnAbandonLaisseLAncienFichierIntact)
{
  DossierTemporaire d;
  ecrit(d / "a.txt", "ancien");
  {
    FichierAtomique f(d / "a.txt");
    f.flux() << "moitie";
  }
  EXPECT_EQ(contenu(d / "a.txt"), "ancien");
  EXPECT_FALSE(fs::exists(d / "a.txt.tmp~"));
}

TEST(EcritureAtomique, UnDossierAbsentEstUnEchecSansEcriture)
{
  DossierTemporaire d;
  EXPECT_FALSE(ecritFichierAtomique(d / "absent/a.txt", "x"));
  EXPECT_FALSE(fs::exists(d / "absent"));
}

TEST(EcritureAtomique, UnLienSymboliqueResteUnLienVersLeNouveauContenu)
{
  DossierTemporaire d;
  fs::create_directory(d / "vrai");
  ecrit(d / "vrai/cible.txt", "ancien");
  fs::create_symlink("vrai/cible.txt", d / "lien.txt");
  ASSERT_TRUE(ecritFichierAtomique(d / "lien.txt", "nouveau"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / "lien.txt")));
  EXPECT_EQ(contenu(d / "vrai/cible.txt"), "nouveau");
}

TEST(EcritureAtomique, PreparerPuisRemplacerPlusieursFichiers)
{
  DossierTemporaire d;
  ecrit(d / "a", "1");
  ecrit(d / "b", "2");
  FichierAtomique a(d / "a"), b(d / "b", d / "b~");
  a.flux() << "A";
  b.flux() << "B";
  ASSERT_TRUE(a.prepare() && b.prepare());
  EXPECT_EQ(contenu(d / "a"), "1");  // nothing replaced before the renames
  EXPECT_EQ(contenu(d / "b~"), "B");
  ASSERT_TRUE(a.remplace() && b.remplace());
  EXPECT_EQ(contenu(d / "a"), "A");
  EXPECT_EQ(contenu(d / "b"), "B");
}

TEST(EcritureAtomique, AjouterGardeLAncienTexteEtCreeUnFichierAbsent)
{
  DossierTemporaire d;
  ASSERT_TRUE(ajouteFichierAtomique(d / "a.txt", "un\n"));
  ASSERT_TRUE(ajouteFichierAtomique(d / "a.txt", "deux\n"));
  EXPECT_EQ(contenu(d / "a.txt"), "un\ndeux\n");
  EXPECT_FALSE(ajouteFichierAtomique(d / "absent/a.txt", "x"));
}
