#pragma once

// The pointwise items of welding: the cavity and filler-material indicator,
// the heat flux of a torch, the Marangoni and surface-tension forces of a
// free surface, and three metrics that refine the weld pool for remeshing.
// None reads a key; each reads its parameter views and writes its solution
// views in the order of the model's lists (I0, I1 ... and O0, O1 ... below),
// and keeps nothing from one entry to the next.
//
// d is the component count of one view (named per item); every other vector
// view must hold at least d components, a metric output d x d (a full
// tensor, row by row), every scalar view one value. A layout that breaks
// this stops the run in prepare with "Erreur :" naming the item. A zero
// length that would enter a result (a torch axis, a surface normal that the
// flux formula reads, a refinement or reference direction) stops the run at
// the entry that meets it, with "Erreur :" naming the item.

#include "modeles/particulaire/ItemSolveur.h"

#include <algorithm>
#include <initializer_list>

namespace nuv {

// The layout check every welding item makes before its sweep.
template <class D>
class ItemSoudage : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemSoudage() = default;

protected:
  // Parameters 0 to n - 1: d values at the positions of `vecteurs`, one
  // elsewhere.
  void exigeParametres(unsigned n, std::initializer_list<unsigned> vecteurs, unsigned d) const
  {
    // The last one first: too short a list is reported with the full count.
    this->entree(n - 1);
    for (unsigned k = 0; k < n; ++k) {
      const bool vecteur = std::find(vecteurs.begin(), vecteurs.end(), k) != vecteurs.end();
      this->exigeComposantes(this->entree(k), vecteur ? d : 1, "parametre", k);
    }
  }
};

// I0 point x (d), I1 level set phi, I2 point x0 of the torch axis (d), I3
// axis direction e (d), I4 activation flag, I5 radius R, I6 half-width
// delta. O0 := 1 when the distance from x to the axis is at most R,
// |phi| <= delta, phi <= 0 and the flag is exactly 1; else 0.
class ISFermolisCaviteAppMatiere : public ItemSoudage<ISFermolisCaviteAppMatiere>
{
public:
  static constexpr const char* nomClasse = "ISFermolisCaviteAppMatiere";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// I0 power P, I1 tangent of the cone's half-angle alpha, I2 source point x0
// (d), I3 axis direction e (d), I4 point x (d), I5 surface normal n (d), I6
// reach L, I7 radius R, I8 source type 1 to 7. O0 := the flux of the type
// at x when positive, else 0 (any other type gives 0). With r = x - x0:
// z = |r.e|/|e|, rho the distance to the axis, theta the angle between r
// and e (undefined at the source point, where every type that tests it
// gives 0), c_en and c_rn the cosines of e and of r with n.
//   1  disc       3P/(pi R^2) exp(-3 rho^2/R^2) |c_en| / 0.95 inside R and
//                 L; with P = 0 the same of unit power, inside the cone too
//   2  cone       P/(2 pi R^2) exp(-rho^2/(2R^2)) inside the cone and L
//   3  cone       Gaussian in theta/alpha over |r|^2, times |c_rn|
//   4  log cone   P ln(cos(theta/2)/cos(alpha/2)) / (pi |r|^2 (1-cos alpha)^2) 1e-6
//   5, 6          type 2 inside R too, times |c_rn| (5) or |c_en| (6), / 0.39347
//   7             type 1 with |c_rn| in place of |c_en|
class ISFermolisHeatFlux : public ItemSoudage<ISFermolisHeatFlux>
{
public:
  static constexpr const char* nomClasse = "ISFermolisHeatFlux";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// d from O0. I0 gradient g (d), I1 unit normal n (d), I2 Marangoni
// coefficient k_M, I3 and I4 two scalars s3, s4. O0 := k_M (g - (g.n) n),
// the Marangoni force; O1 := s3 s4 n, the surface-tension force. The normal
// is used as given.
class ISFermolisForcesMarangoniTensionSurface : public ItemSoudage<ISFermolisForcesMarangoniTensionSurface>
{
public:
  static constexpr const char* nomClasse = "ISFermolisForcesMarangoniTensionSurface";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// The metrics below are V diag(lambda) V^-1 in the frame of a direction a
// (d = 2 or 3): V's columns are a/|a|, then t, the normalised part of a
// fixed auxiliary vector f (unit) left by f - (a.f) a/|a| (orthogonal to a
// when |a| = 1, oblique otherwise), and in 3D their normalised cross
// product. The first value goes along a, the others across.

// d from I0. I0 refinement direction a (d), I1 value along a m_a, I2 value
// across m_t, I3 background m_0, I4 second coordinate b of the point, I5
// point X (d), I6 pool centre X0 (d), I7 and I8 inner and outer semi-axes
// V1, V2 for b, I9 and I10 inner and outer semi-axes A1, A2 along the pool,
// I11 minimum radius r_min, I12 reference direction D (d). O0 the metric,
// O1 s := max(|X - X0|, r_min) times the angle between D and X - X0 (0 at
// the centre). Outside the outer ellipse (s/A2)^2 + (b/V2)^2 = 1: m_0 I;
// inside the inner one: m_a along a, m_t across; between them, values
// interpolated from the inner to the background ones along the ray from
// the centre, bounded by [m_0, m_a] and [m_0, m_t]. No metric is written
// when d is not 2 or 3.
class ISFermolisMetriqueEllipsoide : public ItemSoudage<ISFermolisMetriqueEllipsoide>
{
public:
  static constexpr const char* nomClasse = "ISFermolisMetriqueEllipsoide";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// d from I0. I0 refinement direction a (d), I1 value along a m_a, I2 value
// across m_t, I3 background m_0, I4 level set phi, I5 half-width w, I6 band
// factor g. O0: inside the band |phi| < g w, m_a along a and m_t across,
// linear from them at |phi| = w to m_0 at |phi| = g w; m_0 I elsewhere. No
// metric is written when d is not 2 or 3.
class ISFermolisMetriqueLS : public ItemSoudage<ISFermolisMetriqueLS>
{
public:
  static constexpr const char* nomClasse = "ISFermolisMetriqueLS";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// I0 driving value v, I1 and I2 bounds l, u, I3 and I4 sizes h1, h2. O0
// (1, 4 or 9 components: a k x k tensor) := m I with m = 1/h1 up to
// l + 1e-6, 1/h2 from u - 1e-6, and a quarter sine between them.
class ISFermolisMetriqueChamp : public ItemSoudage<ISFermolisMetriqueChamp>
{
public:
  static constexpr const char* nomClasse = "ISFermolisMetriqueChamp";
  using ItemSoudage::ItemSoudage;
  void prepare() override;
  void calcule() override;
};

// The six prototypes, in catalogue order.
void enregistreItemsSoudage();

} // namespace nuv
