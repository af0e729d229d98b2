#pragma once

// The envelope of a growing grain in one cell: an octahedron (a square in
// 2-D) aligned with the grain's crystal axes, whose half-diagonals grow at
// the velocity of the structure's growth law. When it engulfs the centre of
// a neighbouring liquid cell it captures it: the neighbour gets a smaller
// envelope of the same grain sharing the vertex nearest to the captured
// centre (decentred octahedra). DCEutectique is the same envelope for an
// eutectic structure, with its own capture rule.
//
// valeurs, 3d + 4 doubles (d the grain's dimension; none while d is 0):
//   0 .. 2d-1   half-diagonals: +axis 1, -axis 1, +axis 2, -axis 2, +axis 3, -axis 3
//   2d .. 3d-1  centre (sample coordinates)
//   3d          growth velocity
//   3d+1, 3d+2  the measures m0 (fraction 0) and m1 (fraction 1)
//   3d+3        previous fraction
//
// The grain is shared with the grain's other cells; the envelope owns it
// only when it made it (a private grain of a captured cell, the grain of an
// envelope built for unpacking, or the copy of an owned grain), and then
// libere and detruit free it with the envelope, unless the envelope has
// handed it on to its cell (substitueStructure with its own grain): a
// private grain handed on goes with that cell (DCGrain::libere). Unpack
// never writes into a grain it does not own.

#include "automate/DonneesCellulaire.h"

#include <cstdint>

class DCGrain;

class DCOctaedre : public DonneesCellulaire {
public:
  // No grain, no values.
  DCOctaedre() = default;
  // Every half-diagonal and centre coordinate -1 (no values without a
  // dimension).
  DCOctaedre(DCGrain* grain, double vitesse);
  DCOctaedre(DCGrain* grain, double demiDiagonale, const double* centre, double vitesse);
  DCOctaedre(DCGrain* grain, const double* demiDiagonales, const double* centre, double vitesse, double m0,
             double m1);
  ~DCOctaedre() override;

  void libere() override;
  void detruit() override;
  // Same class, same values; the copy shares the grain, or gets a copy of
  // its own when this envelope owns its grain.
  DonneesCellulaire* Copy() override;
  DonneesCellulaire* substitueStructure(DonneesCellulaire* donnees, int i) override;
  void setGrain(DonneesCellulaire* g, int i) override;
  DonneesCellulaire* donneGrain(int i) override;
  const float* donneOrientation(int i) const override;
  const int* donneNumeroGrain(int i) const override;
  float* orientation(int i) override;
  int* numeroGrain(int i) override;
  int donneNombreCellules(int i) const override;
  int* nombreCellules(int i) override;
  const double* donneEtendue(int i) const override;
  double* etendue(int i) override;
  const double* donneDonneesEnthalpie(int i) const override;
  double* donneesEnthalpie(int i) override;
  int donneStructureId(int i) const override;
  const double* donneDimensions(int i) const override { return d ? valeurs : nullptr; }
  double* dimensions(int i) override { return d ? valeurs : nullptr; }
  const double* donneMesures(int i) const override { return d ? valeurs + 3 * d + 1 : nullptr; }
  double* mesures(int i) override { return d ? valeurs + 3 * d + 1 : nullptr; }
  const double* donneCentre(int i) const override { return d ? valeurs + 2 * d : nullptr; }
  double* centre(int i) override { return d ? valeurs + 2 * d : nullptr; }
  int donneType() const override { return CodeCellule::octaedre; }
  // The 2d vertices, d coordinates each, in the order of the half-diagonals.
  void calculeSommets(double* sortie) const override;
  bool estEvolutif() const override { return true; }
  bool estActif() const override { return true; }
  // m0 and m1 of a new envelope: method 0 from the cell size, 1 from the
  // secondary arm spacing lambda1.
  void calculAmax_init(int methode, double tailleCellule, double lambda1, int i) override;
  // (measure - m0) / (m1 - m0), at most 1; an envelope whose two measures
  // coincide counts as full.
  double donneFraction(int i) const override;
  double donneIncrementFraction(int i) const override { return donneFraction(i) - valeurs[3 * d + 3]; }
  const double* donneFractionPrecedente(int i) const override { return d ? valeurs + 3 * d + 3 : nullptr; }
  double* fractionPrecedente(int i) override { return d ? valeurs + 3 * d + 3 : nullptr; }
  double donneVolume(int i) const override { return mesure(d ? valeurs : nullptr); }
  void Capture(const double* point, int methode, double tailleCellule, double lambda1, double& distance,
               DonneesCellulaire*& nouvelles, double* travail) override;
  // The capture above, the new envelope made only when the distance is
  // below `seuil`.
  void CaptureStructureSous(const double* point, int methode, double tailleCellule, double lambda1, double seuil,
                            double& distance, DonneesCellulaire*& nouvelles, double* travail, int i) override;
  const double* donneVitesse(int i) const override { return d ? valeurs + 3 * d : nullptr; }
  double* vitesse(int i) override { return d ? valeurs + 3 * d : nullptr; }
  void croitDe(const double* increments, int i) override;
  void croitSelon(double dt, const double* increments, int i) override;
  void croit(double dt, int i) override;
  // The grain's bytes, then the 3d + 4 values.
  int SizePack() const override;
  void Pack(char* tampon) const override;
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override;
  // What Unpack and the sharing of a known grain leave, without the grain
  // copy: the envelope now refers to `partage`, a grain held by others (the
  // model's table), and reads its 3d + 4 values, d the dimension received
  // (2 or 3), from `valeursRecues`. An owned grain that `partage` replaces
  // is freed.
  void litSurGrainPartage(DCGrain* partage, int dimensionRecue, const char* valeursRecues, const char* fin);

  // New envelopes of the same class; `grain` is taken as a DCGrain (none
  // when it is not one).
  virtual DCOctaedre* creeOctaedre(DonneesCellulaire* grain, const double* demiDiagonales, const double* centre,
                                   double vitesse, double m0, double m1) const;
  virtual DCOctaedre* creeOctaedreVide(DonneesCellulaire* grain, double vitesse) const;

  // The envelope frees its grain in detruit.
  void prendGrain() { possedeGrain = true; }
  // The grain now belongs to another holder (the model's table of known
  // grains once the nucleus has its number).
  void cedeGrain() { possedeGrain = false; }
  bool possedeSonGrain() const { return possedeGrain; }
  int donneDimension() const { return d; }
  // Crystal axes in the sample frame, as the rows of M (d x d, row major).
  void matriceOrientation(double* M) const;
  // The same matrix, kept by the grain between calls (the identity without
  // a grain).
  const double* rotation() const;
  // Area (2-D) or volume (3-D) of an envelope of half-diagonals a.
  double mesure(const double* a) const;

  // Capture attempts on this process since the last reset.
  static std::int32_t compteurCaptures;
  static void razCompteurCaptures() { compteurCaptures = 0; }

protected:
  // The 3d + 4 values of dimension d set to 0; a dimension other than 2 or
  // 3 stops the run.
  void alloue();

  // Held in the envelope itself: a capture makes no second allocation.
  double valeurs[3 * 3 + 4] = {};
  DCGrain* grain = nullptr;
  int d = 0;
  bool possedeGrain = false;

private:
  // CaptureStructureSous in dimension D (2 or 3).
  template <int D>
  void captureEnDimension(const double* point, int methode, double tailleCellule, double lambda1, double seuil,
                          double& distance, DonneesCellulaire*& nouvelles);
};

class DCEutectique : public DCOctaedre {
public:
  using DCOctaedre::DCOctaedre;

  int donneType() const override { return CodeCellule::eutectique; }
  // Any cell that does not hold the eutectic's structure yet.
  bool peutCapturer(const DonneesCellulaire* cellule) const override;
  bool peutCapturerStructure(bool estLiquide, int i) const override { return true; }
  DCOctaedre* creeOctaedre(DonneesCellulaire* grain, const double* demiDiagonales, const double* centre,
                           double vitesse, double m0, double m1) const override;
  DCOctaedre* creeOctaedreVide(DonneesCellulaire* grain, double vitesse) const override;
};
