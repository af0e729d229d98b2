#include "programme/Programme.h"

#include "donnees/Chargeur.h"
#include "donnees/ClesJamaisLues.h"
#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Messages.h"
#include "modeles/Modele.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Build information shown by --version: '$'-separated lines.
const char* const informationsConstruction = "No information to display";

void afficheAide()
{
  std::printf("NuvLib command line options\n");
  std::printf("-h --help    : Display this help\n");
  std::printf("-v --version : Display nuvlib binary's informations\n");
}

void afficheVersion()
{
  const std::string texte = informationsConstruction;
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    std::size_t fin = texte.find('$', debut);
    if (fin == std::string::npos) fin = texte.size();
    if (fin > debut) std::printf("%s\n", texte.substr(debut, fin - debut).c_str());
    debut = fin + 1;
  }
}

PetscErrorCode demarrePetsc(int* argc, char*** argv)
{
  PetscCall(PetscInitialize(argc, argv, nullptr, "Ah Ah Ah :-)"));
  PetscCall(PetscPushSignalHandler(gestionnaireSignalPetsc, nullptr));
  PetscCall(PetscPushErrorHandler(gestionnaireErreurPetsc, nullptr));
  return 0;
}

// PetscFinalize pops one signal handler and no error handler: the two that
// demarrePetsc pushed are taken back first, so none outlives the run.
PetscErrorCode arretePetsc()
{
  PetscCall(PetscPopErrorHandler());
  PetscCall(PetscPopSignalHandler());
  return PetscFinalize();
}

// An option that PETSc never looked up was most often misspelt (-ksp_typ):
// it changed nothing, so the master says so, as for a key of the data file.
void signaleOptionsJamaisLues()
{
  PetscInt n = 0;
  char** noms = nullptr;
  char** valeurs = nullptr;
  if (PetscOptionsLeftGet(nullptr, &n, &noms, &valeurs) != 0) return;
  if (estProcesseurMaitre())
    for (PetscInt i = 0; i < n; ++i)
      Avertissement("Attention : option PETSc jamais lue : -%s%s%s\n", noms[i], valeurs[i] ? " " : "",
                    valeurs[i] ? valeurs[i] : "");
  PetscOptionsLeftRestore(nullptr, &n, &noms, &valeurs);
}

// The data file of the run, for the report of a run that stops on an error.
ManagerDeFichier* donneesDuLancement = nullptr;

void bilanClesAvantArret()
{
  if (donneesDuLancement) signaleClesJamaisLuesSansEchange(*donneesDuLancement);
}

// A link of the data files that was refused or whose file is missing: the
// run would go on without its keys and stop later on a consequence (a field
// or model of the missing file). The master names each one; a process alone
// with such a link (a file missing there only) names its own. The loader
// says a refused link is ignored, as a library caller may go on without it;
// a last line says why the run does not.
void refuseLiensNonSuivis(MPI_Comm communicateur)
{
  const std::vector<LienRefuse>& refus = liensRefuses();
  int local = refus.empty() ? 0 : 1, global = local, duMaitre = local;
  MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MAX, communicateur);
  if (global == 0) return;
  MPI_Bcast(&duMaitre, 1, MPI_INT, 0, communicateur);
  std::string texte;
  for (const LienRefuse& lien : refus)
    if (!lien.imprime || !estProcesseurMaitre()) texte += lien.message + "\n";
  texte += "Erreur : le calcul s'arrete : il irait sans les cles du ou des liens ci-dessus\n";
  ErreurFatalePartagee(estProcesseurMaitre() || duMaitre == 0, "%s", texte.c_str());
}

// Creation, linking, activation and the run of the launcher model.
void executeModeles(ManagerDeFichier& donnees)
{
  creeModeles(&donnees);
  miseEnRelationDesModeles();
  activationDesModeles();
  // Every model has read its blocks: a run that stops from here on can say
  // which keys were never read (one that stops earlier had not read them
  // yet), on whichever process stops, once each knows what the others read.
  partageClesLues(donnees);
  donneesDuLancement = &donnees;
  definitBilanAvantArret(bilanClesAvantArret);

  // A file with no key at all (empty, or only comments) is not a case yet.
  const NoeudCle* racine = donnees.donneNoeudCle();
  if (racine != nullptr && racine->nombreEnfants() == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le fichier de donnees '%s' ne contient aucune cle\n",
                         donnees.getNomFichier());
  if (!donnees.existeCle("Lanceur"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle Lanceur n'existe pas!!!\n");
  std::string nomLanceur;
  donnees.lireCleFormatee(nomLanceur, "Lanceur");
  // Only the first would run, and the models of the others would never
  // write a thing.
  if (donnees.existeCle("Lanceur[1]")) {
    std::string second;
    donnees.lireCleFormatee(second, "Lanceur[1]");
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le fichier de donnees '%s' a plusieurs cles Lanceur (%s, %s ...) : une seule "
                         "serait lancee ; gardez-en une, qui peut lancer les autres par un ModeleDeModeles\n",
                         donnees.getNomFichier(), nomLanceur.c_str(), second.c_str());
  }
  Modele* lanceur = trouveModele(nomLanceur.c_str());
  if (lanceur == nullptr) ErreurFatalePartagee(true, "probleme, le Lanceur : %s n'existe pas\n", nomLanceur.c_str());
  lanceur->ResoudreSiActif();
}

}  // namespace

// A data file that does not exist or cannot be read stops the run here, on
// every process, naming the file: the loader alone would give an empty tree
// and the run would end on a missing key, far from the real fault.
void verifieFichierDonnees(const std::string& nom, MPI_Comm communicateur)
{
  std::error_code erreur;
  const bool lisible = std::filesystem::is_regular_file(nom, erreur) && std::ifstream(nom, std::ios::binary).good();
  int local = lisible ? 1 : 0, global = 0;
  MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MIN, communicateur);
  if (global) return;
  if (!lisible)
    ErreurFatalePartagee(true, "Erreur : le fichier de donnees '%s' est introuvable ou illisible\n", nom.c_str());
  ErreurFatalePartagee(estProcesseurMaitre(),
                       "Erreur : le fichier de donnees '%s' est illisible sur un autre processus\n", nom.c_str());
}

PetscErrorCode gestionnaireErreurPetsc(MPI_Comm, int, const char*, const char*, PetscErrorCode code,
                                       PetscErrorType genre, const char*, void*)
{
  // An error climbing back through its callers comes again as a repeat: one
  // line per error, not per level.
  if (genre != PETSC_ERROR_REPEAT) {
    std::printf("une erreur est survenue\n");
    std::fflush(stdout);
  }
  return code;
}

PetscErrorCode gestionnaireSignalPetsc(int, void*)
{
  std::printf("une erreur est survenue\n");
  std::fflush(stdout);
  MPI_Abort(MPI_COMM_WORLD, 1);
  return 1;
}

int lanceProgramme(int argc, char** argv)
{
  // Only the last argument is the program's own; the others go to MPI and
  // PETSc. Without arguments it is the program path, which the ".kwd" test
  // then refuses.
  const std::string dernierArgument = (argc > 0 && argv[argc - 1]) ? argv[argc - 1] : "";
  if (dernierArgument == "-h" || dernierArgument == "--help") {
    afficheAide();
    return 0;
  }
  if (dernierArgument == "-v" || dernierArgument == "--version") {
    afficheVersion();
    return 0;
  }

  // The data file is taken out of the argument list before MPI and PETSc
  // read it: an option whose value is optional (-log_view, -info) would
  // otherwise take the file name for its value.
  if (argc > 1) {
    --argc;
    argv[argc] = nullptr;
  }
  if (MPI_Init(&argc, &argv) != MPI_SUCCESS) ErreurFatale("Erreur : MPI n'a pas pu demarrer\n");
  if (demarrePetsc(&argc, &argv) != 0) ErreurFatale("Erreur : PETSc n'a pas pu demarrer\n");
  const double t0 = MPI_Wtime();

  auto contexte = std::make_unique<ContexteParallele>(0, MPI_COMM_WORLD);
  contexteParallele = contexte.get();
  modeVerbeux = true;
  traceCompactage = false;
  modeRapports = false;
  const int nbProcesseurs = contexte->donneNbProcesseurs();

  if (estProcesseurMaitre()) std::printf("Programme lance sur %d processeurs\n", nbProcesseurs);
  if (estProcesseurMaitre()) {
    std::printf("Lecture du ManagerDeFichier ... ");
    marqueLigneOuverte(true);
  }
  if (dernierArgument.find(".kwd") == std::string::npos)
    ErreurFatalePartagee(true, "Le dernier argument doit etre un fichier .kwd !!!\n");

  verifieFichierDonnees(dernierArgument, contexte->donneCommunicateur());

  std::unique_ptr<ManagerDeFichier> donnees;
  // Nothing may leave a model uncaught: the text a model throws (for example
  // "Cle introuvable" for a missing key read through a value stream) ends the
  // job with status 1, never a hang or an abnormal termination.
  try {
    donnees = std::make_unique<ManagerDeFichier>(dernierArgument);
    if (estProcesseurMaitre()) std::printf("effectuee\n");
    marqueLigneOuverte(false);
    refuseLiensNonSuivis(contexte->donneCommunicateur());
    executeModeles(*donnees);
  } catch (const char* texte) {
    ErreurFatalePartagee(true, "Erreur : %s\n", texte ? texte : "");
  } catch (const std::exception& exception) {
    ErreurFatalePartagee(true, "Erreur : %s\n", exception.what());
  } catch (...) {
    ErreurFatalePartagee(true, "Erreur : exception inconnue\n");
  }

  definitBilanAvantArret(nullptr);
  donneesDuLancement = nullptr;
  detruitModeles();
  verifieLiberationModeles();
  // A key no model looked up is most often a misspelt one.
  signaleClesJamaisLues(*donnees);
  signaleOptionsJamaisLues();

  MPI_Barrier(contexte->donneCommunicateur());
  const double t1 = MPI_Wtime();
  if (estProcesseurMaitre()) {
    std::cout << "\nTemps parallele= " << t1 - t0 << std::endl;
    std::cout << "\n Nb de CPUs utilises: " << nbProcesseurs << std::endl;
  }

  // The models are gone; the context, then the data file (whose tree the
  // models' blocks pointed into) can go.
  contexteParallele = nullptr;
  contexte.reset();
  donnees.reset();

  if (arretePetsc() != 0) ErreurFatale("Erreur : PETSc ne s'est pas termine correctement\n");
  MPI_Finalize();
  return 0;
}
