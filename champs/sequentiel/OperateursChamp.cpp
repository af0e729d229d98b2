// Differential operators of the scalar and vector fields: element
// derivatives and gradients of node fields, the finite-volume gradient and
// the upwind convection term of element fields, and the changes of support.
#include "champs/sequentiel/ChampsSequentiels.h"
#include "champs/sequentiel/OutilsChamp.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Every held value of the field set to 0.
void metAZero(Champ& c)
{
  // The held values are one contiguous run starting at the first valid index, so the fill starts
  // there whatever numbering the field uses.
  double* debut = c.getValeursEntite(c.getPremierIndice());
  std::fill(debut, debut + c.getTailleValeurs(), 0.0);
}

// Row e's vertices, each checked to be a node of the mesh.
const int* sommets(const Maillage& m, int e, const Champ& c)
{
  const int* t = m.donneT(e);
  // Node numbers start at 1, so 0 is refused just like N + 1. The check comes before callers use a
  // number to address a value block.
  for (int j = 0; j < m.donneNbSommets(); ++j)
    if (t[j] < 1 || t[j] > m.donneNbNoeuds())
      ErreurFatale("Erreur : champ %s : noeud %d de l'element %d hors de 1..%d\n", c.getNom(), t[j], e,
                   m.donneNbNoeuds());
  return t;
}

// The element-constant derivative along `axe` of each component of the node
// field, into component k of the result's block e, over the volume elements:
// sum over the vertices j >= 1 of (v(j) - v(0)) times the gradient of the
// shape function of vertex j.
void deriveNoeuds(const Champ& c, const Maillage& m, int axe, Champ& resultat)
{
  const int M = m.donneNbSommets();
  const int nc = std::min(c.getNbComposantes(), resultat.getNbComposantes());
  SimplexCourant simplex(m);
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e) {
    Simplex& s = simplex.element(e);
    // SimplexCourant hands back the same Simplex refilled for e, so the inverse Jacobian must be
    // recomputed for each element before getLigneGradient is read.
    s.calculJacobienInverse();
    const int* t = sommets(m, e, c);
    const double* v0 = c.getValeursEntite(t[0]);
    double* r = resultat.getValeursEntite(e);
    for (int k = 0; k < nc; ++k) {
      double somme = 0.0;
      // Shape gradients sum to zero over a simplex, so vertex 0 needs no row and a constant field
      // gives exactly 0. On the triangle (0,0), (1,0), (0,1) with values 3, 5, 4, the derivative
      // along axis 0 is (5 - 3) * 1 + (4 - 3) * 0 = 2.
      for (int j = 1; j < M; ++j) somme += (c.getValeursEntite(t[j])[k] - v0[k]) * s.getLigneGradient(j - 1)[axe];
      r[k] = somme;
    }
  }
}

// Mean of the vertices' blocks of each volume element (the first
// `composantes` components).
void moyennesElements(const Champ& c, const Maillage& m, int composantes, Champ& resultat)
{
  const int M = m.donneNbSommets();
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e) {
    const int* t = sommets(m, e, c);
    double* r = resultat.getValeursEntite(e);
    for (int k = 0; k < composantes; ++k) {
      double somme = 0.0;
      for (int j = 0; j < M; ++j) somme += c.getValeursEntite(t[j])[k];
      r[k] = somme / M;
    }
  }
}

// Mean at each node of the blocks of the volume elements around it (the
// first `composantes` components); a node in no volume element gets 0.
void moyennesNoeuds(const Champ& c, const Maillage& m, int composantes, Champ& resultat)
{
  // The loop below accumulates with +=, so a reused result must lose its old values first.
  metAZero(resultat);
  const int M = m.donneNbSommets();
  // One extra slot lets the counts be indexed directly by node numbers starting at 1; slot 0 stays
  // unused.
  std::vector<int> poids(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, 0);
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e) {
    const int* t = sommets(m, e, c);
    const double* b = c.getValeursEntite(e);
    for (int j = 0; j < M; ++j) {
      double* r = resultat.getValeursEntite(t[j]);
      for (int k = 0; k < composantes; ++k) r[k] += b[k];
      ++poids[static_cast<std::size_t>(t[j])];
    }
  }
  // The mean counts elements and ignores their size: a node shared by two elements holding 1 and 4
  // gets (1 + 4) / 2 = 2.5.
  for (int n = 1; n <= m.donneNbNoeuds(); ++n) {
    const int p = poids[static_cast<std::size_t>(n)];
    // Skipping keeps the 0 set by metAZero; dividing by the zero count would give NaN.
    if (p == 0) continue;
    double* r = resultat.getValeursEntite(n);
    for (int k = 0; k < composantes; ++k) r[k] /= p;
  }
}

} // namespace

void convectionAmont(const Champ& phi, Maillage& m, const Champ& vitesse, int limite, Champ& resultat)
{
  const int d = m.donneDimension();
  const int M = m.donneNbSommets();
  const int nc = std::min(phi.getNbComposantes(), resultat.getNbComposantes());
  SimplexCourant simplex(m);
  std::vector<int> noeuds(static_cast<std::size_t>(std::max(M - 1, 1)));
  std::vector<double> g(static_cast<std::size_t>(nc)), u(static_cast<std::size_t>(d));
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e) {
    Simplex& s = simplex.element(e);
    // Normals and measure belong to the refilled simplex, so both are computed again for each
    // element before the face loop uses them.
    s.calculNormales(nullptr);
    const double mesure = s.calculMesure(nullptr);
    const int* v = voisinsElement(m, e);
    std::fill(g.begin(), g.end(), 0.0);
    for (int j = 0; j < M; ++j) {
      m.noeudsFace(j, e, noeuds.data());
      std::fill(u.begin(), u.end(), 0.0);
      for (int i = 0; i < M - 1; ++i) {
        const int n = noeuds[static_cast<std::size_t>(i)];
        if (n < 1 || n > vitesse.getNbEntites())
          ErreurFatale("Erreur : convection du champ %s : noeud %d hors du champ %s\n", phi.getNom(), n,
                       vitesse.getNom());
        // Each of the M - 1 face nodes adds an equal share, so u ends as the plain mean of the
        // velocity on the face.
        for (int k = 0; k < d; ++k) u[static_cast<std::size_t>(k)] += vitesse.getValeursEntite(n)[k] / (M - 1);
      }
      const double* normale = s.getNormaleFace(j);
      double flux = 0.0;
      for (int k = 0; k < d; ++k) flux += u[static_cast<std::size_t>(k)] * normale[k];
      const int r = v ? v[j] : -1;
      // Written as a negated comparison, the test also drops a NaN flux. With flux -2, phi 3 in e,
      // 5 in r and a measure of 0.5, the face adds -2 * (3 - 5) / 0.5 = 8 to g, hence -8 to the
      // result.
      if (!(flux < 0.0) || r < 0 || r >= limite) continue;
      for (int k = 0; k < nc; ++k)
        g[static_cast<std::size_t>(k)] +=
            flux * (phi.getValeursEntite(e)[k] - phi.getValeursEntite(r)[k]) / mesure;
    }
    // The result must not share storage with phi, because later elements still read this row as a
    // neighbour value.
    double* b = resultat.getValeursEntite(e);
    for (int k = 0; k < nc; ++k) b[k] = -g[static_cast<std::size_t>(k)];
  }
}

// ---------------------------------------------------------------------------
// Node fields.

Champ* P1_Scalaire::derivee(int axe)
{
  Maillage& m = maillagePour("derivee");
  if (axe < 0 || axe >= m.donneDimension()) return nullptr;
  auto* r = new P0_Scalaire(&m, "", false);
  deriveNoeuds(*this, m, axe, *r);
  return r;
}

Champ* P1_Vecteur::derivee(int axe)
{
  Maillage& m = maillagePour("derivee");
  if (axe < 0 || axe >= m.donneDimension()) return nullptr;
  auto* r = new P0_Vecteur(&m, "", nbComposantes);
  deriveNoeuds(*this, m, axe, *r);
  return r;
}

// Makes one full pass over the elements per axis through derivee and copies each scalar derivative
// into component a. A supplied result is checked and reused; a new one belongs to the caller. The
// second argument is ignored.
Champ* P1_Scalaire::grad(Champ* resultat, Champ*)
{
  Maillage& m = maillagePour("grad");
  const int d = m.donneDimension();
  const int volumes = m.donneNbElementsVolumiques();
  if (resultat) verifieChamp(resultat, "resultat", "grad", 1, volumes, d, d);
  else resultat = new P0_Vecteur(&m, "", false);
  for (int a = 0; a < d; ++a) {
    // The axis stays within 0..d-1, so derivee cannot return null here; the temporary field is
    // freed at each turn.
    const std::unique_ptr<Champ> derivees(derivee(a));
    for (int e = 0; e < volumes; ++e) resultat->getValeursEntite(e)[a] = derivees->getValeursEntite(e)[0];
  }
  return resultat;
}

namespace {

// A vector field whose components are not the space's has no gradient or
// divergence.
int composantesEspace(const Champ& c, const Maillage& m, const char* operation)
{
  // Beyond the layout of the results, this equality guarantees that each component index is also a
  // valid axis, so grad and div can use derivee(i) without testing for null.
  if (c.getNbComposantes() != m.donneDimension())
    ErreurFatale("Erreur : %s du champ %s : %d composantes en dimension %d\n", operation, c.getNom(),
                 c.getNbComposantes(), m.donneDimension());
  return c.getNbComposantes();
}

} // namespace

// Entry j * c + i holds the derivative of component j along axis i, so each block is row-major
// with one row per component. In 2D, the derivative of component 1 along axis 0 lands at 1 * 2 + 0
// = 2.
Champ* P1_Vecteur::grad(Champ* resultat, Champ*)
{
  Maillage& m = maillagePour("grad");
  const int c = composantesEspace(*this, m, "grad");
  const int volumes = m.donneNbElementsVolumiques();
  if (resultat) verifieChamp(resultat, "resultat", "grad", 1, volumes, c * c, c * c);
  else resultat = new P0_Tenseur(&m, "", false);
  for (int i = 0; i < c; ++i) {
    const std::unique_ptr<Champ> derivees(derivee(i));
    for (int e = 0; e < volumes; ++e)
      for (int j = 0; j < c; ++j) resultat->getValeursEntite(e)[j * c + i] = derivees->getValeursEntite(e)[j];
  }
  return resultat;
}

// Adds up the diagonal of the gradient: from the derivative along axis i only component i is kept.
// The full derivative field is still computed for each axis.
Champ* P1_Vecteur::div(Champ* resultat)
{
  Maillage& m = maillagePour("div");
  const int c = composantesEspace(*this, m, "div");
  if (resultat) verifieChamp(resultat, "resultat", "div", 1, m.donneNbElementsVolumiques(), 1, 1);
  else resultat = new P0_Scalaire(&m, "", false);
  metAZero(*resultat);
  for (int i = 0; i < c; ++i) {
    const std::unique_ptr<Champ> derivees(derivee(i));
    // The two fields may have different row counts, so only their common rows are summed; further
    // result rows keep the 0 from metAZero.
    const int lignes = std::min(resultat->getNbEntites(), derivees->getNbEntites());
    for (int r = 0; r < lignes; ++r) resultat->getValeursEntite(r)[0] += derivees->getValeursEntite(r)[i];
  }
  return resultat;
}

Champ* P1_Vecteur::rot() { return nullptr; }

Champ* P1_Scalaire::changeSupport(Champ* resultat)
{
  Maillage& m = maillagePour("changeSupport");
  if (resultat) verifieChamp(resultat, "resultat", "changeSupport", 1, m.donneNbElementsVolumiques(), 1, INT_MAX);
  else resultat = new P0_Scalaire(&m, "new_Champ", false);
  moyennesElements(*this, m, 1, *resultat);
  return resultat;
}

Champ* P1_Vecteur::changeSupport(Champ* resultat)
{
  Maillage& m = maillagePour("changeSupport");
  if (resultat) verifieChamp(resultat, "resultat", "changeSupport", 1, m.donneNbElementsVolumiques(), 1, INT_MAX);
  else resultat = new P0_Vecteur(&m, "new_Champ", false);
  // Taking the smaller component count keeps both the read and the write inside their blocks;
  // extra components of a supplied result are left as they were.
  moyennesElements(*this, m, std::min(nbComposantes, resultat->getNbComposantes()), *resultat);
  return resultat;
}

// ---------------------------------------------------------------------------
// Element fields.

Champ* P0_Scalaire::convection(Champ* vitesse)
{
  Maillage& m = maillagePour("convection");
  verifieChamp(vitesse, "vitesse", "convection", 0, m.donneNbNoeuds() + 1, m.donneDimension(), INT_MAX);
  auto* r = new P0_Scalaire(&m, "", false);
  // Only faces shared with another volume element count.
  convectionAmont(*this, m, *vitesse, m.donneNbElementsVolumiques(), *r);
  return r;
}

// Each face takes a value between the two rows, phi + w / (w + wj) * (phij - phi), and the result
// is the sum of the differences to phi times the normals, over w. Subtracting phi changes nothing
// on a closed element, whose normals sum to zero. With w = 1, wj = 3, phi = 2 and phij = 6, the
// face value is 2 + 0.25 * 4 = 3: the larger neighbour weight keeps it near phi.
Champ* P0_Scalaire::grad(Champ* resultat, Champ* poids)
{
  Maillage& m = maillagePour("grad");
  const int d = m.donneDimension();
  const int M = m.donneNbSommets();
  const int volumes = m.donneNbElementsVolumiques();
  const int lignes = m.donneNbElements();
  if (resultat) verifieChamp(resultat, "resultat", "grad", 1, volumes, d, d);
  else resultat = new P0_Vecteur(&m, "", false);
  metAZero(*resultat);

  SimplexCourant simplex(m);
  // Owns the default weights only; a field passed in by the caller is never freed here.
  std::unique_ptr<Champ> poidsCrees;
  if (poids) {
    verifieChamp(poids, "poids", "grad", 1, lignes, 1, 1);
  } else {
    poidsCrees.reset(new P0_Scalaire(&m, "", false));
    poids = poidsCrees.get();
    for (int e = 0; e < volumes; ++e) poids->getValeursEntite(e)[0] = simplex.element(e).calculMesure(nullptr);
  }
  // A boundary-face row weighs next to nothing against its element.
  for (int f = volumes; f < lignes; ++f) poids->getValeursEntite(f)[0] = 1e308;

  std::vector<double> g(static_cast<std::size_t>(d));
  for (int e = 0; e < volumes; ++e) {
    // The weight is also the divisor at the end, so a supplied field must hold nonzero element
    // measures for the result to be a gradient.
    const double w = poids->getValeursEntite(e)[0];
    const double phi = getValeursEntite(e)[0];
    Simplex& s = simplex.element(e);
    s.calculNormales(nullptr);
    const int* v = voisinsElement(m, e);
    std::fill(g.begin(), g.end(), 0.0);
    for (int j = 0; j < M; ++j) {
      // A missing neighbour has weight and value 0.
      const int r = v ? v[j] : -1;
      const bool voisin = r >= 0 && r < lignes;
      // Without a neighbour the factor is w / (w + 0) = 1, so phi times the normal enters in full.
      const double wj = voisin ? poids->getValeursEntite(r)[0] : 0.0;
      const double phij = voisin ? getValeursEntite(r)[0] : 0.0;
      const double* n = s.getNormaleFace(j);
      for (int k = 0; k < d; ++k) g[static_cast<std::size_t>(k)] += w / (w + wj) * (phi - phij) * n[k];
    }
    double* b = resultat->getValeursEntite(e);
    for (int k = 0; k < d; ++k) b[k] = -g[static_cast<std::size_t>(k)] / w;
  }
  return resultat;
}

Champ* P0_Scalaire::changeSupport(Champ* resultat)
{
  Maillage& m = maillagePour("changeSupport");
  if (resultat) verifieChamp(resultat, "resultat", "changeSupport", 0, m.donneNbNoeuds() + 1, 1, INT_MAX);
  else resultat = new P1_Scalaire(&m, "new_Champ", false);
  moyennesNoeuds(*this, m, 1, *resultat);
  return resultat;
}

Champ* P0_Vecteur::changeSupport(Champ* resultat)
{
  Maillage& m = maillagePour("changeSupport");
  if (resultat) verifieChamp(resultat, "resultat", "changeSupport", 0, m.donneNbNoeuds() + 1, 1, INT_MAX);
  else resultat = new P1_Vecteur(&m, "new_Champ", false);
  // The smaller component count bounds both blocks. Since moyennesNoeuds clears the whole result
  // first, further components of a supplied field end at 0.
  moyennesNoeuds(*this, m, std::min(nbComposantes, resultat->getNbComposantes()), *resultat);
  return resultat;
}
