/*
 * Builds a small matrix from the first nodes of a simplex and multiplies value differences by it
 * to get derivatives along the surface. The matrix is state kept in the object: each
 * calculeMatrice call overwrites it, and deriveeSurface and ligneMatrice read whatever was
 * computed last. gradientSurface runs the whole chain, fixing the dimension if needed, computing
 * the matrix, then filling one axis at a time.
 */
#include "champs/simplex/GradientSurface.h"

#include "champs/simplex/SimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>

namespace nuv {

GradientSurface::GradientSurface(const char* nomClasse, int dimension) : nom(nomClasse)
{
  // With 0, d stays unset until gradientSurface takes it from its first simplex; calling
  // calculeMatrice before that is refused, since no simplex dimension matches.
  if (dimension != 0) fixeDimension(dimension);
}

void GradientSurface::fixeDimension(int dimension)
{
  if (dimension != 2 && dimension != 3)
    ErreurFatale("Erreur : Fonction non implementée: dans %s (dimension %d, 2 ou 3 attendue)\n", nom.c_str(),
                 dimension);
  // W must be resized along with d, because the matrix methods write into it by index without
  // checking its size.
  d = dimension;
  W.assign(static_cast<std::size_t>(d * d), 0.0);
}

void GradientSurface::refuseForme(const Simplex& s) const
{
  ErreurFatale("Erreur : Fonction non implementée: dans %s (%d noeuds en dimension %d)\n", nom.c_str(),
               s.getNbNoeuds(), s.getDimension());
}

void GradientSurface::calculeMatrice(const Simplex& s)
{
  const int n = s.getNbNoeuds(), dim = s.getDimension();
  if (dim != d || (n != d && n != d + 1)) refuseForme(s);
  if (n == d)
    calculeMatriceFace(s);
  else if (d == 2)
    calculeMatriceTriangle(s);
  else
    calculeMatriceTetraedre(s);
}

void GradientSurface::calculeMatriceFace(const Simplex& face)
{
  if (face.getDimension() != d || face.getNbNoeuds() < d) refuseForme(face);
  // Both shapes read the first d nodes alone.
  if (d == 2)
    calculeMatriceTriangle(face);
  else
    calculeMatriceTetraedre(face);
}

void GradientSurface::calculeMatriceTriangle(const Simplex& s)
{
  const double* x0 = s.donneNoeud(0);
  const double* x1 = s.donneNoeud(1);
  std::fill(W.begin(), W.end(), 0.0);
  for (int i = 0; i < 2; ++i) {
    const double e = x1[i] - x0[i];
    W[static_cast<std::size_t>(i * 2)] = e != 0.0 ? 1.0 / e : 0.0;
  }
}

// For e1 = (2,0,0) and e2 = (0,1,0), n = (0,0,2) and det = 4. Row 0 is e2 x n / 4 = (0.5,0,0):
// moving 2 along the first axis raises the coordinate of x1 by 1.
void GradientSurface::calculeMatriceTetraedre(const Simplex& s)
{
  const double* x0 = s.donneNoeud(0);
  const double* x1 = s.donneNoeud(1);
  const double* x2 = s.donneNoeud(2);
  const double e1[3] = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
  const double e2[3] = {x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  // M = [e1 e2 n] by columns; its inverse by cofactors (rows of W are the
  // cross products of M's columns over det M = |n|^2), with no allocation.
  const double det = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (det == 0.0) {
    std::fill(W.begin(), W.end(), 0.0);
    return;
  }
  const double* colonnes[3] = {e1, e2, n};
  for (int r = 0; r < 3; ++r) {
    // The cyclic order (r + 1, r + 2) gives each cofactor row its right sign.
    const double* a = colonnes[(r + 1) % 3];
    const double* b = colonnes[(r + 2) % 3];
    W[static_cast<std::size_t>(r * 3 + 0)] = (a[1] * b[2] - a[2] * b[1]) / det;
    W[static_cast<std::size_t>(r * 3 + 1)] = (a[2] * b[0] - a[0] * b[2]) / det;
    W[static_cast<std::size_t>(r * 3 + 2)] = (a[0] * b[1] - a[1] * b[0]) / det;
  }
}

void GradientSurface::deriveeSurface(const Simplex& s, const SimplexChampDefaut& valeurs, int a, double* sortie) const
{
  const int n = s.getNbNoeuds();
  // Both accepted shapes give K = d - 1, the number of edges leaving node 0 on the face.
  const int K = n == d ? n - 1 : n - 2;
  const int C = valeurs.donneTailleBloc();
  const double* v0 = valeurs.getValeursNoeud(0);
  for (int c = 0; c < C; ++c) {
    double D = 0.0;
    for (int k = 1; k <= K; ++k)
      D += (valeurs.getValeursNoeud(k)[c] - v0[c]) * W[static_cast<std::size_t>((k - 1) * d + a)];
    sortie[c * d + a] = D;
  }
}

SimplexChampDefaut* GradientSurface::gradientSurface(const Simplex& s, const SimplexChampDefaut& valeurs,
                                                     SimplexChampDefaut* resultat)
{
  if (d == 0) fixeDimension(s.getDimension());
  calculeMatrice(s);
  const int C = valeurs.donneTailleBloc();
  if (resultat == nullptr) {
    resultat = creeSimplexChamp(0, C * d, 1);
    if (resultat == nullptr)
      ErreurFatale("Erreur : %s : pas de valeurs P0 de %d composantes pour le gradient\n", nom.c_str(), C * d);
  }
  // A larger result is accepted, and its values beyond C * d are left untouched.
  if (resultat->donneTailleBloc() < C * d)
    ErreurFatale("Erreur : %s ecrit %d composantes dans un champ solution qui en a %d\n", nom.c_str(), C * d,
                 resultat->donneTailleBloc());
  for (int a = 0; a < d; ++a) deriveeSurface(s, valeurs, a, resultat->getValeursNoeud(0));
  return resultat;
}

}  // namespace nuv
