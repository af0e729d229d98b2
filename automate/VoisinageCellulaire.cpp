#include "automate/VoisinageCellulaire.h"

#include "automate/DCOctaedre.h"
#include "automate/DCGrain.h"
#include "automate/DonneesCellulaire.h"
#include "automate/Structure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

VoisinageCellulaire::VoisinageCellulaire(int dimension, double tailleCellule, int nbStructures, bool enthalpie,
                                         const std::vector<CA::Structure*>& structures)
  : dimension(dimension), n(dimension == 2 ? 9 : 27), centreIndice(dimension == 2 ? 4 : 13),
    cases(static_cast<std::size_t>(n), nullptr), decalages(static_cast<std::size_t>(n) * dimension),
    deplacementsLineaires(static_cast<std::size_t>(n), 0), structures(structures),
    nbStructures(std::max(0, std::min(nbStructures, static_cast<int>(structures.size())))),
    presente(static_cast<std::size_t>(this->nbStructures), 0), comptes(static_cast<std::size_t>(this->nbStructures), 0),
    meilleurs(static_cast<std::size_t>(this->nbStructures))
{
  proposees.reserve(static_cast<std::size_t>(this->nbStructures));
  for (int i = 0; i < n; ++i) {
    int reste = i;
    for (int j = 0; j < dimension; ++j) {
      decalages[i * dimension + j] = reste % 3 - 1;
      reste /= 3;
    }
  }
}

void VoisinageCellulaire::calculeDeplacements(const std::uint32_t* pas)
{
  for (int i = 0; i < n; ++i) {
    long long d = 0;
    for (int j = 0; j < dimension; ++j) d += static_cast<long long>(decalages[i * dimension + j]) * pas[j];
    deplacementsLineaires[i] = d;
  }
}

DonneesCellulaire* VoisinageCellulaire::calculeCapture(double h, double* travail, bool refusion, double temperature,
                                                       double levelSet, const double* poids, int element, bool trace,
                                                       int& nbCaptures)
{
  nbCaptures = 0;
  DonneesCellulaire* resultat = nullptr;
  // The best candidate per structure lives in meilleurs[s]; the structures
  // that have one are listed in proposees.
  proposees.clear();
  double ps = 0.0;
  // The centre's data stays the same until the candidates join it: what the
  // loop asks of it is asked once.
  DonneesCellulaire* const donneesCentre = centre();
  DonneesCellulaire* const liquide = DCLiquide::instance();
  const int typeCentre = donneesCentre->donneType();
  const bool centreLiquide = typeCentre == CodeCellule::liquide;
  const int nbStructuresCentre = donneesCentre->donneNombreStructures();
  std::fill(presente.begin(), presente.end(), 0);
  std::fill(comptes.begin(), comptes.end(), 0u);
  if (typeCentre >= 1 || typeCentre == CodeCellule::air)
    for (int z = 0; z < nbStructuresCentre; ++z) {
      const int s = donneesCentre->donneStructureId(z);
      if (structureConnue(s)) presente[s] = 1;
    }
  const bool centreCroissant = donneesCentre->estEvolutif() && donneesCentre->estActif();
  // Whether a growing centre may take a liquid (index 1) or another (0)
  // neighbour's structure, asked at the first neighbour that needs it.
  signed char centrePrend[2] = {-1, -1};
  auto prend = [&](bool voisinLiquide) {
    signed char& r = centrePrend[voisinLiquide ? 1 : 0];
    if (r < 0) {
      bool peut = false;
      for (int z = 0; !peut && z < nbStructuresCentre; ++z)
        peut = donneesCentre->peutCapturerStructure(voisinLiquide, z);
      r = peut ? 1 : 0;
    }
    return r == 1;
  };
  unsigned reels = 0;
  for (int i = 0; i < n; ++i) {
    DonneesCellulaire* v = voisin(i);
    if (trace) std::printf("voisin %d = %p\n", i, static_cast<void*>(v));
    if (!v || i == centreIndice) continue;
    // The shared liquid is real unless a growing centre cannot take liquid,
    // and holds no structure of the list.
    if (v == liquide && !trace) {
      if (!centreCroissant || prend(true)) ++reels;
      continue;
    }
    const int typeVoisin = v->donneType();
    if (typeVoisin == CodeCellule::air) continue;
    bool reel = true;
    if (centreCroissant) {
      reel = !v->estEvolutif() || v->estActif();
      if (!reel) reel = prend(typeVoisin == CodeCellule::liquide);
    }
    if (!reel) continue;
    ++reels;
    const int nbStructuresVoisin = v->donneNombreStructures();
    if (trace)
      std::printf("\tvoisin reel! nbstructures=%d type=%d %d structure=%d\n", nbStructuresVoisin, typeVoisin,
                  v->donneTypeStructure(0), v->donneStructureId(0));
    for (int z = 0; z < nbStructuresVoisin; ++z) {
      const int s = v->donneStructureId(z);
      // A structure number outside the model's list takes no part.
      if (!trace && !structureConnue(s)) continue;
      const bool peut = v->peutCapturerStructure(centreLiquide, z);
      if (trace) std::printf("  structure z=%d du voisin, type=%d, peut_capturer=%d\n", z, s, peut ? 1 : 0);
      if (!structureConnue(s)) continue;
      ++comptes[s];
      if (!peut || presente[s]) continue;
      ++nbCaptures;
      DonneesCellulaire* candidat = nullptr;
      // A candidate no deeper than the structure's best would be dropped at
      // once: it need not be made.
      Candidat& meilleur = meilleurs[s];
      const double seuil = meilleur.propose ? meilleur.distance : 0.0;
      v->CaptureStructureSous(coordonnees, structures[s]->donneMethodeZonePateuse(), h, structures[s]->donneLambda1(),
                              seuil, ps, candidat, travail, z);
      if (trace) std::printf("\tPeut capturer...\n\tps=%e dc=%p\n", ps, static_cast<void*>(candidat));
      if (!candidat) continue;
      if (trace) std::printf("\t%d m'a capture, ps=%e, type=%d\n", i, ps, s);
      if (!meilleur.propose) {
        meilleur = {0.0, nullptr, true};
        proposees.push_back(s);
      }
      if (meilleur.distance > ps) {
        if (meilleur.donnees) meilleur.donnees->libere();
        meilleur.distance = ps;
        meilleur.donnees = candidat;
      } else {
        candidat->libere();
      }
    }
  }
  if (!proposees.empty()) {
    // In increasing structure number.
    std::sort(proposees.begin(), proposees.end());
    for (int s : proposees) {
      Candidat& meilleur = meilleurs[s];
      if (meilleur.donnees) centre() = centre()->ajouteStructure(meilleur.donnees);
      meilleur = {};
    }
    proposees.clear();
    resultat = centre();
  }
  // A centre still liquid neither completes nor remelts.
  if (centre() == liquide && !trace) return resultat;
  // An envelope that all its real neighbours share is complete once full.
  for (int z = 0; z < centre()->donneNombreStructures(); ++z) {
    if (trace) std::printf(" ########### %u / %u\n", comptes.empty() ? 0u : comptes[0], reels);
    if (!centre()->estEvolutifStructure(z)) continue;
    const int s = centre()->donneStructureId(z);
    const int type = centre()->donneTypeStructure(z);
    if (!(type >= 1 || type == CodeCellule::air) || !structureConnue(s) || comptes[s] != reels) continue;
    // A spherulite is its own grain: it stays as it is (giving way to itself
    // would release it).
    if (type == CodeCellule::spherolite) continue;
    if (centre()->donneFraction(z) >= 1.0) centre() = centre()->substitueStructure(centre()->donneGrain(z), z);
  }
  const int type = centre()->donneType();
  const int sCentre = centre()->donneStructureId(0);
  // Remelting needs the centre's structure: a centre of no known structure
  // stays as it is.
  if (refusion && type != CodeCellule::liquide && levelSet <= 0.0 && structureConnue(sCentre)) {
    const double TL = structures[sCentre]->liquidusAuPoint(poids, element);
    if (temperature > TL) {
      centre()->libere();
      centre() = DCLiquide::instance();
      resultat = nullptr;
    } else if (type == CodeCellule::grain) {
      for (int i = 0; i < n; ++i) {
        DonneesCellulaire* v = voisin(i);
        if (i == centreIndice || !v || v->donneType() != CodeCellule::liquide) continue;
        auto* grain = dynamic_cast<DCGrain*>(centre());
        auto* o = new DCOctaedre(grain, h / 5.0, coordonnees, 0.0);
        // A private grain was the cell's alone: the envelope now holds it.
        if (grain && grain->estPrive()) o->prendGrain();
        o->calculAmax_init(0, h, 0.0, 0);
        centre() = o;
        break;
      }
      resultat = nullptr;
    } else if (type == CodeCellule::air) {
      for (int i = 0; i < n; ++i) {
        DonneesCellulaire* v = voisin(i);
        if (i == centreIndice || !v || v->donneType() != CodeCellule::liquide) continue;
        centre()->libere();
        centre() = DCLiquide::instance();
        break;
      }
      resultat = nullptr;
    }
  }
  return resultat;
}

int VoisinageCellulaire::etapePotts(double h, double temperature, double J, const std::function<int()>& tirage)
{
  const float* angleCentre = centre() ? centre()->donneOrientation(0) : nullptr;
  if (!angleCentre) return 0;
  bool different = false;
  for (int i = 0; i < n; ++i) {
    DonneesCellulaire* v = voisin(i);
    if (!v) continue;
    if (v->donneType() == CodeCellule::liquide) return 0;
    const float* a = v->donneOrientation(0);
    if (i != centreIndice && a && a[0] != angleCentre[0]) different = true;
  }
  if (!different) return 0;
  // The grain neighbours with an orientation.
  std::vector<int> grains;
  for (int i = 0; i < n; ++i) {
    DonneesCellulaire* v = voisin(i);
    if (i != centreIndice && v && v->donneType() == CodeCellule::grain && v->donneOrientation(0)) grains.push_back(i);
  }
  auto angle = [&](int i) { return voisin(i)->donneOrientation(0)[0]; };
  std::vector<int> candidats;
  for (std::size_t j = 0; j < grains.size(); ++j) {
    bool repete = false;
    for (std::size_t k = j + 1; k < grains.size() && !repete; ++k) repete = angle(grains[k]) == angle(grains[j]);
    if (!repete) candidats.push_back(grains[j]);
  }
  if (candidats.empty()) return 0;
  std::vector<double> energies(candidats.size(), 0.0);
  for (std::size_t q = 0; q < candidats.size(); ++q)
    for (int k : grains)
      energies[q] += J * ((angle(k) == angleCentre[0] ? 1.0 : 0.0) - (angle(k) == angle(candidats[q]) ? 1.0 : 0.0));
  // Weights relative to the lowest energy: the same shares, no overflow.
  const double emin = *std::min_element(energies.begin(), energies.end());
  const double kT = 1.3806503e-23 * temperature;
  std::vector<double> cumul(candidats.size());
  double somme = 0.0;
  for (std::size_t q = 0; q < candidats.size(); ++q) somme += cumul[q] = std::exp(-(energies[q] - emin) / kT);
  double p = 0.0;
  for (double& c : cumul) c = p += c / somme;
  const double r = tirage() / 32768.0;
  for (std::size_t q = 0; q < candidats.size(); ++q)
    if (cumul[q] > r) {
      // The cell takes the neighbour's grain: a shared grain itself, a
      // private one (its neighbour's alone) as a copy; its own goes.
      DonneesCellulaire*& c = centre();
      DonneesCellulaire* grain = voisin(candidats[q])->Copy();
      c->libere();
      c = grain;
      break;
    }
  return 0;
}
