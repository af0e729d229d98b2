/*
 * Reads the options shared by the P1 enthalpy elements, sizes their element system and prepares
 * the conductivity for implicit conduction. lisCles fills a Cles from the parameter block and
 * translates the method word through methode; dimensionneSysteme configures the solver it is
 * handed, and conductiviteImplicite works on the fields of one element. No state is kept between
 * calls: results go into the returned Cles, the solver or the k* field.
 */
#include "solveurs/EnthalpieP1.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "solveurs/SolveurMultiChamp.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace EnthalpieP1 {

// The comparison is exact and case-sensitive: "supg" or a misspelt word selects Galerkin without a
// message.
Methode methode(const std::string& m)
{
  return m == "SUPG"          ? Methode::SUPG
         : m == "SUPG_TC"     ? Methode::SUPG_TC
         : m == "SUPG_PECLET" ? Methode::SUPG_PECLET
         : m == "DCS"         ? Methode::DCS
                              : Methode::Galerkin;
}

Cles lisCles(ManagerDeFichier* b)
{
  Cles c;
  const bool maitre = estProcesseurMaitre();
  const bool parle = maitre && modeVerbeux;
  if (b->existeCle("Implicite")) {
    b->lireCleFormatee(c.theta, "Implicite");
    if (parle) std::printf(" \nMethode.Implicite est egal a : %g\n", c.theta);
  } else if (parle) {
    std::printf(" \nImplicite Garde sa valeur a : %g\n", c.theta);
  }
  if (b->existeCle("Methode.Galerkin"))
    b->lireCleFormatee(c.galerkin, "Methode.Galerkin");
  else if (parle)
    std::printf(" Galerkin Garde sa valeur a : %g\n", c.galerkin);
  if (b->existeCle("Upwind"))
    b->lireCleFormatee(c.upwind, "Upwind");
  else if (parle)
    std::printf(" Upwind garde sa valeur a : %g\n", c.upwind);
  if (b->existeCle("Methode")) b->lireCleFormatee(c.methode, "Methode");
  // Derived outside the test so that choix agrees with methode when the key is absent too: the
  // default word "SUPG" gives Methode::SUPG.
  c.choix = methode(c.methode);
  if (parle) std::printf(" Type de Methode : %s\n", c.methode.c_str());
  if (b->existeCle("CondSplit")) {
    b->lireCleFormatee(c.condSplit, "CondSplit");
    if (parle) std::printf(" CondSplit est egal a : %g\n", c.condSplit);
  } else if (maitre) {
    std::printf(" CondSplit Garde sa valeur a : %g\n", c.condSplit);
  }
  if (b->existeCle("TransportDecouple")) b->lireCleFormatee(c.transportDecouple, "TransportDecouple");
  return c;
}

void dimensionneSysteme(SolveurMultiChamp& s, int d, int n, int p, const std::string& nom)
{
  if (d < 1 || d > 3 || n != d + 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : elements P1 seulement, pas %d noeuds en dimension %d\n",
                         nom.c_str(), n, d);
  const int un[] = {1};
  s.setChamps(1, un);
  s.setSymetrique(0);
  s.setBlockSize(1);
  s.setTaille(n, n);
  s.setEntite(0);
  s.setResolution(4, -1);
  s.alloue_a_b_loc();
  // One option 0 per parameter field; a negative p counts as 0 and gives an empty list.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(p, 0)), 0);
  s.setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());
}

void conductiviteImplicite(const SimplexChamp& kappa, SimplexChamp& kstar, double condSplit, const std::string& nom)
{
  if (kappa.getNbNoeuds() != kstar.getNbNoeuds()) {
    std::fprintf(stderr, "Kappa et Kstar ne sont pas du même type !");
    ErreurFatale("\nErreur : %s : Kappa (champ parametre 0) a %d noeuds et Kstar (champ parametre 11) %d\n",
                 nom.c_str(), kappa.getNbNoeuds(), kstar.getNbNoeuds());
  }
  // The kinds of both sets are checked by their first reads.
  TablesP1::valeurNoeud(kappa, 0, 0, nom);
  TablesP1::valeurNoeud(kstar, 0, 0, nom);
  // static_cast checks nothing at run time, so the two reads above must stay ahead of it.
  const auto& k = static_cast<const SimplexChampDefaut&>(kappa);
  auto& ks = static_cast<SimplexChampDefaut&>(kstar);
  for (int i = 0; i < kappa.getNbNoeuds(); ++i) {
    double& v = ks.getValeursNoeud(i)[0];
    // Only a condSplit of exactly 1 keeps the larger value: k* = 3 and k = 2 leave 3, while
    // condSplit = 0.5 stores 2. v is a reference, so k* is overwritten in place.
    v = condSplit == 1.0 ? std::max(v, k.getValeursNoeud(i)[0]) : k.getValeursNoeud(i)[0];
  }
}

}  // namespace EnthalpieP1
