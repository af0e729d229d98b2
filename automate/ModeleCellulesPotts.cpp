// Potts coarsening of the solid grains in a micro step: the grain cells
// below the liquidus are drawn in proportion to a thermally activated
// mobility, each drawn cell may take the grain of a neighbour (the flip of
// the capture neighbourhood), and the grains' cell counts follow. Local to
// the process: each process draws over its own cells from its own stream.
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr double constanteBoltzmann = 1.3806503e-23;

// The value of a field at barycentric coordinates of an element.
double interpolePotts(const Champ_Par& champ, int e, const double* lambda, std::unique_ptr<SimplexChampDefaut>& local,
                 std::vector<double>& valeurs)
{
  SimplexChampDefaut* v = champ.extraitSimplexChamp(e, local.get());
  if (v != local.get()) local.reset(v);
  valeurs.resize(static_cast<std::size_t>(std::max(1, champ.getNbComposantes())));
  v->combinaison(lambda, valeurs.data());
  return valeurs[0];
}

} // namespace

int ModeleCellules::tiragePotts()
{
  if (!etatPottsInitialise) {
    // One stream per process, from the run's seed and the rank: the flips
    // repeat at a given process count.
    const std::uint32_t graine = gestionCellules ? gestionCellules->graineGermination : 0u;
    etatPotts = graine ^ (0x9E3779B9u * (static_cast<std::uint32_t>(contexteParallele->donneRang()) + 1u));
    etatPottsInitialise = true;
  }
  return tirageAleatoireSur(etatPotts);
}

void ModeleCellules::grossissementPotts(VoisinageCellulaire& voisinage, double tau, double dtMicro,
                                        std::ostream* statistiques)
{
  if (champsParametres.size() < 6 || !champsParametres[0] || !champsParametres[1] || !champsParametres[4] ||
      !champsParametres[5])
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleCellules, le modele de Potts demande les champs parametre 0, 1, 4 et 5\n");
  const double dtMacro = champsParametres[0]->donneValeurs(0)[0];
  const double temps = champsParametres[1]->donneValeurs(0)[0];
  const Champ_Par& Tfin = *champsParametres[4];
  const Champ_Par& Tdeb = *champsParametres[5];
  GestionCellulesProfile& g = *gestionCellules;
  const KvPartitionnement::MaillageT& m = *g.donneMaillage();
  const int d = g.donneDimension();
  const double h = pasCellule;
  CA::Structure* structure = structures.empty() ? nullptr : structures[0];

  std::unique_ptr<Simplex> simplex(m.creeSimplex());
  std::vector<double> lambda(static_cast<std::size_t>(m.donneNbSommets()));
  std::unique_ptr<SimplexChampDefaut> localFin, localDebut;
  std::vector<double> valeurs;
  int elementRempli = -1;
  double centre[3] = {0, 0, 0};
  // T_a at the end of the micro step, from the end and start temperatures.
  auto temperature = [&](std::uint32_t k, int e) {
    if (e != elementRempli) {
      m.remplitSimplex(e, simplex.get());
      elementRempli = e;
    }
    g.centreCellule(k, centre);
    simplex->coordonneesBarycentriques(centre, lambda.data());
    const double Ta = interpolePotts(Tfin, e, lambda.data(), localFin, valeurs);
    const double Tb = interpolePotts(Tdeb, e, lambda.data(), localDebut, valeurs);
    const double reste = dtMacro - tau + dtMicro;
    return reste != 0.0 ? Tb + (Ta - Tb) * dtMicro / reste : Ta;
  };

  // 1-2. Weights of the eligible cells, in grid order, and their total.
  struct Eligible {
    std::uint32_t cellule;
    int element;
  };
  std::vector<Eligible> eligibles;
  std::vector<double> cumuls;
  double somme = 0.0;
  if (structure && simplex) {
    for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
      const EntreeCellule* r = g.courante();
      if (r->element < 0 || !r->donnees || r->donnees->donneType() != CodeCellule::grain) continue;
      const std::uint32_t k = g.numeroCourante();
      const double Ta = temperature(k, r->element);
      if (structure->liquidusAuPoint(lambda.data(), r->element) < Ta) continue;
      const double w = dZero * std::exp(-qPotts / (constanteBoltzmann * Ta)) / (h * h);
      eligibles.push_back({k, r->element});
      somme += w;
      cumuls.push_back(somme);
    }
  }
  if (!std::isfinite(somme))
    ErreurFatale("%d> Erreur : ModeleCellules, poids de Potts non finis (Dzero=%g, qPotts=%g)\n",
                 contexteParallele->donneRang(), dZero, qPotts);
  // Without weight nothing is normalised and nothing is drawn.
  if (somme > 0.0)
    for (double& c : cumuls) c /= somme;

  // 3-4. The draws. The walk of the Potts rule (subtract each weight from u
  // until one exceeds it) stops at the first cell whose cumulated weight
  // exceeds u: a search in the cumulated weights. A u past them all, left by
  // rounding, takes the last eligible cell.
  const long long nbTirages = nombreTiragesPotts(dtMacro, somme);
  if (nbTirages < 0)
    ErreurFatale("%d> Erreur : ModeleCellules, %g tirages de Potts pour un pas (plus de %g : Dzero=%g, qPotts=%g, "
                 "pas de temps %g)\n",
                 contexteParallele->donneRang(), std::ceil(dtMacro * somme), plafondTiragesPotts, dZero, qPotts, dtMacro);
  nbPasMonteCarlo += static_cast<double>(nbTirages);
  const auto tirage = [this] { return tiragePotts(); };
  for (long long t = 0; t < nbTirages; ++t) {
    const double u = tiragePotts() / 32768.0;
    std::size_t i = static_cast<std::size_t>(std::upper_bound(cumuls.begin(), cumuls.end(), u) - cumuls.begin());
    if (i >= eligibles.size()) i = eligibles.size() - 1;
    const Eligible& n = eligibles[i];
    g.remplitVoisinage(n.cellule, voisinage, false);
    const double Ta = temperature(n.cellule, n.element);
    if (!(structure->liquidusAuPoint(lambda.data(), n.element) > Ta)) continue;
    DonneesCellulaire*& donnees = g.trouveCellule(n.cellule)->donnees;
    ajouteCelluleGrain(donnees, -1);
    voisinage.etapePotts(h, Ta, poidsWK, tirage);
    ajouteCelluleGrain(donnees, 1);
  }

  // 6. Statistics over the grains known here.
  double nbGrains = static_cast<double>(grainsConnus.size());
  double volume = 0.0;
  const double volumeCellule = std::pow(h, d);
  for (const auto& [numero, grain] : grainsConnus) {
    const int nb = grain ? grain->donneNombreCellules(0) : 0;
    if (nb == 0) nbGrains -= 1.0;
    volume += nb * volumeCellule;
  }
  nbGrainsPotts = nbGrains;
  const double tailleMoyenne = nbGrains > 0.0 ? volume / nbGrains : 0.0;
  if (statistiques)
    *statistiques << "Temps est : " << temps + 1 << "  Nombre MCS est : " << nbPasMonteCarlo
                  << " Taile moyenne : " << tailleMoyenne << " Nombre de grains : " << nbGrainsPotts << "\n";
}

long long ModeleCellules::nombreTiragesPotts(double dtMacro, double somme)
{
  const double n = somme > 0.0 ? std::ceil(dtMacro * somme) : 0.0;
  if (!(n <= plafondTiragesPotts)) return -1;
  return n > 0.0 ? static_cast<long long>(n) : 0;
}

void ModeleCellules::ajouteCelluleGrain(const DonneesCellulaire* donnees, int increment)
{
  if (!donnees) return;
  const int* numero = donnees->donneNumeroGrain(0);
  if (!numero) return;
  auto grain = grainsConnus.find(*numero);
  if (grain == grainsConnus.end() || !grain->second) return;
  if (int* nb = grain->second->nombreCellules(0)) *nb += increment;
}
