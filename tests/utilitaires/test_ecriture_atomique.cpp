#include "utilitaires/EcritureAtomique.h"

#include "commun/DossierTemporaire.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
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

// A per-step history grows in place: the earlier bytes are never rewritten,
// a symbolic link stays a link to the file that grows, and a path that
// cannot hold the file is a failure with the system's reason.
TEST(AjoutEnFin, AjouteApresLesLignesPrecedentesSansLesReecrire)
{
  DossierTemporaire d;
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "1  2\n"));
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", ""));
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n"));
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n2.5  2\n");
  // Only the file itself: no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);

  fs::create_directory(d / "vrai");
  ecrit(d / "vrai/h.dat", "ancien\n");
  fs::create_symlink("vrai/h.dat", d / "lien.dat");
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "lien.dat", "nouveau\n"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / "lien.dat")));
  EXPECT_EQ(contenu(d / "vrai/h.dat"), "ancien\nnouveau\n");

  const struct {
    const char* cas;
    std::string chemin;
    int erreur;
  } refus[] = {
      {"folder absent", d / "absent/h.dat", ENOENT},
      {"target is a folder", d / "vrai", EISDIR},
  };
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    errno = 0;
    EXPECT_FALSE(ajouteEnFinDeFichier(c.chemin, "x\n"));
    EXPECT_EQ(errno, c.erreur);
  }
  EXPECT_FALSE(fs::exists(d / "absent"));
}

// A text that does not fit (here the process's file-size limit stops it a
// few bytes in) leaves the earlier lines as they were, without half a line
// after them.
TEST(AjoutEnFin, UnAjoutInterrompuEstRetire)
{
  DossierTemporaire d;
  ecrit(d / "h.dat", "1  2\n");
  struct rlimit ancienne {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  const auto signalAncien = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = ancienne;
  limite.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  errno = 0;
  const bool ajoute = ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n3  2\n");
  const int erreur = errno;
  setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, signalAncien);
  EXPECT_FALSE(ajoute);
  EXPECT_EQ(erreur, EFBIG);
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n");
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n"));
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n2.5  2\n");
}
