/*
 * Turns the weight field's entities into packed records of centre and radius, gathers them on
 * every process through rassembleBlocs, then evaluates the union of balls by a plain double loop
 * over own entities and balls. The names read by the block constructor are resolved again at each
 * call of Resoudre, and the checks on fields and meshes come before the first index is used. The
 * gather is collective, so every process has to reach it, even one with no weight entity of its
 * own.
 */
#include <petscsys.h>

#include "modeles/grains/ModeleVERSurMaillage.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/grains/RassembleBlocs.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

using KvPartitionnement::MaillageT;

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

// The mesh of a node or element field; a constant field has no positions.
const MaillageT* maillageDe(const Champ_Par* c)
{
  // The callers use the mesh without a further test of the partition, so both cases end in nullptr
  // here and Resoudre turns that into a refusal.
  if (c->estConstant() || !c->getPartitionnement()) return nullptr;
  return c->getPartitionnement()->donneMaillage();
}

} // namespace

ModeleVERSurMaillage::ModeleVERSurMaillage(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleVERSurMaillage::ModeleVERSurMaillage(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  parametres = std::move(listes.parametres);
  solutions = std::move(listes.solutions);
}

ModeleVERSurMaillage::ModeleVERSurMaillage() = default;

ModeleVERSurMaillage::~ModeleVERSurMaillage() = default;

void ModeleVERSurMaillage::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  const char* n = nom.c_str();
  // This test comes first because parametres[0], solutions[0] and solutions[1] are read below
  // without a bounds check.
  if (parametres.empty() || solutions.size() < 2)
    ARRET("Erreur : ModeleVERSurMaillage %s : il faut un champ parametre (les poids) et deux champs solution\n", n);
  const Champ_Par* W = donneChampParametre(parametres[0].c_str());
  if (!W) ARRET("Erreur : ModeleVERSurMaillage %s : le champ parametre %s n'existe pas\n", n, parametres[0].c_str());
  Champ_Par* F = donneChampLocal(solutions[0].c_str());
  Champ_Par* I = donneChampLocal(solutions[1].c_str());
  if (!F || !I)
    ARRET("Erreur : ModeleVERSurMaillage %s : le champ solution %s n'existe pas\n", n,
          (F ? solutions[1] : solutions[0]).c_str());
  const MaillageT* mW = maillageDe(W);
  const MaillageT* mF = maillageDe(F);
  if (!mW || !mF)
    ARRET("Erreur : ModeleVERSurMaillage %s : le champ %s doit etre un champ aux noeuds ou aux elements\n", n,
          (mW ? F : W)->donneNom());
  if (I->getSupport() != F->getSupport() || I->getPartitionnement() != F->getPartitionnement())
    ARRET("Erreur : ModeleVERSurMaillage %s : le champ %s n'a pas les entites du champ %s\n", n, I->donneNom(),
          F->donneNom());
  if (estProcesseurMaitre()) std::printf("Champ Poids : %s\n", W->donneNom());
  const_cast<Champ_Par*>(W)->miseAJourRecouvrement();

  // Every ball (centre in F's dimension, then radius) on every process. A
  // centre from a mesh of lower dimension has its missing coordinates at 0.
  const int dim = mF->donneDimension();
  // A record is dim coordinates followed by the radius: in 2D a ball at (1, 4) of radius 0.5 is
  // packed as 1, 4, 0.5.
  const int largeur = dim + 1;
  std::vector<double> locales;
  locales.reserve(static_cast<std::size_t>(W->getNbLocal()) * largeur);
  for (int j = W->getIndiceDebut(); j < W->getIndiceFin(); ++j) {
    double y[3] = {0.0, 0.0, 0.0};
    mW->donnePosition(j, W->getEntite(), y);
    // Only the first dim coordinates are kept, so centres from a 3D mesh lose their third one when
    // F lives on a 2D mesh.
    locales.insert(locales.end(), y, y + dim);
    locales.push_back(W->getValeur(j, 0));
  }
  const std::vector<double> boules = rassembleBlocs(locales, largeur, "boules", n);
  const std::size_t nbBoules = boules.size() / largeur;

  if (nbBoules > 0) {
    for (int i = F->getIndiceDebut(); i < F->getIndiceFin(); ++i) {
      double x[3] = {0.0, 0.0, 0.0};
      mF->donnePosition(i, F->getEntite(), x);
      // Start below any ordinary candidate, so that the first ball replaces it. With radius 2 at
      // distance 5 and radius 1 at distance 0.5 the candidates are -3 and 0.5: f ends at 0.5 and
      // the indicator at 1.
      double f = -DBL_MAX;
      for (std::size_t b = 0; b < nbBoules; ++b) {
        const double* boule = &boules[b * largeur];
        double d2 = 0.0;
        for (int k = 0; k < dim; ++k) d2 += (x[k] - boule[k]) * (x[k] - boule[k]);
        f = std::max(f, boule[dim] - std::sqrt(d2));
      }
      F->donneValeurs(i)[0] = f;
      I->donneValeurs(i)[0] = f >= 0.0 ? 1.0 : 0.0;
    }
    // The loop wrote own entities only; the ghost copies of both fields are refreshed once it is
    // over.
    F->miseAJourRecouvrement();
    I->miseAJourRecouvrement();
  }

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre()) std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void enregistreModeleVERSurMaillage() { new ModeleVERSurMaillage(exemplaire); }
