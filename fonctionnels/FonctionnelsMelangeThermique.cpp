/*
 * Computes, element by element, mixed two-phase properties and iso-value crossings from the node
 * values of a scalar field. Each constructor reads optional keys and keeps the member default
 * where a key is absent. The mixing class reduces the field to one phase share, loads every
 * property, applies the chosen law through two averaging helpers and writes only once all results
 * are known. The interpolating class writes its flag before it leaves an uncrossed element, so its
 * other solutions change on crossed elements only. Neither calcule alters a member.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsMelangeThermique.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

double melangeArithmetique(double p, double q, double h) { return h * p + (1.0 - h) * q; }

// A term of zero weight is left out: a pure phase gives its own value even
// when the other phase's value is 0.
double melangeHarmonique(double p, double q, double h)
{
  // With p = 2, q = 6 and h = 0.5 the sum is 0.25 + 0.0833, which gives 3 where the arithmetic
  // mean gives 4.
  double inverse = 0.0;
  if (h != 0.0) inverse += h / p;
  if (h != 1.0) inverse += (1.0 - h) / q;
  return 1.0 / inverse;
}

double valeurMelange(const SimplexSolveurFonctionnel& f, const SimplexChampDefaut& jeu)
{
  if (jeu.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit une valeur d'un champ sans composante\n", f.donneNomClasse().c_str());
  return jeu.getValeursNoeud(0)[0];
}

} // namespace

SsfMelangeProprieteThermique::SsfMelangeProprieteThermique(ManagerDeFichier* bloc)
  : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("LoiMelange"))) bloc->lireCleFormatee(loiMelange, std::string("LoiMelange"));
}

void SsfMelangeProprieteThermique::calcule()
{
  const SimplexChampDefaut& phi = parametre(0);
  const int n = simplex->getNbNoeuds();
  double H = 0.0;
  if (phi.getNbNoeuds() == n && phi.donneTailleBloc() >= 1) {
    double positif = 0.0, total = 0.0;
    for (int i = 0; i < n; ++i) {
      const double v = phi.getValeursNoeud(i)[0];
      // |v| + v is 2v above zero and 0 below, so node values 3, -1 and 0 give 6 out of 8, a share
      // of 0.75.
      positif += std::fabs(v) + v;
      total += 2.0 * std::fabs(v);
    }
    // phi = 0 at every node: no positive part, phase 2.
    H = total > 0.0 ? positif / total : 0.0;
  }
  double p[9];
  // Slot 0 stays unused so that p[k] matches parameter k. All eight are read before the law is
  // tested, so each needs a component even under a law that writes nothing.
  for (int k = 1; k <= 8; ++k) p[k] = valeurMelange(*this, parametre(k));
  double s[4];
  if (loiMelange == 1.0) {
    s[0] = melangeArithmetique(p[1], p[2], H);
    // The mass share of phase 1 (the element measure cancels).
    const double Hm = s[0] != 0.0 ? H * p[1] / s[0] : H;
    // With densities 1000 and 1 and H = 0.5, the mixed density is 500.5 and Hm is 500 / 500.5 =
    // 0.999: the dense phase dominates these three properties.
    s[1] = melangeArithmetique(p[3], p[4], Hm);
    s[2] = melangeArithmetique(p[5], p[6], Hm);
    s[3] = melangeHarmonique(p[7], p[8], Hm);
  } else if (loiMelange == 2.0) {
    for (int k = 0; k < 4; ++k) s[k] = melangeHarmonique(p[2 * k + 1], p[2 * k + 2], H);
  } else if (loiMelange == 3.0) {
    for (int k = 0; k < 4; ++k) s[k] = melangeArithmetique(p[2 * k + 1], p[2 * k + 2], H);
  } else {
    return;
  }
  for (int k = 0; k < 4; ++k) solution(k).getValeursNoeud(0)[0] = s[k];
  solution(4).getValeursNoeud(0)[0] = s[1] * s[0];
}

SsfInterpoleSurChamp::SsfInterpoleSurChamp(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("NbChampSolution")))
    bloc->lireCleFormatee(nbChampSolution, std::string("NbChampSolution"));
  if (bloc->existeCle(std::string("NbChampParametre")))
    bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
  if (bloc->existeCle(std::string("ValeurChamp"))) bloc->lireCleFormatee(valeurChamp, std::string("ValeurChamp"));
}

void SsfInterpoleSurChamp::calcule()
{
  if (nbChampSolution != nbChampParametre) {
    std::printf("Probleme dans SsfInterpoleSurChamp!\n");
    return;
  }
  const SimplexChampDefaut& reference = parametre(0);
  const double V = valeurChamp;
  const int N = reference.getNbNoeuds();
  solution(0).getValeursNoeud(0)[0] = 0.0;
  if (reference.donneTailleBloc() < 1) return;
  int dessous = 0;
  // The test is strict: for V = 0, nodes at 0 and 1 count none below and are not crossed, while
  // nodes at 0 and -1 count one and are.
  for (int j = 0; j < N; ++j)
    if (V > reference.getValeursNoeud(j)[0]) ++dessous;
  if (dessous == 0 || dessous == N) return;
  solution(0).getValeursNoeud(0)[0] = 1.0;
  // Some but not all nodes lie below V here, so the reference has at least two nodes and node 1
  // exists.
  const double r0 = reference.getValeursNoeud(0)[0], r1 = reference.getValeursNoeud(1)[0];
  for (int j = 1; j < nbChampSolution; ++j) {
    const SimplexChampDefaut& champ = parametre(j);
    if (champ.donneTailleBloc() < 1) continue;
    const double v0 = champ.getValeursNoeud(0)[0], v1 = champ.getValeursNoeud(1)[0];
    // Along the edge from node 0 to node 1; a flat edge keeps node 0's value.
    const double pente = r1 != r0 ? (v1 - v0) / (r1 - r0) : 0.0;
    // With r0 = -1, r1 = 3, V = 0, v0 = 10 and v1 = 30, the slope is 5 and the result 5 * 1 + 10 =
    // 15.
    solution(j).getValeursNoeud(0)[0] = pente * (V - r0) + v0;
  }
}

} // namespace nuv
