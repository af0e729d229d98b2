/*
 * Assembles one block row per element or boundary face: block 0 couples the element to itself and
 * block k + 1 to its neighbour across face k. The schema member does the geometry and block
 * arithmetic, while the solver classes read the parameters, set the sizes and pass the value sets
 * on. For each element set_parametres must come first, since it prepares schema, resets the local
 * system and keeps the pointer depart that calcul_b_loc reads later. ConvectionDiffusionPn adds
 * exchanges between neighbours and a source to the scalar solver; ConvectionVecteurPn carries
 * several components.
 */
#include "solveurs/ConvectionPn.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

const std::string ConvectionPn::nomType = "ConvectionPn";
const std::string ConvectionDiffusionPn::nomType = "ConvectionDiffusionPn";
const std::string ConvectionVecteurPn::nomType = "ConvectionVecteurPn";

// --- ConvectionPn ------------------------------------------------------------------

ConvectionPn::ConvectionPn(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Leaves the solver unsized: a_loc and b_loc are allocated by initialise, which must run before
// set_parametres.
ConvectionPn::ConvectionPn() : SolveurLocal()
{
  setResolution(7, 1);
  setEntite(1);
  setBlockSize(1);
}

ConvectionPn::ConvectionPn(int ordre, int nbFaces) : ConvectionPn()
{
  ConvectionPn::initialise(ordre, nbFaces);
  SchemaPn::declareOptions(*this, 3);
}

void ConvectionPn::affiche(std::ostream& flux)
{
  SchemaPn::affiche(flux, *this, schema.nbFaces());
}

void ConvectionPn::lire(std::istream& flux)
{
  SchemaPn::lire(flux, *this, schema.nbFaces());
}

int ConvectionPn::lireParametres(int, int nbSommets, ManagerDeFichier* b)
{
  const int ordre = SchemaPn::lireOrdre(b, donneNom());
  SchemaPn::verifieSommets(nbSommets, donneNom());
  // A simplex has as many faces as vertices, so nbSommets can serve as the face count.
  initialise(ordre, nbSommets);
  SchemaPn::declareOptions(*this, 3);
  return 0;
}

void ConvectionPn::initialise(int ordre, int nbFaces)
{
  depart = nullptr;
  setSymetrique(0);
  setEntite(1);
  // The sizes come before the allocation that depends on them. Order 2 on a triangle gives 3 x 3
  // blocks, four to the row, so 36 matrix entries.
  setBlockSize(ordre + 1);
  setTaille(1, nbFaces + 1);
  alloue_a_b_loc();
  schema.initialise(ordre, nbFaces, 1);
}

int ConvectionPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  SchemaPn::verifieChamps(nbChamps, nbChampsMinimum(), donneNom());
  schema.prepare(element, valeurs[0], SchemaPn::premiereValeur(valeurs[2]), donneNom());
  // Only the pointer is kept, so the value set must stay alive and unchanged until calcul_b_loc
  // has read it.
  depart = valeurs[1];
  initialise_a_b_loc();
  return 0;
}

void ConvectionPn::calcul_a_loc()
{
  // ConvectionDiffusionPn has its own versions of both steps; each calls the one of this class and
  // then adds its terms.
  ajouteBlocElement();
  ajouteBlocsVoisins();
}

void ConvectionPn::calcul_b_loc()
{
  b_loc[0] = SchemaPn::premiereValeur(depart);
}

void ConvectionPn::ajouteBlocElement()
{
  schema.ajouteBlocElement(a_loc);
}

void ConvectionPn::ajouteBlocsVoisins()
{
  schema.ajouteBlocsVoisins(a_loc);
}

void enregistreConvectionPn()
{
  static ConvectionPn* prototype = new ConvectionPn(exemplaire);
  (void)prototype;
}

// --- ConvectionDiffusionPn -----------------------------------------------------------

ConvectionDiffusionPn::ConvectionDiffusionPn(Exemplaire e) : ConvectionPn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

int ConvectionDiffusionPn::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  ConvectionPn::lireParametres(dimension, nbSommets, b);
  kappa.assign(static_cast<std::size_t>(nbSommets), 0.0);
  SchemaPn::declareOptions(*this, 6);
  return 0;
}

int ConvectionDiffusionPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Must come first: it checks the field count before the later value sets are read, and prepares
  // schema, which estFaceFrontiere below relies on.
  ConvectionPn::set_parametres(element, nbChamps, valeurs, tab);
  SimplexChamp* h = valeurs[3];
  // Group k + 1 of an element-constant set is the neighbour's value in an
  // extended set, the element's own in a plain one; node values would not be.
  if (h->getDegre() != 0)
    ErreurFatale("Erreur : %s : la conductance doit etre donnee par element (degre %d)\n", donneNom().c_str(),
                 h->getDegre());
  const double D = SchemaPn::premiereValeur(valeurs[4]);
  source = SchemaPn::premiereValeur(valeurs[5]);
  const int nf = schema.nbFaces();
  const double rapport = static_cast<double>(nf) / element->getDimension();
  const double h0 = SchemaPn::valeursNoeud(h, 0)[0];
  // No diffusion means no term, whatever the conductances; a boundary-face
  // row has no faces of its own (nor normals).
  kappa.assign(static_cast<std::size_t>(nf), 0.0);
  if (D == 0.0 || schema.estFaceFrontiere()) return 0;
  for (int k = 0; k < nf; ++k) {
    const double* n = element->getNormaleFace(k);
    double n2 = 0.0;
    for (int x = 0; x < element->getDimension(); ++x) n2 += n[x] * n[x];
    // On a triangle rapport is 3/2, so D = 2, n = (3, 4) and conductances 2 and 3 give 2 * 1.5 *
    // 25 / 5 = 15.
    kappa[static_cast<std::size_t>(k)] = D * rapport * n2 / (h0 + SchemaPn::valeursNoeud(h, k + 1)[0]);
  }
  return 0;
}

void ConvectionDiffusionPn::calcul_b_loc()
{
  // The base assigns b_loc[0], so the source has to be added after it or its first entry would be
  // lost.
  ConvectionPn::calcul_b_loc();
  const MatricesTempsPn& temps = schema.temps();
  for (int i = 0; i < temps.taille(); ++i) b_loc[i] += source * temps.t(i);
}

void ConvectionDiffusionPn::ajouteBlocElement()
{
  ConvectionPn::ajouteBlocElement();
  double somme = 0.0;
  for (double k : kappa) somme += k;
  // The diagonal takes the sum of the face coefficients, and ajouteBlocsVoisins takes each one
  // back with the opposite sign, so equal values in the element and its neighbours give no
  // diffusion. kappa = 15, 5, 10 with a measure of 2 gives the factor 15 here and -7.5, -2.5, -5
  // there.
  schema.ajouteMasse(a_loc, somme / schema.mesure());
}

void ConvectionDiffusionPn::ajouteBlocsVoisins()
{
  ConvectionPn::ajouteBlocsVoisins();
  const int bs = schema.tailleBloc();
  // Block k + 1 starts at entry (k + 1) * bs * bs: with bs = 3, face 2 writes from entry 27.
  for (int k = 0; k < schema.nbFaces(); ++k)
    schema.ajouteMasse(a_loc + static_cast<long>(k + 1) * bs * bs, -kappa[static_cast<std::size_t>(k)] / schema.mesure());
}

void enregistreConvectionDiffusionPn()
{
  static ConvectionDiffusionPn* prototype = new ConvectionDiffusionPn(exemplaire);
  (void)prototype;
}

// --- ConvectionVecteurPn -------------------------------------------------------------

ConvectionVecteurPn::ConvectionVecteurPn(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionVecteurPn::ConvectionVecteurPn() : SolveurLocal()
{
  setResolution(4, 1);
  setEntite(1);
  setBlockSize(1);
}

ConvectionVecteurPn::ConvectionVecteurPn(int ordre, int nbFaces, int composantes) : ConvectionVecteurPn()
{
  ConvectionVecteurPn::initialise(ordre, nbFaces, composantes);
  SchemaPn::declareOptions(*this, 3);
}

void ConvectionVecteurPn::affiche(std::ostream& flux)
{
  SchemaPn::affiche(flux, *this, schema.nbFaces());
}

void ConvectionVecteurPn::lire(std::istream& flux)
{
  SchemaPn::lire(flux, *this, schema.nbFaces());
}

int ConvectionVecteurPn::lireParametres(int, int nbSommets, ManagerDeFichier* b)
{
  const int ordre = SchemaPn::lireOrdre(b, donneNom());
  int composantes = 1;
  if (b && b->existeCle("Dimension")) b->lireCleFormatee(composantes, "Dimension");
  // Tested before initialise because composantes multiplies the block size; a missing key leaves
  // 1.
  if (composantes < 1 || composantes > composantesMaximum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : Dimension %d hors de [1, %d]\n", donneNom().c_str(),
                         composantes, composantesMaximum);
  SchemaPn::verifieSommets(nbSommets, donneNom());
  initialise(ordre, nbSommets, composantes);
  SchemaPn::declareOptions(*this, 3);
  return 0;
}

void ConvectionVecteurPn::initialise(int ordre, int nbFaces, int composantes)
{
  depart = nullptr;
  // The matrix is not symmetric: a symmetric elimination of imposed values
  // would be wrong.
  setSymetrique(0);
  setEntite(1);
  setBlockSize((ordre + 1) * composantes);
  setTaille(1, nbFaces + 1);
  alloue_a_b_loc();
  schema.initialise(ordre, nbFaces, composantes);
}

int ConvectionVecteurPn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  SchemaPn::verifieChamps(nbChamps, nbChampsMinimum(), donneNom());
  // calcul_b_loc reads this many values from depart without a further test.
  SchemaPn::verifieComposantes(valeurs[1], schema.composantes(), donneNom(), "le champ de depart");
  schema.prepare(element, valeurs[0], SchemaPn::premiereValeur(valeurs[2]), donneNom());
  depart = valeurs[1];
  initialise_a_b_loc();
  return 0;
}

void ConvectionVecteurPn::calcul_a_loc()
{
  ajouteBlocElement();
  ajouteBlocsVoisins();
}

void ConvectionVecteurPn::calcul_b_loc()
{
  const double* u = SchemaPn::valeursNoeud(depart, 0);
  // Components are the fastest index in a block: order 1 with 2 components has size (1 + 1) * 2 =
  // 4, and the starting values fill entries 0 and 1.
  for (int k = 0; k < schema.composantes(); ++k) b_loc[k] = u[k];
}

void ConvectionVecteurPn::ajouteBlocElement()
{
  schema.ajouteBlocElement(a_loc);
}

void ConvectionVecteurPn::ajouteBlocsVoisins()
{
  schema.ajouteBlocsVoisins(a_loc);
}

void enregistreConvectionVecteurPn()
{
  static ConvectionVecteurPn* prototype = new ConvectionVecteurPn(exemplaire);
  (void)prototype;
}
