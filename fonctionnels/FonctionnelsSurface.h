#pragma once

// Element functionals that differentiate element values along the surface
// spanned by the first d nodes of the element (d the dimension): a face
// simplex itself (a segment in 2D, a triangle in 3D) or the face x0 ...
// x(d-1) of a volume element, whose last node takes no part.
//
//   SsfGradientSurface    parameter 0 (C components) -> solution 0, a P0 set
//                         of C d values: the derivative of component c
//                         along axis a at c d + a. In 3D the tangential
//                         gradient (v1 - v0) grad lambda1 + (v2 - v0) grad
//                         lambda2 of the face; in 2D ((v1 - v0) / e_x, 0),
//                         e = x1 - x0, and 0 when e_x = 0 (its component
//                         along e / |e| is the tangential derivative).
//   SsfDivergenceSurface  parameter 0 (d components) -> value 0 of node 0 of
//                         solution 0. In 3D the surface divergence
//                         sum_a sum_k (v_k+1 - v_0)_a W[k][a] over the two
//                         face edges (W the inverse of [e1 e2 e1 x e2]); in
//                         2D sum_a (v1 - v0)_a / e_a over the components
//                         with e_a != 0 for a triangle, 0 for a segment.
//
// The kernel (face matrices, gradient) is nuv::GradientSurface, which the
// surface-tension face solver shares. A mesh whose dimension is neither 2
// nor 3, or an element that is neither a face simplex nor a volume element
// of it, ends the run ("Erreur :", status 1).

#include "champs/simplex/GradientSurface.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

namespace nuv {

class SsfGradientSurface : public SimplexSolveurFonctionnelEnregistre<SsfGradientSurface>
{
public:
  static constexpr const char* nomClasse = "SsfGradientSurface";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfGradientSurface() = default;
  explicit SsfGradientSurface(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc) {}
  // The dimension fixed from the start.
  explicit SsfGradientSurface(int dimension) : noyau(nomClasse, dimension) {}

  void debutBoucle(int dimension) override;
  void calcule() override;

  // The kernel's operations, for callers that use the object directly.
  SimplexChampDefaut* gradientSurface(Simplex& s, const SimplexChampDefaut& valeurs, SimplexChampDefaut* resultat)
  {
    return noyau.gradientSurface(s, valeurs, resultat);
  }
  void calculeMatriceFace(const Simplex& face) { noyau.calculeMatriceFace(face); }
  const double* ligneMatrice(int j) const { return noyau.ligneMatrice(j); }

private:
  GradientSurface noyau{nomClasse};
};

class SsfDivergenceSurface : public SimplexSolveurFonctionnelEnregistre<SsfDivergenceSurface>
{
public:
  static constexpr const char* nomClasse = "SsfDivergenceSurface";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;

  void debutBoucle(int dimension) override;
  void calcule() override;

private:
  // The 3D face matrix, a scratch refilled for every element.
  GradientSurface noyau{nomClasse, 3};
};

// The prototypes, in catalogue order.
void enregistreSsfGradientSurface();
void enregistreSsfDivergenceSurface();

}  // namespace nuv
