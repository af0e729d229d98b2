// Derived quantities of the parallel tensor fields. A full d x d tensor is
// stored row by row (component r d + s: row r, column s); a symmetric one
// by its upper triangle, row by row from the diagonal (entry (r, s), s >= r,
// at r d - r (r - 1) / 2 + s - r).

#include "champs/parallele/ChampsPar.h"

#include "champs/parallele/DerivesChampsPar.h"
#include "champs/sequentiel/ChampsSequentiels.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

int dimension(const Champ_Par& champ, const char* operation)
{
  return derivesPar::maillage(champ, operation).donneDimension();
}

// Position of entry (r, s), in either order, of a symmetric tensor in its
// packed block.
int positionPaquet(int r, int s, int d)
{
  return positionSymetrique(d, std::min(r, s), std::max(r, s));
}

void pasImplemente(const char* operation, const Champ_Par& champ)
{
  std::printf("%s %s pas implemente\n", operation, champ.getType());
}

// A scalar target of one value per own entity, new (named `nom`) when none
// is given.
Champ_Par* cibleScalaire(Champ_Par* cible, Champ_Par& champ, const char* nom, const char* operation)
{
  if (!cible) {
    if (champ.getSupport() == SupportP1) return new P1_Scalaire_Par(champ.getPartitionnement(), nom, 0);
    return new P0_Scalaire_Par(champ.getPartitionnement(), nom, 0);
  }
  derivesPar::verifieCible(*cible, operation, champ.getIndiceFin(), 1, cible->getNbComposantes());
  return cible;
}

} // namespace

// ---------------------------------------------------------------------------
// Element tensor

template <>
Champ_Par* P0_Tenseur_Par::norme(Champ_Par* source, Champ_Par* cible)
{
  return derivesPar::normeParBloc(*this, source, cible, "P0_Scalaire_Par", 0.5);
}

// The largest norm on this process (no reduction); 0 without element.
template <>
double P0_Tenseur_Par::normeMax(Champ_Par* autre)
{
  Champ_Par* f = autre ? autre : this;
  std::unique_ptr<Champ_Par> t(new P0_Scalaire_Par(partitionnement, "Norme", 0));
  if (!f->norme(f, t.get())) return 0.0;
  double r = t->getNbLocal() > 0 ? t->getValeur(0, 0) : 0.0;
  for (int i = 0; i < t->getNbLocal(); ++i)
    if (t->getValeur(i, 0) > r) r = t->getValeur(i, 0);
  return r;
}

// The upper triangle as it stands: a non-symmetric tensor loses its lower one.
template <>
Champ_Par* P0_Tenseur_Par::setTenseurSymetrique(Champ_Par* cible)
{
  const int d = dimension(*this, "setTenseurSymetrique");
  derivesPar::verifieComposantes(*this, "setTenseurSymetrique", d * d);
  const int ns = d * (d + 1) / 2;
  if (!cible)
    cible = new P0_Tenseur_Sym_Par(partitionnement, "TensSym", 0);
  else
    derivesPar::verifieCible(*cible, "setTenseurSymetrique", indiceFin, ns, ns);
  for (int i = indiceDebut; i < indiceFin; ++i) {
    const double* b = donneValeurs(i);
    double* t = cible->donneValeurs(i);
    for (int r = 0; r < d; ++r)
      for (int s = r; s < d; ++s) t[positionPaquet(r, s, d)] = b[r * d + s];
  }
  return cible;
}

template <>
Champ_Par* P0_Tenseur_Par::trace(Champ_Par* cible)
{
  const int d = dimension(*this, "trace");
  derivesPar::verifieComposantes(*this, "trace", d * d);
  cible = cibleScalaire(cible, *this, "Trace", "trace");
  for (int i = indiceDebut; i < indiceFin; ++i) {
    const double* b = donneValeurs(i);
    double t = 0.0;
    for (int r = 0; r < d; ++r) t += b[r * (d + 1)];
    *cible->getAdresseValeur(i, 0) = t;
  }
  return cible;
}

template <>
int P0_Tenseur_Par::normalise()
{
  std::unique_ptr<Champ_Par> t(trace(nullptr));
  derivesPar::diviseParTrace(*this, *t, nbComposantes);
  return 0;
}

// DSYEV reads the upper triangle of a column-major matrix: with the block
// copied as it stands, that is the tensor's lower triangle (row >= column).
// Eigenvector k comes back as column k, i.e. row k of the block written.
template <>
int P0_Tenseur_Par::calculDirectionPrincipal(Champ_Par* vecteurs, Champ_Par* directions)
{
  if (!vecteurs || !directions) {
    std::printf("Erreur : calculDirectionPrincipal du champ %s : il faut un champ de vecteurs et un champ de "
                "valeurs propres\n", nom.c_str());
    return 1;
  }
  const MaillageT& m = derivesPar::maillage(*this, "calculDirectionPrincipal");
  const int d = m.donneDimension();
  const int nl = m.nbElementsLocaux();
  derivesPar::verifieComposantes(*this, "calculDirectionPrincipal", d * d);
  derivesPar::verifieValeurs(*vecteurs, "calculDirectionPrincipal");
  derivesPar::verifieValeurs(*directions, "calculDirectionPrincipal");
  auto convient = [nl](const Champ_Par* f, int c) {
    return f->getSupport() == SupportP0 && f->getNbComposantes() == c && f->getNbTotal() >= nl &&
           (nl == 0 || f->getValeurs());
  };
  if (!convient(vecteurs, d * d) || !convient(directions, d)) {
    std::printf("Erreur : calculDirectionPrincipal du champ %s : les champs %s (%d composantes) et %s (%d "
                "composantes) ne sont pas des champs par element de %d et %d composantes\n", nom.c_str(),
                vecteurs->donneNom(), vecteurs->getNbComposantes(), directions->donneNom(),
                directions->getNbComposantes(), d * d, d);
    return 1;
  }
  std::vector<double> a(static_cast<std::size_t>(d) * d), w(static_cast<std::size_t>(d));
  int echecs = 0;
  for (int i = 0; i < nl; ++i) {
    const double* b = donneValeurs(i);
    std::copy(b, b + d * d, a.begin());
    double* v = vecteurs->donneValeurs(i);
    double* x = directions->donneValeurs(i);
    if (valeursPropresSymetriques(d, a.data(), w.data(), true) > 0) {
      // No convergence: nothing of this element is trustworthy.
      ++echecs;
      std::fill(v, v + d * d, std::numeric_limits<double>::quiet_NaN());
      std::fill(x, x + d, std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    std::copy(w.begin(), w.end(), x);
    std::copy(a.begin(), a.end(), v);
  }
  if (echecs > 0)
    Avertissement("Attention : calculDirectionPrincipal du champ %s : DSYEV ne converge pas sur %d elements, "
                  "valeurs NaN\n", nom.c_str(), echecs);
  return 0;
}

// ---------------------------------------------------------------------------
// Nodal tensor

template <>
Champ_Par* P1_Tenseur_Par::grad(Champ_Par*)
{
  pasImplemente("grad", *this);
  return nullptr;
}

template <>
Champ_Par* P1_Tenseur_Par::div()
{
  pasImplemente("div", *this);
  return nullptr;
}

template <>
Champ_Par* P1_Tenseur_Par::rot()
{
  pasImplemente("rot", *this);
  return nullptr;
}

template <>
Champ_Par* P1_Tenseur_Par::EpsilonBarre()
{
  pasImplemente("EpsilonBarre", *this);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Symmetric tensors

namespace {

// Trace of the packed blocks of the own entities (P0: elements and appended
// faces; P1: own nodes).
Champ_Par* traceSymetrique(Champ_Par& champ, Champ_Par* cible)
{
  const int d = dimension(champ, "trace");
  derivesPar::verifieComposantes(champ, "trace", d * (d + 1) / 2);
  cible = cibleScalaire(cible, champ, "Trace", "trace");
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double* b = champ.donneValeurs(i);
    double t = 0.0;
    for (int r = 0; r < d; ++r) t += b[positionPaquet(r, r, d)];
    *cible->getAdresseValeur(i, 0) = t;
  }
  return cible;
}

int normaliseSymetrique(Champ_Par& champ)
{
  std::unique_ptr<Champ_Par> t(champ.trace(nullptr));
  derivesPar::diviseParTrace(champ, *t, champ.getNbComposantes());
  return 0;
}

} // namespace

// Each off-diagonal entry counts once, not twice as in the full tensor's norm.
template <>
Champ_Par* P0_Tenseur_Sym_Par::norme(Champ_Par* source, Champ_Par* cible)
{
  return derivesPar::normeParBloc(*this, source, cible, "P0_Scalaire_Par", 0.5);
}

// The true elements only; the appended faces' blocks are left as they are
// (a Prolonge of the result fills them).
template <>
Champ_Par* P0_Tenseur_Sym_Par::setTenseurNonSymetrique(Champ_Par* cible)
{
  const MaillageT& m = derivesPar::maillage(*this, "setTenseurNonSymetrique");
  const int d = m.donneDimension();
  const int nl = m.nbElementsLocaux();
  derivesPar::verifieComposantes(*this, "setTenseurNonSymetrique", d * (d + 1) / 2);
  if (!cible)
    cible = new P0_Tenseur_Par(partitionnement, "TensNonSym", 0);
  else
    derivesPar::verifieCible(*cible, "setTenseurNonSymetrique", nl, d * d, d * d);
  for (int i = 0; i < nl; ++i) {
    const double* b = donneValeurs(i);
    double* t = cible->donneValeurs(i);
    for (int r = 0; r < d; ++r)
      for (int s = 0; s < d; ++s) t[r * d + s] = b[positionPaquet(r, s, d)];
  }
  return cible;
}

template <>
Champ_Par* P0_Tenseur_Sym_Par::trace(Champ_Par* cible)
{
  return traceSymetrique(*this, cible);
}

template <>
int P0_Tenseur_Sym_Par::normalise()
{
  return normaliseSymetrique(*this);
}

template <>
Champ_Par* P1_Tenseur_Sym_Par::grad(Champ_Par*)
{
  pasImplemente("grad", *this);
  return nullptr;
}

template <>
Champ_Par* P1_Tenseur_Sym_Par::EpsilonBarre()
{
  pasImplemente("EpsilonBarre", *this);
  return nullptr;
}

template <>
Champ_Par* P1_Tenseur_Sym_Par::trace(Champ_Par* cible)
{
  return traceSymetrique(*this, cible);
}

template <>
int P1_Tenseur_Sym_Par::normalise()
{
  return normaliseSymetrique(*this);
}
