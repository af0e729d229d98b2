// The background-mesh screen in a parallel run: every process counts on a
// screen of its own, and the elements it finds too small for the grid go to
// a list file of its own in the shared working folder ("INFO_ecranOld.txt"
// in a run of one process), none replacing another's.
#include <petscsys.h>

#include "champs/sequentiel/ChampsSequentiels.h"
#include "commun/ContexteEssai.h"
#include "geometrie/ecrans/ecranOld.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

MPI_Comm communicateur() { return contexteParallele->donneCommunicateur(); }

// One folder for every process (made by the master), the working folder
// while the object lives; removed at the end.
struct DossierDeTravailPartage {
  std::filesystem::path chemin, precedent = std::filesystem::current_path();
  DossierDeTravailPartage()
  {
    std::string texte;
    if (rangEssai() == 0) {
      std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_XXXXXX").string();
      texte = mkdtemp(modele.data());
    }
    int n = static_cast<int>(texte.size());
    MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
    texte.resize(static_cast<std::size_t>(n));
    MPI_Bcast(texte.data(), n, MPI_CHAR, 0, communicateur());
    chemin = texte;
    std::filesystem::current_path(chemin);
  }
  ~DossierDeTravailPartage()
  {
    std::error_code e;
    std::filesystem::current_path(precedent, e);
    MPI_Barrier(communicateur());
    if (rangEssai() == 0) std::filesystem::remove_all(chemin, e);
  }
};

std::string contenu(const std::string& fichier)
{
  std::ifstream f(fichier, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The tetrahedron of the unit cube's corner, then `petits` copies of a
// tetrahedron smaller than the step of a grid of 4 steps, which holds no
// grid point.
std::unique_ptr<Maillage> coinEtPetits(int petits)
{
  const std::vector<double> x = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.4, 0.4, 0.4, 0.5, 0.4, 0.4, 0.4, 0.5, 0.4, 0.4,
                                 0.4, 0.5};
  std::vector<int> lignes = {0, 0, 0, 0, 1, 2, 3, 4};  // row 0 is skipped
  for (int k = 0; k < petits; ++k) lignes.insert(lignes.end(), {5, 6, 7, 8});
  return std::make_unique<Maillage>(8, 3, 1 + petits, 4, 0, lignes.data(), x.data());
}

TEST(EcranOldParallele, EachProcessListsItsElementsInAFileOfItsOwn)
{
  const int P = nbProcsEssai(), r = rangEssai();
  DossierDeTravailPartage dossier;
  // Each process a list of its own length.
  const std::unique_ptr<Maillage> fond = coinEtPetits(r + 1);
  P0_Scalaire fncar(fond.get(), "fncar", false);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    ecranOld ecran(4, *fond, 0);
    ecran.setTolerance(1e-9);
    ecran.Compute_Fncar(fncar);
  }
  const std::string sortie = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  MPI_Barrier(communicateur());

  const std::string nom = P == 1 ? "INFO_ecranOld.txt" : "INFO_ecranOld_" + std::to_string(r) + ".txt";
  std::string attendu = "########## Nbre d'elements : " + std::to_string(r + 2) + "\n";
  for (int e = 1; e <= r + 1; ++e) attendu += "Element : " + std::to_string(e) + " : 0 / 0\n";
  attendu +=
      "########## Nbre d'elements mal definies : " + std::to_string(r + 1) + " / " + std::to_string(r + 2) + "\n";
  EXPECT_EQ(contenu(nom), attendu) << "rank " << r;
  EXPECT_NE(sortie.find("Ecriture ds le fichier : ( " + nom + " ), pour debuggage\n"), std::string::npos)
      << "rank " << r << "\n"
      << sortie;
  // One file a process, no temporary left, and in a parallel run none under
  // the one-process name.
  int fichiers = 0;
  for (const auto& f : std::filesystem::directory_iterator(".")) fichiers += f.is_regular_file();
  EXPECT_EQ(fichiers, P) << "rank " << r;
  if (P > 1) {
    EXPECT_FALSE(std::filesystem::exists("INFO_ecranOld.txt")) << "rank " << r;
  }
}

} // namespace
