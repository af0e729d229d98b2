/*
 * Combines fields component by component: running folds over the entries, minima and maxima over
 * several inputs, and a few pointwise functions. The folds work in three steps: prepare() notes
 * the value each summed output starts from, calcule() folds one entry into it, and reduit() joins
 * the processes' results without counting that start value more than once. The other items keep no
 * result between entries and write output 0 afresh from their inputs. The registration functions
 * at the end also cover items whose methods are defined in other sources.
 */
#include "modeles/particulaire/ItemsGeneraux.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <limits>

namespace nuv {

template <class D>
ItemCumulant<D>::ItemCumulant(ManagerDeFichier* bloc)
{
  nbChampParametre = ItemSolveur::lireEntier(*bloc, "NbChampParametre", 1);
}

// Input p is folded into output p. The output is not reset here, so its value before the first
// entry takes part in the result.
template <class D>
void ItemCumulant<D>::calcule()
{
  for (int i = 0; i < nbChampParametre; ++i) {
    const auto p = static_cast<std::size_t>(i);
    const ItemChamp& e = this->entree(p);
    ItemChamp& s = this->sortie(p);
    this->exigeComposantes(s, e.getNbComposantes(), "solution", p);
    for (unsigned j = 0; j < e.getNbComposantes(); ++j) D::cumule(s.getValeurs()[j], e.getValeurs()[j]);
  }
}

// Has to run before the first entry is folded, while the outputs still hold their start values.
template <class D>
void ItemCumulant<D>::prepare()
{
  departs.clear();
  adressesDepart.clear();
  // Only a sum needs the start values: taking the same number into a minimum or maximum once per
  // process changes nothing.
  if (D::reduction != ItemSolveur::Reduction::Somme) return;
  for (int i = 0; i < nbChampParametre && static_cast<std::size_t>(i) < this->nbSorties(); ++i) {
    const ItemChamp& s = this->sortie(static_cast<std::size_t>(i));
    const double* v = s.getValeurs();
    adressesDepart.push_back(v);
    // An output without storage gets an empty copy instead of being skipped, which keeps index i
    // the same in departs, adressesDepart and the outputs.
    departs.emplace_back(v ? v : nullptr, v ? v + s.getNbComposantes() : nullptr);
  }
}

// With a start value of 5 and shares of 2 and 3 on two processes, the outputs hold 7 and 8; taking
// off 5 leaves 2 and 3, the reduction gives 5, and adding the start back gives 10. Reducing 7 and
// 8 directly would give 15.
template <class D>
void ItemCumulant<D>::reduit()
{
  // Every process starts its fold from the same value of a one-value output
  // (the field is the same everywhere): only the processes' own shares are
  // summed, the start value is added back once.
  std::vector<std::size_t> decales;
  for (std::size_t i = 0; i < adressesDepart.size(); ++i) {
    ItemChamp& s = this->sortie(i);
    double* v = s.getValeurs();
    // An output whose storage is missing, has moved since prepare() or has another size is reduced
    // as it stands, because the saved start no longer describes it. Only the indices kept in
    // decales get their start value back.
    if (!v || v != adressesDepart[i] || departs[i].size() != s.getNbComposantes()) continue;
    for (std::size_t j = 0; j < departs[i].size(); ++j) v[j] -= departs[i][j];
    decales.push_back(i);
  }
  this->reduitSorties(nbChampParametre, D::reduction);
  for (std::size_t i : decales) {
    double* v = this->sortie(i).getValeurs();
    for (std::size_t j = 0; j < departs[i].size(); ++j) v[j] += departs[i][j];
  }
}

// The member templates are defined in this source, so these instantiations are what other
// translation units link against.
template class ItemCumulant<ISMin>;
template class ItemCumulant<ISMax>;
template class ItemCumulant<ISSomme>;

void ISMinOf::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned c = s.getNbComposantes();
  double* v = s.getValeurs();
  // The largest double loses to any smaller input value and is what remains when there is no
  // input. A component that is not a number fails the comparison and is passed over.
  for (unsigned j = 0; j < c; ++j) v[j] = std::numeric_limits<double>::max();
  for (std::size_t k = 0; k < nbEntrees(); ++k) {
    const ItemChamp& e = entree(k);
    exigeComposantes(e, c, "parametre", k);
    for (unsigned j = 0; j < c; ++j)
      if (v[j] > e.getValeurs()[j]) v[j] = e.getValeurs()[j];
  }
}

ISMaxOf::ISMaxOf(ManagerDeFichier* bloc) { champTemoin = lireEntier(*bloc, "ChampTemoin", 0); }

void ISMaxOf::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned c = s.getNbComposantes();
  double* v = s.getValeurs();
  // The most negative double, which also stays in a component where no witness equals 1.
  for (unsigned j = 0; j < c; ++j) v[j] = -std::numeric_limits<double>::max();
  // With witnesses, value k pairs with witness k + h; an odd last input
  // takes no part.
  const std::size_t h = champTemoin != 0 ? nbEntrees() / 2 : nbEntrees();
  for (std::size_t k = 0; k < h; ++k) {
    const ItemChamp& e = entree(k);
    exigeComposantes(e, c, "parametre", k);
    const double* temoin = nullptr;
    // With four inputs h is 2: input 0 is filtered by input 2, and input 1 by input 3. The filter
    // works per component and asks for exactly 1.0.
    if (champTemoin != 0) {
      exigeComposantes(entree(k + h), c, "parametre", k + h);
      temoin = entree(k + h).getValeurs();
    }
    for (unsigned j = 0; j < c; ++j)
      if ((temoin == nullptr || temoin[j] == 1.0) && e.getValeurs()[j] > v[j]) v[j] = e.getValeurs()[j];
  }
}

void ISModulo::calcule()
{
  const ItemChamp& x = entree(0);
  const unsigned c = x.getNbComposantes();
  exigeComposantes(entree(1), c, "parametre", 1);
  exigeComposantes(sortie(0), c, "solution", 0);
  const double tolerance = 1e-10;
  for (unsigned i = 0; i < c; ++i) {
    double v = x.getValeurs()[i];
    const double m = entree(1).getValeurs()[i];
    // A modulus that is not a number is stopped here too.
    if (!(m > 0.0)) ErreurFatale("Erreur : ISModulo : le module %g n'est pas positif\n", m);
    // Whole periods are removed at once (repeated subtraction would take
    // v / m steps); the loops then settle the tolerance at either end.
    if (std::isfinite(v)) v -= std::floor(v / m) * m;
    while (v >= m - tolerance) v -= m;
    while (v < -tolerance) v += m;
    // For m = 2, 7.5 gives 1.5 and -0.5 gives 1.5 as well. A value within 1e-10 below m has been
    // moved just under 0 by the first loop and is set to 0 here, so both ends of a period give the
    // same result.
    sortie(0).getValeurs()[i] = v < 0.0 ? 0.0 : v;
  }
}

void ISSigmoide::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned c = s.getNbComposantes();
  exigeComposantes(entree(0), c, "parametre", 0);
  exigeComposantes(entree(1), c, "parametre", 1);
  for (unsigned i = 0; i < c; ++i) {
    const double v = 1.0 / (1.0 + std::exp(-entree(1).getValeurs()[i] * entree(0).getValeurs()[i]));
    // Input 1 is the slope and input 0 the abscissa; a zero product gives 0.5. Results under
    // 1e-10, reached when the product is below about -23, become an exact 0.
    s.getValeurs()[i] = std::fabs(v) < 1e-10 ? 0.0 : v;
  }
}

void ISSinusoide::calcule()
{
  const double pi = 4.0 * std::atan(1.0);
  exigeComposantes(entree(1), 1, "parametre", 1);
  const double w = entree(1).getValeurs()[0];
  // The half-width divides x below, and a single one serves every component.
  if (!(w > 0.0)) ErreurFatale("Erreur : ISSinusoide : la demi-largeur %g n'est pas positive\n", w);
  ItemChamp& s = sortie(0);
  const unsigned c = s.getNbComposantes();
  exigeComposantes(entree(0), c, "parametre", 0);
  for (unsigned i = 0; i < c; ++i) {
    const double x = entree(0).getValeurs()[i];
    // A smooth step from 0 to 1 over [-w, w], with zero slope at both ends so that it joins the
    // constants: x = 0 gives 0.5 and x = w / 2 gives about 0.909.
    s.getValeurs()[i] = x < -w ? 0.0 : x > w ? 1.0 : 0.5 * (x / w + 1.0 + std::sin(pi * x / w) / pi);
  }
}

// ISConcatenation is not in this list: it has its own registration function below.
void enregistreItemsGeneraux()
{
  enregistreItem<ISExtraire>();
  enregistreItem<ISMin>();
  enregistreItem<ISComposanteMin>();
  enregistreItem<ISMinOf>();
  enregistreItem<ISMax>();
  enregistreItem<ISMaxOf>();
  enregistreItem<ISModulo>();
  enregistreItem<ISNorme>();
  enregistreItem<ISTrace>();
  enregistreItem<ISConstructionRepere>();
  enregistreItem<ISSomme>();
  enregistreItem<ISSigmoide>();
  enregistreItem<ISSinusoide>();
}

void enregistreISConcatenation() { enregistreItem<ISConcatenation>(); }

} // namespace nuv
