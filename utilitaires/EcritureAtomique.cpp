#include "utilitaires/EcritureAtomique.h"

#include "utilitaires/Messages.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string suitLiens(const std::string& chemin)
{
  std::error_code erreur;
  fs::path p = chemin;
  for (int saut = 0; saut < 40 && fs::is_symlink(fs::symlink_status(p, erreur)); ++saut) {
    fs::path suivant = fs::read_symlink(p, erreur);
    if (erreur) break;
    p = suivant.is_absolute() ? suivant : p.parent_path() / suivant;
  }
  return p.lexically_normal().string();
}

bool synchronise(const std::string& chemin, int mode)
{
  const int fd = ::open(chemin.c_str(), mode);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A target that stands and is no regular file: a device, a FIFO, a socket.
// Such a file is not the data it receives: it is written in place, never
// replaced by a temporary renamed over it (the node itself would be lost).
bool recoitEnPlace(const std::string& chemin)
{
  struct stat etat {};
  if (::stat(chemin.c_str(), &etat) != 0) return false;
  return S_ISCHR(etat.st_mode) || S_ISBLK(etat.st_mode) || S_ISFIFO(etat.st_mode) || S_ISSOCK(etat.st_mode);
}

// While it lives, SIGPIPE is blocked on the calling thread: a write to a
// FIFO or a socket whose reader has gone then fails with EPIPE, which the
// writer reports like any other reason, instead of ending the process. The
// signal such a write raised is taken back before the mask is restored; one
// that was pending before is left alone.
class SansSignalTube {
public:
  SansSignalTube()
  {
    sigemptyset(&tube);
    sigaddset(&tube, SIGPIPE);
    sigset_t enAttente;
    dejaEnAttente = sigpending(&enAttente) == 0 && sigismember(&enAttente, SIGPIPE) == 1;
    bloque = pthread_sigmask(SIG_BLOCK, &tube, &ancien) == 0;
  }
  ~SansSignalTube()
  {
    if (!bloque) return;
    const int erreur = errno;
    sigset_t enAttente;
    if (!dejaEnAttente && sigpending(&enAttente) == 0 && sigismember(&enAttente, SIGPIPE) == 1) {
      const struct timespec zero {};
      while (sigtimedwait(&tube, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &ancien, nullptr);
    errno = erreur;
  }
  SansSignalTube(const SansSignalTube&) = delete;
  SansSignalTube& operator=(const SansSignalTube&) = delete;

private:
  sigset_t tube {};
  sigset_t ancien {};
  bool dejaEnAttente = false;
  bool bloque = false;
};

// The temporary of a write to the regular file `reel`: beside it (a rename
// never crosses file systems), and named after the writing process, so that
// two runs writing the same file in one folder never write, rename or remove
// each other's temporary.
std::string temporaireDuProcessus(const std::string& reel)
{
  return reel + "." + std::to_string(static_cast<long long>(::getpid())) + ".tmp~";
}

std::string dossierDe(const std::string& chemin)
{
  const fs::path parent = fs::path(chemin).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

// The writes keep the caller's errno when they succeed.
void TamponFichierVerifie::note()
{
  if (erreur == 0) erreur = errno != 0 ? errno : EIO;
}

TamponFichierVerifie::int_type TamponFichierVerifie::overflow(int_type c)
{
  std::optional<SansSignalTube> garde;
  if (tube) garde.emplace();
  const int avant = errno;
  errno = 0;
  const int_type r = std::filebuf::overflow(c);
  if (traits_type::eq_int_type(r, traits_type::eof())) note();
  else errno = avant;
  return r;
}

std::streamsize TamponFichierVerifie::xsputn(const char_type* s, std::streamsize n)
{
  std::optional<SansSignalTube> garde;
  if (tube) garde.emplace();
  const int avant = errno;
  errno = 0;
  const std::streamsize r = std::filebuf::xsputn(s, n);
  if (r < n) note();
  else errno = avant;
  return r;
}

int TamponFichierVerifie::sync()
{
  std::optional<SansSignalTube> garde;
  if (tube) garde.emplace();
  const int avant = errno;
  errno = 0;
  const int r = std::filebuf::sync();
  if (r != 0) note();
  else errno = avant;
  return r;
}

std::string FichierAtomique::fichierReel(const std::string& chemin)
{
  return suitLiens(chemin);
}

FichierAtomique::FichierAtomique(const std::string& cheminCible, const std::string& cheminTemporaire)
    : cible(fichierReel(cheminCible)), enPlace(recoitEnPlace(cible))
{
  if (enPlace) temporaire = cible;
  else temporaire = cheminTemporaire.empty() ? temporaireDuProcessus(cible) : cheminTemporaire;
  if (enPlace) tampon.ecritDansUnTube();
  errno = 0;
  const bool ouvert = tampon.open(temporaire, std::ios::out | std::ios::trunc | std::ios::binary) != nullptr;
  cree = !enPlace && ouvert;
  if (!ouvert) {
    erreurSysteme = errno;
    sortie.setstate(std::ios::badbit);
  }
}

FichierAtomique::~FichierAtomique()
{
  // The caller may still read errno after a failed write.
  const int ancien = errno;
  if (!fait) abandonne();
  errno = ancien;
}

bool FichierAtomique::echoue(int erreur)
{
  if (erreur != 0) erreurSysteme = erreur;
  errno = erreurSysteme;
  return false;
}

bool FichierAtomique::prepare()
{
  if (pret) return true;
  if (!tampon.is_open()) return echoue(0);
  errno = 0;
  sortie.flush();
  const bool ecrit = static_cast<bool>(sortie);
  const bool ferme = tampon.close() != nullptr;
  // The reason of the first failed write, wherever in the text it came.
  int erreur = tampon.donneErreur();
  if (erreur == 0) erreur = errno;
  if (!ecrit || !ferme) return echoue(erreur != 0 ? erreur : EIO);
  // A device or a FIFO holds nothing to flush to disk (and opening a FIFO
  // again would wait for a writer).
  if (enPlace) {
    pret = true;
    return true;
  }
  errno = 0;
  if (!synchronise(temporaire, O_RDONLY)) return echoue(errno != 0 ? errno : EIO);
  pret = true;
  return true;
}

bool FichierAtomique::remplace()
{
  if (!pret || fait) return echoue(0);
  if (enPlace) {
    fait = true;
    return true;
  }
  std::error_code erreur;
  fs::rename(temporaire, cible, erreur);
  if (erreur) return echoue(erreur.value());
  fait = true;
  synchronise(dossierDe(cible), O_RDONLY | O_DIRECTORY);
  return true;
}

bool FichierAtomique::valide()
{
  return prepare() && remplace();
}

void FichierAtomique::abandonne()
{
  if (tampon.is_open()) tampon.close();
  std::error_code erreur;
  // Only what this object created: whatever stood in the way stays.
  if (!fait && cree) fs::remove(temporaire, erreur);
  pret = false;
}

bool ecritFichierAtomique(const std::string& cible, const std::string& contenu)
{
  FichierAtomique fichier(cible);
  if (!fichier.ouvert()) return false;
  fichier.flux().write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
  return fichier.valide();
}

bool ajouteFichierAtomique(const std::string& cible, const std::string& texte)
{
  std::string ancien;
  const std::string reel = FichierAtomique::fichierReel(cible);
  // A device or a FIFO is only written: what it would give back is no
  // earlier text of this file.
  if (!recoitEnPlace(reel)) {
    std::ifstream f(reel, std::ios::binary);
    if (f) {
      std::ostringstream lu;
      lu << f.rdbuf();
      ancien = lu.str();
    }
  }
  return ecritFichierAtomique(cible, ancien + texte);
}

namespace {

// Writes all of `texte` at the file's end (position < 0, O_APPEND) or from
// `position`; 0, or the errno of the first failed write.
int ecritTout(int fd, const std::string& texte, off_t position)
{
  const char* reste = texte.data();
  std::size_t aEcrire = texte.size();
  while (aEcrire > 0) {
    const ssize_t ecrits = position < 0 ? ::write(fd, reste, aEcrire) : ::pwrite(fd, reste, aEcrire, position);
    if (ecrits < 0 && errno == EINTR) continue;
    if (ecrits <= 0) return ecrits < 0 ? errno : EIO;
    reste += ecrits;
    aEcrire -= static_cast<std::size_t>(ecrits);
    if (position >= 0) position += ecrits;
  }
  return 0;
}

// The `n` bytes from `position` (false when the file holds fewer; `octets`
// then holds only what was read).
bool litOctets(int fd, off_t position, std::size_t n, std::string& octets)
{
  octets.assign(n, '\0');
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t k = ::pread(fd, &octets[lus], n - lus, position + static_cast<off_t>(lus));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      octets.resize(lus);
      return false;
    }
    lus += static_cast<std::size_t>(k);
  }
  return true;
}

}  // namespace

bool ajouteEnFinDeFichier(const std::string& cible, const std::string& texte, const std::string& remplace)
{
  errno = 0;
  const std::size_t remplaces = remplace.size();
  const int fd = ::open(cible.c_str(), remplaces > 0 ? O_RDWR | O_CLOEXEC : O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                        0666);
  if (fd < 0) return false;
  // Nothing to add (a step that wrote no line): the file exists, as the
  // caller asked, and is left as it is.
  if (texte.empty() && remplaces == 0) return ::close(fd) == 0;
  struct stat etat {};
  const bool connu = ::fstat(fd, &etat) == 0;
  // A device or a FIFO (a link to a null device, say) only receives the
  // text: nothing to flush to disk or to cut back.
  const bool ordinaire = connu && S_ISREG(etat.st_mode);
  const off_t avant = connu && ordinaire ? etat.st_size : -1;
  int erreur = 0;
  std::string fin;
  off_t debut = -1;
  if (remplaces > 0) {
    // The bytes replaced are read first, so that a failed write can put
    // them back, and so that the text goes over what the caller expects
    // there and nothing else.
    debut = avant - static_cast<off_t>(remplaces);
    if (!ordinaire || debut < 0) erreur = EINVAL;
    // A file that has other names too would change under all of them: the
    // caller writes it whole, which gives this name a file of its own.
    else if (etat.st_nlink > 1) erreur = ECANCELED;
    else if (!litOctets(fd, debut, remplaces, fin)) erreur = errno != 0 ? errno : EIO;
    else if (fin != remplace) erreur = ECANCELED;
  }
  // Only a write that was tried has anything to take back: bytes not read
  // whole are never written over the file.
  const bool ecrit = erreur == 0;
  if (ecrit) {
    // A FIFO whose reader has gone: a failed write, not a signal.
    std::optional<SansSignalTube> garde;
    if (!ordinaire) garde.emplace();
    erreur = ecritTout(fd, texte, debut);
  }
  if (erreur == 0 && ordinaire && ::fsync(fd) != 0) erreur = errno;
  // The earlier text stays as it was, without a torn line after it; the
  // reason reported stays the write's.
  if (erreur != 0 && ecrit && avant >= 0) {
    if (remplaces > 0) (void)ecritTout(fd, fin, debut);
    const int coupe = ::ftruncate(fd, avant);
    (void)coupe;
    if (remplaces > 0) (void)::fsync(fd);
  }
  if (::close(fd) != 0 && erreur == 0) erreur = errno;
  errno = erreur;
  return erreur == 0;
}

namespace {

// The temporary of the file `reel` (its links already followed): the file
// itself when it is written in place.
std::string temporaireDuReel(const std::string& reel) { return recoitEnPlace(reel) ? reel : temporaireDuProcessus(reel); }

}  // namespace

std::string temporaireAtomique(const std::string& cible)
{
  return temporaireDuReel(FichierAtomique::fichierReel(cible));
}

bool installeTemporaire(const std::string& cheminCible)
{
  const std::string cible = FichierAtomique::fichierReel(cheminCible);
  const std::string temporaire = temporaireDuReel(cible);
  // Written in place: nothing to put there.
  if (temporaire == cible) return true;
  errno = 0;
  if (!synchronise(temporaire, O_RDONLY)) return false;
  std::error_code erreur;
  fs::rename(temporaire, cible, erreur);
  if (erreur) {
    errno = erreur.value();
    return false;
  }
  synchronise(dossierDe(cible), O_RDONLY | O_DIRECTORY);
  return true;
}

void abandonneTemporaire(const std::string& cible)
{
  const std::string reel = FichierAtomique::fichierReel(cible);
  const std::string temporaire = temporaireDuReel(reel);
  // A device or a FIFO written in place is no temporary of ours.
  if (temporaire == reel) return;
  std::error_code erreur;
  fs::remove(temporaire, erreur);
}

void ecritureImpossible(const std::string& fichier, int erreur)
{
  ErreurFatale("Erreur : impossible d'ecrire le fichier %s : %s\n", fichier.c_str(),
               erreur != 0 ? std::strerror(erreur) : "erreur d'ecriture");
}

void ecritureImpossible(FichierAtomique& fichier)
{
  const std::string cible = fichier.donneCible();
  const int erreur = fichier.donneErreurSysteme();
  fichier.abandonne();
  ecritureImpossible(cible, erreur);
}
