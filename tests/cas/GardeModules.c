/* Preloaded into the ranks of the end-to-end cases, so that LeakSanitizer
 * reports only what NuvLib loses.
 *
 * Open MPI (with the PMIx, hwloc and libevent it loads) keeps memory for
 * itself that nothing can release: what MPI_Init allocates and never frees,
 * strings its run-time layer drops while it finalizes, values its progress
 * thread fetches for peers. Those blocks are allocated inside MPI_Init and
 * MPI_Finalize, or on a thread that MPI_Init starts; LeakSanitizer is told
 * to ignore them there, and only there: NuvLib calls MPI_Init and
 * MPI_Finalize with nothing of its own inside, and starts no thread of its
 * own. Ignoring them where they are made needs no stack of the allocation,
 * so the sanitizer keeps its fast unwinder (a full unwind on every
 * allocation doubled a case's processor time).
 *
 * Open MPI also unloads its plugins at MPI_Finalize; the memory their static
 * data still pointed to would then look leaked. Every shared library stays
 * loaded until the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>

/* The sanitizer's switches, when the program carries one. */
void __lsan_disable(void) __attribute__((weak));
void __lsan_enable(void) __attribute__((weak));

int PMPI_Init(int* argc, char*** argv);
int PMPI_Init_thread(int* argc, char*** argv, int required, int* provided);
int PMPI_Finalize(void);

int dlclose(void* module)
{
  (void)module;
  return 0;
}

/* Nonzero while the main thread is inside MPI_Init or MPI_Finalize. */
static int dansMPI = 0;

static void ignoreFuites(void)
{
  if (__lsan_disable) __lsan_disable();
}

static void suitFuites(void)
{
  if (__lsan_enable) __lsan_enable();
}

int MPI_Init(int* argc, char*** argv)
{
  ignoreFuites();
  dansMPI = 1;
  int retour = PMPI_Init(argc, argv);
  dansMPI = 0;
  suitFuites();
  return retour;
}

int MPI_Init_thread(int* argc, char*** argv, int required, int* provided)
{
  ignoreFuites();
  dansMPI = 1;
  int retour = PMPI_Init_thread(argc, argv, required, provided);
  dansMPI = 0;
  suitFuites();
  return retour;
}

int MPI_Finalize(void)
{
  ignoreFuites();
  dansMPI = 1;
  int retour = PMPI_Finalize();
  dansMPI = 0;
  suitFuites();
  return retour;
}

/* A thread started from inside MPI_Init or MPI_Finalize is Open MPI's: what
 * it allocates is ignored for its whole life. */
struct Demarrage {
  void* (*routine)(void*);
  void* argument;
};

static void* demarreIgnore(void* donnees)
{
  struct Demarrage demarrage = *(struct Demarrage*)donnees;
  free(donnees);
  ignoreFuites();
  return demarrage.routine(demarrage.argument);
}

int pthread_create(pthread_t* fil, const pthread_attr_t* attributs, void* (*routine)(void*), void* argument)
{
  typedef int (*Creation)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static Creation suivante = NULL;
  if (!suivante) suivante = (Creation)dlsym(RTLD_NEXT, "pthread_create");
  if (!dansMPI) return suivante(fil, attributs, routine, argument);
  struct Demarrage* demarrage = malloc(sizeof *demarrage);
  if (!demarrage) return suivante(fil, attributs, routine, argument);
  demarrage->routine = routine;
  demarrage->argument = argument;
  int retour = suivante(fil, attributs, demarreIgnore, demarrage);
  if (retour != 0) free(demarrage);
  return retour;
}
