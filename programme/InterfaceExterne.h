#pragma once

/* The embedding interface: C-callable functions with which a host program
 * drives the system step by step (start, read a data file, run the model
 * "Start", release, stop) and shares arrays of doubles with it by name.
 *
 * A host run: initialiseInterface; register the arrays of the external fields
 * (before the data file is read: fields take their storage when created);
 * lisFichierDonnees; any number of lanceModele calls (look the arrays up again
 * with donneChampExterneC: remeshing may replace them); libereModeles;
 * termineInterface. Every call is collective: all processes make the same
 * calls in the same order with the same data file. Results are 1 (true) or 0;
 * every call but initialiseInterface returns 0 and does nothing before it.
 *
 * Array ownership: enregistreChampExterneC only lends the array (the host
 * keeps and frees it; the system never frees it). confieChampExterneC hands
 * over an array obtained with malloc: the system frees it with free() on
 * libereChampExterneC or when the registry is emptied. */

#ifdef __cplusplus
extern "C" {
#endif

/* Starts MPI unless the host already has, and PETSc unless it is running;
 * creates the parallel context, empties the registry. */
void initialiseInterface(int* argc, char*** argv);
/* Deletes the parallel context and stops PETSc and MPI where
 * initialiseInterface started them (a host that started MPI finalises it
 * itself); returns MPI's result, MPI_SUCCESS when MPI is left running. */
int termineInterface(void);

/* Reads the ".kwd" data file named by the text (cut before its first blank),
 * creates, links and activates its models. A name without ".kwd" ends the
 * job with status 1. */
int lisFichierDonnees(const char* nom);
/* The same, linking and activating the models created earlier. */
int relieFichierDonnees(const char* nom);
/* Runs the model named "Start"; 0 with a warning when there is none. */
int lanceModele(void);
/* Destroys the models; a non-zero viderChamps also empties the registry. */
int libereModeles(int viderChamps);

/* The external-field registry; the registering calls return the number of
 * entries. */
int enregistreChampExterneC(const char* nom, double* valeurs);
int confieChampExterneC(const char* nom, double* valeurs);
double* donneChampExterneC(const char* nom);
void copieChampExterneC(const char* nom, double* destination, long n);
void copieChampExterneIntervalleC(const char* nom, double* destination, const long* premier, const long* dernier);
/* Frees the array only when it was handed over; the name stays with none. */
int libereChampExterneC(const char* nom);

/* Second entry points (trailing underscore) with the same behaviour;
 * libereModeles_ empties the registry. */
int enregistreChampExterne_(const char* nom, double* valeurs);
int lisFichierDonnees_(const char* nom);
int relieFichierDonnees_(const char* nom);
int lanceModele_(void);
int libereModeles_(void);

#ifdef __cplusplus
}

class ManagerDeFichier;
// Creation, linking and activation of the models of a data file.
bool creeEtActiveModeles(ManagerDeFichier* racine);
// Linking and activation of the models created earlier (racine unused).
bool relieEtActiveModeles(ManagerDeFichier* racine);
#endif
