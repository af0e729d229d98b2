#pragma once

// A PETSc viewer that writes one file the safe way: PETSc writes into a
// temporary beside the file, and the root puts it in place only once every
// process's views succeeded, so a failed dump leaves the previous file as it
// was. Opening and closing are collective and every process learns the
// root's outcome: none waits in a view for a root that could not open the
// file.
//
//   VueFichierPetsc fichier;
//   NUV_PETSC(fichier.ouvre(comm, "systeme.ma", VueFichierPetsc::Format::binaire));
//   const PetscErrorCode erreur = MatView(A, fichier.vue());
//   NUV_PETSC(fichier.ferme(erreur == 0));
//   NUV_PETSC(erreur);

#include <petscviewer.h>

#include <string>

namespace NuvSystemeLineaire {

class VueFichierPetsc {
public:
  enum class Format { ascii, binaire };

  VueFichierPetsc() = default;
  // An open viewer is closed without installing its file.
  ~VueFichierPetsc();
  VueFichierPetsc(const VueFichierPetsc&) = delete;
  VueFichierPetsc& operator=(const VueFichierPetsc&) = delete;

  // Collective on `communicateur`. Non-zero on every process when the root
  // could not open the temporary.
  PetscErrorCode ouvre(MPI_Comm communicateur, const std::string& nom, Format format);
  PetscViewer vue() const { return visionneuse; }
  // Collective. When `complete` holds on every process the root renames the
  // temporary (and PETSc's ".info" companion of a binary file) over the
  // target; otherwise the temporaries go. Non-zero on every process when
  // anything failed.
  PetscErrorCode ferme(bool complete);

private:
  MPI_Comm communicateur = MPI_COMM_NULL;
  std::string nom;
  Format format = Format::binaire;
  PetscViewer visionneuse = nullptr;
};

}  // namespace NuvSystemeLineaire
