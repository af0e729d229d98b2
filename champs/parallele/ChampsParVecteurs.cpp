// Derived quantities of the parallel vector fields: the element gradient, the
// norm of the symmetric gradient and the nodal norm of a nodal vector, and
// unit vectors of an element vector.

#include "champs/parallele/ChampsPar.h"

#include "champs/parallele/DerivesChampsPar.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <memory>

using KvPartitionnement::MaillageT;

namespace {

// The element sets of the loops below, made once and refilled per element.
struct OutilsElement
{
  std::unique_ptr<Simplex> simplex;
  std::unique_ptr<SimplexChampDefaut> sommets;   // the vertex values
  std::unique_ptr<SimplexChampDefaut> gradient;  // d x c values
  std::unique_ptr<SimplexChampDefaut> derivee;   // c values, one axis
};

OutilsElement outilsElement(const MaillageT& m, int c, const char* operation, const char* nom)
{
  const int d = m.donneDimension();
  OutilsElement o;
  o.simplex.reset(m.creeSimplex());
  o.sommets.reset(creeSimplexChamp(1, c, m.donneNbSommets()));
  o.gradient.reset(creeSimplexChamp(0, c * d, 1));
  o.derivee.reset(creeSimplexChamp(0, c, 1));
  if (!o.simplex || !o.sommets || !o.gradient || !o.derivee)
    ErreurFatale("Erreur : %s : pas d'element de %d sommets en dimension %d pour le champ %s\n", operation,
                 m.donneNbSommets(), d, nom);
  return o;
}

} // namespace

// Gradient and EpsilonBarre are defined for a vector of d components: the
// element gradient is d x d. Every process holds the same count, so all stop
// together before the ghost update.
template <>
Champ_Par* P1_Vecteur_Par::grad(Champ_Par* cible)
{
  const MaillageT& m = derivesPar::maillage(*this, "grad");
  const int d = m.donneDimension();
  if (nbComposantes != d)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : grad : le champ %s a %d composantes en dimension %d\n",
                         nom.c_str(), nbComposantes, d);
  miseAJourRecouvrement();
  std::unique_ptr<Champ_Par> nouvelle;
  if (!cible) {
    nouvelle.reset(new P0_Tenseur_Par(partitionnement, "Gradient", 0));
    cible = nouvelle.get();
  }
  const int nl = m.nbElementsLocaux();
  derivesPar::verifieCible(*cible, "grad", nl, 1, d * d);
  OutilsElement o = outilsElement(m, d, "grad", nom.c_str());
  const int nc = cible->getNbComposantes();
  // Appended boundary faces have no volume: only the true elements.
  for (int i = 0; i < nl; ++i) {
    m.remplitSimplex(i, o.simplex.get());
    extraitSimplexChamp(i, o.sommets.get());
    if (!o.sommets->gradient(o.simplex.get(), o.gradient.get(), o.derivee.get()))
      ErreurFatale("Erreur : grad : pas de gradient sur l'element %d du champ %s\n", i, nom.c_str());
    const double* g = o.gradient->getValeursNoeud(0);
    double* b = cible->donneValeurs(i);
    for (int k = 0; k < nc; ++k) b[k] = g[k];
  }
  nouvelle.release();
  return cible;
}

template <>
Champ_Par* P1_Vecteur_Par::EpsilonBarre()
{
  const MaillageT& m = derivesPar::maillage(*this, "EpsilonBarre");
  const int d = m.donneDimension();
  if (nbComposantes != d)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : EpsilonBarre : le champ %s a %d composantes en dimension %d\n", nom.c_str(),
                         nbComposantes, d);
  miseAJourRecouvrement();
  auto* cible = new P0_Scalaire_Par(partitionnement, "EpsilonBarre", 0);
  OutilsElement o = outilsElement(m, nbComposantes, "EpsilonBarre", nom.c_str());
  std::unique_ptr<SimplexChampDefaut> resultat(creeSimplexChamp(0, 1, 1));
  // The appended boundary faces keep 0, as in the gradient.
  for (int i = 0; i < m.nbElementsLocaux(); ++i) {
    m.remplitSimplex(i, o.simplex.get());
    extraitSimplexChamp(i, o.sommets.get());
    if (!o.sommets->normeEpsilon(o.simplex.get(), resultat.get(), o.gradient.get(), o.derivee.get()))
      ErreurFatale("Erreur : EpsilonBarre : pas de gradient sur l'element %d du champ %s\n", i, nom.c_str());
    *cible->getAdresseValeur(i, 0) = resultat->getValeursNoeud(0)[0];
  }
  return cible;
}

template <>
Champ_Par* P1_Vecteur_Par::norme(Champ_Par* source, Champ_Par* cible)
{
  return derivesPar::normeParBloc(*this, source, cible, "P1_Scalaire_Par", 1.0);
}

template <>
int P0_Vecteur_Par::normalise()
{
  verifieDimensionne("normalise");
  // Own elements and appended faces; a zero vector stays as it is, a NaN
  // norm spreads to every component.
  for (int i = indiceDebut; i < indiceFin; ++i) {
    double somme = 0.0;
    for (int j = 0; j < nbComposantes; ++j) somme += getValeur(i, j) * getValeur(i, j);
    const double n = std::sqrt(somme);
    if (n == 0.0) continue;
    for (int j = 0; j < nbComposantes; ++j) *getAdresseValeur(i, j) /= n;
  }
  return 0;
}
