/*
 * Carries element matrices and vectors into the PETSc matrix A and vector b of one linear system.
 * associe comes first, since it records the context and numbering on which the insertions depend.
 * Node numbers then take one of two roads: an application ordering for whole-mesh numbers, or the
 * local-to-global mapping for local ones. Velocity layouts are repacked into blocks of four on the
 * way. ALPetscPar tries faster matrix paths before the library calls, and can hold the array of b
 * open during a run of additions. Work arrays are members reused between calls, so their contents
 * last only until the next insertion.
 */
#include <petscsys.h>

#include "resolution/AssembleurLocalPetsc.h"

#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/SLNuvPetscDefault.h"
#include "resolution/VerificationPetsc.h"
#include "utilitaires/Messages.h"

#include <petscao.h>
#include <petscmat.h>

#include <algorithm>
#include <istream>

namespace NuvSystemeLineaire {

namespace {

// Velocity and velocity-pressure blocks: three velocities then the pressure.
constexpr int blocVitesse = 4;

// Zero passes, because callers treat an empty element themselves. A negative count is fatal here,
// before a cast to std::size_t turns it into a huge array size.
void verifieNombre(int n, const char* operation)
{
  if (n < 0) ErreurFatale("Erreur : %s : %d noeuds\n", operation, n);
}

} // namespace

// --- Common base --------------------------------------------------------------------

int AssembleurLocalPetsc::associe(SystemeLineaire& systeme)
{
  // Everything below reaches A and b through the PETSc context, so a system of another kind is
  // refused at once instead of at the first insertion.
  auto* petsc = dynamic_cast<SLNuvPetscDefault*>(&systeme);
  if (petsc == nullptr) ErreurFatale("Erreur : un assembleur PETSc ne s'associe qu'a un systeme lineaire PETSc\n");
  // The value 1 selects block calls in ALPetscPar; another value selects its point calls.
  assemblageBloc = systeme.donneAssemblageBloc();
  // Either pointer may be null at this stage: objets refuses a null context at the first use, and
  // versPetscLocal a null numbering.
  contexte = petsc->donneContextePetsc();
  numerotation = petsc->donneNumerotation();
  // State gathered for an earlier association says nothing about the new matrix, so both helpers
  // start again from nothing.
  NUV_PETSC(reassemblage.oublie());
  NUV_PETSC(tampon.oublie());
  return 0;
}

// Sums still set apart in the buffer have to be in the matrix before PETSc assembles it, so the
// buffer is emptied first and the direct insertions are closed after it.
int AssembleurLocalPetsc::avantAssemblageMatrice()
{
  NUV_PETSC(tampon.videAvantAssemblage());
  NUV_PETSC(reassemblage.termineInsertions());
  return 0;
}

// Goes before insertions that bypass both helpers, such as velocity blocks. Pending sums are
// pushed out first: for an insertion that replaces values, sums arriving later would be added on
// top of the new ones. Direct reassembly is given up because it cannot follow values it does not
// see.
PetscErrorCode AssembleurLocalPetsc::autreInsertion()
{
  NUV_PETSC(tampon.vide());
  NUV_PETSC(reassemblage.abandonne());
  return 0;
}

// Unlike the insertion methods, this hook accepts a missing context and then does nothing.
int AssembleurLocalPetsc::apresAssemblageMatrice()
{
  if (contexte) NUV_PETSC(reassemblage.apresAssemblage(*contexte));
  return 0;
}

// Pending sums are cancelled, not flushed: written later, they would bring old values back into a
// matrix that was just zeroed.
int AssembleurLocalPetsc::apresAnnulationMatrice()
{
  NUV_PETSC(tampon.annule());
  NUV_PETSC(reassemblage.recommence());
  return 0;
}

// Insertion methods get their context here first; the helpers they call afterwards, such as
// enLignes and versPetsc, use the pointer without testing it. `operation` is the slot name shown
// in the message.
ContextePetsc& AssembleurLocalPetsc::objets(const char* operation) const
{
  if (contexte == nullptr)
    ErreurFatale("Erreur : %s : l'assembleur n'est associe a aucun systeme lineaire mis en place\n", operation);
  return *contexte;
}

namespace {

// Node blocks (i, j) of bs x bs values, one after the other, into the rows
// of the whole (nLignes bs) x (nColonnes bs) array that PETSc reads. BS is
// bs when known at compile time (0: take bs): runs for every element, and
// library copies of a few values cost more than the values.
template <int BS>
void copieEnLignes(int nLignes, int nColonnes, int bs_, const double* valeurs, double* lignes)
{
  const std::size_t bs = BS > 0 ? BS : static_cast<std::size_t>(bs_);
  const std::size_t largeur = static_cast<std::size_t>(nColonnes) * bs;
  for (std::size_t i = 0; i < static_cast<std::size_t>(nLignes); ++i)
    for (std::size_t j = 0; j < static_cast<std::size_t>(nColonnes); ++j) {
      // With bs = 2 and 3 column nodes, largeur is 6: block (1, 2) is read from 4*(3*1 + 2) = 20
      // and written from 1*2*6 + 2*2 = 16, its second row from 16 + 6 = 22.
      const double* bloc = valeurs + bs * bs * (static_cast<std::size_t>(nColonnes) * i + j);
      double* cible = lignes + i * bs * largeur + j * bs;
      for (std::size_t r = 0; r < bs; ++r)
        for (std::size_t k = 0; k < bs; ++k) cible[r * largeur + k] = bloc[r * bs + k];
    }
}

} // namespace

// For blocks of one value the two layouts coincide, and the caller's own array comes back without
// a copy. Otherwise the result points into valeursLignes and holds only until the next call.
const double* AssembleurLocalPetsc::enLignes(int nLignes, int nColonnes, const double* valeurs)
{
  const int bs = contexte->tailleBloc;
  if (bs == 1) return valeurs;
  valeursLignes.resize(static_cast<std::size_t>(nLignes) * bs * nColonnes * bs);
  if (bs == blocVitesse)
    copieEnLignes<blocVitesse>(nLignes, nColonnes, bs, valeurs, valeursLignes.data());
  else
    copieEnLignes<0>(nLignes, nColonnes, bs, valeurs, valeursLignes.data());
  return valeursLignes.data();
}

// Gives PETSc block numbers, not point numbers. The mapping works in place on cible, so the
// caller's list is never modified.
PetscErrorCode AssembleurLocalPetsc::versPetsc(int n, const int* numeros, std::vector<PetscInt>& cible) const
{
  // Node numbers reach the assemblers from 0; the ordering knows nodes by
  // their whole-mesh number, from 1.
  const int decalage = contexte->entite == 0 ? 1 : 0;
  cible.resize(static_cast<std::size_t>(n));
  // The sign is tested before the shift, as -1 + 1 would otherwise name node 0. With a shift of 1,
  // {4, -1} becomes {5, -1}; the ordering leaves negative entries alone and PETSc's insertion
  // calls skip them.
  for (int i = 0; i < n; ++i) cible[i] = numeros[i] < 0 ? -1 : numeros[i] + decalage;
  if (n > 0) NUV_PETSC(AOApplicationToPetsc(contexte->ordre, n, cible.data()));
  return 0;
}

// Needed on the point roads only, since the block calls let PETSc apply the mapping itself. The
// copy widens int to PetscInt, then is mapped in place from local to global block numbers;
// negative entries stay negative.
PetscErrorCode AssembleurLocalPetsc::versPetscLocal(int n, const int* numeros, std::vector<PetscInt>& cible) const
{
  if (numerotation == nullptr || numerotation->correspondance == nullptr)
    ErreurFatale("Erreur : assemblage par points : le systeme lineaire n'a pas de numerotation locale\n");
  cible.assign(numeros, numeros + n);
  if (n > 0) NUV_PETSC(ISLocalToGlobalMappingApplyBlock(numerotation->correspondance, n, cible.data(), cible.data()));
  return 0;
}

// With bs = 4, block 2 becomes points 8, 9, 10, 11, and a block of -1 becomes four times -1, so
// that PETSc skips the whole node.
void AssembleurLocalPetsc::versPoints(const std::vector<PetscInt>& blocs, std::vector<PetscInt>& points) const
{
  const int bs = contexte->tailleBloc;
  points.resize(blocs.size() * static_cast<std::size_t>(bs));
  for (std::size_t i = 0; i < blocs.size(); ++i)
    for (int k = 0; k < bs; ++k) points[i * bs + k] = blocs[i] < 0 ? -1 : blocs[i] * bs + k;
}

int AssembleurLocalPetsc::ajouteMatriceOrdre(int nLignes, int* lignes, int nColonnes, int* colonnes, double* valeurs)
{
  ContextePetsc& c = objets("ajoute_a_loc");
  verifieNombre(nLignes, "ajoute_a_loc");
  verifieNombre(nColonnes, "ajoute_a_loc");
  if (nLignes == 0 || nColonnes == 0) return 0;
  // Rows and columns are mapped into two separate members because the insertion call reads both
  // lists at once.
  NUV_PETSC(versPetsc(nLignes, lignes, lignesPetsc));
  NUV_PETSC(versPetsc(nColonnes, colonnes, colonnesPetsc));
  NUV_PETSC(MatSetValuesBlocked(c.A, nLignes, lignesPetsc.data(), nColonnes, colonnesPetsc.data(),
                                enLignes(nLignes, nColonnes, valeurs), ADD_VALUES));
  return 0;
}

// Here valeurs is passed on as it is: PETSc reads it as one dense array of order n*bs, row by row,
// so enLignes has no part in it. Both lists hold n nodes.
int AssembleurLocalPetsc::ajouteMatriceBlocOrdre(int n, int* lignes, int* colonnes, double* valeurs)
{
  ContextePetsc& c = objets("ajoute_a_loc_bloc");
  verifieNombre(n, "ajoute_a_loc_bloc");
  if (n == 0) return 0;
  NUV_PETSC(versPetsc(n, lignes, lignesPetsc));
  NUV_PETSC(versPetsc(n, colonnes, colonnesPetsc));
  NUV_PETSC(MatSetValuesBlocked(c.A, n, lignesPetsc.data(), n, colonnesPetsc.data(), valeurs, ADD_VALUES));
  return 0;
}

int AssembleurLocalPetsc::ajouteVecteurOrdre(int n, int* noeuds, double* valeurs)
{
  ContextePetsc& c = objets("ajoute_b_loc");
  verifieNombre(n, "ajoute_b_loc");
  if (n == 0) return 0;
  // A copy is mapped: the caller's list goes on to the matrix unchanged.
  NUV_PETSC(versPetsc(n, noeuds, lignesPetsc));
  // The bs values of a node already follow one another, which is the order this call reads.
  NUV_PETSC(VecSetValuesBlocked(c.b, n, lignesPetsc.data(), valeurs, ADD_VALUES));
  return 0;
}

// --- Velocity and velocity-pressure layouts --------------------------------------------

namespace {

// The repacking below works with fixed 4 x 4 blocks, so any other block size in the context would
// send values to the wrong unknowns. With pressure, any count from 0 up is accepted.
void verifieVitesse(const ContextePetsc& c, bool pression, int n, const char* operation)
{
  if (c.tailleBloc != blocVitesse)
    ErreurFatale("Erreur : %s : les assembleurs vitesse%s demandent des blocs de %d valeurs, pas de %d\n", operation,
                 pression ? "-pression" : "", blocVitesse, c.tailleBloc);
  // The velocity layout is that of a three-node element.
  if (!pression && n != 3)
    ErreurFatale("Erreur : %s : l'assembleur vitesse attend un element de 3 noeuds, pas de %d\n", operation, n);
  verifieNombre(n, operation);
}

} // namespace

// Repacks and inserts one pair of nodes at a time. parOrdre tells how the node numbers are read:
// whole-mesh numbers sent through the ordering, or local numbers that PETSc maps.
int AssembleurLocalPetsc::ajouteMatriceVitesse(bool pression, bool parOrdre, int n, int* lignes, int* colonnes,
                                               double* valeurs)
{
  ContextePetsc& c = objets("ajoute_a_loc_bloc");
  verifieVitesse(c, pression, n, "ajoute_a_loc_bloc");
  NUV_PETSC(autreInsertion());
  // Dense matrix stored column by column: velocity c of node i at 3i + c,
  // pressure of node i at 3n + i.
  const std::size_t ordre = pression ? static_cast<std::size_t>(4 * n) : 9;
  // For n = 3 with pressure, order 12: velocity 2 of node 1 has index 3*1 + 2 = 5 and the pressure
  // of node 1 has 3*3 + 1 = 10. Entry (5, 10) is read at 5 + 12*10 = 125 and goes to bloc[2*4 + 3]
  // = bloc[11].
  const auto indice = [&](int i, int r) { return r < 3 ? static_cast<std::size_t>(3 * i + r) : 3u * n + i; };
  double bloc[blocVitesse * blocVitesse];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Without pressure, row 3 and column 3 of the block are never filled; clearing it makes them
      // add 0 to the pressure entries.
      std::fill(bloc, bloc + blocVitesse * blocVitesse, 0.0);
      const int composantes = pression ? 4 : 3;
      for (int r = 0; r < composantes; ++r)
        for (int s = 0; s < composantes; ++s) bloc[r * blocVitesse + s] = valeurs[indice(i, r) + ordre * indice(j, s)];
      // A node marked -1 stays negative on both roads, and PETSc then drops the whole block.
      PetscInt ligne = lignes[i], colonne = colonnes[j];
      if (parOrdre) {
        NUV_PETSC(versPetsc(1, &lignes[i], lignesPetsc));
        NUV_PETSC(versPetsc(1, &colonnes[j], colonnesPetsc));
        ligne = lignesPetsc[0];
        colonne = colonnesPetsc[0];
        NUV_PETSC(MatSetValuesBlocked(c.A, 1, &ligne, 1, &colonne, bloc, ADD_VALUES));
      } else {
        NUV_PETSC(MatSetValuesBlockedLocal(c.A, 1, &ligne, 1, &colonne, bloc, ADD_VALUES));
      }
    }
  return 0;
}

// The vector is repacked whole and goes in with one call. The buffer and the direct reassembly
// hold matrix values only, hence no autreInsertion here.
int AssembleurLocalPetsc::ajouteVecteurVitesse(bool pression, bool parOrdre, int n, int* noeuds, double* valeurs)
{
  ContextePetsc& c = objets("ajoute_b_loc");
  verifieVitesse(c, pression, n, "ajoute_b_loc");
  if (n == 0) return 0;
  vecteurBlocs.resize(static_cast<std::size_t>(blocVitesse) * n);
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < 3; ++r) vecteurBlocs[blocVitesse * i + r] = valeurs[3 * i + r];
    // For n = 3, the pressure of node 1 is read at 3*3 + 1 = 10 and lands at 4*1 + 3 = 7. Without
    // pressure the slot adds 0.
    vecteurBlocs[blocVitesse * i + 3] = pression ? valeurs[3 * n + i] : 0.0;
  }
  if (parOrdre) {
    NUV_PETSC(versPetsc(n, noeuds, lignesPetsc));
    NUV_PETSC(VecSetValuesBlocked(c.b, n, lignesPetsc.data(), vecteurBlocs.data(), ADD_VALUES));
  } else {
    NUV_PETSC(VecSetValuesBlockedLocal(c.b, n, noeuds, vecteurBlocs.data(), ADD_VALUES));
  }
  return 0;
}

// The values belong to components, not to nodes: one block is built and inserted for each node of
// the list. PETSc does not mix added and inserted values, so an assembly (a flush is enough) has
// to separate this call from earlier additions.
int AssembleurLocalPetsc::fixeDiagonaleVitesse(bool parOrdre, int nbNoeuds, int* noeuds, int nbComposantes,
                                               int* composantes, double* valeurs)
{
  ContextePetsc& c = objets("set_matrice_diagonal_values");
  verifieVitesse(c, true, nbNoeuds, "set_matrice_diagonal_values");
  NUV_PETSC(autreInsertion());
  if (nbComposantes < 0) ErreurFatale("Erreur : set_matrice_diagonal_values : %d composantes\n", nbComposantes);
  // Value k goes on the diagonal entry of its component; the rest of the
  // node's diagonal block becomes 0.
  double bloc[blocVitesse * blocVitesse] = {};
  // Components count from 0 here. Factor 5 steps along the diagonal of a 4 x 4 block: component 2
  // goes to bloc[10], row 2 and column 2. A component listed twice keeps its last value.
  for (int k = 0; k < nbComposantes; ++k) {
    if (composantes[k] < 0 || composantes[k] >= blocVitesse)
      ErreurFatale("Erreur : set_matrice_diagonal_values : composante %d hors de 0..%d\n", composantes[k],
                   blocVitesse - 1);
    bloc[composantes[k] * (blocVitesse + 1)] = valeurs[k];
  }
  for (int i = 0; i < nbNoeuds; ++i) {
    PetscInt noeud = noeuds[i];
    if (parOrdre) {
      NUV_PETSC(versPetsc(1, &noeuds[i], lignesPetsc));
      noeud = lignesPetsc[0];
      NUV_PETSC(MatSetValuesBlocked(c.A, 1, &noeud, 1, &noeud, bloc, INSERT_VALUES));
    } else {
      NUV_PETSC(MatSetValuesBlockedLocal(c.A, 1, &noeud, 1, &noeud, bloc, INSERT_VALUES));
    }
  }
  return 0;
}

// Writes valeur to all four unknowns of each node, pressure included, in place of what b held. As
// for the matrix, b must be assembled between additions and this call.
int AssembleurLocalPetsc::fixeSecondMembreVitesse(bool parOrdre, double valeur, int n, int* noeuds)
{
  ContextePetsc& c = objets("set_second_membre_value");
  verifieVitesse(c, true, n, "set_second_membre_value");
  if (n == 0) return 0;
  std::vector<double> valeurs(static_cast<std::size_t>(blocVitesse) * n, valeur);
  if (parOrdre) {
    NUV_PETSC(versPetsc(n, noeuds, lignesPetsc));
    NUV_PETSC(VecSetValuesBlocked(c.b, n, lignesPetsc.data(), valeurs.data(), INSERT_VALUES));
  } else {
    NUV_PETSC(VecSetValuesBlockedLocal(c.b, n, noeuds, valeurs.data(), INSERT_VALUES));
  }
  return 0;
}

// --- ALPetscPar ----------------------------------------------------------------------------

int ALPetscPar::ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs)
{
  // Three stages follow, each passing on what the one before did not take: direct reassembly, the
  // buffer, then PETSc's own calls. `suite` says what is left: everything, the rows of other
  // processes, or nothing.
  ContextePetsc& c = objets("ajoute_a_loc");
  verifieNombre(nbLignes, "ajoute_a_loc");
  verifieNombre(nbColonnes, "ajoute_a_loc");
  if (nbLignes == 0 || nbColonnes == 0) return 0;
  // From the second assembly of a pattern on, the values go straight to
  // their places; rows of other processes still go through PETSc's stash.
  if (numerotation) {
    ReassemblageDirect::Suite suite = ReassemblageDirect::Suite::tout;
    NUV_PETSC(reassemblage.ajoute(c, *numerotation, nbLignes, lignes, nbColonnes, colonnes, valeurs, suite));
    if (suite == ReassemblageDirect::Suite::rien) return 0;
    // The first assembly of a matrix sums its own rows apart.
    if (suite == ReassemblageDirect::Suite::tout && assemblageBloc == 1) {
      // `pris` tells that the buffer took this process's rows, `externes` that rows of other
      // processes remain. If the buffer declines, suite stays at `tout` and the whole element goes
      // to PETSc.
      bool pris = false, externes = false;
      NUV_PETSC(tampon.ajoute(c, *numerotation, nbLignes, lignes, nbColonnes, colonnes, valeurs, pris, externes));
      if (pris) suite = externes ? ReassemblageDirect::Suite::lignesExternes : ReassemblageDirect::Suite::rien;
      if (suite == ReassemblageDirect::Suite::rien) return 0;
    }
    if (suite == ReassemblageDirect::Suite::lignesExternes) {
      // Local numbers below nbBlocs are this process's own nodes, whose values are already taken;
      // -1 makes PETSc skip them so they are not added twice. With nbBlocs = 10, {3, 12, 7}
      // becomes {-1, 12, -1}. The marking is done on a copy, as the caller may still use its list,
      // and valeurs keeps its full shape.
      lignesExternes.assign(lignes, lignes + nbLignes);
      for (int& l : lignesExternes)
        if (l < c.nbBlocs) l = -1;
      lignes = lignesExternes.data();
    }
  }
  if (assemblageBloc != 1) return ajoutePoints(c, nbLignes, lignes, nbColonnes, colonnes, valeurs);
  const double* parLignes = enLignes(nbLignes, nbColonnes, valeurs);
  // Blocks of one value are points: the point call skips PETSc's expansion
  // of block numbers.
  if (c.tailleBloc == 1) {
    NUV_PETSC(MatSetValuesLocal(c.A, nbLignes, lignes, nbColonnes, colonnes, parLignes, ADD_VALUES));
    return 0;
  }
  NUV_PETSC(MatSetValuesBlockedLocal(c.A, nbLignes, lignes, nbColonnes, colonnes, parLignes, ADD_VALUES));
  return 0;
}

namespace {

// Positions 0..n-1 in ascending order of blocs (a stable insertion sort: the
// lists are an element's few nodes).
void ordreCroissant(const std::vector<PetscInt>& blocs, std::vector<int>& ordre)
{
  const int n = static_cast<int>(blocs.size());
  ordre.resize(blocs.size());
  for (int i = 0; i < n; ++i) {
    // For blocs {7, 2, 5} the order grows from {0} to {1, 0} to {1, 2, 0}. The strict comparison
    // keeps equal numbers in their original order.
    int k = i;
    for (; k > 0 && blocs[ordre[k - 1]] > blocs[i]; --k) ordre[k] = ordre[k - 1];
    ordre[k] = i;
  }
}

} // namespace

// Works on global point numbers: nodes are mapped, sorted, expanded to bs points each, and the
// values permuted to match, all before a single call.
PetscErrorCode ALPetscPar::ajoutePoints(ContextePetsc& c, int nbLignes, const int* lignes, int nbColonnes,
                                        const int* colonnes, const double* valeurs)
{
  NUV_PETSC(versPetscLocal(nbLignes, lignes, blocsLignes));
  NUV_PETSC(versPetscLocal(nbColonnes, colonnes, blocsColonnes));
  // Nodes in ascending global order: every row then lists its columns in
  // ascending order, and PETSc's search along a row goes on from the last
  // column found instead of starting over. Each entry still receives the one
  // value the element gives it, so the sums are unchanged.
  ordreCroissant(blocsLignes, ordreLignes);
  ordreCroissant(blocsColonnes, ordreColonnes);
  const int bs = c.tailleBloc;
  const std::size_t bs2 = static_cast<std::size_t>(bs) * bs;
  const std::size_t largeur = static_cast<std::size_t>(nbColonnes) * bs;
  lignesPoints.resize(static_cast<std::size_t>(nbLignes) * bs);
  colonnesPoints.resize(largeur);
  for (int i = 0; i < nbLignes; ++i) {
    // Nodes marked -1 sort to the front and expand to negative points, which PETSc skips along
    // with their values.
    const PetscInt g = blocsLignes[ordreLignes[i]];
    for (int r = 0; r < bs; ++r) lignesPoints[static_cast<std::size_t>(i) * bs + r] = g < 0 ? -1 : g * bs + r;
  }
  for (int j = 0; j < nbColonnes; ++j) {
    const PetscInt g = blocsColonnes[ordreColonnes[j]];
    for (int s = 0; s < bs; ++s) colonnesPoints[static_cast<std::size_t>(j) * bs + s] = g < 0 ? -1 : g * bs + s;
  }
  // Block (i, j) of the element (bs x bs, row-major) goes to the rows and
  // columns of its nodes' sorted places.
  valeursPoints.resize(static_cast<std::size_t>(nbLignes) * bs * largeur);
  for (int i = 0; i < nbLignes; ++i)
    for (int j = 0; j < nbColonnes; ++j) {
      // With bs = 2, 3 column nodes, ordreLignes[0] = 1 and ordreColonnes[1] = 0, sorted block (0,
      // 1) is read from 4*(3*1 + 0) = 12 and written from 1*2 = 2, its second row from 2 + 6 = 8.
      const double* bloc =
        valeurs + bs2 * (static_cast<std::size_t>(nbColonnes) * ordreLignes[i] + static_cast<std::size_t>(ordreColonnes[j]));
      double* cible = valeursPoints.data() + static_cast<std::size_t>(i) * bs * largeur + static_cast<std::size_t>(j) * bs;
      for (int r = 0; r < bs; ++r)
        for (int s = 0; s < bs; ++s) cible[static_cast<std::size_t>(r) * largeur + s] = bloc[r * bs + s];
    }
  NUV_PETSC(MatSetValues(c.A, static_cast<PetscInt>(lignesPoints.size()), lignesPoints.data(),
                         static_cast<PetscInt>(colonnesPoints.size()), colonnesPoints.data(), valeursPoints.data(),
                         ADD_VALUES));
  return 0;
}

int ALPetscPar::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  ContextePetsc& c = objets("ajoute_a_loc_bloc");
  verifieNombre(n, "ajoute_a_loc_bloc");
  if (n == 0) return 0;
  // Placed after the empty case, so that a call with nothing to add does not cost the direct
  // reassembly.
  NUV_PETSC(autreInsertion());
  NUV_PETSC(MatSetValuesBlockedLocal(c.A, n, lignes, n, colonnes, valeurs, ADD_VALUES));
  return 0;
}

int ALPetscPar::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  // Values take one of four roads: the open array, a local point call for blocks of one value, a
  // local block call, or explicit global points when assemblageBloc is not 1.
  ContextePetsc& c = objets("ajoute_b_loc");
  verifieNombre(n, "ajoute_b_loc");
  if (n == 0) return 0;
  // The open array serves only the vector it was taken from; if the context now holds another b,
  // the library calls below are used.
  if (tableauB && vecteurOuvert == c.b) {
    // Own blocks into the array, the others kept in their order for one
    // call, which maps, drops or refuses them as PETSc does.
    const int bs = c.tailleBloc;
    const auto nbBlocs = static_cast<PetscInt>(positionsPropres.size());
    noeudsRestants.clear();
    valeursRestantes.clear();
    for (int i = 0; i < n; ++i) {
      const int l = noeuds[i];
      const double* v = valeurs + static_cast<std::size_t>(i) * bs;
      // A negative number, one beyond the table and a block of another process all give -1 here,
      // and so join the remainder.
      const PetscInt p = l >= 0 && l < nbBlocs ? positionsPropres[static_cast<std::size_t>(l)] : -1;
      if (p >= 0) {
        if (bs == 1)
          tableauB[p] += v[0];
        else
          for (int k = 0; k < bs; ++k) tableauB[p + k] += v[k];
        continue;
      }
      noeudsRestants.push_back(l);
      valeursRestantes.insert(valeursRestantes.end(), v, v + bs);
    }
    if (noeudsRestants.empty()) return 0;
    const auto k = static_cast<PetscInt>(noeudsRestants.size());
    if (bs == 1)
      NUV_PETSC(VecSetValuesLocal(c.b, k, noeudsRestants.data(), valeursRestantes.data(), ADD_VALUES));
    else
      NUV_PETSC(VecSetValuesBlockedLocal(c.b, k, noeudsRestants.data(), valeursRestantes.data(), ADD_VALUES));
    return 0;
  }
  if (assemblageBloc == 1 && c.tailleBloc == 1) {
    NUV_PETSC(VecSetValuesLocal(c.b, n, noeuds, valeurs, ADD_VALUES));
    return 0;
  }
  if (assemblageBloc == 1) {
    NUV_PETSC(VecSetValuesBlockedLocal(c.b, n, noeuds, valeurs, ADD_VALUES));
    return 0;
  }
  // valeurs is already ordered node by node, which matches the expanded point list without any
  // permutation.
  NUV_PETSC(versPetscLocal(n, noeuds, blocsLignes));
  versPoints(blocsLignes, lignesPoints);
  NUV_PETSC(VecSetValues(c.b, static_cast<PetscInt>(lignesPoints.size()), lignesPoints.data(), valeurs, ADD_VALUES));
  return 0;
}

// Fills positionsPropres: for each local block, the offset of its first value in this process's
// part of b, or -1 when another process owns it. The table is rebuilt only when the mapping, its
// block size or the owned range changes.
PetscErrorCode ALPetscPar::connaitPositionsPropres(Vec b)
{
  ISLocalToGlobalMapping correspondance = nullptr;
  PetscCall(VecGetLocalToGlobalMapping(b, &correspondance));
  PetscObjectId id = 0;
  PetscInt bs = 0, debut = 0, fin = 0;
  if (correspondance) {
    // The object's id is compared rather than its address, because the address of a destroyed
    // mapping can be given to a new one.
    PetscCall(PetscObjectGetId(reinterpret_cast<PetscObject>(correspondance), &id));
    PetscCall(ISLocalToGlobalMappingGetBlockSize(correspondance, &bs));
  }
  PetscCall(VecGetOwnershipRange(b, &debut, &fin));
  if (id == correspondanceConnue && bs == blocConnu && debut == debutConnu && fin == finConnue) return 0;
  // The table is emptied and the key recorded before the early return: a vector without a mapping
  // thus leaves an empty table, which debutAjoutsSecondMembre takes as a reason not to open the
  // array.
  positionsPropres.clear();
  correspondanceConnue = id;
  blocConnu = bs;
  debutConnu = debut;
  finConnue = fin;
  if (!correspondance || bs < 1) return 0;
  PetscInt taille = 0;
  const PetscInt* blocs = nullptr;
  PetscCall(ISLocalToGlobalMappingGetSize(correspondance, &taille));
  PetscCall(ISLocalToGlobalMappingGetBlockIndices(correspondance, &blocs));
  // The size counts single entries, so it is divided by bs to count blocks.
  positionsPropres.assign(static_cast<std::size_t>(taille / bs), -1);
  for (std::size_t l = 0; l < positionsPropres.size(); ++l) {
    // A block is its owner's when its first entry is, as PETSc tells them.
    const PetscInt g = blocs[l] * bs;
    // With bs = 4 and owned entries 40 to 79, block 12 starts at 48 and gets position 8, while
    // block 25 starts at 100 and keeps -1.
    if (blocs[l] >= 0 && g >= debut && g < fin) positionsPropres[l] = g - debut;
  }
  PetscCall(ISLocalToGlobalMappingRestoreBlockIndices(correspondance, &blocs));
  return 0;
}

int ALPetscPar::debutAjoutsSecondMembre()
{
  ContextePetsc& c = objets("debutAjoutsSecondMembre");
  // A second opening would lose track of the first, as one pointer and one vector are remembered.
  if (tableauB) ErreurFatale("Erreur : debutAjoutsSecondMembre : le second membre est deja ouvert\n");
  // The roads of ajoute_b_loc that go through the local mapping, with the
  // mapping's own block size.
  if (assemblageBloc != 1 || !c.b) return 0;
  NUV_PETSC(connaitPositionsPropres(c.b));
  // Leaving here is not an error: tableauB stays null, ajoute_b_loc goes through the library, and
  // finAjoutsSecondMembre has nothing to close.
  if (blocConnu != c.tailleBloc || positionsPropres.empty()) return 0;
  NUV_PETSC(VecGetArray(c.b, &tableauB));
  // The vector is remembered so that the array is given back to the one it came from, whatever the
  // context holds by then.
  vecteurOuvert = c.b;
  return 0;
}

int ALPetscPar::finAjoutsSecondMembre()
{
  if (!tableauB) return 0;
  // Giving the array back also tells PETSc that the vector changed, which direct writes do not.
  // The error is examined only after both members are cleared, so a failure does not leave the
  // array marked as open.
  const PetscErrorCode erreur = VecRestoreArray(vecteurOuvert, &tableauB);
  tableauB = nullptr;
  vecteurOuvert = nullptr;
  NUV_PETSC(erreur);
  return 0;
}

// --- ALPetscParME and ALPetscSeq ----------------------------------------------------------

int ALPetscParME::ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs)
{
  return ajouteMatriceOrdre(nbLignes, lignes, nbColonnes, colonnes, valeurs);
}

int ALPetscParME::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajouteMatriceBlocOrdre(n, lignes, colonnes, valeurs);
}

int ALPetscParME::ajoute_b_loc(int n, int* noeuds, double* valeurs) { return ajouteVecteurOrdre(n, noeuds, valeurs); }

// A record holds the node count, one integer passed over, the nodes numbered from 1, as many
// integers passed over, then the square matrix row by row: for 3 nodes and bs = 4, 12*12 = 144
// values.
int ALPetscParME::ajoute_a_loc_flux(int& nbNoeuds, int*& noeuds, int capacite, std::istream& flux)
{
  ContextePetsc& c = objets("ajoute_a_loc_flux");
  int n = -1, ignore = 0;
  flux >> n >> ignore;
  if (!flux) ErreurFatale("Erreur : ajoute_a_loc_flux : flux de systemes elementaires illisible\n");
  // Tested before the first write to noeuds, which has room for capacite entries.
  if (n < 0 || n > capacite)
    ErreurFatale("Erreur : ajoute_a_loc_flux : %d noeuds dans le flux pour un tableau de %d\n", n, capacite);
  nbNoeuds = n;
  for (int i = 0; i < n; ++i) {
    flux >> noeuds[i];
    // The caller receives numbers from 0, the form in which ajoute_b_loc_flux uses them.
    --noeuds[i];
  }
  // Read only to bring the stream to the values; the row nodes serve as column nodes too.
  for (int i = 0; i < n; ++i) flux >> ignore;
  const std::size_t ordre = static_cast<std::size_t>(n) * c.tailleBloc;
  valeursFlux.resize(ordre * ordre);
  for (double& v : valeursFlux) flux >> v;
  // A stream that fails stays failed, so one test covers the nodes, the skipped integers and the
  // values.
  if (!flux) ErreurFatale("Erreur : ajoute_a_loc_flux : flux de systemes elementaires illisible\n");
  if (n == 0) return 0;
  // Unlike in ajoute_a_loc, the numbers do not go through the ordering: they are used directly as
  // PETSc block numbers. The copy widens them to PetscInt.
  std::vector<PetscInt> blocs(noeuds, noeuds + n);
  NUV_PETSC(MatSetValuesBlocked(c.A, n, blocs.data(), n, blocs.data(), valeursFlux.data(), ADD_VALUES));
  return 0;
}

// Expects nodes numbered from 0 and uses them directly as block numbers, without the ordering. The
// stream holds bs values per node, 12 for 3 nodes with bs = 4, and they are consumed before the
// empty case returns.
int ALPetscParME::ajoute_b_loc_flux(int n, int* noeuds, std::istream& flux)
{
  ContextePetsc& c = objets("ajoute_b_loc_flux");
  verifieNombre(n, "ajoute_b_loc_flux");
  valeursFlux.resize(static_cast<std::size_t>(n) * c.tailleBloc);
  for (double& v : valeursFlux) flux >> v;
  if (!flux) ErreurFatale("Erreur : ajoute_b_loc_flux : flux de systemes elementaires illisible\n");
  if (n == 0) return 0;
  std::vector<PetscInt> blocs(noeuds, noeuds + n);
  NUV_PETSC(VecSetValuesBlocked(c.b, n, blocs.data(), valeursFlux.data(), ADD_VALUES));
  return 0;
}

int ALPetscSeq::ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs)
{
  return ajouteMatriceOrdre(nbLignes, lignes, nbColonnes, colonnes, valeurs);
}

int ALPetscSeq::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajouteMatriceBlocOrdre(n, lignes, colonnes, valeurs);
}

int ALPetscSeq::ajoute_b_loc(int n, int* noeuds, double* valeurs) { return ajouteVecteurOrdre(n, noeuds, valeurs); }

// --- V and VP ----------------------------------------------------------------------------

int ALPetscParV::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  // The flags are pression, then parOrdre: here velocities alone, with local numbers mapped by
  // PETSc. The Seq variants below set the second to true and go through the ordering.
  return ajouteMatriceVitesse(false, false, n, lignes, colonnes, valeurs);
}

int ALPetscParV::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  return ajouteVecteurVitesse(false, false, n, noeuds, valeurs);
}

int ALPetscParVP::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajouteMatriceVitesse(true, false, n, lignes, colonnes, valeurs);
}

int ALPetscParVP::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  return ajouteVecteurVitesse(true, false, n, noeuds, valeurs);
}

int ALPetscParVP::set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                              double* valeurs)
{
  return fixeDiagonaleVitesse(false, nbNoeuds, noeuds, nbComposantes, composantes, valeurs);
}

int ALPetscParVP::set_second_membre_value(double valeur, int n, int* noeuds)
{
  return fixeSecondMembreVitesse(false, valeur, n, noeuds);
}

int ALPetscSeqV::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajouteMatriceVitesse(false, true, n, lignes, colonnes, valeurs);
}

int ALPetscSeqV::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  return ajouteVecteurVitesse(false, true, n, noeuds, valeurs);
}

int ALPetscSeqVP::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajouteMatriceVitesse(true, true, n, lignes, colonnes, valeurs);
}

int ALPetscSeqVP::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  return ajouteVecteurVitesse(true, true, n, noeuds, valeurs);
}

int ALPetscSeqVP::set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                              double* valeurs)
{
  return fixeDiagonaleVitesse(true, nbNoeuds, noeuds, nbComposantes, composantes, valeurs);
}

int ALPetscSeqVP::set_second_membre_value(double valeur, int n, int* noeuds)
{
  return fixeSecondMembreVitesse(true, valeur, n, noeuds);
}

// Results come node by node, components in the order asked: 2 nodes and components {1, 4} fill
// valeurs[0] to valeurs[3]. Components count from 1 here, but from 0 in
// set_matrice_diagonal_values.
int ALPetscSeqVP::get_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                              double* valeurs, int*)
{
  ContextePetsc& c = objets("get_matrice_diagonal_values");
  verifieNombre(nbNoeuds, "get_matrice_diagonal_values");
  const int bs = c.tailleBloc;
  // Every read stays inside this process's own entries.
  for (int i = 0; i < nbNoeuds; ++i)
    if (noeuds[i] < 0 || noeuds[i] >= c.nbBlocs)
      ErreurFatale("Erreur : get_matrice_diagonal_values : noeud %d hors de 0..%d\n", noeuds[i], c.nbBlocs - 1);
  for (int k = 0; k < nbComposantes; ++k)
    if (composantes[k] < 1 || composantes[k] > bs)
      ErreurFatale("Erreur : get_matrice_diagonal_values : composante %d hors de 1..%d\n", composantes[k], bs);
  Vec d = nullptr;
  // Destroys the temporary vector on every way out of the function. It refers to d, which is
  // declared earlier and so outlives it.
  struct Liberation {
    Vec& d;
    ~Liberation()
    {
      if (d) (void)VecDestroy(&d);
    }
  } liberation{d};
  // A duplicate of b has the row layout that the diagonal needs and leaves b itself untouched. The
  // matrix must be assembled by then.
  NUV_PETSC(VecDuplicate(c.b, &d));
  NUV_PETSC(MatGetDiagonal(c.A, d));
  const PetscScalar* a;
  NUV_PETSC(VecGetArrayRead(d, &a));
  int suivant = 0;
  // With bs = 4, component 3 of node 2 is read at 4*2 + 3 - 1 = 10.
  for (int i = 0; i < nbNoeuds; ++i)
    for (int k = 0; k < nbComposantes; ++k) valeurs[suivant++] = a[bs * noeuds[i] + composantes[k] - 1];
  NUV_PETSC(VecRestoreArrayRead(d, &a));
  return 0;
}

// --- Factories ----------------------------------------------------------------------------

namespace {

template <class Classe>
AssembleurLocal* fabrique()
{
  return new Classe();
}

} // namespace

// Has to run before creeAssembleurLocal is asked for one of these names, which must match exactly.
// Running it again changes nothing, since a name already present keeps its first factory.
void enregistreAssembleursPetsc()
{
  enregistreAssembleurLocal("ALPetscSeqVP", fabrique<ALPetscSeqVP>);
  enregistreAssembleurLocal("ALPetscSeqV", fabrique<ALPetscSeqV>);
  enregistreAssembleurLocal("ALPetscSeq", fabrique<ALPetscSeq>);
  enregistreAssembleurLocal("ALPetscParVP", fabrique<ALPetscParVP>);
  enregistreAssembleurLocal("ALPetscParV", fabrique<ALPetscParV>);
  enregistreAssembleurLocal("ALPetscParME", fabrique<ALPetscParME>);
  enregistreAssembleurLocal("ALPetscPar", fabrique<ALPetscPar>);
}

} // namespace NuvSystemeLineaire
