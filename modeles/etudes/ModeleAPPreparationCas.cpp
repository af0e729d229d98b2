/*
 * Builds one folder per case from the template folder, with its own data file and command file.
 * prepareCasUnix walks the range on every process because writing out a parameter field is
 * collective, while the master alone does the file work. The first failure is kept as text and
 * stops further file work, but not the loop; the outcome is broadcast after it, so that all
 * processes stop together.
 */
#include "modeles/etudes/ModeleAPPreparationCas.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModelesUtilitaires.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder as the shell reads it: kept as it is when it holds only
// characters no shell treats specially, else single-quoted, so that a folder
// name from the data file can never run as a command.
std::string motShell(const std::string& texte)
{
  // An empty text does not count as simple: it becomes '' and so remains a word for the shell.
  bool simple = !texte.empty();
  // The cast matters because isalnum is undefined for negative values, which a plain char can hold
  // for accented letters.
  for (char c : texte)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::string("/._-+,@%=:").find(c) != std::string::npos))
      simple = false;
  if (simple) return texte;
  std::string cite = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: l'eau becomes 'l'\''eau'.
  for (char c : texte) cite += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return cite + "'";
}

}  // namespace

ModeleAPPreparationCas::ModeleAPPreparationCas(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleAPPreparationCas::ModeleAPPreparationCas(ManagerDeFichier* b) : ModeleEtude(b, "Data.", false)
{
  dossier = lireMotRequis("Data.DossierSimu", "DossierSimu");
  fichierALancer = lireMotRequis("Data.FichierALancer", "FichierALancer");
  fichierDonnee = lireMotRequis("Data.FichierDonnee", "FichierDonnee");
  lireSiPresente(*bloc, "Data.Pause", pause);
  fichierResultat = lireMotRequis("Data.FichierResultat", "FichierResultat");
}

void ModeleAPPreparationCas::Resoudre()
{
  Modele::Resoudre();
  resoutChamps();
  prepareCasUnix();
  if (pause != 0) {
    std::printf("!!!! EN PAUSE !!!\n");
    attendMotConsoleMaitre();
  }
  libereListes();
}

std::string ModeleAPPreparationCas::fichierCommandes(const std::string& modele, const std::string& dossierCas)
{
  constexpr std::size_t longueurMax = 999;
  std::ifstream lecture(modele, std::ios::binary);
  // Once coupe is set, every later call gives an empty line; a template that cannot be opened
  // starts in that state. The end of the file gives empty lines too, so the count of lines never
  // varies.
  bool coupe = !lecture.is_open();
  auto ligneSuivante = [&]() {
    std::string ligne;
    if (coupe || !std::getline(lecture, ligne)) return std::string();
    if (ligne.size() > longueurMax) {
      ligne.resize(longueurMax);
      coupe = true;
    }
    return ligne;
  };
  std::string texte;
  for (int k = 0; k < 15; ++k) texte += ligneSuivante() + "\n";
  // With a template of 17 lines, this line becomes the 16th, the template's last two follow as
  // 17th and 18th, and 18 empty lines end the file. Template lines after the 35th are dropped.
  texte += "cd " + motShell(dossierCas + "/") + "\n";
  for (int k = 0; k < 20; ++k) texte += ligneSuivante() + "\n";
  return texte;
}

void ModeleAPPreparationCas::prepareCasUnix()
{
  calculePlageCas();
  const std::string& nomParametre = noms.parametres.front();
  const std::string modeleCommandes = dossier + "/" + fichierALancer;
  std::string erreur;
  // The error is only recorded here: leaving now would strand the other processes in the
  // collective calls that follow.
  if (estProcesseurMaitre() && premierCas <= dernierCas && !fs::is_directory(dossier))
    erreur = "Erreur : le dossier modele " + dossier + " du modele " + nom + " n'existe pas\n";
  for (int i = premierCas; i <= dernierCas; ++i) {
    // Every process takes part: the field's text is gathered on the master.
    std::unique_ptr<Champ_Par> copie(parametre(static_cast<std::size_t>(i), "parametres du cas")->Copie());
    // The copy takes the name the case expects, while the study's own field keeps its name.
    copie->setNom(nomParametre.c_str());
    std::ostringstream donnees;
    // The case reads its parameter back: every digit that restores it.
    donnees.precision(std::numeric_limits<double>::max_digits10);
    donnees << *copie << "\n";
    // After an error the master still goes round the loop for the gathering above, but touches no
    // further folder.
    if (!estProcesseurMaitre() || !erreur.empty()) continue;

    const std::string cas = dossierCas(i);
    std::error_code e;
    // The copy comes before the removal of the result and the two writes: it could bring along an
    // old result from the template, and would overwrite the files made for the case.
    fs::copy(dossier, cas, fs::copy_options::recursive | fs::copy_options::overwrite_existing, e);
    if (e) {
      erreur = "Erreur : copie du dossier " + dossier + " vers " + cas + " : " + e.message() + "\n";
      continue;
    }
    // Only a result written by this run may mark the case as finished.
    fs::remove(fichierCas(i, fichierResultat), e);
    if (e) {
      erreur = "Erreur : l'ancien resultat " + fichierCas(i, fichierResultat) + " ne peut etre supprime : " +
               e.message() + "\n";
      continue;
    }
    if (!ecritFichierAtomique(fichierCas(i, fichierDonnee), donnees.str()))
      erreur = "Erreur : le fichier de donnees " + fichierCas(i, fichierDonnee) + " ne peut etre ecrit\n";
    else if (!ecritFichierAtomique(fichierCas(i, fichierALancer), fichierCommandes(modeleCommandes, cas)))
      erreur = "Erreur : le fichier de commandes " + fichierCas(i, fichierALancer) + " ne peut etre ecrit\n";
  }
  // Only the master can hold an error, so the other processes start with 0 and learn the outcome
  // from the broadcast.
  std::vector<std::int64_t> echec{erreur.empty() ? 0 : 1};
  collectif::diffuseDuMaitre(echec);
  if (echec[0] != 0) ErreurFatalePartagee(estProcesseurMaitre(), "%s", erreur.c_str());
}

void enregistreModeleAPPreparationCas() { new ModeleAPPreparationCas(exemplaire); }
