// The result readers on damaged files (data/fautes), read the way the input
// models read them on the master: the scan, the mesh sized from it, then a
// field. Each file is refused with an "Erreur :" message naming the fault,
// recorded before anything is sized or read on the strength of what is
// wrong; none reads out of bounds (the sanitizers watch).
#include "champs/sequentiel/Champ.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/Entree.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

namespace {

struct Cas {
  const char* type;     // the reader
  const char* fichier;  // base name under data/fautes
  // The field read after the mesh (null: the mesh only), on a mesh of the
  // counts the scan found.
  const char* typeChamp;
  const char* nomChamp;
  const char* attendu;  // part of the message
};

TEST(EntreesFautives, RefusAvantToutDepassement)
{
  const Cas table[] = {
      // A piece without cells whose offsets name tetrahedra, over points of
      // one component: three coordinates would be copied from each point.
      {"EntreeVtuB", "vtub_sans_cellules", nullptr, nullptr, "cellules de 4 sommets pour des points de 1 composantes"},
      // Points whose array gives no component count: nothing says how to
      // read them (the copy of their coordinates once read from nothing).
      {"EntreeVtuB", "vtub_points_sans_composantes", nullptr, nullptr,
       "2 points sans nombre de composantes (NumberOfComponents)"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fichier);
    std::unique_ptr<Entree> entree(Entree::creeEntree(c.type));
    ASSERT_NE(entree, nullptr);
    entree->setNomFichier(std::string("data/fautes/") + c.fichier);
    entree->Parse(1);
    if (entree->donneErreur().empty()) {
      Maillage maillage(entree->donneNbNoeuds(), entree->donneDimension(), entree->donneNbElements(),
                        entree->donneNbSommets());
      entree->Lire(&maillage);
      if (entree->donneErreur().empty() && c.typeChamp) {
        std::unique_ptr<Champ> champ(creeChampVide(&maillage, c.typeChamp, c.nomChamp, false));
        ASSERT_NE(champ, nullptr);
        entree->Lire(champ.get());
      }
    }
    const std::string& erreur = entree->donneErreur();
    EXPECT_EQ(erreur.rfind("Erreur : ", 0), 0u) << erreur;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << erreur;
  }
}

// A pipe or a folder under the name of a result file, or of the mesh file a
// keyword result names: opening a pipe for reading would wait for a writer
// forever, and a folder reads as an empty file. The scan refuses both by
// name. Should a reader block on the pipe, the test opens it for writing
// until the reader is done, and fails.
TEST(EntreesFautives, FichierNonOrdinaireRefuse)
{
  struct CasSpecial {
    const char* type;
    const char* nom;       // the special file, in the test's folder
    const char* contenu;   // "r<extension>", when it is not the special file
    bool tube;             // a pipe, else a folder
  };
  const CasSpecial table[] = {
      {"EntreeVtu", "r.vtu", nullptr, true},
      {"EntreeVtu", "r.vtu", nullptr, false},
      {"EntreeVtuB", "r.vtu", nullptr, true},
      {"EntreeVtf", "r.vtf", nullptr, true},
      {"EntreeKwd", "r.kwd", nullptr, true},
      {"EntreeKwd", "m.t", "{ M: MAILLAGE.t }\n", true},
      {"EntreeKwd", "m.t", "{ M: MAILLAGE.t }\n", false},
      {"EntreeIn3", "r.in3", nullptr, true},
  };
  for (const CasSpecial& c : table) {
    SCOPED_TRACE(std::string(c.type) + " " + c.nom + (c.tube ? " (tube)" : " (dossier)"));
    DossierTemporaire dossier;
    const std::string special = dossier / c.nom;
    if (c.tube)
      ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
    else
      ASSERT_TRUE(std::filesystem::create_directory(special));
    std::unique_ptr<Entree> entree(Entree::creeEntree(c.type));
    ASSERT_NE(entree, nullptr);
    entree->setNomFichier(dossier / "r");
    if (c.contenu) {
      std::string texte = c.contenu;
      texte.replace(texte.find("MAILLAGE"), 8, dossier / "m");
      std::ofstream(entree->donneFichier()) << texte;
    }
    auto lecture = std::async(std::launch::async, [&] { entree->Parse(1); });
    if (lecture.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the reader waits on the pipe";
      // Every opening of the pipe finds a writer, until the reader is done.
      while (lecture.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = open(special.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
    }
    const std::string& erreur = entree->donneErreur();
    EXPECT_EQ(erreur.rfind("Erreur : ", 0), 0u) << erreur;
    EXPECT_NE(erreur.find(c.type == std::string("EntreeIn3") ? "absent ou mal forme" : "n'est pas un fichier ordinaire"),
              std::string::npos)
        << erreur;
  }
  // The parallel reader shares its faults at the scan itself: a piece that
  // is a pipe ends the run there (an alarm ends a reader that would wait).
  DossierTemporaire dossier;
  ASSERT_EQ(mkfifo((dossier / "r_0.vtu").c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        alarm(20);
        std::unique_ptr<Entree> entree(Entree::creeEntree("EntreePvtu"));
        entree->setNomFichier(dossier / "r");
        entree->Parse(1);
      },
      testing::ExitedWithCode(1), "Erreur : .*r_0.vtu n'est pas un fichier ordinaire");
}

}  // namespace
