#pragma once

// The block file: a random-access binary container of named blocks, written
// block after block and read back through an index built by one scan.
//
// Byte layout (the format's, kept exactly):
//   file   = block*                      nothing before, between or after
//   block  = name record, header record, data record
//   record = count N, N content bytes, count N again
//            (N: signed 32-bit big-endian, content bytes only)
//   name   = 256 bytes: the name (".XXX"), padded with spaces, cut at 256
//   header = empty, or 256 bytes: "KEY=VALUE,KEY,..." in ascending byte order
//            of the keys, padded with spaces, cut at 256 (an explicit header
//            text is written as it is)
//   data   = big-endian 8-byte reals, 4-byte integers or raw bytes; tuples
//            may each be preceded by one prefix value of their own type
// The end block ".FINFICHIER" (no header, no data, 280 bytes) closes a file
// written in mode `ecritureAvecFin`.
//
// Offsets are 64-bit here; on disk every count is the format's int32, so a
// record holds at most 2^31 - 1 bytes. Nothing read is trusted: every count
// is checked against the bytes the file holds before it sizes anything.
//
// Writing goes through a temporary file renamed over the target at close, so
// a failed write leaves the previous file. Reading uses a plain stream.

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FichierAtomique;
class ZelResultFile;

class ZelHeaderItem
{
public:
  ZelHeaderItem(const std::string& cle, const std::string& valeur) : key(cle), value(valeur) {}
  virtual ~ZelHeaderItem() = default;
  ZelHeaderItem(const ZelHeaderItem&) = default;
  ZelHeaderItem& operator=(const ZelHeaderItem&) = default;

  // Leading spaces skipped, an optional sign, then the digits up to the
  // first non-digit; 0 without digits (saturated at the int range).
  int asInt() const;
  // The value as a real; anything but white space after the number gives
  // the largest finite double, which callers take as the value itself.
  double asDouble() const;

  std::string key;
  std::string value;
};

class ZelResultBlock
{
public:
  // On `fichier`, which must outlive the block.
  explicit ZelResultBlock(ZelResultFile& fichier, const std::string& nom = {});
  virtual ~ZelResultBlock();
  ZelResultBlock(const ZelResultBlock&) = delete;
  ZelResultBlock& operator=(const ZelResultBlock&) = delete;

  // Adds the comma-separated KEY=VALUE items of the text (spaces trimmed at
  // both ends of keys and values; a bare KEY has an empty value; the first
  // value of a key wins). True.
  bool addHeaderText(const std::string& texte);
  void setItem(const std::string& cle, const std::string& valeur);
  // "%22.15e", surrounding spaces trimmed.
  void setItem(const std::string& cle, double valeur);
  void setItem(const std::string& cle, int valeur);
  const ZelHeaderItem* findItem(const std::string& cle) const;
  // The items as serialised, without the filling spaces.
  std::string headerText() const;

  // Writes the block at the end of the file. `entete`, when given, is the
  // whole header record as it is. False when the file is not open for
  // writing, the name is empty or does not begin with ".", or a record is
  // not written whole (what was written stays).
  bool write(const std::vector<unsigned char>* donnees = nullptr, const std::string* entete = nullptr);
  // Encoders: n tuples of w values each, every tuple preceded by `prefixe`
  // when it is not 0 (a prefix that is not a number counts as not 0).
  bool writeDoubles(int n, int w, const double* valeurs, double prefixe = 0.0, const std::string* entete = nullptr);
  bool writeInts(int n, int w, const std::int32_t* valeurs, std::int32_t prefixe = 0,
                 const std::string* entete = nullptr);
  bool writeBytes(int n, int w, const unsigned char* valeurs, unsigned char prefixe = 0,
                  const std::string* entete = nullptr);

  // The content of the data (header) record, read from the open file; false
  // (content empty) when the file is closed or the record is not all there.
  // The file position is restored.
  bool readData(std::vector<unsigned char>& contenu) const;
  bool readHeader(std::vector<unsigned char>& contenu) const;
  std::int64_t dataSize() const { return finDonnees - debutDonnees; }
  std::int64_t headerSize() const { return finEntete - debutEntete; }

  // Number of values the data record decodes to, for values of `taille`
  // bytes with skip k (every k-th value from the first dropped when k is not
  // 0); -1 when the record size is not a multiple of `taille`.
  std::int64_t nombreValeurs(int taille, int saut) const;
  // Decoders into a caller's array of `capacite` values: false when the data
  // cannot be read, its size is not a multiple of the value size, or it
  // decodes to more values than `capacite`. With skip k (not 0) the values at
  // positions 0, k, 2k, ... (the tuples' prefixes) are dropped.
  bool readDoubles(double* cible, std::int64_t capacite, int saut) const;
  bool readInts(std::int32_t* cible, std::int64_t capacite, int saut) const;
  // The same into a vector sized to the decoded count.
  bool readDoubles(std::vector<double>& cible, int saut) const;
  bool readInts(std::vector<std::int32_t>& cible, int saut) const;

  std::string name;
  // Content start and end of each record (-1 until written or read).
  std::int64_t debutNom = -1, finNom = -1;
  std::int64_t debutEntete = -1, finEntete = -1;
  std::int64_t debutDonnees = -1, finDonnees = -1;

private:
  friend class ZelResultFile;
  template <class T>
  bool decode(T* cible, std::int64_t capacite, int saut) const;
  template <class T>
  bool decode(std::vector<T>& cible, int saut) const;

  std::map<std::string, ZelHeaderItem> items;
  ZelResultFile& fichier;
};

class ZelResultFile
{
public:
  // Open modes: both reading codes read; `ecritureAvecFin` writes and adds
  // the end block at close; any other code writes without it.
  static constexpr int lecture = 121;
  static constexpr int lectureBis = 3012;
  static constexpr int ecritureAvecFin = 122;
  static const std::string nomFin;

  ZelResultFile();
  ZelResultFile(const std::string& nom, int mode);
  virtual ~ZelResultFile();
  ZelResultFile(const ZelResultFile&) = delete;
  ZelResultFile& operator=(const ZelResultFile&) = delete;

  void setFileName(const std::string& nom) { nomFichier = nom; }
  const std::string& donneNomFichier() const { return nomFichier; }
  // Closes first. Reading: opens and scans the file (false, no stream, when
  // it cannot be opened or a record inside it is malformed; a file cut short
  // opens with the blocks before the cut). Writing: starts an empty file.
  bool open(int mode);
  // Writing: adds the end block (mode `ecritureAvecFin`, when none was
  // written) and puts the file in place; false when it could not be written
  // (the previous file stays). Always empties the index.
  bool close();
  bool isOpen() const;
  bool enLecture() const { return lecteur != nullptr; }

  // One record at the current position; content offsets returned.
  bool writeRecord(const unsigned char* contenu, std::int64_t taille, std::int64_t& debut, std::int64_t& fin);
  bool readRecord(std::vector<unsigned char>& contenu, std::int64_t& debut, std::int64_t& fin);
  bool writeCount(std::int32_t n);
  // -1 when four bytes cannot be read.
  std::int32_t readCount();

  // Lookups in the index of a file open for reading; blocks of one name in
  // file order; ties go to the block that comes first.
  int countBlocks(const std::string& nom) const;
  ZelResultBlock* findBlock(const std::string& nom, int i) const;
  ZelResultBlock* findLatestBlock(const std::string& nom) const;
  // Among the blocks of that name whose header has the key (with exactly
  // that value): the one with the largest data start when `dernier` is 1,
  // else the smallest.
  ZelResultBlock* findBlockWithItem(const std::string& nom, const std::string& cle, const std::string& valeur,
                                    int dernier) const;
  const ZelHeaderItem* findItem(const std::string& nom, const std::string& cle, int dernier) const;
  // Every block in ascending name order (one name's blocks in file order).
  ZelResultBlock* firstBlock();
  ZelResultBlock* nextBlock();

  // Size of the file open for reading, in bytes.
  std::int64_t donneTaille() const { return taille; }

private:
  friend class ZelResultBlock;
  bool ecritureOuverte() const { return ecrivain != nullptr; }
  bool ecritOctets(const unsigned char* octets, std::int64_t n);
  // Reads n bytes at the current position; `finAtteinte` set when the file
  // ends first.
  bool litOctets(unsigned char* octets, std::int64_t n);
  // Reads [debut, fin) and restores the position.
  bool litZone(std::int64_t debut, std::int64_t fin, std::vector<unsigned char>& contenu);
  bool construitIndex();
  void videIndex();
  template <class Choix>
  ZelResultBlock* choisit(const std::string& nom, Choix garde, int dernier) const;

  std::string nomFichier;
  int mode = 0;
  std::unique_ptr<FichierAtomique> ecrivain;
  std::unique_ptr<std::ifstream> lecteur;
  std::int64_t position = 0;  // writing: bytes written so far
  std::int64_t taille = 0;    // reading: size of the file
  bool finAtteinte = false;
  // Reading: the blocks the scan made (owned), by name in file order.
  std::multimap<std::string, std::unique_ptr<ZelResultBlock>> index;
  std::multimap<std::string, std::unique_ptr<ZelResultBlock>>::iterator curseur;
  // Writing: the names of the blocks written (the writer owns the blocks).
  std::set<std::string> nomsEcrits;
};
