/*
 * Implements two conditions that share flags and values of dimension d, and the byte format that
 * carries them. CLVecteurDirichlet overwrites the element matrix itself, while CLStokesMini lists
 * its flagged components and leaves the change to imposeSurNoeud. The dimension has to be set,
 * through a constructor, creeSiNom, alloue or CLStokesMini::lire, before values are stored or
 * unpacked.
 */
#include "conditions/CLVecteurDirichlet.h"

#include "conditions/ImpositionNoeud.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

int CLVecteurDirichlet::indiceType = -1;
int CLStokesMini::indiceType = -1;

// f and v must each hold dim entries.
CLDrapeauxValeurs::CLDrapeauxValeurs(int dim, const int* f, const double* v)
{
  dimensionne(dim);
  for (int c = 0; c < d; ++c) {
    drapeaux[c] = f[c];
    valeurs[c] = v[c];
  }
}

// Resets every flag and value to 0, even when the dimension does not change; a negative dimension
// counts as 0.
void CLDrapeauxValeurs::dimensionne(int dim)
{
  d = dim < 0 ? 0 : dim;
  drapeaux.assign(d, 0);
  valeurs.assign(d, 0.0);
}

int CLDrapeauxValeurs::pack(char* adresse) const
{
  std::int32_t dim = d;
  std::memcpy(adresse, &dim, 4);
  if (d > 0) {
    std::memcpy(adresse + 4, drapeaux.data(), 4 * static_cast<std::size_t>(d));
    std::memcpy(adresse + 4 + 4 * d, valeurs.data(), 8 * static_cast<std::size_t>(d));
  }
  return size_pack();
}

// Reads the layout written by pack. The vectors are not resized, so the received dimension must
// equal d; alloue can set it beforehand from the byte count.
int CLDrapeauxValeurs::unpack(const char* adresse)
{
  std::int32_t dim = 0;
  std::memcpy(&dim, adresse, 4);
  if (dim != d) ErreurFatale("Erreur : %s : %d composantes recues au lieu de %d\n", getType(), dim, d);
  if (d > 0) {
    std::memcpy(drapeaux.data(), adresse + 4, 4 * static_cast<std::size_t>(d));
    std::memcpy(valeurs.data(), adresse + 4 + 4 * d, 8 * static_cast<std::size_t>(d));
  }
  return size_pack();
}

int CLDrapeauxValeurs::alloue(int taille)
{
  // Inverse of size_pack: 40 bytes give (40 - 4) / 12 = 3 components.
  dimensionne((taille - 4) / 12);
  return 0;
}

CLVecteurDirichlet::CLVecteurDirichlet(Exemplaire e) : CLDrapeauxValeurs(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// The flags are not consulted: each row of the first block becomes an identity row. An absent
// system is left alone.
int CLVecteurDirichlet::applique(SolveurLocal* solveur, int) const
{
  const int n = solveur->nbInconnuesLocales();
  double* a = solveur->donneA_loc();
  double* b = solveur->donneB_loc();
  if (n <= 0 || !a || !b) return 0;
  std::fill(a, a + solveur->tailleA(), 0.0);
  for (int r = 0; r < n; ++r) a[r * n + r] = 1.0;
  // Bounded by both sizes, so neither b nor valeurs is overrun when d and n differ.
  for (int r = 0; r < n && r < d; ++r) b[r] = valeurs[r];
  return 0;
}

// The new condition has the same dimension with zero flags and values, which lets unpack or lire
// fill it directly.
ConditionLimite* CLVecteurDirichlet::Clone() const
{
  auto* c = new CLVecteurDirichlet();
  c->dimensionne(d);
  return c;
}

void CLVecteurDirichlet::affiche(std::ostream& flux) const
{
  for (double v : valeurs) flux << v << " ";
}

// The text holds the values alone, without a dimension, so d must already be right.
void CLVecteurDirichlet::lire(std::istream& flux)
{
  for (double& v : valeurs) flux >> v;
  if (!flux) ErreurFatale("Erreur : CLVecteurDirichlet : %d valeurs attendues\n", d);
}

ConditionLimite* CLVecteurDirichlet::creeSiNom(const char* nom, int taille) const
{
  if (std::strcmp(nom, nomType) != 0) return nullptr;
  auto* c = new CLVecteurDirichlet();
  c->dimensionne(taille);
  return c;
}

CLStokesMini::CLStokesMini(Exemplaire e) : CLDrapeauxValeurs(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// With d = 4, components 0 to 2 are candidates and component 3 is skipped whatever its flag. d = 0
// gives an empty list.
int CLStokesMini::applique(SolveurLocal* solveur, int i) const
{
  const int n = solveur->nbInconnuesLocales();
  std::vector<int> imposees;
  // The last component is the pressure: never imposed here.
  for (int c = 0; c < d - 1 && c < n; ++c)
    if (drapeaux[c] != 0) imposees.push_back(c);
  // Symmetric treatment is always requested, without asking the solver, and no local basis is
  // passed.
  imposeSurNoeud(solveur, i, imposees.data(), static_cast<int>(imposees.size()), valeurs.data(), true, nullptr);
  return 0;
}

void CLStokesMini::affiche(std::ostream& flux) const
{
  flux << d << '\n';
  for (int f : drapeaux) flux << f << " ";
  for (double v : valeurs) flux << v << " ";
}

// Takes its dimension from the text, unlike CLVecteurDirichlet::lire, so any earlier contents are
// replaced.
void CLStokesMini::lire(std::istream& flux)
{
  int dim = -1;
  flux >> dim;
  // dim starts at -1 and is checked before the allocation, so that a bad count cannot ask for a
  // huge amount of memory.
  if (!flux || dim < 0 || dim > 1 << 20) ErreurFatale("Erreur : CLStokesMini : nombre de composantes invalide\n");
  dimensionne(dim);
  for (int& f : drapeaux) flux >> f;
  for (double& v : valeurs) flux >> v;
  if (!flux) ErreurFatale("Erreur : CLStokesMini : donnees incompletes\n");
}

ConditionLimite* CLStokesMini::creeSiNom(const char* nom, int taille) const
{
  if (std::strcmp(nom, nomType) != 0) return nullptr;
  auto* c = new CLStokesMini();
  c->dimensionne(taille);
  return c;
}

void enregistreCLVecteurDirichlet()
{
  // Built on the first call only; later calls leave the list of prototypes as it is.
  static CLVecteurDirichlet prototype(exemplaire);
}

void enregistreCLStokesMini()
{
  static CLStokesMini prototype(exemplaire);
}
