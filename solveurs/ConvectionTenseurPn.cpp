/*
 * Builds, element by element, the local matrix and right-hand side that transport a symmetric
 * tensor, and derives two models from that base. initialise fixes all sizes and must run first;
 * then, for each element, set_parametres resets the local arrays, reads the fields and prepares G
 * and K, which calcul_a_loc and calcul_b_loc turn into entries. The schema member supplies the
 * transport and neighbour blocks, and the coupling K goes into the element's own block. The
 * derived models let the base fill the arrays, multiply the result by lambda, then add their mass
 * and source terms.
 */
#include "solveurs/ConvectionTenseurPn.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "solveurs/IndicesTenseursSymetriques.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string ConvectionTenseurPn::nomType = "ConvectionTenseurPn";
const std::string OrientationPn::nomType = "OrientationPn";
const std::string MaxwellPn::nomType = "MaxwellPn";

namespace its = IndicesTenseursSymetriques;

// --- ConvectionTenseurPn ---------------------------------------------------------------

ConvectionTenseurPn::ConvectionTenseurPn(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionTenseurPn::ConvectionTenseurPn() : SolveurLocal()
{
  setResolution(4, 1);
  setEntite(1);
  setBlockSize(1);
}

ConvectionTenseurPn::ConvectionTenseurPn(int ordre, int dimension, int nbFaces) : ConvectionTenseurPn()
{
  // The default constructor has already run by delegation. The qualified name shows what happens
  // in any case: virtual dispatch during construction stops at this class.
  ConvectionTenseurPn::initialise(ordre, dimension, nbFaces);
}

void ConvectionTenseurPn::affiche(std::ostream& flux)
{
  SchemaPn::affiche(flux, *this, schema.nbFaces());
}

void ConvectionTenseurPn::lire(std::istream& flux)
{
  SchemaPn::lire(flux, *this, schema.nbFaces());
}

void ConvectionTenseurPn::verifieDimension(int dimension) const
{
  if (!its::estDisponible(dimension))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : tenseurs de dimension %d non pris en charge (2 ou 3)\n",
                         donneNom().c_str(), dimension);
}

int ConvectionTenseurPn::lireParametres(int dimension, int nbSommets, ManagerDeFichier* bl)
{
  const int ordre = SchemaPn::lireOrdre(bl, donneNom());
  SchemaPn::verifieSommets(nbSommets, donneNom());
  // Virtual call: on an OrientationPn or a MaxwellPn it reaches the override, which also sizes
  // isotrope or terme.
  initialise(ordre, dimension, nbSommets);
  return 0;
}

void ConvectionTenseurPn::initialise(int ordre, int dimension, int nbFaces)
{
  // Comes first because b and the array sizes below all derive from d.
  verifieDimension(dimension);
  d = dimension;
  b = its::nbComposantes(d);
  depart = nullptr;
  xi3 = xi4 = 0.0;
  cK = 1.0;
  plafond = gammaPoint = 0.0;
  G.assign(static_cast<std::size_t>(d * d), 0.0);
  Gt.assign(G.size(), 0.0);
  K.assign(static_cast<std::size_t>(b * b), 0.0);
  setEntite(1);
  setSymetrique(0);
  // The single block row holds the element's (ordre + 1) b unknowns; the nbFaces + 1 block columns
  // stand for the element and its neighbours. With ordre 1 in 2D, b = 3 gives blocks of 6, and
  // three faces give 4 columns. These sizes have to be set before alloue_a_b_loc.
  setBlockSize((ordre + 1) * b);
  setTaille(1, nbFaces + 1);
  setResolution(4, 1);
  SchemaPn::declareOptions(*this, 10);
  alloue_a_b_loc();
  schema.initialise(ordre, nbFaces, b);
}

int ConvectionTenseurPn::symetrique(int p, int q) const
{
  return its::t3(d)[p * d + q];
}

int ConvectionTenseurPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  SchemaPn::verifieChamps(nbChamps, nbChampsMinimum(), donneNom());
  SchemaPn::verifieComposantes(valeurs[1], b, donneNom(), "le tenseur de depart");
  SchemaPn::verifieComposantes(valeurs[5], d * d, donneNom(), "le gradient de vitesse");
  schema.prepare(element, valeurs[0], SchemaPn::premiereValeur(valeurs[2]), donneNom());
  initialise_a_b_loc();
  // Only the pointer is kept, so the field must stay valid until calcul_b_loc has read it.
  depart = valeurs[1];
  xi3 = SchemaPn::premiereValeur(valeurs[3]);
  xi4 = SchemaPn::premiereValeur(valeurs[4]);
  cK = 1.0;
  plafond = 0.0;
  // With seven fields or fewer both defaults stand. The derived classes pass 7 for this reason:
  // their own parameter 7 is lambda and must not be read as c_K.
  if (nbChamps > 7) plafond = SchemaPn::premiereValeur(valeurs[6]);
  if (nbChamps > 8) cK = SchemaPn::premiereValeur(valeurs[7]);
  const double* g = SchemaPn::valeursNoeud(valeurs[5], 0);
  // G is a copy because the cap scales it in place; the field keeps its values.
  std::copy(g, g + d * d, G.begin());
  std::fill(K.begin(), K.end(), 0.0);
  gammaPoint = 0.0;
  if (cK != 0.0) {
    double somme = 0.0;
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        const double e = G[i * d + j] + G[j * d + i];
        somme += e * e;
      }
    // A 2D shear with G[0][1] = 10 and zeros elsewhere gives somme = 200 and a rate of 10. A cap
    // of 5 then halves G, and gammaPoint becomes 5.
    gammaPoint = std::sqrt(somme / 2.0);
    if (plafond != 0.0 && gammaPoint > plafond) {
      for (double& x : G) x *= plafond / gammaPoint;
      gammaPoint = plafond;
    }
    // K a = e (G a + a G^T) - f (G^T a + a G) on the stored components.
    const double e = (xi3 - xi4) / 2.0, f = (xi3 + xi4) / 2.0;
    // The transpose is taken after the cap so that both halves of K see the same scaled gradient.
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) Gt[i * d + j] = G[j * d + i];
    its::ajouteOperateurGauche(d, e, G.data(), K.data());
    its::ajouteOperateurDroit(d, e, Gt.data(), K.data());
    its::ajouteOperateurGauche(d, -f, Gt.data(), K.data());
    its::ajouteOperateurDroit(d, -f, G.data(), K.data());
  }
  return 0;
}

void ConvectionTenseurPn::calcul_a_loc()
{
  ajouteBlocElement();
  ajouteBlocsVoisins();
}

void ConvectionTenseurPn::calcul_b_loc()
{
  // Writes time block 0 only; the later blocks keep what initialise_a_b_loc left in them.
  const double* u = SchemaPn::valeursNoeud(depart, 0);
  std::copy(u, u + b, b_loc);
}

void ConvectionTenseurPn::ajouteBlocElement()
{
  schema.ajouteBlocElement(a_loc);
  if (cK == 0.0) return;
  const MatricesTempsPn& temps = schema.temps();
  const int bs = tailleBloc();
  for (int i = 0; i < temps.taille(); ++i)
    for (int j = 0; j < temps.taille(); ++j) {
      const double facteur = cK * temps.b(i, j);
      // Time index varies slowest. With b = 3 and bs = 6, the entry i = 1, r = 2, j = 0, c = 1
      // lands in row 5, column 1.
      for (int r = 0; r < b; ++r)
        for (int c = 0; c < b; ++c) a_loc[(i * b + r) * bs + j * b + c] += facteur * K[r * b + c];
    }
}

void ConvectionTenseurPn::ajouteBlocsVoisins()
{
  schema.ajouteBlocsVoisins(a_loc);
}

void enregistreConvectionTenseurPn()
{
  // The static local is built on the first call only, and the object is never deleted, so it lasts
  // for the whole run.
  static ConvectionTenseurPn* prototype = new ConvectionTenseurPn(exemplaire);
  (void)prototype;
}

// --- OrientationPn -------------------------------------------------------------------------

OrientationPn::OrientationPn(Exemplaire e) : ConvectionTenseurPn(e, nomType)
{
  // The protected base constructor used here prints nothing, so this name appears alone.
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void OrientationPn::initialise(int ordre, int dimension, int nbFaces)
{
  ConvectionTenseurPn::initialise(ordre, dimension, nbFaces);
  lambda = s = 0.0;
  nbParametres = 0;
  fermeture = nullptr;
  isotrope.assign(static_cast<std::size_t>(b), 0.0);
  for (int p = 0; p < d; ++p) isotrope[static_cast<std::size_t>(symetrique(p, p))] = d == 2 ? 0.5 : 0.3333;
}

int OrientationPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  SchemaPn::verifieChamps(nbChamps, 9, donneNom());
  SchemaPn::verifieComposantes(valeurs[8], b, donneNom(), "le tenseur X");
  // Seven fields for the transport: no cap, c_K = 1.
  ConvectionTenseurPn::set_parametres(element, 7, valeurs, tab);
  nbParametres = nbChamps;
  lambda = SchemaPn::premiereValeur(valeurs[7]);
  fermeture = nullptr;
  // Exactly ten fields select the closure; the pointer is reset just above so that none survives
  // from the previous element.
  if (nbChamps == 10) {
    SchemaPn::verifieComposantes(valeurs[9], b, donneNom(), "le tenseur de fermeture");
    fermeture = valeurs[9];
  }
  // Each off-diagonal component counts twice.
  const double* X = SchemaPn::valeursNoeud(valeurs[8], 0);
  s = 0.0;
  for (int p = 0; p < d; ++p)
    for (int q = 0; q < d; ++q) s += G[p * d + q] * X[symetrique(p, q)];
  s *= 2.0;
  return 0;
}

void OrientationPn::calcul_b_loc()
{
  ConvectionTenseurPn::calcul_b_loc();
  // Only the start values are in b_loc at this point, so the source added below is not multiplied
  // by lambda, apart from the P9 part, which carries its own factor.
  for (int k = 0; k < b; ++k) b_loc[k] *= lambda;
  const double* P9 = fermeture ? SchemaPn::valeursNoeud(fermeture, 0) : nullptr;
  const MatricesTempsPn& temps = schema.temps();
  // Blocks after the first accumulate, so each call needs a fresh set_parametres before it; a
  // second call would add their source twice.
  for (int i = 0; i < temps.taille(); ++i)
    for (int k = 0; k < b; ++k)
      b_loc[i * b + k] += temps.t(i) * (isotrope[static_cast<std::size_t>(k)] - (P9 ? lambda * P9[k] : 0.0));
}

void OrientationPn::calcul_a_loc()
{
  ConvectionTenseurPn::calcul_a_loc();
  // Scaling precedes ajouteMasse, since the mass term must stay free of this factor. With lambda =
  // 0 the transport vanishes and the mass term alone remains.
  for (long i = 0; i < tailleA(); ++i) a_loc[i] *= lambda;
  schema.ajouteMasse(a_loc, fermeture ? 1.0 : 1.0 + s * lambda);
}

void enregistreOrientationPn()
{
  static OrientationPn* prototype = new OrientationPn(exemplaire);
  (void)prototype;
}

// --- MaxwellPn -------------------------------------------------------------------------------

MaxwellPn::MaxwellPn(Exemplaire e) : ConvectionTenseurPn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void MaxwellPn::initialise(int ordre, int dimension, int nbFaces)
{
  ConvectionTenseurPn::initialise(ordre, dimension, nbFaces);
  lambda = 0.0;
  coefficient = 1.0;
  terme.assign(static_cast<std::size_t>(b), 0.0);
}

int MaxwellPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  SchemaPn::verifieChamps(nbChamps, 9, donneNom());
  ConvectionTenseurPn::set_parametres(element, 7, valeurs, tab);
  lambda = SchemaPn::premiereValeur(valeurs[7]);
  const double eta = SchemaPn::premiereValeur(valeurs[8]);
  coefficient = nbChamps > 9 ? SchemaPn::premiereValeur(valeurs[9]) : 1.0;
  // The upper triangle reaches each stored component once. With eta = 2, G[0][0] = 1, G[0][1] = 3
  // and G[1][0] = 0, xx gets 4 and xy gets 6.
  for (int p = 0; p < d; ++p)
    for (int q = p; q < d; ++q)
      terme[static_cast<std::size_t>(symetrique(p, q))] = eta * (G[p * d + q] + G[q * d + p]);
  return 0;
}

void MaxwellPn::calcul_b_loc()
{
  ConvectionTenseurPn::calcul_b_loc();
  for (int k = 0; k < b; ++k) b_loc[k] *= lambda;
  const MatricesTempsPn& temps = schema.temps();
  for (int i = 0; i < temps.taille(); ++i)
    for (int k = 0; k < b; ++k) b_loc[i * b + k] += temps.t(i) * terme[static_cast<std::size_t>(k)];
}

void MaxwellPn::calcul_a_loc()
{
  ConvectionTenseurPn::calcul_a_loc();
  // As in OrientationPn, lambda applies to transport and coupling, and must be in place before the
  // mass term is added.
  for (long i = 0; i < tailleA(); ++i) a_loc[i] *= lambda;
  schema.ajouteMasse(a_loc, coefficient);
}

void enregistreMaxwellPn()
{
  static MaxwellPn* prototype = new MaxwellPn(exemplaire);
  (void)prototype;
}
