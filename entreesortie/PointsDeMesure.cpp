/*
 * Finds which process holds each measuring point, interpolates fields there, brings the values to
 * the master and moves the points with a position field. localise comes first: it fills the
 * elements, weights and owners that valeur, recueilleSurMaitre and deplace read. Owners and
 * coordinates are the same on every process, while elements and weights are meaningful on the
 * owner only. After deplace the coordinates are new but the elements and weights still belong to
 * the old place, so localise has to run again before fields are read at the moved points.
 */
#include "entreesortie/PointsDeMesure.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

PointsDeMesure::PointsDeMesure(int dimension_, std::vector<double> coordonnees_)
    : dimension(dimension_), coordonnees(std::move(coordonnees_))
{
  // The integer division ignores an incomplete last point: 7 values in dimension 3 give 2 points.
  // A dimension of 0 or less gives no point.
  const int n = dimension > 0 ? static_cast<int>(coordonnees.size()) / dimension : 0;
  // Until localise has run, -1 means no element here and no owner known, so estAMoi is false for
  // every point.
  element.assign(static_cast<std::size_t>(n), -1);
  proprietaires.assign(static_cast<std::size_t>(n), -1);
}

std::vector<double> PointsDeMesure::pointDansMaillage(int i, int dimensionMaillage) const
{
  // Coordinates the mesh does not have are dropped, missing ones are 0.
  std::vector<double> x(static_cast<std::size_t>(std::max(dimensionMaillage, 1)), 0.0);
  // The point (1, 2, 3) becomes (1, 2) in a plane mesh; the point (1, 2) becomes (1, 2, 0) in a
  // mesh of dimension 3.
  for (int a = 0; a < std::min(dimension, dimensionMaillage); ++a) x[static_cast<std::size_t>(a)] = donnePoint(i)[a];
  return x;
}

std::vector<int> PointsDeMesure::localise(const KvPartitionnement::MaillageT& maillage)
{
  const int n = nbPoints();
  const int s = maillage.donneNbSommets();
  barycentriques.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(s), 0.0));
  // (element, rank) pairs: the smallest element wins, then the lowest rank,
  // which is what MPI_MINLOC keeps.
  struct Paire {
    // Two ints in this order are the layout of MPI_2INT: MPI_MINLOC compares the first and carries
    // the second along.
    int element;
    int rang;
  };
  const int moi = contexteParallele->donneRang();
  std::vector<Paire> choix(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::vector<double> x = pointDansMaillage(i, maillage.donneDimension());
    const int e = maillage.chercheElement(x.data(), barycentriques[static_cast<std::size_t>(i)].data());
    element[static_cast<std::size_t>(i)] = e;
    // INT_MAX loses to any element found. With nothing on rank 0, element 12 on rank 1 and element
    // 7 on rank 2, every process gets (7, 2). If INT_MAX survives the reduction, no process holds
    // the point.
    choix[static_cast<std::size_t>(i)] = {e >= 0 ? e : INT_MAX, moi};
  }
  if (n > 0) {
    ++statistiquesEchanges().collectives;
    MPI_Allreduce(MPI_IN_PLACE, choix.data(), n, MPI_2INT, MPI_MINLOC, contexteParallele->donneCommunicateur());
  }
  std::vector<int> absents;
  for (int i = 0; i < n; ++i) {
    const Paire& c = choix[static_cast<std::size_t>(i)];
    proprietaires[static_cast<std::size_t>(i)] = c.element == INT_MAX ? -1 : c.rang;
    // A process that also found the point but was not chosen forgets its element, so that estAMoi
    // holds on one process at most.
    if (proprietaires[static_cast<std::size_t>(i)] != moi) element[static_cast<std::size_t>(i)] = -1;
    if (proprietaires[static_cast<std::size_t>(i)] < 0) absents.push_back(i);
  }
  return absents;
}

std::vector<double> PointsDeMesure::valeur(const Champ_Par& champ, int i) const
{
  const int c = champ.getNbComposantes();
  std::vector<double> resultat(static_cast<std::size_t>(c), std::nan(""));
  // A constant field needs neither element nor weights, so this branch works on any process, owner
  // or not.
  if (champ.estConstant()) {
    for (int k = 0; k < c; ++k) resultat[static_cast<std::size_t>(k)] = champ.getValeur(0, k);
    return resultat;
  }
  // From here on the point must have an element on this process, which localise leaves on the
  // owner only.
  std::unique_ptr<SimplexChampDefaut> locales(champ.extraitSimplexChamp(element[static_cast<std::size_t>(i)], nullptr));
  // The buffer takes the larger of the two component counts, so that combinaison has room for all
  // it combines; only the field's own c values are returned.
  std::vector<double> combinees(static_cast<std::size_t>(std::max(c, locales->getNbComposantes())), 0.0);
  locales->combinaison(barycentriques[static_cast<std::size_t>(i)].data(), combinees.data());
  std::copy(combinees.begin(), combinees.begin() + c, resultat.begin());
  return resultat;
}

std::vector<double> PointsDeMesure::recueilleSurMaitre(const Champ_Par& champ, int i, int tag) const
{
  const int maitre = contexteParallele->donneMaitre();
  const int moi = contexteParallele->donneRang();
  const int source = proprietaire(i);
  // Processes that are neither master nor owner leave without communicating. Owners are known
  // everywhere, so the master never waits for a point nobody holds.
  if (source < 0 || (moi != maitre && moi != source)) return {};
  if (source == moi) {
    std::vector<double> valeurs = valeur(champ, i);
    if (moi == maitre) return valeurs;
    StatistiquesEchanges& statistiques = statistiquesEchanges();
    // A message that cannot be counted is not posted, and the master would
    // wait for it forever: the job stops instead.
    if (compteOctets(&statistiques.octetsEnvoyes, static_cast<int>(valeurs.size()), MPI_DOUBLE) != 0)
      ErreurFatale("Erreur : la taille d'un message de %d reels est inconnue\n", static_cast<int>(valeurs.size()));
    ++statistiques.messagesEnvoyes;
    // Destination, tag and communicator must match the master's receive below, which names this
    // owner as its source.
    MPI_Send(valeurs.data(), static_cast<int>(valeurs.size()), MPI_DOUBLE, maitre, tag,
             contexteParallele->donneCommunicateur());
    return {};
  }
  // The master receives exactly the field's component count from the owner.
  const int c = champ.getNbComposantes();
  std::vector<double> valeurs(static_cast<std::size_t>(c) + 1, 0.0);
  StatistiquesEchanges& statistiques = statistiquesEchanges();
  if (compteOctets(&statistiques.octetsRecus, c, MPI_DOUBLE) != 0)
    ErreurFatale("Erreur : la taille d'un message de %d reels est inconnue\n", c);
  ++statistiques.messagesRecus;
  MPI_Status etat;
  // One more slot than expected: a longer message shows as a wrong count
  // instead of being cut.
  MPI_Recv(valeurs.data(), c + 1, MPI_DOUBLE, source, tag, contexteParallele->donneCommunicateur(), &etat);
  int recus = -1;
  MPI_Get_count(&etat, MPI_DOUBLE, &recus);
  // With 3 components the buffer has 4 slots: a message of 2 or 4 values shows up here as that
  // count and stops the job.
  if (recus != c)
    ErreurFatale("Erreur : %d valeurs du champ %s recues du processus %d au lieu de %d\n", recus, champ.donneNom(),
                 source, c);
  valeurs.resize(static_cast<std::size_t>(c));
  return valeurs;
}

void PointsDeMesure::deplace(const KvPartitionnement::MaillageT& maillage, const Champ_Par& position)
{
  const int n = nbPoints();
  if (n == 0) return;
  const int s = maillage.donneNbSommets();
  // Per point: the new coordinates and 1 when this process moved it.
  const std::size_t largeur = static_cast<std::size_t>(dimension) + 1;
  // Rows start at zero and a point has one owner, so the sum hands over the owner's row unchanged.
  // In dimension 2 the row (0.5, 1.5, 1) plus zeros elsewhere stays (0.5, 1.5, 1).
  std::vector<double> nouveaux(static_cast<std::size_t>(n) * largeur, 0.0);
  for (int i = 0; i < n; ++i) {
    if (proprietaire(i) != contexteParallele->donneRang()) continue;
    std::vector<double>& lambda = barycentriques[static_cast<std::size_t>(i)];
    lambda.resize(static_cast<std::size_t>(s));
    const std::vector<double> x = pointDansMaillage(i, maillage.donneDimension());
    const int e = maillage.chercheElement(x.data(), lambda.data());
    element[static_cast<std::size_t>(i)] = e;
    // The row stays at zero, flag included, so every process keeps the old coordinates of this
    // point.
    if (e < 0) continue;
    const std::vector<double> v = valeur(position, i);
    double* cible = nouveaux.data() + static_cast<std::size_t>(i) * largeur;
    for (int a = 0; a < dimension && a < static_cast<int>(v.size()); ++a) cible[a] = v[static_cast<std::size_t>(a)];
    // A position field of fewer components leaves the other coordinates.
    for (int a = static_cast<int>(v.size()); a < dimension; ++a) cible[a] = donnePoint(i)[a];
    cible[dimension] = 1.0;
  }
  ++statistiquesEchanges().collectives;
  MPI_Allreduce(MPI_IN_PLACE, nouveaux.data(), static_cast<int>(nouveaux.size()), MPI_DOUBLE, MPI_SUM,
                contexteParallele->donneCommunicateur());
  for (int i = 0; i < n; ++i) {
    const double* source = nouveaux.data() + static_cast<std::size_t>(i) * largeur;
    // The exact comparison holds because at most one process adds 1.0 to zeros.
    if (source[dimension] != 1.0) continue;
    std::copy(source, source + dimension, coordonnees.begin() + static_cast<std::ptrdiff_t>(i) * dimension);
  }
}
