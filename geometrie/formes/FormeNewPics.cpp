/*
 * Loads a picture or voxel image into flat arrays of grey levels and colours, then answers point
 * queries by turning a position into a pixel index. The block constructor picks a reader by file
 * extension; the reader sets the sizes, the threshold and the arrays, and returns a refusal text
 * instead of stopping, so that all processes meet in refuseSiEchec before any of them ends the
 * run. The lengths are read after that, because their number is the image dimension the reader has
 * found. Queries test for empty arrays first, as a default object has no image and a raw one has
 * no colours.
 */
#include <petscsys.h>

#include "geometrie/formes/FormeNewPics.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Every process reads the image itself: when any of them could not, all
// stop, with the master's message (or, when the master read it, the name of
// the file another process could not read).
void refuseSiEchec(const std::string& message, const std::string& fichier)
{
  int echec = message.empty() ? 0 : 1;
  const MPI_Comm communicateur = communicateurProcessus();
  // Collective: a process that read the image well must come here too, or the others would wait
  // for it. The maximum makes one failure everybody's failure.
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &echec, 1, MPI_INT, MPI_MAX, communicateur);
  if (!echec) return;
  if (!message.empty()) ErreurFatalePartagee(estProcesseurMaitre(), "%s\n", message.c_str());
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Impossible de lire l'image %s\n", fichier.c_str());
}

std::string illisible(const std::string& fichier) { return "Erreur : Impossible de lire l'image " + fichier; }

// The whole file, or false when it cannot be opened.
bool litFichier(const std::string& nom, std::string& contenu)
{
  // Binary mode, so that offsets and sizes match the bytes of the file.
  std::ifstream f(nom, std::ios::binary);
  if (!f) return false;
  contenu.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

// W x H x D when each is positive and the product stays under the cap;
// compared by division, so that no product of header values can overflow.
bool taillesValides(long long w, long long h, long long d)
{
  constexpr long long cap = FormeNewPics::nbPixelsMaximum;
  if (w <= 0 || h <= 0 || d <= 0) return false;
  if (w > cap || h > cap || d > cap) return false;
  // Once this passes, w * h is at most the cap and can be multiplied below. For 20000 x 20000, cap
  // / h is 13421, so the picture is refused.
  if (w > cap / h) return false;
  return d <= cap / (w * h);
}

// A decimal integer of the text from position p (blanks skipped); false
// when there is none.
bool litEntier(const std::string& texte, std::size_t& p, long long& valeur)
{
  while (p < texte.size() && std::isspace(static_cast<unsigned char>(texte[p]))) ++p;
  const std::size_t debut = p;
  if (p < texte.size() && (texte[p] == '-' || texte[p] == '+')) ++p;
  while (p < texte.size() && std::isdigit(static_cast<unsigned char>(texte[p])) && p - debut < 18) ++p;
  // A sign with no digit after it ends on a non-digit and is refused.
  if (p == debut || !std::isdigit(static_cast<unsigned char>(texte[p - 1]))) return false;
  valeur = std::strtoll(texte.c_str() + debut, nullptr, 10);
  return true;
}

// Little-endian unsigned field of n bytes at `position`.
std::uint32_t champ(const std::string& octets, std::size_t position, int n)
{
  std::uint32_t v = 0;
  // The highest byte goes in first: bytes 24, 0 give 0 << 8 | 24 = 24. The cast keeps bytes above
  // 127 from being sign-extended. The caller has checked that the field lies in the text.
  for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(octets[position + k]);
  return v;
}

// The weights add up to 1, so the result fits a byte. Pure red gives 76, green 149 and blue 29:
// under a threshold of 127 red and blue count as dark, green does not.
int niveauGris(int r, int g, int b) { return static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b); }

void ecritSurMaitre(const char* nom, const std::string& texte)
{
  // One writer, as all processes would otherwise write the same name. A failed write is a warning
  // and the run goes on.
  if (!estProcesseurMaitre()) return;
  FichierAtomique f(nom);
  f.flux() << texte;
  if (!f.valide()) std::printf("Attention : le fichier %s n'a pu etre ecrit\n", nom);
}

} // namespace

FormeNewPics::FormeNewPics(Exemplaire e) : FormeNewDefaut(e, type)
{
  if (modeVerbeux) std::printf("%s\n", type);
}

FormeNewPics::FormeNewPics(ManagerDeFichier* bloc) : FormeNewDefaut(bloc)
{
  const bool maitre = estProcesseurMaitre();
  if (!bloc->existeCle(std::string("Data.Fichier")))
    ErreurFatalePartagee(maitre, "Erreur : Forme Pics : cle \"Data.Fichier\" absente\n");
  bloc->lireCleFormatee(fichier, std::string("Data.Fichier"));
  // The order fixes the components of DistanceE: 0 white, 1 black, 2 red, 3 blue, 4 green.
  palette = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  // Compared with its case: ".BMP" has no reader. A name under four characters is taken whole.
  const std::string extension = fichier.size() >= 4 ? fichier.substr(fichier.size() - 4) : fichier;
  if (maitre) std::printf("extension du fichier : %s\n", extension.c_str());
  std::string refus;
  if (extension == ".bmp" || extension == ".ppm") {
    profondeur = 1;
    dimensionImage = 2;
    refus = extension == ".bmp" ? lireBmp() : lirePpm();
  } else if (extension == ".raw") {
    refus = lireRaw();
  } else {
    ErreurFatalePartagee(maitre, "Les images au format %s n'ont pas de lecteur implémenté.\n", extension.c_str());
  }
  // Must stay ahead of the lengths: dimensionImage is settled only when the image has been read.
  refuseSiEchec(refus, fichier);
  longueurs.assign(dimensionImage, 0.0);
  exigeReels("Data.Dimension", longueurs.data(), dimensionImage, "Erreur : Forme Pics : cle \"Data.Dimension\" absente");
  for (double l : longueurs)
    if (!(l > 0.0))
      ErreurFatalePartagee(maitre, "Erreur : Forme Pics : les longueurs de \"Data.Dimension\" doivent etre positives\n");
  if (maitre) std::printf("d = %d\n", dimensionImage);
}

std::string FormeNewPics::lirePpm()
{
  std::string octets;
  if (!litFichier(fichier, octets)) return "Impossible d'ouvrir le fichier " + fichier;
  // The magic line ("P6" binary or "P3" text, one byte a sample), then any
  // comment lines.
  if (octets.size() < 3 || octets[0] != 'P' || (octets[1] != '3' && octets[1] != '6') ||
      !std::isspace(static_cast<unsigned char>(octets[2])))
    return illisible(fichier);
  // The rest of the magic line is skipped: the sizes are looked for from the next line on.
  std::size_t p = octets.find('\n');
  if (p == std::string::npos) return illisible(fichier);
  ++p;
  while (p < octets.size() && octets[p] == '#') {
    p = octets.find('\n', p);
    if (p == std::string::npos) return illisible(fichier);
    ++p;
  }
  long long w = 0, h = 0, m = 0;
  if (!litEntier(octets, p, w) || !litEntier(octets, p, h) || !taillesValides(w, h, 1)) return illisible(fichier);
  largeur = static_cast<int>(w);
  hauteur = static_cast<int>(h);
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("FNPpm::Longueur= %d\nFNPpm::Hauteur= %d\n", largeur, hauteur);
  if (!litEntier(octets, p, m) || m < 0 || m > 255) return illisible(fichier);
  valeurMax = static_cast<int>(m);
  // Integer half: a maximum of 255 gives 127.
  seuil = valeurMax / 2;
  ++p;  // the blank after the maximum
  const std::size_t n = static_cast<std::size_t>(w * h);
  // When the file ends right after the maximum, p is one past the size; the test keeps the
  // unsigned difference from wrapping.
  const std::size_t reste = p <= octets.size() ? octets.size() - p : 0;
  // The size left, not the magic, decides the raster kind. For 2 x 2 pixels, 12 to 14 bytes mean
  // binary (up to two trailing bytes pass), while text needs at least 6 x 4 - 1 = 23.
  const bool binaire = reste / 3 == n;
  // A text raster of n pixels holds 3 n numbers, each a digit and a blank
  // but the last: sizes the rest of the file cannot hold size nothing.
  if (!binaire && reste < 6 * n - 1) return illisible(fichier);
  rouge.assign(n, 0);
  vert.assign(n, 0);
  bleu.assign(n, 0);
  gris.assign(n, 0);
  // With a maximum of 255 no byte can exceed it, so the scan is needed below that only.
  if (binaire && m < 255)
    for (std::size_t k = 0; k < 3 * n; ++k)
      if (static_cast<unsigned char>(octets[p + k]) > m) return illisible(fichier);
  for (std::size_t k = 0; k < n; ++k) {
    if (binaire) {
      rouge[k] = static_cast<unsigned char>(octets[p + 3 * k]);
      vert[k] = static_cast<unsigned char>(octets[p + 3 * k + 1]);
      bleu[k] = static_cast<unsigned char>(octets[p + 3 * k + 2]);
    } else {
      long long r = 0, g = 0, b = 0;
      if (!litEntier(octets, p, r) || !litEntier(octets, p, g) || !litEntier(octets, p, b)) return illisible(fichier);
      for (long long v : {r, g, b})
        if (v < 0 || v > m) return illisible(fichier);
      // The range test above makes these casts lossless, since m is at most 255.
      rouge[k] = static_cast<std::uint8_t>(r);
      vert[k] = static_cast<std::uint8_t>(g);
      bleu[k] = static_cast<std::uint8_t>(b);
    }
    // Samples are not rescaled to 255, which is why the threshold follows the maximum.
    gris[k] = static_cast<std::uint8_t>(niveauGris(rouge[k], vert[k], bleu[k]));
  }
  ecritImagePpm();
  return {};
}

std::string FormeNewPics::lireBmp()
{
  std::string octets;
  if (!litFichier(fichier, octets)) return "Impossible d'ouvrir le fichier " + fichier;
  // The last header field read below ends at byte 28 + 2 = 30.
  if (octets.size() < 30) return illisible(fichier);
  const std::uint32_t debut = champ(octets, 10, 4);
  // Signed, so that a negative height, which BMP uses for rows stored top first, is refused by
  // taillesValides instead of looking huge.
  const auto w = static_cast<std::int32_t>(champ(octets, 18, 4));
  const auto h = static_cast<std::int32_t>(champ(octets, 22, 4));
  const int bits = static_cast<int>(champ(octets, 28, 2));
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("FNBmp::Longueur= %d\nFNBmp::Hauteur= %d\nData-length = %d\n", w, h, bits);
  if (!taillesValides(w, h, 1) || (bits != 24 && bits != 32)) return illisible(fichier);
  largeur = w;
  hauteur = h;
  const int b = bits == 32 ? 4 : 3;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, so 1 is added;
  // 32-bit rows need none.
  const long long remplissage = (4 - (static_cast<long long>(b) * w) % 4) % 4;
  if (maitre) std::printf("FNBmp::Padding = %lld\n", remplissage);
  seuil = 127;
  const long long ligne = static_cast<long long>(b) * w + remplissage;
  // Covers the end of the last row, padding included, so the loops below need no bounds test. The
  // sum is in 64 bits, as the offset comes straight from the file.
  if (static_cast<long long>(debut) + ligne * h > static_cast<long long>(octets.size())) return illisible(fichier);
  const std::size_t n = static_cast<std::size_t>(w) * h;
  rouge.assign(n, 0);
  vert.assign(n, 0);
  bleu.assign(n, 0);
  gris.assign(n, 0);
  for (long long j = 0; j < h; ++j)
    for (long long i = 0; i < w; ++i) {
      // Blue, green, red; the fourth byte of a 32-bit pixel is not read.
      const std::size_t p = debut + static_cast<std::size_t>(j * ligne + i * b);
      const std::size_t k = static_cast<std::size_t>(i + j * w);
      bleu[k] = static_cast<unsigned char>(octets[p]);
      vert[k] = static_cast<unsigned char>(octets[p + 1]);
      rouge[k] = static_cast<unsigned char>(octets[p + 2]);
      gris[k] = static_cast<std::uint8_t>(niveauGris(rouge[k], vert[k], bleu[k]));
    }
  ecritImageBmp();
  return {};
}

std::string FormeNewPics::lireRaw()
{
  // Called for names ending in ".raw" only, so three characters can be dropped: "a.raw" gives
  // "a.rpl".
  const std::string entete = fichier.substr(0, fichier.size() - 3) + "rpl";
  std::ifstream f(entete);
  if (!f) return "Impossible d'ouvrir le fichier " + entete;
  // A header without "depth" is a flat picture; one without "data-length"
  // holds bytes, the only voxels read.
  long long w = 0, h = 0, d = 1, longueur = 1;
  const struct {
    const char* cle;
    long long* valeur;
  } cles[] = {{"width", &w}, {"height", &h}, {"depth", &d}, {"data-length", &longueur}};
  std::string ligne;
  while (std::getline(f, ligne))
    for (const auto& c : cles) {
      // The key may stand anywhere in the line and the number must follow it: "width 640" sets w
      // to 640. A key without a number keeps the earlier value, and a later line replaces an
      // earlier one.
      const std::size_t p = ligne.find(c.cle);
      if (p == std::string::npos) continue;
      std::size_t q = p + std::string(c.cle).size();
      long long v = 0;
      if (litEntier(ligne, q, v)) *c.valeur = v;
    }
  // w and h start at 0, so a header that lacks either is refused here.
  if (!taillesValides(w, h, d) || longueur != 1) return illisible(fichier);
  largeur = static_cast<int>(w);
  hauteur = static_cast<int>(h);
  profondeur = static_cast<int>(d);
  longueurDonnees = 1;
  dimensionImage = profondeur == 1 ? 2 : 3;
  seuil = 127;
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("FNRaw::copie de l'image ...\n");
  std::string octets;
  if (!litFichier(fichier, octets)) return "Impossible d'ouvrir le fichier " + fichier;
  const std::size_t n = static_cast<std::size_t>(w * h * d);
  // A longer file is accepted and its extra bytes are ignored.
  if (octets.size() < n) return illisible(fichier);
  gris.assign(n, 0);
  long long histogramme[256] = {};
  for (std::size_t k = 0; k < n; ++k) {
    gris[k] = static_cast<unsigned char>(octets[k]);
    ++histogramme[gris[k]];
  }
  if (maitre) std::printf("FNRaw::image copiée\n");
  // Five-bin smoothing, percentages and slopes.
  long long lisse[256] = {};
  long long total = 0;
  for (int i = 0; i < 256; ++i) {
    // The window is cut at both ends, so a voxel of level 0 enters three bins and one of level 100
    // enters five. The total therefore sums the smoothed bins, not the voxels, to make the
    // percentages add up to 100; it cannot be zero, as n is at least 1.
    for (int k = std::max(0, i - 2); k <= std::min(255, i + 2); ++k) lisse[i] += histogramme[k];
    total += lisse[i];
  }
  float pourcent[256], pente[256];
  for (int i = 0; i < 256; ++i) {
    pourcent[i] = static_cast<float>(static_cast<double>(lisse[i]) / static_cast<double>(total) * 100.0);
    pente[i] = i == 0 ? pourcent[0] : pourcent[i] - pourcent[i - 1];
  }
  std::ostringstream csv;
  // Written before the phase search, which clears pourcent as it goes.
  for (int i = 0; i < 256; ++i) csv << i << ";" << pourcent[i] << "\n";
  ecritSurMaitre("histogramme.csv", csv.str());
  // Phases: peaks above 0.2 %, each spread down its slopes and cleared.
  nbPhases = 0;
  // The slopes are never updated, so a later peak still spreads along the original curve. With 5,
  // 3, 4, 6, 2, 3 at levels 10 to 15, the peak is 13; the walk left stops at the fall into 11, the
  // walk right at the rise into 15, and levels 12 to 14 are cleared. Level 10 is the next peak.
  for (;;) {
    int pic = 0;
    for (int i = 1; i < 256; ++i)
      if (pourcent[i] > pourcent[pic]) pic = i;
    if (!(pourcent[pic] > 0.2f)) break;
    ++nbPhases;
    int g = pic;
    while (g > 0 && pente[g] >= 0) --g;
    // Level g is where the curve was still falling, so it belongs to the peak on its left and is
    // kept.
    const int debut = g == 0 ? 0 : g + 1;
    int d2 = pic + 1;
    while (d2 < 256 && pente[d2] <= 0) ++d2;
    for (int i = debut; i <= d2 - 1; ++i) pourcent[i] = 0.0f;
  }
  if (maitre) std::printf("FNRaw:: NbPhase = %d\n", nbPhases);
  return {};
}

void FormeNewPics::ecritImagePpm() const
{
  std::ostringstream t;
  t << "P2\n" << largeur << "\t" << hauteur << "\t\n255\n";
  for (int j = 0; j < hauteur; ++j) {
    // Without the cast the byte would be written as a character, not as a number.
    for (int i = 0; i < largeur; ++i) t << static_cast<int>(gris[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * largeur]) << " ";
    t << "\n";
  }
  ecritSurMaitre("Image.txt", t.str());
}

void FormeNewPics::ecritImageBmp() const
{
  std::ostringstream t;
  t << "P2\n" << largeur << "\t" << hauteur << "\t\n255\n";
  for (int j = 0; j < hauteur; ++j) {
    for (int i = 0; i < largeur; ++i) {
      const std::size_t k = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * largeur;
      t << static_cast<int>(rouge[k]) << " " << static_cast<int>(vert[k]) << " " << static_cast<int>(bleu[k]) << "\n";
    }
    t << "\n";
  }
  ecritSurMaitre("Image.txt", t.str());
}

long long FormeNewPics::indicePixel(const double* x) const
{
  if (gris.empty()) return -1;
  const long long tailles[3] = {largeur, hauteur, profondeur};
  // x[2] is read for a deep image only, so a flat one accepts points with two coordinates.
  const int axes = profondeur > 1 ? 3 : 2;
  long long indice = 0, facteur = 1;
  for (int a = 0; a < axes; ++a) {
    // Compared as reals first: a point far away (or not a number) has no
    // integer pixel.
    const double c = x[a] / longueurs[a] * static_cast<double>(tailles[a] - 1);
    // Written as negations so that a NaN fails. With length 2 and 5 pixels, x = 1 gives c = 2 and
    // x = 2 gives c = 4, the last pixel; x = 2.4 gives 4.8 and still falls in it, while x = 2.5
    // gives 5 and is refused.
    if (!(x[a] >= 0.0) || !(std::floor(c) < static_cast<double>(tailles[a]))) {
      std::printf("FNPix::Access sort de l'image\n");
      return -1;
    }
    // Builds i + W (j + H k) axis by axis: pixel (2, 3) of a picture 5 wide is 2 + 3 x 5 = 17.
    indice += static_cast<long long>(std::floor(c)) * facteur;
    facteur *= tailles[a];
  }
  return indice;
}

double FormeNewPics::distanceSignee(const double* point)
{
  const long long k = indicePixel(point);
  // A black pixel gives 0 as well, so the value alone does not tell it from a point outside.
  return k < 0 ? 0.0 : gris[static_cast<std::size_t>(k)] / 255.0;
}

double* FormeNewPics::couleur(const double* point)
{
  if (rouge.empty()) return nullptr;
  const long long k = std::max(0LL, indicePixel(point));
  // A new array at each call, not kept here: the caller has to release it with delete[].
  return new double[3]{rouge[k] / 255.0, vert[k] / 255.0, bleu[k] / 255.0};
}

double* FormeNewPics::DistanceE(const double* point)
{
  if (rouge.empty() || palette.empty()) return nullptr;
  const long long k = std::max(0LL, indicePixel(point));
  const int pixel[3] = {rouge[k], vert[k], bleu[k]};
  // Above the largest distance between two colours of 0..255 (255 times the root of 3, about 442),
  // so some entry is always chosen. A pixel (200, 200, 200) is about 95 from white and 346 from
  // black: component 0 gets the 1.
  double plusPetite = 510.0;
  std::size_t proche = 0;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    double s = 0.0;
    for (int a = 0; a < 3; ++a) s += static_cast<double>(pixel[a] - palette[c][a]) * (pixel[a] - palette[c][a]);
    if (std::sqrt(s) < plusPetite) {
      plusPetite = std::sqrt(s);
      proche = c;
    }
  }
  // Exactly zero when the pixel is a palette colour, as the differences are whole numbers; any
  // other pixel is reported.
  if (plusPetite != 0.0) {
    std::printf("FNPics::DistanceE valeur : %lld\n", k);
    std::printf("FNPics::DistanceE color pix : %d %d %d\n", pixel[0], pixel[1], pixel[2]);
    std::printf("FNPics::DistanceE color pal : %d %d %d\n", palette[proche][0], palette[proche][1], palette[proche][2]);
  }
  // The parentheses zero the array, which the caller has to release with delete[].
  double* v = new double[palette.size()]();
  v[proche] = 1.0;
  return v;
}

bool FormeNewPics::estDedans(const double* x, double)
{
  bool dedans = false;
  if (!gris.empty() && !(dimensionImage == 3 && !(x[2] >= 0.0 && x[2] <= longueurs[2]))) {
    // Scaled by W, not W - 1 as in indicePixel, so the two may pick different pixels: with length
    // 2 and 5 pixels, x = 1.9 gives 4 here and 3 there, and x = 2 is outside here. The bounds are
    // tested on reals, before the conversion to an index.
    const double a = std::floor(x[0] / longueurs[0] * largeur);
    const double b = std::floor(x[1] / longueurs[1] * hauteur);
    if (a >= 0.0 && a < largeur && b >= 0.0 && b < hauteur)
      dedans = gris[static_cast<std::size_t>(a) + static_cast<std::size_t>(b) * largeur] <= seuil;
  }
  std::printf("%d\n", dedans ? 1 : 0);
  return dedans;
}

// The prototype is never freed; its constructor hands the type word to the base class.
void enregistreFormeNewPics() { new FormeNewPics(exemplaire); }
