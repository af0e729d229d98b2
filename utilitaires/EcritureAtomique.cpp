#include "utilitaires/EcritureAtomique.h"

#include "utilitaires/Messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

std::string dossierDe(const std::string& chemin)
{
  const fs::path parent = fs::path(chemin).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string FichierAtomique::fichierReel(const std::string& chemin)
{
  return suitLiens(chemin);
}

FichierAtomique::FichierAtomique(const std::string& cheminCible, const std::string& cheminTemporaire)
    : cible(fichierReel(cheminCible))
{
  temporaire = cheminTemporaire.empty() ? cible + ".tmp~" : cheminTemporaire;
  errno = 0;
  sortie.open(temporaire, std::ios::out | std::ios::trunc | std::ios::binary);
  cree = sortie.is_open();
  if (!cree) erreurSysteme = errno;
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
  if (!sortie.is_open()) return echoue(0);
  errno = 0;
  sortie.flush();
  const bool ecrit = static_cast<bool>(sortie);
  int erreur = errno;
  sortie.close();
  if (erreur == 0) erreur = errno;
  if (!ecrit || sortie.fail()) return echoue(erreur != 0 ? erreur : EIO);
  errno = 0;
  if (!synchronise(temporaire, O_RDONLY)) return echoue(errno != 0 ? errno : EIO);
  pret = true;
  return true;
}

bool FichierAtomique::remplace()
{
  if (!pret || fait) return echoue(0);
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
  if (sortie.is_open()) sortie.close();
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
  {
    std::ifstream f(FichierAtomique::fichierReel(cible), std::ios::binary);
    if (f) {
      std::ostringstream lu;
      lu << f.rdbuf();
      ancien = lu.str();
    }
  }
  return ecritFichierAtomique(cible, ancien + texte);
}

bool ajouteEnFinDeFichier(const std::string& cible, const std::string& texte)
{
  errno = 0;
  const int fd = ::open(cible.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat etat {};
  const off_t avant = ::fstat(fd, &etat) == 0 ? etat.st_size : -1;
  int erreur = 0;
  const char* reste = texte.data();
  std::size_t aEcrire = texte.size();
  while (aEcrire > 0) {
    const ssize_t ecrits = ::write(fd, reste, aEcrire);
    if (ecrits < 0 && errno == EINTR) continue;
    if (ecrits <= 0) {
      erreur = ecrits < 0 ? errno : EIO;
      break;
    }
    reste += ecrits;
    aEcrire -= static_cast<std::size_t>(ecrits);
  }
  if (erreur == 0 && ::fsync(fd) != 0) erreur = errno;
  // The earlier lines stay as they were, without a torn one after them;
  // the reason reported stays the write's.
  if (erreur != 0 && avant >= 0) {
    const int coupe = ::ftruncate(fd, avant);
    (void)coupe;
  }
  if (::close(fd) != 0 && erreur == 0) erreur = errno;
  errno = erreur;
  return erreur == 0;
}

std::string temporaireAtomique(const std::string& cible)
{
  return FichierAtomique::fichierReel(cible) + ".tmp~";
}

bool installeTemporaire(const std::string& cheminCible)
{
  const std::string cible = FichierAtomique::fichierReel(cheminCible);
  const std::string temporaire = temporaireAtomique(cheminCible);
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
  std::error_code erreur;
  fs::remove(temporaireAtomique(cible), erreur);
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
