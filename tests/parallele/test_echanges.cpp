// Neighbour exchanges of the distributed mesh, at every process count: the
// exchange buffers and their tags, the neighbour sets and sharing lists built
// from the ghost list, and the per-node exchanges and halo update.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Entities that process s sends to process d in the buffer tests; some pairs
// get 0, whose empty message must still travel.
int nbEntitesVers(int s, int d) { return (s + 2 * d) % 3; }

// Every other process with the count above, as the sender sees it (envoi),
// or the same counts as the receiver sees them.
Vois ensembleAutres(int r, int P, bool envoi)
{
  std::vector<int> rangs, nombres;
  for (int q = 0; q < P; ++q)
    if (q != r) {
      rangs.push_back(q);
      nombres.push_back(envoi ? nbEntitesVers(r, q) : nbEntitesVers(q, r));
    }
  return Vois(static_cast<int>(rangs.size()), rangs.data(), nombres.data());
}

Vois ensembleEnvoi(int r, int P) { return ensembleAutres(r, P, true); }
Vois ensembleReception(int r, int P) { return ensembleAutres(r, P, false); }

// Receives, with a plain probe, the messages that the buffer sent to this
// process and checks their tags against the rule in force written out, and
// their lengths. Probing on any tag never hangs on a wrong one.
void verifieMessagesRecus(int genre, MPI_Datatype type, int intsParEntite, bool parPaire)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (int n = 0; n < P - 1; ++n) {
    MPI_Status statut;
    MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, communicateur(), &statut);
    const int s = statut.MPI_SOURCE;
    EXPECT_EQ(statut.MPI_TAG, parPaire ? 2000 + 50 * (s + r * P) + genre : 2000 + genre)
        << "from " << s << " kind " << genre;
    int compte = -1;
    MPI_Get_count(&statut, type, &compte);
    EXPECT_EQ(compte, nbEntitesVers(s, r) * intsParEntite) << "from " << s;
    std::vector<char> poubelle(static_cast<std::size_t>(compte) * 8 + 8);
    MPI_Recv(poubelle.data(), compte, type, s, statut.MPI_TAG, communicateur(), MPI_STATUS_IGNORE);
  }
  MPI_Barrier(communicateur());
}

template <class T>
void envoieEtVerifieTags(TamponEchange<T>& tampon, int genre, MPI_Datatype type, int intsParEntite, bool parPaire)
{
  RequetesEchange envois = tampon.envoyer();
  verifieMessagesRecus(genre, type, intsParEntite, parPaire);
  tampon.attendre(envois);
  EXPECT_TRUE(envois.empty());
}

// The tag rule for the bound of a case, and back to the run's rule at the
// end of the scope.
struct RegleTags
{
  explicit RegleTags(long long borne) { parPaire = construitTablesTags(nbProcsEssai(), borne); }
  ~RegleTags() { construitTablesTags(nbProcsEssai()); }
  bool parPaire = true;
};

// Both rules: the pair rule, and 2000 + kind under a bound too low for it.
const long long bornesTags[] = {2147483647LL, 2048LL};

} // namespace

// Tags follow 2000 + 50 (source + destination * P) + kind, or 2000 + kind
// when the MPI bound is too low for that; one message per neighbour, empty
// blocks included.
TEST(TamponEchange, TagsEtLongueurs)
{
  const int r = rangEssai(), P = nbProcsEssai();
  Vois envoi = ensembleEnvoi(r, P);
  for (const long long borne : bornesTags) {
    RegleTags regle(borne);
    SCOPED_TRACE(regle.parPaire ? "etiquettes par paire" : "etiquettes par genre");
    EXPECT_EQ(regle.parPaire, borne >= plusGrandTag(P));
    {
      SCOPED_TRACE("entiers");
      TamponEchange<int> t(3, envoi);
      envoieEtVerifieTags(t, 2, MPI_INT, 3, regle.parPaire);
    }
    {
      SCOPED_TRACE("reels");
      TamponEchange<double> t(2, envoi);
      envoieEtVerifieTags(t, 5, MPI_DOUBLE, 2, regle.parPaire);
    }
    {
      SCOPED_TRACE("paires");
      TamponEchange<Paire> t(1, envoi);
      envoieEtVerifieTags(t, 2, MPI_INT, 2, regle.parPaire);
    }
    {
      SCOPED_TRACE("type explicite");
      TamponEchange<double> t(1, envoi, MPI_DOUBLE);
      envoieEtVerifieTags(t, 6, MPI_DOUBLE, 1, regle.parPaire);
    }
  }
  if (P == 2) {
    // The figures of a two-process run, written out.
    EXPECT_EQ(donneTag(1, 0, 0, 2), 2052);
    EXPECT_EQ(donneTag(0, 1, 0, 2), 2102);
    EXPECT_EQ(donneTag(1, 0, 0, 5), 2055);
    EXPECT_EQ(donneTag(0, 1, 0, 5), 2105);
  }
}

// A full exchange between buffers, under each tag rule: every block arrives
// whole in the right place, for each value type, two exchanges of one kind
// one after the other.
TEST(TamponEchange, EchangeComplet)
{
  const int r = rangEssai(), P = nbProcsEssai();
  Vois envoi = ensembleEnvoi(r, P);
  Vois reception = ensembleReception(r, P);
  auto valeur = [](int s, int d, int k, int t) { return 1000 * s + 100 * d + 10 * k + t; };

  for (const long long borne : bornesTags) {
    RegleTags regle(borne);
    SCOPED_TRACE(regle.parPaire ? "etiquettes par paire" : "etiquettes par genre");
    TamponEchange<int> entiersRecus(2, reception), entiersEnvoyes(2, envoi);
    TamponEchange<Paire> pairesRecues(1, reception), pairesEnvoyees(1, envoi);
    // Both kind 2 between the same processes: one after the other.
    RequetesEchange recues = entiersRecus.recevoir();
    for (int i = 0; i < envoi.donneNbVois(); ++i)
      for (int k = 0; k < entiersEnvoyes.nbEntites(i); ++k)
        for (int t = 0; t < 2; ++t) entiersEnvoyes.entite(i, k)[t] = valeur(r, envoi.donneVoisin(i), k, t);
    RequetesEchange envoyees = entiersEnvoyes.envoyer();
    entiersRecus.attendre(recues);
    for (int i = 0; i < reception.donneNbVois(); ++i)
      for (int k = 0; k < entiersRecus.nbEntites(i); ++k)
        for (int t = 0; t < 2; ++t)
          EXPECT_EQ(entiersRecus.entite(i, k)[t], valeur(reception.donneVoisin(i), r, k, t));
    entiersEnvoyes.attendre(envoyees);

    recues = pairesRecues.recevoir();
    for (int i = 0; i < envoi.donneNbVois(); ++i)
      for (int k = 0; k < pairesEnvoyees.nbEntites(i); ++k) pairesEnvoyees.entite(i, k)->fixe(k + 7, r);
    envoyees = pairesEnvoyees.envoyer();
    pairesRecues.attendre(recues);
    for (int i = 0; i < reception.donneNbVois(); ++i)
      for (int k = 0; k < pairesRecues.nbEntites(i); ++k)
        EXPECT_EQ(*pairesRecues.entite(i, k), Paire(k + 7, reception.donneVoisin(i)));
    pairesEnvoyees.attendre(envoyees);
  }
}

// A single message to the next process and its wait.
TEST(TamponEchange, AttendreMessage)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const int suivant = (r + 1) % P, precedent = (r + P - 1) % P;
  int envoye = 40 + r, recu = -1;
  RequetesEchange reception(1, MPI_REQUEST_NULL), envoi(1, MPI_REQUEST_NULL);
  MPI_Irecv(&recu, 1, MPI_INT, precedent, donneTag(precedent, r, 1, 7), communicateur(), &reception[0]);
  MPI_Isend(&envoye, 1, MPI_INT, suivant, donneTag(r, suivant, 1, 7), communicateur(), &envoi[0]);
  attendreMessage(reception);
  attendreMessage(envoi);
  EXPECT_EQ(recu, 40 + precedent);
  EXPECT_TRUE(reception.empty());
  RequetesEchange vide;
  attendreMessage(vide); // nothing posted, nothing to wait for
}

namespace {

// Element e to a sector around the vertical axis through the centre of the
// domain: with 3 or 4 processes the nodes on the axis are shared by all of
// them.
std::vector<int> secteurs(const MaillageGenere& m, int P)
{
  const int s = m.nbSommets, d = m.dimension, n = m.nbLignes() - m.nbFaces;
  double centre[2] = {0, 0}, maxi[2] = {0, 0};
  for (int g = 0; g < m.nbNoeuds; ++g)
    for (int j = 0; j < 2; ++j) maxi[j] = std::max(maxi[j], m.coordonnees[g * d + j]);
  centre[0] = maxi[0] / 2;
  centre[1] = maxi[1] / 2;
  std::vector<int> procs(n);
  for (int e = 0; e < n; ++e) {
    double c[2] = {0, 0};
    for (int v = 0; v < s; ++v)
      for (int j = 0; j < 2; ++j) c[j] += m.coordonnees[(m.lignes[e * s + v] - 1) * d + j] / s;
    const double angle = std::atan2(c[1] - centre[1], c[0] - centre[0]) + M_PI; // 0 .. 2 pi
    procs[e] = std::min(P - 1, static_cast<int>(angle / (2 * M_PI) * P));
  }
  return procs;
}

std::vector<int> tourniquet(int nbElements, int P)
{
  std::vector<int> procs(nbElements);
  for (int e = 0; e < nbElements; ++e) procs[e] = (e / 3) % P;
  return procs;
}

std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  std::vector<CasMaillage> cas;
  const MaillageGenere grille = generateur::rectangleTriangles(6, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(4, 4, 3, false);
  cas.push_back({"grille 2D en secteurs", grille, secteurs(grille, P)});
  cas.push_back({"grille 2D en tourniquet", grille, tourniquet(grille.nbLignes(), P)});
  cas.push_back({"cube 3D en secteurs", cube, secteurs(cube, P)});
  cas.push_back({"cube 3D en tranches", cube, tranches(cube.nbLignes(), P)});
  // Each process owns some nodes of an interface and holds the others as
  // ghosts: ghosts of higher ranks too.
  cas.push_back({"grille 2D en secteurs, proprietaires mixtes", grille, secteurs(grille, P), Proprietaires::mixtes});
  cas.push_back({"cube 3D en tranches, proprietaires mixtes", cube, tranches(cube.nbLignes(), P),
                 Proprietaires::mixtes});
  return cas;
}

// The part of every process, for the expected values.
std::vector<PartieEssai> toutesLesParties(const CasMaillage& c)
{
  std::vector<PartieEssai> parties;
  for (int q = 0; q < nbProcsEssai(); ++q) parties.push_back(partieDe(c, q));
  return parties;
}

// Element-vertex entries of a part that name global node g.
int entreesDe(const PartieEssai& partie, const MaillageGenere& global, int g)
{
  int n = 0;
  const int s = global.nbSommets;
  for (int e : partie.elementsGlobaux)
    for (int v = 0; v < s; ++v) n += global.lignes[e * s + v] == g;
  return n;
}

double valeurNoeud(int g, int t) { return 0.25 * g + 1000.0 * t; }

} // namespace

// The ghost list, the neighbour sets and the sharing lists of a partitioned
// mesh against the fixture's own bookkeeping.
TEST(TopologieParallele, EquiEnsemblesEtListesDePartage)
{
  const int r = rangEssai(), P = nbProcsEssai();
  int partageParTrois = 0;
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    const std::vector<PartieEssai> parties = toutesLesParties(c);
    PartieEssai partie = partieDe(c, r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);

    // Equi: sorted without repeats, the fixture's ghost list.
    const Paire* equi = m.noeudsRecouvrement();
    std::vector<Paire> obtenu(equi, equi + m.nbNoeudsRecouvrement());
    EXPECT_EQ(obtenu, partie.recouvrement);
    for (std::size_t i = 1; i < obtenu.size(); ++i) EXPECT_TRUE(obtenu[i - 1] < obtenu[i]) << i;

    // What all processes send equals what all receive.
    int envoyes = 0, recus = 0;
    for (int i = 0; i < m.voisEnvoi()->donneNbVois(); ++i) envoyes += m.voisEnvoi()->donneNombre(i);
    for (int i = 0; i < m.voisReception()->donneNbVois(); ++i) recus += m.voisReception()->donneNombre(i);
    EXPECT_EQ(envoyes, m.nbNoeudsRecouvrement());
    EXPECT_EQ(somme(envoyes), somme(recus));

    // Sharing lists: the processes holding the node as a ghost, descending.
    NoeudListe** procsNoeuds = m.donneProcsNoeuds();
    EXPECT_NE(procsNoeuds, nullptr);
    for (int k = 1; procsNoeuds && k <= m.donneNbNoeuds(); ++k) {
      const int g = partie.noeudsGlobaux[k];
      std::vector<int> attendu;
      for (int q = P - 1; q >= 0; --q)
        if (q != r && entreesDe(parties[q], c.global, g) > 0) attendu.push_back(q);
      EXPECT_EQ(liste(procsNoeuds[k]), attendu) << "node " << k;
      if (static_cast<int>(attendu.size()) >= 2) partageParTrois = 1;
    }
  }
  const int partageMax = maximum(partageParTrois);
  if (P >= 3) {
    EXPECT_EQ(partageMax, 1) << "some node is shared by three processes";
  }
}

// Halo update: ghost values equal their owners' values, for doubles with two
// values per node in place, and for ints into an output array.
TEST(TopologieParallele, ExporteVersMaillage)
{
  const int r = rangEssai();
  const double inconnu = std::numeric_limits<double>::quiet_NaN();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();

    std::vector<double> valeurs(static_cast<std::size_t>(1 + n + G) * 2, inconnu);
    for (int k = 1; k <= n; ++k)
      for (int t = 0; t < 2; ++t) valeurs[k * 2 + t] = valeurNoeud(partie.noeudsGlobaux[k], t);
#if defined(PETSC_USE_LOG)
    const PetscLogDouble envoisAvant = petsc_isend_ct, receptionsAvant = petsc_irecv_ct;
#endif
    m.ExporteVersMaillage(valeurs.data(), 2, MPI_DOUBLE);
#if defined(PETSC_USE_LOG)
    // One message per neighbour and direction.
    EXPECT_EQ(petsc_isend_ct - envoisAvant, m.voisReception()->donneNbVois());
    EXPECT_EQ(petsc_irecv_ct - receptionsAvant, m.voisEnvoi()->donneNbVois());
#endif
    for (int k = 1; k <= n; ++k)
      EXPECT_EQ(valeurs[k * 2 + 1], valeurNoeud(partie.noeudsGlobaux[k], 1)) << "own value kept";
    for (int p = 0; p < G; ++p)
      for (int t = 0; t < 2; ++t)
        EXPECT_EQ(valeurs[(1 + n + p) * 2 + t], valeurNoeud(partie.recouvrementGlobaux[p], t)) << "ghost " << p;

    // Once the topology is built again, the next update follows it.
    essai::construitTopologieNoeuds(m);
    for (int k = 1; k <= n; ++k) valeurs[k * 2] += 1.0;
    m.ExporteVersMaillage(valeurs.data(), 2, MPI_DOUBLE);
    for (int p = 0; p < G; ++p)
      EXPECT_EQ(valeurs[(1 + n + p) * 2], valeurNoeud(partie.recouvrementGlobaux[p], 0) + 1.0) << "ghost " << p;

    std::vector<int> entiers(1 + n + G, -7), sortie(1 + n + G, -9);
    for (int k = 1; k <= n; ++k) entiers[k] = 3 * partie.noeudsGlobaux[k];
    m.ExporteVersMaillage(entiers.data(), 1, MPI_INT, sortie.data());
    EXPECT_EQ(sortie[0], -9);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(sortie[k], 3 * partie.noeudsGlobaux[k]);
    for (int p = 0; p < G; ++p) {
      EXPECT_EQ(sortie[1 + n + p], 3 * partie.recouvrementGlobaux[p]) << "ghost " << p;
      EXPECT_EQ(entiers[1 + n + p], -7) << "the input keeps its ghost entries";
    }
  }
}

// The halo update of a mesh whose first node sits past several sentinel rows
// reads each node's sharing list from that node's own row.
TEST(TopologieParallele, ExporteVersMaillageAvecPremierIndice)
{
  const int r = rangEssai();
  const int premier = 3;
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r, premier);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
    std::vector<double> valeurs(static_cast<std::size_t>(premier + n + G), -1.0);
    for (int k = 1; k <= n; ++k) valeurs[k + premier - 1] = valeurNoeud(partie.noeudsGlobaux[k], 0);
    m.ExporteVersMaillage(valeurs.data(), 1, MPI_DOUBLE);
    for (int p = 0; p < G; ++p)
      EXPECT_EQ(valeurs[premier + n + p], valeurNoeud(partie.recouvrementGlobaux[p], 0)) << "ghost " << p;
  }
}

// Entries around each node over all processes, per-holder counts, and ghost
// weights from their owners.
TEST(TopologieParallele, ValencesCorrespondancesEtPoids)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    const std::vector<PartieEssai> parties = toutesLesParties(c);
    PartieEssai partie = partieDe(c, r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();

    // Valence: the count of the whole mesh.
    std::vector<int> valenceGlobale(c.global.nbNoeuds + 1, 0);
    for (int i = 0; i < c.global.nbLignes() * c.global.nbSommets; ++i) ++valenceGlobale[c.global.lignes[i]];
    m.calculeNbElementsParNoeud();
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(m.donneNbElementsNoeudsTotal()[k], valenceGlobale[partie.noeudsGlobaux[k]]) << "node " << k;
      EXPECT_EQ(m.donneNbElementsVolumeNoeudsTotal()[k], valenceGlobale[partie.noeudsGlobaux[k]]) << "node " << k;
    }

    // Correspondences: the holder's entry count, holder by holder.
    m.calculeCorrespondances();
    NoeudListe** procsNoeuds = m.donneProcsNoeuds();
    NoeudListe** correspondances = m.donneCorrespondances();
    // No list at all on a process without own node (the others go on: the
    // exchanges below are collective).
    EXPECT_EQ(correspondances == nullptr, n == 0);
    for (int k = 1; correspondances && k <= n; ++k) {
      std::vector<int> attendu;
      for (int q : liste(procsNoeuds[k])) attendu.push_back(entreesDe(parties[q], c.global, partie.noeudsGlobaux[k]));
      EXPECT_EQ(liste(correspondances[k]), attendu) << "node " << k;
    }
    m.calculeCorrespondances(); // rebuilt, not appended to
    for (int k = 1; correspondances && k <= n; ++k)
      EXPECT_EQ(liste(correspondances[k]).size(), liste(procsNoeuds[k]).size());

    // Weights: the owner's PoidN and QualiteN.
    for (int k = 1; k <= n; ++k) {
      m.donnePoidN()[k] = 10 * partie.noeudsGlobaux[k] + 1;
      m.donneQualiteN()[k] = partie.noeudsGlobaux[k] % 7;
    }
    m.echangePoidsNoeudsExternes();
    if (G == 0) {
      EXPECT_EQ(m.donnePoidsNoeudsExternes(), nullptr);
    } else {
      for (int p = 0; p < G; ++p) {
        EXPECT_EQ(m.donnePoidsNoeudsExternes()[p], 10 * partie.recouvrementGlobaux[p] + 1) << "ghost " << p;
        EXPECT_EQ(m.donneQualiteNoeudsExternes()[p], partie.recouvrementGlobaux[p] % 7) << "ghost " << p;
      }
    }
  }
}

// Boundary faces appended to a process's own mesh count in the total but not
// in the volume total; on its own, a process exchanges nothing.
TEST(TopologieParallele, FacesFrontiereEtMaillageSansVoisin)
{
  const int r = rangEssai();
  // Two triangles (1 2 3) (1 3 4) and three face rows closed by (0, r).
  const std::vector<Paire> t = {{1, r}, {2, r}, {3, r}, {1, r}, {3, r}, {4, r},
                                {1, r}, {2, r}, {0, r}, {2, r}, {3, r}, {0, r}, {4, r}, {1, r}, {0, r}};
  const std::vector<double> x(10, 0.0);
  MaillageTEssai m(1, r, 4, 2, 5, 3, 3, x.data(), t.data(), nullptr, nullptr);
  essai::construitTopologieNoeuds(m);
  EXPECT_EQ(m.voisEnvoi()->donneNbVois(), 0);
  EXPECT_EQ(m.voisReception()->donneNbVois(), 0);
  m.calculeNbElementsParNoeud();
  const std::vector<int> totaux(m.donneNbElementsNoeudsTotal(), m.donneNbElementsNoeudsTotal() + 5);
  const std::vector<int> volumes(m.donneNbElementsVolumeNoeudsTotal(), m.donneNbElementsVolumeNoeudsTotal() + 5);
  EXPECT_EQ(totaux, (std::vector<int>{0, 4, 3, 3, 2}));
  EXPECT_EQ(volumes, (std::vector<int>{0, 2, 1, 2, 1}));
  m.calculeCorrespondances();
  m.echangePoidsNoeudsExternes();
  EXPECT_EQ(m.donnePoidsNoeudsExternes(), nullptr);
  std::vector<double> valeurs = {-1, 1, 2, 3, 4};
  m.ExporteVersMaillage(valeurs.data(), 1, MPI_DOUBLE);
  EXPECT_EQ(valeurs, (std::vector<double>{-1, 1, 2, 3, 4}));
}

// Face sets: one neighbour per run of owners of the external elements, and
// the reverse set.
TEST(TopologieParallele, EnsemblesDesFaces)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const std::vector<Paire> t = {{1, r}, {2, r}, {3, r}};
  const std::vector<double> x(8, 0.0);
  MaillageTEssai m(1, r, 3, 2, 1, 3, 0, x.data(), t.data(), nullptr, nullptr);
  const int suivant = (r + 1) % P, precedent = (r + P - 1) % P;
  if (P > 1) m.fixeElementsExternes({{4, suivant}, {9, suivant}});
  m.construitVoisFaces();
  m.construitVoisFaces(); // replaced, not added to
  ASSERT_NE(m.voisFaces(), nullptr);
  ASSERT_NE(m.voisFacesReception(), nullptr);
  if (P > 1) {
    ASSERT_EQ(m.voisFaces()->donneNbVois(), 1);
    EXPECT_EQ(m.voisFaces()->donneVoisin(0), suivant);
    EXPECT_EQ(m.voisFaces()->donneNombre(0), 2);
    ASSERT_EQ(m.voisFacesReception()->donneNbVois(), 1);
    EXPECT_EQ(m.voisFacesReception()->donneVoisin(0), precedent);
    EXPECT_EQ(m.voisFacesReception()->donneNombre(0), 2);
  } else {
    EXPECT_EQ(m.voisFaces()->donneNbVois(), 0);
    EXPECT_EQ(m.voisFacesReception()->donneNbVois(), 0);
  }
  m.detruitVoisFaces();
  EXPECT_EQ(m.voisFaces(), nullptr);
}

// The printed sharing lists: rank, table address, then one line per row.
TEST(TopologieParallele, AfficheProcsNoeuds)
{
  const int r = rangEssai(), P = nbProcsEssai();
  // Process 0 owns (1 2 3); every other process holds them as ghosts through
  // one triangle of its own.
  std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}};
  const std::vector<double> x(8, 0.0);
  MaillageTEssai m(1, r, r == 0 ? 3 : 0, 2, 1, 3, 0, x.data(), t.data(), nullptr, nullptr);
  essai::construitTopologieNoeuds(m);
  std::ostringstream flux;
  EXPECT_EQ(m.afficheProcsNoeuds(flux), r == 0 ? 3 : 0);
  const std::string texte = flux.str();
  EXPECT_EQ(texte.rfind(std::to_string(r) + " ", 0), 0u) << texte;
  std::string autres = "( ";
  for (int q = P - 1; q >= 1; --q) autres += std::to_string(q) + " ";
  autres += ")";
  if (r == 0) {
    EXPECT_NE(texte.find(" 0 : ( )\n1 : " + autres + "\n2 : " + autres + "\n3 : " + autres + "\n"),
              std::string::npos)
        << texte;
  } else {
    EXPECT_NE(texte.find(" 0 : ( )\n"), std::string::npos) << texte;
  }
}
