#pragma once

// The automaton's output regions: slices of the cell grid one cell thick
// along x, y or z (TrancheX, TrancheY, TrancheZ) and boxes (BoiteNew). Each
// region also carries the selection criteria of its data-file block: which
// kinds of cell it writes (liquid, air), which structure the cell must hold,
// and whether only the solid-liquid interface, the cells next to another
// grain or the cells next to a neighbour without cell are written.
//
// The model binds every region to the grid before a writing pass
// (initialise), then asks, for each stored cell (estEcrite) or each record of
// the grid's output list (estEcriteDansListe), whether it is written;
// contient is the geometric test alone.

#include <cstdint>
#include <vector>

class DonneesCellulaire;
class GestionCellules;
struct CelluleTampon;
struct EntreeCellule;

class Domaine {
public:
  Domaine(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
          bool buffer, int structure);
  Domaine(const Domaine&) = delete;
  Domaine& operator=(const Domaine&) = delete;
  virtual ~Domaine() = default;

  virtual void affiche() const;
  // Keeps the grid (not owned) and (re)allocates the 3^d neighbour buffer.
  virtual void initialise(GestionCellules* grille, double h);
  virtual bool contient(std::uint32_t k) const = 0;
  virtual int donneIndice() const { return -1; }

  // Whether the stored cell k, holding D, is written. Reads k's neighbours
  // when a boundary criterion decides.
  bool estEcrite(std::uint32_t k, DonneesCellulaire* D);
  // The same question for a record of the output list, whose two flags the
  // model set when it buffered it: drapeau1, the cell borders another grain;
  // drapeau2, it borders a neighbour without cell.
  bool estEcriteDansListe(const CelluleTampon& R) const;

  // Written from the buffered output list rather than from the grid.
  bool donneBuffer() const { return buffer; }
  int donneStructure() const { return structure; }

protected:
  // Steps common to both selections: kind of cell, structure, region.
  bool passeFiltres(std::uint32_t k, const DonneesCellulaire* D) const;

  bool ecrireLiquide;
  bool ecrireAir;
  bool interfaceSL;
  bool frontiereDomaine;
  bool frontiereGrains;
  int structure;
  bool buffer;
  std::vector<EntreeCellule*> voisins; // 3^d, filled by GestionCellules::setVoisins
  GestionCellules* grille = nullptr;   // not owned
};

// A slice one cell thick: the cells whose index on the slice's axis is
// floor((position - o) / h), o the grid's lower corner on that axis. A
// position outside the grid gives an empty slice.
class Tranche : public Domaine {
public:
  Tranche(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
          bool buffer, int structure, double position);
  void affiche() const override;
  double donnePosition() const { return position; }
  std::uint32_t donneIndiceTranche() const { return indice; }

protected:
  // The slice's index on axis a, from the grid's corner and the cell edge.
  void calculeIndice(int axe, double h);

  double position;
  std::uint32_t indice = 0;
};

class TrancheX : public Tranche {
public:
  using Tranche::Tranche;
  void initialise(GestionCellules* grille, double h) override;
  bool contient(std::uint32_t k) const override;
};

class TrancheY : public Tranche {
public:
  using Tranche::Tranche;
  void initialise(GestionCellules* grille, double h) override;
  bool contient(std::uint32_t k) const override;
};

// Only on a 3-D grid: binding one to a 2-D grid ends the run.
class TrancheZ : public Tranche {
public:
  using Tranche::Tranche;
  void initialise(GestionCellules* grille, double h) override;
  bool contient(std::uint32_t k) const override;
};

// The cells whose centre lies in [x_min, x_max] x [y_min, y_max]
// [x [z_min, z_max]], bounds included; every cell when englobante is set.
class BoiteNew : public Domaine {
public:
  BoiteNew(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
           bool buffer, double xMin, double xMax, double yMin, double yMax, double zMin, double zMax,
           bool englobante, int structure);
  void affiche() const override;
  void initialise(GestionCellules* grille, double h) override;
  bool contient(std::uint32_t k) const override;

private:
  double xMin, xMax, yMin, yMax, zMin, zMax;
  bool englobante;
  mutable std::vector<double> centre; // d
  std::vector<double> boite;          // 2d: lower corner, upper corner
};
