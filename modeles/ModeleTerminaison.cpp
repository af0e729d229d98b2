/*
 * Decides when an increment loop ends, from a time reaching its end, a flag field or the presence
 * of a file. The loop asks estTermine, which counts the test and runs the virtual Resoudre of the
 * concrete model; that call rewrites the shared flag termine, which is then returned. The time and
 * flag-field tests set their own verdict first and then merge in the stop file through
 * testeFichierArret, while the file test broadcasts one process's answer instead. Both routes
 * contain collective MPI calls, so every process of the communicator has to run the same test at
 * the same moment.
 */
#include "modeles/ModeleTerminaison.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// The value at entity 0, component 0 of a field that must have values by now.
double valeurEntite0(const Champ_Par* champ, const char* nomModele)
{
  if (champ->getValeurs() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'a pas de valeurs dans le modele %s!!!\n",
                         champ->donneNom(), nomModele);
  return champ->getValeur(0, 0);
}

// True when the file can be opened for reading here: a file that exists but
// cannot be read counts as absent.
bool fichierLisible(const char* nomFichier)
{
  std::FILE* fichier = std::fopen(nomFichier, "rb");
  if (fichier == nullptr) return false;
  std::fclose(fichier);
  return true;
}

}  // namespace

int ModeleTerminaison::estTermine()
{
  // Counted before Resoudre runs, because the test reads the counter: signaleArretImmediat expects
  // 1 at the first test, and the time model compares with its previous values only from 2 on.
  ++nbTests;
  Resoudre();
  return termine;
}

bool ModeleTerminaison::testeFichierArret()
{
  // Kept so that the result can tell a stop brought by the file from one the model had already
  // decided.
  const bool avant = termine != 0;
  if (fichierLisible("stop_run")) termine = 1;
  // One process may see the file before another, or alone (a working folder
  // of its own): the loop must end everywhere at the same test.
  MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) {
    int arret = termine != 0 ? 1 : 0;
    // The maximum of 0/1 flags acts as a logical or: one process at 1 stops them all. The call is
    // reached even when termine is already set, since a process that skipped it would leave the
    // others waiting.
    MPI_Allreduce(MPI_IN_PLACE, &arret, 1, MPI_INT, MPI_MAX, communicateur);
    // A flag that is already nonzero keeps its own value here; only a 0 is raised to 1.
    if (arret && !termine) termine = 1;
  }
  return !avant && termine != 0;
}

void ModeleTerminaison::signaleArretImmediat(const std::string& raison) const
{
  if (nbTests == 1 && termine && estProcesseurMaitre())
    Avertissement("Attention : le modele %s arrete la boucle des son premier test (%s) : aucun increment n'est "
                  "fait\n", nom.c_str(), raison.c_str());
}

// ---------------------------------------------------------------------------

ModeleFinSurTemps::ModeleFinSurTemps(Exemplaire e) : ModeleTerminaison(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleFinSurTemps::ModeleFinSurTemps(ManagerDeFichier* bloc_) : ModeleTerminaison(bloc_)
{
  // Without the key, the default name from the class declaration stays in use.
  if (bloc->existeCle("Data.NomTemps")) bloc->lireCleFormatee(nomTemps, "Data.NomTemps");
  if (bloc->existeCle("Data.NomTempsFin")) bloc->lireCleFormatee(nomTempsFin, "Data.NomTempsFin");
}

void ModeleFinSurTemps::Activation()
{
  ModeleDeChamps::Activation();
  if (donneChampParametre(nomTemps.c_str()) == nullptr)
    probleme("le champ " + nomTemps + " n'est pas un champ parametre (cle Dependance.Champ)");
}

void ModeleFinSurTemps::Resoudre()
{
  Modele::Resoudre();
  double tempsFin = 0.0;
  const Champ_Par* champFin = donneChampLocal(nomTempsFin.c_str());
  // The end time is looked for among the local fields first, then among the parameters. If neither
  // has it, tempsFin stays 0, so any time from 0 up finishes at once.
  if (champFin == nullptr) champFin = donneChampParametre(nomTempsFin.c_str());
  if (champFin != nullptr) tempsFin = valeurEntite0(champFin, nom.c_str());
  const Champ_Par* champTemps = donneChampParametre(nomTemps.c_str());
  if (champTemps == nullptr) probleme("le champ " + nomTemps + " n'est pas un champ parametre (cle Dependance.Champ)");
  const double temps = valeurEntite0(champTemps, nom.c_str());
  // A time that is not a number compares false: not finished.
  termine = temps >= tempsFin - 1e-10 ? 1 : 0;
  // Saved before testeFichierArret can change termine, so that the warning below names the right
  // cause.
  const bool parTemps = termine != 0;
  const bool parFichier = testeFichierArret();
  // (The time is one value that every process holds: all decide alike.)
  // A time that stays or goes back while the end time stays never ends the
  // loop; an end time that moves may still meet it.
  // Values that are not numbers never advance: two of them count as staying.
  const auto reste = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  // The first test has no earlier time to compare with: the stored 0.0 is only an initial value.
  const bool sansAvance =
    nbTests > 1 && (temps <= tempsPrecedent || reste(temps, tempsPrecedent)) && reste(tempsFin, tempsFinPrecedent);
  // Any advance, moved end time or stop resets the count. With a frozen time, test 1 gives 0, test
  // 2 gives 1, and test 1001 reaches the limit of 1000.
  testsSansAvance = !termine && sansAvance ? testsSansAvance + 1 : 0;
  tempsPrecedent = temps;
  tempsFinPrecedent = tempsFin;
  if (testsSansAvance >= testsSansAvanceMax)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s : le temps %s n'a pas avance en %d increments (il vaut %g, le temps "
                         "final %s %g) : aucun modele de l'increment ne le fait avancer, la boucle ne finirait "
                         "jamais\n",
                         nom.c_str(), nomTemps.c_str(), testsSansAvance, temps, nomTempsFin.c_str(), tempsFin);
  if (parTemps) {
    auto texte = [](double v) {
      char b[32];
      std::snprintf(b, sizeof b, "%g", v);
      return std::string(b);
    };
    signaleArretImmediat("le temps " + nomTemps + " vaut " + texte(temps) + ", le temps final " + nomTempsFin +
                         " " + texte(tempsFin));
  } else if (parFichier) {
    signaleArretImmediat("fichier stop_run present");
  }
}

// ---------------------------------------------------------------------------

ModeleFinSurChamp::ModeleFinSurChamp(Exemplaire e) : ModeleTerminaison(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleFinSurChamp::ModeleFinSurChamp(ManagerDeFichier* bloc_) : ModeleTerminaison(bloc_)
{
  if (bloc->existeCle("Data.Booleen")) bloc->lireCleFormatee(nomBooleen, "Data.Booleen");
}

int ModeleFinSurChamp::valeurDrapeau(double valeur)
{
  // Tested before the clamps, so an infinite value also gives 0 rather than INT_MAX or INT_MIN.
  if (!std::isfinite(valeur)) return 0;
  // Converting a double outside the int range is undefined in C++, hence the clamps before the
  // cast. For example 3e9 gives INT_MAX, 0.9 gives 0 and -1.5 gives -1, which counts as finished.
  if (valeur >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (valeur <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(valeur);
}

void ModeleFinSurChamp::Activation()
{
  ModeleDeChamps::Activation();
  if (donneChampParametre(nomBooleen.c_str()) == nullptr)
    probleme("le champ '" + nomBooleen + "' (cle Data.Booleen) n'est pas un champ parametre (cle Dependance.Champ)");
}

void ModeleFinSurChamp::Resoudre()
{
  Modele::Resoudre();
  const Champ_Par* drapeau = donneChampParametre(nomBooleen.c_str());
  if (drapeau == nullptr)
    probleme("le champ '" + nomBooleen + "' (cle Data.Booleen) n'est pas un champ parametre (cle Dependance.Champ)");
  termine = valeurDrapeau(valeurEntite0(drapeau, nom.c_str()));
  // A stop due to the flag field itself returns false here and prints no warning.
  if (testeFichierArret()) signaleArretImmediat("fichier stop_run present");
}

// ---------------------------------------------------------------------------

ModeleFinSurFichier::ModeleFinSurFichier(Exemplaire e) : ModeleTerminaison(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleFinSurFichier::ModeleFinSurFichier(ManagerDeFichier* bloc_) : ModeleTerminaison(bloc_), nomFichierFin("stop_run")
{
  if (bloc->existeCle("Data.NomFichierFin")) bloc->lireCleFormatee(nomFichierFin, "Data.NomFichierFin");
}

void ModeleFinSurFichier::Resoudre()
{
  Modele::Resoudre();
  // Processes other than the master start from 0 without touching the disk, and the broadcast then
  // overwrites that 0.
  int present = estProcesseurMaitre() && fichierLisible(nomFichierFin.c_str()) ? 1 : 0;
  MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Bcast(&present, 1, MPI_INT, rangProcessusMaitre(), communicateur);
  // Assigned afresh at each test, so the verdict follows the file's current presence. Only
  // nomFichierFin counts here: testeFichierArret is not called, so with another name configured
  // "stop_run" has no effect on this model.
  termine = present;
  if (termine) signaleArretImmediat("fichier " + nomFichierFin + " present");
}

void enregistreModeleFinSurTemps() { new ModeleFinSurTemps(exemplaire); }
void enregistreModeleFinSurChamp() { new ModeleFinSurChamp(exemplaire); }
void enregistreModeleFinSurFichier() { new ModeleFinSurFichier(exemplaire); }
