/*
 * Keeps the motion prototypes by type name, makes a motion from a block and reads the keys that
 * the kinds share. creeSolveurMouvement finds the prototype, whose nouveau builds the motion that
 * the caller then owns. Fields are appended to it afterwards, and their order fixes the index by
 * which a kind reads them.
 */
#include "geometrie/formes/SolveurMouvement.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>

// The registry is built on first use, so a prototype may register at whatever moment it is
// constructed.
RegistreParNom<SolveurMouvement>& registreSolveursMouvement()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<SolveurMouvement>* registre = new RegistreParNom<SolveurMouvement>;
  return *registre;
}

// The registry is given the address of this object, so a prototype must live as long as motions
// are created by name.
SolveurMouvement::SolveurMouvement(Exemplaire, const char* nomType)
{
  registreSolveursMouvement().insere(nomType, this);
  if (modeVerbeux) std::printf("SolveurMouvement : ");
}

SolveurMouvement::~SolveurMouvement() = default;

SolveurMouvement::SolveurMouvement(ManagerDeFichier* bloc) : blocDonnees(bloc)
{
  // Every process reads the same block: the master says it once, all stop.
  const bool maitre = estProcesseurMaitre();
  if (!bloc->existeCle(std::string("Dimension")))
    ErreurFatalePartagee(maitre, "Probleme : SolveurMouvement sans dimension !\n");
  bloc->lireCleFormatee(dimension, std::string("Dimension"));
  if (!bloc->existeCle(std::string("Data.NbChampParametre")))
    ErreurFatalePartagee(maitre, "Probleme : SolveurMouvement sans champ parametre !\n");
  bloc->lireCleFormatee(nbChampParametre, std::string("Data.NbChampParametre"));
  if (nbChampParametre < 0)
    ErreurFatalePartagee(maitre, "Erreur : SolveurMouvement : \"Data.NbChampParametre\" vaut %d\n", nbChampParametre);
  nomsChampsParametres = std::make_unique<std::list<std::string>>();
  const std::string cle = "Data.ChampParametre";
  if (!bloc->existeCle(cle)) ErreurFatalePartagee(maitre, "Probleme : la cle ChampParametre n'existe pas!!!\n");
  // Word by word: a count larger than the list sizes nothing before the
  // list is found short.
  std::istream* flux = bloc->ouvreFluxCle(cle);
  // A missing word sets the fail state, which `lu` reports below: a count of 3 with two names
  // stops at the third. Reaching the end of the stream right after the last word does not set it.
  for (int i = 0; i < nbChampParametre; ++i) {
    std::string mot;
    if (!(*flux >> mot)) break;
    nomsChampsParametres->push_back(mot);
  }
  const bool lu = !flux->fail();
  const int depassement = bloc->fermeFlux(cle.c_str(), flux);
  if (!lu || depassement > 0)
    ErreurFatalePartagee(maitre, "Erreur : SolveurMouvement : la cle \"Data.ChampParametre\" attend %d noms de champs\n",
                         nbChampParametre);
}

// The list stays null while no field has been added, so code that may run without fields must test
// it first.
void SolveurMouvement::ajouteChampParametre(Champ_Par* champ)
{
  if (!champsParametres) champsParametres = std::make_unique<std::list<Champ_Par*>>();
  champsParametres->push_back(champ);
}

SolveurMouvement* SolveurMouvement::creeSolveurMouvement(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  SolveurMouvement* prototype = registreSolveursMouvement().trouve(type);
  if (!prototype)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : SolveurMouvement de type \"%s\" n'est pas repertorie\n",
                         type.c_str());
  return prototype->nouveau(bloc);
}

SolveurMouvement* SolveurMouvement::creeSolveurMouvementParDefaut(const char* nomType)
{
  SolveurMouvement* prototype = registreSolveursMouvement().trouve(nomType ? nomType : "");
  return prototype ? prototype->nouveauDefaut() : nullptr;
}
