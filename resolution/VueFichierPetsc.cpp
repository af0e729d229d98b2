#include "resolution/VueFichierPetsc.h"

#include "utilitaires/EcritureAtomique.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace NuvSystemeLineaire {

namespace {

int rangDans(MPI_Comm communicateur)
{
  int r = 0;
  MPI_Comm_rank(communicateur, &r);
  return r;
}

// PETSc's companion of a binary file: the options a loader needs.
std::string compagnon(const std::string& fichier) { return fichier + ".info"; }

}  // namespace

VueFichierPetsc::~VueFichierPetsc()
{
  if (visionneuse != nullptr) (void)ferme(false);
}

PetscErrorCode VueFichierPetsc::ouvre(MPI_Comm comm, const std::string& cible, Format f)
{
  communicateur = comm;
  nom = cible;
  format = f;
  // The temporary is the root's own (named after its process): the one
  // that writes, installs and removes it. Every process hands PETSc that
  // same name.
  std::string temporaire = temporaireAtomique(nom);
  int longueur = static_cast<int>(temporaire.size());
  MPI_Bcast(&longueur, 1, MPI_INT, 0, communicateur);
  temporaire.resize(static_cast<std::size_t>(longueur));
  MPI_Bcast(temporaire.data(), longueur, MPI_CHAR, 0, communicateur);
  // The root first makes sure it can create the temporary: PETSc's viewers
  // stop on the root alone when they cannot, and some leave state behind.
  int cree = 1;
  if (rangDans(communicateur) == 0) {
    std::FILE* essai = std::fopen(temporaire.c_str(), "w");
    cree = essai != nullptr;
    if (essai != nullptr) std::fclose(essai);
  }
  MPI_Bcast(&cree, 1, MPI_INT, 0, communicateur);
  if (!cree)
    return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, PETSC_ERR_FILE_OPEN,
                      PETSC_ERROR_INITIAL, "Erreur : le fichier %s ne peut pas etre ecrit", nom.c_str());
  PetscErrorCode ouverture =
      format == Format::ascii ? PetscViewerASCIIOpen(communicateur, temporaire.c_str(), &visionneuse)
                              : PetscViewerBinaryOpen(communicateur, temporaire.c_str(), FILE_MODE_WRITE, &visionneuse);
  // A binary viewer opens its file at set-up, inside the first view: done
  // here, so that a failure shows before any view.
  if (ouverture == 0) ouverture = PetscViewerSetUp(visionneuse);
  // Only the root opens the file; everyone takes its answer.
  int echec = ouverture != 0;
  MPI_Allreduce(MPI_IN_PLACE, &echec, 1, MPI_INT, MPI_MAX, communicateur);
  if (!echec) return 0;
  if (ouverture == 0) (void)PetscViewerDestroy(&visionneuse);
  visionneuse = nullptr;
  if (rangDans(communicateur) == 0) {
    abandonneTemporaire(nom);
    abandonneTemporaire(compagnon(nom));
  }
  return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, PETSC_ERR_FILE_OPEN,
                    ouverture != 0 ? PETSC_ERROR_REPEAT : PETSC_ERROR_INITIAL, " ");
}

PetscErrorCode VueFichierPetsc::ferme(bool complete)
{
  const PetscErrorCode fermeture = PetscViewerDestroy(&visionneuse);
  visionneuse = nullptr;
  int reussi = complete && fermeture == 0;
  MPI_Allreduce(MPI_IN_PLACE, &reussi, 1, MPI_INT, MPI_MIN, communicateur);
  if (rangDans(communicateur) == 0) {
    const std::string temporaire = temporaireAtomique(nom);
    if (reussi) {
      reussi = installeTemporaire(nom);
      // The companion follows its file; a binary file without one is loaded
      // with default options, so its absence is not a failure.
      if (reussi && format == Format::binaire) {
        std::error_code erreur;
        if (std::filesystem::exists(compagnon(temporaire), erreur))
          std::filesystem::rename(compagnon(temporaire), compagnon(nom), erreur);
      }
    }
    if (!reussi) {
      abandonneTemporaire(nom);
      std::error_code erreur;
      std::filesystem::remove(compagnon(temporaire), erreur);
    }
  }
  MPI_Bcast(&reussi, 1, MPI_INT, 0, communicateur);
  if (reussi) return 0;
  return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, PETSC_ERR_FILE_WRITE,
                    fermeture != 0 || !complete ? PETSC_ERROR_REPEAT : PETSC_ERROR_INITIAL, " ");
}

}  // namespace NuvSystemeLineaire
