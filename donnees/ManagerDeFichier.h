#pragma once

#include "donnees/NoeudCle.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

// Key paths.
//
// Operations taking `const char* format` and arguments take a printf-like
// format in which only "%d" is expanded (from the next argument); every other
// "%" sequence stays in the path as written. The arguments are checked when
// the call is compiled: only integers that an int holds are accepted (a
// double or a size_t does not compile). A "%d" left without an argument stays
// in the path. The expanded path is a dotted list
// of components, each a key name optionally followed by an index in square
// brackets: "Dependance.Modele[%d]" with 2 gives Dependance, Modele[2].
//
// Operations taking a `std::string` path (and `trouveCle`, `fermeFlux`,
// `trouveOuCreeCle`) take an already expanded path: nothing in it is ever
// expanded. Names read from a data file must go through these forms.

class Chaine;
class FluxValeur;

// Expands "%d" in `format` from the `nombre` values of `arguments`.
std::string expanseChemin(const char* format, const int* arguments, std::size_t nombre);

template <class... A>
std::string cheminFormate(const char* format, const A&... arguments)
{
  static_assert(((std::is_integral_v<A> && sizeof(A) <= sizeof(int)) && ...),
                "key paths expand \"%d\" from int arguments only");
  const int valeurs[] = {0, static_cast<int>(arguments)...};
  return expanseChemin(format, valeurs + 1, sizeof...(A));
}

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
  template <class... A>
  ManagerDeFichier* creeManagerCle(const char* format, const A&... arguments)
  {
    return creeManagerCle(cheminFormate(format, arguments...));
  }
  ManagerDeFichier* creeManagerCle(const std::string& chemin);
  // A `Chaine` path is taken as already expanded, like a std::string one.
  ManagerDeFichier* creeManagerCle(const Chaine& chemin);
  // Same as creeManagerCle, after a notice on stderr to use creeManagerCle.
  template <class... A>
  ManagerDeFichier* donneManagerCle(const char* format, const A&... arguments)
  {
    return donneManagerCle(cheminFormate(format, arguments...));
  }
  ManagerDeFichier* donneManagerCle(const std::string& chemin);

  template <class... A>
  bool existeCle(const char* format, const A&... arguments)
  {
    return existeCle(cheminFormate(format, arguments...));
  }
  bool existeCle(const std::string& chemin);
  template <class... A>
  bool existeCleBis(const char* format, const A&... arguments)
  {
    return existeCle(cheminFormate(format, arguments...));
  }

  // The backing file of the key (the linked file for a link such as
  // { M: mesh.t }), or the file gathered so far when a component is missing.
  // The text belongs to the tree or to the manager.
  template <class... A>
  const char* donneFichierCle(const char* format, const A&... arguments)
  {
    return donneFichierCle(cheminFormate(format, arguments...));
  }
  const char* donneFichierCle(const std::string& chemin);

  // Number of children of the key's node bearing that node's own name; 0 when
  // the key is missing.
  template <class... A>
  int nombreCles(const char* format, const A&... arguments)
  {
    return nombreCles(cheminFormate(format, arguments...));
  }
  int nombreCles(const std::string& chemin);

  NoeudCle* donneNoeudCle() const { return noeud; }
  // The name of the manager's node; null when there is no node.
  const char* donneNomCle() const;
  // On a sub-manager of a link, the linked file, which the caller reads with
  // a reader of its own: the key counts as read whole.
  const char* getNomFichier() const
  {
    if (!proprietaire && noeud && !noeud->donneFichier().empty()) noeud->marqueLueEnBloc();
    return nomFichier.c_str();
  }
  // The file a read of this key's value opens: nomFichier, plus ".tmp" when
  // the value lives in the temporary file.
  std::string donneNomFichier() const;
  // The value's offsets in donneNomFichier(). Asking for them marks the key
  // read whole (see NoeudCle::marqueLueEnBloc).
  std::int32_t debutValeur() const;
  std::int32_t finValeur() const;

  // --- Typed reads ----------------------------------------------------------
  // A missing key or an unreadable file leaves the target unchanged.
  // Extraction starts at the value and is not bounded by its end. Types: int,
  // unsigned int (also std::uint32_t), double, bool (0 or 1), char (one
  // non-blank character), std::string (one word). A number is read whole: a
  // word that is not wholly a number of the type stops the run (see
  // FluxValeur.h); an empty value leaves the target unchanged and gets one
  // "Attention :" line from the master, at the read or, for a key only other
  // processes read, with the report of the never-read keys (ClesJamaisLues.h).

  template <typename T, class... A>
  void lireCleFormatee(T& cible, const char* format, const A&... arguments)
  {
    // Only the types listed above have an overload: any other T fails to compile.
    lireCleFormatee(cible, cheminFormate(format, arguments...));
  }

  void lireCleFormatee(int& cible, const std::string& chemin);
  void lireCleFormatee(unsigned int& cible, const std::string& chemin);
  void lireCleFormatee(double& cible, const std::string& chemin);
  void lireCleFormatee(bool& cible, const std::string& chemin);
  void lireCleFormatee(char& cible, const std::string& chemin);
  void lireCleFormatee(std::string& cible, const std::string& chemin);

  // One word copied into the caller's buffer of `capacite` bytes: at most
  // capacite - 1 bytes are copied and the text is always terminated.
  template <class... A>
  void lireCleFormatee(char* tampon, std::size_t capacite, const char* format, const A&... arguments)
  {
    lireCleFormatee(tampon, capacite, cheminFormate(format, arguments...));
  }
  void lireCleFormatee(char* tampon, std::size_t capacite, const std::string& chemin);

  // Reads n numbers into (*tableau)[0] .. (*tableau)[n-1] of the caller's
  // existing array; a value that holds fewer keeps the rest as they were (a
  // word that is no number stops the run).
  template <class... A>
  void lireTableauxCleFormatee(double** tableau, int n, const char* format, const A&... arguments)
  {
    lireTableauxCleFormatee(tableau, n, cheminFormate(format, arguments...));
  }
  void lireTableauxCleFormatee(double** tableau, int n, const std::string& chemin);

  // --- Value streams --------------------------------------------------------

  // A new input stream, owned by the caller, positioned at the key's value
  // (read from the file cache when it holds the file), whose numbers are read
  // whole (FluxValeur.h). A missing key writes a line on stderr and throws
  // the C string "Cle introuvable".
  template <class... A>
  std::istream* ouvreFluxCle(const char* format, const A&... arguments)
  {
    return ouvreFluxCle(cheminFormate(format, arguments...));
  }
  std::istream* ouvreFluxCle(const std::string& chemin);
  std::istream* ouvreFluxCle(const Chaine& chemin);
  // Releases the stream and returns how far the reader went past the value:
  // 0 inside it, n bytes past its end, -1 at the end of the input or when the
  // key is missing.
  template <class... A>
  int fermeFluxCle(std::istream* flux, const char* format, const A&... arguments)
  {
    return fermeFlux(cheminFormate(format, arguments...).c_str(), flux);
  }
  int fermeFlux(const char* chemin, std::istream* flux);
  int fermeFluxCle(std::istream* flux, const Chaine& chemin);
  int fermeFlux(const Chaine& chemin, std::istream* flux);
  int mesureDepassement(std::istream& flux) const;

  // --- Writes and saves -----------------------------------------------------
  //
  // Collective when the parallel context exists: every process calls them in
  // the same order, only the master touches the files, and every process
  // takes the master's outcome (and the same offsets). A refusal prints a
  // line starting "Erreur :" and leaves the files and the tree as they were.

  // A new output stream, owned by the caller, on the temporary file (backing
  // file + ".tmp") where the key's new value is to be written; the key is
  // created when missing. Give it back to fermeEcritureCle. A key with
  // children (a block, a parsed include) is refused: the stream is then in a
  // failed state. On the other processes the stream writes nowhere.
  template <class... A>
  std::ofstream* ouvreEcritureCle(const char* format, const A&... arguments)
  {
    return ouvreEcriture(cheminFormate(format, arguments...));
  }
  std::ofstream* ouvreEcritureCle(const Chaine& chemin);
  // Records the end of the value and releases the stream; false when the
  // value could not be written.
  template <class... A>
  bool fermeEcritureCle(std::ofstream* flux, const char* format, const A&... arguments)
  {
    return fermeEcriture(cheminFormate(format, arguments...), flux);
  }
  bool fermeEcritureCle(const char* chemin, std::ofstream* flux);
  bool fermeEcritureCle(std::ofstream* flux, const Chaine& chemin);
  // Makes the key a link to `fichierLien` (the file is not loaded). Refused
  // for a key with children and for a file name that the data file could not
  // hold (empty, or with a blank, "{", "}" or ",").
  template <class... A>
  bool ecritLienCle(const char* fichierLien, const char* format, const A&... arguments)
  {
    return ecritLien(fichierLien ? fichierLien : "", cheminFormate(format, arguments...));
  }
  bool ecritLienCle(const Chaine& fichierLien, const Chaine& chemin);
  // Writes the tree back to nomFichier and every parsed include it holds, as
  // one transaction (each file through "F~" renamed over F), then deletes
  // the temporary files whose values went in. Refused when this manager's
  // file was never parsed, when one file would get two different texts, or
  // when a name could not be read back. True when every file was replaced.
  bool sauve();
  // Saves to a new file, which becomes this manager's file; refused onto a
  // file that the tree includes.
  bool sauveSous(const char* nouveauNom);
  // Gives back to the tree the values that the temporary file holds.
  void relitTemporaire();

private:
  // A sub-manager on `n`, backed by `fichier`; `chemin` is the path of `n`
  // from the node that owns that file.
  ManagerDeFichier(std::string fichier, NoeudCle* n, std::string chemin);

  // The walk of trouveCle / trouveOuCreeCle (creating missing components when
  // `cree` is set): the node, its backing file and its path from the node
  // that owns that file; plus the file holding the node's own tag and its
  // path there (they differ from the first two for a link).
  struct Marche {
    NoeudCle* noeud = nullptr;
    std::string fichier;
    std::string chemin;
    std::string fichierBalise;
    std::string cheminBalise;
    // The walk went through a link to a file no syntax parsed: what lies
    // below it cannot be saved.
    bool sousLienExterne = false;
    std::string lienExterneTraverse;
  };
  Marche marche(const std::string& chemin, bool cree);
  bool refuseSousLienExterne(const Marche& existant, const std::string& chemin);

  std::ofstream* ouvreEcriture(const std::string& chemin);
  bool fermeEcriture(const std::string& chemin, std::ofstream* flux);
  bool ecritLien(const std::string& fichierLien, const std::string& chemin);
  bool sauveVers(const std::string& cible, bool nouveauNom);
  // The file of a key found by trouveCle (`sonde`), opened at the first byte
  // of its value; null when the key or its file is missing.
  static std::unique_ptr<FluxValeur> ouvreValeur(const ManagerDeFichier* sonde, const std::string& chemin);
  // The key as a message names it: its path in its file, or `chemin` on
  // the node of a file.
  std::string nomCle(const std::string& chemin) const;
  // True when the node's value lies in its own backing file (not a link's
  // whole file) and holds no keys.
  bool valeurPropre() const;
  std::int32_t debutValeurNonMarque() const;
  // A reader that asks where the value lies reads its text itself: the key
  // counts as read whole.
  void marqueLueParSesOffsets() const;
  template <typename T>
  void lireValeur(T& cible, const std::string& chemin);

  bool proprietaire = false;
  std::string nomFichier;
  // Path of `noeud` from the node that owns nomFichier ("" on that node):
  // what a write through this manager records in the temporary file.
  std::string cheminDansFichier;
  NoeudCle* noeud = nullptr;
  std::unique_ptr<NoeudCle> racine;  // the tree, for a root manager only
};

// The file cache: file name -> text of the file. While not empty, ouvreFluxCle
// reads the files it holds from it instead of from the disk.
std::map<std::string, std::string>& donneFichiersEnMemoire();
// Reads the file line by line into the cache (each line followed by a line
// feed); an entry already present stays unchanged.
void chargeFichierEnMemoire(const char* nomFichier);

// Stops the whole job from this process when it can read the file `nom`
// neither from the cache nor from the disk: "Erreur : <qui> : le fichier
// <quoi> <nom> ne peut etre lu sur ce processus". Where every process reads
// a file itself, the loader gives an empty tree for one it cannot open: a
// process alone without the file would compute without its contents, or
// wait at the next exchange for a master that read them.
void exigeFichierLisible(const std::string& nom, const std::string& qui, const char* quoi);
