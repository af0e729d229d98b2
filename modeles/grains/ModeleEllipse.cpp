#include <petscsys.h>

#include "modeles/grains/ModeleEllipse.h"

#include "champs/parallele/Champ_Par.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

const char* const fichiersEcrits[] = {"a_num.dat", "b_num.dat"};
const char* const fichiersVides[] = {"va_num.dat", "vb_num.dat"};

// A history file that cannot be written ends the run (only the master
// writes them): a lost history would end the run as a success.
void signaleEchec(bool ecrit, const char* fichier)
{
  if (ecrit) return;
  const int raison = errno;
  std::printf("Attention : impossible d'ecrire le fichier %s\n", fichier);
  ecritureImpossible(fichier, raison);
}

} // namespace

ModeleEllipse::ModeleEllipse(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEllipse::ModeleEllipse(ManagerDeFichier* b) : ModeleDeChamps(b) {}

ModeleEllipse::ModeleEllipse() = default;

ModeleEllipse::~ModeleEllipse() = default;

void ModeleEllipse::Activation()
{
  ModeleDeChamps::Activation();
  compteur = 0;
  // The files are shared by the whole run: the master alone makes them.
  if (!estProcesseurMaitre()) return;
  for (const char* f : fichiersEcrits) signaleEchec(ecritFichierAtomique(f, ""), f);
  for (const char* f : fichiersVides) signaleEchec(ecritFichierAtomique(f, ""), f);
}

void ModeleEllipse::Resoudre()
{
  Modele::Resoudre();
  const Champ_Par* temps = donneChampParametre("Temps");
  const Champ_Par* axes = donneChampParametre("InvAxes");
  // Every process holds the same parameter list: all stop together.
  if (!temps || !temps->getValeurs() || temps->getNbTotal() < 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEllipse %s : le champ parametre Temps manque\n",
                         nom.c_str());
  if (!axes || !axes->getValeurs() || axes->getNbTotal() < 1 || axes->getNbComposantes() < 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleEllipse %s : le champ parametre InvAxes (2 composantes) manque\n",
                         nom.c_str());
  ++compteur;
  if (!estProcesseurMaitre()) return;
  const double t = temps->getValeur(0, 0);
  const double inverses[2] = {axes->getValeur(0, 0), axes->getValeur(0, 1)};
  for (int k = 0; k < 2; ++k) {
    // An inverse square of 0 or below has no semi-axis: no line rather
    // than inf or nan in the history.
    if (!(inverses[k] > 0.0)) {
      std::printf("Attention : ModeleEllipse %s : InvAxes[%d] vaut %g au temps %g, pas de ligne dans %s\n",
                  nom.c_str(), k, inverses[k], t, fichiersEcrits[k]);
      continue;
    }
    std::ostringstream ligne;
    ligne << t << "  " << std::sqrt(1.0 / inverses[k]) << '\n';
    // One line more, the earlier ones left as they are.
    signaleEchec(ajouteEnFinDeFichier(fichiersEcrits[k], ligne.str()), fichiersEcrits[k]);
  }
}

void enregistreModeleEllipse() { new ModeleEllipse(exemplaire); }
