/*
 * Imposes chosen components of a node in the element system, in the global frame or in a local
 * basis, and moves such a condition between data file, byte buffer and text. Flags, values and the
 * row-major basis share the dimension d; dimensionne resizes them together, so a method that sets
 * a new size calls it before filling anything. applique only selects the components, and
 * imposeSurNoeud then changes the system. A condition must already have the sender's dimension
 * before unpack or lire.
 */
#include "conditions/CLDirichlet.h"

#include "conditions/ImpositionNoeud.h"
#include "donnees/ManagerDeFichier.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

int CLDirichlet::indiceType = -1;

// Largest component count a packed or read condition may claim: the packed
// size must stay an int.
static constexpr int dimensionMaximale = 16000;

CLDirichlet::CLDirichlet(Exemplaire e) : ConditionLimite(e)
{
  // The base constructor has already run with the same argument, so this is the position of the
  // last prototype listed at that moment.
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Drops the previous contents: flags and values restart at 0 and the basis at the identity. A
// negative dimension counts as 0. avecBase and facteur are left alone.
void CLDirichlet::dimensionne(int dim)
{
  d = dim < 0 ? 0 : dim;
  drapeaux.assign(d, 0);
  valeurs.assign(d, 0.0);
  base.assign(static_cast<std::size_t>(d) * d, 0.0);
  for (int r = 0; r < d; ++r) base[static_cast<std::size_t>(r) * d + r] = 1.0;
}

CLDirichlet::CLDirichlet(int dim, const int* f, const double* v, const double* b, bool avecB)
{
  dimensionne(dim);
  avecBase = avecB;
  for (int c = 0; c < d; ++c) {
    drapeaux[c] = f[c];
    valeurs[c] = v[c];
  }
  // base already holds the identity, so a null basis leaves that in place even when avecBase is
  // set.
  if (avecBase && b) base.assign(b, b + static_cast<std::size_t>(d) * d);
}

CLDirichlet::CLDirichlet(ManagerDeFichier* b) : ConditionLimite(b)
{
  // Without a "Data" key the condition stays at dimension 0 and imposes nothing.
  if (!b->existeCle("Data")) return;
  int dim = 0;
  if (b->existeCle("Data.Dimension"))
    b->lireCleFormatee(dim, "Data.Dimension");
  else if (estProcesseurMaitre())
    std::printf("Attention : CL Dirichlet sans mot-clef Dimension\n");
  // The bound keeps size_pack within an int: 8 * 16000 * 16000 + 12 * 16000 + 5 = 2048192005,
  // below 2147483647.
  if (dim < 0 || dim > dimensionMaximale)
    ErreurFatale("Erreur : CL Dirichlet : Dimension %d hors de 0 .. %d\n", dim, dimensionMaximale);
  dimensionne(dim);
  if (b->existeCle("Data.Degres")) {
    std::istream* flux = b->ouvreFluxCle("Data.Degres");
    for (int c = 0; c < d; ++c) *flux >> drapeaux[c];
    // The stream state is read before the stream is given back, and the error is raised only once
    // it is closed.
    const bool lu = !flux->fail();
    b->fermeFluxCle(flux, "Data.Degres");
    if (!lu) ErreurFatale("Erreur : CL Dirichlet : Degres attend %d entiers\n", d);
  } else if (estProcesseurMaitre())
    std::printf("Attention : CL Dirichlet sans mot-clef Degres\n");
  if (b->existeCle("Data.Valeurs")) {
    std::istream* flux = b->ouvreFluxCle("Data.Valeurs");
    for (int c = 0; c < d; ++c) *flux >> valeurs[c];
    const bool lu = !flux->fail();
    b->fermeFluxCle(flux, "Data.Valeurs");
    if (!lu) ErreurFatale("Erreur : CL Dirichlet : Valeurs attend %d reels\n", d);
  } else if (estProcesseurMaitre())
    std::printf("Attention : CL Dirichlet sans mot-clef Valeurs\n");
  if (b->existeCle("Data.Facteur")) b->lireCleFormatee(facteur, "Data.Facteur");
}

int CLDirichlet::applique(SolveurLocal* solveur, int i) const
{
  const int n = solveur->nbInconnuesLocales();
  // A size mismatch is reported but not fatal: with d = 4 and n = 3, components 0 to 2 are still
  // treated.
  if (d != n) {
    std::printf("\nAttention!!!\n");
    std::printf("La taille des CL (%d) ne correspond pas au BlockSize (%d) de SolveurLocal!\n\n", d, n);
  }
  // Called for every node of every element: the usual few components are
  // listed on the stack.
  const int taille = std::min(d, n);
  int pile[8];
  std::vector<int> tas;
  int* imposees = pile;
  if (taille > 8) {
    tas.resize(static_cast<std::size_t>(taille));
    imposees = tas.data();
  }
  int nombre = 0;
  for (int c = 0; c < taille; ++c)
    if (drapeaux[c] == 1) imposees[nombre++] = c;
  // A basis of another size than the block cannot be applied: the components
  // are then imposed in the global frame.
  const double* b = avecBase && d == n ? base.data() : nullptr;
  imposeSurNoeud(solveur, i, imposees, nombre, valeurs.data(), solveur->estSymetrique() != 0, b);
  return 0;
}

// Carries over the dimension only: no component is flagged and the basis is off. Copie is the one
// that keeps the contents.
ConditionLimite* CLDirichlet::Clone() const
{
  auto* c = new CLDirichlet();
  c->dimensionne(d);
  return c;
}

// Layout for d = 2: dimension at byte 0, flags at 4, values at 12, basis flag at 28, basis at 29,
// 61 bytes in all. The basis is written even when avecBase is false, so the size depends on d
// alone. memcpy is needed because the doubles may fall on unaligned addresses.
int CLDirichlet::pack(char* adresse) const
{
  std::int32_t dim = d;
  std::memcpy(adresse, &dim, 4);
  if (d > 0) {
    std::memcpy(adresse + 4, drapeaux.data(), 4 * static_cast<std::size_t>(d));
    std::memcpy(adresse + 4 + 4 * d, valeurs.data(), 8 * static_cast<std::size_t>(d));
  }
  const std::uint8_t drapeauBase = avecBase ? 1 : 0;
  std::memcpy(adresse + 4 + 12 * d, &drapeauBase, 1);
  if (d > 0) std::memcpy(adresse + 5 + 12 * d, base.data(), 8 * static_cast<std::size_t>(d) * d);
  return size_pack();
}

int CLDirichlet::unpack(const char* adresse)
{
  std::int32_t dim = 0;
  std::memcpy(&dim, adresse, 4);
  // The copies below write into vectors that are not resized here, so another dimension has to
  // stop first.
  if (dim != d) ErreurFatale("Erreur : CLDirichlet : %d composantes recues au lieu de %d\n", dim, d);
  if (d > 0) {
    std::memcpy(drapeaux.data(), adresse + 4, 4 * static_cast<std::size_t>(d));
    std::memcpy(valeurs.data(), adresse + 4 + 4 * d, 8 * static_cast<std::size_t>(d));
  }
  std::uint8_t drapeauBase = 0;
  std::memcpy(&drapeauBase, adresse + 4 + 12 * d, 1);
  avecBase = drapeauBase != 0;
  if (d > 0) std::memcpy(base.data(), adresse + 5 + 12 * d, 8 * static_cast<std::size_t>(d) * d);
  return size_pack();
}

// Inverse of size_pack: recovers d as the positive root of 8 d d + 12 d + 5 = taille. For 113
// bytes, delta is 3600 and (60 - 12) / 16 gives 3. When delta is not positive the current d is
// kept, but the contents are reset all the same.
int CLDirichlet::alloue(int taille)
{
  const double delta = 144.0 - 32.0 * (5.0 - taille);
  int dim = d;
  if (delta > 0) dim = static_cast<int>((-12.0 + std::sqrt(delta)) / 16.0);
  if (dim < 0) dim = 0;
  dimensionne(dim);
  return 0;
}

// Adds the other condition's flagged components to this one. Where both flag a component, the
// value of larger magnitude wins: 2 against -3 gives -3, and a tie keeps the present value.
// Components beyond the shorter of the two are ignored.
void CLDirichlet::fusionne(ConditionLimite* autre)
{
  if (!autre || std::strcmp(autre->getType(), nomType) != 0) {
    if (estProcesseurMaitre()) std::printf("Probleme : impossible de mélanger les types de CL\n");
    return;
  }
  const int dAutre = autre->nbComp();
  const double* v = autre->get_valeurs();
  for (int c = 0; c < d && c < dAutre; ++c) {
    if (autre->get_est_cl(c) == 0) continue;
    const double w = v[c];
    if (drapeaux[c] == 0) {
      drapeaux[c] = 1;
      valeurs[c] = w;
    } else if (std::fabs(w) > std::fabs(valeurs[c]))
      valeurs[c] = w;
  }
}

// Refills this very object and returns it, so the result is not a new allocation. f and v must
// hold dim entries, and b dim * dim when it is used.
ConditionLimite* CLDirichlet::AlloueEtInitialise(int dim, const double* f, const double* v, const double* b,
                                                 bool avecB)
{
  dimensionne(dim);
  avecBase = avecB;
  for (int c = 0; c < d; ++c) {
    // Flags arrive as doubles and are rounded to the nearest integer; plain truncation would turn
    // 0.9999 into 0.
    drapeaux[c] = static_cast<int>(std::floor(f[c] + 0.5));
    valeurs[c] = v[c];
  }
  if (avecBase && b) base.assign(b, b + static_cast<std::size_t>(d) * d);
  facteur = 1.0;
  return this;
}

void CLDirichlet::affiche(std::ostream& flux) const
{
  flux << d << '\n';
  for (int f : drapeaux) flux << f << " ";
  for (double v : valeurs) flux << v << " ";
  for (double b : base) flux << b << " ";
}

// Reads what affiche writes, in the same order: dimension, flags, values, basis.
void CLDirichlet::lire(std::istream& flux)
{
  int dim = 0;
  flux >> dim;
  if (!flux || dim != d) ErreurFatale("Erreur : CLDirichlet : lecture de %d composantes au lieu de %d\n", dim, d);
  for (int& f : drapeaux) flux >> f;
  for (double& v : valeurs) flux >> v;
  for (double& b : base) flux >> b;
  if (!flux) ErreurFatale("Erreur : CLDirichlet : donnees incompletes\n");
}

// taille is a number of components here, whereas alloue takes a byte count.
ConditionLimite* CLDirichlet::creeSiNom(const char* nom, int taille) const
{
  if (std::strcmp(nom, nomType) != 0) return nullptr;
  auto* c = new CLDirichlet();
  c->dimensionne(taille);
  return c;
}

ConditionLimite* CLDirichlet::creeSiType(ManagerDeFichier* b) const
{
  if (!b || !b->existeCle("Type")) return nullptr;
  std::string type;
  b->lireCleFormatee(type, "Type");
  return type == nomType ? new CLDirichlet(b) : nullptr;
}

void enregistreCLDirichlet()
{
  // A local static is built on the first call, so further calls add no second prototype.
  static CLDirichlet prototype(exemplaire);
}
