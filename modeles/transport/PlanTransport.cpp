#include <petscsys.h>

#include "modeles/transport/PlanTransport.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

using KvPartitionnement::MaillageT;
using KvPartitionnement::RequetesEchange;
using KvPartitionnement::TamponEchange;
using KvPartitionnement::Vois;

namespace {

const ContexteParallele& contexte()
{
  if (!contexteParallele) ErreurFatale("Erreur : le transport de champs demande le contexte parallele\n");
  return *contexteParallele;
}

// One search: the locator at the given mode, else the mesh's element search,
// which writes no criterion.
int cherche(const MaillageT& source, lot::Localisation* L, const double* p, double* critere, double* lambda, int mode)
{
  if (L) return L->Localise(p, critere, lambda, mode);
  return source.chercheElement(p, lambda);
}

// The box of this process's part of the source mesh, enlarged so that it
// holds every bounding object a locator builds on its elements (a sphere
// round an element reaches at most its diagonal beyond its vertices, and the
// objects are enlarged by the relative tolerance): 2d doubles, lower corner
// then upper corner; lower above upper for a part without elements.
std::vector<double> boiteVide(int d)
{
  std::vector<double> boite(2 * d);
  for (int a = 0; a < d; ++a) {
    boite[a] = DBL_MAX;
    boite[d + a] = -DBL_MAX;
  }
  return boite;
}

std::vector<double> boitePartie(const MaillageT& m, double tolerance)
{
  const int d = m.donneDimension();
  std::vector<double> boite = boiteVide(d);
  const int nbElements = m.nbElementsLocaux();
  if (nbElements == 0) return boite;
  std::unique_ptr<Simplex> s(m.creeSimplex());
  const int nbSommets = m.donneNbSommets();
  double diagonale = 0.0;
  for (int e = 0; e < nbElements; ++e) {
    m.remplitSimplex(e, s.get());
    double bas[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, haut[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int j = 0; j < nbSommets; ++j) {
      const double* x = s->donneNoeud(j);
      for (int a = 0; a < d; ++a) {
        bas[a] = std::min(bas[a], x[a]);
        haut[a] = std::max(haut[a], x[a]);
      }
    }
    double carre = 0.0;
    for (int a = 0; a < d; ++a) {
      carre += (haut[a] - bas[a]) * (haut[a] - bas[a]);
      boite[a] = std::min(boite[a], bas[a]);
      boite[d + a] = std::max(boite[d + a], haut[a]);
    }
    diagonale = std::max(diagonale, std::sqrt(carre));
  }
  const double marge = diagonale * (1.0 + 2.0 * std::fabs(tolerance)) + 1e-12 * diagonale;
  for (int a = 0; a < d; ++a) {
    boite[a] -= marge;
    boite[d + a] += marge;
  }
  return boite;
}

// Squared distance from the point to the box, 0 inside; the largest double
// for an empty box.
double distanceBoite(const double* boite, const double* p, int d)
{
  double carre = 0.0;
  for (int a = 0; a < d; ++a) {
    if (boite[a] > boite[d + a]) return DBL_MAX;
    const double ecart = p[a] < boite[a] ? boite[a] - p[a] : (p[a] > boite[d + a] ? p[a] - boite[d + a] : 0.0);
    carre += ecart * ecart;
  }
  return carre;
}

// Counts per process (P entries) from the list of destinations; the counts
// received from each process come back through one all-to-all of one int
// per pair. A process sends each of its missing points at most once to
// another, so no count may exceed the largest own entity count (`borne`).
std::vector<int> echangeComptes(const std::vector<int>& comptes, long long borne)
{
  const ContexteParallele& ctx = contexte();
  std::vector<int> recus(comptes.size(), 0);
  MPI_Alltoall(comptes.data(), 1, MPI_INT, recus.data(), 1, MPI_INT, ctx.donneCommunicateur());
  for (std::size_t q = 0; q < recus.size(); ++q)
    if (recus[q] < 0 || recus[q] > borne)
      ErreurFatale("Erreur : transport : le processus %zu annonce %d points a chercher (au plus %lld)\n", q,
                   recus[q], borne);
  return recus;
}

// Values of S (c per entity) at a placement, into `sortie`.
class Interpolateur {
public:
  Interpolateur(const Champ_Par& S, const Champ_Par* E)
    : S(S), E(E), c(S.getNbComposantes()), V(S.creeSimplexChampVide())
  {
  }
  void valeur(int element, int sommet, const double* lambda, double* sortie)
  {
    S.extraitSimplexChamp(element, V.get());
    // The centre value replaces the vertex's: the coordinates were made
    // in the simplex where the centre stands in its place.
    if (E) std::copy(E->donneValeurs(element), E->donneValeurs(element) + c, V->getValeursNoeud(sommet));
    V->combinaison(lambda, sortie);
  }

private:
  const Champ_Par& S;
  const Champ_Par* E;
  int c;
  std::unique_ptr<SimplexChampDefaut> V;
};

} // namespace

ArbreBoites::ArbreBoites(const std::vector<double>& boites, int d_) : d(d_)
{
  const std::size_t largeur = 2 * static_cast<std::size_t>(d);
  const int P = static_cast<int>(boites.size() / largeur);
  std::vector<int> rangs;
  for (int q = 0; q < P; ++q) {
    const double* b = &boites[largeur * q];
    bool vide = false;
    for (int a = 0; a < d; ++a) vide = vide || b[a] > b[d + a];
    if (!vide) rangs.push_back(q);
  }
  noeuds.reserve(2 * rangs.size());
  boitesNoeuds.reserve(2 * rangs.size() * largeur);
  if (!rangs.empty()) racine = construit(boites, rangs, 0, rangs.size());
}

int ArbreBoites::construit(const std::vector<double>& boites, std::vector<int>& rangs, std::size_t debut,
                           std::size_t fin)
{
  const std::size_t largeur = 2 * static_cast<std::size_t>(d);
  const int i = static_cast<int>(noeuds.size());
  noeuds.emplace_back();
  boitesNoeuds.resize(boitesNoeuds.size() + largeur);
  if (fin - debut == 1) {
    // A leaf holds its part's box as published, so that its distance is the
    // one every process computes.
    noeuds[i].rang = rangs[debut];
    std::copy_n(&boites[largeur * rangs[debut]], largeur, &boitesNoeuds[largeur * i]);
    return i;
  }
  // Split at the median centre along the axis where the centres spread most.
  auto centre = [&](int q, int a) { return boites[largeur * q + a] + boites[largeur * q + d + a]; };
  int axe = 0;
  double etendueMax = -1.0;
  for (int a = 0; a < d; ++a) {
    double bas = DBL_MAX, haut = -DBL_MAX;
    for (std::size_t k = debut; k < fin; ++k) {
      bas = std::min(bas, centre(rangs[k], a));
      haut = std::max(haut, centre(rangs[k], a));
    }
    if (haut - bas > etendueMax) {
      etendueMax = haut - bas;
      axe = a;
    }
  }
  const std::size_t milieu = debut + (fin - debut) / 2;
  std::nth_element(rangs.begin() + static_cast<std::ptrdiff_t>(debut), rangs.begin() + static_cast<std::ptrdiff_t>(milieu),
                   rangs.begin() + static_cast<std::ptrdiff_t>(fin),
                   [&](int x, int y) { return centre(x, axe) < centre(y, axe) || (centre(x, axe) == centre(y, axe) && x < y); });
  const int gauche = construit(boites, rangs, debut, milieu);
  const int droite = construit(boites, rangs, milieu, fin);
  noeuds[i].gauche = gauche;
  noeuds[i].droite = droite;
  // The union: no farther from any point than either child.
  double* u = &boitesNoeuds[largeur * i];
  const double* g = &boitesNoeuds[largeur * gauche];
  const double* r = &boitesNoeuds[largeur * droite];
  for (int a = 0; a < d; ++a) {
    u[a] = std::min(g[a], r[a]);
    u[d + a] = std::max(g[d + a], r[d + a]);
  }
  return i;
}

double ArbreBoites::distance(int noeud, const double* p) const
{
  ++mesurees;
  return distanceBoite(&boitesNoeuds[2 * static_cast<std::size_t>(d) * noeud], p, d);
}

double ArbreBoites::plusPetiteDistance(const double* p) const
{
  double meilleure = DBL_MAX;
  if (racine >= 0) plusProche(racine, p, meilleure);
  return meilleure;
}

void ArbreBoites::plusProche(int noeud, const double* p, double& meilleure) const
{
  const Noeud& n = noeuds[noeud];
  if (n.rang >= 0) {
    const double ecart = distance(noeud, p);
    if (ecart < meilleure) meilleure = ecart;
    return;
  }
  // The nearer child first: its answer prunes the other.
  const double g = distance(n.gauche, p), r = distance(n.droite, p);
  const int premier = r < g ? n.droite : n.gauche, second = r < g ? n.gauche : n.droite;
  const double ecartPremier = r < g ? r : g, ecartSecond = r < g ? g : r;
  if (ecartPremier < meilleure) plusProche(premier, p, meilleure);
  if (ecartSecond < meilleure) plusProche(second, p, meilleure);
}

void ArbreBoites::dansSeuil(const double* p, double seuil, std::vector<int>& rangs) const
{
  const std::size_t debut = rangs.size();
  if (racine >= 0) collecte(racine, p, seuil, rangs);
  std::sort(rangs.begin() + static_cast<std::ptrdiff_t>(debut), rangs.end());
}

void ArbreBoites::collecte(int noeud, const double* p, double seuil, std::vector<int>& rangs) const
{
  const double ecart = distance(noeud, p);
  // Written so that a distance that is no number is left out.
  if (!(ecart <= seuil && ecart < DBL_MAX)) return;
  const Noeud& n = noeuds[noeud];
  if (n.rang >= 0) {
    rangs.push_back(n.rang);
    return;
  }
  collecte(n.gauche, p, seuil, rangs);
  collecte(n.droite, p, seuil, rangs);
}

int enrichitCoordonnees(double* lambda, int n)
{
  int j = 0;
  for (int i = 1; i < n; ++i)
    if (lambda[i] < lambda[j]) j = i;
  const double mu = lambda[j];
  for (int i = 0; i < n; ++i)
    if (i != j) lambda[i] -= mu;
  lambda[j] = n * mu;
  return j;
}

int choisitProcessus(double critereIci, int nb, const int* rangs, const double* criteres)
{
  int choisi = -1;
  double plusPetit = critereIci;
  for (int t = 0; t < nb; ++t)
    if (criteres[t] < plusPetit || (criteres[t] == plusPetit && choisi >= 0 && rangs[t] < rangs[choisi])) {
      choisi = t;
      plusPetit = criteres[t];
    }
  return choisi;
}

void PlanTransport::Places::redimensionne(std::size_t nb, int n)
{
  elements.assign(nb, -1);
  sommets.assign(nb, 0);
  coordonnees.assign(nb * static_cast<std::size_t>(n), 0.0);
}

bool PlanTransport::convient(const MaillageT& cible, int d, int f, const MaillageT& source) const
{
  return construitPour.cible == &cible && construitPour.source == &source &&
         construitPour.generationCible == cible.donneGenerationRecouvrement() &&
         construitPour.generationSource == source.donneGenerationRecouvrement() && construitPour.debut == d &&
         construitPour.fin == f;
}

void PlanTransport::construit(const MaillageT& cible, int genre, int debut_, int fin_, const MaillageT& source,
                              const RechercheTransport& recherche)
{
  const ContexteParallele& ctx = contexte();
  const int P = ctx.donneNbProcesseurs(), r = ctx.donneRang();
  const MPI_Comm comm = ctx.donneCommunicateur();
  const int d = cible.donneDimension();
  lot::Localisation* L = recherche.localisation;
  debut = debut_;
  fin = std::max(fin_, debut_);
  n = cible.donneNbSommets();
  enrichi = recherche.enrichissement;
  const int mode = recherche.optionInOut;
  const bool parPasses = recherche.parPasses && mode >= 2;

  // Own part first: a point is placed when an element holds it with no
  // negative coordinate (a zero one is on a face, and counts).
  locaux.redimensionne(static_cast<std::size_t>(fin), n);
  manquants.clear();
  std::vector<double> p(d);
  for (int k = debut; k < fin; ++k) {
    cible.donnePosition(k, genre, p.data());
    double* lambda = &locaux.coordonnees[static_cast<std::size_t>(n) * k];
    double critere = 0.0;
    int e = cherche(source, L, p.data(), &critere, lambda, 0);
    for (int i = 0; e >= 0 && i < n; ++i)
      if (lambda[i] < 0.0) e = -1;
    if (e < 0) {
      manquants.push_back(k);
      continue;
    }
    locaux.elements[k] = e;
    if (enrichi) locaux.sommets[k] = enrichitCoordonnees(lambda, n);
  }
  const int m = static_cast<int>(manquants.size());

  // Destinations of the missing points, by the boxes of every part. Without
  // a locator nobody else is asked: the element search writes no criterion
  // to compare.
  std::vector<int> debutsDestinations(m + 1, 0), destinations;
  std::vector<int> comptes(P, 0);
  // Whether the boxes are gathered is decided together: a process whose
  // part made no locator must still take part.
  int partage[2] = {L ? 1 : 0, fin - debut};
  MPI_Allreduce(MPI_IN_PLACE, partage, 2, MPI_INT, MPI_MAX, comm);
  if (partage[0]) {
    std::vector<double> boites(static_cast<std::size_t>(2 * d) * P);
    // A part without a locator publishes an empty box: it is asked nothing.
    const std::vector<double> boite =
      L ? boitePartie(source, L->donneTolerance()) : boiteVide(d);
    MPI_Allgather(boite.data(), 2 * d, MPI_DOUBLE, boites.data(), 2 * d, MPI_DOUBLE, comm);
    // The boxes in a tree: a point meets the few boxes near it, not all P.
    const ArbreBoites arbre(boites, d);
    std::vector<int> proches;
    for (int j = 0; j < m; ++j) {
      cible.donnePosition(manquants[j], genre, p.data());
      const double plusPetite = arbre.plusPetiteDistance(p.data());
      // Inside some box: the boxes that hold it. Outside every box, only the
      // relaxed modes place it anywhere: the nearest boxes (within twice the
      // smallest distance) are asked.
      const double seuil = plusPetite == 0.0 ? 0.0 : (mode >= 2 ? 4.0 * plusPetite : -1.0);
      proches.clear();
      if (seuil >= 0.0) arbre.dansSeuil(p.data(), seuil, proches);
      for (int q : proches)
        if (q != r) {
          destinations.push_back(q);
          ++comptes[q];
        }
      debutsDestinations[j + 1] = static_cast<int>(destinations.size());
    }
  }
  pointsEnvoyes = static_cast<long long>(destinations.size());
  const std::vector<int> comptesRecus = echangeComptes(comptes, partage[1]);
  const Vois voisEnvoi(P, comptes.data()), voisReception(P, comptesRecus.data());

  // Position of every (point, destination) in the destination's block.
  std::vector<int> positions(destinations.size());
  {
    // Next free position of each destination's block, by rank.
    std::vector<int> curseurs(P, 0);
    for (int i = 0, debutBloc = 0; i < voisEnvoi.donneNbVois(); debutBloc += voisEnvoi.donneNombre(i++))
      curseurs[voisEnvoi.donneVoisin(i)] = debutBloc;
    for (std::size_t t = 0; t < destinations.size(); ++t) positions[t] = curseurs[destinations[t]]++;
  }

  // The points travel to their searchers.
  TamponEchange<double> pointsRecus(d, voisReception);
  {
    TamponEchange<double> tamponPoints(d, voisEnvoi);
    RequetesEchange attente = pointsRecus.recevoir();
    for (int j = 0; j < m; ++j) {
      if (debutsDestinations[j] == debutsDestinations[j + 1]) continue;
      cible.donnePosition(manquants[j], genre, p.data());
      for (int t = debutsDestinations[j]; t < debutsDestinations[j + 1]; ++t)
        std::copy(p.begin(), p.end(), tamponPoints.entite(positions[t]));
    }
    RequetesEchange envois = tamponPoints.envoyer();
    pointsRecus.attendre(attente);
    tamponPoints.attendre(envois);
  }
  const int nbRecus = voisReception.donneNbVois() ? pointsRecus.debutBloc(voisReception.donneNbVois()) : 0;

  // Searches, by passes when asked: a strict first pass, then relaxed ones
  // on the points no process has placed yet, until a pass places nothing new.
  // The searcher keeps its last answer for every point.
  const double critereInitial = recherche.parPasses ? DBL_MAX : 1001.0;
  Places recus, ici;
  recus.redimensionne(static_cast<std::size_t>(nbRecus), n);
  ici.redimensionne(static_cast<std::size_t>(m), n);
  std::vector<double> criteresRecus(nbRecus, critereInitial), criteresIci(m, critereInitial);
  std::vector<int> chercheIci(m, 1), choix(m, r);
  std::vector<double> retour(destinations.size(), DBL_MAX); // criterion of each (point, destination)
  TamponEchange<int> aChercher(1, voisReception);
  for (int i = 0; i < nbRecus; ++i) *aChercher.entite(i) = 1;
  auto chercheUn = [&](const double* point, double* critere, Places& places, std::size_t i, int modePasse) {
    double* lambda = &places.coordonnees[static_cast<std::size_t>(n) * i];
    const int e = cherche(source, L, point, critere, lambda, modePasse);
    places.elements[i] = e;
    if (e >= 0 && enrichi) places.sommets[i] = enrichitCoordonnees(lambda, n);
  };
  for (int passe = 0;; ++passe) {
    const int modePasse = parPasses && passe == 0 ? 0 : mode;
    for (int j = 0; j < m; ++j) {
      if (!chercheIci[j]) continue;
      cible.donnePosition(manquants[j], genre, p.data());
      chercheUn(p.data(), &criteresIci[j], ici, static_cast<std::size_t>(j), modePasse);
    }
    for (int i = 0; i < nbRecus; ++i)
      if (*aChercher.entite(i)) chercheUn(pointsRecus.entite(i), &criteresRecus[i], recus, i, modePasse);

    // Criteria back to the owners.
    {
      TamponEchange<double> envoi(1, voisReception), reception(1, voisEnvoi);
      RequetesEchange attente = reception.recevoir();
      for (int i = 0; i < nbRecus; ++i) *envoi.entite(i) = criteresRecus[i];
      RequetesEchange envois = envoi.envoyer();
      envoi.attendre(envois);
      reception.attendre(attente);
      for (std::size_t t = 0; t < destinations.size(); ++t) retour[t] = *reception.entite(positions[t]);
    }

    int restants = 0, nouveaux = 0;
    for (int j = 0; j < m; ++j) {
      const int t0 = debutsDestinations[j], nb = debutsDestinations[j + 1] - t0;
      const int t = choisitProcessus(criteresIci[j], nb, destinations.data() + t0, retour.data() + t0);
      choix[j] = t < 0 ? r : destinations[t0 + t];
      const bool place = (t < 0 ? criteresIci[j] : retour[t0 + t]) != DBL_MAX;
      if (chercheIci[j] && place) ++nouveaux;
      chercheIci[j] = place ? 0 : 1;
      if (!place) ++restants;
    }
    if (!parPasses) break;
    // The loop's end is decided together: the text's loop has no bound, and
    // a pass in the relaxed mode that places nothing new would repeat itself.
    int totaux[2] = {restants, nouveaux};
    MPI_Allreduce(MPI_IN_PLACE, totaux, 2, MPI_INT, MPI_SUM, comm);
    if (totaux[0] == 0 || (passe > 0 && totaux[1] == 0)) break;
    // Every searcher learns which of its points to search again.
    TamponEchange<int> envoi(1, voisEnvoi);
    RequetesEchange attente = aChercher.recevoir();
    for (int j = 0; j < m; ++j)
      for (int t = debutsDestinations[j]; t < debutsDestinations[j + 1]; ++t) *envoi.entite(positions[t]) = chercheIci[j];
    RequetesEchange envois = envoi.envoyer();
    aChercher.attendre(attente);
    envoi.attendre(envois);
  }

  // The owners tell each searcher which answers they kept.
  TamponEchange<int> garde(1, voisReception);
  {
    TamponEchange<int> envoi(1, voisEnvoi);
    RequetesEchange attente = garde.recevoir();
    for (int j = 0; j < m; ++j)
      for (int t = debutsDestinations[j]; t < debutsDestinations[j + 1]; ++t)
        *envoi.entite(positions[t]) = choix[j] == destinations[t] ? 1 : 0;
    RequetesEchange envois = envoi.envoyer();
    garde.attendre(attente);
    envoi.attendre(envois);
  }

  // Owner side: own choices, and the others' in the order their values come.
  choisisIci.clear();
  placesIci.redimensionne(0, n);
  for (int j = 0; j < m; ++j) {
    if (choix[j] != r) continue;
    choisisIci.push_back(manquants[j]);
    placesIci.elements.push_back(ici.elements[j]);
    placesIci.sommets.push_back(ici.sommets[j]);
    placesIci.coordonnees.insert(placesIci.coordonnees.end(), &ici.coordonnees[static_cast<std::size_t>(n) * j],
                                 &ici.coordonnees[static_cast<std::size_t>(n) * (j + 1)]);
  }
  std::vector<int> comptesValeurs(P, 0);
  std::vector<std::pair<int, int>> ailleurs; // (position in the searcher's block order, entity)
  for (int j = 0; j < m; ++j)
    for (int t = debutsDestinations[j]; t < debutsDestinations[j + 1]; ++t)
      if (choix[j] == destinations[t]) {
        ++comptesValeurs[destinations[t]];
        ailleurs.emplace_back(positions[t], manquants[j]);
      }
  std::sort(ailleurs.begin(), ailleurs.end());
  choisisAilleurs.clear();
  for (const auto& a : ailleurs) choisisAilleurs.push_back(a.second);
  voisValeursRecues = std::make_unique<Vois>(P, comptesValeurs.data());

  // Searcher side: the kept answers, owner after owner.
  std::vector<int> comptesEnvoyes(P, 0);
  placesPourAutres.redimensionne(0, n);
  for (int b = 0; b < voisReception.donneNbVois(); ++b)
    for (int s = 0; s < pointsRecus.nbEntites(b); ++s) {
      const int i = pointsRecus.debutBloc(b) + s;
      const int g = *garde.entite(i);
      if (g != 0 && g != 1)
        ErreurFatale("Erreur : transport : le processus %d renvoie le choix %d pour un point\n",
                     voisReception.donneVoisin(b), g);
      if (!g) continue;
      ++comptesEnvoyes[voisReception.donneVoisin(b)];
      placesPourAutres.elements.push_back(recus.elements[i]);
      placesPourAutres.sommets.push_back(recus.sommets[i]);
      placesPourAutres.coordonnees.insert(placesPourAutres.coordonnees.end(),
                                          &recus.coordonnees[static_cast<std::size_t>(n) * i],
                                          &recus.coordonnees[static_cast<std::size_t>(n) * (i + 1)]);
    }
  voisValeursEnvoyees = std::make_unique<Vois>(P, comptesEnvoyes.data());

  construitPour = Identite{&cible, &source, cible.donneGenerationRecouvrement(), source.donneGenerationRecouvrement(),
                           debut_, fin_};
  fait = 1;
}

void PlanTransport::interpole(const Champ_Par& S, const Champ_Par* E, Champ_Par& T, int optionInOut) const
{
  const int c = T.getNbComposantes();
  Interpolateur valeur(S, enrichi ? E : nullptr);
  auto ecrit = [&](const Places& places, std::size_t i, double* sortie, bool garde) {
    const int e = places.elements[i];
    if (e >= 0)
      valeur.valeur(e, places.sommets[i], &places.coordonnees[static_cast<std::size_t>(n) * i], sortie);
    else if (!garde)
      std::fill(sortie, sortie + c, 0.0);
  };

  // The searcher's values leave first, so that they travel while the own
  // entities are computed.
  TamponEchange<double> envoi(c, *voisValeursEnvoyees), reception(c, *voisValeursRecues);
  RequetesEchange attente = reception.recevoir();
  for (std::size_t i = 0; i < placesPourAutres.elements.size(); ++i)
    ecrit(placesPourAutres, i, envoi.entite(static_cast<int>(i)), false);
  RequetesEchange envois = envoi.envoyer();

  const int finLocale = std::min(fin, T.getIndiceFin());
  for (int k = std::max(debut, T.getIndiceDebut()); k < finLocale; ++k)
    ecrit(locaux, static_cast<std::size_t>(k), T.donneValeurs(k), optionInOut != 0);
  for (std::size_t i = 0; i < choisisIci.size(); ++i)
    ecrit(placesIci, i, T.donneValeurs(choisisIci[i]), optionInOut != 0);

  reception.attendre(attente);
  for (std::size_t i = 0; i < choisisAilleurs.size(); ++i) {
    const double* v = reception.entite(static_cast<int>(i));
    std::copy(v, v + c, T.donneValeurs(choisisAilleurs[i]));
  }
  envoi.attendre(envois);
  T.miseAJourRecouvrement();
}
