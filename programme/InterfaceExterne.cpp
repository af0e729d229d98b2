/*
 * Lets a C host drive the models step by step, with the state between calls held in the variables
 * of this unit. Starting sets up MPI, PETSc and the context and raises a flag that the other entry
 * points test first. Reading a file keeps its tree in a list, then creates or only links the
 * models and activates them, with exceptions turned into a fatal error so that none crosses the C
 * boundary. Releasing destroys the models before the trees they point into, and stopping undoes
 * only what was started here.
 */
#include "programme/InterfaceExterne.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ClesJamaisLues.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "modeles/Modele.h"
#include "parallele/ContexteParallele.h"
#include "programme/Programme.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Raised at the very end of initialiseInterface and lowered by termineInterface, so the entry
// points work only between the two.
bool interfaceInitialisee = false;
// What initialiseInterface started itself, and so termineInterface stops: a
// host may have started MPI (and even PETSc) before calling it.
bool mpiDemarreIci = false;
bool petscDemarreIci = false;
const char* const nomModeleLance = "Start";

// Owns the object that the global contexteParallele points to; the two are set and cleared
// together.
std::unique_ptr<ContexteParallele> contexte;
// The data files read, kept while their models live: the models' blocks
// point into their key trees.
std::vector<std::unique_ptr<ManagerDeFichier>> racines;

// The text before its first blank, unless it starts with one.
std::string coupeAuBlanc(const char* texte)
{
  const std::string nom = texte ? texte : "";
  const std::size_t blanc = nom.find(' ');
  // A blank-padded "cas.kwd   " gives "cas.kwd"; " cas.kwd" has its first blank at 0 and is
  // returned whole.
  return (blanc != std::string::npos && blanc > 0) ? nom.substr(0, blanc) : nom;
}

// Runs a step of the models; whatever it throws ends the job with status 1
// on every process, as in the program itself.
template <class Etape>
void protege(Etape etape)
{
  try {
    etape();
  } catch (const char* texte) {
    ErreurFatalePartagee(true, "Erreur : %s\n", texte ? texte : "");
  } catch (const std::exception& exception) {
    ErreurFatalePartagee(true, "Erreur : %s\n", exception.what());
  } catch (...) {
    ErreurFatalePartagee(true, "Erreur : exception inconnue\n");
  }
}

// Shared path of both reading calls: relier = false creates the models from the new tree, true
// links and activates those already there. False is returned only when the interface is not
// started.
bool lisFichier(const char* texte, bool relier)
{
  if (!interfaceInitialisee) return false;
  if (modeVerbeux && estProcesseurMaitre()) std::printf("Lecture du ManagerDeFichier ... ");
  const std::string nom = coupeAuBlanc(texte);
  if (nom.find(".kwd") == std::string::npos)
    ErreurFatalePartagee(estProcesseurMaitre(), "Le dernier argument doit etre un fichier .kwd -> %s\n",
                         texte ? texte : "");
  if (!relier) modeVerbeuxDonnees = 0;
  verifieFichierDonnees(nom, communicateurProcessus());
  protege([&] {
    // Stored before any model is built, because blocks will point into it. The vector holds
    // pointers, so reading a further file may move its elements but not the trees themselves.
    racines.push_back(std::make_unique<ManagerDeFichier>(nom));
    if (relier)
      relieEtActiveModeles(racines.back().get());
    else
      creeEtActiveModeles(racines.back().get());
  });
  return true;
}

}  // namespace

bool creeEtActiveModeles(ManagerDeFichier* racine)
{
  // Ends the "Lecture du ManagerDeFichier ... " line that lisFichier left open, hence no leading
  // text.
  if (modeVerbeux && estProcesseurMaitre()) std::printf("effectuee\n");
  creeModeles(racine);
  miseEnRelationDesModeles();
  activationDesModeles();
  if (modeVerbeux && estProcesseurMaitre()) std::printf("effectuee\n");
  return true;
}

bool relieEtActiveModeles(ManagerDeFichier*)
{
  if (modeVerbeux && estProcesseurMaitre()) std::printf("effectuee\n");
  miseEnRelationDesModeles();
  activationDesModeles();
  if (modeVerbeux && estProcesseurMaitre()) std::printf("effectuee\n");
  return true;
}

extern "C" {

void initialiseInterface(int* argc, char*** argv)
{
  // MPI is started before PETSc on purpose: PetscInitialize would otherwise start MPI itself, and
  // PetscFinalize would then also stop it, which would upset the MPI_Finalize in termineInterface.
  int mpiLance = 0;
  MPI_Initialized(&mpiLance);
  if (!mpiLance) {
    if (MPI_Init(argc, argv) != MPI_SUCCESS) ErreurFatale("Erreur : MPI n'a pas pu demarrer\n");
    mpiDemarreIci = true;
  }
  PetscBool petscLance = PETSC_FALSE;
  PetscInitialized(&petscLance);
  if (!petscLance) {
    if (PetscInitialize(argc, argv, nullptr, "Petsc help message") != 0)
      ErreurFatale("Erreur : PETSc n'a pas pu demarrer\n");
    // PETSc installs a signal handler when it starts; popping it leaves signals to the host.
    PetscPopSignalHandler();
    PetscPopErrorHandler();
    petscDemarreIci = true;
  }
  // A host cannot reach the C++ start-up registration: the model, field and
  // mesh types are registered here (once per process).
  modeVerbeux = false;
  modeRapports = true;
  enregistreExemplaires();
  // A repeated call keeps the existing context instead of replacing it under models that may use
  // it.
  if (!contexte) {
    contexte = std::make_unique<ContexteParallele>(0, MPI_COMM_WORLD);
    contexteParallele = contexte.get();
  }
  videChampsExternes();
  interfaceInitialisee = true;
}

int termineInterface(void)
{
  if (!interfaceInitialisee) return 0;
  // The global pointer is cleared before its object goes, and the context is destroyed while MPI
  // and PETSc still run. PETSc stops before MPI, on which it depends.
  contexteParallele = nullptr;
  contexte.reset();
  racines.clear();
  interfaceInitialisee = false;
  if (petscDemarreIci) PetscFinalize();
  petscDemarreIci = false;
  if (!mpiDemarreIci) return MPI_SUCCESS;
  mpiDemarreIci = false;
  // MPI cannot be started again after this, so a host that wants several sessions must start MPI
  // itself.
  return MPI_Finalize();
}

int lisFichierDonnees(const char* nom) { return lisFichier(nom, false) ? 1 : 0; }
int relieFichierDonnees(const char* nom) { return lisFichier(nom, true) ? 1 : 0; }

int lanceModele(void)
{
  if (!interfaceInitialisee) return 0;
  Modele* modele = trouveModele(nomModeleLance);
  if (modele == nullptr) return Avertissement("Le modele %s n'a pas ete trouve\n", nomModeleLance) ? 1 : 0;
  protege([&] { modele->Resoudre(); });
  return 1;
}

int libereModeles(int viderChamps)
{
  if (!interfaceInitialisee) return 0;
  // The order matters: the models go first because their blocks point into the trees, the unread
  // keys are reported while the trees still exist, and the trees are freed last.
  detruitModeles();
  verifieLiberationModeles();
  // A key no model looked up is most often a misspelt one.
  for (const auto& racine : racines) signaleClesJamaisLues(*racine);
  racines.clear();
  if (viderChamps) videChampsExternes();
  return 1;
}

int enregistreChampExterneC(const char* nom, double* valeurs)
{
  // The null test matters here and in the calls below, as a std::string must not be built from a
  // null pointer.
  return interfaceInitialisee ? enregistreChampExterne(nom ? nom : "", valeurs) : 0;
}
int confieChampExterneC(const char* nom, double* valeurs)
{
  return interfaceInitialisee ? confieChampExterne(nom ? nom : "", valeurs) : 0;
}
double* donneChampExterneC(const char* nom) { return interfaceInitialisee ? donneChampExterne(nom ? nom : "") : nullptr; }
void copieChampExterneC(const char* nom, double* destination, long n)
{
  if (interfaceInitialisee) copieChampExterne(nom ? nom : "", destination, n);
}
void copieChampExterneIntervalleC(const char* nom, double* destination, const long* premier, const long* dernier)
{
  if (interfaceInitialisee) copieChampExterneIntervalle(nom ? nom : "", destination, premier, dernier);
}
int libereChampExterneC(const char* nom) { return interfaceInitialisee ? libereChampExterne(nom ? nom : "") : 0; }

int enregistreChampExterne_(const char* nom, double* valeurs) { return enregistreChampExterneC(nom, valeurs); }
int lisFichierDonnees_(const char* nom) { return lisFichierDonnees(nom); }
int relieFichierDonnees_(const char* nom) { return relieFichierDonnees(nom); }
int lanceModele_(void) { return lanceModele(); }
int libereModeles_(void) { return libereModeles(1); }

}  // extern "C"
