#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "maillage/ListeIndices.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

// The arrays of a cell piece that the restart reads; the first nine are
// required in a piece that holds cells.
enum Tableau { Typeaa, Numero, Grain, Orientation, Structure, Centre, Rayons, Fraction, Aires, Element, nbTableaux };

// The array a "Name" of the piece stands for, nbTableaux for none.
int tableauNomme(const std::string& nom)
{
  static const std::array<const char*, nbTableaux> noms = {"Typeaa", "Numero", "Grain",  "Orientation", "Structure",
                                                          "Centre", "Rayons", "",       "Aires",       "Element"};
  for (int a = 0; a < nbTableaux; ++a)
    if (a != Fraction && nom == noms[a]) return a;
  if (nom == "Phase") return Structure;
  if (nom.rfind("FractionEnveloppe", 0) == 0 || nom.rfind("FractionSolide", 0) == 0) return Fraction;
  return nbTableaux;
}

// The text between the first two double quotes after `mot` in the line,
// false when there is none.
bool valeurEntreGuillemets(const std::string& ligne, const char* mot, std::string& valeur)
{
  const std::size_t m = ligne.find(mot);
  if (m == std::string::npos) return false;
  const std::size_t a = ligne.find('"', m);
  if (a == std::string::npos) return false;
  const std::size_t b = ligne.find('"', a + 1);
  if (b == std::string::npos) return false;
  valeur = ligne.substr(a + 1, b - a - 1);
  return true;
}

// One piece of a restart entry: where each array starts (64-bit offsets, 0
// when absent) and the number of cells.
struct PieceReprise {
  std::string nom;
  bool ouverte = false;
  long long nbCellules = 0;
  std::array<std::streamoff, nbTableaux> positions{};
};

// Reads the piece's layout; a message when it cannot be used.
std::string scannePiece(PieceReprise& piece, bool avecElement)
{
  std::ifstream f(piece.nom);
  if (!f) return "";
  piece.ouverte = true;
  f.seekg(0, std::ios::end);
  const std::streamoff taille = f.tellg();
  f.seekg(0, std::ios::beg);
  std::string ligne, valeur;
  bool donneesCellules = false;
  while (std::getline(f, ligne)) {
    // Value lines hold no tag: only lines opening a tag are looked at.
    const std::size_t premier = ligne.find_first_not_of(" \t\r");
    if (premier == std::string::npos || ligne[premier] != '<') continue;
    if (ligne.find("NumberOfCells") != std::string::npos && valeurEntreGuillemets(ligne, "NumberOfCells", valeur)) {
      char* fin = nullptr;
      const long long n = std::strtoll(valeur.c_str(), &fin, 10);
      // Each cell holds at least one value of every array, two bytes each.
      if (valeur.empty() || *fin != '\0' || n < 0 || n > taille / 2)
        return "Erreur : fichier " + piece.nom + " : nombre de cellules \"" + valeur + "\" invalide\n";
      piece.nbCellules = n;
      if (n == 0) return "";
      continue;
    }
    if (ligne.find("CellData") != std::string::npos) {
      donneesCellules = true;
      continue;
    }
    if (!donneesCellules || !valeurEntreGuillemets(ligne, "Name", valeur)) continue;
    const int a = tableauNomme(valeur);
    if (a == nbTableaux) continue;
    if (ligne.find("\"binary\"") != std::string::npos)
      return "Erreur : fichier " + piece.nom + " : tableau " + valeur +
             " en binaire, la reprise ne lit que les fichiers ASCII\n";
    piece.positions[a] = f.tellg();
  }
  if (piece.nbCellules == 0) return "";
  for (int a = 0; a < Element; ++a)
    if (piece.positions[a] <= 0)
      return "Erreur: il manque des champs dans le fichier vtu!\nChamps necessaires: Typeaa, Numero, Grain, "
             "Orientation, Structure, Centre, FractionEnveloppe, Data\n";
  if (avecElement && piece.positions[Element] <= 0) return "Erreur: il manque le champ Element dans le fichier vtu!\n";
  return "";
}

// The values of one array, read in turn from its own stream: every array is
// read in one pass while the cells are taken one after the other. A value is
// a whole blank-delimited word; a word that is not a number of the array's
// kind (the closing tag of a short array, say) stops the reading.
class LecteurTableau {
public:
  LecteurTableau(const PieceReprise& piece, int tableau, const char* nom)
    : fichier(piece.nom), nom(nom), flux(piece.nom, std::ios::binary), tampon(1 << 16)
  {
    flux.seekg(piece.positions[tableau]);
  }
  template <class T>
  bool lit(T* valeurs, int n, std::string& erreur)
  {
    for (int i = 0; i < n; ++i) {
      if (suivant(valeurs[i])) continue;
      if (erreur.empty()) erreur = "Erreur : fichier " + fichier + " : tableau " + nom + " tronque ou illisible\n";
      return false;
    }
    return true;
  }

private:
  static bool blanc(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
  // Keeps the unread bytes and appends what the file has next; false at the
  // end of the file.
  bool recharge()
  {
    if (finFichier) return false;
    const std::size_t reste = static_cast<std::size_t>(fin - debut);
    if (reste == tampon.size()) tampon.resize(2 * tampon.size());
    std::copy(debut, fin, tampon.data());
    flux.read(tampon.data() + reste, static_cast<std::streamsize>(tampon.size() - reste));
    const std::size_t lus = static_cast<std::size_t>(flux.gcount());
    finFichier = lus == 0 || !flux;
    debut = tampon.data();
    fin = tampon.data() + reste + lus;
    return lus > 0;
  }
  template <class T>
  bool suivant(T& valeur)
  {
    for (;;) {
      while (debut < fin && blanc(*debut)) ++debut;
      if (debut < fin) break;
      if (!recharge()) return false;
    }
    const char* mot = debut;
    while (mot < fin && !blanc(*mot)) ++mot;
    // A word cut by the end of the buffer is completed first.
    while (mot == fin && !finFichier) {
      const std::size_t longueur = static_cast<std::size_t>(mot - debut);
      if (!recharge()) break;
      mot = debut + longueur;
      while (mot < fin && !blanc(*mot)) ++mot;
    }
    const char* premier = debut != mot && *debut == '+' ? debut + 1 : debut;
    const auto [p, ec] = std::from_chars(premier, mot, valeur);
    if (ec != std::errc() || p != mot) return false;
    debut = mot;
    return true;
  }

  std::string fichier;
  const char* nom;
  std::ifstream flux;
  std::vector<char> tampon;
  const char* debut = nullptr;
  const char* fin = nullptr;
  bool finFichier = false;
};

constexpr std::int32_t nonEnvoyee = -99;

} // namespace

void ModeleCellules::repriseDepuisFichiers()
{
  const int rang = contexteParallele->donneRang();
  if (repriseFichiers.empty())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleCellules %s : reprise demandee (action 3) sans bloc Data.Reprise\n",
                         nom.c_str());
  Partitionnement* partitionnement = donnePartitionnement();
  MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  auto parametre = [&](std::size_t i) -> Champ_Par* {
    Champ_Par* c = i < nomsChampsParametres.size() ? donneChampParametre(nomsChampsParametres[i].c_str()) : nullptr;
    if (!c)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules %s : champ parametre %zu absent pour la reprise\n",
                           nom.c_str(), i);
    return c;
  };
  if (!m || champsSolutions.size() < 3 || !champsSolutions[2])
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules %s : maillage ou champ d'etat absent pour la reprise\n",
                         nom.c_str());

  // 1. Only the master writes the shared log.
  std::ofstream journalMaitre;
  std::ostream journalMuet(nullptr);
  if (estProcesseurMaitre()) journalMaitre.open("log-cellules.txt", std::ios::app);
  std::ostream& journal = estProcesseurMaitre() ? static_cast<std::ostream&>(journalMaitre) : journalMuet;

  // 2.
  creeChampsAuxiliaires();
  for (CA::Structure* st : structures) {
    st->recreeObjetsLocaux(m->donneDimension());
    if (dGm)
      st->marqueElements(parametre(4), parametre(2));
    else if (levelSet)
      st->marqueZonePateuse3(parametre(4), parametre(12), parametre(2));
    else
      st->marqueZonePateuse(parametre(4), parametre(2));
  }
  calculeZones();

  // 3.
  std::cout << rang << "> Allocation..." << std::endl;
  GestionCellulesProfile& grille = *gestionCellules;
  grille.setMaillage(m);
  grille.enthalpie = enthalpie;
  grille.facteurElongation = facteurElongation;
  const bool boiteDonnee = boiteGlobaleDonnee(m->donneDimension());
  grille.initialise(pasCellule, coeffTailleVecteur, boiteDonnee ? indicesBoiteGlobale.data() : nullptr);
  grille.alloueProfil(zoneComplete, true);
  grille.lireSitesGermination(valeursGermes, grainsConnus, journal, enthalpie, facteurElongation);
  // The cells of the elements the structures hold, as at a first step; the
  // zone flags are the release field here.
  std::vector<Domaine*> pieces;
  for (const std::unique_ptr<Domaine>& p : domainesSortie) {
    p->initialise(gestionCellules.get(), pasCellule);
    pieces.push_back(p.get());
  }
  grille.transfereCellules(structures, grainsConnus, sitesGermination, pieces, zoneComplete, zoneLiquide, parametre(2));

  // 4.
  std::cout << rang << "> Lecture cellules..." << std::endl;
  for (std::size_t i = 0; i < repriseFichiers.size(); ++i) lisEntreeReprise(i, champsSolutions[2]);
  termineReprise();
}

void ModeleCellules::termineReprise()
{
  char* fin = nullptr;
  const std::string& compteur = repriseCompteurs.empty() ? std::string() : repriseCompteurs[0];
  const long c = std::strtol(compteur.c_str(), &fin, 10);
  if (compteur.empty() || *fin != '\0' || c < 0 || c >= INT_MAX)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules %s : Compteur \"%s\" de Data.Reprise[0] invalide\n",
                         nom.c_str(), compteur.c_str());
  nbResolutions = numeroIncrement = numeroSortie = static_cast<int>(c) + 1;
  // The next grain number must be the same on every process and above
  // every grain read back anywhere.
  int suivant = grainsConnus.empty() ? 0 : grainsConnus.rbegin()->first + 1;
  MPI_Allreduce(MPI_IN_PLACE, &suivant, 1, MPI_INT, MPI_MAX, contexteParallele->donneCommunicateur());
  prochainNumeroGrain = suivant;
}

void ModeleCellules::lisEntreeReprise(std::size_t i, Champ_Par* etat)
{
  GestionCellulesProfile& grille = *gestionCellules;
  MaillageT* m = grille.donneMaillage();
  MPI_Comm comm = contexteParallele->donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs();
  const int r = contexteParallele->donneRang();
  const int d = grille.donneDimension();
  const int nbS = m->donneNbSommets();
  const int nbElements = m->nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  const std::uint32_t nbCellulesGrille = grille.donneDeplacements()[d];
  const std::string sortie = i < repriseSorties.size() ? repriseSorties[i] : std::string();
  const std::string compteur = i < repriseCompteurs.size() ? repriseCompteurs[i] : std::string();
  auto nomPiece = [&](int p) {
    return repriseFichiers[i] + "-" + std::to_string(p) + "_" + sortie + "_" + compteur + ".vtu";
  };
  if (allocationAuto && (!zoneLiquide || champsParametres.size() < 3 || !champsParametres[2]))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules %s : zones absentes pour la reprise\n", nom.c_str());

  // 5. The master counts the pieces.
  int j = 0;
  if (estProcesseurMaitre())
    while (std::ifstream(nomPiece(j)).good()) ++j;
  MPI_Bcast(&j, 1, MPI_INT, contexteParallele->donneRacine(), comm);
  if (j == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur: le(s) fichier(s) %s n'existe(nt) pas!\n",
                         repriseFichiers[i].c_str());

  // 6. Every process reads pieces r, P + r, 2P + r ...
  const int k = (j + P - 1) / P;
  std::unique_ptr<Simplex> simplexe(Simplex::creeSimplex(d, nbS));
  std::unique_ptr<ListeIndices> sommets(m->creeNumerosLocaux(KvPartitionnement::NOEUDS));
  std::vector<double> coordonnees(static_cast<std::size_t>(nbS) + 1);
  double lambda[4], x[3];
  for (int l = 0; l < k; ++l) {
    PieceReprise piece;
    const int p = P * l + r;
    piece.nom = p < j ? nomPiece(p) : std::string();
    // 7.
    std::string erreur = p < j ? scannePiece(piece, allocationAuto) : std::string();
    ErreurFataleCollective(erreur);
    const long long n = piece.nbCellules;

    // Per other process: the cells it claimed from this one (with whether
    // it keeps them), and the cells this one claimed from it.
    std::vector<std::vector<std::pair<std::uint32_t, bool>>> aEnvoyer(static_cast<std::size_t>(P));
    std::vector<std::vector<std::pair<std::uint32_t, int>>> aRecevoir(static_cast<std::size_t>(P));

    // Per cell of the piece, its place in the list of cells this process
    // could not place (-1: placed here); per such cell, the process that
    // keeps it (-1: none) and its place in that process's list.
    std::vector<int> nonPlacee(static_cast<std::size_t>(n), -1);
    std::vector<int> gardienne, positionGardienne;

    // 8. Placement.
    if (allocationAuto) {
      m->creeLocalisation("Logarithmique", "Boite", "Volume", d == 3 ? 1024 : 256, 0.001);
      lot::Localisation* localisation = m->donneLocalisation();
      std::unique_ptr<Champ_Par> activable(
          creeChamp_ParVide(etat->getPartitionnement(), "P1_Scalaire_Par", "Activable", 1, 0));
      activable->initialise(0.0);
      std::vector<int> elementsPlaces;
      std::vector<std::uint32_t> nonPlacees;
      auto place = [&](int q) {
        m->numerosLocaux(KvPartitionnement::NOEUDS, q, sommets.get());
        for (int v = 0; v < nbS; ++v) *activable->getAdresseValeur((*sommets)[v], 0) = 1.0;
        elementsPlaces.push_back(q);
      };
      auto localise = [&](const double* c) {
        double critere = 0.0;
        const int q = localisation ? localisation->Localise(c, &critere, coordonnees.data(), 0) : -1;
        return q < nbElements ? q : -1;
      };
      if (n > 0) {
        LecteurTableau elements(piece, Element, "Element"), structuresLues(piece, Structure, "Structure"),
            numeros(piece, Numero, "Numero");
        for (long long c = 0; c < n && erreur.empty(); ++c) {
          int e = 0, s = 0;
          long long N = 0;
          if (!elements.lit(&e, 1, erreur) || !structuresLues.lit(&s, 1, erreur) || !numeros.lit(&N, 1, erreur)) break;
          if (N < 0 || N >= nbCellulesGrille || s < 0 || s >= S) {
            erreur = "Erreur : fichier " + piece.nom + " : cellule " + std::to_string(N) + " de structure " +
                     std::to_string(s) + " hors de la grille ou des structures\n";
            break;
          }
          const std::uint32_t numero = static_cast<std::uint32_t>(N);
          grille.centreCellule(numero, x);
          int q = -1;
          if (e >= 0 && e < nbElements) {
            m->remplitSimplex(e, simplexe.get());
            lot::coordonneesBarycentriques(*simplexe, x, lambda);
            bool dedans = true;
            for (int v = 0; v <= d; ++v) dedans = dedans && lambda[v] >= 0.0;
            if (dedans) q = e;
          }
          if (q < 0) q = localise(x);
          if (q >= 0) {
            place(q);
          } else {
            nonPlacee[c] = static_cast<int>(nonPlacees.size());
            nonPlacees.push_back(numero);
          }
        }
      }
      ErreurFataleCollective(erreur);

      // 8.3 Offers.
      std::vector<int> nbOffres(static_cast<std::size_t>(P), static_cast<int>(nonPlacees.size())), nbRecues;
      nbOffres[r] = 0;
      std::vector<char> offres;
      for (int q = 0; q < P; ++q)
        if (q != r)
          offres.insert(offres.end(), reinterpret_cast<const char*>(nonPlacees.data()),
                        reinterpret_cast<const char*>(nonPlacees.data() + nonPlacees.size()));
      std::vector<int> nbOctets(nbOffres);
      for (int& o : nbOctets) o *= 4;
      std::vector<char> recues;
      std::vector<int> nbOctetsRecus;
      echangeOctets(nbOctets, offres, nbOctetsRecus, recues, "reprise des cellules");
      std::vector<char> reponses;
      std::vector<int> nbReponses(static_cast<std::size_t>(P));
      std::size_t lu = 0;
      for (int q = 0; q < P; ++q) {
        nbReponses[q] = nbOctetsRecus[q] / 4;
        for (int c = 0; c < nbReponses[q]; ++c, lu += 4) {
          std::uint32_t N = 0;
          std::memcpy(&N, recues.data() + lu, 4);
          int e = -1;
          if (q != r && N < nbCellulesGrille && grille.estCelluleValide(N)) {
            grille.centreCellule(N, x);
            e = localise(x);
          }
          reponses.push_back(e >= 0 ? 1 : 0);
          if (e < 0) continue;
          aRecevoir[q].emplace_back(N, e);
          place(e);
        }
      }
      std::vector<int> nbReponsesRecues;
      std::vector<char> reponsesRecues;
      echangeOctets(nbReponses, reponses, nbReponsesRecues, reponsesRecues, "reprise des cellules");
      // A cell claimed by several processes goes to the lowest of them; the
      // others are told it is not sent.
      gardienne.assign(nonPlacees.size(), -1);
      positionGardienne.assign(nonPlacees.size(), -1);
      lu = 0;
      for (int q = 0; q < P; ++q) {
        if (nbReponsesRecues[q] != 0 && nbReponsesRecues[q] != static_cast<int>(nonPlacees.size()))
          ErreurFatale("Erreur : reprise des cellules : %d reponses du processus %d pour %zu cellules offertes\n",
                       nbReponsesRecues[q], q, nonPlacees.size());
        for (int c = 0; c < nbReponsesRecues[q]; ++c, ++lu) {
          if (!reponsesRecues[lu]) continue;
          const bool garde = gardienne[c] < 0;
          if (garde) {
            gardienne[c] = q;
            positionGardienne[c] = static_cast<int>(aEnvoyer[q].size());
          }
          aEnvoyer[q].emplace_back(nonPlacees[c], garde);
        }
      }

      // 8.4
      activable->combineRecouvrement(nuv::Maximise<double>());
      activable->miseAJourRecouvrement();
      std::vector<int> aActiver;
      for (int e = 0; e < nbElements; ++e) {
        if (etat->getValeur(e, 0) != 0.0) continue;
        m->numerosLocaux(KvPartitionnement::NOEUDS, e, sommets.get());
        for (int v = 0; v < nbS; ++v)
          if (activable->getValeur((*sommets)[v], 0) == 1.0) {
            aActiver.push_back(e);
            break;
          }
      }
      grille.activeNouveauxElements(aActiver, etat, zoneLiquide, champsParametres[2]);
      for (int e : elementsPlaces) *etat->getAdresseValeur(e, 0) = 2.0;
      etat->miseAJourRecouvrement();
      m->detruitLocalisation();
    }

    // 10. The cells. A cell offered to other processes is theirs, even when
    // a record of it exists here.
    std::vector<std::vector<std::int32_t>> types(static_cast<std::size_t>(P));
    for (int q = 0; q < P; ++q) types[q].assign(aEnvoyer[q].size(), nonEnvoyee);
    std::vector<std::vector<DonneesCellulaire*>> donneesEnvoyees(static_cast<std::size_t>(P));
    std::vector<DonneesCellulaire*> aDetruire;
    if (n > 0) {
      LecteurTableau typeaa(piece, Typeaa, "Typeaa"), numeros(piece, Numero, "Numero"), grains(piece, Grain, "Grain"),
          orientations(piece, Orientation, "Orientation"), structuresLues(piece, Structure, "Structure"),
          centres(piece, Centre, "Centre"), rayons(piece, Rayons, "Rayons"), fractions(piece, Fraction, "FractionEnveloppe"),
          aires(piece, Aires, "Aires");
      float angles[3] = {0.0f, 0.0f, 0.0f};
      double centre[3], demiDiagonales[6], fraction = 0.0, mesures[2];
      for (long long c = 0; c < n && erreur.empty(); ++c) {
        int t = 0, g = 0, s = 0;
        long long N = 0;
        if (!typeaa.lit(&t, 1, erreur) || !numeros.lit(&N, 1, erreur) || !grains.lit(&g, 1, erreur) ||
            !orientations.lit(angles, 2 * d - 3, erreur) || !structuresLues.lit(&s, 1, erreur) ||
            !centres.lit(centre, d, erreur) || !rayons.lit(demiDiagonales, 2 * d, erreur) ||
            !fractions.lit(&fraction, 1, erreur) || !aires.lit(mesures, 2, erreur))
          break;
        if (N < 0 || N >= nbCellulesGrille || s < 0 || s >= S) {
          erreur = "Erreur : fichier " + piece.nom + " : cellule " + std::to_string(N) + " de structure " +
                   std::to_string(s) + " hors de la grille ou des structures\n";
          break;
        }
        if (t != CodeCellule::octaedre && t != CodeCellule::grain && t != CodeCellule::eutectique) {
          erreur = std::to_string(r) + "> Erreur: ne peut charger une cellule de type " + std::to_string(t) +
                   " depuis un VTU.\n";
          break;
        }
        const std::uint32_t numero = static_cast<std::uint32_t>(N);
        const int u = nonPlacee[c];
        EntreeCellule* e = u < 0 ? grille.trouveCellule(numero) : grille.fin();
        const bool locale = e != grille.fin();
        const int q = u >= 0 ? gardienne[u] : -1;
        if (!locale && q < 0) continue;

        DCGrain* grain = nullptr;
        auto connu = locale ? grainsConnus.find(g) : grainsConnus.end();
        if (connu != grainsConnus.end() && (grain = dynamic_cast<DCGrain*>(connu->second))) {
          ++*grain->nombreCellules(0);
        } else {
          grain = new DCGrain(g, s, d, angles, enthalpie, facteurElongation);
          *grain->nombreCellules(0) = 1;
          if (locale) grainsConnus[g] = grain;
        }
        DonneesCellulaire* donnees = grain;
        if (t != CodeCellule::grain) {
          DCOctaedre* o = t == CodeCellule::eutectique
                              ? new DCEutectique(grain, demiDiagonales, centre, 0.0, mesures[0], mesures[1])
                              : new DCOctaedre(grain, demiDiagonales, centre, 0.0, mesures[0], mesures[1]);
          // A grain made for another process goes with its envelope.
          if (!locale) o->prendGrain();
          donnees = o;
        }
        if (locale) {
          if (e->donnees) e->donnees->libere();
          e->donnees = donnees;
          continue;
        }
        types[q][positionGardienne[u]] = donnees->donneType();
        donneesEnvoyees[q].push_back(donnees);
        aDetruire.push_back(donnees);
      }
    }
    ErreurFataleCollective(erreur);

    // 11. The type codes, then a fresh data object per cell kept here.
    std::vector<int> nbTypes(static_cast<std::size_t>(P));
    std::vector<char> octetsTypes;
    for (int q = 0; q < P; ++q) {
      nbTypes[q] = static_cast<int>(4 * types[q].size());
      octetsTypes.insert(octetsTypes.end(), reinterpret_cast<const char*>(types[q].data()),
                         reinterpret_cast<const char*>(types[q].data() + types[q].size()));
    }
    std::vector<int> nbTypesRecus;
    std::vector<char> typesRecus;
    echangeOctets(nbTypes, octetsTypes, nbTypesRecus, typesRecus, "reprise des cellules");
    std::vector<std::uint32_t> recuesIci;
    std::size_t lu = 0;
    for (int q = 0; q < P; ++q) {
      if (nbTypesRecus[q] != static_cast<int>(4 * aRecevoir[q].size()))
        ErreurFatale("Erreur : reprise des cellules : %d octets de types du processus %d pour %zu cellules\n",
                     nbTypesRecus[q], q, aRecevoir[q].size());
      for (const auto& [N, e] : aRecevoir[q]) {
        std::int32_t t = 0;
        std::memcpy(&t, typesRecus.data() + lu, 4);
        lu += 4;
        if (t == nonEnvoyee) continue;
        EntreeCellule* record = grille.trouveEntree(N);
        if (record == grille.fin())
          ErreurFatale("%d> Echec reprise 2, cell %u ext provenant du proc %d e=%d\n", r, N, q, e);
        DonneesCellulaire* nouvelle = creeDonneesRecues(t, false);
        if (!nouvelle) ErreurFatale("%d> Erreur: switch CAFE_1 indefini. t=%d\n", r, t);
        if (record->donnees) record->donnees->libere();
        *record = {e, nouvelle};
        recuesIci.push_back(N);
      }
    }

    // 12. The data.
    std::vector<int> nbDonnees(static_cast<std::size_t>(P), 0);
    long long total = 0;
    for (int q = 0; q < P; ++q) {
      long long octetsQ = 0;
      for (DonneesCellulaire* dc : donneesEnvoyees[q]) octetsQ += dc->SizePack();
      if (octetsQ > INT_MAX)
        ErreurFatale("Erreur : reprise des cellules : plus de %d octets pour le processus %d\n", INT_MAX, q);
      nbDonnees[q] = static_cast<int>(octetsQ);
      total += octetsQ;
    }
    std::vector<char> octets = tamponOctets(total);
    char* ecrit = octets.data();
    for (int q = 0; q < P; ++q)
      for (DonneesCellulaire* dc : donneesEnvoyees[q]) {
        dc->Pack(ecrit);
        ecrit += dc->SizePack();
      }
    std::vector<int> nbDonneesRecues;
    std::vector<char> donneesRecues;
    echangeOctets(nbDonnees, octets, nbDonneesRecues, donneesRecues, "reprise des cellules");
    const char* position = donneesRecues.data();
    const char* fin = donneesRecues.data() + donneesRecues.size();
    for (std::uint32_t N : recuesIci) {
      EntreeCellule* record = grille.trouveEntree(N);
      DonneesCellulaire* donnees = record->donnees->Unpack(position, fin);
      position += donnees->SizePack();
      if (position > fin) ErreurFatale("Erreur : reprise des cellules : donnees recues tronquees\n");
      record->donnees = fusionneGrainsRecus(donnees, false);
      // The bytes carry no cell count: the grain counts this cell here, as
      // it counts the cells read on this process.
      int* nombre = record->donnees->nombreCellules(0);
      if (nombre) ++*nombre;
    }
    if (position != fin)
      ErreurFatale("Erreur : reprise des cellules : %lld octets recus non lus\n",
                   static_cast<long long>(fin - position));

    // 13.
    for (DonneesCellulaire* dc : aDetruire) dc->detruit();
  }
}
