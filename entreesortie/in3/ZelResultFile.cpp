/*
 * Stores named blocks as length-framed records and finds them again. When writing, a block encodes
 * its values big-endian and hands its name, header and data, in that order, to the file object,
 * which appends them and gives back their offsets. Opening for reading scans the file once into an
 * index that owns the blocks; values are fetched later, through the stored offsets. Closing
 * empties this index, so pointers obtained from the lookups end there. A block reaches the stream
 * only through its file object, which must be open whenever records are read or written.
 */
#include "entreesortie/in3/ZelResultFile.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/LectureFlux.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

const std::string ZelResultFile::nomFin = ".FINFICHIER";

namespace {

constexpr std::size_t tailleNom = 256;
constexpr std::size_t tailleEntete = 256;
constexpr std::int64_t compteMax = std::numeric_limits<std::int32_t>::max();

std::string elague(const std::string& texte)
{
  const auto debut = texte.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  // The search from the right must succeed, since a character other than a space was just found.
  // For "  a b " debut is 2 and the last such character is at 4, so 3 characters are kept: "a b".
  return texte.substr(debut, texte.find_last_not_of(' ') - debut + 1);
}

// Record content as text: zero bytes become spaces, trailing spaces go (a
// content made only of spaces stays as it is).
std::string enTexte(const std::vector<unsigned char>& contenu)
{
  std::string texte(contenu.begin(), contenu.end());
  for (char& c : texte)
    if (c == '\0') c = ' ';
  // Undoes the padding of complete, so that an index key equals the name given at writing:
  // ".FINFICHIER" comes back as 11 characters, not 256. Without this, lookups by exact name would
  // find nothing.
  const auto fin = texte.find_last_not_of(' ');
  if (fin != std::string::npos) texte.erase(fin + 1);
  return texte;
}

// Padded with spaces to n bytes, cut at n.
std::vector<unsigned char> complete(const std::string& texte, std::size_t n)
{
  // Filling with spaces first leaves only the text to copy; the smaller of the two lengths bounds
  // the copy on both sides.
  std::vector<unsigned char> octets(n, ' ');
  std::memcpy(octets.data(), texte.data(), std::min(n, texte.size()));
  return octets;
}

// Big-endian encoding of values of 1, 4 or 8 bytes.
template <class T>
void ajouteGrandBoutiste(std::vector<unsigned char>& octets, T valeur)
{
  unsigned char brut[sizeof(T)];
  std::memcpy(brut, &valeur, sizeof(T));
  const std::uint16_t un = 1;
  const bool petitBoutiste = *reinterpret_cast<const unsigned char*>(&un) == 1;
  // The bytes are taken from the last to the first on a little-endian machine and in memory order
  // otherwise, so the file is the same on both. The int32 258 gives 00 00 01 02.
  for (std::size_t i = 0; i < sizeof(T); ++i) octets.push_back(brut[petitBoutiste ? sizeof(T) - 1 - i : i]);
}

// Inverse of ajouteGrandBoutiste. Reads exactly sizeof(T) bytes, which the caller must have
// checked are there. Going through a byte array and memcpy lets `octets` have any alignment.
template <class T>
T litGrandBoutiste(const unsigned char* octets)
{
  unsigned char brut[sizeof(T)];
  const std::uint16_t un = 1;
  const bool petitBoutiste = *reinterpret_cast<const unsigned char*>(&un) == 1;
  for (std::size_t i = 0; i < sizeof(T); ++i) brut[i] = octets[petitBoutiste ? sizeof(T) - 1 - i : i];
  T valeur;
  std::memcpy(&valeur, brut, sizeof(T));
  return valeur;
}

// These overloads decide whether encode writes a prefix. A prefix of 0, or -0.0 for reals,
// therefore cannot be stored as such: it means that there is none.
bool nonNul(double p) { return !(p == 0.0); }  // NaN counts as not 0
bool nonNul(std::int32_t p) { return p != 0; }
bool nonNul(unsigned char p) { return p != 0; }

// Shared body of writeDoubles, writeInts and writeBytes: lays out the tuples row by row in one
// buffer, then writes it as the data of the block. With n = 2, w = 3 and a prefix, 2 * (3 + 1) = 8
// values are written, which is 64 bytes for doubles. Reading them back without the prefixes takes
// a skip of w + 1, here 4.
template <class T>
bool encode(ZelResultBlock& bloc, int n, int w, const T* valeurs, T prefixe, const std::string* entete)
{
  // A null array is accepted when no value would be read from it; the block is then written with
  // no data, or with the prefixes alone when w is 0.
  if (n < 0 || w < 0 || (n > 0 && w > 0 && !valeurs)) return false;
  const bool avecPrefixe = nonNul(prefixe);
  const std::int64_t nombre = static_cast<std::int64_t>(n) * (w + (avecPrefixe ? 1 : 0));
  // A record holds at most the format's count.
  if (nombre * static_cast<std::int64_t>(sizeof(T)) > compteMax) return false;
  std::vector<unsigned char> octets;
  octets.reserve(static_cast<std::size_t>(nombre) * sizeof(T));
  for (int i = 0; i < n; ++i) {
    if (avecPrefixe) ajouteGrandBoutiste(octets, prefixe);
    // The row offset is computed in 64 bits, because i * w could overflow an int.
    for (int j = 0; j < w; ++j) ajouteGrandBoutiste(octets, valeurs[static_cast<std::int64_t>(i) * w + j]);
  }
  return bloc.write(&octets, entete);
}

}  // namespace

// --- ZelHeaderItem ------------------------------------------------------------

int ZelHeaderItem::asInt() const
{
  std::size_t i = value.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negatif = false;
  if (value[i] == '+' || value[i] == '-') negatif = value[i++] == '-';
  long long n = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i)
    if (n <= INT_MAX) n = n * 10 + (value[i] - '0');
  if (negatif) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

double ZelHeaderItem::asDouble() const
{
  const char* debut = value.c_str();
  char* fin = nullptr;
  const double v = std::strtod(debut, &fin);
  // strtod leaves fin on the first character it did not use. "1.5 " gives 1.5 and "1.5x" the
  // largest double; an empty value has nothing left to check and gives 0.
  for (const char* c = fin; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c))) return std::numeric_limits<double>::max();
  return v;
}

// --- ZelResultBlock -----------------------------------------------------------

ZelResultBlock::ZelResultBlock(ZelResultFile& f, const std::string& nom) : name(nom), fichier(f) {}

ZelResultBlock::~ZelResultBlock() = default;

bool ZelResultBlock::addHeaderText(const std::string& texte)
{
  std::size_t debut = 0;
  // The bound is inclusive so that an empty text or a final comma ends normally: the last piece
  // sets debut to size + 1, which stops the loop. Pieces that are empty or only spaces add
  // nothing.
  while (debut <= texte.size()) {
    std::size_t fin = texte.find(',', debut);
    if (fin == std::string::npos) fin = texte.size();
    const std::string morceau = texte.substr(debut, fin - debut);
    if (morceau.find_first_not_of(' ') != std::string::npos) {
      // Only the first '=' separates: "A=B=C" gives key "A" and value "B=C".
      const auto egal = morceau.find('=');
      const std::string cle = elague(morceau.substr(0, egal));
      const std::string valeur = egal == std::string::npos ? std::string() : elague(morceau.substr(egal + 1));
      items.emplace(cle, ZelHeaderItem(cle, valeur));  // the first value of a key stays
    }
    debut = fin + 1;
  }
  return true;
}

// Goes through the header parser, so its rules apply: setting a key that is already present leaves
// the old value, and a comma in `valeur` starts another item.
void ZelResultBlock::setItem(const std::string& cle, const std::string& valeur) { addHeaderText(cle + "=" + valeur); }

void ZelResultBlock::setItem(const std::string& cle, double valeur)
{
  char texte[64];
  std::snprintf(texte, sizeof texte, "%22.15e", valeur);
  setItem(cle, std::string(texte));
}

void ZelResultBlock::setItem(const std::string& cle, int valeur) { setItem(cle, std::to_string(valeur)); }

const ZelHeaderItem* ZelResultBlock::findItem(const std::string& cle) const
{
  auto it = items.find(cle);
  return it == items.end() ? nullptr : &it->second;
}

std::string ZelResultBlock::headerText() const
{
  std::string texte;
  // The map keeps its keys sorted, so the text does not depend on the order in which items were
  // set.
  for (const auto& [cle, item] : items) {
    if (!texte.empty()) texte += ',';
    texte += item.value.empty() ? cle : cle + "=" + item.value;
  }
  return texte;
}

// Appends the three records in the order construitIndex expects. The offsets land in the block as
// each record is written, so after a failure the earlier ones are already set.
bool ZelResultBlock::write(const std::vector<unsigned char>* donnees, const std::string* entete)
{
  if (!fichier.ecritureOuverte()) return false;
  if (name.empty() || name[0] != '.') return false;
  const std::vector<unsigned char> nom = complete(name, tailleNom);
  if (!fichier.writeRecord(nom.data(), static_cast<std::int64_t>(nom.size()), debutNom, finNom)) return false;
  std::vector<unsigned char> texte;
  // An explicit header replaces the items and keeps its own length; items are padded or cut to the
  // fixed size. With neither, the record is empty but still has its two counts, since the scan
  // reads a header for each block.
  if (entete) texte.assign(entete->begin(), entete->end());
  else if (!items.empty()) texte = complete(headerText(), tailleEntete);
  if (!fichier.writeRecord(texte.data(), static_cast<std::int64_t>(texte.size()), debutEntete, finEntete)) return false;
  const unsigned char* octets = donnees && !donnees->empty() ? donnees->data() : nullptr;
  const std::int64_t n = octets ? static_cast<std::int64_t>(donnees->size()) : 0;
  if (!fichier.writeRecord(octets, n, debutDonnees, finDonnees)) return false;
  // Noted only once all three records are out; close looks here to decide whether the end block is
  // still to be written.
  fichier.nomsEcrits.insert(name);
  return true;
}

bool ZelResultBlock::writeDoubles(int n, int w, const double* valeurs, double prefixe, const std::string* entete)
{
  return encode(*this, n, w, valeurs, prefixe, entete);
}

bool ZelResultBlock::writeInts(int n, int w, const std::int32_t* valeurs, std::int32_t prefixe,
                               const std::string* entete)
{
  return encode(*this, n, w, valeurs, prefixe, entete);
}

bool ZelResultBlock::writeBytes(int n, int w, const unsigned char* valeurs, unsigned char prefixe,
                                const std::string* entete)
{
  return encode(*this, n, w, valeurs, prefixe, entete);
}

bool ZelResultBlock::readData(std::vector<unsigned char>& contenu) const
{
  return fichier.litZone(debutDonnees, finDonnees, contenu);
}

bool ZelResultBlock::readHeader(std::vector<unsigned char>& contenu) const
{
  return fichier.litZone(debutEntete, finEntete, contenu);
}

std::int64_t ZelResultBlock::nombreValeurs(int tailleValeur, int saut) const
{
  const std::int64_t octets = dataSize();
  if (octets < 0 || octets % tailleValeur != 0) return -1;
  const std::int64_t m = octets / tailleValeur;
  // Subtracts the number of dropped positions 0, saut, 2 * saut, ..., which is m / saut rounded
  // up. With m = 8 and saut = 4, positions 0 and 4 go: 8 - 11 / 4 = 6 values remain. A skip of 1
  // drops everything.
  return saut > 0 ? m - (m + saut - 1) / saut : m;
}

// Checks the decoded count against the capacity before reading, so the loop cannot write past
// `cible`. The test on i % saut must drop exactly the positions that nombreValeurs subtracted;
// change the two together.
template <class T>
bool ZelResultBlock::decode(T* cible, std::int64_t capacite, int saut) const
{
  const std::int64_t n = nombreValeurs(sizeof(T), saut);
  if (n < 0 || n > capacite || (n > 0 && !cible)) return false;
  std::vector<unsigned char> octets;
  if (!readData(octets)) return false;
  const std::int64_t m = static_cast<std::int64_t>(octets.size()) / static_cast<std::int64_t>(sizeof(T));
  std::int64_t k = 0;
  for (std::int64_t i = 0; i < m; ++i) {
    if (saut > 0 && i % saut == 0) continue;
    cible[k++] = litGrandBoutiste<T>(octets.data() + i * static_cast<std::int64_t>(sizeof(T)));
  }
  return true;
}

// Sizes the vector, then uses the array version. On failure the vector is left empty, never partly
// filled.
template <class T>
bool ZelResultBlock::decode(std::vector<T>& cible, int saut) const
{
  cible.clear();
  const std::int64_t n = nombreValeurs(sizeof(T), saut);
  // The data must lie in the file before its count sizes anything.
  if (n < 0 || finDonnees > fichier.donneTaille()) return false;
  cible.resize(static_cast<std::size_t>(n));
  if (decode(cible.data(), n, saut)) return true;
  cible.clear();
  return false;
}

bool ZelResultBlock::readDoubles(double* cible, std::int64_t capacite, int saut) const
{
  return decode(cible, capacite, saut);
}
bool ZelResultBlock::readInts(std::int32_t* cible, std::int64_t capacite, int saut) const
{
  return decode(cible, capacite, saut);
}
bool ZelResultBlock::readDoubles(std::vector<double>& cible, int saut) const { return decode(cible, saut); }
bool ZelResultBlock::readInts(std::vector<std::int32_t>& cible, int saut) const { return decode(cible, saut); }

// --- ZelResultFile ------------------------------------------------------------

ZelResultFile::ZelResultFile() : curseur(index.end()) {}

// `index` is declared before `curseur` in the class, so it exists when its end is taken here. The
// result of open is not returned: callers ask isOpen.
ZelResultFile::ZelResultFile(const std::string& nom, int mode_) : nomFichier(nom), curseur(index.end())
{
  open(mode_);
}

// Closing here also completes a file still being written, but the result is lost; call close to
// learn whether the write succeeded.
ZelResultFile::~ZelResultFile() { close(); }

bool ZelResultFile::isOpen() const { return ecrivain != nullptr || lecteur != nullptr; }

bool ZelResultFile::open(int mode_)
{
  close();
  // Set only after close, which still needs the mode of the previous file to decide on its end
  // block.
  mode = mode_;
  if (mode == lecture || mode == lectureBis) {
    // A pipe would hold the opening until a writer came; a folder is no file.
    if (estNonOrdinaire(nomFichier)) return false;
    lecteur = std::make_unique<std::ifstream>(nomFichier, std::ios::binary);
    if (!lecteur->is_open()) {
      lecteur.reset();
      return false;
    }
    lecteur->seekg(0, std::ios::end);
    // The size must be known before the scan, which checks record lengths against it.
    taille = static_cast<std::int64_t>(lecteur->tellg());
    lecteur->seekg(0);
    if (!construitIndex()) lecteur.reset();
    return isOpen();
  }
  ecrivain = std::make_unique<FichierAtomique>(nomFichier);
  position = 0;
  if (!ecrivain->ouvert()) ecrivain.reset();
  return isOpen();
}

bool ZelResultFile::close()
{
  bool ecrit = true;
  if (ecrivain) {
    // Must come before valide, while the writer still takes bytes. A caller that has already
    // written the end block itself does not get a second one.
    if (mode == ecritureAvecFin && nomsEcrits.count(nomFin) == 0) {
      ZelResultBlock fin(*this, nomFin);
      fin.write();
    }
    ecrit = ecrivain->valide();
    ecrivain.reset();
  }
  lecteur.reset();
  videIndex();
  return ecrit;
}

void ZelResultFile::videIndex()
{
  index.clear();
  curseur = index.end();
  nomsEcrits.clear();
}

bool ZelResultFile::ecritOctets(const unsigned char* octets, std::int64_t n)
{
  if (!ecrivain) return false;
  if (n > 0) ecrivain->flux().write(reinterpret_cast<const char*>(octets), static_cast<std::streamsize>(n));
  if (!ecrivain->flux()) return false;
  // Advances only after a successful write, since the record offsets are taken from it.
  position += n;
  return true;
}

bool ZelResultFile::writeCount(std::int32_t n)
{
  std::vector<unsigned char> octets;
  ajouteGrandBoutiste(octets, n);
  return ecritOctets(octets.data(), 4);
}

// The offsets delimit the content without its counts. For the first name record of a file, the
// count takes bytes 0 to 3, so debut is 4 and fin 260, and the closing count ends at 264.
bool ZelResultFile::writeRecord(const unsigned char* contenu, std::int64_t n, std::int64_t& debut, std::int64_t& fin)
{
  if (!ecrivain || n < 0 || n > compteMax) return false;
  if (!writeCount(static_cast<std::int32_t>(n))) return false;
  debut = position;
  if (!ecritOctets(contenu, n)) return false;
  fin = position;
  return writeCount(static_cast<std::int32_t>(n));
}

bool ZelResultFile::litOctets(unsigned char* octets, std::int64_t n)
{
  if (!lecteur) return false;
  if (n == 0) return true;
  lecteur->read(reinterpret_cast<char*>(octets), static_cast<std::streamsize>(n));
  if (lecteur->gcount() == n) return true;
  finAtteinte = finAtteinte || lecteur->eof();
  // The failed state must be cleared, or later tellg and seekg calls on the stream would fail as
  // well.
  lecteur->clear();
  return false;
}

std::int32_t ZelResultFile::readCount()
{
  unsigned char octets[4];
  if (!litOctets(octets, 4)) return -1;
  return litGrandBoutiste<std::int32_t>(octets);
}

bool ZelResultFile::readRecord(std::vector<unsigned char>& contenu, std::int64_t& debut, std::int64_t& fin)
{
  contenu.clear();
  if (!lecteur) return false;
  const std::int32_t n = readCount();
  if (n < 0) return false;
  const std::int64_t ici = static_cast<std::int64_t>(lecteur->tellg());
  // A count beyond the end of the file is a record cut short: nothing is
  // sized on it.
  if (n > taille - ici) {
    finAtteinte = true;
    lecteur->seekg(0, std::ios::end);
    return false;
  }
  contenu.resize(static_cast<std::size_t>(n));
  // The closing count must repeat the first; this is how a misplaced or damaged record is noticed.
  // The offsets are set only after this check.
  if (!litOctets(contenu.data(), n) || readCount() != n) {
    contenu.clear();
    return false;
  }
  debut = ici;
  fin = ici + n;
  return true;
}

bool ZelResultFile::litZone(std::int64_t debut, std::int64_t fin, std::vector<unsigned char>& contenu)
{
  contenu.clear();
  // Also refuses records never read (offsets at -1) and data running past the end of a cut file,
  // which the index may still hold.
  if (!lecteur || debut < 0 || fin < debut || fin > taille) return false;
  const std::streampos ici = lecteur->tellg();
  lecteur->seekg(debut);
  contenu.resize(static_cast<std::size_t>(fin - debut));
  const bool lu = litOctets(contenu.data(), fin - debut);
  lecteur->clear();
  lecteur->seekg(ici);
  if (!lu) contenu.clear();
  return lu;
}

// Reads block after block until the end of the file. `erreur` tells that a record was bad,
// `finAtteinte` that the bytes ran out; only the first without the second makes it fail. An empty
// file thus opens with an empty index, while a negative count inside the file is refused.
bool ZelResultFile::construitIndex()
{
  finAtteinte = false;
  bool erreur = false;
  while (true) {
    auto bloc = std::make_unique<ZelResultBlock>(*this);
    std::vector<unsigned char> contenu;
    if (!readRecord(contenu, bloc->debutNom, bloc->finNom)) {
      erreur = true;
      break;
    }
    bloc->name = enTexte(contenu);
    // Indexed as soon as the name is known, so a block cut in its header or data stays findable,
    // with the offsets read so far. The reference stays valid because the index owns the block.
    // Equal names are inserted after one another, which keeps file order.
    ZelResultBlock& b = *index.emplace(bloc->name, std::move(bloc))->second;
    if (!readRecord(contenu, b.debutEntete, b.finEntete)) {
      erreur = true;
      break;
    }
    b.addHeaderText(enTexte(contenu));
    const std::int32_t n = readCount();
    if (n < 0) {
      erreur = true;
      break;
    }
    b.debutDonnees = static_cast<std::int64_t>(lecteur->tellg());
    b.finDonnees = b.debutDonnees + n;
    // Skipped, not read: opening touches only names and headers.
    if (b.finDonnees > taille) {
      finAtteinte = true;
      break;
    }
    // Jumps to the closing count, whose comparison still checks the framing of the data. If the
    // file ends just before that count, the block is kept and its data can be read.
    lecteur->seekg(b.finDonnees);
    if (readCount() != n) {
      erreur = true;
      break;
    }
    if (static_cast<std::int64_t>(lecteur->tellg()) >= taille) break;
  }
  lecteur->clear();
  curseur = index.end();
  // A framing error inside the file fails the opening; a file cut short
  // keeps the blocks before the cut.
  return !erreur || finAtteinte;
}

int ZelResultFile::countBlocks(const std::string& nom) const { return static_cast<int>(index.count(nom)); }

ZelResultBlock* ZelResultFile::findBlock(const std::string& nom, int i) const
{
  if (i < 0) return nullptr;
  auto [debut, fin] = index.equal_range(nom);
  for (auto it = debut; it != fin; ++it, --i)
    if (i == 0) return it->second.get();
  return nullptr;
}

// Common search of the three lookups below: among the blocks of that name accepted by `garde`,
// keeps the one whose data starts last when `dernier` is 1, first for any other value. Null when
// none is accepted.
template <class Choix>
ZelResultBlock* ZelResultFile::choisit(const std::string& nom, Choix garde, int dernier) const
{
  ZelResultBlock* choisi = nullptr;
  auto [debut, fin] = index.equal_range(nom);
  for (auto it = debut; it != fin; ++it) {
    ZelResultBlock* b = it->second.get();
    if (!garde(*b)) continue;
    // Strict comparisons: ties go to the block met first.
    if (!choisi || (dernier == 1 ? b->debutDonnees > choisi->debutDonnees : b->debutDonnees < choisi->debutDonnees))
      choisi = b;
  }
  return choisi;
}

ZelResultBlock* ZelResultFile::findLatestBlock(const std::string& nom) const
{
  return choisit(nom, [](const ZelResultBlock&) { return true; }, 1);
}

ZelResultBlock* ZelResultFile::findBlockWithItem(const std::string& nom, const std::string& cle,
                                                 const std::string& valeur, int dernier) const
{
  return choisit(
      nom,
      [&](const ZelResultBlock& b) {
        const ZelHeaderItem* item = b.findItem(cle);
        return item && item->value == valeur;
      },
      dernier);
}

const ZelHeaderItem* ZelResultFile::findItem(const std::string& nom, const std::string& cle, int dernier) const
{
  ZelResultBlock* b = choisit(nom, [&](const ZelResultBlock& b) { return b.findItem(cle) != nullptr; }, dernier);
  return b ? b->findItem(cle) : nullptr;
}

// Restarts the walk. The cursor belongs to the file object, so two walks at once would disturb
// each other.
ZelResultBlock* ZelResultFile::firstBlock()
{
  curseur = index.begin();
  return curseur == index.end() ? nullptr : curseur->second.get();
}

ZelResultBlock* ZelResultFile::nextBlock()
{
  // The end cannot be advanced, so repeated calls after the last block keep giving null; so does a
  // call made before firstBlock, as opening leaves the cursor at the end.
  if (curseur == index.end()) return nullptr;
  ++curseur;
  return curseur == index.end() ? nullptr : curseur->second.get();
}
