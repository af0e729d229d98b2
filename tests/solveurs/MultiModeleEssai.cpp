/*
 * Gives the composite local solver children whose element systems have entries known in advance,
 * so a test can predict the assembled result. Registered prototypes are cloned from keyword
 * blocks, and lireParametres then sizes and fills each clone. The composite adds its sub-solvers'
 * systems on the diagonal model blocks, then the coupling blocks at the positions their pairs
 * name. Its parameters must be read before set_parametres, and set_parametres must run before the
 * two calcul methods.
 */
#include "MultiModeleEssai.h"

#include "donnees/ManagerDeFichier.h"

#include <cstdio>
#include <memory>

const std::string SousSolveurEssai::nomType = "SousSolveurEssai";
const std::string MultiModeleEssai::nomType = "MultiModeleEssai";

namespace {

// Two integers from a key's value; {0, 0} when the key is missing.
void litPaire(ManagerDeFichier* b, const char* cle, int* valeurs)
{
  // A missing key leaves the array untouched, so the zeros come from the callers' own
  // initialisers.
  if (!b->existeCle(std::string(cle))) return;
  std::unique_ptr<std::istream> flux(b->ouvreFluxCle(std::string(cle)));
  *flux >> valeurs[0] >> valeurs[1];
}

}  // namespace

bool SousSolveurEssai::annonce = false;

SousSolveurEssai::SousSolveurEssai(Exemplaire e) : SolveurLocal(e, nomType) {}

SolveurLocal* SousSolveurEssai::CloneMDF(ManagerDeFichier* b)
{
  if (annonce) std::printf("cree SousSolveurEssai\n");
  return new SousSolveurEssai(b);
}

int SousSolveurEssai::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  int bs = 1;
  b->lireCleFormatee(bs, std::string("BlockSize"));
  b->lireCleFormatee(marque, std::string("Marque"));
  dimensionLue = dimension;
  sommetsLus = nbSommets;
  // Block size and node counts must both be set before the allocation below, which depends on
  // them.
  setBlockSize(bs);
  setTaille(nbSommets, nbSommets);
  alloue_a_b_loc();
  return 0;
}

void SousSolveurEssai::calcul_a_loc()
{
  // Assigns rather than adds, so repeated calls give the same system; with marque 4 the entries
  // run 4, 4.5, 5.
  for (long k = 0; k < tailleA(); ++k) a_loc[k] = marque + 0.5 * k;
}

void SousSolveurEssai::calcul_b_loc()
{
  for (long k = 0; k < tailleB(); ++k) b_loc[k] = marque + 0.25 * k;
}

CouplageEssai::CouplageEssai(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom), nomType(nom) {}

CouplageEssai::~CouplageEssai() = default;

int CouplageEssai::lireParametres(int, int nbSommets, ManagerDeFichier* b)
{
  int paire[2] = {0, 0};
  litPaire(b, "Paire", paire);
  litPaire(b, "Tailles", tailles);
  paires.assign(paire, paire + 2);
  matrice.resize(static_cast<std::size_t>(nbSommets) * nbSommets * tailles[0] * tailles[1]);
  // Negative values stand apart from a sub-solver's: 3 nodes with sizes 2 and 1 give 3*3*2*1 = 18
  // entries, from -1 to -18.
  for (std::size_t k = 0; k < matrice.size(); ++k) matrice[k] = -(static_cast<double>(k) + 1.0);
  // The base class sees only raw pointers into these member vectors, so they must not be resized
  // afterwards.
  pointeursMatrices.assign(1, matrice.data());
  blocsMatrices = pointeursMatrices.data();
  nbBlocsListe = 1;
  indicesBlocs = paires.data();
  int secondMembre = 0;
  b->lireCleFormatee(secondMembre, std::string("SecondMembre"));
  if (secondMembre) {
    for (int s = 0; s < 2; ++s) {
      secondsMembres.emplace_back(static_cast<std::size_t>(nbSommets) * tailles[s]);
      for (std::size_t k = 0; k < secondsMembres[s].size(); ++k) secondsMembres[s][k] = 10.0 * s + k;
      // This pointer survives the next emplace_back: growing the outer vector moves the inner
      // ones, which keep their buffers.
      pointeursSecondsMembres.push_back(secondsMembres[s].data());
    }
    blocsSecondsMembres = pointeursSecondsMembres.data();
  }
  return 0;
}

MultiModeleEssai::MultiModeleEssai(Exemplaire e) : SolveurMultiModele(e, nomType) {}

int MultiModeleEssai::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  SolveurMultiModele::lireParametres(dimension, nbSommets, b);
  initialiseTailles(dimension, nbSommets, getNbOptionsChamps());
  return 0;
}

void MultiModeleEssai::initialiseTailles(int dimension, int nbSommets, int nbParametres)
{
  SolveurMultiModele::initialiseTailles(dimension, nbSommets, nbParametres);
  setTaille(nbSommets, nbSommets);
  alloue_a_b_loc();
}

int MultiModeleEssai::set_parametres(Simplex*, int, SimplexChamp**, TabCL*)
{
  initialise_a_b_loc();
  return 0;
}

void MultiModeleEssai::calcul_a_loc()
{
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_a_loc();
    ajoute_bloc_modele_a_loc_facteur(s, s, sousSolveurs[s]->donneA_loc(), 1.0);
  }
  for (auto& c : solveursCouplage) {
    c->calcul_a_loc();
    // Indices come in pairs, row sub-solver then column sub-solver: block 0 uses entries 0 and 1.
    for (int j = 0; j < c->donneNbBlocs(); ++j)
      ajoute_bloc_modele_a_loc_facteur(c->donneIndicesBlocs()[2 * j], c->donneIndicesBlocs()[2 * j + 1],
                                       c->donneBlocMatrice(j), 1.0);
  }
}

void MultiModeleEssai::calcul_b_loc()
{
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_b_loc();
    ajoute_bloc_modele_b_loc_facteur(s, sousSolveurs[s]->donneB_loc(), 1.0);
  }
  for (auto& c : solveursCouplage) {
    // A coupling without a second member is skipped before calcul_b_loc, so its appelsB does not
    // increase.
    if (c->donneNbBlocs() == 0 || c->donneBlocSecondMembre(0) == nullptr) continue;
    c->calcul_b_loc();
    for (int s = 0; s < nbSousSolveurs; ++s) ajoute_bloc_modele_b_loc_facteur(s, c->donneBlocSecondMembre(s), 1.0);
  }
}

void enregistreMultiModeleEssai()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  new SousSolveurEssai(exemplaire);
  // One class serves three type names: each prototype keeps its own nomType and CloneMDF hands it
  // to the clone.
  new CouplageEssai(exemplaire, "SolveurCouplage");
  new CouplageEssai(exemplaire, "CouplagePVT");
  new CouplageEssai(exemplaire, "SolveurCouplage_LiquideSolide");
  new MultiModeleEssai(exemplaire);
}
