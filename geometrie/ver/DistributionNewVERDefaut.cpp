/*
 * Keeps one prototype per law name in a shared registry and makes new laws by looking a name up
 * there and asking the prototype found for a fresh object, so prototypes must be registered before
 * the first law is requested.
 */
#include "geometrie/ver/DistributionNewVERDefaut.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

RegistreParNom<DistributionNewVERDefaut>& registreDistributionsVER()
{
  // Built at the first call, so registration does not depend on static initialization order, and
  // never deleted, so it stays usable during exit.
  static RegistreParNom<DistributionNewVERDefaut>* registre = new RegistreParNom<DistributionNewVERDefaut>;
  return *registre;
}

DistributionNewVERDefaut::DistributionNewVERDefaut(Exemplaire, const char* nom)
{
  // The name is an argument because nomType() is still pure virtual while this base constructor
  // runs.
  registreDistributionsVER().insere(nom, this);
  if (modeVerbeux) std::printf("DistributionNewVERDefaut : %s ", nom);
}

DistributionNewVERDefaut::~DistributionNewVERDefaut() = default;

DistributionNewVERDefaut* DistributionNewVERDefaut::creeDistribution(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("Type")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Distribution sans type !\n");
  std::string nom;
  bloc->lireCleFormatee(nom, std::string("Type"));
  DistributionNewVERDefaut* prototype = registreDistributionsVER().trouve(nom);
  // With true, every process prints this message; the missing "Type" above is reported by the
  // master alone.
  if (!prototype) ErreurFatalePartagee(true, "Distribution de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveau(bloc);
}

DistributionNewVERDefaut* DistributionNewVERDefaut::creeDistributionDefaut(const std::string& nom)
{
  DistributionNewVERDefaut* prototype = registreDistributionsVER().trouve(nom);
  if (!prototype) ErreurFatalePartagee(true, "Distribution de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveauDefaut();
}
