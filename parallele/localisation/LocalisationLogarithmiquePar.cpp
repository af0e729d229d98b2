/*
 * Extends the box tree locator across processes. The constructor builds the local tree, then
 * exchanges root boxes in one collective call, and Distance later answers from that gathered copy
 * by rank. LocaliseTous takes candidate rows from the tree, drops the excluded ones, appends the
 * others to the caller's list with distance and cosine, then picks the nearest entry of that list.
 * It loads each candidate into the simplex inherited from the base, so two calls must not overlap
 * on one object.
 */
#include <petscsys.h>

#include "parallele/localisation/LocalisationLogarithmiquePar.h"

#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/localisation/Arbre.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "utilitaires/Messages.h"

#include <cfloat>
#include <cmath>

namespace lot {

template <int d>
LocalisationLogarithmiquePar<d, Boite<d>>::LocalisationLogarithmiquePar(const KvPartitionnement::MaillageT* m,
                                                                        const std::string& region, int tailleMax,
                                                                        double t)
    : Base(m, region, tailleMax, t)
{
  // The base has already built the tree at this point; the context is needed from here on, for the
  // process count and the communicator.
  if (!contexteParallele) ErreurFatale("Erreur : la localisation parallele demande le contexte parallele\n");
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<double> envoi(2 * d), reception(static_cast<std::size_t>(2 * d) * P);
  std::copy(this->englobant->ci.begin(), this->englobant->ci.end(), envoi.begin());
  std::copy(this->englobant->cs.begin(), this->englobant->cs.end(), envoi.begin() + d);
  // Every process sends the same 2d doubles: the receive size is known on
  // both sides.
  MPI_Allgather(envoi.data(), 2 * d, MPI_DOUBLE, reception.data(), 2 * d, MPI_DOUBLE,
                contexteParallele->donneCommunicateur());
  boites.resize(P);
  for (int q = 0; q < P; ++q) {
    // Blocks arrive in rank order, ci before cs: with d = 3, rank 2 starts at double 12, its ci at
    // 12 to 14 and its cs at 15 to 17.
    const double* b = reception.data() + static_cast<std::size_t>(2 * d) * q;
    std::copy(b, b + d, boites[q].ci.begin());
    std::copy(b + d, b + 2 * d, boites[q].cs.begin());
  }
}

template <int d>
LocalisationLogarithmiquePar<d, Boite<d>>::~LocalisationLogarithmiquePar() = default;

template <int d>
double LocalisationLogarithmiquePar<d, Boite<d>>::Distance(const double* point, int rang)
{
  if (rang < 0 || rang >= static_cast<int>(boites.size())) return DBL_MAX;
  return boites[rang].distanceMin(point);
}

template <int d>
std::size_t LocalisationLogarithmiquePar<d, Boite<d>>::LocaliseTous(const double* p, double, double exclue,
                                                                    double rayon, const void*,
                                                                    const double* parRangee, const double* parNoeud,
                                                                    ListeFacesProches& liste)
{
  const KvPartitionnement::MaillageT& m = *this->maillage;
  std::vector<int> K;
  this->racine->dansBoule(p, rayon, K);
  const int nbSommetsFace = m.donneNbSommets() - 1;
  for (int k : K) {
    // Exact comparison, made before the geometry is loaded so that an excluded row costs no
    // distance computation.
    if (parRangee && parRangee[k] == exclue) continue;
    m.remplitSimplex(k, this->simplex.get());
    double a = 0.0;
    const double D = this->simplex->distanceSigneeFace(p, &a, nullptr);
    if (parNoeud) {
      // A face whose every vertex carries -1 is skipped; values are read at
      // local node numbers, so a ghost reads this process's copy.
      const KvPartitionnement::PairOO<int, int>* sommets = m.donneSommetsElement(k);
      // Hides the parameter of the same name until the end of this block. One vertex with another
      // value clears it: -1, -1, 0 keeps the face.
      bool exclue = true;
      for (int j = 0; j < nbSommetsFace && exclue; ++j) {
        const int local = m.numeroLocalNoeud(sommets[j].numero, sommets[j].proc);
        if (local < 0)
          ErreurFatale("Erreur : LocaliseTous : le sommet <%d %d> de la ligne %d n'est pas un noeud du maillage\n",
                       sommets[j].numero, sommets[j].proc, k);
        exclue = parNoeud[local] == -1.0;
      }
      if (exclue) continue;
    }
    // D is not compared with rayon: the tree selects by box, so a listed face may itself lie
    // farther away.
    liste.push_back(FaceProche{k, D, a});
  }

  // The nearest entry of the whole list, earlier entries included; the
  // running choices hold list positions in place of rows.
  ChoixFace interieur{-1, -DBL_MAX, 0.0}, exterieur{-1, DBL_MAX, 0.0};
  for (std::size_t position = 0; position < liste.size(); ++position) {
    const FaceProche& f = liste[position];
    // A distance of 0 counts as outside. Against the starting ±DBL_MAX the ratio is about 1, so
    // the first finite distance on each side is taken.
    ChoixFace& b = f.distance < 0.0 ? interieur : exterieur;
    const double r = ecartRelatif(f.distance, b.distance);
    // With -0.5 held, -0.3 gives 0.2 / 0.8 = 0.25 and replaces it; near-equal distances are
    // settled by the larger cosine.
    if (r > 1e-10 || (std::fabs(r) < 1e-10 && f.cosinus > b.cosinus))
      b = ChoixFace{static_cast<int>(position), f.distance, f.cosinus};
  }
  const ChoixFace choix = choixFinal(interieur, exterieur);
  // Without a choice, as for an empty list, the size is one past the last position: compare before
  // indexing.
  return choix.ligne < 0 ? liste.size() : static_cast<std::size_t>(choix.ligne);
}

// The members are defined in this source, so another dimension needs its own instantiation here to
// link.
template class LocalisationLogarithmiquePar<1, Boite<1>>;
template class LocalisationLogarithmiquePar<2, Boite<2>>;
template class LocalisationLogarithmiquePar<3, Boite<3>>;

} // namespace lot
