// The characteristic function of a background-mesh screen by grid-point
// counting: an element's value is the share of the grid points inside it
// (tested against the planes of its faces) whose pixels are set.
#include "geometrie/ecrans/ecranOld.h"

#include "champs/sequentiel/Champ.h"
#include "maillage/Maillage.h"
#include "maillage/Plan.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <unistd.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

namespace {

// "INFO_ecranOld.txt" in a run of one process. Each process counts on a
// screen of its own: in a parallel run each writes its list under a name of
// its own, "INFO_ecranOld_<rank>.txt", instead of all of them replacing one
// file.
std::string nomFichierInfo()
{
  if (contexteParallele == nullptr || contexteParallele->donneNbProcesseurs() <= 1) return "INFO_ecranOld.txt";
  return "INFO_ecranOld_" + std::to_string(contexteParallele->donneRang()) + ".txt";
}

// The progress line of element e among N: at the start and at each quarter
// (at most one per element), else null.
const char* avancement(long long e, long long N)
{
  if (e == 0) return "0%";
  if (e == N / 4) return "25%";
  if (e == N / 2) return "50%";
  if (e == 3 * N / 4) return "75%";
  if (e == N - 1) return "100%";
  return nullptr;
}

} // namespace

double ecranOld::Compute_Fncar_S(Simplex& S, std::uint64_t& dedans, std::uint64_t& allumes) const
{
  // Sur_le_plan reads the process-wide tolerance: the screen's while it
  // counts, the caller's again on every way out.
  verifieResolution();
  const GardeTolerancePlan garde(tolerance);
  dedans = allumes = 0;
  const unsigned d = dimension, m = nbSommets;
  double sommets[maxCoordonnees];
  if (!copieSommets(S, sommets)) return 0.0;

  double petit[3] = {1e30, 1e30, 1e30}, grand[3] = {-1e30, -1e30, -1e30};
  bool fini = true;
  for (unsigned v = 0; v < m; ++v)
    for (unsigned l = 0; l < d; ++l) {
      const double x = sommets[v * d + l];
      fini = fini && std::isfinite(x);
      petit[l] = std::min(petit[l], x);
      grand[l] = std::max(grand[l], x);
    }
  for (unsigned l = 0; l < d; ++l) {
    // A coordinate that is not a number lies in no box.
    const char* debut = nullptr;
    if (!fini || coinMin[l] > petit[l])
      debut = "ecranOld :: Compute_Fncar_S ( Simplex* S ) const, ";
    else if (grand[l] > coinMax[l])
      debut = "ecranOld:: Compute_Fncar_S ( Simplex* S ) const, ";
    if (debut == nullptr) continue;
    std::cerr << debut << "ERROR : l'element courant du maillage objet n'est pas inclu "
              << "dans la geometrie du maillage de fond" << std::endl;
    return 0.0;
  }

  // Plane s carries the face opposite vertex s: through the mean of the
  // other vertices, its unit normal pointing away from vertex s (whatever
  // the element's orientation).
  S.calculNormales(nullptr);
  Plan plans[4];
  double points[maxCoordonnees], normales[maxCoordonnees];
  for (unsigned s = 0; s < m; ++s) {
    double* p = points + s * d;
    double* n = normales + s * d;
    const double* normale = S.getNormaleFace(static_cast<int>(s));
    double norme = 0.0, cote = 0.0;
    for (unsigned l = 0; l < d; ++l) {
      double somme = 0.0;
      for (unsigned v = 0; v < m; ++v)
        if (v != s) somme += sommets[v * d + l];
      p[l] = somme / (m - 1);
      norme += normale[l] * normale[l];
    }
    norme = std::sqrt(norme);
    for (unsigned l = 0; l < d; ++l) {
      n[l] = norme > 0.0 ? normale[l] / norme : 0.0;
      cote += n[l] * (sommets[s * d + l] - p[l]);
    }
    if (cote > 0.0)
      for (unsigned l = 0; l < d; ++l) n[l] = -n[l];
    Vecteur<double> point(d), direction(d);
    for (unsigned l = 0; l < d; ++l) {
      *point.element(l) = p[l];
      *direction.element(l) = n[l];
    }
    plans[s] = Plan(point, direction);
  }

  // The grid points of the element's box, the first axis outermost.
  std::uint64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (unsigned l = 0; l < d; ++l) {
    // A flat axis has its points on coinMin.
    if (!(etendue[l] > 0.0)) continue;
    const double r = resolution[l];
    lo[l] = static_cast<std::uint64_t>(std::floor((petit[l] - coinMin[l]) * r / etendue[l]));
    hi[l] = resolution[l] - static_cast<std::uint64_t>(std::floor((coinMax[l] - grand[l]) * r / etendue[l]));
  }
  double x[3] = {0.0, 0.0, 0.0};
  const auto coordonnee = [&](unsigned l, std::uint64_t g) {
    return coinMin[l] + static_cast<double>(g) * etendue[l] / resolution[l];
  };
  for (std::uint64_t i = lo[0]; i <= hi[0]; ++i) {
    x[0] = coordonnee(0, i);
    for (std::uint64_t j = lo[1]; j <= hi[1]; ++j) {
      if (d > 1) x[1] = coordonnee(1, j);
      for (std::uint64_t k = lo[2]; k <= hi[2]; ++k) {
        if (d > 2) x[2] = coordonnee(2, k);
        bool dehors = false;
        for (unsigned s = 0; s < m && !dehors; ++s) {
          double cote = 0.0;
          for (unsigned l = 0; l < d; ++l) cote += (x[l] - points[s * d + l]) * normales[s * d + l];
          dehors = cote > 0.0 && !plans[s].Sur_le_plan(x, d);
        }
        if (dehors) continue;
        ++dedans;
        allumes += pixels[indice(i, j, k)] != 0;
      }
    }
  }
  return dedans == 0 ? 0.0 : static_cast<double>(allumes) / static_cast<double>(dedans);
}

void ecranOld::Compute_Fncar(Champ& fncar) const
{
  verifieChampFond(fncar, "Compute_Fncar");
  // The walk needs elements with an inside: d + 1 vertices.
  if (nbSommets != dimension + 1)
    ErreurFatale("Erreur : ecranOld::Compute_Fncar : des elements de %u sommets en dimension %u n'ont pas "
                 "d'interieur\n",
                 nbSommets, dimension);
  const Maillage& maillage = *fncar.getMaillage();
  const std::unique_ptr<Simplex> element = simplexDuMaillage(maillage);
  const long long N = nbElements;
  long long malDefinis = 0;
  // Written beside the run; the text goes to a temporary of this process's
  // own, renamed over the file at the end.
  std::unique_ptr<FichierAtomique> info;
  const std::string fichierInfo = nomFichierInfo();
  for (long long e = 0; e < N; ++e) {
    if (const char* a = avancement(e, N)) std::cout << "Projection sur le maillage de fond a : " << a << std::endl;
    std::uint64_t dedans = 0, allumes = 0;
    double& valeur = *fncar.getAdresseValeur(e);
    valeur = Compute_Fncar_S(*maillage.donneSimplex(static_cast<int>(e), element.get()), dedans, allumes);
    if (dedans < 2) {
      if (++malDefinis == 1) {
        std::cout << "Ecriture ds le fichier : ( " << fichierInfo << " ), pour debuggage" << std::endl;
        info = std::make_unique<FichierAtomique>(
            fichierInfo, fichierInfo + "." + std::to_string(static_cast<long long>(getpid())) + ".tmp~");
        info->flux() << "########## Nbre d'elements : " << N << "\n";
      }
      info->flux() << "Element : " << e << " : " << allumes << " / " << dedans << "\n";
    }
    corrigeFncar(valeur, static_cast<int>(e), "Compute_Fncar(...)");
  }
  if (malDefinis == 0) return;
  info->flux() << "########## Nbre d'elements mal definies : " << malDefinis << " / " << N << "\n";
  if (!info->ouvert() || !info->valide())
    Avertissement("Attention : ecranOld::Compute_Fncar : le fichier %s ne peut pas etre ecrit\n",
                  fichierInfo.c_str());
  std::cerr << "Attention, la resolution de l'ecranOld est trop faible !!!" << std::endl;
  std::cerr << "Nombre d'elements mal definies : " << malDefinis << " / " << N << std::endl;
}
