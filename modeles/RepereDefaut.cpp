/*
 * Creates frames without knowing their concrete classes: a registry maps a dimension to a
 * prototype, and each creation function finds the prototype, then asks it for a new frame.
 * Prototypes must therefore be registered before the first creation. An unregistered dimension
 * ends the run inside the lookup, so callers use its result untested.
 */
#include "modeles/RepereDefaut.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

RegistreParCode<RepereDefaut>& registreReperes()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParCode<RepereDefaut>* registre = new RegistreParCode<RepereDefaut>;
  return *registre;
}

RepereDefaut::RepereDefaut(Exemplaire, int dimension)
{
  // The derived part is not built yet, so only the address may be used here, with no virtual call
  // through it.
  registreReperes().insere(dimension, this);
  if (modeVerbeux) std::printf("RepereDefaut : ");
}

RepereDefaut::~RepereDefaut() = default;

namespace {

// Every process reads the same block: the master says it once, all stop.
RepereDefaut* prototypeRepere(int dimension)
{
  RepereDefaut* prototype = registreReperes().trouve(dimension);
  if (!prototype)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : repère de dimension %d : seules les dimensions 1, 2 et 3 existent\n", dimension);
  return prototype;
}

} // namespace

RepereDefaut* RepereDefaut::creeRepere(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("Dimension")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : repère sans dimension !\n");
  // Gives the lookup a defined value even if the read stores nothing.
  int dimension = -1;
  bloc->lireCleFormatee(dimension, std::string("Dimension"));
  return prototypeRepere(dimension)->nouveau(bloc);
}

RepereDefaut* RepereDefaut::creeRepereParDefaut(int dimension) { return prototypeRepere(dimension)->nouveauDefaut(); }

RepereDefaut* RepereDefaut::creeRepereOrigineAxes(int dimension, const double* origine, const double* axes)
{
  return prototypeRepere(dimension)->nouveauOrigineAxes(origine, axes);
}

