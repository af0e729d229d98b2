// From the cells back to the mesh fields: node weights of the cell centres,
// the dGm update, the nodal and element projections of the structures'
// fractions, the element load weights, and the conversion of enthalpy at
// the cells.
//
// Nodal projections weigh every active cell by the barycentric coordinates
// of its centre in its element. A vertex owned by another process gets its
// contribution by message: per owner, one fixed-size record per node in
// increasing node number, counts exchanged first (all-to-all), records
// second (all-to-all-v). A node that no cell centre weighs keeps its values:
// nothing is ever divided by a zero weight.
//
// Cell conversion law (enthalpy resolution). Enthalpies are taken per unit
// heat capacity (in kelvin) and the auxiliary field gives the latent heat L
// in the same unit. Over the micro step the enthalpy changes by
// dH = H(t) - H(t - dtMicro). When L > 0, cooling (dH < 0) first turns
// -dH / L of liquid into solid, at most the room left under the envelopes
// (sum over the structures of f - g, and never more than the liquid left),
// shared among the structures in proportion to their room; heating melts
// dH / L of solid, at most what there is, in proportion to each structure's
// solid. The rest of dH changes the temperature:
//   x = T + dH + L (sum gNew - sum g),
// T the temperature before the micro step (parameter field 5 at the cell,
// the scalar field itself at a node without cell). Without latent heat the
// fractions stay and x = T + dH.
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

MPI_Comm communicateurProjection() { return contexteParallele->donneCommunicateur(); }

// 10 per active cell, plus the model's extra weight for a cell that still
// grows and holds solid.
double poidsCellule(const DonneesCellulaire& c, int poidsCellulesActives)
{
  return 10.0 + (c.estEvolutif() && c.estActif() ? poidsCellulesActives : 0);
}

bool estCelluleStructuree(const DonneesCellulaire& c)
{
  const int t = c.donneType();
  return t > 0 || t == CodeCellule::air;
}

// Barycentric coordinates in one simplex from the inverse of its edge
// matrix, prepared once per element (the general solve of Simplex allocates
// and factors at every point).
class Barycentres {
public:
  explicit Barycentres(int d) : d(d) {}
  void prepare(const Simplex& s)
  {
    for (int j = 0; j < d; ++j) origine[j] = s.donneNoeud(0)[j];
    double a[3][3] = {};
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) a[i][j] = s.donneNoeud(j + 1)[i] - origine[i]; // column j: edge j
    if (d == 2) {
      const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
      inverse[0][0] = a[1][1] / det;
      inverse[0][1] = -a[0][1] / det;
      inverse[1][0] = -a[1][0] / det;
      inverse[1][1] = a[0][0] / det;
    } else {
      const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
                   c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
      const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
      inverse[0][0] = c00 / det;
      inverse[1][0] = c01 / det;
      inverse[2][0] = c02 / det;
      inverse[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
      inverse[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
      inverse[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
      inverse[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
      inverse[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
      inverse[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    }
  }
  void calcule(const double* x, double* lambda) const
  {
    double r[3];
    for (int j = 0; j < d; ++j) r[j] = x[j] - origine[j];
    double somme = 0.0;
    for (int i = 0; i < d; ++i) {
      double l = 0.0;
      for (int j = 0; j < d; ++j) l += inverse[i][j] * r[j];
      lambda[i + 1] = l;
      somme += l;
    }
    lambda[0] = 1.0 - somme;
  }
  // Narrows [debut, fin], a row of centres origine0 + (i + 0.5) h along
  // axis 0 whose other coordinates are those of x, to the indices where no
  // barycentric coordinate is certainly negative; false when none is left.
  // Each coordinate is affine along the row: its sign change is solved for,
  // with a margin far above the rounding of calcule() and of this solve, and
  // one index more on each side, so that every centre calcule() accepts
  // stays in the range; calcule() still decides each centre.
  bool bornesLigne(const double* x, double origine0, double h, long long& debut, long long& fin) const
  {
    double r[3] = {0, 0, 0};
    for (int j = 1; j < d; ++j) r[j] = x[j] - origine[j];
    const double rMax = std::max(std::fabs(origine0 + (static_cast<double>(debut) + 0.5) * h - origine[0]),
                                 std::fabs(origine0 + (static_cast<double>(fin) + 0.5) * h - origine[0]));
    // Coordinate v along the row: c[v] + b[v] r0, r0 = x0 - origine[0];
    // ampleur[v] bounds the terms its computation sums.
    double c[4] = {1.0, 0, 0, 0}, b[4] = {0, 0, 0, 0}, ampleur[4] = {1.0, 0, 0, 0};
    for (int i = 0; i < d; ++i) {
      double ci = 0.0, ai = std::fabs(inverse[i][0]) * rMax;
      for (int j = 1; j < d; ++j) {
        ci += inverse[i][j] * r[j];
        ai += std::fabs(inverse[i][j] * r[j]);
      }
      c[i + 1] = ci;
      b[i + 1] = inverse[i][0];
      ampleur[i + 1] = ai;
      c[0] -= ci;
      b[0] -= inverse[i][0];
      ampleur[0] += ai;
    }
    double bas = static_cast<double>(debut), haut = static_cast<double>(fin);
    for (int v = 0; v <= d; ++v) {
      const double marge = 1e-8 * (1.0 + ampleur[v]);
      if (b[v] == 0.0) {
        if (c[v] < -marge) return false;
        continue;
      }
      const double i0 = ((-marge - c[v]) / b[v] + origine[0] - origine0) / h - 0.5;
      // An unbounded solve leaves the range as it is.
      if (!std::isfinite(i0)) continue;
      if (b[v] > 0.0)
        bas = std::max(bas, i0);
      else
        haut = std::min(haut, i0);
    }
    bas = std::min(bas, static_cast<double>(fin) + 1.0);
    haut = std::max(haut, static_cast<double>(debut) - 1.0);
    debut = std::max(debut, static_cast<long long>(std::floor(bas)) - 1);
    fin = std::min(fin, static_cast<long long>(std::ceil(haut)) + 1);
    return debut <= fin;
  }

private:
  int d;
  double origine[3] = {0, 0, 0};
  double inverse[3][3] = {};
};

// The centre of the walk's current cell and its barycentric coordinates in
// the cell's element, with the element's vertices in local numbering; the
// element is prepared only when it changes.
class PositionCellule {
public:
  PositionCellule(const MaillageT& m, const GestionCellulesProfile& g)
    : maillage(m), grille(g), simplex(m.creeSimplex()), dimension(g.donneDimension()),
      lambda(static_cast<std::size_t>(m.donneNbSommets()), 0.0)
  {
    if (!simplex) ErreurFatale("Erreur : ModeleCellules, pas de geometrie d'element pour ce maillage\n");
  }
  // The walk's current cell, of element e.
  const double* placeCourante(int e)
  {
    if (e != element) {
      // Prepared once per element: the grid walk meets an element again in
      // every column that crosses it.
      if (prepares.empty()) prepares.resize(static_cast<std::size_t>(maillage.nbElementsLocaux()));
      Prepare& p = prepares.at(static_cast<std::size_t>(e));
      if (p.locaux.empty()) {
        p.barycentres = Barycentres(dimension);
        maillage.remplitSimplex(e, simplex.get());
        p.barycentres.prepare(*simplex);
        const PairOO<int, int>* s = maillage.donneSommetsElement(e);
        for (std::size_t v = 0; v < lambda.size(); ++v) p.locaux.push_back(maillage.numeroLocalNoeud(s[v].numero, s[v].proc));
      }
      courant = &p;
      sommets = maillage.donneSommetsElement(e);
      element = e;
    }
    placeCentre();
    courant->barycentres.calcule(centre, lambda.data());
    return lambda.data();
  }
  const double* donneCentre() const { return centre; }
  const PairOO<int, int>* donneSommets() const { return sommets; }
  // Local index of vertex v (own k: k; ghost l: own count + 1 + l).
  int local(int v) const { return courant->locaux[static_cast<std::size_t>(v)]; }

private:
  struct Prepare {
    Barycentres barycentres{3};
    std::vector<int> locaux;
  };
  // The centre as GestionCellules::centreCellule gives it, from the grid
  // indices of the cell: the first axes are those of the walk's column,
  // found once per column, the last one is the column's first index plus
  // the position in it.
  void placeCentre()
  {
    std::uint32_t c = 0, position = 0;
    grille.indicesStockageCourants(c, position);
    const int d = dimension;
    if (c != colonne) {
      colonne = c;
      std::uint32_t k = grille.numeroCourante();
      const std::uint32_t* pas = grille.donneDeplacements();
      for (int i = d - 1; i >= 0; --i) {
        indices[i] = k / pas[i];
        k %= pas[i];
      }
    }
    indices[d - 1] = grille.debutColonne(c) + position;
    const double h = grille.donnePasCellule();
    const double* boite = grille.donneBoite();
    for (int i = 0; i < d; ++i) centre[i] = (indices[i] + 0.5) * h + boite[i];
  }

  const MaillageT& maillage;
  const GestionCellulesProfile& grille;
  std::unique_ptr<Simplex> simplex;
  int dimension;
  std::vector<Prepare> prepares;
  Prepare* courant = nullptr;
  std::vector<double> lambda;
  const PairOO<int, int>* sommets = nullptr;
  double centre[3] = {0, 0, 0};
  int element = -1;
  std::uint32_t colonne = UINT32_MAX;
  std::uint32_t indices[3] = {0, 0, 0};
};

// Field values at a point of an element (one value set kept per field).
class Interpolation {
public:
  explicit Interpolation(const Champ_Par* c) : champ(c), valeurs(c ? static_cast<std::size_t>(c->getNbComposantes()) : 1, 0.0) {}
  double en(int e, const double* lambda)
  {
    if (!champ) return 0.0;
    SimplexChampDefaut* v = champ->extraitSimplexChamp(e, local.get());
    if (v != local.get()) local.reset(v);
    v->combinaison(lambda, valeurs.data());
    return valeurs[0];
  }

private:
  const Champ_Par* champ;
  std::unique_ptr<SimplexChampDefaut> local;
  std::vector<double> valeurs;
};

// Contributions to the nodes of other processes, gathered per ghost node
// (local index own count + 1 + l): weight then values.
class ContributionsDistantes {
public:
  ContributionsDistantes(const MaillageT& m, int nbValeurs)
    : nbProcesseurs(contexteParallele->donneNbProcesseurs()), nbNoeuds(m.donneNbNoeuds()),
      largeur(nbValeurs + 1), nbValeurs(nbValeurs),
      valeurs(static_cast<std::size_t>(m.donneNbExternes(KvPartitionnement::NOEUDS)) * (nbValeurs + 1), 0.0),
      paires(static_cast<std::size_t>(m.donneNbExternes(KvPartitionnement::NOEUDS))),
      touche(paires.size(), 0)
  {
  }
  // The record of ghost entry `local` (vertex `sommet` on its owner).
  double* entree(int local, PairOO<int, int> sommet)
  {
    const std::size_t l = static_cast<std::size_t>(local - nbNoeuds - 1);
    if (local <= nbNoeuds || l >= paires.size())
      ErreurFatale("Erreur : ModeleCellules, sommet <%d %d> absent des noeuds fantomes\n", sommet.numero, sommet.proc);
    if (!touche[l]) {
      touche[l] = 1;
      paires[l] = sommet;
    }
    return &valeurs[l * static_cast<std::size_t>(largeur)];
  }
  // Sends every record to its owner, per owner in increasing node number,
  // and gives what this process receives: records of nbValeurs + 2 doubles
  // (node number, weight, values), each sender's count and node numbers
  // 1..nbNoeuds checked. Collective.
  std::vector<double> echange(const char* quoi)
  {
    const int P = nbProcesseurs;
    const int taille = nbValeurs + 2;
    std::vector<std::vector<std::pair<int, std::size_t>>> parProprietaire(static_cast<std::size_t>(P));
    for (std::size_t l = 0; l < paires.size(); ++l)
      if (touche[l]) parProprietaire[paires[l].proc].emplace_back(paires[l].numero, l);
    std::vector<int> comptes(static_cast<std::size_t>(P), 0), recus(static_cast<std::size_t>(P), 0);
    std::vector<double> envoi;
    for (int p = 0; p < P; ++p) {
      std::sort(parProprietaire[p].begin(), parProprietaire[p].end());
      const long long n = static_cast<long long>(parProprietaire[p].size()) * taille;
      if (n > INT_MAX) ErreurFatale("Erreur : ModeleCellules, %s : trop de valeurs pour le processus %d\n", quoi, p);
      comptes[p] = static_cast<int>(n);
      for (const auto& [noeud, l] : parProprietaire[p]) {
        envoi.push_back(noeud);
        const double* r = &valeurs[l * static_cast<std::size_t>(largeur)];
        envoi.insert(envoi.end(), r, r + largeur);
      }
    }
    std::fill(valeurs.begin(), valeurs.end(), 0.0);
    std::fill(touche.begin(), touche.end(), 0);
    MPI_Alltoall(comptes.data(), 1, MPI_INT, recus.data(), 1, MPI_INT, communicateurProjection());
    std::vector<int> debutsEnvoi(static_cast<std::size_t>(P), 0), debutsRecus(static_cast<std::size_t>(P), 0);
    long long total = 0, totalEnvoi = 0;
    for (int p = 0; p < P; ++p) {
      // At most one record per own node and sender.
      if (recus[p] < 0 || recus[p] % taille != 0 || recus[p] / taille > nbNoeuds)
        ErreurFatale("Erreur : ModeleCellules, %s : %d valeurs annoncees par le processus %d (enregistrements de %d, "
                     "%d noeuds)\n",
                     quoi, recus[p], p, taille, nbNoeuds);
      debutsRecus[p] = static_cast<int>(total);
      total += recus[p];
      debutsEnvoi[p] = static_cast<int>(totalEnvoi);
      totalEnvoi += comptes[p];
      if (total > INT_MAX) ErreurFatale("Erreur : ModeleCellules, %s : trop de valeurs recues\n", quoi);
    }
    std::vector<double> recues(static_cast<std::size_t>(total));
    double videEnvoi = 0, videRecu = 0;
    MPI_Alltoallv(envoi.empty() ? &videEnvoi : envoi.data(), comptes.data(), debutsEnvoi.data(), MPI_DOUBLE,
                  recues.empty() ? &videRecu : recues.data(), recus.data(), debutsRecus.data(), MPI_DOUBLE,
                  communicateurProjection());
    for (std::size_t r = 0; r < recues.size(); r += static_cast<std::size_t>(taille)) {
      const double n = recues[r];
      if (!(n >= 1 && n <= nbNoeuds) || n != std::floor(n))
        ErreurFatale("Erreur : ModeleCellules, %s : noeud %g recu, hors des noeuds propres 1..%d\n", quoi, n, nbNoeuds);
    }
    return recues;
  }

private:
  int nbProcesseurs, nbNoeuds, largeur, nbValeurs;
  std::vector<double> valeurs;
  std::vector<PairOO<int, int>> paires;
  std::vector<char> touche;
};

// The cell conversion law of the file comment. f and g have S + 1 entries,
// the structures in list order, then the liquid.
void convertitCellule(double H, double Hprecedente, double T, double L, const double* f, const double* g, int S,
                      double* gNouveau, double& x)
{
  const double dH = H - Hprecedente;
  double solide = 0.0;
  for (int k = 0; k < S; ++k) {
    gNouveau[k] = g[k];
    solide += g[k];
  }
  double change = 0.0;
  if (L > 0.0 && dH < 0.0) {
    double place = 0.0;
    for (int k = 0; k < S; ++k) place += std::max(0.0, f[k] - g[k]);
    const double liquide = std::max(0.0, g[S]);
    const double possible = std::min(place, liquide);
    change = std::min(-dH / L, possible);
    if (change > 0.0)
      for (int k = 0; k < S; ++k) gNouveau[k] = g[k] + change * std::max(0.0, f[k] - g[k]) / place;
  } else if (L > 0.0 && dH > 0.0 && solide > 0.0) {
    const double fond = std::min(dH / L, solide);
    for (int k = 0; k < S; ++k) gNouveau[k] = g[k] - fond * std::max(0.0, g[k]) / solide;
    change = -fond;
  }
  x = T + dH + (L > 0.0 ? L * change : 0.0);
}

// Ghost copies of an element field, when the mesh keeps element ghosts.
void metAJourElements(Champ_Par* c, const MaillageT& m)
{
  if (c && m.voisFaces() && m.voisFacesReception()) c->miseAJourRecouvrement();
}

} // namespace

void ModeleCellules::verifieChampsStructures(const char* supports, const char* operation) const
{
  // supports[i]: 'N' field i of every structure is nodal, 'E' an element
  // field, '-' not used. Every process links the same fields: all stop.
  const bool maitre = estProcesseurMaitre();
  for (const CA::Structure* s : structures) {
    const std::vector<Champ_Par*>& c = s->champsSolutions();
    for (int i = 0; supports[i]; ++i) {
      if (supports[i] == '-') continue;
      const SupportChamp attendu = supports[i] == 'N' ? SupportP1 : SupportP0;
      if (static_cast<int>(c.size()) <= i || !c[i] || c[i]->getSupport() != attendu)
        ErreurFatalePartagee(maitre,
                             "Erreur : ModeleCellules, %s : le champ solution %d de la structure %s doit etre un champ "
                             "%s\n",
                             operation, i, s->donneNom().c_str(), attendu == SupportP1 ? "nodal (P1)" : "par element (P0)");
    }
    const Champ_Par* zone = s->donneChampZoneCellules();
    if (!zone || zone->getSupport() != SupportP0)
      ErreurFatalePartagee(maitre, "Erreur : ModeleCellules, %s : la structure %s n'a pas de champ de zone par element\n",
                           operation, s->donneNom().c_str());
  }
  if (champsSolutions.empty() || !champsSolutions[0] || champsSolutions[0]->getSupport() != SupportP0)
    ErreurFatalePartagee(maitre,
                         "Erreur : ModeleCellules, %s : le champ solution 0 (poids de charge) doit etre un champ par "
                         "element (P0)\n",
                         operation);
}

void ModeleCellules::calculePoidsNoeuds(MaillageT* maillage)
{
  if (!coeffsInterpolation)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules, calculePoidsNoeuds sans champ des poids\n");
  const MaillageT& m = maillage ? *maillage : *gestionCellules->donneMaillage();
  const int d = gestionCellules->donneDimension();
  const int nbSommets = m.donneNbSommets();
  const double h = pasCellule;
  const double* origine = gestionCellules->donneBoite();
  Champ_Par& poids = *coeffsInterpolation;
  poids.initialise(0.0);
  std::unique_ptr<Simplex> simplex(m.creeSimplex());
  if (!simplex) ErreurFatale("Erreur : ModeleCellules, pas de geometrie d'element pour ce maillage\n");
  // The weight of each vertex of the element, null for a vertex this
  // process has no entry of.
  std::vector<double*> poidsSommets(static_cast<std::size_t>(nbSommets));
  std::vector<double> lambda(static_cast<std::size_t>(nbSommets));
  Barycentres barycentres(d);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* s = m.donneSommetsElement(e);
    for (int v = 0; v < nbSommets; ++v) {
      const int local = m.numeroLocalNoeud(s[v].numero, s[v].proc);
      poidsSommets[v] = local >= 0 ? poids.getAdresseValeur(local, 0) : nullptr;
    }
    m.remplitSimplex(e, simplex.get());
    barycentres.prepare(*simplex);
    long long debut[3] = {0, 0, 0}, fin[3] = {-1, -1, -1};
    for (int j = 0; j < d; ++j) {
      double mini = simplex->donneNoeud(0)[j], maxi = mini;
      for (int v = 1; v < nbSommets; ++v) {
        mini = std::min(mini, simplex->donneNoeud(v)[j]);
        maxi = std::max(maxi, simplex->donneNoeud(v)[j]);
      }
      debut[j] = static_cast<long long>(std::floor((mini - origine[j] + 0.5 * h) / h));
      fin[j] = static_cast<long long>(std::floor((maxi - origine[j] + 0.5 * h) / h));
    }
    if (d < 3) debut[2] = fin[2] = 0;
    double x[3] = {0, 0, 0};
    long long i[3];
    // Axis 0 varies fastest; each row is first narrowed to the centres
    // that may lie inside.
    for (i[2] = debut[2]; i[2] <= fin[2]; ++i[2])
      for (i[1] = debut[1]; i[1] <= fin[1]; ++i[1]) {
        for (int j = 1; j < d; ++j) x[j] = origine[j] + (static_cast<double>(i[j]) + 0.5) * h;
        long long premier = debut[0], dernier = fin[0];
        if (!barycentres.bornesLigne(x, origine[0], h, premier, dernier)) continue;
        for (i[0] = premier; i[0] <= dernier; ++i[0]) {
          x[0] = origine[0] + (static_cast<double>(i[0]) + 0.5) * h;
          barycentres.calcule(x, lambda.data());
          if (std::any_of(lambda.begin(), lambda.end(), [](double l) { return l < 0.0; })) continue;
          for (int v = 0; v < nbSommets; ++v)
            if (poidsSommets[v]) *poidsSommets[v] += lambda[v];
        }
      }
  }
  poids.combineRecouvrement(nuv::Ajoute<double>());
  poids.miseAJourRecouvrement();
}

void ModeleCellules::ajouteIncrementsDGm()
{
  verifieChampsStructures("N", "ajouteIncrementsDGm");
  if (!coeffsInterpolation)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules, ajouteIncrementsDGm sans poids des noeuds\n");
  const MaillageT& m = *gestionCellules->donneMaillage();
  Champ_Par& charge = *champsSolutions[0];
  for (int e = 0; e < m.nbElementsLocaux(); ++e) *charge.getAdresseValeur(e, 0) = 0.0;
  GestionCellulesProfile& g = *gestionCellules;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    const EntreeCellule* c = g.courante();
    if (c->element < 0 || !c->donnees) continue;
    *charge.getAdresseValeur(c->element, 0) += poidsCellule(*c->donnees, poidsCellulesActives);
  }
  for (CA::Structure* s : structures) {
    Champ_Par* increments = s->donneChampDGm();
    if (!increments) continue;
    increments->combineRecouvrement(nuv::Ajoute<double>());
    increments->miseAJourRecouvrement();
  }
  for (CA::Structure* s : structures) {
    Champ_Par& f0 = *s->champsSolutions()[0];
    const Champ_Par* increments = s->donneChampDGm();
    if (!increments) continue;
    for (int i = f0.getIndiceDebut(); i < f0.getIndiceFin(); ++i) {
      const double w = coeffsInterpolation->getValeur(i, 0);
      // A node that no cell centre weighs keeps its value.
      if (w != 0.0) *f0.getAdresseValeur(i, 0) += increments->getValeur(i, 0) / w;
    }
    f0.miseAJourRecouvrement();
  }
  metAJourElements(&charge, m);
}

void ModeleCellules::interpoleStructuresAuxNoeuds()
{
  verifieChampsStructures("NNE", "interpoleStructuresAuxNoeuds");
  const MaillageT& m = *gestionCellules->donneMaillage();
  const int rang = contexteParallele->donneRang();
  const int n = m.donneNbNoeuds();
  const int E = m.nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  const int nbSommets = m.donneNbSommets();
  Champ_Par& charge = *champsSolutions[0];

  // Per own node (from 1): the weight, and per structure whether a cell
  // reached it and the weighted sum of fractions; per element and
  // structure whether a cell holds the structure there.
  std::vector<double> lambda(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<char> atteint((static_cast<std::size_t>(n) + 1) * S, 0);
  std::vector<double> sommes((static_cast<std::size_t>(n) + 1) * S, 0.0);
  std::vector<char> present(static_cast<std::size_t>(E) * S, 0);
  ContributionsDistantes distantes(m, S);
  std::vector<double> x(static_cast<std::size_t>(S));
  for (int e = 0; e < E; ++e) *charge.getAdresseValeur(e, 0) = 0.0;

  PositionCellule position(m, *gestionCellules);
  GestionCellulesProfile& g = *gestionCellules;
  // What depends only on the element is read when the walk enters one.
  int elementCourant = -1;
  double* chargeElement = nullptr;
  std::vector<double> zoneElement(static_cast<std::size_t>(S));
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    const EntreeCellule* r = g.courante();
    if (r->element < 0 || !r->donnees) continue;
    const int e = r->element;
    const DonneesCellulaire& c = *r->donnees;
    const double* l = position.placeCourante(e);
    if (e != elementCourant) {
      elementCourant = e;
      chargeElement = charge.getAdresseValeur(e, 0);
      for (int k = 0; k < S; ++k) zoneElement[k] = structures[k]->donneChampZoneCellules()->getValeur(e, 0);
    }
    if (estCelluleStructuree(c))
      for (int j = 0; j < c.donneNombreStructures(); ++j) {
        const int s = c.donneStructureId(j);
        if (s >= 0 && s < S) present[static_cast<std::size_t>(e) * S + s] = 1;
      }
    *chargeElement += poidsCellule(c, poidsCellulesActives);
    for (int k = 0; k < S; ++k) {
      const int j = c.indiceStructure(k);
      x[k] = j >= 0 ? c.donneFraction(j) : zoneElement[k];
    }
    const PairOO<int, int>* sommets = position.donneSommets();
    for (int v = 0; v < nbSommets; ++v) {
      if (sommets[v].proc == rang) {
        const int i = sommets[v].numero;
        lambda[i] += l[v];
        for (int k = 0; k < S; ++k) {
          atteint[static_cast<std::size_t>(i) * S + k] = 1;
          sommes[static_cast<std::size_t>(i) * S + k] += l[v] * x[k];
        }
      } else {
        double* d = distantes.entree(position.local(v), sommets[v]);
        d[0] += l[v];
        for (int k = 0; k < S; ++k) d[1 + k] += l[v] * x[k];
      }
    }
  }

  const std::vector<double> recus = distantes.echange("projection des structures aux noeuds");
  for (std::size_t r = 0; r < recus.size(); r += static_cast<std::size_t>(S) + 2) {
    const int i = static_cast<int>(recus[r]);
    lambda[i] += recus[r + 1];
    for (int k = 0; k < S; ++k) {
      const double v = recus[r + 2 + k];
      if (v == 0.0) continue;
      atteint[static_cast<std::size_t>(i) * S + k] = 1;
      sommes[static_cast<std::size_t>(i) * S + k] += v;
    }
  }

  for (int i = 1; i <= n; ++i) {
    if (lambda[i] == 0.0) continue;
    for (int k = 0; k < S; ++k) {
      if (!atteint[static_cast<std::size_t>(i) * S + k]) continue;
      const std::vector<Champ_Par*>& c = structures[k]->champsSolutions();
      const double gm = sommes[static_cast<std::size_t>(i) * S + k] / lambda[i];
      *c[0]->getAdresseValeur(i, 0) = gm;
      *c[1]->getAdresseValeur(i, 0) = 0.0;
      if (gm > 1.000000001)
        ErreurFatale("%d> Erreur: noeud %d, structure %d, gm=%g (noeud_cell=%d / lambda=%g)\n", rang, i, k, gm, 1,
                     lambda[i]);
    }
  }
  for (int e = 0; e < E; ++e)
    for (int k = 0; k < S; ++k)
      if (!present[static_cast<std::size_t>(e) * S + k])
        *structures[k]->champsSolutions()[2]->getAdresseValeur(e, 0) =
          structures[k]->donneChampZoneCellules()->getValeur(e, 0);

  for (CA::Structure* s : structures) {
    s->champsSolutions()[0]->miseAJourRecouvrement();
    s->champsSolutions()[1]->miseAJourRecouvrement();
    metAJourElements(s->champsSolutions()[2], m);
  }
  metAJourElements(&charge, m);
}

void ModeleCellules::moyenneStructuresParElement()
{
  verifieChampsStructures("E-E", "moyenneStructuresParElement");
  const MaillageT& m = *gestionCellules->donneMaillage();
  const int E = m.nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  Champ_Par& charge = *champsSolutions[0];
  std::vector<int> nbCellules(static_cast<std::size_t>(E), 0);
  std::vector<char> vue(static_cast<std::size_t>(E) * S, 0);
  for (int e = 0; e < E; ++e) *charge.getAdresseValeur(e, 0) = 0.0;
  auto champ = [&](int k, int i) { return structures[k]->champsSolutions()[i]; };

  GestionCellulesProfile& g = *gestionCellules;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    const EntreeCellule* r = g.courante();
    if (r->element < 0 || !r->donnees) continue;
    const int e = r->element;
    const DonneesCellulaire& c = *r->donnees;
    if (nbCellules[e] == 0)
      for (int k = 0; k < S; ++k) *champ(k, 0)->getAdresseValeur(e, 0) = 0.0;
    *charge.getAdresseValeur(e, 0) += poidsCellule(c, poidsCellulesActives);
    for (int j = 0; j < c.donneNombreStructures(); ++j) {
      const int s = c.donneStructureId(j);
      if (s >= 0 && s < S) *champ(s, 0)->getAdresseValeur(e, 0) += c.donneFraction(j);
    }
    if (estCelluleStructuree(c))
      for (int j = 0; j < c.donneNombreStructures(); ++j) {
        const int s = c.donneStructureId(j);
        if (s < 0 || s >= S) continue;
        double* fini = champ(s, 2)->getAdresseValeur(e, 0);
        if (!vue[static_cast<std::size_t>(e) * S + s]) {
          vue[static_cast<std::size_t>(e) * S + s] = 1;
          *fini = 1.0;
        }
        if (c.estEvolutifStructure(j)) *fini = 0.0;
      }
    ++nbCellules[e];
  }
  for (int e = 0; e < E; ++e)
    if (nbCellules[e] > 0)
      for (int k = 0; k < S; ++k) *champ(k, 0)->getAdresseValeur(e, 0) /= nbCellules[e];
}

void ModeleCellules::convertitAuxCellules(Champ_Par* champFin, Champ_Par* champDebut, Champ_Par* champAuxiliaire,
                                          double t, double dtMicro, double dt, Champ_Par* champMaillage,
                                          void* /*inutilise*/, Champ_Par* champScalaire, Champ_Par* /*champSolution4*/,
                                          double* travail1, double* travail2, double* travail3, double* travail4,
                                          void* /*nonLu1*/, void* /*nonLu2*/, unsigned char* octetsElements,
                                          unsigned char* drapeauxStructures)
{
  verifieChampsStructures("-NE", "convertitAuxCellules");
  if (!champFin || !champDebut || !champMaillage || !champScalaire)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules, conversion aux cellules sans ses champs\n");
  const MaillageT& m = *champMaillage->getPartitionnement()->donneMaillage();
  const int rang = contexteParallele->donneRang();
  const int n = m.donneNbNoeuds();
  const int E = m.nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  const int nbSommets = m.donneNbSommets();
  Champ_Par& charge = *champsSolutions[0];

  // The caller's work arrays (own node i at i - 1) or ours.
  std::vector<double> propres[4];
  double* travail[4] = {travail1, travail2, travail3, travail4};
  for (int a = 0; a < 4; ++a)
    if (!travail[a]) {
      propres[a].assign(static_cast<std::size_t>(n) + 1, 0.0);
      travail[a] = propres[a].data();
    }
  std::vector<unsigned char> propresElements, propresDrapeaux;
  if (!octetsElements) {
    propresElements.assign(static_cast<std::size_t>(E) + 1, 0);
    octetsElements = propresElements.data();
  }
  if (!drapeauxStructures) {
    propresDrapeaux.assign(static_cast<std::size_t>(E) * S + 1, 0);
    drapeauxStructures = propresDrapeaux.data();
  }
  // travail[0]: weights; travail[1]: the scalar's weighted sum; travail[2]:
  // whether a cell reached the node for the scalar.
  double* lambda = travail[0];
  double* sommeScalaire = travail[1];
  double* scalaireAtteint = travail[2];
  for (int i = 0; i < n; ++i) lambda[i] = sommeScalaire[i] = scalaireAtteint[i] = travail[3][i] = 0.0;
  std::fill(octetsElements, octetsElements + E, 0);
  std::fill(drapeauxStructures, drapeauxStructures + static_cast<std::size_t>(E) * S, 0);
  std::vector<char> atteint(static_cast<std::size_t>(n) * S, 0);
  std::vector<double> sommes(static_cast<std::size_t>(n) * S, 0.0);
  for (int e = 0; e < E; ++e) *charge.getAdresseValeur(e, 0) = 0.0;

  const Champ_Par* temperature = champsParametres.size() > 5 ? champsParametres[5] : nullptr;
  Interpolation Hfin(champFin), Hdebut(champDebut), Tcellule(temperature), Lcellule(champAuxiliaire);
  std::vector<std::unique_ptr<Interpolation>> gParametre;
  for (const CA::Structure* s : structures)
    gParametre.push_back(std::make_unique<Interpolation>(s->champsParametres().size() > 2 ? s->champsParametres()[2]
                                                                                          : nullptr));
  auto enthalpies = [&](double H1, double H0, double& H, double& Hprecedente) {
    const double pente = dt != 0.0 ? (H1 - H0) / dt : 0.0;
    H = dt != 0.0 ? H0 + pente * t : H1;
    Hprecedente = dt != 0.0 ? H0 + pente * (t - dtMicro) : H1;
  };

  std::vector<double> f(static_cast<std::size_t>(S) + 1), gs(static_cast<std::size_t>(S) + 1),
    gNouveau(static_cast<std::size_t>(S) + 1);
  ContributionsDistantes distantes(m, S + 1);
  PositionCellule position(m, *gestionCellules);
  auto champ = [&](int k, int i) { return structures[k]->champsSolutions()[i]; };

  GestionCellulesProfile& g = *gestionCellules;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    EntreeCellule* r = g.courante();
    if (r->element < 0 || !r->donnees) continue;
    const int e = r->element;
    DonneesCellulaire& c = *r->donnees;
    const double* l = position.placeCourante(e);
    double H = 0, Hprecedente = 0;
    enthalpies(Hfin.en(e, l), Hdebut.en(e, l), H, Hprecedente);
    const double T = Tcellule.en(e, l), L = Lcellule.en(e, l);
    f[S] = 1.0;
    gs[S] = 1.0;
    for (int k = 0; k < S; ++k) {
      const int j = c.indiceStructure(k);
      if (j >= 0) {
        f[k] = c.donneFraction(j);
        const double* record = c.donneDonneesEnthalpie(j);
        gs[k] = record ? record[2] : 0.0;
      } else {
        f[k] = structures[k]->donneChampZoneCellules()->getValeur(e, 0);
        gs[k] = gParametre[k]->en(e, l);
      }
      gs[S] -= gs[k];
    }
    double x = 0.0;
    convertitCellule(H, Hprecedente, T, L, f.data(), gs.data(), S, gNouveau.data(), x);

    for (int j = 0; j < c.donneNombreStructures(); ++j) {
      const int s = c.donneStructureId(j);
      if (s < 0 || s >= S) continue;
      if (double* record = c.donneesEnthalpie(j)) record[2] = gNouveau[s];
    }
    // "Finished" flags: 1 while every entry of the structure met in the
    // element has stopped growing.
    octetsElements[e] = 1;
    if (estCelluleStructuree(c)) {
      for (int j = 0; j < c.donneNombreStructures(); ++j) {
        const int s = c.donneStructureId(j);
        if (s < 0 || s >= S) continue;
        double* fini = champ(s, 2)->getAdresseValeur(e, 0);
        unsigned char& vu = drapeauxStructures[static_cast<std::size_t>(e) * S + s];
        if (!vu) {
          vu = 1;
          *fini = 1.0;
        }
        *fini *= c.estEvolutifStructure(j) ? 0.0 : 1.0;
      }
    } else {
      for (int k = 0; k < S; ++k) *champ(k, 2)->getAdresseValeur(e, 0) *= c.estEvolutif() ? 0.0 : 1.0;
    }
    *charge.getAdresseValeur(e, 0) += poidsCellule(c, poidsCellulesActives);

    const PairOO<int, int>* sommets = position.donneSommets();
    for (int v = 0; v < nbSommets; ++v) {
      if (sommets[v].proc == rang) {
        const int i = sommets[v].numero - 1;
        lambda[i] += l[v];
        for (int k = 0; k < S; ++k) {
          atteint[static_cast<std::size_t>(i) * S + k] = 1;
          sommes[static_cast<std::size_t>(i) * S + k] += l[v] * gNouveau[k];
        }
        scalaireAtteint[i] = 1.0;
        sommeScalaire[i] += l[v] * x;
      } else {
        double* d = distantes.entree(position.local(v), sommets[v]);
        d[0] += l[v];
        for (int k = 0; k < S; ++k) d[1 + k] += l[v] * gNouveau[k];
        d[1 + S] += l[v] * x;
      }
    }
  }

  const std::vector<double> recus = distantes.echange("conversion aux cellules");
  for (std::size_t r = 0; r < recus.size(); r += static_cast<std::size_t>(S) + 3) {
    const int i = static_cast<int>(recus[r]) - 1;
    lambda[i] += recus[r + 1];
    for (int k = 0; k < S; ++k) {
      const double v = recus[r + 2 + k];
      if (v == 0.0) continue;
      atteint[static_cast<std::size_t>(i) * S + k] = 1;
      sommes[static_cast<std::size_t>(i) * S + k] += v;
    }
    scalaireAtteint[i] = 1.0;
    sommeScalaire[i] += recus[r + 2 + S];
  }

  for (int i = 0; i < n; ++i) {
    const int noeud = i + 1;
    if (lambda[i] != 0.0) {
      for (int k = 0; k < S; ++k)
        if (atteint[static_cast<std::size_t>(i) * S + k])
          *champ(k, 1)->getAdresseValeur(noeud, 0) = sommes[static_cast<std::size_t>(i) * S + k] / lambda[i];
      if (scalaireAtteint[i] != 0.0) *champScalaire->getAdresseValeur(noeud, 0) = sommeScalaire[i] / lambda[i];
      continue;
    }
    // No cell centre near the node: the conversion on the node's own values.
    double H = 0, Hprecedente = 0;
    enthalpies(champFin->getValeur(noeud, 0), champDebut->getValeur(noeud, 0), H, Hprecedente);
    const double T = champScalaire->getValeur(noeud, 0);
    const double L =
      champAuxiliaire && champAuxiliaire->getSupport() == SupportP1 ? champAuxiliaire->getValeur(noeud, 0) : 0.0;
    f[S] = gs[S] = 1.0;
    for (int k = 0; k < S; ++k) {
      gs[k] = champ(k, 1)->getValeur(noeud, 0);
      gs[S] -= gs[k];
      f[k] = gs[k] > 0.0 ? 1.0 : 0.0;
    }
    double x = 0.0;
    convertitCellule(H, Hprecedente, T, L, f.data(), gs.data(), S, gNouveau.data(), x);
    for (int k = 0; k < S; ++k) *champ(k, 1)->getAdresseValeur(noeud, 0) = gNouveau[k];
    *champScalaire->getAdresseValeur(noeud, 0) = x;
  }

  for (CA::Structure* s : structures) {
    s->champsSolutions()[1]->miseAJourRecouvrement();
    metAJourElements(s->champsSolutions()[2], m);
  }
  champScalaire->miseAJourRecouvrement();
  metAJourElements(&charge, m);
}
