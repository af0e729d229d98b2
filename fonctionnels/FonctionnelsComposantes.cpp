/*
 * These element functionals copy or select values that the parameter sets already hold, apart from
 * the last class, which interpolates them at quadrature points. Constructors read the field counts
 * from the data block, and calcule then works on the value sets of the current element. Component
 * and node counts are checked against the sets before the values they cover are touched. Only the
 * quadrature functional keeps something from one element to the next: its rule.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsComposantes.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

[[noreturn]] void nombreDeChampsDifferent() { ErreurFatale("Probleme dans le nombre de champs parametres\n"); }

} // namespace

SsfAffecteComposante::SsfAffecteComposante(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
  nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 1);
}

void SsfAffecteComposante::calcule()
{
  // The component count of the solution decides how many parameter sets are read, so the count
  // from the block has to match it exactly. With N = 3, parameter sets 0, 1 and 2 fill components
  // 0, 1 and 2 at each node.
  SimplexChampDefaut& s = solution(0);
  const int N = s.getNbComposantes(), M = s.getNbNoeuds();
  if (N != nbChampParametre) nombreDeChampsDifferent();
  exigeNoeuds(s, M, N, nomClasse, "solution", 0);
  for (int i = 0; i < N; ++i) {
    const SimplexChampDefaut& p = parametre(i);
    exigeNoeuds(p, M, 1, nomClasse, "parametre", i);
    for (int j = 0; j < M; ++j) s.getValeursNoeud(j)[i] = p.getValeursNoeud(j)[0];
  }
}

SsfAffecteComposanteInverse::SsfAffecteComposanteInverse(ManagerDeFichier* bloc)
  : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
  nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 1);
}

void SsfAffecteComposanteInverse::calcule()
{
  // Mirror image of SsfAffecteComposante::calcule: here the parameter's component count fixes how
  // many solution sets are written.
  const SimplexChampDefaut& p = parametre(0);
  const int N = p.getNbComposantes(), M = p.getNbNoeuds();
  if (N != nbChampSolution) nombreDeChampsDifferent();
  exigeNoeuds(p, M, N, nomClasse, "parametre", 0);
  for (int i = 0; i < N; ++i) {
    SimplexChampDefaut& s = solution(i);
    exigeNoeuds(s, M, 1, nomClasse, "solution", i);
    for (int j = 0; j < M; ++j) s.getValeursNoeud(j)[0] = p.getValeursNoeud(j)[i];
  }
}

void SsfMinEltP1::calcule()
{
  const SimplexChampDefaut& p = parametre(0);
  const int M = p.getNbNoeuds();
  // With one node or none, nothing remains once the last node is set aside, so the solution keeps
  // its values.
  if (M <= 1) return;
  SimplexChampDefaut& s = solution(0);
  exigeNoeuds(p, M, 1, nomClasse, "parametre", 0);
  exigeNoeuds(s, M - 1, 1, nomClasse, "solution", 0);
  // The last node is neither read nor written.
  double x = 1e20;
  // The start value also bounds the result, which never exceeds 1e20. Node values 3, 1, 2, 0 give
  // 1, because the final 0 is not looked at.
  for (int j = 0; j < M - 1; ++j) x = std::min(x, p.getValeursNoeud(j)[0]);
  for (int j = 0; j < M - 1; ++j) s.getValeursNoeud(j)[0] = x;
}

SsfPointIntegration::SsfPointIntegration(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 1);
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
  ordre = lireEntierCle(*bloc, "Ordre", 2);
}

void SsfPointIntegration::calcule()
{
  if (ordre < 0 || ordre > 4) {
    std::printf("Erreur : ordre doit être compris entre 0 et 4 \n");
    return;
  }
  const int d = simplex->getDimension();
  // The degree does not change after construction, so a change of dimension is the only reason to
  // build the rule again. The unique_ptr frees the previous rule on reset.
  if (!regle || regle->donneDimension() != d) {
    const int genre = genreStandard;
    regle.reset(IntegSimplex::creeIntegSimplex(d, &ordre, &genre));
    if (!regle)
      ErreurFatale("Erreur : SsfPointIntegration : pas de regle d'integration d'ordre %d en dimension %d\n", ordre, d);
  }
  const int Q = regle->donneNbPoints();
  // Every pair is checked before any is written.
  for (int i = 0; i < nbChampSolution; ++i) {
    const int n = parametre(i).getNbComposantes();
    if (solution(i).getNbComposantes() != Q * n) {
      std::printf(" Probleme le nombre de composantes du champ parametre ne correspond pas a celui du champ solution "
                  "\n");
      return;
    }
  }
  for (int i = 0; i < nbChampSolution; ++i) {
    const SimplexChampDefaut& p = parametre(i);
    const int n = p.getNbComposantes();
    SimplexChampDefaut& s = solution(i, Q * n);
    exigeNoeuds(p, 1, n, nomClasse, "parametre", i);
    // The n values of point q start at offset q * n. With n = 2 and Q = 3, point 1 fills entries 2
    // and 3 of the six.
    for (int q = 0; q < Q; ++q) p.combinaison(regle->donnePoint(q), s.getValeursNoeud(0) + q * n);
  }
}

} // namespace nuv
