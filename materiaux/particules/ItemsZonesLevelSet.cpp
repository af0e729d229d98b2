/*
 * Derives values from a family of level sets: a constant per zone, level sets corrected near
 * joints, and the number of contacts of each object. The first two items work point by point, with
 * tables or scratch lists prepared beforehand. The contact count needs a whole sweep: prepare
 * clears the pair flags, calcule raises them at each point, termine writes the local counts, and
 * reduit merges the flags of the processes and writes the counts again. Sizes are checked in
 * prepare because calcule indexes inputs and outputs directly.
 */
#include <petscsys.h>

#include "materiaux/particules/ItemsZonesLevelSet.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

// The view must hold a value: the pointer is not tested here.
double premiere(const ItemChamp& vue) { return vue.getValeurs()[0]; }

} // namespace

// ------------------------------------------------------------------ zones

ISChampConstantParZone::ISChampConstantParZone() = default;
// Defined here, where DistributionNewVERDefaut is a complete type; the header only declares it,
// and the unique_ptr could not delete it there.
ISChampConstantParZone::~ISChampConstantParZone() = default;

ISChampConstantParZone::ISChampConstantParZone(ManagerDeFichier* bloc)
{
  if (bloc->existeCle(std::string("Distribution"))) {
    const std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle(std::string("Distribution")));
    distribution.reset(DistributionNewVERDefaut::creeDistribution(sousBloc.get()));
    avecDistribution = true;
  }
  taille = lireEntier(*bloc, "Taille", taille);
  // The value just read serves as the default, which is how "Partition" overrides "Taille" and how
  // either may be given alone.
  taille = lireEntier(*bloc, "Partition", taille);
  if (taille <= 0 || taille > tailleMaximum)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ISChampConstantParZone : \"Taille\" ou \"Partition\" doit etre entre 1 et %d (%d)\n",
                         tailleMaximum, taille);
  // Both tables are zeroed before the return below, so calcule can index them even when no law was
  // built, and in that case nothing is drawn.
  valeursZones.assign(static_cast<std::size_t>(taille), 0.0);
  valeursChamps.assign(static_cast<std::size_t>(taille), 0.0);
  if (!distribution) return;
  // Every process builds the item from the same block: from the master's
  // state, every process draws the same tables.
  partageEtatAleatoire();
  // The order of the draws is part of the result: zones first, then outputs, from one sequence.
  // Swapping the loops would change both tables for the same starting state.
  for (double& v : valeursZones) v = distribution->tireValeur();
  for (double& v : valeursChamps) v = distribution->tireValeur();
  valeurHorsZone = distribution->bornes.empty() ? 0.0 : distribution->bornes[0];
}

void ISChampConstantParZone::prepare()
{
  // Checked before the first entry, on every process alike.
  if (!avecDistribution && nbSorties() == 1 && nbEntrees() < 4) ErreurFatale("Probleme dans ISChampConstantParZone\n");
  if (!avecDistribution && nbSorties() > 1 && nbEntrees() < 2)
    ErreurFatale("Erreur : ISChampConstantParZone : sans distribution il faut les deux champs parametres des bornes\n");
}

void ISChampConstantParZone::calcule()
{
  const std::size_t s = nbSorties();
  const std::size_t n = nbEntrees();
  if (s == 0) return;
  if (avecDistribution && s != 1) {
    // With several outputs the level sets are not looked at, and the table is reused cyclically:
    // with taille = 3, output 4 takes value 1.
    for (std::size_t i = 0; i < s; ++i) sortie(i).getValeurs()[0] = valeursChamps[i % static_cast<std::size_t>(taille)];
    return;
  }
  if (!avecDistribution && s != 1) {
    const double lo = premiere(entree(n - 2)), hi = premiere(entree(n - 1));
    // The outputs are evenly spaced with both ends included: lo = 0, hi = 1 and five outputs give
    // 0, 0.25, 0.5, 0.75 and 1. The divisor is at least 1 since s is at least 2 here.
    for (std::size_t i = 0; i < s; ++i) sortie(i).getValeurs()[0] = lo + static_cast<double>(i) * (hi - lo) / (s - 1);
    return;
  }
  // n is unsigned: with fewer than two inputs n - 2 would wrap to a huge count, and with three the
  // divisor n - 3 below would be zero.
  if (!avecDistribution && n < 4) ErreurFatale("Probleme dans ISChampConstantParZone\n");
  const std::size_t nLevelSets = avecDistribution ? n : n - 2;
  long long z = -1;
  double plusGrand = -DBL_MAX;
  for (std::size_t i = 0; i < nLevelSets; ++i) {
    const double phi = premiere(entree(i));
    // The comparison with >= makes the last of equal level sets win. The sign does not matter: for
    // -0.2 and -0.1, a point outside both objects, zone 1 is chosen. z stays at -1 if there is no
    // level set, or none that compares (NaN or minus infinity).
    if (phi >= plusGrand) {
      plusGrand = phi;
      z = static_cast<long long>(i);
    }
  }
  double& resultat = sortie(0).getValeurs()[0];
  if (avecDistribution) {
    resultat = z < 0 ? valeurHorsZone - 1.0 : valeursZones[static_cast<std::size_t>(z) % static_cast<std::size_t>(taille)];
    return;
  }
  const double lo = premiere(entree(n - 2)), hi = premiere(entree(n - 1));
  // The n - 2 level sets are spread from lo to hi inclusive, hence n - 3 intervals. With n = 6, lo
  // = 0 and hi = 3, zone 2 gets 0 + 2 * 3 / 3 = 2.
  resultat = z < 0 ? lo - 1.0 : lo + static_cast<double>(z) * (hi - lo) / static_cast<double>(n - 3);
}

void enregistreISChampConstantParZone() { enregistreItem<ISChampConstantParZone>(); }

// ----------------------------------------------------------------- joints

ISJointsMultiples::ISJointsMultiples(ManagerDeFichier* bloc)
{
  nbChampParametre = lireEntier(*bloc, "NbChampParametre", nbChampParametre);
}

// Inputs that do not fill a whole group are dropped by the integer division: seven inputs at two
// per level set make m = 3, and the widths then start at input 3. Every value of nbChampParametre
// from 3 up counts as three per level set.
int ISJointsMultiples::nombreLevelSets() const
{
  const int parLevelSet = nbChampParametre < 3 ? 2 : 3;
  return static_cast<int>(nbEntrees()) / parLevelSet;
}

void ISJointsMultiples::prepare()
{
  const int m = nombreLevelSets();
  // An output is needed for inactive level sets too, because output i keeps the number of level
  // set i.
  if (static_cast<int>(nbSorties()) < m)
    ErreurFatale("Erreur : ISJointsMultiples : %d level sets mais %zu champs solutions\n", m, nbSorties());
}

void ISJointsMultiples::calcule()
{
  const int m = nombreLevelSets();
  const bool avecDrapeaux = nbChampParametre >= 3;
  actifs.clear();
  for (int i = 0; i < m; ++i)
    if (!avecDrapeaux || premiere(entree(static_cast<std::size_t>(2 * m + i))) != 0.0) actifs.push_back(i);
  if (actifs.empty()) return;
  // A lone level set has no rival: max2 would still be -DBL_MAX and the correction would give an
  // enormous value.
  if (actifs.size() == 1) {
    sortie(static_cast<std::size_t>(actifs[0])).getValeurs()[0] = premiere(entree(static_cast<std::size_t>(actifs[0])));
    return;
  }
  // The two largest level sets: the largest of the others is the second
  // for the first, the first for every other.
  int premier = -1;
  double max1 = -DBL_MAX, max2 = -DBL_MAX;
  for (int i : actifs) {
    const double phi = premiere(entree(static_cast<std::size_t>(i)));
    // The test on premier lets the first active level set in whatever its value. On a tie for the
    // largest, the later one goes to max2, so both are corrected to zero within their bands.
    if (premier < 0 || phi > max1) {
      max2 = max1;
      max1 = phi;
      premier = i;
    } else if (phi > max2) {
      max2 = phi;
    }
  }
  for (int i : actifs) {
    const double phi = premiere(entree(static_cast<std::size_t>(i)));
    const double w = premiere(entree(static_cast<std::size_t>(m + i)));
    double v = phi;
    // Near a joint the two largest level sets become opposite, so they share one zero line. With
    // 0.3, 0.1 and -0.2 and widths of 0.5, the results are 0.1, -0.1 and -0.25.
    if (std::fabs(phi) < w) v = 0.5 * (phi - (i == premier ? max2 : max1));
    sortie(static_cast<std::size_t>(i)).getValeurs()[0] = v;
  }
}

void enregistreISJointsMultiples() { enregistreItem<ISJointsMultiples>(); }

// ------------------------------------------------------------ coordinence

ISCoordinence::ISCoordinence(ManagerDeFichier* bloc)
{
  if (bloc->existeCle(std::string("Precision")))
    bloc->lireCleFormatee(precision, std::string("Precision"));
  else
    std::printf("Attention: precision non precisee et donc fixee a 1e-2\n");
  champTemoin = lireEntier(*bloc, "ChampTemoin", 0);
  if (!bloc->existeCle(std::string("NbCells"))) ErreurFatale("Probleme : Pas de mot cle NbCells dans ISCoordinence !\n");
  bloc->lireCleFormatee(nbCells, std::string("NbCells"));
  // Widened to 64 bits before the product: 100000 objects would make 4999950000 pairs, too many
  // for a 32-bit integer. The bound accepts at most N = 16384, and the number of flags then fits
  // the int count that MPI_Allreduce takes.
  const long long n = nbCells;
  if (n <= 0 || n * (n - 1) / 2 > nbPairesMaximum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISCoordinence : \"NbCells\" doit etre positif et au plus %d (%d)\n",
                         static_cast<int>(std::sqrt(2.0 * static_cast<double>(nbPairesMaximum))), nbCells);
  contacts.assign(static_cast<std::size_t>(n * (n - 1) / 2), 0);
}

void ISCoordinence::prepare()
{
  const std::size_t entrees = static_cast<std::size_t>(nbCells) * (champTemoin != 0 ? 2 : 1);
  if (nbEntrees() < entrees || nbSorties() < static_cast<std::size_t>(nbCells))
    ErreurFatale("Erreur : ISCoordinence : %d objets demandent %zu champs parametres et %d champs solutions (%zu et %zu "
                 "donnes)\n",
                 nbCells, entrees, nbCells, nbEntrees(), nbSorties());
  // Contacts accumulate over one sweep, so flags left from the previous sweep must go before the
  // first entry.
  std::fill(contacts.begin(), contacts.end(), 0);
}

void ISCoordinence::calcule()
{
  // The objects that reach the point (phi > -precision), in order: only
  // pairs among them can touch here.
  proches.clear();
  // The numbers are stored in increasing order, which paire relies on: it expects i < k. An object
  // whose witness is 0 is left out, whatever its level set.
  for (int k = 0; k < nbCells; ++k) {
    if (champTemoin != 0 && premiere(entree(static_cast<std::size_t>(nbCells + k))) == 0.0) continue;
    if (premiere(entree(static_cast<std::size_t>(k))) > -precision) proches.push_back(k);
  }
  for (std::size_t a = 0; a < proches.size(); ++a) {
    const double phi = premiere(entree(static_cast<std::size_t>(proches[a])));
    // The narrow band is required of the lower-numbered object of the pair; the other has already
    // passed the wider test. With precision 0.01, values 0.005 for object 0 and -0.005 for object
    // 1 mark a contact.
    if (!(phi >= 0.0 && phi < precision)) continue;
    // The flag is set, not incremented, so a pair touching at many points counts once. For N = 4
    // the pairs (0,1), (0,3), (1,2) and (2,3) fall at 0, 2, 3 and 5.
    for (std::size_t b = a + 1; b < proches.size(); ++b) contacts[paire(proches[a], proches[b])] = 1;
  }
}

// Counts are rebuilt from the flags and assigned, not added to the output, so calling this from
// termine and again from reduit does not double them.
void ISCoordinence::ecritComptes()
{
  std::vector<double> comptes(static_cast<std::size_t>(nbCells), 0.0);
  for (int i = 0; i < nbCells; ++i)
    for (int k = i + 1; k < nbCells; ++k)
      if (contacts[paire(i, k)] != 0) {
        comptes[static_cast<std::size_t>(i)] += 1.0;
        comptes[static_cast<std::size_t>(k)] += 1.0;
      }
  // A process that swept no entry of a node or element field has views on
  // no value: nothing to write there.
  for (int i = 0; i < nbCells; ++i)
    if (double* v = sortie(static_cast<std::size_t>(i)).getValeurs()) v[0] = comptes[static_cast<std::size_t>(i)];
}

void ISCoordinence::termine() { ecritComptes(); }

void ISCoordinence::reduit()
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL && !contacts.empty()) {
    // The maximum of 0 and 1 flags acts as a logical or: a contact seen by several processes stays
    // one contact, where summing their counts would repeat it. With N = 1 there is no pair, and
    // all processes skip the call alike.
    MPI_Allreduce(MPI_IN_PLACE, contacts.data(), static_cast<int>(contacts.size()), MPI_INT32_T, MPI_MAX, communicateur);
    ++statistiquesEchanges().collectives;
  }
  ecritComptes();
}

void enregistreISCoordinence() { enregistreItem<ISCoordinence>(); }

} // namespace nuv
