/*
 * Runs a named model at each entry of a sweep: once, or once more per variable component for a
 * finite-difference Jacobian, or repeatedly until a Newton residual is small. The items pass the
 * model no arguments; they write output views and read input views, and the model works on the
 * same fields. The model name must be resolved by prepare before the first run, calcule handles
 * one entry, and termine closes a Newton sweep by combining the counts of the processes. Work
 * vectors are members refilled by each entry, so one item cannot serve two entries at the same
 * time.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsPonctuels.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

// Only the name is stored here; the model itself is looked up by prepare. Both counts fall back to
// 1 when the block does not give them.
template <class D>
ItemModele<D>::ItemModele(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("Modele")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item %s sans cle Modele\n", D::nomClasse);
  nomModele = ItemSolveur::lireMot(*bloc, "Modele", "");
  nbChampsTransmis = ItemSolveur::lireReel(*bloc, "NbChampsTransmis", 1.0);
  nbChampsRecuperes = ItemSolveur::lireReel(*bloc, "NbChampsRecuperes", 1.0);
}

// Every process prepares the sweep, those without entries too: the lookup
// is made there, so an unknown name stops every process at once.
template <class D>
void ItemModele<D>::prepare()
{
  // Later sweeps keep the pointer found by the first, so the search by name is done once per item.
  if (modele != nullptr) return;
  modele = trouveModele(nomModele.c_str());
  if (modele == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le modele %s n'existe pas!!!\n", nomModele.c_str());
}

// The call to prepare is virtual: outside a sweep, the first run also does the derived item's
// part, the layout check of the Jacobian item or the counter reset of the Newton item. It happens
// once, since modele is set afterwards.
template <class D>
void ItemModele<D>::lanceModele()
{
  // An item used outside a sweep is prepared at its first entry.
  if (modele == nullptr) prepare();
  modele->ResoudreSiActif();
}

void ISModele::calcule()
{
  // The count is a real, hence the comparison as doubles. With 2 transmitted and 1 retrieved,
  // pairs 0 and 1 are copied before the run and pair 2 after it.
  for (std::size_t i = 0; static_cast<double>(i) < nbChampsTransmis; ++i) {
    const ItemChamp& e = entree(i);
    exigeComposantes(sortie(i), e.getNbComposantes(), "solution", i);
    std::copy(e.getValeurs(), e.getValeurs() + e.getNbComposantes(), sortie(i).getValeurs());
  }
  lanceModele();
  const double fin = nbChampsTransmis + nbChampsRecuperes;
  // The max stops a negative count from being converted to an unsigned index, which C++ leaves
  // undefined.
  for (auto k = static_cast<std::size_t>(std::max(nbChampsTransmis, 0.0)); static_cast<double>(k) < fin; ++k) {
    const ItemChamp& e = entree(k);
    if (sortie(k).getNbComposantes() != e.getNbComposantes())
      ErreurFatale(" Problem de dimension entre champs transmis !");
    std::copy(e.getValeurs(), e.getValeurs() + e.getNbComposantes(), sortie(k).getValeurs());
  }
}

ISDeriveeNumeriqueLocale::ISDeriveeNumeriqueLocale(ManagerDeFichier* bloc) : ItemModele(bloc)
{
  nbChampsRetournes = lireEntier(*bloc, "NbChampsRetournes", 0);
  if (nbChampsRetournes < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item ISDeriveeNumeriqueLocale : NbChampsRetournes %d est negatif\n",
                         nbChampsRetournes);
}

// The view counts do not change during a sweep: the layout is checked once.
void ISDeriveeNumeriqueLocale::prepare()
{
  ItemModele::prepare();
  const std::size_t k = nbSorties();
  // This bound guarantees outputs 0 and 1 and keeps the subtraction of nbChampsRetournes from
  // wrapping, here and in calcule.
  if (k < 2 + static_cast<std::size_t>(nbChampsRetournes))
    ErreurFatale("Erreur : l'item ISDeriveeNumeriqueLocale attend au moins %d champs solutions, il en a %zu\n",
                 2 + nbChampsRetournes, k);
  const unsigned nf = sortie(0).getNbComposantes();
  unsigned nv = 0;
  for (std::size_t v = 2; v < k - static_cast<std::size_t>(nbChampsRetournes); ++v) nv += sortie(v).getNbComposantes();
  // With 2 results and variable views of 3 and 1 components, nv is 4 and output 1 must have 8
  // components.
  if (sortie(1).getNbComposantes() != nf * nv)
    ErreurFatale("Erreur : l'item ISDeriveeNumeriqueLocale : le champ solution 1 a %u composantes, il en faut %u "
                 "(%u resultats x %u variables)\n",
                 sortie(1).getNbComposantes(), nf * nv, nf, nv);
  exigeComposantes(entree(1), nf, "parametre", 1);
}

// An entry costs nv + 1 model runs. Whatever a later run would overwrite is copied aside first,
// and outputs 0 and 1 are written only after the last run.
void ISDeriveeNumeriqueLocale::calcule()
{
  const std::size_t k = nbSorties();
  const std::size_t premierRetourne = k - static_cast<std::size_t>(nbChampsRetournes);
  const unsigned nf = sortie(0).getNbComposantes();
  const double h = entree(0).getValeurs()[0];
  lanceModele();
  const double* resultat = entree(1).getValeurs();
  base.assign(resultat, resultat + nf);
  sauvegarde.clear();
  for (std::size_t v = premierRetourne; v < k; ++v)
    sauvegarde.insert(sauvegarde.end(), sortie(v).getValeurs(), sortie(v).getValeurs() + sortie(v).getNbComposantes());
  // Columns one after the other, then transposed into the row-major output.
  jacobien.clear();
  for (std::size_t v = 2; v < premierRetourne; ++v) {
    double* x = sortie(v).getValeurs();
    for (unsigned c = 0; c < sortie(v).getNbComposantes(); ++c) {
      // The saved value is put back instead of subtracting h, because (x + h) - h can differ from
      // x by rounding and would shift the later columns.
      const double avant = x[c];
      x[c] = avant + h;
      lanceModele();
      const double* f = entree(1).getValeurs();
      // For example, a result going from 4 to 4.2 under a step of 0.1 gives the slope 2.
      for (unsigned m = 0; m < nf; ++m) jacobien.push_back((f[m] - base[m]) / h);
      x[c] = avant;
    }
  }
  const std::size_t nv = nf == 0 ? 0 : jacobien.size() / nf;
  double* J = sortie(1).getValeurs();
  // With nf = 2 and nv = 3, result 0 for variable 1 is read at 1 * 2 + 0 = 2 and written at 3 * 0
  // + 1 = 1.
  for (unsigned m = 0; m < nf; ++m)
    for (std::size_t c = 0; c < nv; ++c) J[nv * m + c] = jacobien[c * nf + m];
  std::copy(base.begin(), base.end(), sortie(0).getValeurs());
  std::size_t lu = 0;
  for (std::size_t v = premierRetourne; v < k; ++v) {
    std::copy(sauvegarde.begin() + static_cast<std::ptrdiff_t>(lu),
              sauvegarde.begin() + static_cast<std::ptrdiff_t>(lu + sortie(v).getNbComposantes()), sortie(v).getValeurs());
    lu += sortie(v).getNbComposantes();
  }
}

ISNewtonRaphsonLocal::ISNewtonRaphsonLocal(ManagerDeFichier* bloc) : ItemModele(bloc)
{
  convergenceRelative = static_cast<unsigned>(lireEntier(*bloc, "ConvergenceRelative", 0));
  iterMax = static_cast<unsigned>(lireEntier(*bloc, "IterMax", 25));
  debug = static_cast<unsigned>(lireEntier(*bloc, "Debug", 0));
}

double ISNewtonRaphsonLocal::normeResidu() { return entree(1).norme(); }

void ISNewtonRaphsonLocal::calcule()
{
  ItemChamp& residu = entree(1);
  residu.choixNorme(2);
  const double e = entree(0).getValeurs()[0];
  // The test on the output count keeps the unsigned subtraction from wrapping when there are fewer
  // than two outputs.
  const std::size_t nbVariables = debug != 0 ? (nbSorties() >= 2 ? nbSorties() - 2 : 0) : nbSorties();
  unsigned n = 0;
  for (std::size_t v = 0; v < nbVariables; ++v) n += sortie(v).getNbComposantes();
  if (residu.getNbComposantes() != n)
    ErreurFatale("Dans ISNewtonRaphsonLocal : le nombre de variables %u n'est pas égal au nombre d'équations %u\n", n,
                 residu.getNbComposantes());
  if (entree(2).getNbComposantes() != n * n)
    ErreurFatale("Dans ISNewtonRaphsonLocal : la taille du gradient %u n'est pas égale au nombre d'équations %u au "
                 "carré\n",
                 entree(2).getNbComposantes(), residu.getNbComposantes());
  lanceModele();
  double d = normeResidu();
  unsigned iterations = 0;
  // A residual that is not a finite number fails the point: counted once,
  // said by termine; no iteration starts from it.
  if (!std::isfinite(d)) {
    ++nonFinis;
  } else if (d > e) {
    const double d0 = d;
    increment.assign(n, 0.0);
    for (;;) {
      ++iterations;
      const double* r = residu.getValeurs();
      const double* g = entree(2).getValeurs();
      // With one unknown the step is a plain division: residual 5 and slope 6 give an increment of
      // about -0.833.
      if (n == 1) {
        // A zero slope repeats the last increment: none (0) at the first.
        if (g[0] != 0.0) increment[0] = -r[0] / g[0];
      } else {
        // The solver receives writable pointers, so it works on copies and the model's residual
        // and gradient fields are left alone.
        gradient.assign(g, g + static_cast<std::size_t>(n) * n);
        oppose.resize(n);
        for (unsigned k = 0; k < n; ++k) oppose[k] = -r[k];
        solveur.associe(gradient.data(), oppose.data(), increment.data(), static_cast<int>(n));
        solveur.resout(1);
      }
      std::size_t k = 0;
      // The increment is one flat vector over the variable views: with views of 2 and 1
      // components, increment[2] belongs to the second view.
      for (std::size_t v = 0; v < nbVariables; ++v) {
        double* x = sortie(v).getValeurs();
        for (unsigned c = 0; c < sortie(v).getNbComposantes(); ++c) x[c] += increment[k++];
      }
      lanceModele();
      d = normeResidu();
      if (!std::isfinite(d)) {
        ++nonFinis;
        break;
      }
      if (d < e) break;
      if (convergenceRelative != 0) {
        // The reduction is measured from the residual before the first iteration: e = 0.001 and d0
        // = 50 accept d up to 0.05.
        if (d <= e * d0) break;
        bool petits = true;
        k = 0;
        for (std::size_t v = 0; v < nbVariables && petits; ++v) {
          const double* x = sortie(v).getValeurs();
          // Increments are compared with the updated values, so a variable that is now exactly 0
          // passes only if its increment is 0.
          for (unsigned c = 0; c < sortie(v).getNbComposantes(); ++c, ++k)
            if (std::fabs(increment[k]) > e * std::fabs(x[c])) petits = false;
        }
        if (petits) break;
      }
      // Tested after the convergence criteria, so a point that converges on its last allowed
      // iteration is not counted. An IterMax of 0 still lets one iteration run.
      if (iterations >= iterMax) {
        ++arretsLimite;
        residuLimite = std::max(residuLimite, d);
        break;
      }
    }
  }
  // Reached on every path, a non-finite residual included; the count is 0 when no iteration was
  // needed.
  if (debug != 0) {
    sortie(nbVariables).getValeurs()[0] = d;
    sortie(nbVariables + 1).getValeurs()[0] = iterations;
  }
}

void ISNewtonRaphsonLocal::prepare()
{
  ItemModele::prepare();
  arretsLimite = 0;
  nonFinis = 0;
  residuLimite = 0.0;
}

void ISNewtonRaphsonLocal::termine()
{
  // Both reductions are collective, so every process must get here, even one without entries.
  // Without a communicator the local values serve as totals.
  long long comptes[2] = {arretsLimite, nonFinis};
  double pire = residuLimite;
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) {
    MPI_Allreduce(MPI_IN_PLACE, comptes, 2, MPI_LONG_LONG, MPI_SUM, communicateur);
    MPI_Allreduce(MPI_IN_PLACE, &pire, 1, MPI_DOUBLE, MPI_MAX, communicateur);
  }
  const long long total = comptes[0];
  // The count is already summed, so all processes take the same branch and stop together.
  if (comptes[1] > 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ISNewtonRaphsonLocal (modele %s) : le residu de %lld points n'est pas un nombre "
                         "fini\n",
                         nomModele.c_str(), comptes[1]);
  if (total > 0 && estProcesseurMaitre())
    std::printf("Attention : ISNewtonRaphsonLocal (modele %s) : %lld points s'arretent apres %u iterations sans "
                "converger (plus grand residu %g)\n",
                nomModele.c_str(), total, iterMax, pire);
}

// The member bodies of ItemModele are defined in this source, so another derived item used
// elsewhere needs its own line here.
template class ItemModele<ISModele>;
template class ItemModele<ISDeriveeNumeriqueLocale>;
template class ItemModele<ISNewtonRaphsonLocal>;

} // namespace nuv
