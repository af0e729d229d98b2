#include "maillage/LectureMaillageTexte.h"

#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lines before the stream's position: a mesh given inline in a data file
// starts part way down that file, and messages count lines of the file.
int lignesAvant(std::istream& flux)
{
  const std::streampos ici = flux ? flux.tellg() : std::streampos(-1);
  return ici > 0 ? ligneALaPosition(flux, ici) - 1 : 0;
}

} // namespace

LectureMaillageTexte::LectureMaillageTexte(std::istream& flux, std::string nomDonne) : nom(std::move(nomDonne))
{
  premiereLigne = 1 + lignesAvant(flux);
  const bool auDebut = flux && flux.tellg() == std::streampos(0);
  const long long restants = flux ? octetsRestants(flux) : 0;
  if (restants >= 0) {
    texte.resize(static_cast<std::size_t>(restants));
    if (restants > 0) flux.read(texte.data(), restants);
    texte.resize(static_cast<std::size_t>(flux.gcount() > 0 ? flux.gcount() : 0));
  } else {
    // A stream that cannot tell its size is read to its end.
    std::ostringstream tout;
    tout << flux.rdbuf();
    texte = tout.str();
  }
  position = texte.data();
  fin = texte.data() + texte.size();
  // An editor may put a UTF-8 byte-order mark at the top of the file; the
  // data-file reader passes over it, and so does this one. A mesh given
  // inline starts inside its data file, past any mark.
  static const char marque[] = "\xEF\xBB\xBF";
  if (auDebut && texte.compare(0, 3, marque) == 0) position += 3;
}

int LectureMaillageTexte::ligneFichier(const char* p) const
{
  return premiereLigne + static_cast<int>(std::count(texte.data(), p, '\n'));
}

void LectureMaillageTexte::sauteBlancs()
{
  while (position < fin && (*position == ' ' || *position == '\n' || *position == '\t' || *position == '\r' ||
                            *position == '\v' || *position == '\f'))
    ++position;
}

// As formatted stream input: blanks skipped, an optional leading '+', and
// the number ends at the first character that cannot continue it.
bool LectureMaillageTexte::litEntier(int& valeur)
{
  sauteBlancs();
  const char* debut = position;
  if (debut < fin && *debut == '+') ++debut;
  // Node numbers are the bulk of a mesh file: up to nine digits, which no
  // int overflows, are read here; a sign, a longer number or no digit at
  // all goes to from_chars, which checks the range.
  int chiffres = 0, v = 0;
  const char* q = debut;
  for (; q < fin && chiffres < 9 && *q >= '0' && *q <= '9'; ++q, ++chiffres) v = 10 * v + (*q - '0');
  if (chiffres > 0 && (q == fin || *q < '0' || *q > '9')) {
    valeur = v;
    position = q;
  } else {
    const std::from_chars_result r = std::from_chars(debut, fin, valeur);
    if (r.ec != std::errc()) return false;
    position = r.ptr;
  }
  // A number that is exactly an integer, however written (7.0, 1e1), is
  // that integer.
  if (position < fin && (*position == '.' || *position == 'e' || *position == 'E')) {
    double x = 0.0;
    const std::from_chars_result r = std::from_chars(debut, fin, x);
    if (r.ec == std::errc() && std::isfinite(x) && x == std::floor(x) && x >= INT_MIN && x <= INT_MAX) {
      valeur = static_cast<int>(x);
      position = r.ptr;
    }
  }
  refuseMotColle(debut, "un entier est attendu");
  return true;
}

// A number is read whole: one that its word goes on after ("12x", "1.5" where
// a node number is read) stops the read, naming the line and the word.
void LectureMaillageTexte::refuseMotColle(const char* debut, const char* attendu) const
{
  if (position == fin) return;
  const char c = *position;
  if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '}') return;
  const char* finMot = position;
  while (finMot < fin && !std::isspace(static_cast<unsigned char>(*finMot)) && *finMot != '}') ++finMot;
  const std::string mot(debut, finMot);
  ErreurFatale("Erreur : fichier de maillage %s : ligne %d, '%s' : %s\n", nom.c_str(), ligneFichier(debut),
               mot.c_str(), attendu);
}

bool LectureMaillageTexte::litReel(double& valeur)
{
  sauteBlancs();
  const char* debut = position;
  if (debut < fin && *debut == '+') ++debut;
  const std::from_chars_result r = std::from_chars(debut, fin, valeur);
  if (r.ec != std::errc() || !std::isfinite(valeur)) return false;
  position = r.ptr;
  refuseMotColle(debut, "un nombre est attendu");
  return true;
}

void LectureMaillageTexte::litEnTete()
{
  const char* n = nom.c_str();
  sauteBlancs();
  const char* debutEnTete = position;
  if (!litEntier(nbNoeuds) || !litEntier(dimension) || !litEntier(nbLignes) || !litEntier(nbColonnes))
    ErreurFatale("Erreur : fichier de maillage %s : en-tete illisible (nombre de noeuds, dimension, "
                 "nombre de lignes et sommets par ligne attendus)\n", n);
  if (nbNoeuds < 0 || nbNoeuds >= INT_MAX)
    ErreurFatale("Erreur : fichier de maillage %s : nombre de noeuds %d impossible\n", n, nbNoeuds);
  if (dimension < 1 || dimension > 3)
    ErreurFatale("Erreur : fichier de maillage %s : dimension %d impossible (1, 2 ou 3)\n", n, dimension);
  if (nbLignes < 0) ErreurFatale("Erreur : fichier de maillage %s : nombre de lignes %d impossible\n", n, nbLignes);
  if (nbColonnes < 2 || nbColonnes > 4)
    ErreurFatale("Erreur : fichier de maillage %s : %d sommets par ligne impossible (2, 3 ou 4)\n", n, nbColonnes);
  // Segments, triangles and tetrahedra in their own space, segments in the
  // plane and triangles in space; nothing else has an element geometry.
  if (nbColonnes > dimension + 1 || (dimension == 3 && nbColonnes == 2))
    ErreurFatale("Erreur : fichier de maillage %s : %d sommets par ligne en dimension %d ne forment aucun "
                 "element\n", n, nbColonnes, dimension);
  // Slots (row x vertex) are numbered with int.
  if (static_cast<long long>(nbLignes) * nbColonnes > INT_MAX)
    ErreurFatale("Erreur : fichier de maillage %s : nombre de lignes %d trop grand\n", n, nbLignes);
  // Every number takes at least one character and one separator: counts that
  // the rest of the input cannot hold are refused before anything is
  // allocated.
  const long long nbNombres =
    static_cast<long long>(nbNoeuds) * dimension + static_cast<long long>(nbLignes) * nbColonnes;
  const long long restants = fin - position;
  if (2 * nbNombres > restants + 1)
    ErreurFatale("Erreur : fichier de maillage %s : tronque, %d noeuds et %d lignes annonces mais "
                 "seulement %lld octets de donnees\n", n, nbNoeuds, nbLignes, restants);
  // A header that promises more nodes or rows than follow would read the
  // first rows as coordinates and stop later on a row that is sound, and one
  // that promises fewer would drop the rows after the last it announces (or
  // read rows as coordinates): the numbers are counted first, up to the end
  // of the input or a closing brace (the end of a mesh given inline in a
  // data file, or of a block of a container). A word that is no number
  // among the announced ones is a fault of its own, named by the reader with
  // its line; one after them ends the count.
  const long long presents = compteNombresTexte(position, fin, nbNombres);
  if (presents >= 0 && presents < nbNombres)
    ErreurFatale("Erreur : fichier de maillage %s : tronque, %d noeuds et %d lignes annonces par l'en-tete "
                 "(ligne %d : %d %d %d %d), soit %lld nombres, mais seulement %lld nombres dans le fichier\n", n,
                 nbNoeuds, nbLignes, ligneFichier(debutEnTete), nbNoeuds, dimension, nbLignes, nbColonnes,
                 nbNombres, presents);
  if (presents > nbNombres)
    ErreurFatale("Erreur : fichier de maillage %s : %d noeuds et %d lignes annonces par l'en-tete (ligne %d : %d "
                 "%d %d %d), soit %lld nombres, mais %lld nombres dans le fichier : des nombres suivent la derniere "
                 "ligne annoncee\n", n, nbNoeuds, nbLignes, ligneFichier(debutEnTete), nbNoeuds, dimension,
                 nbLignes, nbColonnes, nbNombres, presents);
}

long long compteNombresTexte(const char* p, const char* fin, long long attendus)
{
  if (p >= fin) return 0;
  // A closing brace ends the count, and a word runs into it: the words are
  // those before the first brace, which the scan below no longer looks for.
  const void* accolade = std::memchr(p, '}', static_cast<std::size_t>(fin - p));
  const char* const limite = accolade ? static_cast<const char*>(accolade) : fin;
  auto blanc = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  auto commenceNombre = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
  long long compte = 0;
  bool dansMot = false;  // the byte before p ends a word already counted
#if defined(__SSE2__)
  // The count is the header check's second scan of the whole text: sixteen
  // bytes at a time, a word starting at each byte that is no blank after
  // one that is.
  const __m128i espace = _mm_set1_epi8(' '), avantTab = _mm_set1_epi8('\t' - 1), apresCr = _mm_set1_epi8('\r' + 1);
  const __m128i avantZero = _mm_set1_epi8('0' - 1), apresNeuf = _mm_set1_epi8('9' + 1);
  const __m128i plus = _mm_set1_epi8('+'), moins = _mm_set1_epi8('-'), point = _mm_set1_epi8('.');
  for (; limite - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes from 128 up are negative, neither blanks nor
    // digits.
    const __m128i blancs =
      _mm_or_si128(_mm_cmpeq_epi8(v, espace), _mm_and_si128(_mm_cmpgt_epi8(v, avantTab), _mm_cmplt_epi8(v, apresCr)));
    const __m128i chiffres = _mm_and_si128(_mm_cmpgt_epi8(v, avantZero), _mm_cmplt_epi8(v, apresNeuf));
    const __m128i nombres = _mm_or_si128(_mm_or_si128(chiffres, _mm_cmpeq_epi8(v, plus)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, moins), _mm_cmpeq_epi8(v, point)));
    const unsigned mots = ~static_cast<unsigned>(_mm_movemask_epi8(blancs)) & 0xFFFFu;
    const unsigned debuts = mots & ~((mots << 1) | (dansMot ? 1u : 0u)) & 0xFFFFu;
    const unsigned autres = debuts & ~static_cast<unsigned>(_mm_movemask_epi8(nombres));
    if (autres) {
      // The words before the first that is no number.
      compte += __builtin_popcount(debuts & ((autres & (0u - autres)) - 1u));
      return compte < attendus ? -1 : compte;
    }
    compte += __builtin_popcount(debuts);
    dansMot = (mots >> 15) & 1u;
  }
#endif
  for (; p < limite; ++p) {
    const bool mot = !blanc(*p);
    if (mot && !dansMot) {
      if (!commenceNombre(*p)) return compte < attendus ? -1 : compte;
      ++compte;
    }
    dansMot = mot;
  }
  return compte;
}

void LectureMaillageTexte::litCoordonnees(double* x)
{
  coordonnees = x;
  for (int i = 1; i <= nbNoeuds; ++i)
    for (int d = 0; d < dimension; ++d)
      if (!litReel(*x++))
        ErreurFatale("Erreur : fichier de maillage %s : ligne %d, coordonnees du noeud %d illisibles ou fichier "
                     "tronque\n", nom.c_str(), ligneFichier(position), i);
}

void LectureMaillageTexte::litLigne(int /*e*/, int* ligne)
{
  const char* n = nom.c_str();
  sauteBlancs();
  const char* debut = position;
  for (int k = 0; k < nbColonnes; ++k)
    if (!litEntier(ligne[k]))
      ErreurFatale("Erreur : fichier de maillage %s : ligne %d illisible ou fichier tronque\n", n,
                   ligneFichier(debut));
  for (int k = 0; k < nbColonnes; ++k) {
    const int plancher = (k == nbColonnes - 1) ? 0 : 1;
    if (ligne[k] < plancher || ligne[k] > nbNoeuds)
      ErreurFatale("Erreur : fichier de maillage %s : ligne %d, numero de noeud %d hors de %d..%d\n", n,
                   ligneFichier(debut), ligne[k], plancher, nbNoeuds);
  }
  // A node twice in a row leaves it without a shape (and without faces).
  for (int k = 1; k < nbColonnes; ++k)
    for (int l = 0; l < k; ++l)
      if (ligne[k] == ligne[l])
        ErreurFatale("Erreur : fichier de maillage %s : ligne %d, le noeud %d y figure deux fois\n", n,
                     ligneFichier(debut), ligne[k]);
  // Boundary faces follow every volume element.
  const bool face = ligne[nbColonnes - 1] == 0;
  if (faceVue && !face)
    ErreurFatale("Erreur : fichier de maillage %s : la ligne %d est un element apres les faces frontiere\n", n,
                 ligneFichier(debut));
  faceVue = faceVue || face;
  if (!face) {
    if (utilise.empty()) utilise.assign(static_cast<std::size_t>(nbNoeuds) + 1, 0);
    for (int k = 0; k < nbColonnes; ++k) utilise[static_cast<std::size_t>(ligne[k])] = 1;
  }
  if (!face && coordonnees) verifieElement(ligne, debut);
}

namespace {

// The bits of a coordinate, -0 taken as 0, mixed into h.
std::uint64_t melange(std::uint64_t h, double x)
{
  x += 0.0;
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  h ^= b + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdULL;
}

// Every bit of h into the low ones the table keeps. The coordinates of a
// grid's or a mesher's nodes (binary fractions i / 2^k, short decimals) end
// in long runs of zero bits, and the low bits of melange's products depend
// only on those: without this the slots of a regular grid fall in a few long
// runs and the probing grows with the square of the nodes.
std::uint64_t brasse(std::uint64_t h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

} // namespace

void LectureMaillageTexte::verifieNoeuds()
{
  const char* n = nom.c_str();
  if (utilise.empty()) utilise.assign(static_cast<std::size_t>(nbNoeuds) + 1, 0);
  int premierIsole = 0, nbIsoles = 0;
  for (int i = 1; i <= nbNoeuds; ++i)
    if (!utilise[static_cast<std::size_t>(i)]) {
      if (nbIsoles++ == 0) premierIsole = i;
    }
  if (nbIsoles > 0)
    ErreurFatale("Erreur : fichier de maillage %s : le noeud %d n'appartient a aucun element (%d noeud(s) "
                 "isole(s)) : retirez-le du fichier ou ajoutez ses elements\n", n, premierIsole, nbIsoles);
  if (!coordonnees || nbNoeuds < 2) return;
  // Open addressing over node numbers (0: empty), at most half full.
  std::size_t taille = 2;
  while (taille < 2 * static_cast<std::size_t>(nbNoeuds)) taille *= 2;
  std::vector<int> table(taille, 0);
  auto point = [&](int i) { return coordonnees + static_cast<std::ptrdiff_t>(i - 1) * dimension; };
  int nbDoubles = 0, premier = 0, second = 0;
  for (int i = 1; i <= nbNoeuds; ++i) {
    const double* x = point(i);
    std::uint64_t h = 0;
    for (int d = 0; d < dimension; ++d) h = melange(h, x[d]);
    for (std::size_t k = brasse(h) & (taille - 1);; k = (k + 1) & (taille - 1)) {
      const int j = table[k];
      if (j == 0) {
        table[k] = i;
        break;
      }
      if (std::equal(x, x + dimension, point(j))) {
        if (nbDoubles++ == 0) {
          premier = j;
          second = i;
        }
        break;
      }
    }
  }
  if (nbDoubles > 0 && estProcesseurMaitre())
    Avertissement("Attention : fichier de maillage %s : %d noeud(s) aux coordonnees d'un autre (le premier : "
                  "noeuds %d et %d) : les elements qui les portent ne sont pas relies\n", n, nbDoubles, premier,
                  second);
}

namespace {

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

Point3 moins(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 vectoriel(const Point3& a, const Point3& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double scalaire(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Far below any element a mesher makes, far above the rounding of the
// determinant (a few units in the last place of h^d).
constexpr double mesureRelativeMinimale = 1e-12;

} // namespace

int etatElement(const double* const* sommets, int nbSommets, int dimension)
{
  Point3 p[4];
  for (int k = 0; k < nbSommets; ++k) {
    const double* c = sommets[k];
    p[k].x = c[0];
    if (dimension > 1) p[k].y = c[1];
    if (dimension > 2) p[k].z = c[2];
  }
  double h2 = 0.0;
  for (int k = 1; k < nbSommets; ++k)
    for (int l = 0; l < k; ++l) {
      const Point3 a = moins(p[k], p[l]);
      h2 = std::max(h2, scalaire(a, a));
    }
  const int d = nbSommets - 1;
  const double echelle = d == 1 ? std::sqrt(h2) : d == 2 ? h2 : h2 * std::sqrt(h2);
  // Signed when the element fills its space, unsigned when it lies in a
  // larger one (segments in the plane, triangles in space).
  const bool signe = d == dimension;
  double volume = 0.0;
  if (d == 1) {
    volume = signe ? p[1].x - p[0].x : std::sqrt(h2);
  } else if (d == 2) {
    const Point3 v = vectoriel(moins(p[1], p[0]), moins(p[2], p[0]));
    volume = signe ? v.z : std::sqrt(scalaire(v, v));
  } else {
    volume = scalaire(moins(p[1], p[0]), vectoriel(moins(p[2], p[0]), moins(p[3], p[0])));
  }
  // Coordinates so large that the size overflows leave only an exact zero to
  // refuse.
  const double plancher = std::isfinite(echelle) ? mesureRelativeMinimale * echelle : 0.0;
  if (!(std::fabs(volume) > plancher)) return -1;
  return signe && volume < 0.0 ? 1 : 0;
}

void LectureMaillageTexte::verifieElement(int* ligne, const char* debut)
{
  const double* sommets[4];
  for (int k = 0; k < nbColonnes; ++k)
    sommets[k] = coordonnees + static_cast<std::ptrdiff_t>(ligne[k] - 1) * dimension;
  const int etat = orienteLigne(ligne, sommets, nbColonnes, dimension);
  if (etat < 0) {
    std::string noeuds;
    for (int k = 0; k < nbColonnes; ++k) noeuds += (k ? " " : "") + std::to_string(ligne[k]);
    ErreurFatale("Erreur : fichier de maillage %s : ligne %d, l'element %s est de mesure nulle\n", nom.c_str(),
                 ligneFichier(debut), noeuds.c_str());
  }
  if (etat > 0) ++nbReorientes;
}

void signaleElementsReorientes(const std::string& origine, int nombre)
{
  if (nombre > 0)
    Avertissement("Attention : %s : %d element(s) aux sommets dans l'ordre inverse, reoriente(s)\n", origine.c_str(),
                  nombre);
}

void LectureMaillageTexte::signaleReorientations() const
{
  if (estProcesseurMaitre()) signaleElementsReorientes("fichier de maillage " + nom, nbReorientes);
}
