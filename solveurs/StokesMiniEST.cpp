/*
 * Assembles mini-element Stokes and steady Navier-Stokes blocks in which each space direction
 * carries its own scale factor. A template layer, placed over either test solver, takes the
 * factors from the diagonal of a tensor field and applies them to the viscous block, the pressure
 * couplings and the bubble block. The two concrete classes add parameter reading, names,
 * registration and their choice of velocity terms. The factors are element state: set_parametres
 * stores the field, calculGeometrieElement extracts the values, and only then can the block
 * methods use them.
 */
#include "solveurs/StokesMiniEST.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdio>

const std::string StokesMiniEST::nomType = "StokesMiniEST";
const std::string NavierStokesEST::nomType = "NavierStokesEST";

// --- ElementEchelle ----------------------------------------------------------------

template <class Base>
int ElementEchelle<Base>::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  Base::set_parametres(simplex, nbChamps, valeurs, tab);
  // Only the field is kept here; its values are read in calculGeometrieElement, which has to run
  // after this for the same element.
  tenseurEchelles = this->champ(valeurs, 2, this->d * this->d, "tenseur d'echelles");
  return 0;
}

template <class Base>
void ElementEchelle<Base>::calculGeometrieElement()
{
  Base::calculGeometrieElement();
  const int d = this->d;
  double s[9];
  this->valeurSommet(*tenseurEchelles, 0, d * d, s);
  // The factors are constant over the element, taken at vertex 0, and off-diagonal entries are
  // ignored: the loop picks entries 0 and 3 of s in 2D, and 0, 4 and 8 in 3D. The 9 places of s
  // are the 3D maximum.
  for (int k = 0; k < d; ++k) echelles[k] = s[k * d + k];
  this->verifieFini(echelles, d, "tenseur d'echelles");
}

template <class Base>
void ElementEchelle<Base>::marqueBlocs(int m)
{
  this->utiliseA11(1);
  this->utiliseA12(1);
  this->utiliseA22(1);
  this->utiliseAbb(1);
  this->utiliseAb2(1);
  if (m > 1) {
    this->utiliseB1(1);
    this->utiliseBb(1);
  }
}

template <class Base>
int ElementEchelle<Base>::calcul_b_loc_neumann()
{
  TermesFace::ajoutePressionImposee(*this->element, this->conditions, this->d, this->blockSize, *this->regleFace,
                                    this->phiFace.data(), false, this->b_loc);
  return 0;
}

template <class Base>
void ElementEchelle<Base>::calculVisqueuxEchelle()
{
  const int d = this->d, n = this->n, nv = this->nbInconnuesVitesse();
  const double* s = echelles;
  double* a = this->A11.donnees();
  // P1 gradients are constant on the element and a single viscosity value is used, so the integral
  // reduces to the measure times the integrand.
  const double facteur = this->mesure * this->viscosites[0];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double produit = 0.0;
      for (int r = 0; r < d; ++r) produit += s[r] * this->gradient(i, r) * this->gradient(j, r);
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          // With s = (1, 2), gradient(i) = (1, 0) and gradient(j) = (0, 1), the entry k = 1, l = 0
          // is facteur * 2 * 1 * 1 * 1 = 2 * facteur.
          const double v =
              facteur * (s[k] * s[l] * this->gradient(i, l) * this->gradient(j, k) + (k == l ? s[k] * produit : 0.0));
          a[(i * d + k) * nv + j * d + l] = v;
          // Exchanging (i, k) with (j, l) leaves v unchanged, so j can start at i and the mirrored
          // entry is filled here. Both writes assign, so anything already in A11 is lost.
          a[(j * d + l) * nv + i * d + k] = v;
        }
    }
}

template <class Base>
void ElementEchelle<Base>::calcul_A12()
{
  // The qualified call takes the StokesMiniTest block for both instantiations. It has to rewrite
  // A12 for each element, since the scaling below multiplies in place and would otherwise
  // compound. With s = (1, 3), rows of component 1 are multiplied by 9 and those of component 0
  // stay as they are.
  StokesMiniTest::calcul_A12();
  const int d = this->d, n = this->n;
  double* a = this->A12.donnees();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j) a[(i * d + k) * n + j] *= echelles[k] * echelles[k];
}

template <class Base>
void ElementEchelle<Base>::calcul_Ab2()
{
  StokesMiniTest::calcul_Ab2();
  const int d = this->d, n = this->n;
  double* a = this->Ab2.donnees();
  // Row j is a bubble component and takes the same squared factor as the nodal velocity rows in
  // calcul_A12, so both pressure couplings are scaled alike.
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < n; ++i) a[j * n + i] *= echelles[j] * echelles[j];
}

template <class Base>
void ElementEchelle<Base>::calcul_Abb()
{
  const int d = this->d, n = this->n;
  const double* s = echelles;
  double* a = this->Abb.donnees();
  std::fill_n(a, d * d, 0.0);
  // Each node i stands for the sub-simplex opposite it, where the bubble's gradient is n times
  // gradient(i, .); the factor n is left out here and accounted for after the loop.
  for (int i = 0; i < n; ++i) {
    double carre = 0.0;
    for (int r = 0; r < d; ++r) carre += s[r] * s[r] * this->gradient(i, r) * this->gradient(i, r);
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l)
        a[j * d + l] += s[j] * s[l] * this->gradient(i, j) * this->gradient(i, l) + (j == l ? carre : 0.0);
  }
  // The two bubble gradients bring n * n and each sub-simplex has measure |K| / n, which leaves a
  // single n: 9 / 3 = 3 on a triangle.
  const double facteur = this->cb * this->mesure * n;
  for (int r = 0; r < d * d; ++r) a[r] *= facteur;
}

// The member templates are defined in this source file, so only the bases instantiated here can be
// linked from elsewhere. Another base needs its own line, placed after the definitions.
template class ElementEchelle<StokesMiniTest>;
template class ElementEchelle<NavierStokesTest>;

// --- StokesMiniEST -------------------------------------------------------------------

StokesMiniEST::StokesMiniEST(Exemplaire e) : ElementEchelle<StokesMiniTest>(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniEST::StokesMiniEST(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniEST::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniEST::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniEST(b);
}

SolveurLocal* StokesMiniEST::Clone()
{
  return new StokesMiniEST();
}

int StokesMiniEST::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  // The bubble viscosity is the viscosity here.
  viscositeBulleChamp = 0;
  // Degree used when the block has no "LeDegreSecondMembre" key.
  int g = 1;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(g, std::string("LeDegreSecondMembre"));
  initialise(dimension, nbSommets, m, g);
  return 0;
}

void StokesMiniEST::initialise(int dimension, int nbSommets, int m, int g)
{
  nbParametres = m;
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  StokesMiniTest::initialise(dimension, nbSommets, m, g);
}

void StokesMiniEST::calcul_A11()
{
  calculVisqueuxEchelle();
}

// --- NavierStokesEST -------------------------------------------------------------------

NavierStokesEST::NavierStokesEST(Exemplaire e) : ElementEchelle<NavierStokesTest>(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesEST::NavierStokesEST(int dimension, int nbSommets, int m, int avecNewton)
{
  // Set before initialise so that the base initialisation already sees the choice.
  newton = avecNewton;
  initialise(dimension, nbSommets, m);
}

const std::string& NavierStokesEST::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesEST::CloneMDF(ManagerDeFichier* b)
{
  return new NavierStokesEST(b);
}

// Settings such as newton are not carried over to the new object.
SolveurLocal* NavierStokesEST::Clone()
{
  return new NavierStokesEST();
}

int NavierStokesEST::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  // Assigned after the read, so it replaces whatever that call left there.
  viscositeBulleChamp = 0;
  initialise(dimension, nbSommets, m);
  return 0;
}

void NavierStokesEST::initialise(int dimension, int nbSommets, int m)
{
  NavierStokesTestBase::initialise(dimension, nbSommets, m);
  // Symmetric mark whatever "Newton"; the method code stays 4 or 9.
  setSymetrique(1);
}

// Steady: no mass term (iota is 0).
void NavierStokesEST::calcul_A11()
{
  // Must come first: it assigns every entry of A11, and would wipe out the Newton and tensor terms
  // if they were added before it.
  calculVisqueuxEchelle();
  if (newton) ajouteNewtonA11();
  if (tenseur) ajouteTenseurA11();
}

// --- Registration ----------------------------------------------------------------------

// On the heap and never freed: the registry keeps the prototypes.
void enregistreStokesMiniEST()
{
  static StokesMiniEST* prototype = new StokesMiniEST(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesEST()
{
  // A local static is initialised on the first call only, so a repeated call creates no second
  // prototype.
  static NavierStokesEST* prototype = new NavierStokesEST(exemplaire);
  (void)prototype;
}
