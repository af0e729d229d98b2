/*
 * Blends pairs of fields by a fraction, and derives a temperature-like ramp fraction and a few
 * density-like products from first values. SsfMelange2Champs takes its field counts and law from
 * optional keys, checks that the counts form pairs, reduces a node fraction to one element value,
 * then passes the fraction through loi at each solution entry before blending. The other two
 * classes have no keys: they copy their inputs into locals, then write their solutions. No calcule
 * changes a member, so nothing carries over from one element to the next.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsMelanges.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {
namespace ssfMelanges {

template <class T>
void lireSiPresente(ManagerDeFichier& bloc, const char* cle, T& valeur)
{
  // An absent key leaves valeur as it was, which is how the member defaults survive.
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(valeur, std::string(cle));
}

double premiere(const SimplexChampDefaut& jeu) { return jeu.getValeursNoeud(0)[0]; }

// A or B of a pair is read at every node and component of the solution it
// mixes into (an element set gives its one value at every node).
void exigeForme(const SimplexChampDefaut& jeu, const SimplexChampDefaut& solution, const char* classe, int position)
{
  // One stored node is accepted whatever the solution's node count; otherwise there must be at
  // least as many as the solution has. Extra components are allowed and ignored.
  const int stockes = jeu.donneNbNoeudsStockes();
  if (jeu.donneTailleBloc() < solution.getNbComposantes() || (stockes != 1 && stockes < solution.getNbNoeuds()))
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds de %d composantes du champ parametre %d, qui a %d noeuds "
                 "de %d composantes\n", classe, solution.getNbNoeuds(), solution.getNbComposantes(), position, stockes,
                 jeu.donneTailleBloc());
}

} // namespace ssfMelanges
} // namespace

SsfMelange2Champs::SsfMelange2Champs(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  ssfMelanges::lireSiPresente(*bloc, "NbChampSolution", nbChampSolution);
  ssfMelanges::lireSiPresente(*bloc, "NbChampParametre", nbChampParametre);
  ssfMelanges::lireSiPresente(*bloc, "LoiMelange", loiMelange);
  ssfMelanges::lireSiPresente(*bloc, "ParamLoiMelange", paramLoiMelange);
  ssfMelanges::lireSiPresente(*bloc, "ValeurP0SiP1Nul", valeurP0SiP1Nul);
}

double SsfMelange2Champs::loi(double loi, double e, double g)
{
  // At g = 0.25 this law gives 0.0625 * 2.5 = 0.156 and the next one 0.0625 * 3.25 = 0.203.
  if (loi == 1.0) return g * g * (3.0 - 2.0 * g);
  if (loi == 2.0) return g * g * (4.0 * (1.0 - g) * (1.0 - g) + 1.0);
  if (loi == 3.0) {
    // A ramp of zero width is a step, whose middle still maps to itself
    // rather than to 0 / 0.
    const double ecart = std::fabs(g - 0.5) + e;
    // The factor e + 0.5 equals ecart at g = 0 and g = 1, so the ends land exactly on 0 and 1.
    // With e = 0.001, g = 0.6 already gives about 0.996.
    return ecart == 0.0 ? 0.5 : 0.5 * (1.0 + 2.0 * (e + 0.5) * (g - 0.5) / ecart);
  }
  return g;
}

void SsfMelange2Champs::calcule()
{
  const int S = nbChampSolution, P = nbChampParametre;
  // m is the number of fields mixed into each solution, parameter 0 being set apart: S = 2 and P =
  // 5 give 2. The S > 0 test comes first to avoid a modulo by zero, and an uneven split gives 0,
  // which is refused below.
  const int m = S > 0 && (P - 1) % S == 0 ? (P - 1) / S : 0;
  if (m != 2) {
    std::printf("Probleme dans SsfMelange2Champs!\n");
    return;
  }
  const int n = simplex->getNbNoeuds();
  const SimplexChampDefaut& fraction = parametre(0);
  const int noeudsFraction = fraction.getNbNoeuds();
  // The element fraction of a node fraction: the share of its positive
  // values in the sum of their absolute values.
  double fractionElement = 0.0;
  if (noeudsFraction == n) {
    double numerateur = 0.0, denominateur = 0.0;
    for (int k = 0; k < n; ++k) {
      const double phi = fraction.getValeursNoeud(k)[0];
      numerateur += std::fabs(phi) + phi;
      denominateur += 2.0 * std::fabs(phi);
    }
    // The threshold avoids dividing by a vanishing sum. The substitute is a fraction like any
    // other: it still goes through the mixing law below.
    fractionElement = denominateur < 1e-9 ? valeurP0SiP1Nul : numerateur / denominateur;
  }
  for (int i = 0; i < S; ++i) {
    const SimplexChampDefaut& A = parametre(1 + 2 * i);
    const SimplexChampDefaut& B = parametre(2 + 2 * i);
    SimplexChampDefaut& s = solution(i);
    ssfMelanges::exigeForme(A, s, nomClasse, 1 + 2 * i);
    ssfMelanges::exigeForme(B, s, nomClasse, 2 + 2 * i);
    for (int k = 0; k < s.getNbNoeuds(); ++k)
      for (int c = 0; c < s.getNbComposantes(); ++c) {
        double g = 0.0;
        // Matching node counts use the fraction node by node; this is tested first, so the element
        // fraction serves only a solution whose node count differs from the element's.
        if (noeudsFraction == s.getNbNoeuds()) {
          g = fraction.getValeursNoeud(k)[0];
        } else if (noeudsFraction == n) {
          g = fractionElement;
        } else {
          std::printf("Pas implemente dans SsfMelange2Champs!\n");
        }
        g = loi(loiMelange, paramLoiMelange, g);
        s.getValeursNoeud(k)[c] = g * A.getValeursNoeud(k)[c] + (1.0 - g) * B.getValeursNoeud(k)[c];
      }
  }
}

void SsfAlpha::calcule()
{
  const double T = ssfMelanges::premiere(parametre(0)), precedente = ssfMelanges::premiere(parametre(1));
  const double pas = ssfMelanges::premiere(parametre(2));
  const double basse = ssfMelanges::premiere(parametre(3)), haute = ssfMelanges::premiere(parametre(4));
  double a = 0.0, r = 0.0;
  // Written as a negation so that a NaN T also lands here, with fraction and rate both 0. T equal
  // to haute goes on to the ramp, where the fraction is 0 but the rate can be non-zero.
  if (!(T <= haute)) {
    a = 0.0;
  } else if (T < basse) {
    a = 1.0;
  } else {
    // Only the rate divides by the step: out of the range any step gives
    // the fraction and a rate of 0.
    verifiePasDeTemps(pas, nomClasse, 2);
    a = (haute - T) / (haute - basse);
    // This is the slope of the ramp times the change of T per unit step. For a ramp from 1400 to
    // 1500, T = 1450, a previous 1460 and a step of 2, a is 0.5 and r is -0.01 * -5 = 0.05.
    r = (-1.0 / (haute - basse)) * ((T - precedente) / pas);
  }
  solution(0).getValeursNoeud(0)[0] = a;
  solution(1).getValeursNoeud(0)[0] = 1.0 - a;
  solution(2).getValeursNoeud(0)[0] = r;
}

void SsfCalculRhoSolide::calcule()
{
  const double f = ssfMelanges::premiere(parametre(0));
  const double p1 = ssfMelanges::premiere(parametre(1)), p2 = ssfMelanges::premiere(parametre(2));
  const double p3 = ssfMelanges::premiere(parametre(3)), p4 = ssfMelanges::premiere(parametre(4));
  solution(0).getValeursNoeud(0)[0] = (1.0 - f) * p2 + f * p1;
  // p1 - p2 is the derivative of the mix above with respect to f, here scaled by p3: p1 = 7, p2 =
  // 5 and p3 = 2 give 4, whatever f is.
  solution(1).getValeursNoeud(0)[0] = -(p2 - p1) * p3;
  solution(2).getValeursNoeud(0)[0] = p1 * p3 * p4;
}

} // namespace nuv
