#pragma once

// The frame classes of dimension 1, 2 and 3 (see modeles/RepereDefaut.h),
// registered by enregistreReperes().

#include "maillage/Matrice.h"
#include "modeles/RepereDefaut.h"

#include <memory>

template <int d>
class Repere : public RepereDefaut
{
  static_assert(d >= 1 && d <= 3, "frames have 1, 2 or 3 axes");

public:
  explicit Repere(Exemplaire e);
  Repere() = default;
  // Reads the frame from the block (see the header comment).
  explicit Repere(ManagerDeFichier* bloc);
  Repere(const double* origine, const double* axes);

  int donneDimension() const override { return d; }
  const double* donneOrigine() const override { return origine; }
  const double* donneAxes() const override { return axes; }
  double* donneOrigine() override { return origine; }
  double* donneAxes() override { return axes; }
  void setNormale(const double* valeurs) override;
  void setOrigine(const double* valeurs) override;
  void setAxes(const double* valeurs) override;
  double* versLocalCentre(const double* point, const double* centre, int ajoute) override;
  double* versLocal(const double* point, double* sortie) override;
  double* versGlobal(const double* point, double* sortie) override;
  void calculeMatrices() override;
  void completeAxes() override;
  RepereDefaut* nouveauOrigineAxes(const double* origine, const double* axes) override;
  RepereDefaut* nouveau(ManagerDeFichier* bloc) override;
  RepereDefaut* nouveauDefaut() override;
  void imprimer(std::ostream& flux) const override;
  bool lisOrigineAxes(std::istream& flux) override;

  // The scale read from the block, 0 when absent; used while reading only.
  double dilatation = 0.0;

private:
  double origine[d] = {};
  // Row i is axis i; row 0 is the normal.
  double axes[d * d] = {};
  // After calculeMatrices: the inverse of the axes matrix (row i = axis i),
  // and a copy of it.
  std::unique_ptr<Matrice<double>> inverse;
  std::unique_ptr<Matrice<double>> matriceAxes;
};

extern template class Repere<1>;
extern template class Repere<2>;
extern template class Repere<3>;

// The prototypes of Repere<1>, Repere<2> and Repere<3>, in that order.
void enregistreReperes();
