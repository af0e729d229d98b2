#include "geometrie/FormeNewDefaut.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

RegistreParNom<FormeNewDefaut>& registreFormes()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<FormeNewDefaut>* registre = new RegistreParNom<FormeNewDefaut>;
  return *registre;
}

FormeNewDefaut::FormeNewDefaut(Exemplaire, const char* nom)
{
  registreFormes().insere(nom, this);
  if (modeVerbeux) std::printf("FormeNewDefaut : %s ", nom);
}

FormeNewDefaut::~FormeNewDefaut() = default;

bool FormeNewDefaut::estDedans(const double* point, double tolerance)
{
  // Written so that NaN compares false.
  return distanceSignee(point) >= -tolerance;
}

double* FormeNewDefaut::couleur(const double*) { return nullptr; }
double* FormeNewDefaut::DistanceE(const double*) { return nullptr; }
Partitionnement* FormeNewDefaut::getPartitionnement() { return nullptr; }
void FormeNewDefaut::construitLocalisation() {}

FormeNewDefaut* FormeNewDefaut::creeForme(ManagerDeFichier* bloc)
{
  int dimension = -1;
  if (bloc->existeCle("Dimension"))
    bloc->lireCleFormatee(dimension, std::string("Dimension"));
  else if (estProcesseurMaitre())
    std::printf("Attention : Forme sans dimension declaree !\n");
  if (!bloc->existeCle("Type"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Forme sans type !\n");
  std::string nom;
  bloc->lireCleFormatee(nom, std::string("Type"));
  if (dimension >= 0) nom += std::to_string(dimension);
  FormeNewDefaut* prototype = registreFormes().trouve(nom);
  // Every process reads the same block: one message, every process stops.
  if (!prototype)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveau(bloc);
}
