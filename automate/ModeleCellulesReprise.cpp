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
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

// The arrays of a cell piece that the restart reads; the first nine are
// required in a piece that holds cells.
enum Tableau { Typeaa, Numero, Grain, Orientation, Structure, Centre, Rayons, Fraction, Aires, Element, nbTableaux };
// Their names in a piece (the fraction's name also has other spellings).
const std::array<const char*, nbTableaux> nomsTableaux = {"Typeaa",  "Numero",  "Grain",
                                                          "Orientation", "Structure", "Centre",
                                                          "Rayons",  "FractionEnveloppe", "Aires",
                                                          "Element"};

// The array a "Name" of the piece stands for, nbTableaux for none.
int tableauNomme(const std::string& nom)
{
  for (int a = 0; a < nbTableaux; ++a)
    if (a != Fraction && nom == nomsTableaux[a]) return a;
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

// One piece of a restart entry: its whole text, where each array's values
// start in it (0 when absent, -1 after a last line with no end) and the
// number of cells.
struct PieceReprise {
  std::string nom;
  bool ouverte = false;
  long long nbCellules = 0;
  std::unique_ptr<char[]> texte;
  long long taille = 0;
  std::array<long long, nbTableaux> positions{};
  // The field data of the restart: where the values of the given-back
  // cells and of the fired germs start (0 when absent) and their counts.
  long long positionRendues = 0, nbRendues = 0, positionTires = 0, nbTires = 0;
};

// Reads the piece whole, then its layout from the lines opening a tag; a
// message when it cannot be used.
std::string scannePiece(PieceReprise& piece, bool avecElement)
{
  std::ifstream f(piece.nom, std::ios::binary);
  if (!f) return "";
  piece.ouverte = true;
  f.seekg(0, std::ios::end);
  const std::streamoff taille = f.tellg();
  f.seekg(0, std::ios::beg);
  if (taille > 0) {
    piece.texte.reset(new char[static_cast<std::size_t>(taille)]);
    f.read(piece.texte.get(), static_cast<std::streamsize>(taille));
    piece.taille = static_cast<long long>(f.gcount());
  }
  const char* const debut = piece.texte.get();
  const char* const fin = debut + piece.taille;
  std::string ligne, valeur;
  bool donneesCellules = false, donneesChamp = false;
  // Value lines hold no tag: only the lines whose first character but
  // blanks is a '<' are looked at, found from their '<'.
  for (const char* l = debut; l < fin;) {
    const char* chevron = static_cast<const char*>(std::memchr(l, '<', static_cast<std::size_t>(fin - l)));
    if (!chevron) break;
    const char* debutLigne = chevron;
    while (debutLigne > l && debutLigne[-1] != '\n') --debutLigne;
    bool ouvreBalise = true;
    for (const char* c = debutLigne; c < chevron && ouvreBalise; ++c) ouvreBalise = *c == ' ' || *c == '\t' || *c == '\r';
    const char* finLigne = static_cast<const char*>(std::memchr(chevron, '\n', static_cast<std::size_t>(fin - chevron)));
    const bool terminee = finLigne != nullptr;
    if (!terminee) finLigne = fin;
    const char* const suivante = terminee ? finLigne + 1 : fin;
    l = suivante;
    if (!ouvreBalise) continue;
    ligne.assign(debutLigne, finLigne);
    if (ligne.find("NumberOfCells") != std::string::npos && valeurEntreGuillemets(ligne, "NumberOfCells", valeur)) {
      char* finNombre = nullptr;
      const long long n = std::strtoll(valeur.c_str(), &finNombre, 10);
      // Each cell holds at least one value of every array, two bytes each.
      if (valeur.empty() || *finNombre != '\0' || n < 0 || n > taille / 2)
        return "Erreur : fichier " + piece.nom + " : nombre de cellules \"" + valeur + "\" invalide\n";
      piece.nbCellules = n;
      if (n == 0) return "";
      continue;
    }
    if (ligne.find("CellData") != std::string::npos) {
      donneesCellules = true;
      continue;
    }
    if (ligne.find("FieldData") != std::string::npos) {
      donneesChamp = ligne.find("</FieldData") == std::string::npos;
      continue;
    }
    if (donneesChamp && valeurEntreGuillemets(ligne, "Name", valeur) &&
        (valeur == "CellulesRendues" || valeur == "GermesTires")) {
      std::string nombre;
      char* finNombre = nullptr;
      const long long n =
          valeurEntreGuillemets(ligne, "NumberOfTuples", nombre) ? std::strtoll(nombre.c_str(), &finNombre, 10) : -1;
      if (nombre.empty() || !finNombre || *finNombre != '\0' || n < 0 || n > taille / 2)
        return "Erreur : fichier " + piece.nom + " : nombre de valeurs \"" + nombre + "\" du tableau " + valeur +
               " invalide\n";
      const long long position = terminee ? suivante - debut : -1;
      if (valeur == "CellulesRendues") {
        piece.positionRendues = position;
        piece.nbRendues = n;
      } else {
        piece.positionTires = position;
        piece.nbTires = n;
      }
      continue;
    }
    if (!donneesCellules || !valeurEntreGuillemets(ligne, "Name", valeur)) continue;
    const int a = tableauNomme(valeur);
    if (a == nbTableaux) continue;
    if (ligne.find("\"binary\"") != std::string::npos)
      return "Erreur : fichier " + piece.nom + " : tableau " + valeur +
             " en binaire, la reprise ne lit que les fichiers ASCII\n";
    // The values start on the next line; a tag on a last line without end
    // has none.
    piece.positions[a] = terminee ? suivante - debut : -1;
  }
  if (piece.nbCellules == 0) return "";
  // The piece and the arrays it lacks are named after the general lines.
  std::string absents;
  for (int a = 0; a < Element; ++a)
    if (piece.positions[a] <= 0) absents += (absents.empty() ? "" : ", ") + std::string(nomsTableaux[a]);
  if (!absents.empty())
    return "Erreur: il manque des champs dans le fichier vtu!\nChamps necessaires: Typeaa, Numero, Grain, "
           "Orientation, Structure, Centre, FractionEnveloppe, Data\nErreur : fichier " +
           piece.nom + " : tableau(x) absent(s) : " + absents + "\n";
  if (avecElement && piece.positions[Element] <= 0)
    return "Erreur: il manque le champ Element dans le fichier vtu!\nErreur : fichier " + piece.nom +
           " : tableau(x) absent(s) : Element\n";
  return "";
}

// The values of one array, read in turn from the piece's text: every array
// is read in one pass while the cells are taken one after the other. A value
// is a whole blank-delimited word; a word that is not a number of the
// array's kind (the closing tag of a short array, say) stops the reading.
class LecteurTableau {
public:
  LecteurTableau(const PieceReprise& piece, int tableau)
    : LecteurTableau(piece, piece.positions[tableau], nomsTableaux[static_cast<std::size_t>(tableau)])
  {
  }
  LecteurTableau(const PieceReprise& piece, long long debut, const char* nom)
    : fichier(piece.nom), nom(nom), position(piece.texte.get() + debut), fin(piece.texte.get() + piece.taille)
  {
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
  template <class T>
  bool suivant(T& valeur)
  {
    while (position < fin && blanc(*position)) ++position;
    const char* premier = position != fin && *position == '+' ? position + 1 : position;
    // The common forms are read in the one pass that finds the word's end.
    const char* apres = premier;
    if (valeurDirecte(apres, valeur) && (apres == fin || blanc(*apres))) {
      position = apres;
      return true;
    }
    const char* mot = premier;
    while (mot < fin && !blanc(*mot)) ++mot;
    const auto [p, ec] = std::from_chars(premier, mot, valeur);
    if (ec != std::errc() || p != mot) return false;
    position = mot;
    return true;
  }

  bool chiffre(const char* c) const { return c < fin && *c >= '0' && *c <= '9'; }

  // An integer of at most 18 digits (no overflow), an optional '-' first.
  template <class T>
  std::enable_if_t<std::is_integral_v<T>, bool> valeurDirecte(const char*& c, T& valeur) const
  {
    const bool negatif = c < fin && *c == '-';
    if (negatif) ++c;
    if (!chiffre(c)) return false;
    std::int64_t v = 0;
    int chiffres = 0;
    for (; chiffre(c); ++c) {
      if (++chiffres > 18) return false;
      v = 10 * v + (*c - '0');
    }
    if (negatif) v = -v;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    valeur = static_cast<T>(v);
    return true;
  }

  // A decimal [-]digits[.digits][(e|E)[+|-]digits] whose value is one
  // multiplication or division of two exact reals away: a significand of at
  // most 2^53 (2^24 for a float) and a power of ten of at most 10^22 (10^10).
  // That one operation rounds as std::from_chars does, to the same bits.
  template <class T>
  std::enable_if_t<std::is_floating_point_v<T>, bool> valeurDirecte(const char*& c, T& valeur) const
  {
    static constexpr T puissances[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr bool simple = std::is_same_v<T, float>;
    constexpr std::uint64_t significandMax = std::uint64_t(1) << (simple ? 24 : 53);
    constexpr int exposantMax = simple ? 10 : 22;
    const bool negatif = c < fin && *c == '-';
    if (negatif) ++c;
    std::uint64_t m = 0;
    int chiffres = 0, exposant = 0;
    bool unChiffre = false;
    for (; chiffre(c); ++c) {
      unChiffre = true;
      if (m == 0 && *c == '0') continue;
      if (++chiffres > 19) return false;
      m = 10 * m + static_cast<std::uint64_t>(*c - '0');
    }
    if (c < fin && *c == '.')
      for (++c; chiffre(c); ++c) {
        unChiffre = true;
        --exposant;
        if (m == 0 && *c == '0') continue;
        if (++chiffres > 19) return false;
        m = 10 * m + static_cast<std::uint64_t>(*c - '0');
      }
    if (!unChiffre) return false;
    if (c < fin && (*c == 'e' || *c == 'E')) {
      ++c;
      const bool exposantNegatif = c < fin && *c == '-';
      if (c < fin && (*c == '-' || *c == '+')) ++c;
      if (!chiffre(c)) return false;
      int e = 0;
      for (; chiffre(c); ++c)
        if (e < 10000) e = 10 * e + (*c - '0');
      exposant += exposantNegatif ? -e : e;
    }
    if (m == 0) {
      valeur = negatif ? -T(0) : T(0);
      return true;
    }
    if (m > significandMax || exposant < -exposantMax || exposant > exposantMax) return false;
    const T v = exposant < 0 ? static_cast<T>(m) / puissances[-exposant] : static_cast<T>(m) * puissances[exposant];
    valeur = negatif ? -v : v;
    return true;
  }

  const std::string& fichier;
  const char* nom;
  const char* position;
  const char* fin;
};

// The restart's point locator: a tree of the own elements' boxes, each
// widened by this fraction of its sides.
constexpr double toleranceLocalisation = 0.001;

// The boxes of the processes' own elements, each widened by ten times the
// locator's tolerance of its sides: a process can place no point outside
// its box, since its locator only tries the elements whose widened box holds
// the point. A grid of about P bins over them lists in each
// bin the boxes that meet it, so that the processes that may place a point
// are found among the few of its bin.
class BoitesProcessus {
public:
  // Collective.
  BoitesProcessus(MaillageT& m, Simplex& simplexe, MPI_Comm comm, int P) : d(m.donneDimension())
  {
    double locale[6];
    for (int k = 0; k < d; ++k) {
      locale[k] = DBL_MAX;
      locale[d + k] = -DBL_MAX;
    }
    double bas[3], haut[3];
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      m.remplitSimplex(e, &simplexe);
      simplexe.boiteEnglobante(bas, haut);
      for (int k = 0; k < d; ++k) {
        locale[k] = std::min(locale[k], bas[k]);
        locale[d + k] = std::max(locale[d + k], haut[k]);
      }
    }
    for (int k = 0; k < d; ++k) {
      if (locale[k] > locale[d + k]) continue;
      const double marge = 10.0 * toleranceLocalisation * (locale[d + k] - locale[k]) +
                           1e-12 * (std::fabs(locale[k]) + std::fabs(locale[d + k]));
      locale[k] -= marge;
      locale[d + k] += marge;
    }
    boites.resize(static_cast<std::size_t>(2 * d) * P);
    MPI_Allgather(locale, 2 * d, MPI_DOUBLE, boites.data(), 2 * d, MPI_DOUBLE, comm);

    // The bins cover the union of the boxes that hold something.
    for (int k = 0; k < d; ++k) {
      origine[k] = DBL_MAX;
      double fin = -DBL_MAX;
      for (int q = 0; q < P; ++q)
        if (!vide(q)) {
          origine[k] = std::min(origine[k], boite(q)[k]);
          fin = std::max(fin, boite(q)[d + k]);
        }
      nb[k] = std::max(1, static_cast<int>(std::ceil(std::pow(static_cast<double>(P), 1.0 / d))));
      pas[k] = fin > origine[k] ? (fin - origine[k]) / nb[k] : 1.0;
    }
    int total = 1;
    for (int k = 0; k < d; ++k) total *= nb[k];
    debuts.assign(static_cast<std::size_t>(total) + 1, 0);
    for (int passe = 0; passe < 2; ++passe) {
      std::vector<int> places(debuts.begin(), debuts.end() - 1);
      for (int q = 0; q < P; ++q) {
        if (vide(q)) continue;
        int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int k = 0; k < d; ++k) {
          lo[k] = bac(boite(q)[k], k);
          hi[k] = bac(boite(q)[d + k], k);
        }
        for (int z = lo[2]; z <= hi[2]; ++z)
          for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
              const int b = x + nb[0] * (y + nb[1] * z);
              if (passe == 0)
                ++debuts[b + 1];
              else
                processus[places[b]++] = q;
            }
      }
      if (passe == 0) {
        for (int b = 0; b < total; ++b) debuts[b + 1] += debuts[b];
        processus.resize(static_cast<std::size_t>(debuts[total]));
      }
    }
  }

  bool contient(int q, const double* x) const
  {
    const double* c = boite(q);
    for (int k = 0; k < d; ++k)
      if (!(x[k] >= c[k] && x[k] <= c[d + k])) return false;
    return true;
  }
  // f(q) for each process q, in rank order, whose box holds x.
  template <class F>
  void pourChaque(const double* x, F f) const
  {
    int b = 0, facteur = 1;
    for (int k = 0; k < d; ++k) {
      // Below every box (or not a number): nobody; past them, the last bin.
      if (!(x[k] >= origine[k])) return;
      b += facteur * bac(x[k], k);
      facteur *= nb[k];
    }
    for (int i = debuts[b]; i < debuts[b + 1]; ++i)
      if (contient(processus[i], x)) f(processus[i]);
  }

private:
  const double* boite(int q) const { return &boites[static_cast<std::size_t>(2 * d) * q]; }
  bool vide(int q) const { return boite(q)[0] > boite(q)[d]; }
  int bac(double v, int k) const
  {
    const double i = std::floor((v - origine[k]) / pas[k]);
    return i < 0.0 ? 0 : i >= nb[k] ? nb[k] - 1 : static_cast<int>(i);
  }

  int d;
  std::vector<double> boites; // per process: the d lower bounds, then the d upper ones
  double origine[3] = {0.0, 0.0, 0.0}, pas[3] = {1.0, 1.0, 1.0};
  int nb[3] = {1, 1, 1};
  std::vector<int> debuts, processus; // bin b lists processus[debuts[b] .. debuts[b + 1])
};

constexpr std::int32_t nonEnvoyee = -99;

// The cells that the piece's cell arrays hold as given back by solid
// elements (flagged in its field data): they are not put back in the grid,
// their given-back record counts them.
std::string cellulesStockeesDe(const PieceReprise& piece, int d, std::unordered_set<std::uint32_t>& stockees)
{
  stockees.clear();
  std::string erreur;
  if (piece.nbRendues == 0) return erreur;
  if (piece.positionRendues <= 0) return "Erreur : fichier " + piece.nom + " : donnees de reprise tronquees\n";
  LecteurTableau rendues(piece, piece.positionRendues, "CellulesRendues");
  float angles[3];
  for (long long c = 0; c < piece.nbRendues; ++c) {
    long long N = 0;
    int grain = 0, structure = 0, ecrite = 0;
    if (!rendues.lit(&N, 1, erreur) || !rendues.lit(&grain, 1, erreur) || !rendues.lit(&structure, 1, erreur) ||
        !rendues.lit(&ecrite, 1, erreur) || !rendues.lit(angles, 2 * d - 3, erreur))
      break;
    if (ecrite != 0 && N >= 0 && N <= UINT32_MAX) stockees.insert(static_cast<std::uint32_t>(N));
  }
  return erreur;
}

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
  if (estProcesseurMaitre()) {
    errno = 0;
    journalMaitre.open("log-cellules.txt", std::ios::app);
    if (!journalMaitre.is_open()) {
      const int raison = errno;
      Avertissement("Attention : impossible d'ecrire le fichier %s\n", "log-cellules.txt");
      ecritureImpossible("log-cellules.txt", raison);
    }
  }
  std::ostream& journal = estProcesseurMaitre() ? static_cast<std::ostream&>(journalMaitre) : journalMuet;

  // 2. The grid first: the given-back cells are placed by their centres,
  // and the elements they fill must be solid before the zones are marked,
  // so that no site there is armed and no liquid fills them.
  creeChampsAuxiliaires();
  {
    GestionCellulesProfile& grille = *gestionCellules;
    grille.setMaillage(m);
    grille.enthalpie = enthalpie;
    grille.facteurElongation = facteurElongation;
    const bool boiteDonnee = boiteGlobaleDonnee(m->donneDimension());
    grille.initialise(pasCellule, coeffTailleVecteur, boiteDonnee ? indicesBoiteGlobale.data() : nullptr);
  }
  lisEtatsReprise();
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
  // These sites are armed as the run had them at the pieces' output, before
  // the germs that fired there are taken back out: no event of the run.
  grille.germesArmes.clear();
  desarmeGermesTires();

  // 4.
  std::cout << rang << "> Lecture cellules..." << std::endl;
  for (std::size_t i = 0; i < repriseFichiers.size(); ++i) lisEntreeReprise(i, champsSolutions[2]);
  termineReprise();
  // The structures' fields as the step that wrote the pieces left them: the
  // next step marks its zones from them (elements that turned fully solid
  // then give their cells back at once).
  if (!enthalpie && conversionMicroPas == 0 && !dGm && champsSolutions.size() > 1 && champsSolutions[1])
    projetteCellules(false);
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
  // The cells are new, those next to other processes included: the next
  // step builds its halo lists again, as after a repartitioning.
  listesHaloAReconstruire = true;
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
  // A cell this process cannot place is offered to the processes that may.
  std::unique_ptr<BoitesProcessus> boitesProcessus;
  if (allocationAuto) boitesProcessus = std::make_unique<BoitesProcessus>(*m, *simplexe, comm, P);
  auto octetsPour = [&](std::size_t nb, int q) {
    if (nb > static_cast<std::size_t>(INT_MAX))
      ErreurFatale("Erreur : reprise des cellules : plus de %d octets pour le processus %d\n", INT_MAX, q);
    return static_cast<int>(nb);
  };
  // The cells of the pieces read here that no process keeps: their element
  // is in no process's part, or out of the structures' zones. A restart
  // without them would not go on as the run.
  long long nonGardees = 0;
  for (int l = 0; l < k; ++l) {
    PieceReprise piece;
    const int p = P * l + r;
    piece.nom = p < j ? nomPiece(p) : std::string();
    // 7.
    std::string erreur = p < j ? scannePiece(piece, allocationAuto) : std::string();
    std::unordered_set<std::uint32_t> stockees;
    if (erreur.empty()) erreur = cellulesStockeesDe(piece, d, stockees);
    ErreurFataleCollective(erreur);
    const long long n = piece.nbCellules;
    // Per cell of the piece, whether it is a given-back cell (not read).
    std::vector<char> rendue(static_cast<std::size_t>(n), 0);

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
      m->creeLocalisation("Logarithmique", "Boite", "Volume", d == 3 ? 1024 : 256, toleranceLocalisation);
      lot::Localisation* localisation = m->donneLocalisation();
      std::unique_ptr<Champ_Par> activable(
          creeChamp_ParVide(etat->getPartitionnement(), "P1_Scalaire_Par", "Activable", 1, 0));
      activable->initialise(0.0);
      std::vector<int> elementsPlaces;
      std::vector<char> place(static_cast<std::size_t>(nbElements), 0);
      std::vector<std::uint32_t> nonPlacees;
      // An element's nodes are marked once, however many cells it takes.
      auto placeDans = [&](int q) {
        if (place[q]) return;
        place[q] = 1;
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
        LecteurTableau elements(piece, Element), structuresLues(piece, Structure),
            numeros(piece, Numero);
        // The cells of an element follow each other: its simplex is filled
        // once for them.
        int rempli = -1;
        for (long long c = 0; c < n && erreur.empty(); ++c) {
          int e = 0, s = 0;
          long long N = 0;
          if (!elements.lit(&e, 1, erreur) || !structuresLues.lit(&s, 1, erreur) || !numeros.lit(&N, 1, erreur)) break;
          if (N >= 0 && N <= UINT32_MAX && stockees.count(static_cast<std::uint32_t>(N))) {
            rendue[c] = 1;
            continue;
          }
          if (N < 0 || N >= nbCellulesGrille || s < 0 || s >= S) {
            erreur = "Erreur : fichier " + piece.nom + " : cellule " + std::to_string(N) + " de structure " +
                     std::to_string(s) + " hors de la grille ou des structures\n";
            break;
          }
          const std::uint32_t numero = static_cast<std::uint32_t>(N);
          grille.centreCellule(numero, x);
          int q = -1;
          if (e >= 0 && e < nbElements) {
            if (rempli != e) {
              m->remplitSimplex(e, simplexe.get());
              rempli = e;
            }
            lot::coordonneesBarycentriques(*simplexe, x, lambda);
            if (GestionCellules::centreDansElement(m, e, *simplexe, lambda)) q = e;
          }
          // Outside its box no element of this process holds the cell. A
          // centre on a face between elements goes to the one of them that
          // the tie rule names, maybe on another process.
          if (q < 0 && boitesProcessus->contient(r, x)) q = localise(x);
          if (q >= 0) {
            q = GestionCellules::elementDuCentre(m, q, *simplexe, x, lambda);
            rempli = -1;
          }
          if (q >= 0) {
            placeDans(q);
          } else {
            nonPlacee[c] = static_cast<int>(nonPlacees.size());
            nonPlacees.push_back(numero);
          }
        }
      }
      ErreurFataleCollective(erreur);

      // 8.3 Offers, to the processes whose part may hold the cell.
      std::vector<std::vector<int>> offertes(static_cast<std::size_t>(P));
      for (std::size_t c = 0; c < nonPlacees.size(); ++c) {
        grille.centreCellule(nonPlacees[c], x);
        boitesProcessus->pourChaque(x, [&](int q) {
          if (q != r) offertes[q].push_back(static_cast<int>(c));
        });
      }
      std::vector<int> nbOctets(static_cast<std::size_t>(P));
      std::size_t totalOffres = 0;
      for (int q = 0; q < P; ++q) {
        nbOctets[q] = octetsPour(4 * offertes[q].size(), q);
        totalOffres += offertes[q].size();
      }
      std::vector<char> offres = tamponOctets(static_cast<long long>(4 * totalOffres));
      char* ecrit = offres.data();
      for (int q = 0; q < P; ++q)
        for (int c : offertes[q]) {
          std::memcpy(ecrit, &nonPlacees[c], 4);
          ecrit += 4;
        }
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
            if (e >= 0) e = GestionCellules::elementDuCentre(m, e, *simplexe, x, lambda);
          }
          reponses.push_back(e >= 0 ? 1 : 0);
          if (e < 0) continue;
          aRecevoir[q].emplace_back(N, e);
          placeDans(e);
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
        if (nbReponsesRecues[q] != static_cast<int>(offertes[q].size()))
          ErreurFatale("Erreur : reprise des cellules : %d reponses du processus %d pour %zu cellules offertes\n",
                       nbReponsesRecues[q], q, offertes[q].size());
        for (int c : offertes[q]) {
          if (!reponsesRecues[lu++]) continue;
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
        // An element that every structure has completed gave its cells
        // back: no liquid fills it again (as in a step).
        bool complet = S > 0;
        for (CA::Structure* st : structures) complet = complet && st->donneChampZoneCellules()->getValeur(e, 0) == 1.0;
        if (complet) continue;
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
    // a record of it exists here. The data of a cell another process keeps
    // is packed for it at once.
    std::vector<std::vector<std::int32_t>> types(static_cast<std::size_t>(P));
    for (int q = 0; q < P; ++q) types[q].assign(aEnvoyer[q].size(), nonEnvoyee);
    // Room for the cells each process keeps, at the size of an envelope.
    std::vector<std::vector<char>> donneesPour(static_cast<std::size_t>(P));
    for (int q = 0; q < P; ++q) {
      std::size_t gardees = 0;
      for (const auto& envoi : aEnvoyer[q]) gardees += envoi.second;
      donneesPour[q].reserve(gardees * static_cast<std::size_t>(16 + 4 * (2 * d - 3) + 8 * (3 * d + 4)));
    }
    if (n > 0) {
      LecteurTableau typeaa(piece, Typeaa), numeros(piece, Numero), grains(piece, Grain),
          orientations(piece, Orientation), structuresLues(piece, Structure),
          centres(piece, Centre), rayons(piece, Rayons), fractions(piece, Fraction),
          aires(piece, Aires);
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
        // The run numbers its next grains after the largest one read back.
        if (g == INT_MAX) {
          erreur = "Erreur : fichier " + piece.nom + " : cellule " + std::to_string(N) + " du grain " + std::to_string(g) +
                   ", aucun numero de grain ne le suit\n";
          break;
        }
        if (t != CodeCellule::octaedre && t != CodeCellule::grain && t != CodeCellule::eutectique) {
          erreur = std::to_string(r) + "> Erreur: ne peut charger une cellule de type " + std::to_string(t) +
                   " depuis un VTU.\n";
          break;
        }
        const std::uint32_t numero = static_cast<std::uint32_t>(N);
        if (rendue[c] || stockees.count(numero)) continue;
        const int u = nonPlacee[c];
        EntreeCellule* e = u < 0 ? grille.trouveCellule(numero) : grille.fin();
        const bool locale = e != grille.fin();
        const int q = u >= 0 ? gardienne[u] : -1;
        if (!locale && q < 0) {
          ++nonGardees;
          continue;
        }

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
        std::vector<char>& octets = donneesPour[q];
        const std::size_t debut = octets.size();
        octets.resize(debut + static_cast<std::size_t>(donnees->SizePack()));
        donnees->Pack(octets.data() + debut);
        donnees->detruit();
      }
    }
    ErreurFataleCollective(erreur);

    // 11. The type codes, then the cells kept here take the received cells'
    // records. Envelopes and grain cells get their data from its bytes
    // (12); the other kinds get a fresh data object here.
    std::vector<int> nbTypes(static_cast<std::size_t>(P));
    std::vector<char> octetsTypes;
    for (int q = 0; q < P; ++q) {
      nbTypes[q] = octetsPour(4 * types[q].size(), q);
      octetsTypes.insert(octetsTypes.end(), reinterpret_cast<const char*>(types[q].data()),
                         reinterpret_cast<const char*>(types[q].data() + types[q].size()));
    }
    std::vector<int> nbTypesRecus;
    std::vector<char> typesRecus;
    echangeOctets(nbTypes, octetsTypes, nbTypesRecus, typesRecus, "reprise des cellules");
    std::vector<std::pair<std::uint32_t, std::int32_t>> recuesIci;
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
        const bool surGrainConnu = t == CodeCellule::octaedre || t == CodeCellule::eutectique || t == CodeCellule::grain;
        DonneesCellulaire* nouvelle = surGrainConnu ? nullptr : creeDonneesRecues(t, false);
        if (!surGrainConnu && !nouvelle) ErreurFatale("%d> Erreur: switch CAFE_1 indefini. t=%d\n", r, t);
        if (record->donnees) record->donnees->libere();
        *record = {e, nouvelle};
        recuesIci.emplace_back(N, t);
      }
    }

    // 12. The data.
    std::vector<int> nbDonnees(static_cast<std::size_t>(P), 0);
    long long total = 0;
    for (int q = 0; q < P; ++q) {
      nbDonnees[q] = octetsPour(donneesPour[q].size(), q);
      total += nbDonnees[q];
    }
    std::vector<char> octets = tamponOctets(total);
    char* ecrit = octets.data();
    for (int q = 0; q < P; ++q) {
      if (!donneesPour[q].empty()) std::memcpy(ecrit, donneesPour[q].data(), donneesPour[q].size());
      ecrit += donneesPour[q].size();
      std::vector<char>().swap(donneesPour[q]);
    }
    std::vector<int> nbDonneesRecues;
    std::vector<char> octetsRecus;
    echangeOctets(nbDonnees, octets, nbDonneesRecues, octetsRecus, "reprise des cellules");
    const char* position = octetsRecus.data();
    const char* fin = octetsRecus.data() + octetsRecus.size();
    DCGrain grainLu;
    for (const auto& [N, t] : recuesIci) {
      EntreeCellule* record = grille.trouveEntree(N);
      DonneesCellulaire* donnees = nullptr;
      int taille = 0;
      if (record->donnees) {
        donnees = record->donnees->Unpack(position, fin);
        taille = donnees->SizePack();
        donnees = fusionneGrainsRecus(donnees, false);
      } else {
        donnees = donneesRecues(t, position, fin, grainLu, taille);
      }
      if (taille > fin - position) ErreurFatale("Erreur : reprise des cellules : donnees recues tronquees\n");
      position += taille;
      record->donnees = donnees;
      // The bytes carry no cell count: the grain counts this cell here, as
      // it counts the cells read on this process.
      int* nombre = record->donnees->nombreCellules(0);
      if (nombre) ++*nombre;
    }
    if (position != fin)
      ErreurFatale("Erreur : reprise des cellules : %lld octets recus non lus\n",
                   static_cast<long long>(fin - position));
  }
  MPI_Allreduce(MPI_IN_PLACE, &nonGardees, 1, MPI_LONG_LONG, MPI_SUM, comm);
  if (nonGardees > 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleCellules %s : %lld cellule(s) des pieces de reprise '%s' dans aucun element "
                         "du maillage ou des zones : la reprise les perdrait\n",
                         nom.c_str(), nonGardees, repriseFichiers[i].c_str());
}

namespace {

// A record of the restart's field data on its way to the process that
// holds its cell: a given-back cell (grain, structure, angles) or a fired
// germ (structure, threshold).
struct EnregistrementEtat {
  std::int32_t genre = 0; // 0 given-back cell, 1 fired germ
  std::uint32_t cellule = 0;
  std::int32_t grain = -1;
  std::int32_t structure = -1;
  float angles[3] = {0.0f, 0.0f, 0.0f};
  double seuil = 0.0;
};
constexpr std::size_t tailleEnregistrementEtat = 4 * 4 + 3 * 4 + 8;

void emballe(const EnregistrementEtat& e, std::vector<char>& octets)
{
  const std::size_t debut = octets.size();
  octets.resize(debut + tailleEnregistrementEtat);
  char* o = octets.data() + debut;
  std::memcpy(o, &e.genre, 4);
  std::memcpy(o + 4, &e.cellule, 4);
  std::memcpy(o + 8, &e.grain, 4);
  std::memcpy(o + 12, &e.structure, 4);
  std::memcpy(o + 16, e.angles, 12);
  std::memcpy(o + 28, &e.seuil, 8);
}

EnregistrementEtat deballe(const char* o)
{
  EnregistrementEtat e;
  std::memcpy(&e.genre, o, 4);
  std::memcpy(&e.cellule, o + 4, 4);
  std::memcpy(&e.grain, o + 8, 4);
  std::memcpy(&e.structure, o + 12, 4);
  std::memcpy(e.angles, o + 16, 12);
  std::memcpy(&e.seuil, o + 28, 8);
  return e;
}

} // namespace

void ModeleCellules::lisEtatsReprise()
{
  GestionCellulesProfile& grille = *gestionCellules;
  MaillageT* m = grille.donneMaillage();
  MPI_Comm comm = contexteParallele->donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs();
  const int r = contexteParallele->donneRang();
  const int d = grille.donneDimension();
  const int a = 2 * d - 3;
  const int nbS = m->donneNbSommets();
  const int nbElements = m->nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  const std::uint32_t nbCellulesGrille = grille.donneDeplacements()[d];
  const double h = pasCellule;
  elementsRendus.assign(static_cast<std::size_t>(nbElements) * std::max(S, 1), 0);
  std::unique_ptr<Simplex> simplexe(Simplex::creeSimplex(d, nbS));
  std::unique_ptr<ListeIndices> sommets(m->creeNumerosLocaux(KvPartitionnement::NOEUDS));
  std::vector<double> coordonnees(static_cast<std::size_t>(nbS) + 1);
  double lambda[4], x[3];
  BoitesProcessus boitesProcessus(*m, *simplexe, comm, P);
  m->creeLocalisation("Logarithmique", "Boite", "Volume", d == 3 ? 1024 : 256, toleranceLocalisation);
  lot::Localisation* localisation = m->donneLocalisation();
  // The element of this process that holds the cell, -1 when none does.
  auto elementPropre = [&](std::uint32_t N) {
    grille.centreCellule(N, x);
    if (!boitesProcessus.contient(r, x) || !localisation) return -1;
    double critere = 0.0;
    const int q = localisation->Localise(x, &critere, coordonnees.data(), 0);
    if (q < 0 || q >= nbElements) return -1;
    return GestionCellules::elementDuCentre(m, q, *simplexe, x, lambda);
  };
  // Per kind (given-back cell, fired germ): the records this process read
  // less those it took. Summed over the processes, the records of cells in
  // no element of this mesh, which no process takes.
  long long nonPris[2] = {0, 0};
  auto prend = [&](const EnregistrementEtat& e, int q) {
    --nonPris[e.genre];
    if (e.genre == 1) {
      germesTires.push_back({e.cellule, e.structure, e.seuil});
      return;
    }
    GestionCellules::CelluleRendue rendue;
    rendue.cellule = e.cellule;
    rendue.grain = e.grain;
    rendue.structure = e.structure;
    rendue.element = q;
    std::copy(e.angles, e.angles + 3, rendue.angles);
    grille.ajouteCelluleRendue(rendue);
    if (e.structure >= 0) elementsRendus[static_cast<std::size_t>(q) * S + e.structure] = 1;
    if (e.grain < 0) return;
    // The grain counts its given-back cells, as it did in the run.
    DCGrain* grain = nullptr;
    auto connu = grainsConnus.find(e.grain);
    if (connu != grainsConnus.end() && (grain = dynamic_cast<DCGrain*>(connu->second))) {
      ++*grain->nombreCellules(0);
    } else if (connu == grainsConnus.end()) {
      grain = new DCGrain(e.grain, std::max(e.structure, 0), d, e.angles, enthalpie, facteurElongation);
      *grain->nombreCellules(0) = 1;
      grainsConnus[e.grain] = grain;
    }
    if (double* boite = grain ? grain->etendue(0) : nullptr) {
      grille.centreCellule(e.cellule, x);
      for (int k = 0; k < d; ++k) {
        boite[2 * k] = std::min(boite[2 * k], x[k] - h / 2);
        boite[2 * k + 1] = std::max(boite[2 * k + 1], x[k] + h / 2);
      }
    }
  };

  for (std::size_t i = 0; i < repriseFichiers.size(); ++i) {
    const std::string sortie = i < repriseSorties.size() ? repriseSorties[i] : std::string();
    const std::string compteur = i < repriseCompteurs.size() ? repriseCompteurs[i] : std::string();
    auto nomPiece = [&](int p) {
      return repriseFichiers[i] + "-" + std::to_string(p) + "_" + sortie + "_" + compteur + ".vtu";
    };
    int j = 0;
    if (estProcesseurMaitre())
      while (std::ifstream(nomPiece(j)).good()) ++j;
    MPI_Bcast(&j, 1, MPI_INT, contexteParallele->donneRacine(), comm);
    // No piece: the reading of the cells says so.
    const int k = (j + P - 1) / P;
    for (int l = 0; l < k; ++l) {
      PieceReprise piece;
      const int p = P * l + r;
      piece.nom = p < j ? nomPiece(p) : std::string();
      std::string erreur = p < j ? scannePiece(piece, false) : std::string();
      // The records of this piece that another process may hold, per
      // process whose box holds their cell.
      std::vector<std::vector<char>> pour(static_cast<std::size_t>(P));
      auto route = [&](const EnregistrementEtat& e) {
        ++nonPris[e.genre];
        const int q = elementPropre(e.cellule);
        if (q >= 0) {
          prend(e, q);
          return;
        }
        std::vector<char> octets;
        emballe(e, octets);
        boitesProcessus.pourChaque(x, [&](int autre) {
          if (autre != r) pour[autre].insert(pour[autre].end(), octets.begin(), octets.end());
        });
      };
      auto verifie = [&](long long N, int structure, int grain) {
        if (N < 0 || N >= nbCellulesGrille || structure < -1 || structure >= S || grain == INT_MAX)
          erreur = "Erreur : fichier " + piece.nom + " : cellule " + std::to_string(N) + " de structure " +
                   std::to_string(structure) + " hors de la grille ou des structures\n";
        return erreur.empty();
      };
      if (erreur.empty() && ((piece.nbRendues > 0 && piece.positionRendues <= 0) ||
                             (piece.nbTires > 0 && piece.positionTires <= 0)))
        erreur = "Erreur : fichier " + piece.nom + " : donnees de reprise tronquees\n";
      if (erreur.empty() && piece.nbRendues > 0) {
        LecteurTableau rendues(piece, piece.positionRendues, "CellulesRendues");
        for (long long c = 0; c < piece.nbRendues && erreur.empty(); ++c) {
          long long N = 0;
          EnregistrementEtat e;
          int ecrite = 0;
          if (!rendues.lit(&N, 1, erreur) || !rendues.lit(&e.grain, 1, erreur) ||
              !rendues.lit(&e.structure, 1, erreur) || !rendues.lit(&ecrite, 1, erreur) ||
              !rendues.lit(e.angles, a, erreur) || !verifie(N, e.structure, e.grain))
            break;
          e.cellule = static_cast<std::uint32_t>(N);
          route(e);
        }
      }
      if (erreur.empty() && piece.nbTires > 0) {
        LecteurTableau tires(piece, piece.positionTires, "GermesTires");
        for (long long c = 0; c < piece.nbTires && erreur.empty(); ++c) {
          long long N = 0;
          EnregistrementEtat e;
          e.genre = 1;
          if (!tires.lit(&N, 1, erreur) || !tires.lit(&e.structure, 1, erreur) || !tires.lit(&e.seuil, 1, erreur) ||
              !verifie(N, e.structure, 0))
            break;
          e.cellule = static_cast<std::uint32_t>(N);
          route(e);
        }
      }
      ErreurFataleCollective(erreur);
      std::vector<int> nbOctets(static_cast<std::size_t>(P));
      std::vector<char> envoi;
      for (int q = 0; q < P; ++q) {
        if (pour[q].size() > static_cast<std::size_t>(INT_MAX))
          ErreurFatale("Erreur : reprise des cellules : plus de %d octets pour le processus %d\n", INT_MAX, q);
        nbOctets[q] = static_cast<int>(pour[q].size());
        envoi.insert(envoi.end(), pour[q].begin(), pour[q].end());
        std::vector<char>().swap(pour[q]);
      }
      std::vector<int> nbRecus;
      std::vector<char> recus;
      echangeOctets(nbOctets, envoi, nbRecus, recus, "reprise des cellules rendues");
      if (recus.size() % tailleEnregistrementEtat != 0)
        ErreurFatale("Erreur : reprise des cellules : %zu octets de cellules rendues recus\n", recus.size());
      // Of the processes offered a record, the one whose element holds its
      // cell takes it.
      for (std::size_t o = 0; o < recus.size(); o += tailleEnregistrementEtat) {
        const EnregistrementEtat e = deballe(recus.data() + o);
        if (e.cellule >= nbCellulesGrille || e.structure < -1 || e.structure >= S)
          ErreurFatale("Erreur : reprise des cellules : cellule rendue %u invalide recue\n", e.cellule);
        const int q = elementPropre(e.cellule);
        if (q >= 0) prend(e, q);
      }
    }
  }
  m->detruitLocalisation();
  MPI_Allreduce(MPI_IN_PLACE, nonPris, 2, MPI_LONG_LONG, MPI_SUM, comm);
  // A given-back cell counts in its grain and keeps its element solid: one
  // lost would change the grains' volumes. A fired germ only disarms the
  // site of its cell, and no site waits in a cell that no element holds.
  if (nonPris[0] > 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleCellules %s : %lld cellule(s) rendue(s) des pieces de reprise dans aucun "
                         "element du maillage : la reprise ne peut les compter dans leurs grains\n",
                         nom.c_str(), nonPris[0]);
  if (nonPris[1] > 0 && estProcesseurMaitre())
    Avertissement("Attention : ModeleCellules %s : %lld germe(s) tire(s) des pieces de reprise dans aucun element "
                  "du maillage, ignore(s) : aucun site n'y est arme\n",
                  nom.c_str(), nonPris[1]);

  // The nodes of the given-back elements are solid for their structure, as
  // the run left them: the zones keep those elements out of the automaton.
  for (int s = 0; s < S; ++s) {
    const std::vector<Champ_Par*>& champs = structures[s]->champsSolutions();
    Champ_Par* fraction = champs.empty() ? nullptr : champs[0];
    if (!fraction) continue;
    bool rendu = false;
    for (int e = 0; e < nbElements; ++e) {
      if (!elementsRendus[static_cast<std::size_t>(e) * S + s]) continue;
      rendu = true;
      m->numerosLocaux(KvPartitionnement::NOEUDS, e, sommets.get());
      for (int v = 0; v < nbS; ++v) *fraction->getAdresseValeur((*sommets)[v], 0) = 1.0;
    }
    int quelque = rendu ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &quelque, 1, MPI_INT, MPI_MAX, comm);
    if (!quelque) continue;
    fraction->combineRecouvrement(nuv::Maximise<double>());
    fraction->miseAJourRecouvrement();
  }
}

void ModeleCellules::desarmeGermesTires()
{
  for (const GermeTire& t : germesTires) {
    if (!t.tire) continue;
    auto site = sitesGermination.find(t.cellule);
    if (site == sitesGermination.end()) continue;
    auto& germes = site->second.germes;
    for (auto g = germes.begin(); g != germes.end(); ++g) {
      if (!g->second || g->first != t.seuil || g->second->donneStructureId(0) != t.structure) continue;
      g->second->detruit();
      germes.erase(g);
      break;
    }
    if (germes.empty()) sitesGermination.erase(site);
  }
}
