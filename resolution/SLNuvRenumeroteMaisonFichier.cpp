// The dump file of the in-house system: one process's whole system (sizes,
// settings, right-hand side, matrix, pattern, renumbering, weights) as blocks
// of the keyword syntax, so that a system met in a run can be solved again
// on its own. Its reals carry 17 significant digits: a system read back is
// the one written, bit for bit.
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

namespace NuvSystemeLineaire {

namespace {

// " value " per value, a line end after every 17th.
template <class T>
void ecritBloc(std::ostream& flux, const char* cle, const T* valeurs, std::size_t nombre)
{
  // The block carries no count of its values: litSysteme works out how many to expect from
  // numnoeuds and numblocstotal, so the array lengths here and the formulas there must change
  // together.
  flux << "{ " << cle << "=";
  // A double printed with %24.16e takes at most 24 characters, as in -1.2345678901234567e-300.
  // With its two spaces and the terminator that is 27 bytes.
  char texte[64];
  for (std::size_t k = 0; k < nombre; ++k) {
    // Chosen at compile time. Whatever is not a double goes through %d, so T must be int there.
    if constexpr (std::is_same_v<T, double>)
      std::snprintf(texte, sizeof texte, " %24.16e ", valeurs[k]);
    else
      std::snprintf(texte, sizeof texte, " %d ", valeurs[k]);
    flux << texte;
    if ((k + 1) % 17 == 0) flux << '\n';
  }
  flux << "}\n\n";
}

// Reads the key's values of a dump, refusing a missing key and a value that
// is missing or does not parse.
class LecteurSysteme {
public:
  explicit LecteurSysteme(const std::string& nom) : nom(nom), manager(nom) {}

  // Each value is extracted as a double, whatever T is: a double holds every 32-bit integer
  // exactly, so nothing is lost. A token such as 3.5 for an int key stops the loop, leaves lus
  // below nombre and ends in the error below.
  template <class T>
  void lit(const char* cle, std::size_t nombre, T* valeurs)
  {
    if (!manager.existeCle(std::string(cle)))
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : la cle %s manque dans le fichier %s\n", cle, nom.c_str());
    std::istream* flux = manager.ouvreFluxCle(std::string(cle));
    std::size_t lus = 0;
    if (flux)
      for (; lus < nombre; ++lus) {
        double v = 0.0;
        if (!(*flux >> v)) break;
        if constexpr (std::is_same_v<T, double>) {
          valeurs[lus] = v;
        } else {
          // Integers are written as such: anything else is a damaged file.
          if (v != std::trunc(v) || v < INT_MIN || v > INT_MAX) break;
          valeurs[lus] = static_cast<T>(v);
        }
      }
    // A short block lets the last extraction run into the next key.
    const int depasse = manager.fermeFlux(cle, flux);
    // A null stream leaves lus at 0, so it is refused here too when values are expected.
    if (lus < nombre || depasse != 0)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : la cle %s du fichier %s doit donner %zu valeurs lisibles\n", cle,
                   nom.c_str(), nombre);
  }

  // The one-value case of lit, so that scalars pass the same checks as the blocks.
  template <class T>
  T litUn(const char* cle)
  {
    T v{};
    lit(cle, 1, &v);
    return v;
  }

private:
  std::string nom;
  ManagerDeFichier manager;
};

} // namespace

void SLNuvRenumeroteMaison::ecritSysteme(const Chaine& nom)
{
  const std::string cible = nom.getTexte();
  // Checked before the file is opened. With 3 nodes and 5 blocks the sizes must be 80, 12 and 5.
  if (_Hess.size() != 16 * static_cast<std::size_t>(numblocstotal) || _Grad.size() != 4 * static_cast<std::size_t>(numnoeuds) ||
      pletendu.size() != static_cast<std::size_t>(numnoeuds) + 2)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le systeme a ecrire dans %s n'est pas alloue\n", cible.c_str());
  FichierAtomique fichier(cible);
  std::ostream& flux = fichier.flux();
  // The longest line, epsilon_relatif with a 24-character value, takes 48 bytes with its
  // terminator.
  char texte[96];
  std::snprintf(texte, sizeof texte, "{ numnoeuds= %d }\n\n", numnoeuds);
  flux << texte;
  std::snprintf(texte, sizeof texte, "{ numblocstotal= %d }\n\n", numblocstotal);
  flux << texte;
  std::snprintf(texte, sizeof texte, "{ preconditionneur= %d }\n\n", preconditionneur);
  flux << texte;
  std::snprintf(texte, sizeof texte, "{ epsilon_absolu= %24.16e }\n\n", toleranceAbsolue);
  flux << texte;
  std::snprintf(texte, sizeof texte, "{ epsilon_relatif= %24.16e }\n\n", toleranceRelative);
  flux << texte;
  std::snprintf(texte, sizeof texte, "{ nb_iterations_max= %d }\n\n", nbIterMax);
  flux << texte;
  ecritBloc(flux, "grad", _Grad.data(), _Grad.size());
  ecritBloc(flux, "hess", _Hess.data(), _Hess.size());
  ecritBloc(flux, "pletendu", pletendu.data(), pletendu.size());
  ecritBloc(flux, "pc", pc.data(), pc.size());
  ecritBloc(flux, "newnum", newnum.data(), newnum.size());
  ecritBloc(flux, "weight", weight.data(), weight.size());
  if (!fichier.ouvert() || !fichier.valide())
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le fichier %s n'a pas pu etre ecrit\n", cible.c_str());
}

// Everything is read into locals first, and the members are replaced only after the last key has
// been read. The checks of verifieSystemeLu then run on the members, before the exchanges and the
// diagonal positions are used.
void SLNuvRenumeroteMaison::litSysteme(const Chaine& nom)
{
  const std::string source = nom.getTexte();
  std::error_code erreur;
  // With the error_code argument a missing file is reported in erreur instead of thrown. The size
  // also serves below to bound the announced counts.
  const auto taille = std::filesystem::file_size(source, erreur);
  if (erreur || !std::ifstream(source)) ErreurFatale("Le fichier %s a lire est introuvable\n", source.c_str());

  LecteurSysteme lecteur(source);
  std::printf("Lecture du systeme lineaire a resoudre\n");
  const int n = lecteur.litUn<int>("numnoeuds");
  const int b = lecteur.litUn<int>("numblocstotal");
  const int code = lecteur.litUn<int>("preconditionneur");
  const double absolue = lecteur.litUn<double>("epsilon_absolu");
  const double relative = lecteur.litUn<double>("epsilon_relatif");
  const int iterations = lecteur.litUn<int>("nb_iterations_max");

  // Every value takes two bytes at least: counts the file cannot hold are
  // refused before they size anything.
  const long long valeurs = 4LL * n + 16LL * b + (n + 2LL) + b + (n + 1LL) + n;
  // With n = 2 and b = 3 the sum is 8 + 48 + 4 + 3 + 3 + 2 = 68 values, so a file under 136 bytes
  // is refused. Each row owns a diagonal block, hence b >= n. The bound on b keeps 16 * b within
  // an int, and 4 * n with it.
  if (n < 1 || b < n || b > INT_MAX / 16 || 2 * valeurs > static_cast<long long>(taille))
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le fichier %s annonce %d noeuds et %d blocs, que ses %lld octets "
                 "ne peuvent pas tenir\n",
                 source.c_str(), n, b, static_cast<long long>(taille));
  // Written as !(absolue >= 0.0) so that a NaN, for which each comparison is false, is refused as
  // well.
  if (iterations < 1 || !(absolue >= 0.0) || !std::isfinite(absolue))
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le fichier %s donne %d iterations et la tolerance %g\n",
                 source.c_str(), iterations, absolue);

  std::vector<double> grad(4 * static_cast<std::size_t>(n)), hess(16 * static_cast<std::size_t>(b));
  std::vector<int> plet(static_cast<std::size_t>(n) + 2), colonnes(static_cast<std::size_t>(b)),
      numeros(static_cast<std::size_t>(n) + 1), poids(static_cast<std::size_t>(n));
  std::printf("lecture du vecteur B\n");
  lecteur.lit("grad", grad.size(), grad.data());
  std::printf("lecture de la matrice A\n");
  lecteur.lit("hess", hess.size(), hess.data());
  std::printf("lecture de la structure de A\n");
  lecteur.lit("pletendu", plet.size(), plet.data());
  lecteur.lit("pc", colonnes.size(), colonnes.data());
  lecteur.lit("newnum", numeros.size(), numeros.data());
  lecteur.lit("weight", poids.size(), poids.data());

  numnoeuds = n;
  numblocstotal = b;
  preconditionneur = code;
  toleranceAbsolue = absolue;
  toleranceRelative = relative;
  nbIterMax = iterations;
  _Grad = std::move(grad);
  _Hess = std::move(hess);
  pletendu = std::move(plet);
  pc = std::move(colonnes);
  newnum = std::move(numeros);
  weight = std::move(poids);
  // Must follow the moves, since it reads the members. It can index them freely because lit has
  // filled each array to its full size.
  verifieSystemeLu(nom);

  fixeNoeuds(n, 0, nullptr);
  distribue = false;
  construitEchanges();
  libereTampons();
  // Swapping with an empty vector gives the memory back, which clear() need not do. These arrays
  // belong to the previous matrix; initialisePreconditionneur rebuilds those the current code
  // needs.
  std::vector<double>().swap(blocsPreconditionneur);
  std::vector<double>().swap(facteurL);
  std::vector<double>().swap(inverseD);

  // Extremes of the right-hand side and of the diagonal; the first position
  // wins ties.
  int pMax = 0, pMin = 0;
  for (int k = 1; k < 4 * n; ++k) {
    if (_Grad[k] > _Grad[pMax]) pMax = k;
    if (_Grad[k] < _Grad[pMin]) pMin = k;
  }
  // The position counts single values in the new numbering: position 9 is unknown 1 of row 2,
  // since 9 = 4 * 2 + 1.
  std::printf("Max B value : %22.15e at %d\n", _Grad[pMax], pMax);
  std::printf("Min B value : %22.15e at %d\n", _Grad[pMin], pMin);
  const int* posDiag = donnePosDiag();
  // Row 0 can hold no column below itself, so block 0 is its diagonal block and _Hess[0] a true
  // diagonal value to start from.
  double aMax = _Hess[0], aMin = _Hess[0];
  int noeudMax = 0, ddlMax = 0, noeudMin = 0, ddlMin = 0;
  for (int i = 1; i <= n; ++i)
    for (int m = 0; m < 4; ++m) {
      // newnum counts from 1, hence the - 1 to get a row. The step 5 * m picks entries 0, 5, 10
      // and 15, the diagonal of a 4 x 4 block stored by rows.
      const double v = _Hess[16 * static_cast<std::size_t>(posDiag[newnum[i] - 1]) + 5 * m];
      if (v > aMax) aMax = v, noeudMax = i, ddlMax = m;
      if (v < aMin) aMin = v, noeudMin = i, ddlMin = m;
    }
  std::printf("Max A value : %22.15e at node %d dof %d\n", aMax, noeudMax, ddlMax);
  std::printf("Min A value : %22.15e at node %d dof %d\n", aMin, noeudMin, ddlMin);
  std::fflush(stdout);
}

// Row r owns blocks pletendu[r] + 1 to pletendu[r + 1], the last being its diagonal. With pletendu
// = -1, 0, 2, row 0 has block 0 and row 1 has blocks 1 and 2. The order of the tests matters: each
// one makes the indices used by the next valid.
void SLNuvRenumeroteMaison::verifieSystemeLu(const Chaine& nom) const
{
  const char* fichier = nom.getTexte();
  // The solvers walk rows by pletendu and columns by pc, and move vectors
  // by newnum: each must describe a valid lower block triangle.
  if (pletendu[0] != -1 || pletendu[numnoeuds] != numblocstotal - 1)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : pletendu du fichier %s doit aller de -1 a %d\n", fichier,
                 numblocstotal - 1);
  // Strict growth between the two ends just checked gives each row at least one block and keeps
  // the indices into pc below within 0..numblocstotal - 1.
  for (int r = 0; r < numnoeuds; ++r)
    if (pletendu[r + 1] <= pletendu[r])
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : pletendu du fichier %s ne croit pas a la ligne %d\n", fichier, r);
  for (int r = 0; r < numnoeuds; ++r) {
    if (pc[pletendu[r + 1]] != r)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : pc du fichier %s : la ligne %d ne finit pas par sa diagonale\n",
                   fichier, r);
    // Columns must rise strictly because factorisationIncomplete merges two rows by comparing
    // their columns. The first block of a row is not compared with the one before it, which is the
    // diagonal of the previous row.
    for (int k = pletendu[r] + 1; k < pletendu[r + 1]; ++k)
      if (pc[k] < 0 || pc[k] >= r || (k > pletendu[r] + 1 && pc[k] <= pc[k - 1]))
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : pc du fichier %s : colonne %d hors du triangle inferieur ou "
                     "hors d'ordre a la ligne %d\n",
                     fichier, pc[k], r);
  }
  std::vector<char> pris(static_cast<std::size_t>(numnoeuds) + 1, 0);
  for (int i = 1; i <= numnoeuds; ++i) {
    // The range is tested first, so pris is not indexed outside its bounds. As many distinct
    // values as nodes, all in 1..numnoeuds, make a permutation.
    if (newnum[i] < 1 || newnum[i] > numnoeuds || pris[newnum[i]])
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : newnum du fichier %s n'est pas une permutation de 1..%d (noeud "
                   "%d : %d)\n",
                   fichier, numnoeuds, i, newnum[i]);
    pris[newnum[i]] = 1;
  }
  // The weights multiply the terms of the dot products: a row of weight 0 adds nothing to them.
  for (int r = 0; r < numnoeuds; ++r)
    if (weight[r] != 0 && weight[r] != 1)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : weight du fichier %s vaut %d a la ligne %d (0 ou 1)\n", fichier,
                   weight[r], r);
}

} // namespace NuvSystemeLineaire
