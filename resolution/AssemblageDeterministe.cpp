#include <petscsys.h>

#include "resolution/AssemblageDeterministe.h"

#include <petsc/private/matimpl.h>
#include <petsc/private/vecimpl.h>

#include <algorithm>
#include <map>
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
  // A parallel block matrix: its blocked insertion, once the matrix has been
  // assembled, goes through its point insertion (see insereBlocsPetsc).
  bool blocsParPoints = false;
  std::vector<PetscInt> lignesPoints, colonnesPoints; // their point rows and columns
  // Offered the delivered rows of the next matrix assembly.
  ReceveurLignes* receveur = nullptr;
  // The rows kept since the last assembly, packed for their owners in the
  // order given: per row its mode, block flag, row, column and value counts,
  // then the columns (none for a vector) and the values.
  std::map<PetscMPIInt, std::vector<char>> lignes;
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

// The state composed on the object, or null.
PetscErrorCode etatCompose(PetscObject objet, EtatDeterministe** etat)
{
  PetscContainer conteneur = nullptr;
  *etat = nullptr;
  PetscCall(PetscObjectQuery(objet, nomEtatDeterministe, reinterpret_cast<PetscObject*>(&conteneur)));
  if (conteneur) PetscCall(PetscContainerGetPointer(conteneur, reinterpret_cast<void**>(etat)));
  return 0;
}

PetscErrorCode etatDeterministe(PetscObject objet, EtatDeterministe** etat, bool vecteur)
{
  // An assembly inserts into one or two objects, element after element: the
  // last state found is kept with its object's identity (never reused by
  // another object), which spares the search of the composed objects.
  static PetscObject dernierObjet = nullptr;
  static PetscObjectId dernierId = 0;
  static EtatDeterministe* dernierEtat = nullptr;
  PetscObjectId id = 0;
  PetscCall(PetscObjectGetId(objet, &id));
  if (objet == dernierObjet && id == dernierId && dernierEtat) {
    *etat = dernierEtat;
    return 0;
  }
  PetscCall(etatCompose(objet, etat));
  const bool compose = *etat != nullptr;
  if (!*etat && vecteur && originauxVecteurs().insereValeurs) *etat = &originauxVecteurs();
  PetscCheck(*etat, PetscObjectComm(objet), PETSC_ERR_PLIB, "assemblage deterministe : etat absent");
  if (compose) {
    dernierObjet = objet;
    dernierId = id;
    dernierEtat = *etat;
  }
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
    nouveau->receveur = nullptr;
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

// One row for its owner, packed at the end of the owner's message.
void garde(EtatDeterministe& etat, PetscMPIInt rang, InsertMode mode, bool bloc, PetscInt ligne, PetscInt nbColonnes,
           const PetscInt* colonnes, std::size_t nbValeurs, const PetscScalar* valeurs)
{
  std::vector<char>& tampon = etat.lignes[rang];
  const PetscInt entete[5] = {static_cast<PetscInt>(mode), bloc ? 1 : 0, ligne, nbColonnes,
                              static_cast<PetscInt>(nbValeurs)};
  const std::size_t debut = tampon.size();
  tampon.resize(debut + sizeof entete + static_cast<std::size_t>(nbColonnes) * sizeof(PetscInt) +
                nbValeurs * sizeof(PetscScalar));
  char* p = tampon.data() + debut;
  std::memcpy(p, entete, sizeof entete);
  p += sizeof entete;
  if (nbColonnes > 0) std::memcpy(p, colonnes, static_cast<std::size_t>(nbColonnes) * sizeof(PetscInt));
  p += static_cast<std::size_t>(nbColonnes) * sizeof(PetscInt);
  if (valeurs)
    std::memcpy(p, valeurs, nbValeurs * sizeof(PetscScalar));
  else
    std::fill_n(reinterpret_cast<PetscScalar*>(p), nbValeurs, 0.0);
}

PetscMPIInt proprietaireLigne(const PetscInt* debuts, PetscMPIInt nbRangs, PetscInt ligne)
{
  return static_cast<PetscMPIInt>(std::upper_bound(debuts, debuts + nbRangs + 1, ligne) - debuts - 1);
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
  std::map<PetscMPIInt, std::vector<char>> lignes;
  lignes.swap(etat.lignes);
  std::vector<PetscMPIInt> destinataires, tailles;
  std::vector<const std::vector<char>*> envois;
  for (const auto& [rang, tampon] : lignes) {
    PetscCheck(tampon.size() <= static_cast<std::size_t>(PETSC_MPI_INT_MAX), comm, PETSC_ERR_SUP,
               "assemblage deterministe : message trop long");
    destinataires.push_back(rang);
    tailles.push_back(static_cast<PetscMPIInt>(tampon.size()));
    envois.push_back(&tampon);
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
    PetscCallMPI(MPI_Isend(envois[i]->data(), tailles[i], MPI_BYTE, destinataires[i], etat.etiquette, comm,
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
      // Each record is checked against what is left of its message.
      PetscCheck(static_cast<std::size_t>(fin - curseur) >= sizeof entete, comm, PETSC_ERR_PLIB,
                 "assemblage deterministe : message tronque");
      depile(curseur, entete, 5);
      PetscCheck(entete[3] >= 0 && entete[4] >= 0 &&
                     static_cast<std::size_t>(fin - curseur) >=
                         static_cast<std::size_t>(entete[3]) * sizeof(PetscInt) +
                             static_cast<std::size_t>(entete[4]) * sizeof(PetscScalar),
                 comm, PETSC_ERR_PLIB, "assemblage deterministe : message tronque");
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

// PETSc's (3.18) blocked insertion into a parallel block matrix that has
// been assembled adds a block whose column is new among the off-process
// columns at the place of the first off-process column, instead of opening
// the new block; its point insertion opens it. On such a matrix a blocked
// call therefore goes through the point insertion, each block row and column
// as its bs point rows and columns (left-out blocks stay left out): every
// entry receives the same values in the same order.
PetscErrorCode insereBlocsPetsc(EtatDeterministe& etat, Mat A, PetscInt m, const PetscInt lignes[], PetscInt n,
                                const PetscInt colonnes[], const PetscScalar v[], InsertMode mode)
{
  if (!etat.blocsParPoints || !A->was_assembled) return etat.insereBlocs(A, m, lignes, n, colonnes, v, mode);
  PetscInt bs = 1;
  PetscCall(MatGetBlockSize(A, &bs));
  auto etend = [bs](PetscInt nb, const PetscInt* blocs, std::vector<PetscInt>& p) {
    p.resize(static_cast<std::size_t>(nb) * bs);
    for (PetscInt i = 0; i < nb; ++i)
      for (PetscInt k = 0; k < bs; ++k) p[static_cast<std::size_t>(i * bs + k)] = blocs[i] < 0 ? -1 : blocs[i] * bs + k;
  };
  etend(m, lignes, etat.lignesPoints);
  etend(n, colonnes, etat.colonnesPoints);
  return etat.inserePoints(A, m * bs, etat.lignesPoints.data(), n * bs, etat.colonnesPoints.data(), v, mode);
}

PetscErrorCode insereSelonGenre(EtatDeterministe& etat, bool bloc, Mat A, PetscInt m, const PetscInt lignes[],
                                PetscInt n, const PetscInt colonnes[], const PetscScalar v[], InsertMode mode)
{
  if (bloc) return insereBlocsPetsc(etat, A, m, lignes, n, colonnes, v, mode);
  return etat.inserePoints(A, m, lignes, n, colonnes, v, mode);
}

// The rows of one insertion: own and negative rows go on to PETSc's
// operation, the others are kept. `bs` point rows per row of the call.
PetscErrorCode insereMatrice(Mat A, bool bloc, PetscInt m, const PetscInt lignes[], PetscInt n,
                             const PetscInt colonnes[], const PetscScalar v[], InsertMode mode)
{
  EtatDeterministe* etat = nullptr;
  PetscCall(etatDeterministe(reinterpret_cast<PetscObject>(A), &etat, false));
  PetscInt debut = 0, finLignes = 0, bs = 1;
  PetscCall(MatGetOwnershipRange(A, &debut, &finLignes));
  if (bloc) PetscCall(MatGetBlockSize(A, &bs));
  bool toutesPropres = true;
  for (PetscInt i = 0; i < m && toutesPropres; ++i)
    toutesPropres = lignes[i] < 0 || (lignes[i] * bs >= debut && lignes[i] * bs < finLignes);
  if (toutesPropres || etat->objet != reinterpret_cast<PetscObject>(A))
    return insereSelonGenre(*etat, bloc, A, m, lignes, n, colonnes, v, mode);

  const PetscInt* debuts = nullptr;
  PetscMPIInt nbRangs = 0;
  PetscCall(MatGetOwnershipRanges(A, &debuts));
  PetscCallMPI(MPI_Comm_size(PetscObjectComm(reinterpret_cast<PetscObject>(A)), &nbRangs));
  const std::size_t largeur = static_cast<std::size_t>(n) * bs;  // values of one point row
  const std::size_t parLigne = largeur * bs;                      // values of one row of the call
  for (PetscInt i = 0; i < m; ++i) {
    const PetscScalar* valeurs = v ? v + static_cast<std::size_t>(i) * parLigne : nullptr;
    if (lignes[i] < 0 || (lignes[i] * bs >= debut && lignes[i] * bs < finLignes)) {
      PetscCall(insereSelonGenre(*etat, bloc, A, 1, lignes + i, n, colonnes, valeurs, mode));
      continue;
    }
    garde(*etat, proprietaireLigne(debuts, nbRangs, lignes[i] * bs), mode, bloc, lignes[i], n, colonnes, parLigne,
          valeurs);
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
  ReceveurLignes* receveur = etat->receveur;
  etat->receveur = nullptr;
  PetscCall(livreLignesExternes(
      PetscObjectComm(reinterpret_cast<PetscObject>(A)), *etat,
      [&](InsertMode mode, bool bloc, PetscInt ligne, const std::vector<PetscInt>& colonnes,
          const std::vector<PetscScalar>& valeurs) -> PetscErrorCode {
        const PetscInt n = static_cast<PetscInt>(colonnes.size());
        bool pris = false;
        if (receveur)
          PetscCall(receveur->recoit(mode, bloc, ligne, n, colonnes.data(), static_cast<PetscInt>(valeurs.size()),
                                     valeurs.data(), pris));
        if (pris) return 0;
        return insereSelonGenre(*etat, bloc, A, 1, &ligne, n, colonnes.data(), valeurs.data(), mode);
      }));
  if (receveur) PetscCall(receveur->termine());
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
    garde(*etat, proprietaireLigne(debuts, nbRangs, indices[i] * bs), mode, bloc, indices[i], 0, nullptr,
          static_cast<std::size_t>(bs), valeurs);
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
  PetscBool blocs = PETSC_FALSE;
  PetscCall(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(A), MATMPIBAIJ, &blocs));
  etat->blocsParPoints = blocs == PETSC_TRUE && etat->insereBlocs;
  PetscCall(MatSetOperation(A, MATOP_SET_VALUES, reinterpret_cast<void (*)(void)>(inserePointsMatrice)));
  // A type without a blocked insertion has MatSetValuesBlocked expand the
  // blocks into point rows, which the point insertion above receives.
  if (etat->insereBlocs)
    PetscCall(MatSetOperation(A, MATOP_SET_VALUES_BLOCKED, reinterpret_cast<void (*)(void)>(insereBlocsMatrice)));
  PetscCall(MatSetOperation(A, MATOP_ASSEMBLY_BEGIN, reinterpret_cast<void (*)(void)>(assembleMatriceDeterministe)));
  return 0;
}

PetscErrorCode confieLignesRecues(Mat A, ReceveurLignes* receveur, bool& pris)
{
  pris = false;
  if (!A) return 0;
  EtatDeterministe* etat = nullptr;
  PetscCall(etatCompose(reinterpret_cast<PetscObject>(A), &etat));
  if (!etat || etat->objet != reinterpret_cast<PetscObject>(A)) return 0;
  etat->receveur = receveur;
  pris = true;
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
