/*
 * Adds element matrices and vectors to a renumbered system that stores 4x4 blocks of the lower
 * triangle only. Callers give node numbers from 0; these become new numbers from 1, then a block
 * position found by searching the row. A block that falls above the diagonal after renumbering is
 * transposed into its mirror, so the matrix is taken as symmetric. The public operations check the
 * association first, because the helpers use the target without testing it. The base form takes
 * 4x4 blocks by node, while the two velocity forms unpack a dense element matrix stored by
 * columns.
 */
#include "resolution/ALRenumeroteMaison.h"

#include "resolution/SLNuvRenumeroteMaison.h"
#include "utilitaires/Messages.h"

namespace NuvSystemeLineaire {

int ALRenumeroteMaison::associe(SystemeLineaire& s)
{
  // The cast gives null for any other kind of system. Only the address is kept, so the system must
  // outlive its use here.
  cible = dynamic_cast<SLNuvRenumeroteMaison*>(&s);
  if (!cible) ErreurFatale("Erreur : l'assembleur ALRenumeroteMaison ne s'associe qu'a un SLNuvRenumeroteMaison\n");
  return 0;
}

SLNuvRenumeroteMaison& ALRenumeroteMaison::systeme(const char* operation) const
{
  // An empty donnePletendu() means that the system is associated but not yet set up. Most callers
  // want just this check and ignore the returned reference.
  if (!cible || cible->donnePletendu().empty())
    ErreurFatale("Erreur : ALRenumeroteMaison::%s : l'assembleur n'est associe a aucun systeme mis en place\n",
                 operation);
  return *cible;
}

int ALRenumeroteMaison::nouveau(int v) const
{
  if (v < 0 || v >= cible->donneNumNoeuds())
    ErreurFatale("Erreur : ALRenumeroteMaison : noeud %d hors de 0..%d\n", v, cible->donneNumNoeuds() - 1);
  // v counts from 0, but the table is read from index 1 and gives new numbers from 1: node 0 reads
  // entry 1.
  return cible->donneNewnum()[v + 1];
}

int ALRenumeroteMaison::position(int R, int C) const
{
  // Backward from the diagonal: the row is short after the renumbering.
  const int* posDiag = cible->donnePosDiag();
  // Row R occupies positions posDiag[R - 2] + 1 to posDiag[R - 1], its diagonal last, and pc holds
  // columns from 0. If posDiag[1] = 2 and posDiag[2] = 5, row 3 is searched at 5, 4, 3. For R = 1
  // the lower limit is posDiag[-1], so donnePosDiag must return a pointer with an entry in front
  // of it.
  const int* pc = cible->donnePc().data();
  for (int p = posDiag[R - 1]; p > posDiag[R - 2]; --p)
    if (pc[p] + 1 == C) return p;
  ErreurFatale("Erreur : ALRenumeroteMaison : les noeuds de nouveaux numeros %d et %d ne sont couples par aucun "
               "element du maillage du systeme\n",
               R, C);
}

// Adds the block E, stored by rows with stride pas, at new row R and column C. With taille = 3 the
// fourth row and column of the stored block stay untouched.
void ALRenumeroteMaison::ajouteBloc(int R, int C, const double* E, int pas, int taille)
{
  std::vector<double>& hess = cible->donneHess();
  if (C <= R) {
    double* B = hess.data() + 16 * static_cast<std::ptrdiff_t>(position(R, C));
    for (int l = 0; l < taille; ++l)
      for (int m = 0; m < taille; ++m) B[4 * l + m] += E[pas * l + m];
  } else {
    // Stored at (C, R) and transposed: for l = 0, m = 2, the value E[2] is added to B[8], not to
    // B[2].
    double* B = hess.data() + 16 * static_cast<std::ptrdiff_t>(position(C, R));
    for (int l = 0; l < taille; ++l)
      for (int m = 0; m < taille; ++m) B[4 * m + l] += E[pas * l + m];
  }
}

double* ALRenumeroteMaison::secondMembre(int R) const { return cible->donneGrad().data() + 4 * static_cast<std::ptrdiff_t>(R - 1); }

namespace {

bool contient(int n, const int* noeuds, int v)
{
  for (int k = 0; k < n; ++k)
    if (noeuds[k] == v) return true;
  return false;
}

} // namespace

// The values hold one 16-value block per row-column pair, row by row: with 3 columns, i = 1 and j
// = 2 start at 16 * 5 = 80. A node equal to -1 is skipped, but its block still takes its place in
// the array.
int ALRenumeroteMaison::ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs)
{
  systeme("ajoute_a_loc");
  for (int i = 0; i < nbLignes; ++i) {
    if (lignes[i] == -1) continue;
    const int R = nouveau(lignes[i]);
    for (int j = 0; j < nbColonnes; ++j) {
      if (colonnes[j] == -1) continue;
      const int C = nouveau(colonnes[j]);
      // An upper block whose lower mirror is in the same call is that
      // mirror's transpose: adding both would count the pair twice.
      if (C > R && contient(nbLignes, lignes, colonnes[j]) && contient(nbColonnes, colonnes, lignes[i])) continue;
      ajouteBloc(R, C, valeurs + 16 * (static_cast<std::ptrdiff_t>(nbColonnes) * i + j), 4);
    }
  }
  return 0;
}

int ALRenumeroteMaison::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  return ajoute_a_loc(n, lignes, n, colonnes, valeurs);
}

// Four values per node; an entry of -1 is skipped and its four values are passed over.
int ALRenumeroteMaison::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  systeme("ajoute_b_loc");
  for (int j = 0; j < n; ++j) {
    if (noeuds[j] == -1) continue;
    double* b = secondMembre(nouveau(noeuds[j]));
    for (int a = 0; a < 4; ++a) b[a] += valeurs[4 * j + a];
  }
  return 0;
}

namespace {

// The first component number depends on the caller: set_matrice_diagonal_values counts from 0 to
// 3, get_matrice_diagonal_values from 1 to 4.
void verifieComposante(int c, int premiere, const char* operation)
{
  if (c < premiere || c > premiere + 3)
    ErreurFatale("Erreur : ALRenumeroteMaison::%s : composante %d hors de %d..%d\n", operation, c, premiere,
                 premiere + 3);
}

} // namespace

int ALRenumeroteMaison::set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                                    double* valeurs)
{
  SLNuvRenumeroteMaison& s = systeme("set_matrice_diagonal_values");
  for (int i = 0; i < nbNoeuds; ++i) {
    const int R = nouveau(noeuds[i]);
    for (int k = 0; k < nbComposantes; ++k) {
      verifieComposante(composantes[k], 0, "set_matrice_diagonal_values");
      // Overwrites rather than adds, with the same valeurs[k] for every node. A step of 5 follows
      // the diagonal of a 4x4 block: 0, 5, 10, 15.
      s.donneHess()[16 * static_cast<std::size_t>(s.donnePosDiag()[R - 1]) + 5 * composantes[k]] = valeurs[k];
    }
  }
  return 1;
}

int ALRenumeroteMaison::get_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                                    double* valeurs, int* positions)
{
  SLNuvRenumeroteMaison& s = systeme("get_matrice_diagonal_values");
  int suivant = 0;
  for (int i = 0; i < nbNoeuds; ++i) {
    const int R = nouveau(noeuds[i]);
    for (int k = 0; k < nbComposantes; ++k, ++suivant) {
      verifieComposante(composantes[k], 1, "get_matrice_diagonal_values");
      // The - 5 makes up for components counted from 1: with the diagonal block at 2, component 4
      // gives 32 + 20 - 5 = 47. Both output arrays need nbNoeuds * nbComposantes places, filled
      // node by node.
      const int q = 16 * s.donnePosDiag()[R - 1] + 5 * composantes[k] - 5;
      positions[suivant] = q;
      valeurs[suivant] = s.donneHess()[q];
    }
  }
  return 1;
}

int ALRenumeroteMaison::set_second_membre_value(double valeur, int n, int* noeuds)
{
  systeme("set_second_membre_value");
  for (int j = 0; j < n; ++j) {
    double* b = secondMembre(nouveau(noeuds[j]));
    for (int a = 0; a < 4; ++a) b[a] = valeur;
  }
  return 0;
}

// Positions are indices of single values, not of blocks, as returned by
// get_matrice_diagonal_values.
int ALRenumeroteMaison::set_matrice_values(int taille, int* positions, double* valeurs)
{
  for (int i = 0; i < taille; ++i) set_matrice_values(positions[i], valeurs[i]);
  return 1;
}

int ALRenumeroteMaison::set_matrice_values(int position, double valeur)
{
  std::vector<double>& hess = systeme("set_matrice_values").donneHess();
  if (position < 0 || static_cast<std::size_t>(position) >= hess.size())
    ErreurFatale("Erreur : ALRenumeroteMaison::set_matrice_values : position %d hors de la matrice (%zu valeurs)\n",
                 position, hess.size());
  hess[position] = valeur;
  return 1;
}

// --- Velocity and velocity-pressure forms --------------------------------------

int ALRenumeroteMaisonV::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  systeme("ajoute_a_loc_bloc");
  if (n != 3)
    ErreurFatale("Erreur : ALRenumeroteMaisonV : element de %d noeuds, la forme vitesse en demande 3\n", n);
  // The 9x9 element matrix is stored by columns, with three velocity components per node. Only its
  // lower triangle is read.
  const auto E = [&](int ligne, int colonne) { return valeurs[ligne + 9 * colonne]; };
  for (int i = 0; i < n; ++i) {
    const int R = nouveau(lignes[i]);
    double* D = cible->donneHess().data() + 16 * static_cast<std::ptrdiff_t>(position(R, R));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c <= r; ++c) D[4 * r + c] += E(3 * i + r, 3 * i + c);
    // The upper half is copied from the accumulated lower half, not added to. The fourth row and
    // column are left alone.
    D[1] = D[4];
    D[2] = D[8];
    D[6] = D[9];
    // Pairs with j < i are enough, since ajouteBloc transposes when the renumbering reverses their
    // order. This relies on lignes and colonnes listing the same nodes in the same order.
    for (int j = 0; j < i; ++j) {
      double F[16] = {};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) F[4 * r + c] = E(3 * i + r, 3 * j + c);
      ajouteBloc(R, nouveau(colonnes[j]), F, 4, 3);
    }
  }
  return 0;
}

int ALRenumeroteMaisonV::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  systeme("ajoute_b_loc");
  for (int j = 0; j < n; ++j) {
    double* b = secondMembre(nouveau(noeuds[j]));
    for (int a = 0; a < 3; ++a) b[a] += valeurs[3 * j + a];
  }
  return 0;
}

int ALRenumeroteMaisonVP::ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs)
{
  systeme("ajoute_a_loc_bloc");
  const int ordre = 4 * n;
  // All velocities come first, then one pressure per node. With n = 4, node 1 has its velocities
  // at 3, 4, 5 and its pressure at 12 + 1 = 13.
  const auto u = [&](int i, int r) { return r < 3 ? 3 * i + r : 3 * n + i; };
  const auto E = [&](int ligne, int colonne) { return valeurs[ligne + static_cast<std::ptrdiff_t>(ordre) * colonne]; };
  for (int i = 0; i < n; ++i) {
    const int R = nouveau(lignes[i]);
    double* D = cible->donneHess().data() + 16 * static_cast<std::ptrdiff_t>(position(R, R));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c <= r; ++c) D[4 * r + c] += E(u(i, r), u(i, c));
    // Mirrors the whole 4x4 diagonal block, pressure included, after the lower half has received
    // this element.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < r; ++c) D[4 * c + r] = D[4 * r + c];
    for (int j = 0; j < i; ++j) {
      double F[16];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) F[4 * r + c] = E(u(i, r), u(j, c));
      ajouteBloc(R, nouveau(colonnes[j]), F, 4);
    }
  }
  return 0;
}

int ALRenumeroteMaisonVP::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  systeme("ajoute_b_loc");
  for (int j = 0; j < n; ++j) {
    double* b = secondMembre(nouveau(noeuds[j]));
    for (int a = 0; a < 3; ++a) b[a] += valeurs[3 * j + a];
    // Pressures follow the 3 * n velocity values: with n = 4, node 2 reads valeurs[14].
    b[3] += valeurs[3 * n + j];
  }
  return 0;
}

void enregistreAssembleursMaison()
{
  // Each name is paired with the factory of the class of the same name.
  enregistreAssembleurLocal("ALRenumeroteMaison", fabriqueAssembleurLocal<ALRenumeroteMaison>);
  enregistreAssembleurLocal("ALRenumeroteMaisonVP", fabriqueAssembleurLocal<ALRenumeroteMaisonVP>);
  enregistreAssembleurLocal("ALRenumeroteMaisonV", fabriqueAssembleurLocal<ALRenumeroteMaisonV>);
}

} // namespace NuvSystemeLineaire
