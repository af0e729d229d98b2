#include "utilitaires/EcritureAtomique.h"

#include "commun/DossierTemporaire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void ecrit(const std::string& chemin, const std::string& texte)
{
  std::ofstream(chemin, std::ios::binary) << texte;
}

}  // namespace

TEST(EcritureAtomique, RemplaceLeFichierEtNeLaisseAucunTemporaire)
{
  DossierTemporaire d;
  ecrit(d / "a.txt", "ancien");
  ASSERT_TRUE(ecritFichierAtomique(d / "a.txt", "nouveau"));
  EXPECT_EQ(contenu(d / "a.txt"), "nouveau");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);
}

TEST(EcritureAtomique, UnAbandonLaisseLAncienFichierIntact)
{
  DossierTemporaire d;
  ecrit(d / "a.txt", "ancien");
  {
    FichierAtomique f(d / "a.txt");
    f.flux() << "moitie";
  }
  EXPECT_EQ(contenu(d / "a.txt"), "ancien");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);
}

TEST(EcritureAtomique, UnDossierAbsentEstUnEchecSansEcriture)
{
  DossierTemporaire d;
  EXPECT_FALSE(ecritFichierAtomique(d / "absent/a.txt", "x"));
  EXPECT_FALSE(fs::exists(d / "absent"));
}

TEST(EcritureAtomique, UnLienSymboliqueResteUnLienVersLeNouveauContenu)
{
  DossierTemporaire d;
  fs::create_directory(d / "vrai");
  ecrit(d / "vrai/cible.txt", "ancien");
  fs::create_symlink("vrai/cible.txt", d / "lien.txt");
  ASSERT_TRUE(ecritFichierAtomique(d / "lien.txt", "nouveau"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / "lien.txt")));
  EXPECT_EQ(contenu(d / "vrai/cible.txt"), "nouveau");
}

TEST(EcritureAtomique, PreparerPuisRemplacerPlusieursFichiers)
{
  DossierTemporaire d;
  ecrit(d / "a", "1");
  ecrit(d / "b", "2");
  FichierAtomique a(d / "a"), b(d / "b", d / "b~");
  a.flux() << "A";
  b.flux() << "B";
  ASSERT_TRUE(a.prepare() && b.prepare());
  EXPECT_EQ(contenu(d / "a"), "1");  // nothing replaced before the renames
  EXPECT_EQ(contenu(d / "b~"), "B");
  ASSERT_TRUE(a.remplace() && b.remplace());
  EXPECT_EQ(contenu(d / "a"), "A");
  EXPECT_EQ(contenu(d / "b"), "B");
}

// Two runs in one folder writing the same file at once: each writes its own
// temporary, so each puts its whole text in place, the later one last, and
// neither meets the other's rename.
TEST(EcritureAtomique, DeuxProcessusEcriventLeMemeFichierEnsemble)
{
  DossierTemporaire d;
  const std::string cible = d / "r.vtu";
  ecrit(cible, "ancien\n");
  int versEnfant[2], versParent[2];
  ASSERT_EQ(::pipe(versEnfant), 0);
  ASSERT_EQ(::pipe(versParent), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  char c = 'x';
  if (enfant == 0) {
    // Opened and written first, put in place once the other has opened its
    // own.
    FichierAtomique f(cible);
    f.flux() << "enfant\n";
    const bool dit = ::write(versParent[1], &c, 1) == 1;
    const bool attendu = ::read(versEnfant[0], &c, 1) == 1;
    ::_exit(dit && attendu && f.valide() ? 0 : 1);
  }
  ASSERT_EQ(::read(versParent[0], &c, 1), 1);
  FichierAtomique f(cible);
  f.flux() << "parent\n";
  ASSERT_EQ(::write(versEnfant[1], &c, 1), 1);
  int statut = 0;
  ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
  for (int fd : {versEnfant[0], versEnfant[1], versParent[0], versParent[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "the first writer failed";
  EXPECT_EQ(contenu(cible), "enfant\n");
  EXPECT_TRUE(f.valide()) << std::strerror(f.donneErreurSysteme());
  EXPECT_EQ(contenu(cible), "parent\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);
}

TEST(EcritureAtomique, AjouterGardeLAncienTexteEtCreeUnFichierAbsent)
{
  DossierTemporaire d;
  ASSERT_TRUE(ajouteFichierAtomique(d / "a.txt", "un\n"));
  ASSERT_TRUE(ajouteFichierAtomique(d / "a.txt", "deux\n"));
  EXPECT_EQ(contenu(d / "a.txt"), "un\ndeux\n");
  EXPECT_FALSE(ajouteFichierAtomique(d / "absent/a.txt", "x"));
}

// A per-step history grows in place: the earlier bytes are never rewritten,
// a symbolic link stays a link to the file that grows, and a path that
// cannot hold the file is a failure with the system's reason.
TEST(AjoutEnFin, AjouteApresLesLignesPrecedentesSansLesReecrire)
{
  DossierTemporaire d;
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "1  2\n"));
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", ""));
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n"));
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n2.5  2\n");
  // Only the file itself: no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 1);

  fs::create_directory(d / "vrai");
  ecrit(d / "vrai/h.dat", "ancien\n");
  fs::create_symlink("vrai/h.dat", d / "lien.dat");
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "lien.dat", "nouveau\n"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / "lien.dat")));
  EXPECT_EQ(contenu(d / "vrai/h.dat"), "ancien\nnouveau\n");

  const struct {
    const char* cas;
    std::string chemin;
    int erreur;
  } refus[] = {
      {"folder absent", d / "absent/h.dat", ENOENT},
      {"target is a folder", d / "vrai", EISDIR},
  };
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    errno = 0;
    EXPECT_FALSE(ajouteEnFinDeFichier(c.chemin, "x\n"));
    EXPECT_EQ(errno, c.erreur);
  }
  EXPECT_FALSE(fs::exists(d / "absent"));
}

// A text that does not fit (here the process's file-size limit stops it a
// few bytes in) leaves the earlier lines as they were, without half a line
// after them.
TEST(AjoutEnFin, UnAjoutInterrompuEstRetire)
{
  DossierTemporaire d;
  ecrit(d / "h.dat", "1  2\n");
  struct rlimit ancienne {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  const auto signalAncien = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = ancienne;
  limite.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  errno = 0;
  const bool ajoute = ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n3  2\n");
  const int erreur = errno;
  setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, signalAncien);
  EXPECT_FALSE(ajoute);
  EXPECT_EQ(erreur, EFBIG);
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n");
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "h.dat", "2.5  2\n"));
  EXPECT_EQ(contenu(d / "h.dat"), "1  2\n2.5  2\n");
}

// A text that replaces the file's last bytes goes over them only when they
// are the bytes the caller expects: a file that ends otherwise, or is too
// short to hold them, is left byte for byte as it was, each with its own
// reason; a write that fails puts those bytes back.
TEST(AjoutEnFin, RemplaceLaFinSeulementQuandElleEstCelleAttendue)
{
  DossierTemporaire d;
  const std::string fin = "</liste>\n";
  ecrit(d / "l.txt", "<liste>\n" + fin);
  ASSERT_TRUE(ajouteEnFinDeFichier(d / "l.txt", "un\n" + fin, fin));
  EXPECT_EQ(contenu(d / "l.txt"), "<liste>\nun\n" + fin);

  const struct {
    const char* cas;
    std::string avant;
    int erreur;
  } refus[] = {
      {"ends otherwise", "<liste>\nun\n</list>\n", ECANCELED},
      {"ends otherwise, same length", "<liste>\nun\n</liste>x", ECANCELED},
      {"shorter than the bytes replaced", "</li", EINVAL},
      {"empty", "", EINVAL},
  };
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    ecrit(d / "r.txt", c.avant);
    errno = 0;
    EXPECT_FALSE(ajouteEnFinDeFichier(d / "r.txt", "deux\n" + fin, fin));
    EXPECT_EQ(errno, c.erreur);
    EXPECT_EQ(contenu(d / "r.txt"), c.avant);
  }
  // A file that has another name too would change under both: refused as
  // one that ends otherwise, both names left as they were.
  ecrit(d / "h.txt", "<liste>\n" + fin);
  fs::create_hard_link(d / "h.txt", d / "h2.txt");
  errno = 0;
  EXPECT_FALSE(ajouteEnFinDeFichier(d / "h.txt", "deux\n" + fin, fin));
  EXPECT_EQ(errno, ECANCELED);
  EXPECT_EQ(contenu(d / "h2.txt"), "<liste>\n" + fin);

  // The process's file-size limit stops the write a few bytes past the
  // file's end: the closing bytes come back, nothing after them.
  const std::string avant = "<liste>\nun\n" + fin;
  struct rlimit ancienne {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  const auto signalAncien = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = ancienne;
  limite.rlim_cur = avant.size() + 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  errno = 0;
  const bool ajoute = ajouteEnFinDeFichier(d / "l.txt", "deux\ntrois\n" + fin, fin);
  const int erreur = errno;
  setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, signalAncien);
  EXPECT_FALSE(ajoute);
  EXPECT_EQ(erreur, EFBIG);
  EXPECT_EQ(contenu(d / "l.txt"), avant);
}

// Nodes that are no regular file (a device, a FIFO, a socket), named
// directly or through a link, are written in place and never replaced: the
// node stays, no temporary is left beside it, and a write the node refuses
// is the writer's failure with the system's reason.
namespace {

// Every writer of the helper, given a target; true when it wrote, errno
// left by it otherwise.
struct Ecrivain
{
  const char* nom;
  bool (*ecrit)(const std::string& cible, const std::string& texte);
};

const Ecrivain ecrivains[] = {
    {"whole file", [](const std::string& c, const std::string& t) { return ecritFichierAtomique(c, t); }},
    {"prepared then replaced",
     [](const std::string& c, const std::string& t) {
       FichierAtomique f(c, c + ".autre~");
       if (!f.ouvert()) return false;
       f.flux() << t;
       return f.prepare() && f.remplace();
     }},
    {"appended through a temporary", [](const std::string& c, const std::string& t) { return ajouteFichierAtomique(c, t); }},
    {"appended in place", [](const std::string& c, const std::string& t) { return ajouteEnFinDeFichier(c, t); }},
    {"another library's temporary",
     [](const std::string& c, const std::string& t) {
       std::FILE* f = std::fopen(temporaireAtomique(c).c_str(), "w");
       if (f == nullptr) return false;
       const bool ecrit = std::fwrite(t.data(), 1, t.size(), f) == t.size();
       const bool ferme = std::fclose(f) == 0;
       if (!ecrit || !ferme) {
         const int raison = errno;
         abandonneTemporaire(c);
         errno = raison;
         return false;
       }
       return installeTemporaire(c);
     }},
};

// The node's kind and device numbers, which a replacement would change.
std::string nature(const std::string& chemin)
{
  struct stat etat {};
  if (::lstat(chemin.c_str(), &etat) != 0) return "absent";
  const char* genre = S_ISCHR(etat.st_mode) ? "char" : S_ISFIFO(etat.st_mode) ? "fifo" : S_ISSOCK(etat.st_mode) ? "socket"
                      : S_ISREG(etat.st_mode)                                  ? "file"
                                                                                : "other";
  return std::string(genre) + " " + std::to_string(major(etat.st_rdev)) + "," + std::to_string(minor(etat.st_rdev));
}

// A text longer than any stream buffer, so that a refused write is met in
// the middle of the text, not only at its end.
std::string texteLong() { return std::string(1 << 20, 'x') + "fin\n"; }

}  // namespace

TEST(EcritureEnPlace, UnAppareilEstEcritSurPlaceEtJamaisRemplace)
{
  DossierTemporaire d;
  fs::create_directory(d / "dev");
  const struct {
    const char* nom;
    unsigned mineur;
    int erreur;  // 0: the write succeeds
  } appareils[] = {{"null", 3, 0}, {"full", 7, ENOSPC}};
  for (const auto& a : appareils) {
    const std::string noeud = d / ("dev/" + std::string(a.nom));
    if (::mknod(noeud.c_str(), S_IFCHR | 0666, makedev(1, a.mineur)) != 0)
      GTEST_SKIP() << "no device node can be made here (mknod: " << std::strerror(errno) << ")";
    const int essai = ::open(noeud.c_str(), O_WRONLY);
    if (essai < 0) GTEST_SKIP() << "device nodes cannot be opened here (" << std::strerror(errno) << ")";
    ::close(essai);
    fs::create_symlink("dev/" + std::string(a.nom), d / (std::string(a.nom) + ".vtu"));
  }
  const std::string texte = texteLong();
  for (const auto& a : appareils) {
    const std::string noeud = d / ("dev/" + std::string(a.nom));
    const std::string attendu = nature(noeud);
    for (const std::string& cible : {noeud, d / (std::string(a.nom) + ".vtu")}) {
      for (const Ecrivain& e : ecrivains) {
        SCOPED_TRACE(cible + ", " + e.nom);
        errno = 0;
        const bool ecrit = e.ecrit(cible, texte);
        const int erreur = errno;
        EXPECT_EQ(ecrit, a.erreur == 0);
        if (a.erreur != 0) {
          EXPECT_EQ(erreur, a.erreur) << std::strerror(erreur);
        }
        EXPECT_EQ(nature(noeud), attendu);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / (std::string(a.nom) + ".vtu"))));
      }
    }
  }
  // Nothing beside the nodes and their links: no temporary left, none renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(d / "dev"), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 3);
}

// A FIFO "file" in the folder, and "lien.vtu" linked to it, which the
// writers are given.
std::string fileEtSonLien(const DossierTemporaire& d)
{
  const std::string file = d / "file";
  if (::mkfifo(file.c_str(), 0600) != 0) ADD_FAILURE() << std::strerror(errno);
  fs::create_symlink("file", d / "lien.vtu");
  return file;
}

TEST(EcritureEnPlace, UneFileNommeeRecoitLeTexteEtResteUneFile)
{
  DossierTemporaire d;
  const std::string file = fileEtSonLien(d);
  const std::string texte = texteLong();
  for (const Ecrivain& e : ecrivains) {
    SCOPED_TRACE(e.nom);
    // The reader holds its end before the write, so the writer's open does
    // not wait; it reads until the writer has returned and the FIFO is dry.
    const int lecteur = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lecteur, 0) << std::strerror(errno);
    std::atomic<bool> fini{false};
    std::string recu;
    std::thread lecture([&] {
      char tampon[65536];
      for (;;) {
        struct pollfd attente {lecteur, POLLIN, 0};
        ::poll(&attente, 1, 50);
        const bool dernier = fini.load();
        ssize_t n;
        while ((n = ::read(lecteur, tampon, sizeof tampon)) > 0) recu.append(tampon, static_cast<std::size_t>(n));
        if (dernier) break;
      }
    });
    errno = 0;
    const bool ecrit = e.ecrit(d / "lien.vtu", texte);
    const int erreur = errno;
    fini = true;
    lecture.join();
    ::close(lecteur);
    EXPECT_TRUE(ecrit) << std::strerror(erreur);
    EXPECT_EQ(recu.size(), texte.size());
    EXPECT_TRUE(recu == texte);
    EXPECT_EQ(nature(file), "fifo 0,0");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 2);
  }
}

// A FIFO whose reader goes away in the middle of the text: the write fails
// with "Broken pipe", the process goes on (no signal ends it), and the FIFO
// stays. The other library's writer is left out: it writes through its own
// calls, which this helper does not reach.
TEST(EcritureEnPlace, UneFileSansLecteurEstUnEchecDEcriture)
{
  DossierTemporaire d;
  const std::string file = fileEtSonLien(d);
  const std::string texte = texteLong();
  for (const Ecrivain& e : ecrivains) {
    if (std::string(e.nom) == "another library's temporary") continue;
    SCOPED_TRACE(e.nom);
    // The reader is there when the writer opens, reads a few bytes once
    // the text comes, and leaves while the writer waits on a full FIFO.
    const int lecteur = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lecteur, 0) << std::strerror(errno);
    std::thread lecture([lecteur] {
      char tampon[16];
      for (int essai = 0; essai < 200; ++essai) {
        struct pollfd attente {lecteur, POLLIN, 0};
        ::poll(&attente, 1, 50);
        if (::read(lecteur, tampon, sizeof tampon) > 0) break;
      }
      ::close(lecteur);
    });
    errno = 0;
    const bool ecrit = e.ecrit(d / "lien.vtu", texte);
    const int erreur = errno;
    lecture.join();
    EXPECT_FALSE(ecrit);
    EXPECT_EQ(erreur, EPIPE) << std::strerror(erreur);
    EXPECT_EQ(nature(file), "fifo 0,0");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 2);
  }
}

// A socket takes no open: the write is refused with the system's reason and
// the socket stays.
TEST(EcritureEnPlace, UnePriseEstUnRefusQuiLaLaisse)
{
  DossierTemporaire d;
  const std::string chemin = d / "prise";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  struct sockaddr_un adresse {};
  adresse.sun_family = AF_UNIX;
  ASSERT_LT(chemin.size(), sizeof adresse.sun_path);
  std::strcpy(adresse.sun_path, chemin.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0) << std::strerror(errno);
  fs::create_symlink("prise", d / "lien.vtu");
  for (const Ecrivain& e : ecrivains) {
    SCOPED_TRACE(e.nom);
    errno = 0;
    EXPECT_FALSE(e.ecrit(d / "lien.vtu", "texte\n"));
    EXPECT_EQ(errno, ENXIO) << std::strerror(errno);
    EXPECT_EQ(nature(chemin), "socket 0,0");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.chemin), fs::directory_iterator()), 2);
  }
  ::close(s);
}
