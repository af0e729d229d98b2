#pragma once

// The sweep of one pointwise item over a range of entries of distributed
// fields: optional initialisation of the solution fields from other fields,
// the item's prepare, its calcule at every entry, its termine and (unless the
// sweep is local) its reduction across processes, the refresh of the ghost
// copies, and the averaging of the flagged solution fields by the number of
// entries swept. The item and the fields are the caller's.

#include <memory>
#include <vector>

class Champ_Par;

namespace nuv {
class ItemChamp;
class ItemSolveur;
}

class SolveurParticulaire
{
public:
  explicit SolveurParticulaire(nuv::ItemSolveur* item);
  ~SolveurParticulaire();
  SolveurParticulaire(const SolveurParticulaire&) = delete;
  SolveurParticulaire& operator=(const SolveurParticulaire&) = delete;

  // Non-zero: nothing is combined across processes, and averaging divides
  // by this process's own count of entries.
  void setLocal(int local) { this->local = local; }
  // The entries [premiere, fin) of this process. Collective unless local:
  // the count of entries is summed over every process.
  void setBornes(int premiere, int fin);
  void setChampsParametre(int nombre, Champ_Par* const* champs);
  void setChampsSolution(int nombre, Champ_Par* const* champs);
  // Entry i of each list belongs to solution field i: the field its values
  // are copied from before the sweep (null: none), and whether it is
  // averaged. Both lists are the caller's and are read at every run.
  void setInitialisation(const std::vector<Champ_Par*>* initialisation, const std::vector<int>* moyenner);
  // Runs one sweep (collective: reduction and ghost refreshes) and gives
  // its wall-clock time in seconds.
  void resoudre(double& temps);

  long long donneNbEntrees() const { return nbEntrees; }

private:
  std::vector<Champ_Par*> champsSolution;
  std::vector<Champ_Par*> champsParametre;
  nuv::ItemSolveur* item;
  int local = 0;
  int premiereEntree = 0;
  int finEntrees = 0;
  // Over every process unless local; a sum that an int would not hold at
  // 100M entries per process and 1000 processes is kept whole.
  long long nbEntrees = 0;
  const std::vector<int>* moyenner = nullptr;
  const std::vector<Champ_Par*>* champsInitialisation = nullptr;
};
