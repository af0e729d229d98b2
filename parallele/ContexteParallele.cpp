#include "parallele/ContexteParallele.h"

#include "utilitaires/Messages.h"
#include "parallele/Architecture.h"

#include <petscsys.h>

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

ContexteParallele* contexteParallele = nullptr;

namespace {

// The two tag tables and the process count they were built for.
std::vector<int> tagsPaires;  // nbProcesseurs x nbProcesseurs, pair s + d*N
std::vector<int> tagsTypes;   // nbProcesseurs x 50, entry s*50 + t
int nbProcesseursTags = 0;

// Every ordered pair owns 50 consecutive tags above this base.
constexpr int baseTags = 2000;

// The run needs tags up to plusGrandTag(N): refuse to start when the MPI
// library cannot carry them, rather than mix messages later.
void verifieBorneTags(MPI_Comm communicateur, int nbProcesseurs, bool maitre)
{
  int* borne = nullptr;
  int present = 0;
  MPI_Comm_get_attr(communicateur, MPI_TAG_UB, &borne, &present);
  const long long besoin = plusGrandTag(nbProcesseurs);
  if (!present || borne == nullptr || static_cast<long long>(*borne) < besoin)
    ErreurFatalePartagee(maitre,
                         "Erreur : les etiquettes MPI s'arretent a %d, il en faut jusqu'a %lld pour %d processus\n",
                         (present && borne) ? *borne : 0, besoin, nbProcesseurs);
}

}  // namespace

ContexteParallele::ContexteParallele(int typeArchitecture, MPI_Comm comm) : communicateur(comm)
{
  MPI_Comm_rank(communicateur, &rang);
  MPI_Comm_size(communicateur, &nbProcesseurs);
  verifieBorneTags(communicateur, nbProcesseurs, rang == maitre);
  construitTablesTags(nbProcesseurs);
  MPI_Comm_dup(communicateur, &communicateurArret);
  declareProcessus(rang, maitre, racine, communicateur, communicateurArret);
  if (typeArchitecture == 1)
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHeterogene>(this);
  else
    architecture = std::make_unique<KvParallelGlobal::ArchitectureHomogene>(this);
  architecture->mesure();
}

ContexteParallele::~ContexteParallele()
{
  oublieProcessus();
  libereTablesTags();
  if (communicateurArret != MPI_COMM_NULL) MPI_Comm_free(&communicateurArret);
}

int ContexteParallele::setArchitecture(const char* nom)
{
  const std::string texte = nom ? nom : "";
  if (texte == "Homogene") {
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

void construitTablesTags(int nbProcesseurs)
{
  nbProcesseursTags = nbProcesseurs;
  tagsPaires.assign(static_cast<std::size_t>(nbProcesseurs) * nbProcesseurs, 0);
  for (std::size_t k = 0; k < tagsPaires.size(); ++k) tagsPaires[k] = baseTags + nbTypesMessages * static_cast<int>(k);
  tagsTypes.assign(static_cast<std::size_t>(nbProcesseurs) * nbTypesMessages, 0);
  for (std::size_t k = 0; k < tagsTypes.size(); ++k) tagsTypes[k] = static_cast<int>(k % nbTypesMessages);
}

void libereTablesTags()
{
  std::vector<int>().swap(tagsPaires);
  std::vector<int>().swap(tagsTypes);
  nbProcesseursTags = 0;
}

int donneTag(int source, int destination, int /*nbElements*/, int type)
{
  assert(source >= 0 && source < nbProcesseursTags && destination >= 0 && destination < nbProcesseursTags);
  assert(type >= 0 && type < nbTypesMessages);
  return tagsPaires[static_cast<std::size_t>(source) + static_cast<std::size_t>(destination) * nbProcesseursTags] +
         tagsTypes[static_cast<std::size_t>(source) * nbTypesMessages + type];
}

long long plusGrandTag(int nbProcesseurs)
{
  const long long n = nbProcesseurs;
  return baseTags + static_cast<long long>(nbTypesMessages) * (n * n - 1) + (nbTypesMessages - 1);
}
