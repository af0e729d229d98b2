/*
 * Sets up and tears down the parallel context of the process, and computes message tags from
 * sender, receiver and kind. The constructor reads rank and size, fixes the tag rule, duplicates
 * the communicator, declares the process, then builds and measures the architecture. The tag rule
 * lives in two file-level variables, so donneTag depends on construitTablesTags having run first
 * with the right process count.
 */
#include "parallele/ContexteParallele.h"

#include "utilitaires/Messages.h"
#include "parallele/Architecture.h"

#include <petscsys.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

ContexteParallele* contexteParallele = nullptr;

const ContexteParallele& contexteRequis(const char* demandeur)
{
  if (!contexteParallele) ErreurFatale("Erreur : %s demande le contexte parallele\n", demandeur);
  return *contexteParallele;
}

namespace {

// The tag rule and the process count it was set for. Tags are computed, not
// read from tables: nothing grows with the square of the process count.
int nbProcesseursTags = 0;
bool tagsParPaire = true;

// Every ordered pair owns 50 consecutive tags above this base.
constexpr int baseTags = 2000;

// Largest tag the MPI library accepts on the communicator (at least 32767 by
// the MPI standard).
long long borneTagsMpi(MPI_Comm communicateur)
{
  // MPI hands back a pointer to its own int for this attribute, hence the address of a pointer
  // here.
  int* borne = nullptr;
  int present = 0;
  MPI_Comm_get_attr(communicateur, MPI_TAG_UB, &borne, &present);
  return (present && borne) ? static_cast<long long>(*borne) : 32767LL;
}

}  // namespace

ContexteParallele::ContexteParallele(int typeArchitecture, MPI_Comm comm) : communicateur(comm)
{
  MPI_Comm_rank(communicateur, &rang);
  MPI_Comm_size(communicateur, &nbProcesseurs);
  const long long borne = borneTagsMpi(communicateur);
  // The call stands before the rank test so that every process sets the rule; in the other order,
  // only the master would.
  if (!construitTablesTags(nbProcesseurs, borne) && rang == maitre)
    std::printf("Les etiquettes MPI s'arretent a %lld, il en faudrait jusqu'a %lld pour %d processus : chaque "
                "message prend l'etiquette 2000 + son genre (MPI distingue deja les expediteurs)\n",
                borne, plusGrandTag(nbProcesseurs), nbProcesseurs);
  MPI_Comm_dup(communicateur, &communicateurArret);
  declareProcessus(rang, maitre, racine, communicateur, communicateurArret);
  if (typeArchitecture == 1)
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHeterogene>(this);
  else
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHomogene>(this);
  // Comes last because the measurement may communicate through this context, which needs its rank,
  // size and communicator by then.
  architecture->mesure();
}

ContexteParallele::~ContexteParallele()
{
  oublieProcessus();
  libereTablesTags();
  // Only the duplicate is freed; the communicator passed in stays with the caller.
  if (communicateurArret != MPI_COMM_NULL) MPI_Comm_free(&communicateurArret);
}

int ContexteParallele::setArchitecture(const char* nom)
{
  const std::string texte = nom ? nom : "";
  if (texte == "Homogene") {
    // The old architecture is destroyed before its successor is built, and the new one is not
    // measured here.
    architecture.reset();
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHomogene>(this);
  } else if (texte == "Heterogene" || texte == "Hierarchique") {
    architecture.reset();
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHeterogene>(this);
  } else {
    // Every process is given the same name: all stop together.
    ErreurFatalePartagee(rang == maitre, "Erreur : unknown architecture name: %s\n", texte.c_str());
  }
  return 0;
}

int ContexteParallele::initialiseArchitecture(ManagerDeFichier* bloc)
{
  architecture->initialise(bloc);
  return 0;
}

StatistiquesEchanges& statistiquesEchanges()
{
  static StatistiquesEchanges statistiques;
  return statistiques;
}

int compteOctets(long long* compteur, int nombre, MPI_Datatype type)
{
  int taille = 0;
  if (MPI_Type_size(type, &taille) != MPI_SUCCESS) return 1;
  *compteur += static_cast<long long>(nombre) * taille;
  return 0;
}

bool construitTablesTags(int nbProcesseurs, long long borneTags)
{
  nbProcesseursTags = nbProcesseurs;
  // With a bound of 32767 the pair rule holds up to 24 processes (largest tag 30799); 25 would
  // need 33249.
  tagsParPaire = plusGrandTag(nbProcesseurs) <= borneTags;
  return tagsParPaire;
}

void libereTablesTags()
{
  nbProcesseursTags = 0;
  tagsParPaire = true;
}

bool etiquettesParPaire() { return tagsParPaire; }

int donneTag(int source, int destination, int /*nbElements*/, int type)
{
  // After libereTablesTags the count is 0, so any rank fails this check in builds that keep
  // assertions.
  assert(source >= 0 && source < nbProcesseursTags && destination >= 0 && destination < nbProcesseursTags);
  assert(type >= 0 && type < nbTypesMessages);
  // Among 4 processes, kind 3 from 1 to 2 gives 2000 + 50 * (1 + 2 * 4) + 3 = 2453 under the pair
  // rule, and 2003 here.
  if (!tagsParPaire) return baseTags + type;
  // Fits in an int: plusGrandTag was checked against the bound.
  return baseTags + nbTypesMessages * (source + destination * nbProcesseursTags) + type;
}

long long plusGrandTag(int nbProcesseurs)
{
  // Widened before squaring, since n * n overflows a 32-bit int from 46341 processes on.
  const long long n = nbProcesseurs;
  // The largest pair index has both ranks at n - 1: (n - 1) + (n - 1) * n = n * n - 1.
  return baseTags + static_cast<long long>(nbTypesMessages) * (n * n - 1) + (nbTypesMessages - 1);
}
