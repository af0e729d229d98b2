// The cells of the elements that the growth structures leave or enter: saved
// to and restored from the element cell files of "CalcFolder", or created
// and seeded with nuclei.
#include "automate/DCGrain.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellules.h"
#include "automate/Structure.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const char* const dossierCellules = "CalcFolder";
constexpr double angleSansOrientation = 181.0;

// One saved cell, copied when it is saved: its data may be freed before the
// file is written.
struct CelluleSauvee {
  std::uint32_t cellule;
  std::int32_t grain;
  float angles[3];
};

// One record as it lies in the file: cell, grain, then 2d - 3 angles.
void ecritEnregistrement(char* o, const CelluleSauvee& s, int nbAngles)
{
  std::memcpy(o, &s.cellule, 4);
  std::memcpy(o + 4, &s.grain, 4);
  std::memcpy(o + 8, s.angles, 4 * static_cast<std::size_t>(nbAngles));
}

// The records of an element cell file, read once per element into buffers
// kept from one element to the next: the bytes, and (cell, offset) pairs
// sorted by cell, the first record of a cell first.
struct FichierLu {
  bool ouvert = false;
  std::vector<char> octets;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> index;

  // The offset of c's first record, or -1.
  long long cherche(std::uint32_t c) const
  {
    const auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(c, std::uint32_t{0}));
    return it != index.end() && it->first == c ? static_cast<long long>(it->second) : -1;
  }
};

// The folder of the element cell files, opened once per transfer: the files
// are then reached by their name in it. Without it (not there yet, or not a
// folder), by their whole path.
class DossierCellules {
public:
  DossierCellules() = default;
  DossierCellules(const DossierCellules&) = delete;
  DossierCellules& operator=(const DossierCellules&) = delete;
  ~DossierCellules()
  {
    if (fd >= 0) ::close(fd);
  }

  // Opens the folder, first creating it when `cree`; false when it is not
  // open.
  bool ouvre(bool cree)
  {
    if (fd >= 0) return true;
    if (cree && !cree_) {
      std::error_code ec;
      std::filesystem::create_directories(dossierCellules, ec);
      cree_ = true;
    }
    fd = ::open(dossierCellules, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0;
  }
  // The base and the name of a file of the folder for the *at calls.
  int base() const { return fd >= 0 ? fd : AT_FDCWD; }
  const char* nom(const std::string& chemin) const
  {
    return fd >= 0 ? chemin.c_str() + std::strlen(dossierCellules) + 1 : chemin.c_str();
  }
  int descripteur() const { return fd; }

  // Cleared when the folder takes no anonymous temporary: named temporaries
  // for the rest of the transfer.
  bool temporaireAnonyme = true;

private:
  int fd = -1;
  bool cree_ = false;
};

void litFichier(const DossierCellules& dossier, const std::string& chemin, std::size_t taille, FichierLu& f)
{
  f.ouvert = false;
  f.octets.clear();
  f.index.clear();
  const int fd = ::openat(dossier.base(), dossier.nom(chemin), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  f.ouvert = true;
  bool erreur = false;
  for (;;) {
    const std::size_t debut = f.octets.size();
    f.octets.resize(debut + 65536);
    const ssize_t n = ::read(fd, f.octets.data() + debut, 65536);
    if (n < 0 && errno == EINTR) {
      f.octets.resize(debut);
      continue;
    }
    f.octets.resize(debut + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n <= 0) {
      erreur = n < 0;
      break;
    }
  }
  ::close(fd);
  if (erreur) ErreurFatale("Erreur : lecture impossible du fichier de cellules %s\n", chemin.c_str());
  if (f.octets.size() % taille != 0 || f.octets.size() > 0xffffffffu)
    ErreurFatale("Erreur : le fichier de cellules %s fait %zu octets, pas un nombre entier d'enregistrements de %zu "
                 "octets\n",
                 chemin.c_str(), f.octets.size(), taille);
  bool trie = true;
  for (std::size_t o = 0; o < f.octets.size(); o += taille) {
    std::uint32_t c = 0;
    std::memcpy(&c, f.octets.data() + o, 4);
    trie = trie && (f.index.empty() || f.index.back().first <= c);
    f.index.emplace_back(c, static_cast<std::uint32_t>(o));
  }
  // Records saved by the transfer come in scan order, already sorted.
  if (!trie)
    std::stable_sort(f.index.begin(), f.index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Writes all of `octets` to fd; false on error.
bool ecritTout(int fd, const char* octets, std::size_t n)
{
  while (n > 0) {
    const ssize_t k = ::write(fd, octets, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    octets += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

void signaleFichierExistant(const std::string& chemin)
{
  std::cout << "The file " << chemin << " has already existed!" << std::endl;
}

// Puts the named temporary in the place of the element cell file; a file
// found there is reported and replaced.
bool remplaceFichier(const DossierCellules& dossier, const char* temporaire, const std::string& chemin)
{
  const int base = dossier.base();
  const char* nom = dossier.nom(chemin);
#ifdef RENAME_NOREPLACE
  if (::renameat2(base, temporaire, base, nom, RENAME_NOREPLACE) == 0) return true;
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return false;
  if (errno == EEXIST) signaleFichierExistant(chemin);
#else
  struct stat etat;
  if (::fstatat(base, nom, &etat, 0) == 0) signaleFichierExistant(chemin);
#endif
  // The rename replaces an older file in one step: one of the two always
  // stands.
  return ::renameat(base, temporaire, base, nom) == 0;
}

// The records written to an anonymous temporary of the folder, then linked
// under the file's name: the file appears whole or not at all, as after a
// rename. 1 when written, 0 when it could not be, -1 when the folder takes
// no anonymous temporary (nothing was changed).
int ecritParTemporaireAnonyme(DossierCellules& dossier, const std::string& chemin, const std::vector<char>& octets)
{
#ifdef O_TMPFILE
  const int fd = ::openat(dossier.descripteur(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (!ecritTout(fd, octets.data(), octets.size())) {
    ::close(fd);
    return 0;
  }
  char lien[64];
  std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
  const int base = dossier.base();
  const char* nom = dossier.nom(chemin);
  int lie = ::linkat(AT_FDCWD, lien, base, nom, AT_SYMLINK_FOLLOW);
  if (lie != 0 && errno == EEXIST) {
    // A link cannot replace the older file: linked under a temporary name,
    // then renamed over it in one step.
    signaleFichierExistant(chemin);
    const std::string temporaire = std::string(nom) + ".tmp~";
    ::unlinkat(base, temporaire.c_str(), 0);
    lie = ::linkat(AT_FDCWD, lien, base, temporaire.c_str(), AT_SYMLINK_FOLLOW);
    if (lie == 0 && ::renameat(base, temporaire.c_str(), base, nom) != 0) {
      ::unlinkat(base, temporaire.c_str(), 0);
      lie = -1;
    }
  } else if (lie != 0) {
    // No link through the process's descriptors (no /proc): the named
    // temporary instead.
    ::close(fd);
    return -1;
  }
  const bool ferme = ::close(fd) == 0;
  if (lie == 0 && !ferme) ::unlinkat(base, nom, 0);
  return lie == 0 && ferme ? 1 : 0;
#else
  (void)dossier;
  (void)chemin;
  (void)octets;
  return -1;
#endif
}

// The saved records written to a temporary in the folder, then put in the
// place of the file. False when the file could not be written, errno saying
// why.
bool ecritFichier(DossierCellules& dossier, const std::string& chemin, const std::vector<CelluleSauvee>& sauvees,
                  int nbAngles, std::vector<char>& octets)
{
  const std::size_t taille = 8 + 4 * static_cast<std::size_t>(nbAngles);
  octets.resize(sauvees.size() * taille);
  for (std::size_t m = 0; m < sauvees.size(); ++m)
    ecritEnregistrement(octets.data() + m * taille, sauvees[m], nbAngles);
  const int base = dossier.base();
  const char* nom = dossier.nom(chemin);
  if (dossier.descripteur() >= 0 && dossier.temporaireAnonyme) {
    const int r = ecritParTemporaireAnonyme(dossier, chemin, octets);
    if (r == 1) return true;
    if (r == 0) {
      // No older file may stand for these cells either; errno keeps the
      // write's reason.
      const int raison = errno;
      ::unlinkat(base, nom, 0);
      errno = raison;
      return false;
    }
    dossier.temporaireAnonyme = false;
  }
  const std::string temporaire = std::string(nom) + ".tmp~";
  const int fd = ::openat(base, temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int raison = errno;
    ::unlinkat(base, nom, 0);
    errno = raison;
    return false;
  }
  errno = 0;
  bool ecrit = ecritTout(fd, octets.data(), octets.size());
  int raison = ecrit ? 0 : errno;
  const bool ferme = ::close(fd) == 0;
  if (ecrit && !ferme) raison = errno;
  ecrit = ecrit && ferme && remplaceFichier(dossier, temporaire.c_str(), chemin);
  if (!ecrit) {
    if (raison == 0) raison = errno;
    // No older file may stand for these cells either.
    ::unlinkat(base, temporaire.c_str(), 0);
    ::unlinkat(base, nom, 0);
    errno = raison;
    return false;
  }
  return true;
}

// floor(v / 1e-6) as a 32-bit name part; false when it does not fit.
bool partieNom(double v, std::int32_t& n)
{
  const double q = std::floor(v / 1e-6);
  if (!(q < 2147483647.0 && q >= -2147483648.0)) return false;
  n = static_cast<std::int32_t>(q);
  return true;
}

double etatZone(const CA::Structure* s, int e)
{
  const Champ_Par* z = s->donneChampZone();
  return z ? z->getValeur(e, 0) : 0.0;
}

} // namespace

std::string GestionCellules::nomFichierCellules(const double* x) const
{
  static const char* const messages[] = {"Error for name_a of files\n", "Error for name_b of files\n",
                                         "Error for name_c of files\n"};
  std::string nom = std::string(dossierCellules) + "/";
  for (int k = 0; k < dimension; ++k) {
    std::int32_t n = 0;
    if (!partieNom(x[k], n)) ErreurFatale("%s", messages[k]);
    if (k > 0) nom += "_";
    nom += std::to_string(n);
  }
  return nom + ".bin";
}

void GestionCellules::transfereCellules(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                                        GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines,
                                        Champ_Par* liberation, const Champ_Par* liquides, const Champ_Par* domaine)
{
  transfere(structures, tableGrains, germesEnAttente, domaines, liberation, liquides, domaine, nullptr);
}

void GestionCellules::transfereCellulesLS(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                                          GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines,
                                          Champ_Par* liberation, const Champ_Par* liquides, const Champ_Par* domaine,
                                          const Champ_Par* levelSet)
{
  if (!levelSet) ErreurFatale("Erreur : transfereCellulesLS demande un champ de level set\n");
  transfere(structures, tableGrains, germesEnAttente, domaines, liberation, liquides, domaine, levelSet);
}

void GestionCellules::transfere(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                                GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines,
                                Champ_Par* liberation, const Champ_Par* liquides, const Champ_Par* domaine,
                                const Champ_Par* levelSet)
{
  if (!maillage) ErreurFatale("Erreur : transfereCellules, la grille n'a pas de maillage\n");
  const int d = dimension;
  const int nbAngles = 2 * d - 3;
  const std::size_t tailleEnregistrement = 8 + 4 * static_cast<std::size_t>(nbAngles);
  const double h = pasCellule;
  const int nbStructures = static_cast<int>(structures.size());
  const int rang = contexteParallele ? contexteParallele->donneRang() : 0;
  const bool avecLS = levelSet != nullptr;

  std::unique_ptr<Simplex> simplexe(maillage->creeSimplex());
  std::unique_ptr<SimplexChampDefaut> valeursLS(avecLS ? levelSet->creeSimplexChampVide() : nullptr);
  std::vector<double> etats(nbStructures);

  // The fixed sites of each structure by cell, for the test of the sites
  // that concern an element.
  std::vector<std::vector<std::pair<std::uint32_t, int>>> sitesParCellule(nbStructures);
  if (creationAuto && sitesGermination)
    for (int s = 0; s < nbStructures && s < static_cast<int>(cellulesFixes.size()); ++s) {
      for (std::size_t k = 0; k < cellulesFixes[s].size(); ++k)
        sitesParCellule[s].emplace_back(cellulesFixes[s][k], sitesFixes[s][k]);
      std::sort(sitesParCellule[s].begin(), sitesParCellule[s].end());
    }

  // Does a site or a zone of structure s concern the element of box b?
  auto siteConcerne = [&](int s, const double* b) {
    if (!sitesGermination || s >= static_cast<int>(sitesGermination->size())) return false;
    const double* L = (*sitesGermination)[s].data();
    if (s < static_cast<int>(zonesSites.size()))
      for (int position : zonesSites[s])
        if (boiteConcernee(L + position, b)) return true;
    const auto& sites = sitesParCellule[s];
    if (sites.empty()) return false;
    // Few sites: each is tried; else the cells under the box are looked up.
    long long lo[3], nb[3], candidats = 1;
    for (int k = 0; k < d; ++k) {
      lo[k] = std::max(0LL, static_cast<long long>(std::floor((b[k] - boite[k]) / h)));
      const long long hi = std::min(static_cast<long long>(nbCellules[k]) - 1,
                                    static_cast<long long>(std::floor((b[d + k] - boite[k]) / h)));
      nb[k] = std::max(0LL, hi - lo[k] + 1);
      candidats *= nb[k];
    }
    if (static_cast<long long>(sites.size()) <= candidats) {
      for (const auto& site : sites)
        if (estDansBoite(L + site.second + 1, b)) return true;
      return false;
    }
    for (long long m = 0; m < candidats; ++m) {
      long long reste = m;
      std::uint32_t c = 0;
      for (int k = 0; k < d; ++k) {
        c += static_cast<std::uint32_t>(lo[k] + reste % nb[k]) * deplacements[k];
        reste /= nb[k];
      }
      auto it = std::lower_bound(sites.begin(), sites.end(), std::make_pair(c, std::numeric_limits<int>::min()));
      for (; it != sites.end() && it->first == c; ++it)
        if (estDansBoite(L + it->second + 1, b)) return true;
    }
    return false;
  };

  std::vector<CelluleSauvee> sauvees;
  FichierLu fichier;
  std::vector<char> tamponEcriture;
  std::vector<std::uint32_t> nouvelles;
  DossierCellules dossier;
  double lambda[4];
  const int nbElements = maillage->nbElementsLocaux();

  for (int i = 0; i < nbElements; ++i) {
    if (domaine && domaine->getValeur(i, 0) == 0.0) continue;

    // Zone states, read once per structure.
    bool quitte = false, libre = true, restaure = false, cree = false;
    for (int s = 0; s < nbStructures; ++s) {
      etats[s] = etatZone(structures[s], i);
      quitte = quitte || etats[s] == -1.0;
      libre = libre && !(etats[s] > 0.0);
    }

    maillage->remplitSimplex(i, simplexe.get());
    double b[6], centre[3];
    simplexe->boiteEnglobante(b, b + d);
    simplexe->barycentre(centre);
    const std::string chemin = nomFichierCellules(centre);

    for (int s = 0; s < nbStructures; ++s) {
      if (etats[s] != 2.0) continue;
      if (!creationAuto)
        restaure = true;
      else if (!cree)
        cree = siteConcerne(s, b);
    }
    if (!quitte && !restaure && !cree) continue;

    // The element's box in cell indices.
    const BoiteCellules cases = boiteCellules(b, b + d);
    if (avecLS && restaure) levelSet->extraitSimplexChamp(i, valeursLS.get());
    // Barycentric coordinates from the element's inverse Jacobian, computed
    // once (the same bits as lot::coordonneesBarycentriques).
    simplexe->calculJacobienInverse();

    sauvees.clear();
    nouvelles.clear();
    bool garde = false, lu = false;
    bool fichierEssaye = false;

    // The box's cells in the order of celluleDeBoite (first axis fastest),
    // stepped without a division.
    long long pas[3] = {0, 0, 0};
    for (long long m = 0; m < cases.total; ++m) {
      double x[3];
      std::uint32_t c = 0;
      for (int k = 0; k < d; ++k) {
        const long long n = cases.debut[k] + pas[k];
        c += static_cast<std::uint32_t>(n) * deplacements[k];
        x[k] = (n + 0.5) * h + boite[k];
      }
      for (int k = 0; k < d && ++pas[k] == cases.nb[k]; ++k) pas[k] = 0;
      lot::coordonneesAffines(d, simplexe->donneNoeud(0), simplexe->getLigneGradient(0), x, lambda);
      const bool dedans = centreDansElement(maillage, i, *simplexe, lambda);

      if (quitte && estCelluleValide(c)) {
        positionne(numeroLocal(c));
        if (libre && liberation) *liberation->getAdresseValeur(i, 0) = 0.0;
        EntreeCellule* entree = courante();
        if (entree != fin() && entree->element == i) {
          DonneesCellulaire* D = entree->donnees;
          if (dedans) {
            CelluleSauvee sauvee{c, -1, {0.0f, 0.0f, 0.0f}};
            if (const int* g = D->donneNumeroGrain(0)) sauvee.grain = *g;
            const float* a = D->donneOrientation(0);
            const bool sansAngle = !a || (avecLS && D->donneType() == CodeCellule::air);
            for (int k = 0; k < nbAngles; ++k)
              sauvee.angles[k] = sansAngle ? static_cast<float>(angleSansOrientation) : a[k];
            sauvees.push_back(sauvee);
            // Given back only when no structure keeps the element.
            if (libre) {
            CelluleRendue rendue;
            rendue.cellule = c;
            rendue.grain = sauvee.grain;
            rendue.structure = D->donneStructureId(0);
            rendue.element = i;
            for (int k = 0; k < nbAngles; ++k) rendue.angles[k] = sansAngle ? 0.0f : a[k];
            ajouteCelluleRendue(rendue);
            }
          }
          bool tenue = false;
          if (tailleBuffer != 0)
            for (Domaine* r : domaines)
              if (r->donneBuffer() && r->estEcrite(c, D)) {
                tenue = true;
                break;
              }
          auto quitteStructure = [&](int l) {
            const int sid = entree->donnees->donneStructureId(l);
            return sid >= 0 && sid < nbStructures && etats[sid] == -1.0;
          };
          // A spherulite is its own grain: it leaves as it is (giving way to
          // itself would release it).
          auto cedeAuGrain = [&](int l) {
            DonneesCellulaire* donnees = entree->donnees;
            if (donnees->donneTypeStructure(l) == CodeCellule::spherolite) return;
            if (donnees->estActifStructure(l) && donnees->estEvolutifStructure(l))
              entree->donnees = donnees->substitueStructure(donnees->donneGrain(l), l);
          };
          if (tenue) {
            // The cell keeps its structures; the output list gets its own
            // copy of the leaving ones' data, which it releases when emptied.
            DonneesCellulaire* P = nullptr;
            for (int l = 0; entree->donnees && l < entree->donnees->donneNombreStructures(); ++l) {
              if (!quitteStructure(l)) continue;
              cedeAuGrain(l);
              DonneesCellulaire* E = entree->donnees->donneesStructure(l)->Copy();
              P = P ? P->ajouteStructure(E) : E;
            }
            if (P) sortie.emplace_back(P, c, i);
          } else if (D->donneType() > 0 || D->donneType() == CodeCellule::air) {
            for (int l = 0; entree->donnees && l < entree->donnees->donneNombreStructures(); ++l) {
              if (!quitteStructure(l)) continue;
              cedeAuGrain(l);
              DonneesCellulaire* donnees = entree->donnees;
              oublieSpherolite(tableGrains, donnees, l);
              // Data of one structure may free itself (a spherulite, an
              // envelope): nothing of it is asked once released.
              const bool seule = donnees->donneNombreStructures() == 1;
              donnees->libereStructure(l);
              entree->donnees = seule ? nullptr : donnees->retireStructureIndice(l);
              --l;
            }
            if (!entree->donnees) {
              if (libre)
                videCourante();
              else
                entree->donnees = DCGrainRecreee::instance();
            }
          } else if (libre) {
            videCourante();
          }
        }
        const auto attente = germesEnAttente.find(numeroGlobal(numeroLocal(c)));
        if (attente != germesEnAttente.end()) {
          auto& germes = attente->second.germes;
          for (auto it = germes.begin(); it != germes.end();) {
            const int sid = it->second->donneStructureId(0);
            if (sid >= 0 && sid < nbStructures && etats[sid] == -1.0) {
              it->second->detruit();
              it = germes.erase(it);
            } else {
              ++it;
            }
          }
          if (germes.empty()) germesEnAttente.erase(attente);
        }
      }

      auto estVide = [&]() {
        if (!estCelluleValide(c)) return true;
        positionne(numeroLocal(c));
        return courante() == fin();
      };

      if (restaure && dedans && estVide()) {
        if (!fichierEssaye) {
          dossier.ouvre(false);
          litFichier(dossier, chemin, tailleEnregistrement, fichier);
          fichierEssaye = true;
        }
        if (!fichier.ouvert) {
          cree = true;
        } else {
          const long long r = fichier.cherche(c);
          if (r < 0) {
            std::int32_t na = 0, nbm = 0;
            partieNom(centre[0], na);
            partieNom(centre[1], nbm);
            ErreurFatale("%s cannot find the cell %u in %d_%d.bin!\n", avecLS ? "b" : "a", c, na, nbm);
          }
          const char* o = fichier.octets.data() + r;
          std::int32_t g = 0;
          float angles[3] = {0.0f, 0.0f, 0.0f};
          std::memcpy(&g, o + 4, 4);
          std::memcpy(angles, o + 8, 4 * static_cast<std::size_t>(nbAngles));
          double v = 0.0;
          if (avecLS) valeursLS->combinaison(lambda, &v);
          DonneesCellulaire* donnees = nullptr;
          if (avecLS && !(v <= 0.0)) {
            donnees = DCAir::instance();
          } else if (avecLS && g == CodeCellule::air) {
            donnees = DCLiquide::instance();
          } else {
            auto [it, nouveau] = tableGrains.try_emplace(g, nullptr);
            if (nouveau) {
              auto* grain = new DCGrain(g, 0, d, angles, false, false);
              *grain->nombreCellules(0) = 1;
              it->second = grain;
            }
            donnees = it->second;
          }
          placeCelluleVerifiee(c, {i, donnees});
          reprendCelluleRendue(c);
          lu = true;
        }
      }

      if (cree) {
        if (dedans && estVide()) {
          nouvelles.push_back(c);
          reprendCelluleRendue(c);
          if (!creationAuto) {
            DonneesCellulaire* donnees = liquides && liquides->getValeur(i, 0) != 0.0
                                             ? static_cast<DonneesCellulaire*>(DCLiquide::instance())
                                             : DCGrainRecreee::instance();
            placeCelluleVerifiee(c, {i, donnees});
          }
        } else if (EntreeCellule* e = trouveEntree(c); e != fin() && e->element == i) {
          nouvelles.push_back(c);
          garde = true;
        }
      }
    }

    // The element cell file.
    if (lu && ::unlinkat(dossier.base(), dossier.nom(chemin), 0) != 0)
      std::cout << "cannot remove " << chemin << " !" << std::endl;
    if (!sauvees.empty()) {
      dossier.ouvre(true);
      // The cells of a file that cannot be written would be lost: the run
      // stops (from this process alone: ErreurFatale aborts them all).
      if (!ecritFichier(dossier, chemin, sauvees, nbAngles, tamponEcriture)) {
        const int raison = errno;
        std::cout << "Attention : impossible d'ecrire le fichier de cellules " << chemin << std::endl;
        ecritureImpossible(chemin, raison);
      }
    }

    if (!nouvelles.empty()) {
      germeCellulesNouvelles(i, *simplexe, nouvelles, structures, tableGrains, germesEnAttente);
    } else if (cree && !quitte && !garde) {
      for (CA::Structure* s : structures)
        if (Champ_Par* z = s->donneChampZoneCellules()) *z->getAdresseValeur(i, 0) = -1.0;
      std::cout << "[" << rang << "] WARNING : Element " << i << " sans cellule!!! (pas de cellule trop grand...)"
                << std::endl;
    }
  }

  // Every process got here: the fields written above update their ghosts.
  if (liberation) liberation->miseAJourRecouvrement();
  for (CA::Structure* s : structures)
    if (Champ_Par* z = s->donneChampZoneCellules()) z->miseAJourRecouvrement();
}
