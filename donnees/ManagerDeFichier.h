#pragma once

#include "donnees/NoeudCle.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <string>

// Key paths.
//
// Operations taking `const char* format, ...` take a printf-like format in
// which only "%d" is expanded (from the next int argument); every other "%"
// sequence stays in the path as written. The expanded path is a dotted list
// of components, each a key name optionally followed by an index in square
// brackets: "Dependance.Modele[%d]" with 2 gives Dependance, Modele[2].
//
// Operations taking a `std::string` path (and `trouveCle`, `fermeFlux`,
// `trouveOuCreeCle`) take an already expanded path: nothing in it is ever
// expanded. Names read from a data file must go through these forms.

class Chaine;

// Expands "%d" in `format` from `arguments`; see above.
std::string expanseChemin(const char* format, va_list arguments);

// The keyword data-file manager. A root manager (built from a file name)
// parses the file once and owns the whole key tree; a sub-manager (made by
// creeManagerCle or trouveCle) is a view on one node of that tree and must not
// outlive its root. Values are never cached: every read opens the backing
// file, seeks to the value and extracts from there.
class ManagerDeFichier {
public:
  // Loads the file (syntax chosen by its extension), sorts the root's
  // children and, when verbeuxDonnees() is 1, dumps the tree on stdout. A file
  // that cannot be read gives an empty tree; the constructor never fails.
  explicit ManagerDeFichier(const char* nomFichier);
  explicit ManagerDeFichier(const std::string& nomFichier);
  explicit ManagerDeFichier(const Chaine& nomFichier);
  // The integer is not used.
  ManagerDeFichier(const Chaine& nomFichier, int);
  ManagerDeFichier(const ManagerDeFichier&) = delete;
  ManagerDeFichier& operator=(const ManagerDeFichier&) = delete;
  // A root manager deletes its tree and empties the syntax cache.
  ~ManagerDeFichier();

  // --- Lookup -------------------------------------------------------------

  // A new sub-manager on the node at the expanded path, or null. The caller
  // deletes the result.
  ManagerDeFichier* trouveCle(const char* chemin);
  // Walks like trouveCle but creates the missing components; never null. The
  // caller deletes the result.
  ManagerDeFichier* trouveOuCreeCle(const char* chemin);

  // Sub-manager on the key, or null when the key is missing. Caller deletes.
  ManagerDeFichier* creeManagerCle(const char* format, ...);
  ManagerDeFichier* creeManagerCle(const std::string& chemin);
  // A `Chaine` path is taken as already expanded, like a std::string one.
  ManagerDeFichier* creeManagerCle(const Chaine& chemin);
  // Same as creeManagerCle, after a notice on stderr to use creeManagerCle.
  ManagerDeFichier* donneManagerCle(const char* format, ...);

  bool existeCle(const char* format, ...);
  bool existeCle(const std::string& chemin);
  bool existeCleBis(const char* format, ...);

  // The backing file of the key (the linked file for a link such as
  // { M: mesh.t }), or the file gathered so far when a component is missing.
  // The text belongs to the tree or to the manager.
  const char* donneFichierCle(const char* format, ...);
  const char* donneFichierCle(const std::string& chemin);

  // Number of children of the key's node bearing that node's own name; 0 when
  // the key is missing.
  int nombreCles(const char* format, ...);
  int nombreCles(const std::string& chemin);

  NoeudCle* donneNoeudCle() const { return noeud; }
  // The name of the manager's node; null when there is no node.
  const char* donneNomCle() const;
  const char* getNomFichier() const { return nomFichier.c_str(); }
  // The file a read of this key's value opens: nomFichier, plus ".tmp" when
  // the value lives in the temporary file.
  std::string donneNomFichier() const;
  std::int32_t debutValeur() const;
  std::int32_t finValeur() const;

  // --- Typed reads ----------------------------------------------------------
  // A missing key, an unreadable file or a value that does not parse leaves
  // the target unchanged. Extraction starts at the value and is not bounded by
  // its end. Types: int, unsigned int (also std::uint32_t), double, bool (0 or
  // 1), char (one non-blank character), std::string (one word).

  template <typename T>
  void lireCleFormatee(T& cible, const char* format, ...);

  void lireCleFormatee(int& cible, const std::string& chemin);
  void lireCleFormatee(unsigned int& cible, const std::string& chemin);
  void lireCleFormatee(double& cible, const std::string& chemin);
  void lireCleFormatee(bool& cible, const std::string& chemin);
  void lireCleFormatee(char& cible, const std::string& chemin);
  void lireCleFormatee(std::string& cible, const std::string& chemin);

  // One word copied into the caller's buffer of `capacite` bytes: at most
  // capacite - 1 bytes are copied and the text is always terminated.
  void lireCleFormatee(char* tampon, std::size_t capacite, const char* format, ...);
  void lireCleFormatee(char* tampon, std::size_t capacite, const std::string& chemin);

  // Reads n numbers into (*tableau)[0] .. (*tableau)[n-1] of the caller's
  // existing array; after a failed extraction the rest keep their values.
  void lireTableauxCleFormatee(double** tableau, int n, const char* format, ...);

  // --- Value streams --------------------------------------------------------

  // A new input stream, owned by the caller, positioned at the key's value
  // (read from the file cache when it holds the file). A missing key writes a
  // line on stderr and throws the C string "Cle introuvable".
  std::istream* ouvreFluxCle(const char* format, ...);
  std::istream* ouvreFluxCle(const std::string& chemin);
  std::istream* ouvreFluxCle(const Chaine& chemin);
  // Releases the stream and returns how far the reader went past the value:
  // 0 inside it, n bytes past its end, -1 at the end of the input or when the
  // key is missing.
  int fermeFluxCle(std::istream* flux, const char* format, ...);
  int fermeFlux(const char* chemin, std::istream* flux);
  int fermeFluxCle(std::istream* flux, const Chaine& chemin);
  int fermeFlux(const Chaine& chemin, std::istream* flux);
  int mesureDepassement(std::istream& flux) const;

  // --- Writes and saves -----------------------------------------------------

  // A new output stream, owned by the caller, on the temporary file (backing
  // file + ".tmp") where the key's new value is to be written; the key is
  // created when missing. Give it back to fermeEcritureCle.
  std::ofstream* ouvreEcritureCle(const char* format, ...);
  void fermeEcritureCle(std::ofstream* flux, const char* format, ...);
  void fermeEcritureCle(const char* chemin, std::ofstream* flux);
  // Makes the key a link to `fichierLien` (the file is not loaded).
  void ecritLienCle(const char* fichierLien, const char* format, ...);
  // Writes the tree back to nomFichier (backup "F~" then rename), then deletes
  // the temporary file.
  void sauve();
  // Saves to a new file, which becomes this manager's file.
  void sauveSous(const char* nouveauNom);
  // Gives back to the tree the values that the temporary file holds.
  void relitTemporaire();

private:
  // A sub-manager on `n`, backed by `fichier`.
  ManagerDeFichier(std::string fichier, NoeudCle* n);

  std::ofstream* ouvreEcriture(const std::string& chemin);
  void ecritLien(const std::string& fichierLien, const std::string& chemin);
  // The key's file opened at the first byte of its value; null when the key
  // or its file is missing.
  std::unique_ptr<std::ifstream> ouvreValeur(const std::string& chemin);
  template <typename T>
  void lireValeur(T& cible, const std::string& chemin);

  bool proprietaire = false;
  std::string nomFichier;
  NoeudCle* noeud = nullptr;
  std::unique_ptr<NoeudCle> racine;  // the tree, for a root manager only
};

template <typename T>
void ManagerDeFichier::lireCleFormatee(T& cible, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  // Only the types listed above have an overload: any other T fails to compile.
  lireCleFormatee(cible, chemin);
}

// The file cache: file name -> text of the file. While not empty, ouvreFluxCle
// reads the files it holds from it instead of from the disk.
std::map<std::string, std::string>& donneFichiersEnMemoire();
// Reads the file line by line into the cache (each line followed by a line
// feed); an entry already present stays unchanged.
void chargeFichierEnMemoire(const char* nomFichier);
