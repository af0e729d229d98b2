/*
 * Turns the data block of one rheology law into a law object, then hands it fresh parameter values
 * at each solve. The constructor checks the count and the list of field names before it creates
 * the law, so Resoudre can index the names without a test. The fields are looked up by name only
 * at solve time, so one that does not exist ends the run there, not at construction.
 */
#include <petscsys.h>

#include "materiaux/ModeleRheologique.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/LoiRheologique.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

ModeleRheologique::ModeleRheologique(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleRheologique::ModeleRheologique() = default;

// Defined here because the unique_ptr must see the complete LoiRheologique to delete it, and the
// header only declares that class.
ModeleRheologique::~ModeleRheologique() = default;

ModeleRheologique::ModeleRheologique(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // Every test below depends on the data file alone: all processes meet it.
  if (!bloc->existeCle("Data.LoiRheologique"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle LoiRheologique n'existe pas!!!\n");
  std::unique_ptr<ManagerDeFichier> blocLoi(bloc->creeManagerCle("Data.LoiRheologique"));
  if (!blocLoi->existeCle("NbChampParametre"))
    ErreurFatalePartagee(true, "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  blocLoi->lireCleFormatee(NbChampParametre, std::string("NbChampParametre"));
  // Refused before the count sizes anything: in Resoudre, -1 cast to std::size_t would ask for a
  // huge vector.
  if (NbChampParametre < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleRheologique %s : NbChampParametre vaut %d\n",
                         nom.c_str(), NbChampParametre);
  // A missing name list only gives a warning here. With a count of 0 the run goes on; with a
  // positive count the size test below ends it.
  if (blocLoi->existeCle("ChampParametre"))
    nomsChampsParametres = lireValeursCle<std::string>(*blocLoi, "ChampParametre", NbChampParametre, nom.c_str());
  else
    std::printf("Attention : la cle ChampParametre n'existe pas!!!\n");
  // Every solve reads that many names.
  if (static_cast<int>(nomsChampsParametres.size()) < NbChampParametre)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleRheologique %s : NbChampParametre vaut %d, la cle ChampParametre nomme %d "
                         "champs\n",
                         nom.c_str(), NbChampParametre, static_cast<int>(nomsChampsParametres.size()));
  loi.reset(creeLoiRheologique(blocLoi.get()));
}

double ModeleRheologique::premiereValeur(const std::string& nomChamp) const
{
  const Champ_Par* champ = donneChampParametre(nomChamp.c_str());
  if (!champ)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ parametre %s n'existe pas!!!\n",
                         nomChamp.c_str());
  // The master's value decides for every process: a field of one value per
  // entity would otherwise give each process the value of its own first one.
  return premiereValeurDuMaitre(*champ, nomChamp);
}

void ModeleRheologique::Resoudre()
{
  Modele::Resoudre();
  // Nothing to hand over: the law keeps its time step.
  if (!loi || NbChampParametre == 0) return;
  std::vector<double> valeurs(static_cast<std::size_t>(NbChampParametre));
  for (int i = 0; i < NbChampParametre; ++i)
    valeurs[static_cast<std::size_t>(i)] = premiereValeur(nomsChampsParametres[static_cast<std::size_t>(i)]);
  // Values go by position, in the order of the names under ChampParametre. The array dies when
  // this method returns, so a law must copy what it keeps.
  loi->setParametres(valeurs.data());
}

void enregistreModeleRheologique()
{
  static ModeleRheologique* prototype = new ModeleRheologique(exemplaire);
  (void)prototype;
}
