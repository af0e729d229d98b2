#pragma once

// Base of the local solvers whose unknowns are several fields at every node.
// Inside a node block, the unknowns of field f sit at o[f] .. o[f+1]-1, with
// o the prefix sums of the component counts: node-major, field-major inside a
// node. The add operations place a block computed for one pair of fields (a
// dense row-major matrix of nr*c[f] rows and nc*c[g] columns, row i*c[f]+k
// for component k at node i) or a vector of one field (nr*c[f] values) into
// the element system or into an array of the same layout. A deriving class
// sets the block size to o[nf] after describing its fields.

#include "solveurs/SolveurLocal.h"

class SolveurMultiChamp : public SolveurLocal {
public:
  // Hands the derived class's name on to the registry, printing nothing.
  SolveurMultiChamp(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  explicit SolveurMultiChamp(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  // Two fields whose counts are left to setChamps.
  SolveurMultiChamp();
  SolveurMultiChamp(int nbChamps, const int* nbComposantes);
  ~SolveurMultiChamp() override;

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;

  // Adds the (f, g) block into a_loc; with `echange`, f and g are exchanged
  // first; with `transpose`, the block is also added transposed at (g, f).
  virtual void ajoute_bloc_a_loc(int f, int g, const double* bloc, int transpose, int echange);
  // Adds a block whose rows are those of field g and columns those of field
  // f into `cible`: it lands where ajoute_bloc_a_loc(g, f, ...) puts it.
  virtual void ajoute_bloc_a(int f, int g, const double* bloc, double* cible, int transpose);
  virtual void ajoute_bloc_b_loc(int f, const double* vecteur);
  virtual void ajoute_bloc_b(int f, const double* vecteur, double* cible);

  // Replaces the field layout; sizes and block size are left unchanged.
  void setChamps(int nbChamps, const int* nbComposantes);
  int donneNbChamps() const { return nbChamps; }
  int donneNbComposantesChamp(int f) const { return composantes[f]; }
  int donneDecalage(int f) const { return decalages[f]; }

protected:
  int nbChamps = 0;
  int* composantes = nullptr;
  int* decalages = nullptr;

private:
  void ajouteBloc(int lignesChamp, int colonnesChamp, const double* bloc, double* cible, int transpose) const;
};
