#include "parallele/ContexteParallele.h"

ContexteParallele* contexteParallele = nullptr;

bool estProcesseurMaitre()
{
  return contexteParallele == nullptr || contexteParallele->donneRang() == contexteParallele->donneMaitre();
}

bool estProcesseurRacine()
{
  return contexteParallele == nullptr || contexteParallele->donneRang() == contexteParallele->donneRacine();
}

ContexteParallele::ContexteParallele(MPI_Comm comm) : communicateur(comm)
{
  MPI_Comm_rank(communicateur, &rang);
  MPI_Comm_size(communicateur, &nbProcesseurs);
}
