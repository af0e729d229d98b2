#pragma once

#include <petscsys.h>

class ContexteParallele;

// The parallel context of this process; null until the entry point builds it.
extern ContexteParallele* contexteParallele;

// True on the master process (rank 0), and on every process before the
// context exists.
bool estProcesseurMaitre();
// True on the root process (rank 0), and on every process before the context exists.
bool estProcesseurRacine();

class ContexteParallele {
public:
  explicit ContexteParallele(MPI_Comm communicateur);
  int donneRang() const { return rang; }
  int donneNbProcesseurs() const { return nbProcesseurs; }
  MPI_Comm donneCommunicateur() const { return communicateur; }
  int donneMaitre() const { return maitre; }
  int donneRacine() const { return racine; }

private:
  int rang = 0;
  int racine = 0;
  int maitre = 0;
  int nbProcesseurs = 1;
  MPI_Comm communicateur = MPI_COMM_NULL;
};
