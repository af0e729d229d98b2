/*
 * Builds, element by element, the matrix blocks and loads of four Navier-Stokes variants on top of
 * StokesMiniTest. Once initialise has sized the work sets, set_parametres binds the parameter
 * fields of an element, calculGeometrieElement turns them into point values, convection and loads,
 * and the calcul_ methods then fill the blocks from those results. That order matters, because the
 * block methods read shared members such as inversePas, densitesB, gradientW and chargeBulle
 * without recomputing them. The shared terms sit in NavierStokesTestBase; the derived classes bind
 * their extra fields and add tensor, extra-stress or compressibility terms.
 */
#include "solveurs/NavierStokesTest.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>

const std::string NavierStokesTest::nomType = "NavierStokesTest";
const std::string NavierStokesMiniCompressible::nomType = "NavierStokesMiniCompressible";
const std::string NavierStokesTestCompressible::nomType = "NavierStokesTestCompressible";
const std::string NavierStokesExtraContrainte::nomType = "NavierStokesExtraContrainte";

namespace {

// Creates a value set owned by the caller with its stored nodes set to zero, and ends the run if
// no set exists for that degree, component count and vertex count.
std::unique_ptr<SimplexChampDefaut> jeuNul(int degre, int composantes, int sommets)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(degre, composantes, sommets));
  if (!s)
    ErreurFatale("Erreur : pas de valeurs de degre %d a %d composantes sur %d sommets\n", degre, composantes,
                 sommets);
  for (int i = 0; i < s->donneNbNoeudsStockes(); ++i) std::fill_n(s->getValeursNoeud(i), composantes, 0.0);
  return s;
}

}  // namespace

// --- NavierStokesTestBase ------------------------------------------------------

NavierStokesTestBase::NavierStokesTestBase(ManagerDeFichier* b, int newtonParDefaut) : StokesMiniTest(b)
{
  // The default goes in first so that a block without the key, or a null block, keeps it. Work
  // sets are not built here: they wait for lireParametres.
  newton = newtonParDefaut;
  if (b && b->existeCle("Newton")) b->lireCleFormatee(newton, std::string("Newton"));
}

// Defined here, where SimplexChampDefaut is a complete type: the header only forward-declares it,
// and unique_ptr needs the full type to delete the three sets.
NavierStokesTestBase::~NavierStokesTestBase() = default;

int NavierStokesTestBase::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  // The bubble viscosity flag has to be settled before initialise, because nbChampsLus may depend
  // on it through decalage. For NavierStokesTestCompressible, flag 0 asks for 1 + 9 = 10 fields
  // and flag 1 for 2 + 9 = 11.
  const int m = lireChampsEtViscositeBulle(b);
  // A class that does not read the key is forced back to 0, whatever the block holds.
  if (!litViscositeBulle()) viscositeBulleChamp = 0;
  initialise(dimension, nbSommets, m);
  return 0;
}

void NavierStokesTestBase::initialise(int dimension, int nbSommets, int m)
{
  nbParametres = m;
  // nbChampsLus is virtual. The constructors that call initialise do so from the body of the class
  // being built, so that class's own minimum applies, not the base's.
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  // A load rule of degree 2: the mass and convection integrals are exact.
  StokesMiniTest::initialise(dimension, nbSommets, m, 1);
  // Newton's transport term rho N_j (u*.grad N_k) changes when j and k are swapped, so the
  // symmetric mark is dropped. The explicit form adds only the symmetric mass here and leaves
  // convection to the right-hand side.
  setSymetrique(newton ? 0 : 1);
  setResolution(newton ? 4 : 9, -1);
  // The rules exist only after StokesMiniTest::initialise. Two point counts are kept apart: p for
  // the load rule, pe for the element rule that tenseurElement uses.
  const std::size_t p = static_cast<std::size_t>(regleSecondMembre->donneNbPoints());
  const std::size_t pe = static_cast<std::size_t>(regleElement->donneNbPoints());
  const std::size_t dd = static_cast<std::size_t>(d) * d;
  densitesB.assign(p, 0.0);
  itereeB.assign(p * d, 0.0);
  convectante.assign(static_cast<std::size_t>(n) * d, 0.0);
  gradientW.assign(dd, 0.0);
  convection.assign(static_cast<std::size_t>(n) * d, 0.0);
  scalaire1.assign(p, 0.0);
  scalaire2.assign(p, 0.0);
  tenseurElement.assign(pe * dd, 0.0);
  // Both shapes of the rewritten force are made up front, so that set_parametres can choose by
  // node count without allocating per element.
  forceP1 = jeuNul(1, d, n);
  forceP0 = jeuNul(0, d, 1);
  chargeBulle = jeuNul(1, d, n);
  inversePas = 0.0;
}

int NavierStokesTestBase::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Checks the count and the element, zeroes the element system, keeps the
  // viscosities and the force.
  StokesMiniTest::set_parametres(simplex, nbChamps, valeurs, tab);
  // Fields are addressed relative to the offset, so an extra bubble viscosity in field 2 moves the
  // following ones up by one.
  const int b = decalage();
  iteree = champ(valeurs, b + 1, d, "vitesse iteree");
  vitessePrecedente = champ(valeurs, b + 2, d, "vitesse precedente");
  densite = champ(valeurs, b + 3, 1, "densite");
  double pas = 0.0;
  // A negative position means a steady element: pas stays 0 and no field is read.
  if (positionPas() >= 0) valeurSommet(*champ(valeurs, positionPas(), 1, "pas de temps"), 0, 1, &pas);
  verifieFini(&pas, 1, "pas de temps");
  verifiePasDeTemps(pas, donneNom(), positionPas(), true);
  // A zero step gives 0 instead of an infinite inverse, and the mass methods take 0 as the sign to
  // return early. A step of 0.01 gives 100.
  inversePas = pas == 0.0 ? 0.0 : 1.0 / pas;

  // The force is rewritten node by node; a node count other than the
  // vertices' or one would read other fields past their nodes.
  forceDonnee = force;
  const int nf = forceDonnee->getNbNoeuds();
  if (nf != 1 && nf != n)
    ErreurFatale("Erreur : %s : le champ de force (parametre 1) a %d noeuds, 1 ou %d attendus\n", donneNom().c_str(),
                 nf, n);
  // This mismatch is only reported, by the master process, and the computation goes on.
  if (nf != iteree->getNbNoeuds() && estProcesseurMaitre())
    std::printf("Erreur dans le degre d'interpolation des champs parametres de %s!!!\n", nomMessage().c_str());
  // From here on, force designates the solver's own set, while forceDonnee keeps the caller's
  // values for reading. The set still holds the previous element's loads, or the initial zeros,
  // until calculGeometrieElement refills it.
  force = nf == 1 ? forceP0.get() : forceP1.get();
  return 0;
}

void NavierStokesTestBase::calculGeometrieElement()
{
  // The base comes first, since the gradients used below must be those of the current element.
  StokesMiniTest::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints();
  evalue(*densite, *regleSecondMembre, p, 1, densitesB.data());
  verifieFini(densitesB.data(), p, "densite");
  evalue(*iteree, *regleSecondMembre, p, d, itereeB.data());
  verifieFini(itereeB.data(), p * d, "vitesse iteree");

  // The convecting velocity w, its gradient G and C_i = G w_i = (w.grad)w
  // at vertex i.
  const SimplexChamp& w = newton ? *iteree : *vitessePrecedente;
  // Newton convects with u*, so gradientW is then also the du* that ajouteNewtonA11 needs; the
  // explicit form convects with u0. Example on the triangle (0,0), (1,0), (0,1) with w = (x, 0): G
  // has the single entry G_00 = 1, and C is (1, 0) at vertex 1 and zero at the other two.
  for (int i = 0; i < n; ++i) valeurSommet(w, i, d, &convectante[static_cast<std::size_t>(i) * d]);
  verifieFini(convectante.data(), n * d, "vitesse de convection");
  for (int l = 0; l < d; ++l)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += convectante[i * d + l] * gradient(i, k);
      gradientW[l * d + k] = s;
    }
  for (int i = 0; i < n; ++i)
    for (int l = 0; l < d; ++l) {
      double s = 0.0;
      for (int k = 0; k < d; ++k) s += gradientW[l * d + k] * convectante[i * d + k];
      convection[i * d + l] = s;
    }

  // The loads, node by node of the force. Fb is cleared first: a one-node
  // force reaches node 0 only, and the other vertices must not keep the
  // previous element's values.
  const int nf = forceDonnee->getNbNoeuds();
  // Must make the same choice as set_parametres, so that the set written here is the one force
  // points to.
  SimplexChampDefaut& cible = nf == 1 ? *forceP0 : *forceP1;
  for (int i = 0; i < n; ++i) std::fill_n(chargeBulle->getValeursNoeud(i), d, 0.0);
  // When the node counts differ, the density of node 0 serves for every force node: the constant
  // value of a P0 density, or the first vertex of a P1 density under a one-node force.
  const bool densiteParNoeud = densite->getNbNoeuds() == nf;
  double f[3], u0[3], rho = 0.0;
  for (int i = 0; i < nf; ++i) {
    valeurSommet(*forceDonnee, i, d, f);
    valeurSommet(*densite, densiteParNoeud ? i : 0, 1, &rho);
    valeurSommet(*vitessePrecedente, i, d, u0);
    double* charge = cible.getValeursNoeud(i);
    double* bulle = chargeBulle->getValeursNoeud(i);
    for (int k = 0; k < d; ++k) {
      const double rhoC = rho * convection[i * d + k];
      // g becomes the bubble load and v the vertex load; only v receives the time term. With rho =
      // 2, f = 3, iota = 10, u0 = 1 and C = 0.5, g starts at 6 and v at 26. Newton ends with v =
      // 27 and g = 6, the explicit form with v = 25 and g = 5.
      double g = rho * f[k];
      double v = g + rho * inversePas * u0[k];
      if (newton) {
        // Linearising (u.grad)u around u* gives (u*.grad)u + (u.grad)u* - (u*.grad)u*. The last
        // term is known and changes sign on its way to the right-hand side, hence the plus here
        // and the minus in the explicit branch.
        v += rhoC;
      } else {
        v -= rhoC;
        g -= rhoC;
      }
      charge[k] = v;
      bulle[k] = g;
    }
  }
}

void NavierStokesTestBase::calcul_A11()
{
  StokesMiniTest::calcul_A11();
  ajouteMasseA11();
  if (newton) ajouteNewtonA11();
}

void NavierStokesTestBase::ajouteMasseA11()
{
  if (inversePas == 0.0) return;
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double v = mesure * inversePas * integraleProduit(i, j, densitesB.data());
      // Velocity unknowns are numbered vertex first, then component: in 2D, vertex 1 component 0
      // is row 2. The mass couples equal components only, so one value serves all d of them.
      for (int k = 0; k < d; ++k) a[(i * d + k) * nv + j * d + k] += v;
    }
}

// Row (j, l), column (k, i): rho N_j (u*.grad N_k) when i = l, and
// rho N_j N_k du*_l/dx_i.
void NavierStokesTestBase::ajouteNewtonA11()
{
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse(), p = regleSecondMembre->donneNbPoints();
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      // Neither integral depends on the components, so each is computed once per vertex pair and
      // spread over the d x d sub-block afterwards.
      double transport = 0.0, masse = 0.0;
      for (int q = 0; q < p; ++q) {
        const double w = regleSecondMembre->donnePoids(q) * densitesB[q] * phiSecondMembre[j * p + q];
        double uGradPhi = 0.0;
        for (int l = 0; l < d; ++l) uGradPhi += itereeB[q * d + l] * gradient(k, l);
        transport += w * uGradPhi;
        masse += w * phiSecondMembre[k * p + q];
      }
      for (int l = 0; l < d; ++l) {
        // Points at row (j, l), at the first of the d columns of vertex k.
        double* ligne = a + static_cast<std::size_t>(j * d + l) * nv + k * d;
        ligne[l] += mesure * transport;
        // Unlike the transport term, (u.grad)u* couples the components: in 2D, row component 0
        // receives masse times du*_0/dx_0 and du*_0/dx_1.
        for (int i = 0; i < d; ++i) ligne[i] += mesure * masse * gradientW[l * d + i];
      }
    }
}

void NavierStokesTestBase::calcul_Abb()
{
  StokesMiniTest::calcul_Abb();
  ajouteMasseAbb();
}

void NavierStokesTestBase::ajouteMasseAbb()
{
  if (inversePas == 0.0) return;
  // A density without one value per vertex is read at node 0 for every vertex, so the mean is that
  // value again. Vertex densities 1, 2, 3 give 2; with |K| = 0.5 and iota = 10, each diagonal
  // entry grows by 10.
  const bool parSommet = densite->getNbNoeuds() == n;
  double moyenne = 0.0, rho = 0.0;
  for (int i = 0; i < n; ++i) {
    valeurSommet(*densite, parSommet ? i : 0, 1, &rho);
    moyenne += rho / n;
  }
  double* a = Abb.donnees();
  for (int k = 0; k < d; ++k) a[k * d + k] += mesure * inversePas * moyenne;
}

void NavierStokesTestBase::calcul_Bb()
{
  // Integrates chargeBulle, not force, so the rho iota u0 part of the vertex load stays out of the
  // bubble equation. calculGeometrieElement must have run for this element.
  if (Bb.existe()) integreChargeBulle(*chargeBulle);
}

void NavierStokesTestBase::evalueTenseurElement(const SimplexChamp& c)
{
  const int pe = regleElement->donneNbPoints();
  // Evaluated at the element-rule points because ajouteExtraContrainteB1 integrates with that same
  // rule; the two must change together.
  evalue(c, *regleElement, pe, d * d, tenseurElement.data());
  verifieFini(tenseurElement.data(), pe * d * d, "tenseur");
}

void NavierStokesTestBase::ajouteExtraContrainteB1(double signe)
{
  ajouteChargeTenseurB1(*regleElement, tenseurElement.data(), signe);
}

void NavierStokesTestBase::ajouteCompressibiliteA22()
{
  double* a = A22.donnees();
  const int p = regleSecondMembre->donneNbPoints();
  evalue(*compressibilite, *regleSecondMembre, p, 1, scalaire1.data());
  verifieFini(scalaire1.data(), p, "compressibilite");
  // The entries are assigned, not added, so this replaces whatever the block held. A steady
  // problem gives a zero block.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = -mesure * inversePas * integraleProduit(i, j, scalaire1.data());
}

void NavierStokesTestBase::ajouteCompressibiliteB2(double signeSource)
{
  // Without a pressure right-hand side there is nothing to fill.
  if (!B2.existe()) return;
  double* b = B2.donnees();
  const int p = regleSecondMembre->donneNbPoints();
  // chi is evaluated again here, so the result does not depend on calcul_A22 having run before.
  evalue(*compressibilite, *regleSecondMembre, p, 1, scalaire1.data());
  evalue(*pressionPrecedente, *regleSecondMembre, p, 1, scalaire2.data());
  verifieFini(scalaire2.data(), p, "pression precedente");
  // scalaire2 serves twice: first for the product chi p0, formed point by point before
  // integration, then for the source.
  for (int q = 0; q < p; ++q) scalaire2[q] *= scalaire1[q];
  // This assignment starts the vector and the source is added after it; in the reverse order the
  // source would be lost.
  for (int i = 0; i < n; ++i) b[i] = -mesure * inversePas * integraleBase(i, scalaire2.data());
  evalue(*sourcePression, *regleSecondMembre, p, 1, scalaire2.data());
  verifieFini(scalaire2.data(), p, "source de pression");
  for (int i = 0; i < n; ++i) b[i] += signeSource * mesure * integraleBase(i, scalaire2.data());
}

// --- NavierStokesTest ----------------------------------------------------------

NavierStokesTest::NavierStokesTest(Exemplaire e) : NavierStokesTestBase(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesTest::NavierStokesTest(int dimension, int nbSommets, int m, int avecNewton)
{
  // newton must be set before initialise, which derives the symmetric mark and the resolution
  // method from it.
  newton = avecNewton;
  initialise(dimension, nbSommets, m);
}

const std::string& NavierStokesTest::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesTest::CloneMDF(ManagerDeFichier* b)
{
  return new NavierStokesTest(b);
}

SolveurLocal* NavierStokesTest::Clone()
{
  // Copies no setting from this object: the new one has newton at 0 and empty work sets until it
  // is set up.
  return new NavierStokesTest();
}

int NavierStokesTest::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesTestBase::set_parametres(simplex, nbChamps, valeurs, tab);
  // Reassigned for each element, so no pointer survives from an earlier call. The count must be
  // exactly 7: with 8 fields the tensor is ignored.
  tenseur = nbChamps == 7 ? champ(valeurs, 6, d * d, "tenseur") : nullptr;
  return 0;
}

void NavierStokesTest::calculGeometrieElement()
{
  NavierStokesTestBase::calculGeometrieElement();
  if (!tenseur) return;
  const int p = regleSecondMembre->donneNbPoints();
  // Sized here because the tensor is optional; after the first element the size no longer changes.
  tenseurB.resize(static_cast<std::size_t>(p) * d * d);
  evalue(*tenseur, *regleSecondMembre, p, d * d, tenseurB.data());
  verifieFini(tenseurB.data(), p * d * d, "tenseur");
}

void NavierStokesTest::calcul_A11()
{
  NavierStokesTestBase::calcul_A11();
  if (tenseur) ajouteTenseurA11();
}

void NavierStokesTest::ajouteTenseurA11()
{
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse(), p = regleSecondMembre->donneNbPoints(), dd = d * d;
  for (int q = 0; q < p; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double w = mesure * regleSecondMembre->donnePoids(q) * phiSecondMembre[i * p + q] * phiSecondMembre[j * p + q];
        // T_kl links row component k to column component l, so the block is symmetric only if T
        // is. In 2D, T_01 is entry q * 4 + 1 and goes to component 0 rows and component 1 columns.
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) a[(i * d + k) * nv + j * d + l] += w * tenseurB[q * dd + k * d + l];
      }
}

// --- NavierStokesMiniCompressible ----------------------------------------------

NavierStokesMiniCompressible::NavierStokesMiniCompressible(Exemplaire e) : NavierStokesTest(e, nomType)
{
  // The two-argument base constructor receives this class's name, so NavierStokesTest's own name
  // is not printed as well.
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesMiniCompressible::NavierStokesMiniCompressible(int dimension, int nbSommets, int m)
{
  // Same default as the constructor that reads a block; here it cannot be chosen by the caller.
  newton = 1;
  initialise(dimension, nbSommets, m);
}

const std::string& NavierStokesMiniCompressible::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesMiniCompressible::CloneMDF(ManagerDeFichier* b)
{
  return new NavierStokesMiniCompressible(b);
}

SolveurLocal* NavierStokesMiniCompressible::Clone()
{
  return new NavierStokesMiniCompressible();
}

int NavierStokesMiniCompressible::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Field 6 is the previous pressure here, never a tensor.
  NavierStokesTestBase::set_parametres(simplex, nbChamps, valeurs, tab);
  // A null tensor makes the inherited calculGeometrieElement and calcul_A11 skip their tensor
  // parts.
  tenseur = nullptr;
  pressionPrecedente = champ(valeurs, 6, 1, "pression precedente");
  compressibilite = champ(valeurs, 7, 1, "compressibilite");
  sourcePression = champ(valeurs, 8, 1, "source de pression");
  return 0;
}

void NavierStokesMiniCompressible::calcul_A22()
{
  ajouteCompressibiliteA22();
}

void NavierStokesMiniCompressible::calcul_B2()
{
  // The pressure rows are stored with their sign reversed: -(q, div u) - (chi iota p, q) = -(chi
  // iota p0, q) - (s, q). That is why the source enters with -1 here.
  ajouteCompressibiliteB2(-1.0);
}

// --- NavierStokesTestCompressible ----------------------------------------------

NavierStokesTestCompressible::NavierStokesTestCompressible(Exemplaire e) : NavierStokesTestBase(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesTestCompressible::NavierStokesTestCompressible(int dimension, int nbSommets, int m, int avecNewton)
{
  newton = avecNewton;
  initialise(dimension, nbSommets, m);
}

const std::string& NavierStokesTestCompressible::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesTestCompressible::CloneMDF(ManagerDeFichier* b)
{
  return new NavierStokesTestCompressible(b);
}

SolveurLocal* NavierStokesTestCompressible::Clone()
{
  return new NavierStokesTestCompressible();
}

int NavierStokesTestCompressible::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesTestBase::set_parametres(simplex, nbChamps, valeurs, tab);
  // With an offset of 1 the four fields are 6 to 9; with 2 they are 7 to 10.
  const int b = decalage();
  pressionPrecedente = champ(valeurs, b + 5, 1, "pression precedente");
  compressibilite = champ(valeurs, b + 6, 1, "compressibilite");
  sourcePression = champ(valeurs, b + 7, 1, "source de pression");
  extraContrainte = champ(valeurs, b + 8, d * d, "extra-contrainte");
  return 0;
}

void NavierStokesTestCompressible::calculGeometrieElement()
{
  NavierStokesTestBase::calculGeometrieElement();
  // Leaves the stress in tenseurElement, where calcul_B1 picks it up.
  evalueTenseurElement(*extraContrainte);
}

// Adds -(2/3) eta (div u)(div v): row (j, k), column (i, l) loses
// (2/3) |K| eta dN_i/dx_l dN_j/dx_k.
void NavierStokesTestCompressible::calcul_A11()
{
  NavierStokesTestBase::calcul_A11();
  ajouteDivergenceA11(-2.0 / 3.0);
}

void NavierStokesTestCompressible::calcul_A22()
{
  ajouteCompressibiliteA22();
}

void NavierStokesTestCompressible::calcul_B1()
{
  StokesMiniTest::calcul_B1();
  ajouteExtraContrainteB1(-1.0);
}

void NavierStokesTestCompressible::calcul_B2()
{
  // With the rows sign-reversed as in NavierStokesMiniCompressible, +1 puts the source on the
  // opposite side: (q, div u) + (chi iota (p - p0), q) = -(s, q).
  ajouteCompressibiliteB2(1.0);
}

// --- NavierStokesExtraContrainte -----------------------------------------------

NavierStokesExtraContrainte::NavierStokesExtraContrainte(Exemplaire e) : NavierStokesTestBase(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesExtraContrainte::NavierStokesExtraContrainte(int dimension, int nbSommets, int m, int avecNewton)
{
  newton = avecNewton;
  initialise(dimension, nbSommets, m);
}

const std::string& NavierStokesExtraContrainte::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesExtraContrainte::CloneMDF(ManagerDeFichier* b)
{
  return new NavierStokesExtraContrainte(b);
}

SolveurLocal* NavierStokesExtraContrainte::Clone()
{
  return new NavierStokesExtraContrainte();
}

int NavierStokesExtraContrainte::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesTestBase::set_parametres(simplex, nbChamps, valeurs, tab);
  // A null pointer switches the extra stress off in both calculGeometrieElement and calcul_B1.
  extraContrainte = nbChamps == 7 ? champ(valeurs, 6, d * d, "extra-contrainte") : nullptr;
  return 0;
}

void NavierStokesExtraContrainte::calculGeometrieElement()
{
  NavierStokesTestBase::calculGeometrieElement();
  if (extraContrainte) evalueTenseurElement(*extraContrainte);
}

void NavierStokesExtraContrainte::calcul_B1()
{
  StokesMiniTest::calcul_B1();
  // The test is needed because tenseurElement is not refreshed without the field and could hold
  // another element's stress.
  if (extraContrainte) ajouteExtraContrainteB1(1.0);
}

// --- Registration --------------------------------------------------------------

// On the heap and never freed: the registry keeps the prototypes.
void enregistreNavierStokesTest()
{
  // The local static is initialised once, so calling this function again creates no second
  // prototype. The exemplaire argument selects the constructor meant for prototypes.
  static NavierStokesTest* prototype = new NavierStokesTest(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesMiniCompressible()
{
  static NavierStokesMiniCompressible* prototype = new NavierStokesMiniCompressible(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesTestCompressible()
{
  static NavierStokesTestCompressible* prototype = new NavierStokesTestCompressible(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesExtraContrainte()
{
  static NavierStokesExtraContrainte* prototype = new NavierStokesExtraContrainte(exemplaire);
  (void)prototype;
}
