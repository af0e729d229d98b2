#pragma once

#include <fstream>
#include <ostream>
#include <string>

// A file buffer that keeps the system's reason (errno) of its first failed
// write: a stream only records that a write failed, and errno has changed
// many times by the time the writer checks.
class TamponFichierVerifie : public std::filebuf {
public:
  int donneErreur() const { return erreur; }
  // For a FIFO or a socket: a reader that has gone makes a write fail with
  // EPIPE ("Broken pipe"), kept as any other reason, instead of raising the
  // signal that would end the process.
  void ecritDansUnTube() { tube = true; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;

private:
  int erreur = 0;
  bool tube = false;
  void note();
};

// Every file the system writes goes through here: the text goes to a temporary
// file beside the target, is flushed to disk, and only then renamed over the
// target, so the previous file survives any failure (disk full, crash, a
// refused write). A target that is a symbolic link is written through to the
// file it names; the link stays. A target that is no regular file (a device,
// a FIFO, a socket, directly or through a link) is written in place, every
// write checked, and never replaced: the node stays what it was; a reader of
// a FIFO that has gone is a failed write ("Broken pipe"), never a signal.
//
//   FichierAtomique f("resultat.txt");
//   f.flux() << ...;
//   if (!f.valide()) ... the old "resultat.txt" is untouched
//
// A save that spans several files prepares all of them first (`prepare`) and
// renames them only when every one is complete (`remplace`); whatever was not
// validated is removed by the destructor.
class FichierAtomique {
public:
  // `temporaire` names the temporary file; by default the target's name
  // followed by "." + the process id + ".tmp~" in the target's folder: the
  // writing process's own, so that two runs writing one file at once each
  // put their own whole text in place.
  explicit FichierAtomique(const std::string& cible, const std::string& temporaire = {});
  ~FichierAtomique();
  FichierAtomique(const FichierAtomique&) = delete;
  FichierAtomique& operator=(const FichierAtomique&) = delete;

  // False when the temporary file could not be created. Every failure below
  // leaves the system's reason in errno (and in donneErreurSysteme).
  bool ouvert() const { return tampon.is_open(); }
  std::ostream& flux() { return sortie; }

  // Closes the temporary and flushes it to disk. False on any write error.
  bool prepare();
  // Renames the prepared temporary over the target and flushes the folder.
  bool remplace();
  // prepare() then remplace().
  bool valide();
  // Removes the temporary without touching the target.
  void abandonne();

  // The file a write to `chemin` replaces: a symbolic link is followed (to
  // any depth), so that the link itself stays a link.
  static std::string fichierReel(const std::string& chemin);

  // The file actually replaced (the link's target for a symbolic link).
  const std::string& donneCible() const { return cible; }
  const std::string& donneTemporaire() const { return temporaire; }
  // The errno of the last failure (0 before any).
  int donneErreurSysteme() const { return erreurSysteme; }

private:
  std::string cible;
  bool enPlace = false;  // a device, a FIFO or a socket: written, never replaced
  std::string temporaire;
  TamponFichierVerifie tampon;
  std::ostream sortie{&tampon};
  bool cree = false;  // the temporary was created here
  bool pret = false;
  bool fait = false;
  int erreurSysteme = 0;

  bool echoue(int erreur);
};

// Writes `contenu` to `cible` as one step. False (and `cible` unchanged) on
// failure.
bool ecritFichierAtomique(const std::string& cible, const std::string& contenu);

// Appends `texte` to `cible` (created when absent) as one step: the old text
// and the new go to a temporary that replaces the file. False (and `cible`
// unchanged) on failure.
bool ajouteFichierAtomique(const std::string& cible, const std::string& texte);

// Appends `texte` to `cible` (created when absent) in place, for a history
// or log that grows by one line or block per step: the earlier lines are
// never rewritten, so they survive any failure, and a step costs only its
// own text (a rewrite of the whole file at every step would grow with the
// square of the run's length). The text is on disk when the call returns;
// when it cannot all be written, the file is cut back to its earlier length
// (no half line) and the call returns false, the reason in errno.
// With a non-empty `remplace` the text takes the place of the file's last
// bytes, which must be exactly `remplace` (the closing lines of a list that
// grows inside them): one write over them, flushed to disk; on failure those
// bytes are written back and the file cut back to its earlier length. A file
// shorter than that, or no regular file, is a failure (EINVAL) left as it
// was; a file that ends otherwise, or that has more than one hard link (it
// would change under its other names too), is one too (ECANCELED), left as
// it was, so that the caller can write it whole instead.
bool ajouteEnFinDeFichier(const std::string& cible, const std::string& texte, const std::string& remplace = {});

// Files written by another library (a PETSc viewer, say), which opens them by
// name: it writes to `temporaireAtomique(cible)`; `installeTemporaire` then
// flushes that file to disk and renames it over `cible` (false, `cible`
// unchanged, on failure); `abandonneTemporaire` removes it. The temporary
// is the calling process's own (see FichierAtomique): the process that
// writes it installs or removes it.
std::string temporaireAtomique(const std::string& cible);
bool installeTemporaire(const std::string& cible);
void abandonneTemporaire(const std::string& cible);

// A file the run cannot write ends the run on every process (ErreurFatale
// aborts the job): a result lost while the run ends with status 0 would look
// like success. The message names the file and the system's reason (errno
// `erreur`, as the calls above leave it). Files already written stay.
[[noreturn]] void ecritureImpossible(const std::string& fichier, int erreur);
// The same for a FichierAtomique that failed: its temporary is removed first
// (the stop runs no destructor), then the run ends naming its target and its
// reason.
[[noreturn]] void ecritureImpossible(FichierAtomique& fichier);
