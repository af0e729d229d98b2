#pragma once

// Element functionals for tests only, registered by the test programs that
// call enregistreFonctionnelsEssai() (never by nuvlib's start-up sequence).
//
// SsfEssaiMesure: every value of every solution set (each node slot, each
// component) becomes the element's measure (length, area or volume), or the
// measure of the face for an appended boundary face (whose last vertex is the
// fictitious node 0), times the first value of parameter set 0 when there is
// one.
//
// SsfEssaiQualite: solution set 0 gets the distance from the centre of the
// element's vertices, read from parameter set 0 (node coordinates, a P1
// vector field), to the point "Centre" (three numbers) of its block: an
// element quality that is poor near that point only.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class SsfEssaiMesure : public nuv::SimplexSolveurFonctionnelEnregistre<SsfEssaiMesure>
{
public:
  static constexpr const char* nomClasse = "SsfEssaiMesure";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfEssaiQualite : public nuv::SimplexSolveurFonctionnelEnregistre<SsfEssaiQualite>
{
public:
  static constexpr const char* nomClasse = "SsfEssaiQualite";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfEssaiQualite() = default;
  explicit SsfEssaiQualite(ManagerDeFichier* bloc);
  void calcule() override;

private:
  std::array<double, 3> centre{0, 0, 0};
};

void enregistreFonctionnelsEssai();

namespace essai {

// A functional built from "{ F= <cles> }" in a file of its own (the test
// functionals registered first); the block is gone before the functional is
// looked at, as in a model. Null when the factory gives none.
std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel(const std::string& cles);

// One call of the functional on element `s` with these value sets, as the
// element-loop driver makes it; the functional keeps no pointer to them.
inline void calcule(nuv::SimplexSolveurFonctionnel& f, Simplex& s, std::vector<SimplexChampDefaut*> parametres,
                    std::vector<SimplexChampDefaut*> solutions)
{
  f.simplex = &s;
  f.parametres = &parametres;
  f.solutions = &solutions;
  f.calcule();
  f.parametres = f.solutions = nullptr;
}

} // namespace essai
