// Reading a part back from the mesher's file form (the pair that
// ecrireFichiersRemailleur writes): from one container through the same
// renumbering as the in-memory hand-back, or from an interface container and
// a mesh container without any exchange.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "maillage/LectureMaillageTexte.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/KwdObj.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

// The part as the files hold it: rows of 1-based local numbers (0 closes a
// face row), coordinates with an unused slot 0, one code per node.
struct PartieFichier {
  int sommets = 0;
  int dimension = 0;
  int noeuds = 0;
  int lignes = 0;
  std::vector<int32_t> connectivite;
  std::vector<double> coordonnees;
  std::vector<int32_t> codes;
};

// Block "cle" of the container as a stream; ends the job when it is missing.
std::istream& ouvreBloc(KwdObj& conteneur, const char* cle, const char* operation)
{
  std::istream* flux = conteneur.existe(cle) ? conteneur.ouvreLecture(cle) : nullptr;
  if (!flux)
    ErreurFatale("Erreur : %s : le bloc %s manque dans %s ou ne se lit pas\n", operation, cle,
                 conteneur.donneFichier().c_str());
  return *flux;
}

// A count, then that many ints; the count must be `attendu` when it is >= 0.
// Nothing is sized from the count before it is checked against the bytes the
// block can hold (a digit and a separator per int at least); where they are
// unknown the table grows with what is really read.
std::vector<int> litEntiers(KwdObj& conteneur, const char* cle, int attendu, int parEntree, const char* operation)
{
  std::istream& flux = ouvreBloc(conteneur, cle, operation);
  long long nb = -1;
  flux >> nb;
  // Any long long may come: the product is formed only for a count in range.
  const bool enBornes = flux && nb >= 0 && nb < INT_MAX / parEntree;
  const long long total = enBornes ? nb * parEntree : 0;
  const long long restants = flux ? octetsRestants(flux) : 0;
  const bool compteBon =
      enBornes && (attendu < 0 || nb == attendu) && (restants < 0 || 2 * total <= restants + 1);
  std::vector<int> valeurs;
  if (compteBon) {
    valeurs.reserve(static_cast<std::size_t>(std::min(total, 1LL << 16)));
    int x = 0;
    while (static_cast<long long>(valeurs.size()) < total && flux >> x) valeurs.push_back(x);
  }
  const bool lu = compteBon && static_cast<long long>(valeurs.size()) == total;
  conteneur.fermeLecture(cle, &flux);
  if (!lu)
    ErreurFatale("Erreur : %s : le bloc %s de %s n'a pas %s (%lld annoncees)\n", operation, cle,
                 conteneur.donneFichier().c_str(),
                 attendu >= 0 ? "une valeur par noeud" : "le nombre de valeurs annonce", nb);
  return valeurs;
}

// Blocks "M" (the mesh file) and "S" (the codes) of a container.
PartieFichier litPartie(KwdObj& conteneur, const char* operation)
{
  PartieFichier p;
  std::istream& flux = ouvreBloc(conteneur, "M", operation);
  {
    LectureMaillageTexte lecture(flux, conteneur.donneFichier() + " (M)");
    // The reader holds the text now: the block is closed before any check
    // can stop the run.
    conteneur.fermeLecture("M", &flux);
    lecture.litEnTete();
    p.sommets = lecture.nbColonnes;
    p.dimension = lecture.dimension;
    p.noeuds = lecture.nbNoeuds;
    p.lignes = lecture.nbLignes;
    p.coordonnees.assign(static_cast<std::size_t>(p.noeuds + 1) * p.dimension, 0.0);
    lecture.litCoordonnees(p.coordonnees.data() + p.dimension);
    p.connectivite.resize(static_cast<std::size_t>(p.lignes) * p.sommets);
    std::vector<int> ligne(static_cast<std::size_t>(p.sommets));
    for (int e = 0; e < p.lignes; ++e) {
      lecture.litLigne(e, ligne.data());
      std::copy(ligne.begin(), ligne.end(), p.connectivite.begin() + static_cast<std::ptrdiff_t>(e) * p.sommets);
    }
    lecture.signaleReorientations();
  }
  const std::vector<int> codes = litEntiers(conteneur, "S", p.noeuds, 1, operation);
  p.codes.assign(1, 0);
  p.codes.insert(p.codes.end(), codes.begin(), codes.end());
  return p;
}

} // namespace

// QualiteN from block "QualiteN": one entry per node slot (entries 0 ..,
// as many as the part read has), or no block and 1 everywhere; PoidN and
// PoidE 1.
void MaillageT::litQualitesRemailleur(KwdObj& conteneur, const char* operation)
{
  creePoidsUnitaires();
  if (!conteneur.existe("QualiteN")) return;
  const std::vector<int> q = litEntiers(conteneur, "QualiteN", premierIndice + nbNoeuds, 1, operation);
  std::copy(q.begin(), q.end(), QualiteN.get());
}

void MaillageT::lireFichiersRemailleur(KwdObj& conteneur)
{
  const char* operation = "lireFichiersRemailleur";
  PartieFichier p = litPartie(conteneur, operation);
  MaillageRemailleur resultat{};
  resultat.d = p.sommets;
  resultat.dim = p.dimension;
  resultat.nbn = p.noeuds;
  resultat.nbt = p.lignes;
  resultat.connectivite = p.connectivite.data();
  resultat.coordonnees = p.coordonnees.data();
  resultat.etats = p.codes.data();
  int* codes = nullptr;
  importeDepuisRemailleur(&resultat, &codes);
  delete[] codes;
  litQualitesRemailleur(conteneur, operation);
}

void MaillageT::lireFichiersRemailleur(const std::string& fichierInterfaces, const std::string& fichierMaillage)
{
  const char* operation = "lireFichiersRemailleur";
  // The locked nodes: this process's own first, then its ghosts, sorted by
  // owner and number as the writer lists them.
  KwdObj interfaces("KWD:", fichierInterfaces);
  const std::vector<int> b = litEntiers(interfaces, "B", -1, 2, operation);
  const int nbPaires = static_cast<int>(b.size() / 2);
  int debut = 0;
  while (debut < nbPaires && b[2 * static_cast<std::size_t>(debut) + 1] == rang) ++debut;
  // A ghost's owner indexes per-process tables and is sent to: it must be a
  // process of the job.
  const int nbProcesseurs = contexteParallele ? contexteParallele->donneNbProcesseurs() : INT_MAX;
  std::vector<PairOO<int, int>> fantomes;
  for (int i = debut; i < nbPaires; ++i) {
    const PairOO<int, int> q(b[2 * static_cast<std::size_t>(i)], b[2 * static_cast<std::size_t>(i) + 1]);
    if (q.numero < 1 || q.proc < 0 || q.proc >= nbProcesseurs || q.proc == rang ||
        (!fantomes.empty() && !(fantomes.back() < q)))
      ErreurFatale("Erreur : %s : le noeud fantome <%d %d> de %s est invalide ou hors d'ordre\n", operation, q.numero,
                   q.proc, fichierInterfaces.c_str());
    fantomes.push_back(q);
  }

  KwdObj conteneur("KWD:", fichierMaillage);
  const PartieFichier p = litPartie(conteneur, operation);
  const int G = static_cast<int>(fantomes.size());
  const int N = p.noeuds - G;
  if (N < 0)
    ErreurFatale("Erreur : %s : %d noeuds dans %s pour %d noeuds fantomes\n", operation, p.noeuds,
                 fichierMaillage.c_str(), G);

  // What the new mesh replaces.
  libereInverse();
  NbTnNext.reset();
  poidsNoeudsExternes.reset();
  qualiteNoeudsExternes.reset();
  facesFrontiere.reset();
  nbFacesFrontiere = 0;
  libereCorrespondances();
  libereListes(procsNoeuds);
  detruitVoisNoeuds();
  coordonneesExternes.reset();

  fixeTailles(1, rang, N, p.dimension, p.lignes, p.sommets, operation);
  alloueCoordonnees();
  std::copy(p.coordonnees.begin() + p.dimension, p.coordonnees.begin() + static_cast<std::ptrdiff_t>(N + 1) * p.dimension,
            donneCoordonneesNoeud(1));
  Equi.reset(new PairOO<int, int>[static_cast<std::size_t>(G > 0 ? G : 1)]);
  std::copy(fantomes.begin(), fantomes.end(), Equi.get());
  nbNoeudsExternes = G;
  generationRecouvrement = nouvelleGeneration();
  // Own nodes keep their file numbers; a ghost's file number is N + 1 + its
  // position; 0 closes a face row.
  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  for (std::size_t i = 0; i < p.connectivite.size(); ++i) {
    const int x = p.connectivite[i];
    if (x <= N) t[i].fixe(x, rang);
    else t[i] = Equi[x - N - 1];
  }
  litQualitesRemailleur(conteneur, operation);
  creeOrigines();
}

} // namespace KvPartitionnement
