#include "solveurs/TermesFace.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace TermesFace {

namespace {

ConditionLimite* conditionNoeud(TabCL* conditions, int i)
{
  if (!conditions || i >= conditions->donneNombre()) return nullptr;
  return *conditions->donneCL(i);
}

// Integral of phi_i over the face divided by its measure.
double moyenneBase(const nuv::IntegSimplex& regle, const double* phi, int i)
{
  const int np = regle.donneNbPoints();
  double s = 0.0;
  for (int q = 0; q < np; ++q) s += regle.donnePoids(q) * phi[i * np + q];
  return s;
}

}  // namespace

void normaleSortante(Simplex& entree, double* normale)
{
  const int d = entree.getDimension(), n = entree.getNbNoeuds();
  // The side the domain lies on is known only from the opposite vertex: a
  // row whose last node is the mesh's marker (its coordinates the largest
  // finite double, or not finite) would orient the normal by the marker's
  // coordinates alone, inward on half the faces.
  const double* sommet = entree.donneNoeud(n - 1);
  for (int k = 0; k < d; ++k)
    if (!std::isfinite(sommet[k]) || std::fabs(sommet[k]) >= std::numeric_limits<double>::max())
      ErreurFatale("Erreur : terme de face : l'entree de frontiere n'a pas le sommet oppose de son element, le cote "
                   "exterieur de la face est inconnu\n");
  entree.calculNormales(nullptr);
  const double* nu = entree.getNormaleFace(n - 1);
  // The opposite vertex lies inside: the outward normal points away from it.
  const double* face = entree.donneNoeud(0);
  double sens = 0.0;
  for (int k = 0; k < d; ++k) sens += nu[k] * (sommet[k] - face[k]);
  const double signe = sens > 0.0 ? -1.0 : 1.0;
  for (int k = 0; k < d; ++k) normale[k] = signe * nu[k];
}

void ajoutePressionImposee(Simplex& entree, TabCL* conditions, int d, int bs, const nuv::IntegSimplex& regleFace,
                           const double* phi, bool basesLocales, double* b_loc, int drapeau)
{
  // bs is d + 1 for the velocity-pressure elements, d + 2 with a transported
  // scalar: at most 5.
  std::array<double, 8> normale{}, locale{}, bloc{};
  if (bs > static_cast<int>(locale.size()))
    ErreurFatale("Erreur : terme de pression sur une face : %d inconnues par noeud (au plus %d)\n", bs,
                 static_cast<int>(locale.size()));
  // The normal is asked for only when a node carries a pressure.
  bool orientee = false;
  const int n = entree.getNbNoeuds();
  for (int i = 0; i < n - 1; ++i) {
    ConditionLimite* cl = conditionNoeud(conditions, i);
    // Only a condition that carries the pressure component can impose one.
    if (!cl || cl->nbComp() <= d || cl->get_est_cl(d) == 0) continue;
    if (drapeau != 0 && cl->get_est_cl(d) != drapeau) continue;
    if (!orientee) {
      normaleSortante(entree, normale.data());
      orientee = true;
    }
    const double p0 = cl->get_valeurs()[d];
    // The basis acts on the node's whole block (bs x bs, rows the local
    // axes); one of another size is not applied, as in the conditions.
    const double* R = basesLocales && cl->nbComp() == bs ? cl->getBase() : nullptr;
    const bool avecBase = R && R[0] != baseAbsente;
    for (int j = 0; j < bs; ++j) {
      locale[j] = j < d ? normale[j] : 0.0;
      if (avecBase) {
        locale[j] = 0.0;
        for (int k = 0; k < d; ++k) locale[j] += R[j * bs + k] * normale[k];
      }
    }
    const double poids = -p0 * moyenneBase(regleFace, phi, i);
    double* b = b_loc + i * bs;
    for (int j = 0; j < d; ++j)
      if (cl->get_est_cl(j) == 0) b[j] += poids * locale[j];
    if (avecBase) {
      // Back to the global axes: the flags and the normal were local.
      for (int j = 0; j < bs; ++j) {
        bloc[j] = 0.0;
        for (int k = 0; k < bs; ++k) bloc[j] += R[k * bs + j] * b[k];
      }
      std::copy_n(bloc.begin(), bs, b);
    }
  }
}

void ajouteTraction(Simplex& entree, TabCL* conditions, int d, int bs, const nuv::IntegSimplex& regleFace,
                    const double* phi, double* b_loc)
{
  // Only the face measure is used, whatever side the face's own normal
  // points to: an entry without its opposite vertex does as well.
  const int n = entree.getNbNoeuds(), np = regleFace.donneNbPoints();
  entree.calculNormales(nullptr);
  const double* nu = entree.getNormaleFace(n - 1);
  double longueur = 0.0;
  for (int k = 0; k < d; ++k) longueur += nu[k] * nu[k];
  longueur = std::sqrt(longueur);
  for (int j = 0; j < n - 1; ++j) {
    ConditionLimite* cl = conditionNoeud(conditions, j);
    if (!cl) continue;
    const int composantes = std::min(cl->nbComp(), std::min(d + 1, bs));
    for (int k = 0; k < composantes; ++k) {
      if (cl->get_est_cl(k) != 0) continue;
      const double t = cl->get_valeurs()[k];
      for (int l = 0; l < n - 1; ++l) {
        double s = 0.0;
        for (int q = 0; q < np; ++q) s += regleFace.donnePoids(q) * t * phi[j * np + q] * phi[l * np + q];
        b_loc[l * bs + k] += longueur * s;
      }
    }
  }
}

}  // namespace TermesFace
