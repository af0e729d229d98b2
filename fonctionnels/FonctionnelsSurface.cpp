#include "fonctionnels/FonctionnelsSurface.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

namespace nuv {

namespace {

// The dimension is the mesh's: every process meets the test before its
// first element.
void exigeDimension(const char* classe, int dimension)
{
  if (dimension != 2 && dimension != 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Fonction non implementée: dans %s (maillage de dimension %d, 2 ou 3 attendue)\n",
                         classe, dimension);
}

// A face simplex or a volume element of the mesh's dimension.
void exigeForme(const char* classe, const Simplex& s)
{
  const int n = s.getNbNoeuds(), d = s.getDimension();
  if ((d != 2 && d != 3) || (n != d && n != d + 1))
    ErreurFatale("Erreur : Fonction non implementée: dans %s (%d noeuds en dimension %d)\n", classe, n, d);
}

// Values at the nodes read (node 0 serves every node of a one-node set).
void exigeNoeuds(const char* classe, const SimplexChampDefaut& v, int noeuds, int composantes)
{
  if (v.donneNbNoeudsStockes() != 1 && v.donneNbNoeudsStockes() < noeuds)
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds d'un champ parametre qui en a %d\n", classe, noeuds,
                 v.donneNbNoeudsStockes());
  if (v.donneTailleBloc() < composantes)
    ErreurFatale("Erreur : le fonctionnel %s attend un champ parametre a %d composantes, il en a %d\n", classe,
                 composantes, v.donneTailleBloc());
}

}  // namespace

void SsfGradientSurface::debutBoucle(int dimension) { exigeDimension(nomClasse, dimension); }

void SsfGradientSurface::calcule()
{
  exigeForme(nomClasse, *simplex);
  if (noyau.dimension() == 0) noyau.fixeDimension(simplex->getDimension());
  const SimplexChampDefaut& v = parametre(0);
  const int n = simplex->getNbNoeuds(), d = noyau.dimension();
  exigeNoeuds(nomClasse, v, n == d ? n : n - 1, 1);
  noyau.gradientSurface(*simplex, v, &solution(0, v.donneTailleBloc() * d));
}

void SsfDivergenceSurface::debutBoucle(int dimension) { exigeDimension(nomClasse, dimension); }

void SsfDivergenceSurface::calcule()
{
  exigeForme(nomClasse, *simplex);
  const Simplex& s = *simplex;
  const int d = s.getDimension(), n = s.getNbNoeuds();
  const SimplexChampDefaut& v = parametre(0);
  exigeNoeuds(nomClasse, v, d, d);
  const double* v0 = v.getValeursNoeud(0);
  const double* x0 = s.donneNoeud(0);
  double div = 0.0;
  if (d == 2) {
    // One edge, x0 x1, for a triangle; none for a segment.
    const double* x1 = s.donneNoeud(1);
    for (int a = 0; a < 2; ++a) {
      const double e = x1[a] - x0[a];
      if (e == 0.0) continue;
      for (int k = 1; k <= n - 2; ++k) div += (v.getValeursNoeud(k)[a] - v0[a]) / e;
    }
  } else {
    // Both edges of the face x0 x1 x2, on a face simplex as on a
    // tetrahedron: W's rows 0 and 1 are the tangential gradients of the
    // barycentric coordinates of x1 and x2.
    noyau.calculeMatriceFace(s);
    for (int k = 0; k < 2; ++k) {
      const double* ligne = noyau.ligneMatrice(k);
      const double* vk = v.getValeursNoeud(k + 1);
      for (int a = 0; a < 3; ++a) div += (vk[a] - v0[a]) * ligne[a];
    }
  }
  solution(0).getValeursNoeud(0)[0] = div;
}

void enregistreSsfGradientSurface() { enregistreFonctionnel<SsfGradientSurface>(); }
void enregistreSsfDivergenceSurface() { enregistreFonctionnel<SsfDivergenceSurface>(); }

}  // namespace nuv
