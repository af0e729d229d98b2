/*
 * Reads the locator settings of a model and tells which method and object pairs can be built. The
 * two steps are separate: reading checks the leaf capacity but not the names, so a caller has to
 * pass methode and brique to existeLocalisation itself.
 */
#include "parallele/localisation/ReglagesLocalisation.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <iostream>

namespace lot {

ReglagesLocalisation lisReglagesLocalisation(ManagerDeFichier& data, const char* nomModele)
{
  ReglagesLocalisation r;
  // Without the block the defaults come back with present false, and nothing is checked or
  // printed.
  if (!data.existeCleBis("Localisation")) return r;
  r.present = true;
  // A missing key leaves the default set in the structure, such as 256 for tailleMax.
  lireSiPresente(data, "Localisation.Methode", r.methode);
  lireSiPresente(data, "Localisation.Brique", r.brique);
  lireSiPresente(data, "Localisation.TailleMax", r.tailleMax);
  lireSiPresente(data, "Localisation.Boucle", r.boucle);
  lireSiPresente(data, "Localisation.Flag", r.flag);
  // Every process reads the same block: all stop together.
  if (r.tailleMax < 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Localisation.TailleMax %d du modele %s : au moins 1\n",
                         r.tailleMax, nomModele);
  if (estProcesseurMaitre())
    std::cout << "Localisation " << r.methode << " sur " << r.brique << " avec une taille maximale de "
              << r.tailleMax << std::endl;
  return r;
}

bool existeLocalisation(const std::string& methode, const std::string& brique)
{
  // Names are compared exactly, case included.
  const bool objetConnu = brique == "Sphere" || brique == "Boite";
  if (methode == "Lineaire" || methode == "Logarithmique") return objetConnu;
  return methode == "LogarithmiquePar" && brique == "Boite";
}

} // namespace lot
