/*
 * Items that treat the fields one entry at a time: a running maximum with companion fields, a
 * clamp, a threshold, assignment of single components, the process rank, and the grouping of
 * normals by direction. Where an item has prepare, it fetches the rank or checks sizes that hold
 * for the whole sweep; calcule then works on the current entry through entree and sortie, and
 * reduit merges the processes afterwards. The maximum, the clamp and the grouping start from what
 * their outputs already hold, so the initial values of those fields are part of the result.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsPonctuels.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace nuv {

ISMaxDunChamp::ISMaxDunChamp(ManagerDeFichier* bloc)
{
  // Without the key nbChamps keeps its initial value; the message comes from the master process
  // alone and the job goes on.
  if (!bloc->existeCle(std::string("NbChampParametre"))) {
    if (estProcesseurMaitre()) std::printf("Probleme : pas de clef NbChampParametre dans ItemMaxDunChamp \n");
    return;
  }
  nbChamps = lireReel(*bloc, "NbChampParametre", 0.0);
}

// The views i < N.
int ISMaxDunChamp::nbVues() const
{
  // The count is stored as a real, so a fractional one is rounded up: 2.5 gives 3 views. Zero or a
  // negative count gives none, and calcule and reduit then do nothing.
  int n = 0;
  while (n < nbChamps) ++n;
  return n;
}

void ISMaxDunChamp::calcule()
{
  const int n = nbVues();
  if (n == 0) return;
  const ItemChamp& e = entree(0);
  ItemChamp& s = sortie(0);
  exigeComposantes(s, e.getNbComposantes(), "solution", 0);
  for (unsigned i = 0; i < e.getNbComposantes(); ++i) {
    // Written as a negated test so that a NaN input is skipped too. An equal value does not pass
    // either: among equal maxima the first entry swept keeps its companions.
    if (!(e.getValeurs()[i] > s.getValeurs()[i])) continue;
    s.getValeurs()[i] = e.getValeurs()[i];
    // The companions are copied whole, whichever component rose, so they describe the entry of the
    // latest rise.
    for (int j = 1; j < n; ++j) {
      const auto p = static_cast<std::size_t>(j);
      const ItemChamp& compagnon = entree(p);
      exigeComposantes(sortie(p), compagnon.getNbComposantes(), "solution", p);
      std::copy(compagnon.getValeurs(), compagnon.getValeurs() + compagnon.getNbComposantes(), sortie(p).getValeurs());
    }
  }
}

// A scalar maximum keeps the companions of the process that holds it (the
// lowest rank among equal maxima), as one process sweeping every entry
// would; the companions of a vector maximum, copied at whichever component
// rose last, have no one owner and take their largest values.
void ISMaxDunChamp::reduit()
{
  const int n = nbVues();
  const MPI_Comm communicateur = communicateurProcessus();
  // Without a communicator the outputs already hold the final result.
  if (n == 0 || communicateur == MPI_COMM_NULL) return;
  ItemChamp& maximum = sortie(0);
  if (n == 1 || maximum.getNbComposantes() != 1) {
    reduitSorties(n, Reduction::Maximum);
    return;
  }
  // The member order, a double then an int, is the layout MPI_DOUBLE_INT expects.
  struct {
    double valeur;
    int rang;
  } local{-std::numeric_limits<double>::max(), 0}, global{};
  MPI_Comm_rank(communicateur, &local.rang);
  double* v = maximum.getValeurs();
  // A process whose view has no values still joins the reduction, with the lowest finite double,
  // because every process must take part in a collective call.
  if (v) local.valeur = v[0];
  // With maxima 2, 5 and 5 on ranks 0, 1 and 2, every process gets the value 5 and rank 1, and
  // rank 1 then broadcasts its companions.
  MPI_Allreduce(&local, &global, 1, MPI_DOUBLE_INT, MPI_MAXLOC, communicateur);
  if (v) v[0] = global.valeur;
  std::vector<double> tampon;
  for (int j = 1; j < n; ++j) {
    ItemChamp& compagnon = sortie(static_cast<std::size_t>(j));
    double* c = compagnon.getValeurs();
    // The buffer lets a process without values take part in the broadcast. Its length comes from
    // the local view, so the component count must be the same on all processes.
    tampon.assign(compagnon.getNbComposantes(), 0.0);
    if (c) std::copy(c, c + tampon.size(), tampon.begin());
    MPI_Bcast(tampon.data(), static_cast<int>(tampon.size()), MPI_DOUBLE, global.rang, communicateur);
    if (c) std::copy(tampon.begin(), tampon.end(), c);
  }
}

void ISTronque::calcule()
{
  // Clamps the output in place to [-a, a]: with a = 2, -3 becomes -2 and 1 stays. A NaN fails both
  // tests and is left as it is.
  const double a = entree(0).getValeurs()[0];
  ItemChamp& s = sortie(0);
  for (unsigned i = 0; i < s.getNbComposantes(); ++i) {
    double& v = s.getValeurs()[i];
    if (v < -a)
      v = -a;
    else if (v > a)
      v = a;
  }
}

void ISPourVtk::calcule()
{
  const ItemChamp& e = entree(0);
  const unsigned c = e.getNbComposantes();
  exigeComposantes(sortie(0), c, "solution", 0);
  const double seuil = entree(1).getValeurs()[0];
  for (unsigned i = 0; i < c; ++i) {
    const double v = e.getValeurs()[i];
    // The test is strict: with a threshold of 0.1, 0.05 becomes 0 while 0.1 and -0.3 are kept.
    sortie(0).getValeurs()[i] = seuil > std::fabs(v) ? 0.0 : v;
  }
}

ISAffecteComposante::ISAffecteComposante(ManagerDeFichier* bloc)
{
  const int n = lireEntier(*bloc, "NbChampParametre", 0);
  // Without "Composante" the flag stays false, and both prepare and calcule leave the item idle.
  if (!bloc->existeCle(std::string("Composante"))) return;
  avecComposantes = true;
  if (n < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item ISAffecteComposante : NbChampParametre %d est negatif\n",
                         n);
  composantes = lireValeursCle<int>(*bloc, "Composante", n, "ISAffecteComposante");
}

// One index per input: the counts are fixed for the sweep.
void ISAffecteComposante::prepare()
{
  // calcule reads one index for each input, so a shorter list would be read past its end. Extra
  // indices are ignored.
  if (avecComposantes && composantes.size() < nbEntrees())
    ErreurFatale("Erreur : l'item ISAffecteComposante a %zu indices de Composante pour %zu champs parametres\n",
                 composantes.size(), nbEntrees());
}

void ISAffecteComposante::calcule()
{
  if (!avecComposantes) return;
  ItemChamp& s = sortie(0);
  for (std::size_t i = 0; i < nbEntrees(); ++i) {
    const int c = composantes[i];
    // The sign is tested first, since the comparison with the unsigned count needs a cast.
    if (c < 0 || static_cast<unsigned>(c) >= s.getNbComposantes())
      ErreurFatale("Problème dans ISAffecteComposant : la taille max du champ variable est dépassée\n");
    // With indices 2 and 0, input 0 goes to component 2 and input 1 to component 0. When an index
    // is repeated, the last input wins.
    s.getValeurs()[c] = entree(i).getValeurs()[0];
  }
}

void ISMoi::prepare()
{
  // Rank 0 stands when there is no communicator.
  rang = 0;
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Comm_rank(communicateur, &rang);
}

void ISMoi::calcule() { sortie(0).getValeurs()[0] = rang; }

// The room for n directions of n components is fixed for the sweep.
void ISNormalesMultiples::prepare()
{
  // n is both the size of a direction and the largest number of groups; group j occupies
  // components j * n to j * n + n - 1 of output 0.
  const unsigned n = sortie(1).getNbComposantes();
  if (sortie(0).getNbComposantes() < n * n)
    ErreurFatale("Erreur : l'item ISNormalesMultiples : le champ solution 0 a %u composantes, il en faut %u (%u "
                 "directions de %u)\n",
                 sortie(0).getNbComposantes(), n * n, n, n);
  exigeComposantes(sortie(2), 1, "solution", 2);
}

void ISNormalesMultiples::calcule()
{
  const double p = entree(3).getValeurs()[0];
  if (p == 0.0) return;
  // The angle, in radians, under which two vectors fall in one group: p = 4 gives about 0.785, or
  // 45 degrees.
  const double seuil = 3.141592 / p;
  const unsigned n = sortie(1).getNbComposantes();
  const unsigned candidats = static_cast<unsigned>(std::max(entierTronque(entree(2).getValeurs()[0], 0), 0));
  exigeComposantes(entree(0), candidats * n, "parametre", 0);
  double* directions = sortie(0).getValeurs();
  double* normes = sortie(1).getValeurs();
  double& nombre = sortie(2).getValeurs()[0];
  for (unsigned i = 0; i < candidats; ++i) {
    const double* candidat = entree(0).getValeurs() + i * n;
    // Read again for each candidate, because the previous one may have opened a group. The bound n
    // is applied while the value is still a double, which keeps the cast in range and the indices
    // inside the outputs.
    const unsigned k = nombre > 0.0 ? static_cast<unsigned>(std::min(nombre, static_cast<double>(n))) : 0;
    double g = 0.0;
    for (unsigned a = 0; a < n; ++a) g += candidat[a] * candidat[a];
    g = std::sqrt(g);
    bool rassemble = false;
    // The first group close enough takes the candidate, not the closest one, so the result depends
    // on the order of the candidates.
    for (unsigned j = 0; j < k && !rassemble; ++j) {
      double* direction = directions + j * n;
      double h = 0.0, produit = 0.0;
      for (unsigned a = 0; a < n; ++a) {
        h += direction[a] * direction[a];
        produit += direction[a] * candidat[a];
      }
      h = std::sqrt(h);
      // Rounding may put the cosine of parallel vectors just past 1, where
      // acos has no value: it is brought back into [-1, 1].
      const double angle = std::acos(std::clamp(produit / (h * g), -1.0, 1.0));
      if (angle < seuil) {
        // The direction is a vector sum, while normes adds up lengths. Two unit vectors 30 degrees
        // apart give a direction of length about 1.93 and a norm of 2.
        for (unsigned a = 0; a < n; ++a) direction[a] += candidat[a];
        normes[j] += g;
        rassemble = true;
      }
    }
    // Once n groups exist, a candidate that fits none of them is left out.
    if (!rassemble && k < n) {
      std::copy(candidat, candidat + n, directions + k * n);
      normes[k] = g;
      nombre += 1.0;
    }
  }
}

void ISNormaliseNormalesMultiples::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned total = s.getNbComposantes();
  exigeComposantes(entree(0), total, "parametre", 0);
  const auto racine = static_cast<unsigned>(std::lround(std::sqrt(static_cast<double>(total))));
  // A square count is read as a matrix whose rows are normalised one by one, any other count as a
  // single vector: 9 components give three rows of 3, 6 components one vector of 6.
  const unsigned taille = racine * racine == total ? racine : total;
  // The test on taille stops an empty output from looping for ever, as the step would be zero.
  for (unsigned debut = 0; debut + taille <= total && taille > 0; debut += taille) {
    const double* e = entree(0).getValeurs() + debut;
    double* v = s.getValeurs() + debut;
    double norme = 0.0;
    for (unsigned a = 0; a < taille; ++a) norme += e[a] * e[a];
    norme = std::sqrt(norme);
    // A zero vector stays zero instead of being divided by its norm.
    for (unsigned a = 0; a < taille; ++a) v[a] = norme != 0.0 ? e[a] / norme : 0.0;
  }
}

void enregistreISTimeDerivative() { enregistreItem<ISTimeDerivative>(); }

void enregistreISPartieSymetriqueTenseur() { enregistreItem<ISPartieSymetriqueTenseur>(); }

void enregistreItemsPonctuels()
{
  enregistreItem<ISModele>();
  enregistreItem<ISPeriodique>();
  enregistreItem<ISMaxDunChamp>();
}

void enregistreItemsFiltresDistance()
{
  enregistreItem<ISFiltreDistanceEnSinus>();
  enregistreItem<ISFiltreDistanceEnCosinus>();
  enregistreItem<ISFiltreDistanceEnTanh>();
  enregistreItem<ISFiltreDistanceEnDtanh>();
  enregistreItem<ISPartieDeviatorique>();
}

void enregistreItemsResolutionsLocales()
{
  enregistreItem<ISDeriveeNumeriqueLocale>();
  enregistreItem<ISNewtonRaphsonLocal>();
  enregistreItem<ISResoutSL>();
  enregistreItem<ISAffecteComposante>();
}

void enregistreItemsApresISAffecteComposante()
{
  enregistreItem<ISPourVtk>();
  enregistreItem<ISTronque>();
  enregistreItem<ISNormalesMultiples>();
  enregistreItem<ISNormaliseNormalesMultiples>();
  enregistreItem<ISMoi>();
}

} // namespace nuv
