#include <petscsys.h>

#include "resolution/AssemblageDeterministe.h"

#include <petsc/private/vecimpl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace NuvSystemeLineaire {

namespace {

using InsertionMatrice = PetscErrorCode (*)(Mat, PetscInt, const PetscInt[], PetscInt, const PetscInt[],
                                            const PetscScalar[], InsertMode);
using AssemblageMatrice = PetscErrorCode (*)(Mat, MatAssemblyType);
using InsertionVecteur = PetscErrorCode (*)(Vec, PetscInt, const PetscInt[], const PetscScalar[], InsertMode);
using AssemblageVecteur = PetscErrorCode (*)(Vec);

const char* const nomEtatDeterministe = "NuvAssemblageDeterministe";

// One row (a point row, or a block row of bs point rows) kept for its owner.
struct LigneExterne {
  PetscMPIInt rang;
  int mode;
  int bloc;
  PetscInt ligne;
  std::vector<PetscInt> colonnes;  // empty for a vector
  std::vector<PetscScalar> valeurs;
};

// The rows kept since the last assembly, and PETSc's own operations.
struct EtatDeterministe {
  // The object the state was installed on: a copy of it (VecDuplicate copies
  // the operations and the composed objects) takes PETSc's road.
  PetscObject objet = nullptr;
  InsertionMatrice inserePoints = nullptr;
  InsertionMatrice insereBlocs = nullptr;
  AssemblageMatrice assembleMatrice = nullptr;
  InsertionVecteur insereValeurs = nullptr;
  InsertionVecteur insereValeursBlocs = nullptr;
  AssemblageVecteur assembleVecteur = nullptr;
  PetscMPIInt etiquette = 0;
  std::vector<LigneExterne> lignes;
};

PetscErrorCode detruitEtatDeterministe(void* etat)
{
  delete static_cast<EtatDeterministe*>(etat);
  return 0;
}

// PETSc's vector operations, as the first installation found them: a copy
// of an installed vector that did not take its composed objects along takes
// PETSc's road through them (every parallel vector has the same type).
EtatDeterministe& originauxVecteurs()
{
  static EtatDeterministe originaux;
  return originaux;
}

PetscErrorCode etatDeterministe(PetscObject objet, EtatDeterministe** etat, bool vecteur)
{
  PetscContainer conteneur = nullptr;
  *etat = nullptr;
  PetscCall(PetscObjectQuery(objet, nomEtatDeterministe, reinterpret_cast<PetscObject*>(&conteneur)));
  if (conteneur) PetscCall(PetscContainerGetPointer(conteneur, reinterpret_cast<void**>(etat)));
  if (!*etat && vecteur && originauxVecteurs().insereValeurs) *etat = &originauxVecteurs();
  PetscCheck(*etat, PetscObjectComm(objet), PETSC_ERR_PLIB, "assemblage deterministe : etat absent");
  return 0;
}

// A new state on the object, or null when the object already has one.
PetscErrorCode nouvelEtatDeterministe(PetscObject objet, EtatDeterministe** etat)
{
  PetscContainer conteneur = nullptr;
  *etat = nullptr;
  PetscCall(PetscObjectQuery(objet, nomEtatDeterministe, reinterpret_cast<PetscObject*>(&conteneur)));
  auto* nouveau = new EtatDeterministe;
  if (conteneur) {
    // Its own state: already installed. Another object's: this one is a copy
    // whose operations are already those installed, PETSc's kept there.
    EtatDeterministe* autre = nullptr;
    PetscCall(PetscContainerGetPointer(conteneur, reinterpret_cast<void**>(&autre)));
    if (!autre || autre->objet == objet) {
      delete nouveau;
      return 0;
    }
    *nouveau = *autre;
    nouveau->lignes.clear();
    conteneur = nullptr;
  }
  PetscCall(PetscContainerCreate(PetscObjectComm(objet), &conteneur));
  PetscCall(PetscContainerSetPointer(conteneur, nouveau));
  PetscCall(PetscContainerSetUserDestroy(conteneur, detruitEtatDeterministe));
  PetscCall(PetscObjectCompose(objet, nomEtatDeterministe, reinterpret_cast<PetscObject>(conteneur)));
  PetscCall(PetscContainerDestroy(&conteneur));
  PetscCall(PetscObjectGetNewTag(objet, &nouveau->etiquette));
  nouveau->objet = objet;
  *etat = nouveau;
  return 0;
}

PetscMPIInt proprietaireLigne(const PetscInt* debuts, PetscMPIInt nbRangs, PetscInt ligne)
{
  return static_cast<PetscMPIInt>(std::upper_bound(debuts, debuts + nbRangs + 1, ligne) - debuts - 1);
}

template <class T>
void empile(std::vector<char>& tampon, const T* valeurs, std::size_t n)
{
  const std::size_t debut = tampon.size();
  tampon.resize(debut + n * sizeof(T));
  if (n > 0) std::memcpy(tampon.data() + debut, valeurs, n * sizeof(T));
}

template <class T>
void depile(const char*& curseur, T* valeurs, std::size_t n)
{
  if (n > 0) std::memcpy(valeurs, curseur, n * sizeof(T));
  curseur += n * sizeof(T);
}

// Sends every kept row to its owner and gives the owner the rows received,
// process by process in rank order, each process's rows in the order kept.
// Collective. `ajoute` adds one received row.
template <class Ajoute>
PetscErrorCode livreLignesExternes(MPI_Comm comm, EtatDeterministe& etat, Ajoute ajoute)
{
  std::vector<LigneExterne> lignes;
  lignes.swap(etat.lignes);
  std::stable_sort(lignes.begin(), lignes.end(),
                   [](const LigneExterne& a, const LigneExterne& b) { return a.rang < b.rang; });
  std::vector<PetscMPIInt> destinataires, tailles;
  std::vector<std::vector<char>> envois;
  for (const LigneExterne& l : lignes) {
    if (destinataires.empty() || destinataires.back() != l.rang) {
      destinataires.push_back(l.rang);
      envois.emplace_back();
    }
    std::vector<char>& tampon = envois.back();
    const PetscInt entete[5] = {l.mode, l.bloc, l.ligne, static_cast<PetscInt>(l.colonnes.size()),
                                static_cast<PetscInt>(l.valeurs.size())};
    empile(tampon, entete, 5);
    empile(tampon, l.colonnes.data(), l.colonnes.size());
    empile(tampon, l.valeurs.data(), l.valeurs.size());
  }
  for (const std::vector<char>& tampon : envois) {
    PetscCheck(tampon.size() <= static_cast<std::size_t>(PETSC_MPI_INT_MAX), comm, PETSC_ERR_SUP,
               "assemblage deterministe : message trop long");
    tailles.push_back(static_cast<PetscMPIInt>(tampon.size()));
  }

  PetscMPIInt nbSources = 0;
  PetscMPIInt* sources = nullptr;
  PetscMPIInt* taillesRecues = nullptr;
  PetscCall(PetscCommBuildTwoSided(comm, 1, MPI_INT, static_cast<PetscMPIInt>(destinataires.size()),
                                   destinataires.data(), tailles.data(), &nbSources, &sources, &taillesRecues));
  std::vector<std::pair<PetscMPIInt, PetscMPIInt>> recues;
  for (PetscMPIInt i = 0; i < nbSources; ++i) recues.emplace_back(sources[i], taillesRecues[i]);
  PetscCall(PetscFree(sources));
  PetscCall(PetscFree(taillesRecues));
  std::sort(recues.begin(), recues.end());

  std::vector<std::vector<char>> receptions(recues.size());
  std::vector<MPI_Request> requetes;
  for (std::size_t i = 0; i < recues.size(); ++i) {
    receptions[i].resize(static_cast<std::size_t>(recues[i].second));
    requetes.emplace_back();
    PetscCallMPI(MPI_Irecv(receptions[i].data(), recues[i].second, MPI_BYTE, recues[i].first, etat.etiquette, comm,
                           &requetes.back()));
  }
  for (std::size_t i = 0; i < envois.size(); ++i) {
    requetes.emplace_back();
    PetscCallMPI(MPI_Isend(envois[i].data(), tailles[i], MPI_BYTE, destinataires[i], etat.etiquette, comm,
                           &requetes.back()));
  }
  if (!requetes.empty())
    PetscCallMPI(MPI_Waitall(static_cast<int>(requetes.size()), requetes.data(), MPI_STATUSES_IGNORE));

  std::vector<PetscInt> colonnes;
  std::vector<PetscScalar> valeurs;
  for (const std::vector<char>& tampon : receptions) {
    const char* curseur = tampon.data();
    const char* const fin = tampon.data() + tampon.size();
    while (curseur < fin) {
      PetscInt entete[5];
      depile(curseur, entete, 5);
      colonnes.resize(static_cast<std::size_t>(entete[3]));
      valeurs.resize(static_cast<std::size_t>(entete[4]));
      depile(curseur, colonnes.data(), colonnes.size());
      depile(curseur, valeurs.data(), valeurs.size());
      PetscCall(ajoute(static_cast<InsertMode>(entete[0]), entete[1] != 0, entete[2], colonnes, valeurs));
    }
  }
  return 0;
}

// --- Matrices -----------------------------------------------------------------

// The rows of one insertion: own and negative rows go on to PETSc's
// operation, the others are kept. `bs` point rows per row of the call.
PetscErrorCode insereMatrice(Mat A, bool bloc, PetscInt m, const PetscInt lignes[], PetscInt n,
                             const PetscInt colonnes[], const PetscScalar v[], InsertMode mode)
{
  EtatDeterministe* etat = nullptr;
  PetscCall(etatDeterministe(reinterpret_cast<PetscObject>(A), &etat, false));
  const InsertionMatrice petsc = bloc ? etat->insereBlocs : etat->inserePoints;
  PetscInt debut = 0, finLignes = 0, bs = 1;
  PetscCall(MatGetOwnershipRange(A, &debut, &finLignes));
  if (bloc) PetscCall(MatGetBlockSize(A, &bs));
  bool toutesPropres = true;
  for (PetscInt i = 0; i < m && toutesPropres; ++i)
    toutesPropres = lignes[i] < 0 || (lignes[i] * bs >= debut && lignes[i] * bs < finLignes);
  if (toutesPropres || etat->objet != reinterpret_cast<PetscObject>(A)) return petsc(A, m, lignes, n, colonnes, v, mode);

  const PetscInt* debuts = nullptr;
  PetscMPIInt nbRangs = 0;
  PetscCall(MatGetOwnershipRanges(A, &debuts));
  PetscCallMPI(MPI_Comm_size(PetscObjectComm(reinterpret_cast<PetscObject>(A)), &nbRangs));
  const std::size_t largeur = static_cast<std::size_t>(n) * bs;  // values of one point row
  const std::size_t parLigne = largeur * bs;                      // values of one row of the call
  for (PetscInt i = 0; i < m; ++i) {
    const PetscScalar* valeurs = v ? v + static_cast<std::size_t>(i) * parLigne : nullptr;
    if (lignes[i] < 0 || (lignes[i] * bs >= debut && lignes[i] * bs < finLignes)) {
      PetscCall(petsc(A, 1, lignes + i, n, colonnes, valeurs, mode));
      continue;
    }
    LigneExterne l;
    l.rang = proprietaireLigne(debuts, nbRangs, lignes[i] * bs);
    l.mode = static_cast<int>(mode);
    l.bloc = bloc ? 1 : 0;
    l.ligne = lignes[i];
    l.colonnes.assign(colonnes, colonnes + n);
    if (valeurs)
      l.valeurs.assign(valeurs, valeurs + parLigne);
    else
      l.valeurs.assign(parLigne, 0.0);
    etat->lignes.push_back(std::move(l));
  }
  return 0;
}

PetscErrorCode inserePointsMatrice(Mat A, PetscInt m, const PetscInt lignes[], PetscInt n, const PetscInt colonnes[],
                                   const PetscScalar v[], InsertMode mode)
{
  return insereMatrice(A, false, m, lignes, n, colonnes, v, mode);
}

PetscErrorCode insereBlocsMatrice(Mat A, PetscInt m, const PetscInt lignes[], PetscInt n, const PetscInt colonnes[],
                                  const PetscScalar v[], InsertMode mode)
{
  return insereMatrice(A, true, m, lignes, n, colonnes, v, mode);
}

PetscErrorCode assembleMatriceDeterministe(Mat A, MatAssemblyType type)
{
  EtatDeterministe* etat = nullptr;
  PetscCall(etatDeterministe(reinterpret_cast<PetscObject>(A), &etat, false));
  if (etat->objet != reinterpret_cast<PetscObject>(A)) return etat->assembleMatrice ? etat->assembleMatrice(A, type) : 0;
  PetscCall(livreLignesExternes(
      PetscObjectComm(reinterpret_cast<PetscObject>(A)), *etat,
      [&](InsertMode mode, bool bloc, PetscInt ligne, const std::vector<PetscInt>& colonnes,
          const std::vector<PetscScalar>& valeurs) -> PetscErrorCode {
        const InsertionMatrice petsc = bloc ? etat->insereBlocs : etat->inserePoints;
        return petsc(A, 1, &ligne, static_cast<PetscInt>(colonnes.size()), colonnes.data(), valeurs.data(), mode);
      }));
  if (etat->assembleMatrice) PetscCall(etat->assembleMatrice(A, type));
  return 0;
}

// --- Vectors ------------------------------------------------------------------

PetscErrorCode insereVecteur(Vec x, bool bloc, PetscInt n, const PetscInt indices[], const PetscScalar v[],
                             InsertMode mode)
{
  EtatDeterministe* etat = nullptr;
  PetscCall(etatDeterministe(reinterpret_cast<PetscObject>(x), &etat, true));
  const InsertionVecteur petsc = bloc ? etat->insereValeursBlocs : etat->insereValeurs;
  PetscInt debut = 0, finIndices = 0, bs = 1;
  PetscCall(VecGetOwnershipRange(x, &debut, &finIndices));
  if (bloc) PetscCall(VecGetBlockSize(x, &bs));
  bool tousPropres = true;
  for (PetscInt i = 0; i < n && tousPropres; ++i)
    tousPropres = indices[i] < 0 || (indices[i] * bs >= debut && indices[i] * bs < finIndices);
  if (tousPropres || etat->objet != reinterpret_cast<PetscObject>(x)) return petsc(x, n, indices, v, mode);

  const PetscInt* debuts = nullptr;
  PetscMPIInt nbRangs = 0;
  PetscCall(VecGetOwnershipRanges(x, &debuts));
  PetscCallMPI(MPI_Comm_size(PetscObjectComm(reinterpret_cast<PetscObject>(x)), &nbRangs));
  for (PetscInt i = 0; i < n; ++i) {
    const PetscScalar* valeurs = v + static_cast<std::size_t>(i) * bs;
    if (indices[i] < 0 || (indices[i] * bs >= debut && indices[i] * bs < finIndices)) {
      PetscCall(petsc(x, 1, indices + i, valeurs, mode));
      continue;
    }
    LigneExterne l;
    l.rang = proprietaireLigne(debuts, nbRangs, indices[i] * bs);
    l.mode = static_cast<int>(mode);
    l.bloc = bloc ? 1 : 0;
    l.ligne = indices[i];
    l.valeurs.assign(valeurs, valeurs + bs);
    etat->lignes.push_back(std::move(l));
  }
  return 0;
}

PetscErrorCode insereValeursVecteur(Vec x, PetscInt n, const PetscInt indices[], const PetscScalar v[],
                                    InsertMode mode)
{
  return insereVecteur(x, false, n, indices, v, mode);
}

PetscErrorCode insereBlocsVecteur(Vec x, PetscInt n, const PetscInt indices[], const PetscScalar v[],
                                  InsertMode mode)
{
  return insereVecteur(x, true, n, indices, v, mode);
}

PetscErrorCode assembleVecteurDeterministe(Vec x)
{
  EtatDeterministe* etat = nullptr;
  PetscCall(etatDeterministe(reinterpret_cast<PetscObject>(x), &etat, true));
  if (etat->objet != reinterpret_cast<PetscObject>(x)) return etat->assembleVecteur ? etat->assembleVecteur(x) : 0;
  PetscCall(livreLignesExternes(
      PetscObjectComm(reinterpret_cast<PetscObject>(x)), *etat,
      [&](InsertMode mode, bool bloc, PetscInt indice, const std::vector<PetscInt>&,
          const std::vector<PetscScalar>& valeurs) -> PetscErrorCode {
        const InsertionVecteur petsc = bloc ? etat->insereValeursBlocs : etat->insereValeurs;
        return petsc(x, 1, &indice, valeurs.data(), mode);
      }));
  if (etat->assembleVecteur) PetscCall(etat->assembleVecteur(x));
  return 0;
}

bool parallele(PetscObject objet)
{
  PetscMPIInt taille = 1;
  MPI_Comm_size(PetscObjectComm(objet), &taille);
  return taille > 1;
}

} // namespace

PetscErrorCode installeAssemblageDeterministe(Mat A)
{
  if (!A || !parallele(reinterpret_cast<PetscObject>(A))) return 0;
  EtatDeterministe* etat = nullptr;
  PetscCall(nouvelEtatDeterministe(reinterpret_cast<PetscObject>(A), &etat));
  if (!etat) return 0;
  if (!etat->inserePoints) {
    PetscCall(MatGetOperation(A, MATOP_SET_VALUES, reinterpret_cast<void (**)(void)>(&etat->inserePoints)));
    PetscCall(MatGetOperation(A, MATOP_SET_VALUES_BLOCKED, reinterpret_cast<void (**)(void)>(&etat->insereBlocs)));
    PetscCall(MatGetOperation(A, MATOP_ASSEMBLY_BEGIN, reinterpret_cast<void (**)(void)>(&etat->assembleMatrice)));
  }
  PetscCheck(etat->inserePoints, PetscObjectComm(reinterpret_cast<PetscObject>(A)), PETSC_ERR_SUP,
             "assemblage deterministe : matrice sans insertion");
  PetscCall(MatSetOperation(A, MATOP_SET_VALUES, reinterpret_cast<void (*)(void)>(inserePointsMatrice)));
  // A type without a blocked insertion has MatSetValuesBlocked expand the
  // blocks into point rows, which the point insertion above receives.
  if (etat->insereBlocs)
    PetscCall(MatSetOperation(A, MATOP_SET_VALUES_BLOCKED, reinterpret_cast<void (*)(void)>(insereBlocsMatrice)));
  PetscCall(MatSetOperation(A, MATOP_ASSEMBLY_BEGIN, reinterpret_cast<void (*)(void)>(assembleMatriceDeterministe)));
  return 0;
}

PetscErrorCode installeAssemblageDeterministe(Vec v)
{
  if (!v || !parallele(reinterpret_cast<PetscObject>(v))) return 0;
  EtatDeterministe* etat = nullptr;
  PetscCall(nouvelEtatDeterministe(reinterpret_cast<PetscObject>(v), &etat));
  if (!etat) return 0;
  // PETSc names no vector operation of insertion: they are taken from the
  // operation table.
  if (!etat->insereValeurs) {
    etat->insereValeurs = v->ops->setvalues;
    etat->insereValeursBlocs = v->ops->setvaluesblocked;
    etat->assembleVecteur = v->ops->assemblybegin;
  }
  if (!originauxVecteurs().insereValeurs) {
    originauxVecteurs().insereValeurs = etat->insereValeurs;
    originauxVecteurs().insereValeursBlocs = etat->insereValeursBlocs;
    originauxVecteurs().assembleVecteur = etat->assembleVecteur;
  }
  PetscCheck(etat->insereValeurs && etat->insereValeursBlocs, PetscObjectComm(reinterpret_cast<PetscObject>(v)),
             PETSC_ERR_SUP, "assemblage deterministe : vecteur sans insertion");
  v->ops->setvalues = insereValeursVecteur;
  v->ops->setvaluesblocked = insereBlocsVecteur;
  v->ops->assemblybegin = assembleVecteurDeterministe;
  return 0;
}

} // namespace NuvSystemeLineaire
