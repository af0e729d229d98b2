/* A C host driving the system through the embedding interface: the data file
 * is its last argument. It shares a lent array and a handed-over one, reads
 * the file, runs "Start", releases and stops, and prints what it sees.
 * With "--mpi-hote" before the data file the host starts and finalises MPI
 * itself, around the interface's start and stop. */
#include "programme/InterfaceExterne.h"

#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void enregistreModelesEssaiC(void);

int main(int argc, char** argv)
{
  const char* donnees = argc > 1 ? argv[argc - 1] : "";
  /* Nothing works before the start. */
  printf("avant : %d %d %d\n", lanceModele(), lisFichierDonnees(donnees), enregistreChampExterneC("T", NULL));

  const int mpiHote = argc > 2 && strcmp(argv[argc - 2], "--mpi-hote") == 0;
  if (mpiHote && MPI_Init(&argc, &argv) != MPI_SUCCESS) return 2;
  initialiseInterface(&argc, &argv);
  enregistreModelesEssaiC();
  int rang = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang);

  double temperature[4] = {1.0, 2.0, 3.0, 4.0};
  double* pression = malloc(3 * sizeof(double));
  const int n1 = enregistreChampExterneC("temperature P1", temperature);
  const int n2 = enregistreChampExterneC("TEMPERATURE", temperature);
  const int n3 = confieChampExterneC("Pression", pression);
  const int lu = lisFichierDonnees(donnees);
  const int lance = lanceModele();

  double copie[4] = {0.0, 0.0, 0.0, 0.0};
  long premier = 1, dernier = 3;
  copieChampExterneIntervalleC("Temperature", copie, &premier, &dernier);
  double entier[4] = {0.0, 0.0, 0.0, 0.0};
  copieChampExterneC("temperature", entier, 4);
  double inconnu[1] = {7.0};
  copieChampExterneC("inconnu", inconnu, 1);

  const int trouve = donneChampExterneC("temperature") == temperature;
  /* The handed-over array is freed, the lent one is not (a free of this
   * stack array would be caught by the address sanitizer). */
  const int l1 = libereChampExterneC("PRESSION");
  const int l2 = libereChampExterneC("temperature");
  const int vides = donneChampExterneC("pression") == NULL && donneChampExterneC("temperature") == NULL;
  const int libere = libereModeles(1);
  const int ensuite = donneChampExterneC("temperature") == NULL;

  if (rang == 0) {
    printf("entrees : %d %d %d\n", n1, n2, n3);
    printf("lu %d lance %d trouve %d\n", lu, lance, trouve);
    printf("intervalle : %g %g %g %g\n", copie[0], copie[1], copie[2], copie[3]);
    printf("entier : %g %g %g %g inconnu : %g\n", entier[0], entier[1], entier[2], entier[3], inconnu[0]);
    printf("liberes : %d %d %d libere %d vide %d\n", l1, l2, vides, libere, ensuite);
  }
  fflush(stdout);
  const int fin = termineInterface();
  int mpiActif = 0;
  MPI_Initialized(&mpiActif);
  int mpiFini = 0;
  MPI_Finalized(&mpiFini);
  /* MPI stays with the host that started it. */
  printf("fin : %d mpi %s\n", fin, mpiActif && !mpiFini ? "actif" : "fini");
  if (mpiHote && mpiActif && !mpiFini) MPI_Finalize();
  return 0;
}
