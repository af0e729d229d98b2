#pragma once

// Grains of the microstructure as cell data. One DCGrain per grain (its
// number, structure, orientation, cell count and extent), shared by every
// fully solid cell of that grain on a process; the reference grain of each
// structure; the one recreated grain that stands for solid cells created
// without grain data; and the spherulite, a grain growing as a sphere.

#include "automate/DonneesCellulaire.h"

#include <memory>

// The crystal axes in the sample frame, as the rows of M (d x d, row major),
// from a grain's angles in degrees: theta in 2-D, the Euler angles (phi1,
// Phi, phi2) in 3-D; no angles give the identity.
void matriceOrientationAngles(int d, const float* angles, double* M);

class DCGrain : public DonneesCellulaire {
public:
  // Grain -1, structure 0, no orientation, record or extent.
  DCGrain() = default;
  // No orientation (dimension 0); an extent of three pairs when asked.
  DCGrain(int numero, int structure, bool avecEnthalpie, bool avecEtendue);
  // dimension 2 or 3: 2 * dimension - 3 angles, all 0.0, and one extent pair
  // per axis when asked.
  DCGrain(int numero, int structure, int dimension, bool avecEnthalpie, bool avecEtendue);
  // The same, the angles copied from `angles`.
  DCGrain(int numero, int structure, int dimension, const float* angles, bool avecEnthalpie, bool avecEtendue);
  // A private grain for a cell captured by an envelope: number, structure,
  // cell count and angles from `source` (structure 0), a fresh record and a
  // fresh empty extent where the source has them.
  // The copy belongs to that one cell (estPrive).
  explicit DCGrain(DonneesCellulaire* source);

  // A shared grain stays with its other cells; a private one goes with its
  // cell.
  void libere() override;
  // A shared grain is its own copy; a private one is copied whole (record
  // and extent values included), the copy private too.
  DonneesCellulaire* Copy() override;
  DonneesCellulaire* donneGrain(int i) override { return this; }
  const float* donneOrientation(int i) const override { return angles.get(); }
  float* orientation(int i) override { return angles.get(); }
  const int* donneNumeroGrain(int i) const override { return &numero; }
  int* numeroGrain(int i) override { return &numero; }
  int donneNombreCellules(int i) const override { return nbCellules; }
  int* nombreCellules(int i) override { return &nbCellules; }
  const double* donneEtendue(int i) const override { return etendueGrain.get(); }
  double* etendue(int i) override { return etendueGrain.get(); }
  const double* donneDonneesEnthalpie(int i) const override { return enthalpie.get(); }
  double* donneesEnthalpie(int i) override { return enthalpie.get(); }
  int donneType() const override { return CodeCellule::grain; }
  bool estEvolutif() const override { return false; }
  bool estActif() const override { return true; }
  double donneFraction(int i) const override { return 1.0; }
  int donneStructureId(int i) const override { return structure; }
  // Number, structure, dimension, extent size, then the angles; the cell
  // count and the enthalpy record stay on each side.
  int SizePack() const override;
  void Pack(char* tampon) const override;
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override;

  // Number of angles (0, 1 or 3) and of extent values (0, 2 per axis, 6
  // without dimension).
  int donneDimension() const { return dimension; }
  int nbAngles() const { return dimension == 0 ? 0 : 2 * dimension - 3; }
  int nbValeursEtendue() const { return etendueGrain ? tailleEtendue() : 0; }

  // A private grain belongs to one cell (the grain of a captured cell under
  // the enthalpy coupling, a grain received with a cell): releasing the cell
  // frees it. Every other grain is shared and left alone.
  bool estPrive() const { return prive; }
  void rendPrive() { prive = true; }
  // A grain the model's table of known grains takes: shared from then on.
  void rendPartage() { prive = false; }
  // A new grain equal to this one in everything (record and extent values,
  // cell count, privacy).
  DCGrain* duplique() const;
  // The rotation of the grain's angles in dimension d (2 or 3), as
  // matriceOrientationAngles gives it; computed again only when the angles
  // have changed.
  const double* matriceOrientation(int d) const;

protected:
  int tailleEtendue() const { return dimension == 0 ? 6 : 2 * dimension; }
  void creeEnthalpie();
  void creeEtendue();

  int numero = -1;
  int dimension = 0;
  int structure = 0;
  int nbCellules = 0;
  std::unique_ptr<float[]> angles;
  std::unique_ptr<double[]> enthalpie; // 3 doubles, (-1, 0, 0) at creation
  std::unique_ptr<double[]> etendueGrain; // (min, max) per axis, (largest, -largest) at creation
  bool prive = false;

private:
  // The last rotation computed (allocated at the first use, so that grains
  // that never turn an envelope stay small) and the angles and dimension it
  // stands for (dimensionRotation 0: none yet).
  mutable std::unique_ptr<double[]> rotation;
  mutable float anglesRotation[3] = {};
  mutable int dimensionRotation = 0;
};

// The grain that stands for a structure as such: grain number -2. The model
// builds one per structure and installs their table, which Unpack reads.
class DCGrainReference : public DCGrain {
public:
  // Structure -1.
  DCGrainReference();
  explicit DCGrainReference(int structure);

  // The reference grains live to the end of the run.
  void detruit() override {}
  int donneType() const override { return CodeCellule::grainReference; }
  bool peutCapturerStructure(bool estLiquide, int i) const override { return false; }
  // The structure number alone; Unpack gives the installed reference grain
  // of that structure.
  int SizePack() const override { return 4; }
  void Pack(char* tampon) const override;
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override;

  // The process's table of reference grains, indexed by structure number;
  // the table and the grains stay the caller's and must outlive their use.
  static void fixeTable(DCGrainReference* const* table, int nombre);
  // The installed grain of structure s, null when s is outside the table.
  static DCGrainReference* reference(int s);
  // One default reference grain (structure -1), for cells that arrive as a
  // reference grain of no known structure.
  static DCGrainReference* referenceStatique();
};

// Solid cells created without grain data: one shared object, grain -1 and
// structure -2.
class DCGrainRecreee : public DCGrain {
public:
  static DCGrainRecreee* instance();

  void detruit() override {}
  int donneType() const override { return CodeCellule::grainRecreee; }
  bool estEvolutif() const override { return true; }
  bool estActif() const override { return false; }
  double donneFraction(int i) const override { return 0.0; }
  bool peutCapturerStructure(bool estLiquide, int i) const override { return false; }
  int donneStructureId(int i) const override { return -2; }
  DonneesCellulaire* ajouteStructure(DonneesCellulaire* autre) override { return autre; }
  int SizePack() const override { return 0; }
  void Pack(char* tampon) const override {}
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override { return this; }

private:
  DCGrainRecreee();
};

// A grain growing as a sphere: radius (-1 until nucleated), centre and
// velocity. It belongs to one cell; its structure number is 0 unless given
// (fixeStructure), and the spherulites it captures and its copies keep it.
class DCSpherolite : public DCGrain {
public:
  // Not nucleated: radius -1, centre all -1.
  DCSpherolite(int dimension, double vitesse, bool avecEnthalpie, bool avecEtendue);
  DCSpherolite(int numero, double rayon, int dimension, const double* centre, double vitesse, bool avecEnthalpie,
               bool avecEtendue);

  void libere() override { delete this; }
  void detruit() override { delete this; }
  DonneesCellulaire* Copy() override;
  const double* donneDimensions(int i) const override { return sphere; }
  double* dimensions(int i) override { return sphere; }
  const double* donneCentre(int i) const override { return sphere + 1; }
  double* centre(int i) override { return sphere + 1; }
  const double* donneVitesse(int i) const override { return sphere + nbCoordonnees + 1; }
  double* vitesse(int i) override { return sphere + nbCoordonnees + 1; }
  int donneType() const override { return CodeCellule::spherolite; }
  bool estEvolutif() const override { return true; }
  int donneStructureId(int i) const override { return structure; }
  void fixeStructure(int s) { structure = s; }
  // The cell centred at `point` is captured when it lies inside the sphere;
  // it gets its own copy of the sphere, velocity 0.
  void Capture(const double* point, int methode, double tailleCellule, double lambda1, double& distance,
               DonneesCellulaire*& nouvelles, double* travail) override;
  // The same, the copy made only when the distance is below `seuil`.
  void CaptureStructureSous(const double* point, int methode, double tailleCellule, double lambda1, double seuil,
                            double& distance, DonneesCellulaire*& nouvelles, double* travail, int i) override;
  // A nucleated sphere grows by its velocity times dt.
  void croit(double dt, int i) override;
  // The grain number, the structure number, then the sphere data; the
  // receiver must have the sender's coordinate count.
  int SizePack() const override { return 8 + 8 * (nbCoordonnees + 2); }
  void Pack(char* tampon) const override;
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override;

  int donneNbCoordonnees() const { return nbCoordonnees; }

private:
  int nbCoordonnees;
  // Radius, nbCoordonnees centre values (at most 3: a larger count stops the
  // run), velocity; held in the object, so that a capture allocates once.
  double sphere[3 + 2] = {};
};
