#pragma once

// The neighbourhood of one automaton cell: the grid fills it with the centre
// cell's coordinates and the cell-data slots of the centre and its 3^d - 1
// neighbours (i = x + 3 y [+ 9 z], x, y, z in {0, 1, 2} for offsets -1, 0,
// +1; the centre is 4 or 13). calculeCapture lets every neighbour structure
// try to take the centre, keeps the deepest candidate per structure, turns
// an envelope surrounded by its own structure into its grain and, with
// remelting, turns cells back into liquid or regrows an envelope from a
// grain next to liquid. etapePotts reorients a solid cell among its
// neighbours' grains by a Monte Carlo draw. The object owns its tables, not
// the slots or the cell data.

#include <cstdint>
#include <functional>
#include <vector>

class DonneesCellulaire;
namespace CA {
class Structure;
}

class VoisinageCellulaire {
public:
  // `structures` is the model's list, indexed by structure number; it must
  // outlive the object. The cell size and the enthalpy flag are not used.
  VoisinageCellulaire(int dimension, double tailleCellule, int nbStructures, bool enthalpie,
                      const std::vector<CA::Structure*>& structures);
  virtual ~VoisinageCellulaire() = default;

  // Linear offset of each neighbour from the grid's strides.
  void calculeDeplacements(const std::uint32_t* pas);
  const long long* donneDeplacements() const { return deplacementsLineaires.data(); }
  void setVoisin(int i, DonneesCellulaire** case_) { cases[i] = case_; }
  DonneesCellulaire** donneVoisin(int i) const { return cases[i]; }
  double* donneCoordonnees() { return coordonnees; }
  int nbVoisins() const { return n; }

  // Non-null when at least one structure joined the centre (and no remelting
  // undid it); `nbCaptures` receives the capture attempts. Structure numbers
  // outside the list take no part.
  virtual DonneesCellulaire* calculeCapture(double tailleCellule, double* travail, bool refusion, double temperature,
                                            double levelSet, const double* poids, int element, bool trace,
                                            int& nbCaptures);
  // `tirage` gives the next integer of the sequence, 0 to 32767. Cells
  // without orientation take no part.
  virtual int etapePotts(double tailleCellule, double temperature, double J, const std::function<int()>& tirage);

private:
  DonneesCellulaire*& centre() { return *cases[centreIndice]; }
  DonneesCellulaire* voisin(int i) const { return cases[i] ? *cases[i] : nullptr; }
  bool structureConnue(int s) const { return s >= 0 && s < nbStructures; }

  int dimension;
  int n;
  int centreIndice;
  double coordonnees[3] = {0, 0, 0};
  std::vector<DonneesCellulaire**> cases;
  std::vector<int> decalages; // n x d, -1, 0 or +1
  std::vector<long long> deplacementsLineaires;
  const std::vector<CA::Structure*>& structures;
  int nbStructures;
  std::vector<char> presente;
  std::vector<unsigned> comptes;
  // Work of calculeCapture: per structure, the deepest candidate so far
  // (distance, data; propose once a candidate came), and the structures
  // that have one.
  struct Candidat {
    double distance = 0.0;
    DonneesCellulaire* donnees = nullptr;
    bool propose = false;
  };
  std::vector<Candidat> meilleurs;
  std::vector<int> proposees;
};
