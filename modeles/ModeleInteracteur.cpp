#include <petscsys.h>

#include "modeles/ModeleInteracteur.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModelesUtilitaires.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

ModeleInteracteur::ModeleInteracteur(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleInteracteur::ModeleInteracteur(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  lireSiPresente(*bloc, "IHM", fichierPilotage);
}

void ModeleInteracteur::Resoudre()
{
  appliqueCibles();
  pauseEventuelle();
}

namespace {

// The master's text, on every process.
std::string texteDuMaitre(std::string texte)
{
  std::vector<std::int64_t> longueur{static_cast<std::int64_t>(texte.size())};
  collectif::diffuseDuMaitre(longueur);
  if (longueur[0] < 0 || longueur[0] > INT_MAX)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %lld octets a diffuser, trop pour un message\n",
                         static_cast<long long>(longueur[0]));
  texte.resize(static_cast<std::size_t>(longueur[0]));
  if (longueur[0] > 0)
    MPI_Bcast(texte.data(), static_cast<int>(longueur[0]), MPI_CHAR, rangProcessusMaitre(), communicateurProcessus());
  return texte;
}

}  // namespace

void ModeleInteracteur::appliqueCibles()
{
  // The file is edited while the run goes on: the processes would each read
  // it at a slightly different moment, and could steer by different
  // versions (one the old value, another the new, a third a file half
  // written). Only the master reads it; every process takes the entries and
  // the numbers from it.
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> pilotage;
  std::string texteNoms;  // the entries' field names, one per line
  if (maitre) {
    pilotage = std::make_unique<ManagerDeFichier>(fichierPilotage);
    for (int k = 0;; ++k) {
      const std::string cle = cheminFormate("Target[%d]", k);
      if (!pilotage->existeCle(cle)) break;
      std::istream* flux = pilotage->ouvreFluxCle(cle);
      std::string nomChamp;
      *flux >> nomChamp;
      pilotage->fermeFlux(cle.c_str(), flux);
      texteNoms += nomChamp + "\n";
    }
  }
  std::vector<std::string> noms;
  {
    std::istringstream lignes(texteDuMaitre(texteNoms));
    for (std::string nomChamp; std::getline(lignes, nomChamp);) noms.push_back(nomChamp);
  }
  if (noms.empty()) return;

  // Per entry, the numbers the neediest process takes: one per component of
  // each of its own entities (a name that is no field of the model takes none).
  const std::size_t n = noms.size();
  std::vector<Champ_Par*> champs(n, nullptr);
  std::vector<std::int64_t> besoins(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    Champ_Par* champ = donneChampLocal(noms[k].c_str());
    if (champ == nullptr || champ->getValeurs() == nullptr) continue;
    champs[k] = champ;
    besoins[k] = static_cast<std::int64_t>(champ->getIndiceFin() - champ->getIndiceDebut()) * champ->getNbComposantes();
  }
  ++statistiquesEchanges().collectives;
  MPI_Allreduce(MPI_IN_PLACE, besoins.data(), static_cast<int>(n), MPI_INT64_T, MPI_MAX, communicateurProcessus());
  std::vector<std::size_t> debuts(n + 1, 0);
  for (std::size_t k = 0; k < n; ++k) debuts[k + 1] = debuts[k] + static_cast<std::size_t>(besoins[k]);
  if (debuts[n] > static_cast<std::size_t>(INT_MAX))
    ErreurFatalePartagee(maitre, "Erreur : le fichier de pilotage %s du modele %s demande trop de valeurs\n",
                         fichierPilotage.c_str(), nom.c_str());

  // The master reads them; an entry that does not hold them all stops every
  // process.
  std::vector<double> nombres(debuts[n], 0.0);
  std::vector<std::int64_t> refus{-1};
  // Every entry is read for the count the neediest process takes, whatever
  // the master itself holds of the field (it may own no entity of it).
  for (std::size_t k = 0; maitre && k < n && refus[0] < 0; ++k) {
    const std::string cle = cheminFormate("Target[%d]", static_cast<int>(k));
    std::istream* flux = pilotage->ouvreFluxCle(cle);
    std::string nomChamp;
    bool lu = static_cast<bool>(*flux >> nomChamp);
    for (std::size_t j = debuts[k]; j < debuts[k + 1] && lu; ++j) lu = static_cast<bool>(*flux >> nombres[j]);
    // The numbers must all lie inside the entry's value: a read past its end
    // would take the words of the next entry.
    const int depassement = pilotage->fermeFlux(cle.c_str(), flux);
    if (!lu || depassement > 0) refus[0] = static_cast<std::int64_t>(k);
  }
  collectif::diffuseDuMaitre(refus);
  if (refus[0] >= 0)
    ErreurFatalePartagee(maitre,
                         "Erreur : l'entree %s du fichier de pilotage %s ne donne pas toutes les valeurs du champ %s "
                         "(modele %s)\n",
                         cheminFormate("Target[%d]", static_cast<int>(refus[0])).c_str(), fichierPilotage.c_str(),
                         noms[static_cast<std::size_t>(refus[0])].c_str(), nom.c_str());
  if (!nombres.empty())
    MPI_Bcast(nombres.data(), static_cast<int>(nombres.size()), MPI_DOUBLE, rangProcessusMaitre(),
              communicateurProcessus());

  // Each process fills its own entities from the leading numbers of the
  // entry; the ghost copies follow.
  for (std::size_t k = 0; k < n; ++k) {
    Champ_Par* champ = champs[k];
    if (champ == nullptr) continue;
    const int c = champ->getNbComposantes();
    std::size_t j = debuts[k];
    for (int i = champ->getIndiceDebut(); i < champ->getIndiceFin(); ++i)
      for (int m = 0; m < c; ++m) *champ->getAdresseValeur(i, m) = nombres[j++];
    champ->miseAJourRecouvrement();
  }
}

bool ModeleInteracteur::doitPauser(double prompt, double prompteur, double compteurTemps)
{
  // Truncated toward zero, compared as doubles: no value can overflow an int.
  return std::trunc(prompt) != 0.0 || std::trunc(prompteur) == std::trunc(compteurTemps);
}

void ModeleInteracteur::pauseEventuelle()
{
  const Champ_Par* prompt = donneChampLocal("Prompt");
  if (prompt == nullptr) return;
  const Champ_Par* prompteur = donneChampLocal("Prompteur");
  const Champ_Par* compteur = donneChampLocal("CompteurTemps");
  if (prompteur == nullptr || compteur == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s a un champ Prompt mais pas de champ %s\n", nom.c_str(),
                         prompteur == nullptr ? "Prompteur" : "CompteurTemps");
  // The master's values decide, so that every process pauses together.
  std::vector<std::int64_t> pause{0};
  if (estProcesseurMaitre()) {
    pause[0] = doitPauser(prompt->getValeur(0, 0), prompteur->getValeur(0, 0), compteur->getValeur(0, 0));
  }
  collectif::diffuseDuMaitre(pause);
  if (pause[0] == 0) return;
  const bool console = estProcesseurMaitre() && isatty(STDIN_FILENO);
  if (console) std::printf("   Prompt >> ");
  const std::string mot = attendMotConsoleMaitre();
  if (console) std::printf(" la string %s\n", mot.c_str());
}

void enregistreModeleInteracteur() { new ModeleInteracteur(exemplaire); }
