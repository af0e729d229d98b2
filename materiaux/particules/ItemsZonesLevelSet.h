#pragma once

// Items on a family of level-set fields, one per object (grain, cell,
// particle), each positive inside its object. Only the first component of
// each view is read or written.
//
// ISChampConstantParZone: the zone of a point is the object whose level set
// is largest there (the last of equal largest ones), and the point takes
// that zone's constant value.
//  - With a "Distribution" block: the inputs are the level sets. "Taille"
//    (or "Partition", which wins; default 1000) values are drawn for the
//    zones, then as many for the outputs, from the process's sequence after
//    taking the master's state, so every process holds the same tables. One
//    output: zone z gets valeursZones[z mod taille]. Several outputs: output
//    i gets valeursChamps[i mod taille], whatever the point. A point in no
//    zone gets the law's first lower bound minus 1.
//  - Without: the inputs are the level sets followed by lo and hi. One
//    output: zone z of the n - 2 level sets gets lo + z (hi - lo) / (n - 3)
//    (at least 4 inputs); several outputs: output i gets
//    lo + i (hi - lo) / (s - 1).
//
// ISJointsMultiples: corrects level sets near the joints where several
// objects meet. Inputs: m level sets then their m band widths
// ("NbChampParametre" below 3), or c level sets, c widths and c activity
// flags (3 or more). Output i: phi_i, or, within its band |phi_i| < w_i,
// (phi_i - M) / 2 with M the largest of the other active level sets. A lone
// active level set is copied; inactive outputs are not written.
//
// ISCoordinence: the coordination number of every object: the number of
// other objects it touches anywhere on the mesh. Objects i < k touch at a
// point where 0 <= phi_i < precision and phi_k > -precision. Inputs: the N
// = "NbCells" level sets, then (with "ChampTemoin" non-zero) N witness
// values (0: the object does not exist). Outputs 0 to N - 1 receive the
// counts after the sweep; reduit combines the pairs of every process
// (collective: every process reaches it with the same N).

#include "modeles/particulaire/ItemSolveur.h"

#include <cstdint>
#include <memory>
#include <vector>

class DistributionNewVERDefaut;

namespace nuv {

class ISChampConstantParZone : public ItemSolveurEnregistre<ISChampConstantParZone>
{
public:
  static constexpr const char* nomClasse = "ISChampConstantParZone";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISChampConstantParZone();
  explicit ISChampConstantParZone(ManagerDeFichier* bloc);
  ~ISChampConstantParZone() override;
  void prepare() override;
  void calcule() override;

  // The largest table a block may ask for.
  static constexpr int tailleMaximum = 1 << 24;

  std::vector<double> valeursZones;
  std::vector<double> valeursChamps;
  std::unique_ptr<DistributionNewVERDefaut> distribution;
  std::int32_t taille = 1000;
  bool avecDistribution = false;
  double valeurHorsZone = 0.0;
};

class ISJointsMultiples : public ItemSolveurEnregistre<ISJointsMultiples>
{
public:
  static constexpr const char* nomClasse = "ISJointsMultiples";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISJointsMultiples() = default;
  explicit ISJointsMultiples(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

  std::int32_t nbChampParametre = 2;

private:
  // Level sets and the inputs per level set (2 or 3).
  int nombreLevelSets() const;
  std::vector<int> actifs;  // scratch of calcule
};

class ISCoordinence : public ItemSolveurEnregistre<ISCoordinence>
{
public:
  static constexpr const char* nomClasse = "ISCoordinence";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISCoordinence() = default;
  explicit ISCoordinence(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;
  void termine() override;
  void reduit() override;

  // The largest N(N - 1)/2 of a block.
  static constexpr long long nbPairesMaximum = 1LL << 27;

  double precision = 0.01;
  std::int32_t champTemoin = 0;
  std::int32_t nbCells = 0;
  // One flag per pair i < k, at k + i (2N - i - 1)/2 - i - 1.
  std::vector<std::int32_t> contacts;

private:
  std::size_t paire(int i, int k) const
  {
    return static_cast<std::size_t>(k) + static_cast<std::size_t>(i) * (2 * static_cast<std::size_t>(nbCells) - i - 1) / 2 -
           static_cast<std::size_t>(i) - 1;
  }
  void ecritComptes();
  std::vector<int> proches;  // scratch of calcule
};

// Each registers at its own place of the catalogue (ISJointsMultiples just
// after ISGeometreVER, ISCoordinence after ISTransposeTenseur).
void enregistreISChampConstantParZone();
void enregistreISJointsMultiples();
void enregistreISCoordinence();

} // namespace nuv
