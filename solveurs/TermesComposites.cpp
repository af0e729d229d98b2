/*
 * Adds a pressure imposed on a boundary face to the velocity rows of one sub-model's right-hand
 * side. TablesFace::prepare supplies the rule and shape values beforehand; the assembly then walks
 * the face nodes and integrates each shape function with them. Unsuitable sizes, missing
 * conditions or a zero weight leave b_loc unchanged.
 */
#include "solveurs/TermesComposites.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurLocal.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"

#include <algorithm>
#include <array>

namespace TermesComposites {

TablesFace::TablesFace() = default;
TablesFace::~TablesFace() = default;

void TablesFace::prepare(int d, const std::string& nom)
{
  // Cleared first so that a repeated call with d < 2 leaves no table of an earlier dimension.
  regle.reset();
  phi.clear();
  if (d < 2) return;
  regle = TablesP1::regle(d - 1, 2, nom);
  phi.assign(static_cast<std::size_t>(d * regle->donneNbPoints()), 0.0);
  TablesP1::valeursBase(d, *regle, phi.data());
}

int nbSecondsMembres(SolveurLocal& couplage)
{
  if (couplage.donneNbBlocs() <= 0 || !couplage.donneBlocSecondMembre(0) || !couplage.donneIndicesBlocs()) return 0;
  int plus = -1;
  // Each block has two indices; the pairs (0, 0), (0, 1), (1, 1) have maximum 1 and so give 2
  // right-hand sides.
  for (int k = 0; k < 2 * couplage.donneNbBlocs(); ++k) plus = std::max(plus, couplage.donneIndicesBlocs()[k]);
  return plus + 1;
}

void ajoutePressionSousModele(Simplex& entree, TabCL* conditions, int d, int bs, int decalage, int inconnues,
                              const nuv::IntegSimplex& regleFace, const double* phi, double poids, double* b_loc)
{
  if (inconnues != d + 1 || decalage < 0 || decalage + inconnues > bs || !conditions || poids == 0.0) return;
  // The outward normal is asked only once a node imposes a pressure: a row
  // without one adds nothing, whatever it knows of its element.
  std::array<double, 3> normale{};
  bool normaleConnue = false;
  const int n = entree.getNbNoeuds(), np = regleFace.donneNbPoints();
  const int pression = decalage + d;
  for (int j = 0; j < n - 1 && j < conditions->donneNombre(); ++j) {
    ConditionLimite* cl = *conditions->donneCL(j);
    if (!cl || cl->nbComp() <= pression || cl->get_est_cl(pression) != 2) continue;
    if (!normaleConnue) {
      TermesFace::normaleSortante(entree, normale.data());
      normaleConnue = true;
    }
    const double p = cl->get_valeurs()[pression];
    double moyenne = 0.0;
    for (int q = 0; q < np; ++q) moyenne += regleFace.donnePoids(q) * phi[j * np + q];
    // The minus sign makes a positive pressure push against the outward normal: p = 2, normal (0,
    // 1), poids 1 and moyenne 0.5 add -1 to the second velocity row.
    for (int l = 0; l < d; ++l)
      if (cl->get_est_cl(decalage + l) == 0) b_loc[j * bs + decalage + l] += -poids * p * normale[l] * moyenne;
  }
}

}  // namespace TermesComposites
