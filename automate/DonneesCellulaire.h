#pragma once

// The data of one cellular-automaton cell: liquid, nothing (air), a fully
// solid grain, a growing envelope of a grain, or several structures at once.
//
// Conventions every class follows:
// - an operation about one structure of the cell takes that structure's index
//   as its last argument; single-structure data ignores it, a multiple cell
//   forwards it to its member;
// - an operation that changes what a cell holds returns the data the grid
//   slot must point to afterwards (the same object, another one, or null);
// - shared data (the liquid, the air, the recreated grain, the reference
//   grains, every grain object) is never freed through a cell; per-cell data
//   (envelopes, spherulites, multiples) is freed by `libere`.
// - read accessors return pointers to constant data, modifiable ones a
//   pointer the caller writes through; both are null where a class has no
//   such data.

// Type codes answered by donneType.
namespace CodeCellule {
constexpr int liquide = 0;
constexpr int octaedre = 1;
constexpr int grain = 2;
constexpr int spherolite = 3;
constexpr int eutectique = 4;
constexpr int multiple = 5;
constexpr int grainRecreee = -1;
constexpr int grainReference = -2;
constexpr int air = -10;
} // namespace CodeCellule

class DonneesCellulaire {
public:
  DonneesCellulaire() = default;
  DonneesCellulaire(const DonneesCellulaire&) = delete;
  DonneesCellulaire& operator=(const DonneesCellulaire&) = delete;
  virtual ~DonneesCellulaire() = default;

  // --- Release and copy ------------------------------------------------------
  virtual void libereStructure(int i) { libere(); }
  // Gives the cell data back once a holder is done with it: the envelope and
  // spherulite kinds destroy themselves, a multiple cell passes the release
  // on to its parts, the shared kinds do nothing. The holder must not touch
  // the object afterwards.
  virtual void libere() {}
  // Deletes the data and what it owns (the shared kinds do nothing).
  virtual void detruit() { delete this; }
  // The data for a copy of the cell; the base stops the run.
  virtual DonneesCellulaire* Copy();

  // --- Grain and envelope data of structure i --------------------------------
  virtual void setGrain(DonneesCellulaire* grain, int i) {}
  virtual DonneesCellulaire* donneGrain(int i) { return nullptr; }
  // Orientation angles in degrees: one in 2-D, three Bunge angles in 3-D.
  virtual const float* donneOrientation(int i) const { return nullptr; }
  virtual const int* donneNumeroGrain(int i) const { return nullptr; }
  // Envelope size data: half-diagonals, or a radius first.
  virtual const double* donneDimensions(int i) const { return nullptr; }
  virtual float* orientation(int i) { return nullptr; }
  virtual int* numeroGrain(int i) { return nullptr; }
  virtual double* dimensions(int i) { return nullptr; }
  virtual int donneNombreCellules(int i) const { return 0; }
  virtual int* nombreCellules(int i) { return nullptr; }
  // Grain extent: (min, max) per axis.
  virtual const double* donneEtendue(int i) const { return nullptr; }
  virtual double* etendue(int i) { return nullptr; }
  // The envelope's two reference measures: fraction 0 at the first, 1 at the
  // second.
  virtual const double* donneMesures(int i) const { return nullptr; }
  virtual double* mesures(int i) { return nullptr; }
  virtual const double* donneCentre(int i) const { return nullptr; }
  virtual double* centre(int i) { return nullptr; }
  // The enthalpy-coupling record of three doubles.
  virtual const double* donneDonneesEnthalpie(int i) const { return nullptr; }
  virtual double* donneesEnthalpie(int i) { return nullptr; }

  // --- Kind and state ----------------------------------------------------------
  virtual int donneTypeStructure(int i) const { return donneType(); }
  // The type code (CodeCellule); the base stops the run.
  virtual int donneType() const;
  // Vertices of the envelope into a caller array.
  virtual void calculeSommets(double* sortie) const {}
  virtual bool estEvolutifStructure(int i) const { return estEvolutif(); }
  // May the cell still change (be captured, grow); the base stops the run.
  virtual bool estEvolutif() const;
  virtual bool estActifStructure(int i) const { return estActif(); }
  // Does the cell hold a solid structure; the base stops the run.
  virtual bool estActif() const;

  // --- Growth ----------------------------------------------------------------
  virtual void calculAmax_init(int methode, double a, double b, int i) {}
  // Solid fraction of structure i in the cell, 0 to 1.
  virtual double donneFraction(int i) const { return 0.0; }
  virtual double donneIncrementFraction(int i) const { return 0.0; }
  virtual const double* donneFractionPrecedente(int i) const { return nullptr; }
  virtual double* fractionPrecedente(int i) { return nullptr; }
  // Measure (area or volume) of the envelope.
  virtual double donneVolume(int i) const { return 0.0; }
  // May this envelope capture the cell centred at `point`: writes a signed
  // distance (negative inside) and, on capture, new data for that cell (else
  // null). `travail` is the caller's scratch space.
  virtual void Capture(const double* point, int methode, double tailleCellule, double lambda1, double& distance,
                       DonneesCellulaire*& nouvelles, double* travail)
  {
  }
  virtual void CaptureStructure(const double* point, int methode, double tailleCellule, double lambda1,
                                double& distance, DonneesCellulaire*& nouvelles, double* travail, int i)
  {
    Capture(point, methode, tailleCellule, lambda1, distance, nouvelles, travail);
  }
  // CaptureStructure for a caller that keeps only the deepest candidate: a
  // candidate whose distance is not below `seuil` (at most 0) may be left
  // unmade, `nouvelles` then null; the distance is written as always.
  virtual void CaptureStructureSous(const double* point, int methode, double tailleCellule, double lambda1,
                                    double seuil, double& distance, DonneesCellulaire*& nouvelles, double* travail,
                                    int i)
  {
    CaptureStructure(point, methode, tailleCellule, lambda1, distance, nouvelles, travail, i);
  }
  // May this cell's structures take the given cell: the base answers true for
  // a liquid cell.
  virtual bool peutCapturer(const DonneesCellulaire* cellule) const;
  virtual bool peutCapturerStructure(bool estLiquide, int i) const { return estLiquide; }
  virtual const double* donneVitesse(int i) const { return nullptr; }
  virtual double* vitesse(int i) { return nullptr; }
  virtual void croitDe(const double* increments, int i) {}
  virtual void croitSelon(double dt, const double* increments, int i) {}
  virtual void croit(double dt, int i) {}

  // --- Packing into bytes for a peer ------------------------------------------
  // Bytes that Pack writes at `tampon`.
  virtual int SizePack() const { return 0; }
  virtual void Pack(char* tampon) const {}
  // Reads back what Pack wrote, never past `fin`; the result is the data to
  // use from now on.
  virtual DonneesCellulaire* Unpack(const char* tampon, const char* fin) { return this; }

  // --- Structures of the cell ----------------------------------------------
  // Number of the structure (index in the model's structure list); the base
  // stops the run.
  virtual int donneStructureId(int i) const;
  // Index of the member that holds structure `id`, -1 when none.
  virtual int indiceStructure(int id) const { return donneStructureId(0) == id ? 0 : -1; }
  virtual DonneesCellulaire* donneesStructure(int i) { return this; }
  virtual const DonneesCellulaire* donneDonneesStructure(int i) const { return this; }
  // The cell's data once `autre` joins it: the base makes a multiple cell
  // holding this data, then `autre`.
  virtual DonneesCellulaire* ajouteStructure(DonneesCellulaire* autre);
  virtual int donneNombreStructures() const { return 1; }
  // `donnees` in the place of structure i, the old data destroyed.
  virtual DonneesCellulaire* remplaceStructure(DonneesCellulaire* donnees, int i)
  {
    detruit();
    return donnees;
  }
  // `donnees` in the place of structure i, the old data released.
  virtual DonneesCellulaire* substitueStructure(DonneesCellulaire* donnees, int i)
  {
    libere();
    return donnees;
  }
  virtual DonneesCellulaire* retireStructure(DonneesCellulaire* donnees) { return nullptr; }
  virtual DonneesCellulaire* retireStructureIndice(int i) { return nullptr; }
};

// The liquid: one object per process, shared by every liquid cell.
class DCLiquide : public DonneesCellulaire {
public:
  static DCLiquide* instance();

  void detruit() override {}
  DonneesCellulaire* Copy() override { return this; }
  const int* donneNumeroGrain(int i) const override;
  int donneType() const override { return CodeCellule::liquide; }
  bool estEvolutif() const override { return true; }
  bool estActif() const override { return false; }
  double donneFraction(int i) const override { return 0.0; }
  bool peutCapturerStructure(bool estLiquide, int i) const override { return false; }
  int donneStructureId(int i) const override { return -1; }
  // A liquid cell that a structure reaches becomes that structure's data.
  DonneesCellulaire* ajouteStructure(DonneesCellulaire* autre) override { return autre; }

private:
  DCLiquide() = default;
};

// Nothing, outside the material: one object per process; it absorbs whatever
// is added to it.
class DCAir : public DonneesCellulaire {
public:
  static DCAir* instance();

  void detruit() override {}
  DonneesCellulaire* Copy() override { return this; }
  const int* donneNumeroGrain(int i) const override;
  int donneType() const override { return CodeCellule::air; }
  bool estEvolutif() const override { return false; }
  bool estActif() const override { return false; }
  double donneFraction(int i) const override { return 1.0; }
  bool peutCapturerStructure(bool estLiquide, int i) const override { return false; }
  int donneStructureId(int i) const override { return 0; }
  DonneesCellulaire* ajouteStructure(DonneesCellulaire* autre) override { return this; }

private:
  DCAir() = default;
};
