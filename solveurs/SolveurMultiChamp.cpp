/*
 * Places blocks and vectors computed field by field into element arrays ordered node by node.
 * setChamps turns the component counts into offsets, and the add operations use them with
 * blockSize, nbLignes and nbColonnes to find each target. The matrix operations all end in
 * ajouteBloc, which picks an unrolled loop for common component counts. Values are added, never
 * assigned, so the target has to be initialised beforehand.
 */
#include "solveurs/SolveurMultiChamp.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// The trailing parentheses zero both arrays, so the counts and offsets read as 0 until setChamps
// is called.
SolveurMultiChamp::SolveurMultiChamp() : nbChamps(2), composantes(new int[2]()), decalages(new int[3]()) {}

SolveurMultiChamp::SolveurMultiChamp(int nombre, const int* nbComposantes)
{
  setChamps(nombre, nbComposantes);
}

SolveurMultiChamp::~SolveurMultiChamp()
{
  delete[] composantes;
  delete[] decalages;
}

// Counts {3, 1} give the offsets {0, 3, 4}, the last being the total per node. The old arrays are
// freed before nbComposantes is read, so it must not point into this object's own composantes. A
// negative count gives no field and the single offset 0.
void SolveurMultiChamp::setChamps(int nombre, const int* nbComposantes)
{
  delete[] composantes;
  delete[] decalages;
  nbChamps = std::max(nombre, 0);
  composantes = new int[nbChamps];
  decalages = new int[nbChamps + 1];
  decalages[0] = 0;
  for (int f = 0; f < nbChamps; ++f) {
    composantes[f] = nbComposantes[f];
    decalages[f + 1] = decalages[f] + nbComposantes[f];
  }
}

int SolveurMultiChamp::set_parametres(Simplex*, int, SimplexChamp**, TabCL*)
{
  std::printf("set_parametres n'est pas implemente!!!\n");
  return 0;
}

void SolveurMultiChamp::calcul_a_loc()
{
  std::printf("calcul_a_loc n'est pas implemente!!!\n");
}

void SolveurMultiChamp::calcul_b_loc()
{
  std::printf("calcul_b_loc n'est pas implemente!!!\n");
}

int SolveurMultiChamp::calcul_b_loc_neumann()
{
  std::printf("calcul_b_loc_neumann n'est pas implemente!!!\n");
  return 0;
}

namespace {

// The two separate passes of ajouteBloc (see there). CL and CC are the
// component counts when known at compile time (0: take cl and cc): the
// innermost loops then unroll, which matters as they run for every element.
template <int CL, int CC>
void ajoutePasses(int nr, int nc, long bs, int cl_, int cc_, int ol, int oc, const double* bloc, double* cible,
                  bool transpose)
{
  // A non-zero template argument wins over the run-time count, so the two have to agree;
  // ajouteBloc checks this before choosing an instance.
  const int cl = CL > 0 ? CL : cl_;
  const int cc = CC > 0 ? CC : cc_;
  const long bs2 = bs * bs;
  const long largeur = static_cast<long>(nc) * cc;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      // Node blocks are stored whole, one after another: with nc = 3 and bs = 4, block (1, 2)
      // starts at (1 * 3 + 2) * 16 = 80, and the field offsets then move inside it.
      double* direct = cible + (static_cast<long>(i) * nc + j) * bs2 + ol * bs + oc;
      // The source is one dense matrix instead, so moving down a component row skips largeur
      // values, the width over all nodes.
      const double* ligne = bloc + static_cast<long>(i) * cl * largeur + static_cast<long>(j) * cc;
      for (int k = 0; k < cl; ++k)
        for (int l = 0; l < cc; ++l) direct[k * bs + l] += ligne[k * largeur + l];
    }
  if (!transpose) return;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      // The block row is now j but the stride is still nc, so transposing relies on equal row and
      // column node counts.
      double* transpose_ = cible + (static_cast<long>(j) * nc + i) * bs2 + oc * bs + ol;
      const double* ligne = bloc + static_cast<long>(i) * cl * largeur + static_cast<long>(j) * cc;
      for (int k = 0; k < cl; ++k)
        for (int l = 0; l < cc; ++l) transpose_[l * bs + k] += ligne[k * largeur + l];
    }
}

} // namespace

// Rows of field `fl`, columns of field `fc`: value (i*c[fl]+k, j*c[fc]+l)
// goes to node block (i, j) at row o[fl]+k, column o[fc]+l, and with
// `transpose` also to node block (j, i) at row o[fc]+l, column o[fl]+k.
void SolveurMultiChamp::ajouteBloc(int fl, int fc, const double* bloc, double* cible, int transpose) const
{
  const int nr = nbLignes;
  const int nc = nbColonnes;
  const long bs = blockSize;
  const long bs2 = bs * bs;
  const int cl = composantes[fl];
  const int cc = composantes[fc];
  const int ol = decalages[fl];
  const int oc = decalages[fc];
  const long largeur = static_cast<long>(nc) * cc;
  if (fl != fc || !transpose) {
    // Direct and transposed places never meet: each pass adds every value
    // once. Velocity (3 or 2 components) and pressure or scalar (1) blocks
    // take the unrolled passes.
    const bool aussi = transpose != 0;
    if (cl == 3 && cc == 3) return ajoutePasses<3, 3>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 3 && cc == 1) return ajoutePasses<3, 1>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 2 && cc == 2) return ajoutePasses<2, 2>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 2 && cc == 1) return ajoutePasses<2, 1>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 1 && cc == 3) return ajoutePasses<1, 3>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 1 && cc == 2) return ajoutePasses<1, 2>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    if (cl == 1 && cc == 1) return ajoutePasses<1, 1>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
    return ajoutePasses<0, 0>(nr, nc, bs, cl, cc, ol, oc, bloc, cible, aussi);
  }
  // Same field with transpose: both places lie in the same field block. A value with i = j and k =
  // l is added twice at one place, so 5 contributes 10.
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      double* direct = cible + (static_cast<long>(i) * nc + j) * bs2;
      double* transpose_ = cible + (static_cast<long>(j) * nc + i) * bs2;
      for (int k = 0; k < cl; ++k) {
        const double* ligne = bloc + (static_cast<long>(i) * cl + k) * largeur + static_cast<long>(j) * cc;
        for (int l = 0; l < cc; ++l) {
          const double v = ligne[l];
          direct[(ol + k) * bs + oc + l] += v;
          if (transpose) transpose_[(oc + l) * bs + ol + k] += v;
        }
      }
    }
}

// After an exchange the rows of bloc are read as those of the field passed as g, so its shape has
// to match that order.
void SolveurMultiChamp::ajoute_bloc_a_loc(int f, int g, const double* bloc, int transpose, int echange)
{
  if (echange) std::swap(f, g);
  ajouteBloc(f, g, bloc, a_loc, transpose);
}

void SolveurMultiChamp::ajoute_bloc_a(int f, int g, const double* bloc, double* cible, int transpose)
{
  ajouteBloc(g, f, bloc, cible, transpose);
}

void SolveurMultiChamp::ajoute_bloc_b_loc(int f, const double* vecteur)
{
  ajoute_bloc_b(f, vecteur, b_loc);
}

// With counts {3, 1} and a block size of 4, the field 1 value of node 2 goes to 2 * 4 + 3 = 11.
void SolveurMultiChamp::ajoute_bloc_b(int f, const double* vecteur, double* cible)
{
  const int c = composantes[f];
  const int o = decalages[f];
  for (int i = 0; i < nbLignes; ++i)
    for (int k = 0; k < c; ++k) cible[static_cast<long>(i) * blockSize + o + k] += vecteur[i * c + k];
}
