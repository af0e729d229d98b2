// petscsys.h first: the MPI calls then go through PETSc's logged wrappers.
#include <petscsys.h>

#include "parallele/migration/BilansMigration.h"

#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"

namespace KvPartitionnement {

namespace {

// Both messages share this tag, so a receiver has to take them in the order they were sent; their
// lengths differ, 4 ints against 2.
constexpr int etiquetteBilans = 66;

// A message whose length in bytes cannot be known is not sent.
void verifieType(const char* nom)
{
  int taille = 0;
  if (MPI_Type_size(MPI_INT, &taille) != MPI_SUCCESS || taille <= 0)
    ErreurFatale("Erreur : %s : la taille du type MPI_INT est illisible\n", nom);
}

void envoie(const char* nom, int partenaire, const int* valeurs, int n)
{
  const MPI_Comm comm = contexteRequis(nom).donneCommunicateur();
  verifieType(nom);
  // MPI_Send may wait until the matching receive is posted, so the partner has to be receiving
  // while this side sends.
  MPI_Send(valeurs, n, MPI_INT, partenaire, etiquetteBilans, comm);
}

// One int of room more than expected: a longer message is reported, not
// truncated.
void recoit(const char* nom, int partenaire, int* valeurs, int n)
{
  const MPI_Comm comm = contexteRequis(nom).donneCommunicateur();
  verifieType(nom);
  // The longest message is 4 ints and one slot is spare, so n must not exceed 4.
  int tampon[5] = {0, 0, 0, 0, 0};
  MPI_Status statut;
  MPI_Recv(tampon, n + 1, MPI_INT, partenaire, etiquetteBilans, comm, &statut);
  int compte = -1;
  MPI_Get_count(&statut, MPI_INT, &compte);
  // A two-int message taken by recoitBilanAller gives compte 2 against 4 and stops here, before
  // any caller's variable is written.
  if (compte != n)
    ErreurFatale("Erreur : %s : %d entiers recus du processus %d, %d attendus\n", nom, compte, partenaire, n);
  for (int i = 0; i < n; ++i) valeurs[i] = tampon[i];
  // Both messages put the element count and the node count first, so one test serves either
  // layout.
  if (valeurs[0] < 0 || valeurs[1] < 0)
    ErreurFatale("Erreur : %s : le processus %d annonce %d elements et %d noeuds\n", nom, partenaire, valeurs[0],
                 valeurs[1]);
}

} // namespace

void envoieBilanAller(int partenaire, int elements, int noeuds, int poidsElements, int poidsNoeuds)
{
  // The order of these slots is the message format: recoitBilanAller reads them back by position,
  // so the two must change together.
  const int valeurs[4] = {elements, noeuds, poidsElements, poidsNoeuds};
  envoie("envoieBilanAller", partenaire, valeurs, 4);
}

void recoitBilanAller(int partenaire, int& elements, int& noeuds, int& poidsElements, int& poidsNoeuds)
{
  int valeurs[4];
  recoit("recoitBilanAller", partenaire, valeurs, 4);
  elements = valeurs[0];
  noeuds = valeurs[1];
  poidsElements = valeurs[2];
  poidsNoeuds = valeurs[3];
}

void envoieBilanRetour(int partenaire, int elements, int noeuds)
{
  const int valeurs[2] = {elements, noeuds};
  envoie("envoieBilanRetour", partenaire, valeurs, 2);
}

void recoitBilanRetour(int partenaire, int& elements, int& noeuds)
{
  int valeurs[2];
  recoit("recoitBilanRetour", partenaire, valeurs, 2);
  elements = valeurs[0];
  noeuds = valeurs[1];
}

} // namespace KvPartitionnement
