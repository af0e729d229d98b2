// Operations of the tensor fields: trace, full <-> symmetric storage,
// normalisation by the trace, principal values and directions, and the
// upwind convection term.
#include "champs/sequentiel/ChampsSequentiels.h"
#include "champs/sequentiel/OutilsChamp.h"

#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The order d of the tensors the field holds, checked against the mesh.
int ordre(const Champ& c, const Maillage& m, bool symetrique, const char* operation)
{
  const int d = m.donneDimension();
  const int attendu = symetrique ? d * (d + 1) / 2 : d * d;
  if (c.getNbComposantes() != attendu)
    ErreurFatale("Erreur : %s du champ %s : %d composantes pour des tenseurs d'ordre %d\n", operation, c.getNom(),
                 c.getNbComposantes(), d);
  return d;
}

// Sum of the diagonal entries (their positions given) of every row into the
// first component of the result's block.
void traces(const Champ& c, const std::vector<int>& diagonale, Champ& resultat)
{
  for (int r = 0; r < c.getNbEntites(); ++r) {
    const double* b = c.getValeursEntite(r);
    double t = 0.0;
    for (int p : diagonale) t += b[p];
    resultat.getValeursEntite(r)[0] = t;
  }
}

// Every row whose trace is not 0 (NaN included) divided by its trace.
void divisePar(Champ& c, const Champ& trace)
{
  for (int r = 0; r < c.getNbEntites(); ++r) {
    const double t = trace.getValeursEntite(r)[0];
    if (t == 0.0) continue;
    double* b = c.getValeursEntite(r);
    for (int k = 0; k < c.getNbComposantes(); ++k) b[k] /= t;
  }
}

} // namespace

Champ* P0_Tenseur::trace(Champ* resultat)
{
  Maillage& m = maillagePour("trace");
  const int d = ordre(*this, m, false, "trace");
  if (resultat) verifieChamp(resultat, "resultat", "trace", 1, nbEntites, 1, 1);
  else resultat = new P0_Scalaire(&m, "Trace", false);
  std::vector<int> diagonale;
  for (int j = 0; j < d; ++j) diagonale.push_back(j * (d + 1));
  traces(*this, diagonale, *resultat);
  return resultat;
}

Champ* P0_Tenseur_Sym::trace(Champ* resultat)
{
  Maillage& m = maillagePour("trace");
  const int d = ordre(*this, m, true, "trace");
  if (resultat) verifieChamp(resultat, "resultat", "trace", 1, nbEntites, 1, 1);
  else resultat = new P0_Scalaire(&m, "Trace", false);
  std::vector<int> diagonale;
  for (int j = 0; j < d; ++j) diagonale.push_back(positionSymetrique(d, j, j));
  traces(*this, diagonale, *resultat);
  return resultat;
}

Champ* P0_Tenseur::setTenseurSymetrique(Champ* resultat)
{
  Maillage& m = maillagePour("setTenseurSymetrique");
  const int d = ordre(*this, m, false, "setTenseurSymetrique");
  const int c = d * (d + 1) / 2;
  if (resultat) verifieChamp(resultat, "resultat", "setTenseurSymetrique", 1, nbEntites, c, c);
  else resultat = new P0_Tenseur_Sym(&m, "TensSym", false);
  // The full positions of the upper triangle, row by row.
  std::vector<int> pleines;
  for (int i = 0; i < d; ++i)
    for (int j = i; j < d; ++j) pleines.push_back(i * d + j);
  for (int r = 0; r < nbEntites; ++r) {
    const double* b = getValeursEntite(r);
    double* s = resultat->getValeursEntite(r);
    for (int k = 0; k < c; ++k) s[k] = b[pleines[static_cast<std::size_t>(k)]];
  }
  return resultat;
}

Champ* P0_Tenseur_Sym::setTenseurNonSymetrique(Champ* resultat)
{
  std::printf(" ++++++++++++++++  setTenseurNonSymetrique  +++++++\n");
  Maillage& m = maillagePour("setTenseurNonSymetrique");
  const int d = ordre(*this, m, true, "setTenseurNonSymetrique");
  if (resultat) verifieChamp(resultat, "resultat", "setTenseurNonSymetrique", 1, nbEntites, d * d, d * d);
  else resultat = new P0_Tenseur(&m, (nom + "NonSym").c_str(), false);
  // Full position i x d + j reads the symmetric entry (min(i, j), max(i, j)).
  std::vector<int> symetriques;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) symetriques.push_back(i <= j ? positionSymetrique(d, i, j) : positionSymetrique(d, j, i));
  for (int r = 0; r < nbEntites; ++r) {
    const double* b = getValeursEntite(r);
    double* p = resultat->getValeursEntite(r);
    for (int k = 0; k < d * d; ++k) p[k] = b[symetriques[static_cast<std::size_t>(k)]];
  }
  return resultat;
}

int P0_Tenseur::normalise()
{
  const std::unique_ptr<Champ> t(trace(nullptr));
  divisePar(*this, *t);
  return 0;
}

int P0_Tenseur_Sym::normalise()
{
  const std::unique_ptr<Champ> t(trace(nullptr));
  divisePar(*this, *t);
  return 0;
}

int P0_Tenseur::calculDirectionPrincipal(Champ* vecteursPropres, Champ* valeursPropres)
{
  // The caller could not get back fields made here: both are required.
  if (!vecteursPropres || !valeursPropres) {
    std::printf("Erreur : calculDirectionPrincipal du champ %s : il faut le champ des vecteurs et celui des "
                "valeurs propres\n",
                nom.c_str());
    return 1;
  }
  Maillage& m = maillagePour("calculDirectionPrincipal");
  const int d = ordre(*this, m, false, "calculDirectionPrincipal");
  const int volumes = m.donneNbElementsVolumiques();
  verifieChamp(vecteursPropres, "des vecteurs propres", "calculDirectionPrincipal", 1, volumes, d * d, d * d);
  verifieChamp(valeursPropres, "des valeurs propres", "calculDirectionPrincipal", 1, volumes, d, d);

  // LAPACK reads the block column by column: its upper triangle is the
  // block's diagonal and the entries below it, the whole of a symmetric
  // tensor. The eigenvectors come back as columns, so column k is row k of
  // the vectors' block as it is.
  std::vector<double> a(static_cast<std::size_t>(d) * d), w(static_cast<std::size_t>(d));
  int nonConverges = 0;
  for (int e = 0; e < volumes; ++e) {
    const double* b = getValeursEntite(e);
    std::copy(b, b + d * d, a.begin());
    double* vecteurs = vecteursPropres->getValeursEntite(e);
    double* valeursE = valeursPropres->getValeursEntite(e);
    if (valeursPropresSymetriques(d, a.data(), w.data(), true) > 0) {
      ++nonConverges;
      std::fill(vecteurs, vecteurs + d * d, std::numeric_limits<double>::quiet_NaN());
      std::fill(valeursE, valeursE + d, std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    std::copy(w.begin(), w.end(), valeursE);
    std::copy(a.begin(), a.end(), vecteurs);
  }
  if (nonConverges > 0)
    Avertissement("Attention : calculDirectionPrincipal du champ %s : valeurs propres non convergees sur %d "
                  "element(s), mises a NaN\n",
                  nom.c_str(), nonConverges);
  return 0;
}

Champ* P0_Tenseur::convection(Champ* vitesse)
{
  Maillage& m = maillagePour("convection");
  ordre(*this, m, false, "convection");
  verifieChamp(vitesse, "vitesse", "convection", 0, m.donneNbNoeuds() + 1, m.donneDimension(),
               std::numeric_limits<int>::max());
  auto* r = new P0_Tenseur(&m, "", false);
  // Boundary-face rows count as neighbours, with the values they hold.
  convectionAmont(*this, m, *vitesse, nbEntites, *r);
  return r;
}
