#pragma once

// A cell that several structures reach at once: one single-structure data
// object per structure, in the order they joined the cell. Every operation
// about structure i is forwarded to member i (with structure index 0). The
// multiple owns its member list, not the members: releasing or destroying
// them goes through libere, libereStructure, detruit, substitueStructure and
// remplaceStructure; libere and detruit also free the multiple itself.

#include "automate/DonneesCellulaire.h"

#include <vector>

class DCMultiple : public DonneesCellulaire {
public:
  // No member: the receiver of Unpack.
  DCMultiple() = default;
  // n empty places, filled by the caller.
  explicit DCMultiple(int n) : membres(static_cast<std::size_t>(n), nullptr) {}
  // The cell's former data first, the joining structure second.
  DCMultiple(DonneesCellulaire* premier, DonneesCellulaire* second) : membres{premier, second} {}

  void libereStructure(int i) override { membres[i]->libere(); }
  void libere() override;
  void detruit() override;
  DonneesCellulaire* Copy() override;

  void setGrain(DonneesCellulaire* grain, int i) override { membres[i]->setGrain(grain, 0); }
  DonneesCellulaire* donneGrain(int i) override { return membres[i]->donneGrain(0); }
  const float* donneOrientation(int i) const override { return membres[i]->donneOrientation(0); }
  const int* donneNumeroGrain(int i) const override { return membres[i]->donneNumeroGrain(0); }
  const double* donneDimensions(int i) const override { return membres[i]->donneDimensions(0); }
  float* orientation(int i) override { return membres[i]->orientation(0); }
  int* numeroGrain(int i) override { return membres[i]->numeroGrain(0); }
  double* dimensions(int i) override { return membres[i]->dimensions(0); }
  int donneNombreCellules(int i) const override { return membres[i]->donneNombreCellules(0); }
  int* nombreCellules(int i) override { return membres[i]->nombreCellules(0); }
  const double* donneEtendue(int i) const override { return membres[i]->donneEtendue(0); }
  double* etendue(int i) override { return membres[i]->etendue(0); }
  const double* donneMesures(int i) const override { return membres[i]->donneMesures(0); }
  double* mesures(int i) override { return membres[i]->mesures(0); }
  const double* donneCentre(int i) const override { return membres[i]->donneCentre(0); }
  double* centre(int i) override { return membres[i]->centre(0); }
  const double* donneDonneesEnthalpie(int i) const override { return membres[i]->donneDonneesEnthalpie(0); }
  double* donneesEnthalpie(int i) override { return membres[i]->donneesEnthalpie(0); }

  // Member i's type; a member that is itself a multiple stops the run.
  int donneTypeStructure(int i) const override;
  int donneType() const override { return CodeCellule::multiple; }
  bool estEvolutifStructure(int i) const override { return membres[i]->estEvolutif(); }
  bool estEvolutif() const override;
  bool estActifStructure(int i) const override { return membres[i]->estActif(); }
  bool estActif() const override;

  void calculAmax_init(int methode, double a, double b, int i) override
  {
    membres[i]->calculAmax_init(methode, a, b, 0);
  }
  double donneFraction(int i) const override { return membres[i]->donneFraction(0); }
  double donneIncrementFraction(int i) const override { return membres[i]->donneIncrementFraction(0); }
  const double* donneFractionPrecedente(int i) const override { return membres[i]->donneFractionPrecedente(0); }
  double* fractionPrecedente(int i) override { return membres[i]->fractionPrecedente(0); }
  double donneVolume(int i) const override { return 0.0; }
  void CaptureStructure(const double* point, int methode, double tailleCellule, double lambda1, double& distance,
                        DonneesCellulaire*& nouvelles, double* travail, int i) override
  {
    membres[i]->Capture(point, methode, tailleCellule, lambda1, distance, nouvelles, travail);
  }
  void CaptureStructureSous(const double* point, int methode, double tailleCellule, double lambda1, double seuil,
                            double& distance, DonneesCellulaire*& nouvelles, double* travail, int i) override
  {
    membres[i]->CaptureStructureSous(point, methode, tailleCellule, lambda1, seuil, distance, nouvelles, travail, 0);
  }
  bool peutCapturer(const DonneesCellulaire* cellule) const override;
  bool peutCapturerStructure(bool estLiquide, int i) const override
  {
    return membres[i]->peutCapturerStructure(estLiquide, 0);
  }
  const double* donneVitesse(int i) const override { return membres[i]->donneVitesse(0); }
  double* vitesse(int i) override { return membres[i]->vitesse(0); }
  void croitDe(const double* increments, int i) override { membres[i]->croitDe(increments, 0); }
  void croitSelon(double dt, const double* increments, int i) override
  {
    membres[i]->croitSelon(dt, increments, 0);
  }
  void croit(double dt, int i) override { membres[i]->croit(dt, 0); }

  int donneStructureId(int i) const override { return membres[i]->donneStructureId(0); }
  int indiceStructure(int id) const override;
  DonneesCellulaire* donneesStructure(int i) override { return this; }
  const DonneesCellulaire* donneDonneesStructure(int i) const override { return this; }
  // `autre` becomes the last member.
  DonneesCellulaire* ajouteStructure(DonneesCellulaire* autre) override;
  int donneNombreStructures() const override { return static_cast<int>(membres.size()); }
  DonneesCellulaire* remplaceStructure(DonneesCellulaire* donnees, int i) override;
  DonneesCellulaire* substitueStructure(DonneesCellulaire* donnees, int i) override;
  // Removing a member neither releases nor destroys it. With two members the
  // cell goes back to the other one and the multiple deletes itself; with
  // more, the multiple stays, less that member.
  DonneesCellulaire* retireStructure(DonneesCellulaire* donnees) override;
  DonneesCellulaire* retireStructureIndice(int i) override;

  // The count, then each member's type code and bytes. Unpack, on an empty
  // multiple, builds each member from its code: 0 the liquid, 1 and 4
  // envelopes and 2 grains on fresh grains, 3 spherulites of
  // dimensionSpherolites coordinates (the sender's space dimension).
  int SizePack() const override;
  void Pack(char* tampon) const override;
  DonneesCellulaire* Unpack(const char* tampon, const char* fin) override;
  void setDimensionSpherolites(int d) { dimensionSpherolites = d; }

  DonneesCellulaire* membre(int i) const { return membres[i]; }

private:
  std::vector<DonneesCellulaire*> membres;
  int dimensionSpherolites = 0;
};
