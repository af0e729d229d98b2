/*
 * Replaces the whole element system so that an element-wise scalar unknown gets either a fixed
 * value or a fixed difference between the first and last matrix blocks. Each condition carries a
 * single double, which the common base class packs, unpacks, prints and reads. Both applique
 * methods first clear the matrix through videSysteme, and leave the system untouched when that
 * reports it absent.
 */
#include "conditions/CLThermique.h"

#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

int CLThermiqueDirichlet::indiceType = -1;
int CLThermiqueNeummann::indiceType = -1;

// The buffer holds just the 8 raw bytes of the value, with no dimension or type, so the reader
// must already know which condition it receives.
int CLValeurUnique::pack(char* adresse) const
{
  std::memcpy(adresse, &valeur, 8);
  return 8;
}

int CLValeurUnique::unpack(const char* adresse)
{
  std::memcpy(&valeur, adresse, 8);
  return 8;
}

void CLValeurUnique::affiche(std::ostream& flux) const
{
  flux << valeur << " ";
}

void CLValeurUnique::lire(std::istream& flux)
{
  flux >> valeur;
  // getType is virtual, so the message names the derived condition.
  if (!flux) ErreurFatale("Erreur : %s : valeur attendue\n", getType());
}

namespace {

// Clears a_loc; returns false when the system is not there.
bool videSysteme(SolveurLocal* solveur)
{
  double* a = solveur->donneA_loc();
  // Size, matrix and right-hand side are all tested before the first write, so a refusal changes
  // nothing.
  if (solveur->nbInconnuesLocales() <= 0 || !a || !solveur->donneB_loc()) return false;
  std::fill(a, a + solveur->tailleA(), 0.0);
  return true;
}

} // namespace

CLThermiqueDirichlet::CLThermiqueDirichlet(Exemplaire e) : CLValeurUnique(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

int CLThermiqueDirichlet::applique(SolveurLocal* solveur, int) const
{
  if (!videSysteme(solveur)) return 0;
  const int n = solveur->nbInconnuesLocales();
  double* a = solveur->donneA_loc();
  double* b = solveur->donneB_loc();
  for (int r = 0; r < n; ++r) a[r * n + r] = 1.0;
  // Only the first unknown receives the value: with n = 3 and valeur = 5, b becomes 5, 0, 0.
  b[0] = valeur;
  for (int r = 1; r < n; ++r) b[r] = 0.0;
  return 0;
}

ConditionLimite* CLThermiqueDirichlet::Copie() const
{
  std::cerr << "CLThermiqueDirichlet::Copie(), A FAIRE ..." << std::endl;
  return new CLThermiqueDirichlet();
}

ConditionLimite* CLThermiqueDirichlet::creeSiNom(const char* nom, int) const
{
  return std::strcmp(nom, nomType) == 0 ? new CLThermiqueDirichlet() : nullptr;
}

CLThermiqueNeummann::CLThermiqueNeummann(Exemplaire e) : CLValeurUnique(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// The normals are stored face after face, dim numbers each, so the last one starts at (m - 1) *
// dim: index 4 for m = 3 and dim = 2. With q = 6, a measure of 0.5 and a normal of length 2,
// valeur is 6 * 0.5 / (3 * 2) = 0.5. That normal must not be zero, since its length divides.
CLThermiqueNeummann::CLThermiqueNeummann(Simplex* element, double q)
{
  const int m = element->getNbNoeuds();
  const int dim = element->getDimension();
  const double mesure = element->calculMesure(nullptr);
  std::vector<double> normales(static_cast<std::size_t>(m) * dim);
  element->calculNormales(normales.data());
  double n2 = 0.0;
  for (int k = 0; k < dim; ++k) n2 += normales[(m - 1) * dim + k] * normales[(m - 1) * dim + k];
  valeur = q * mesure / (m * std::sqrt(n2));
}

int CLThermiqueNeummann::applique(SolveurLocal* solveur, int) const
{
  if (!videSysteme(solveur)) return 0;
  const int n = solveur->nbInconnuesLocales();
  const long n2 = static_cast<long>(n) * n;
  double* a = solveur->donneA_loc();
  double* b = solveur->donneB_loc();
  a[0] = 1.0;
  // First entry of the last n x n block: index 12 for n = 2 and 4 blocks. With more than one
  // block, row 0 then reads x(first) - x(last) = -valeur, which makes the last block's unknown
  // exceed the first by valeur.
  a[(solveur->donneNbBlocsMatrice() - 1) * n2] = -1.0;
  for (int r = 1; r < n; ++r) a[r * n + r] = 1.0;
  b[0] = -valeur;
  for (int r = 1; r < n; ++r) b[r] = 0.0;
  return 0;
}

ConditionLimite* CLThermiqueNeummann::creeSiNom(const char* nom, int) const
{
  return std::strcmp(nom, nomType) == 0 ? new CLThermiqueNeummann() : nullptr;
}

void enregistreCLThermiqueDirichlet()
{
  static CLThermiqueDirichlet prototype(exemplaire);
}

void enregistreCLThermiqueNeummann()
{
  static CLThermiqueNeummann prototype(exemplaire);
}
