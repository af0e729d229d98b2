/*
 * One element value is built as a running product: the first parameter's first value, then the
 * nodal mean of each further parameter. The last node is dropped from the means when its
 * coordinate marks it as a placeholder. The result is written in one go at the end, so a run
 * stopped by a set without components leaves the solution untouched.
 */
#include "fonctionnels/FonctionnelsEnthalpie.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

SsfCalculEnthalpie::SsfCalculEnthalpie(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("NbChampSolution")))
    bloc->lireCleFormatee(nbChampSolution, std::string("NbChampSolution"));
  if (bloc->existeCle(std::string("NbChampParametre")))
    bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
}

void SsfCalculEnthalpie::calcule()
{
  if ((nbChampParametre != 3 && nbChampParametre != 4) || nbChampSolution != 1) {
    std::printf("Probleme dans SsfCalculEnthalpie : le nombre de champs parametres doit etre 3 ou 4 et le nombre de "
                "champs solutions doit etre 1 !\n");
    return;
  }
  const int n = simplex->getNbNoeuds();
  // A boundary-face row ends with the mesh's marker: its largest-double
  // coordinates (or a large negative value) carry no node.
  const double marque = n > 0 ? simplex->donneNoeud(n - 1)[0] : 0.0;
  // The largest double is itself finite, so isfinite alone would let it through; the comparison
  // with DBL_MAX catches it.
  const bool sansDernier = n > 0 && (marque < -1e9 || !std::isfinite(marque) || std::fabs(marque) >= DBL_MAX);
  const SimplexChampDefaut& P0 = parametre(0);
  if (P0.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit une valeur d'un champ sans composante\n", nomClasse);
  double produit = P0.getValeursNoeud(0)[0];
  for (int k = 1; k < nbChampParametre; ++k) {
    const SimplexChampDefaut& P = parametre(k);
    if (P.donneTailleBloc() < 1)
      ErreurFatale("Erreur : le fonctionnel %s lit une valeur d'un champ sans composante\n", nomClasse);
    int m = P.getNbNoeuds();
    // A set of one node is its own mean, marker or not.
    if (sansDernier && m > 1) --m;
    double somme = 0.0;
    for (int i = 0; i < m; ++i) somme += P.getValeursNoeud(i)[0];
    // Each mean divides by its own set's count. With P0 = 2 and a second set of 1, 3 and a marker
    // value, the factor is 4 / 2 = 2 and the product becomes 4.
    produit *= somme / m;
  }
  solution(0).getValeursNoeud(0)[0] = produit;
}

} // namespace nuv
