/*
 * Most functionals here hand the work to the element calculus of the parameter field, passing the
 * solution set as the destination, and then check the returned pointer. Shape checks come first,
 * so that an unsuitable field stops the run with the name of the functional. The divergence, the
 * copy and the node-to-element transfer write the solution themselves, limiting each copy to the
 * components that the solution holds. The last two classes also read their field counts from the
 * data block.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsDerivees.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace nuv {

namespace {

// The element calculus gives no result for a set it cannot derive (a P1 set
// whose component count is neither 1 nor d, for instance): the run stops
// rather than leave the solution as it was.
void exigeResultat(const SimplexChampDefaut* resultat, const char* classe, const SimplexChampDefaut& parametre)
{
  // A null pointer is how the calculus reports that it computed nothing, so each caller passes its
  // result through here before relying on it.
  if (resultat == nullptr)
    ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver un champ parametre de degre %d a %d composantes\n",
                 classe, parametre.getDegre(), parametre.donneTailleBloc());
}

// Derivatives of a vector field (d components) or, for epsilon, of a scalar.
void exigeVecteur(const SimplexChampDefaut& parametre, int d, bool scalaireAdmis, const char* classe)
{
  // A scalar has one component, so in one dimension it passes as a vector too; scalaireAdmis
  // matters for d of 2 or 3.
  const int n = parametre.donneTailleBloc();
  if (n != d && !(scalaireAdmis && n == 1))
    ErreurFatale("Erreur : le fonctionnel %s attend un champ parametre a %d composantes%s, il en a %d\n", classe, d,
                 scalaireAdmis ? " ou scalaire" : "", n);
}

} // namespace

void SsfEpsilon::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  const int d = simplex->getDimension();
  exigeVecteur(u, d, true, nomClasse);
  // The requested size follows the parameter: in 3D a vector asks for 3 * 3 = 9 entries and a
  // scalar for 3 * 1 = 3.
  exigeResultat(u.epsilon(simplex, &solution(0, d * u.donneTailleBloc())), nomClasse, u);
}

void SsfVorticite::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  const int d = simplex->getDimension();
  // Scalars are refused because an antisymmetric part needs a square d x d gradient.
  exigeVecteur(u, d, false, nomClasse);
  exigeResultat(u.partieAntisymetrique(simplex, &solution(0, d * d)), nomClasse, u);
}

void SsfGradient::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  exigeResultat(u.gradient(simplex, &solution(0, u.donneTailleBloc() * simplex->getDimension()), nullptr), nomClasse,
                u);
}

void SsfDivergence::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  // With no destination given, the result comes back as a separate object that this method owns
  // and frees. It must be tested for null before its size or values are read.
  const std::unique_ptr<SimplexChampDefaut> divergence(u.divergence(simplex, nullptr));
  exigeResultat(divergence.get(), nomClasse, u);
  // Every node of the solution takes the divergence's values.
  SimplexChampDefaut& s = solution(0);
  const int m = divergence->donneTailleBloc();
  // The solution may hold fewer components than the divergence, in which case only the leading
  // ones are copied. Holding more would make the copy below read past the result, so that ends the
  // run.
  if (s.donneTailleBloc() > m)
    ErreurFatale("Erreur : le fonctionnel %s ecrit %d composantes dans un champ solution qui en a %d\n", nomClasse, m,
                 s.donneTailleBloc());
  const double* valeurs = divergence->getValeursNoeud(0);
  for (int v = 0; v < s.donneNbNoeudsStockes(); ++v)
    std::copy(valeurs, valeurs + s.donneTailleBloc(), s.getValeursNoeud(v));
}

void SsfIntegre::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  exigeResultat(u.integrale(simplex, &solution(0)), nomClasse, u);
}

void SsfVolume::calcule() { solution(0).getValeursNoeud(0)[0] = simplex->calculMesure(nullptr); }

SsfTest::SsfTest(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
}

void SsfTest::calcule()
{
  for (int k = 0; k < nbChampParametre; ++k) {
    const SimplexChampDefaut& p = parametre(k);
    SimplexChampDefaut& s = solution(k);
    // The copy length is the solution's component count, so the parameter must hold at least that
    // many. Extra parameter components are left out: a set of 3 copied into a set of 2 gives its
    // first two.
    if (s.donneTailleBloc() > p.donneTailleBloc())
      ErreurFatale("Erreur : le fonctionnel %s copie %d composantes du champ parametre %d dans le champ solution %d, "
                   "qui en a %d\n", nomClasse, p.donneTailleBloc(), k, k, s.donneTailleBloc());
    const double* valeurs = p.getValeursNoeud(0);
    for (int v = 0; v < s.donneNbNoeudsStockes(); ++v)
      std::copy(valeurs, valeurs + s.donneTailleBloc(), s.getValeursNoeud(v));
  }
}

SsfP1P0::SsfP1P0(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 1);
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
  // The default is set before the key is looked up, so a block without "Methode" passes the check
  // below.
  methode = "moy";
  if (bloc->existeCle(std::string("Methode"))) bloc->lireCleFormatee(methode, std::string("Methode"));
  // The same block on every process: all of them stop.
  if (methode != "moy" && methode != "min")
    ErreurFatalePartagee(estProcesseurRacine(), "Erreur : methode '%s' non implementee dans SsfP1P0\n",
                         methode.c_str());
}

void SsfP1P0::calcule()
{
  if (nbChampParametre != nbChampSolution) {
    std::printf("Probleme dans SsfP1P0 : Le nombre ce champs solutions doit etre le meme que le nombre de champs "
                "parametres!\n");
    return;
  }
  // The placeholder node of an appended boundary face sits far out.
  const int n = simplex->getNbNoeuds();
  // The absolute value makes a far node count on either side of the origin.
  const bool sansDernier = std::fabs(simplex->donneNoeud(n - 1)[0]) > 1.0e9;
  for (int k = 0; k < nbChampSolution; ++k) {
    const SimplexChampDefaut& p = parametre(k);
    SimplexChampDefaut& s = solution(k);
    const int cp = p.getNbComposantes(), cs = s.getNbComposantes();
    if (cp != cs)
      std::printf(" Probleme le nombre de composantes du champ parametre %d ne correspond pas a celui du champ "
                  "solution %d\n Solution[i]->nbComp() %d Parametre[i]->nbComp() %d\n", k, k, cs, cp);
    // A one-node (element) parameter has no placeholder node to leave out.
    const int noeuds = p.donneNbNoeudsStockes() - (sansDernier && p.donneNbNoeudsStockes() > 1 ? 1 : 0);
    // With a placeholder node present only the first stored node is written, whatever the
    // solution's node count.
    const int ecrits = sansDernier ? 1 : s.donneNbNoeudsStockes();
    // Only the components both sets hold are written.
    for (int c = 0; c < std::min(p.donneTailleBloc(), s.donneTailleBloc()); ++c) {
      // Starting from the largest double lets the first ordinary node value take over as minimum.
      // Sum and minimum are gathered in one pass and the method picks one afterwards. Node values
      // 2, 4, 6 and a placeholder 99 give noeuds = 3, hence a mean of 12 / 3 = 4 or a minimum of
      // 2.
      double somme = 0.0, minimum = std::numeric_limits<double>::max();
      for (int v = 0; v < noeuds; ++v) {
        const double x = p.getValeursNoeud(v)[c];
        somme += x;
        if (x < minimum) minimum = x;
      }
      const double valeur = methode == "min" ? minimum : somme / noeuds;
      for (int v = 0; v < ecrits; ++v) s.getValeursNoeud(v)[c] = valeur;
    }
  }
}

} // namespace nuv
