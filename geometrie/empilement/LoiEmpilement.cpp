/*
 * Supplies the packing with random values, either from a uniform law or from a volume element law
 * wrapped behind the same interface. creeLoiEmpilement builds the wrapper from a keyword block and
 * checks its bounds before handing it over.
 */
#include "geometrie/empilement/LoiEmpilement.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <string>

LoiEmpilementUniforme::LoiEmpilementUniforme(double inf, double sup)
{
  bornes[0] = inf;
  bornes[1] = sup;
}

double LoiEmpilementUniforme::tireValeur() { return uniformeAleatoire() * (bornes[1] - bornes[0]) + bornes[0]; }

namespace {

// A random law of the volume elements seen through the packing's interface.
class LoiEmpilementDistribution : public LoiEmpilement {
public:
  explicit LoiEmpilementDistribution(DistributionNewVERDefaut* loi) : loi(loi)
  {
    // Lower bounds fill the first half of the list and upper bounds the second. With four values
    // the first component has entries 0 and 2; with two, entries 0 and 1.
    bornes[0] = loi->bornes.size() >= 2 ? loi->bornes[0] : 0.0;
    bornes[1] = loi->bornes.size() >= 2 ? loi->bornes[loi->bornes.size() / 2] : 0.0;
  }
  double tireValeur() override { return loi->tireValeur(); }
  double tireDemiValeur() override { return loi->tireDemiValeur(); }

private:
  std::unique_ptr<DistributionNewVERDefaut> loi;
};

} // namespace

std::unique_ptr<LoiEmpilement> creeLoiEmpilement(ManagerDeFichier* bloc)
{
  const bool maitre = estProcesseurMaitre();
  if (bloc == nullptr) ErreurFatalePartagee(maitre, "Probleme : Distribution sans type !\n");
  DistributionNewVERDefaut* distribution = DistributionNewVERDefaut::creeDistribution(bloc);
  const std::string type = distribution->nomType();
  // The wrapper owns the distribution from here on and deletes it with itself.
  auto loi = std::make_unique<LoiEmpilementDistribution>(distribution);
  const double inf = loi->bornes[0], sup = loi->bornes[1];
  // Written as a negation so that NaN bounds are refused too; equal bounds pass.
  if (!(inf <= sup) || !std::isfinite(inf) || !std::isfinite(sup))
    ErreurFatalePartagee(maitre, "Erreur : Distribution %s : Data.Bornes doit donner deux bornes croissantes\n",
                         type.c_str());
  return loi;
}
