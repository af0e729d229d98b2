#pragma once

#include <petscsys.h>

#include <string>

// The run of nuvlib once the start-up registration is done: command line,
// MPI and PETSc, parallel context, data file, model lifecycle, final report.
// Returns the exit status of a normal end (0); every failure ends the job
// with status 1 from inside.
int lanceProgramme(int argc, char** argv);

// PETSc error handler: writes "une erreur est survenue" and returns the error
// code it was given, so that an error is never taken for a success; a repeat
// of an error already reported prints nothing.
PetscErrorCode gestionnaireErreurPetsc(MPI_Comm communicateur, int ligne, const char* fonction, const char* fichier,
                                       PetscErrorCode code, PetscErrorType genre, const char* message, void* contexte);
// PETSc signal handler: writes the same line and ends the whole job with
// status 1.
PetscErrorCode gestionnaireSignalPetsc(int signal, void* contexte);

// Stops every process with status 1 and an "Erreur :" message naming the
// file when the data file cannot be read on some process. Collective.
void verifieFichierDonnees(const std::string& nom, MPI_Comm communicateur);
