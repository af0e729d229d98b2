#include "materiaux/Diagramme.h"

#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <string>

namespace {

const char* const sousBlocCroissance = "LoiCroissance";

// The sub-block "LoiCroissance", or null when the structure has none (it
// then answers as a block without any key).
std::unique_ptr<ManagerDeFichier> blocLoiCroissance(ManagerDeFichier& blocStructure)
{
  if (!blocStructure.existeCle(std::string(sousBlocCroissance))) return nullptr;
  return std::unique_ptr<ManagerDeFichier>(blocStructure.creeManagerCle(std::string(sousBlocCroissance)));
}

bool existeCleCroissance(ManagerDeFichier* loi, const char* cle)
{
  return loi != nullptr && loi->existeCle(std::string(cle));
}

// Every process reads the same block: the master speaks for all.
[[noreturn]] void cleCroissanceAbsente(const char* cle)
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur: le mot cle %s n'est pas defini pour la phase\n", cle);
}

double lireReelCroissance(ManagerDeFichier* loi, const char* cle)
{
  if (!existeCleCroissance(loi, cle)) cleCroissanceAbsente(cle);
  double valeur = 0.0;
  if (!lireValeursCompletes(*loi, std::string(cle), &valeur, 1))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s.%s du fichier %s n'est pas un nombre\n",
                         sousBlocCroissance, cle, loi->getNomFichier());
  return valeur;
}

// The table of the curve `cle`: one point (x + 273.15, y) per row (x, y).
std::unique_ptr<TableLineaire> lireTableCroissance(ManagerDeFichier* loi, const char* cle)
{
  if (!existeCleCroissance(loi, cle)) cleCroissanceAbsente(cle);
  std::unique_ptr<Fonction> courbe(creeFonctionTabulee(*loi, std::string(cle)));
  // One abscissa column and one value column, at least one row: a table of
  // another shape would be read past its rows, an empty one refused only at
  // the first query.
  const auto* multi = dynamic_cast<const CourbeTabuleeMulti*>(courbe.get());
  const bool uneColonne = multi ? multi->donneNbEntrees() == 1 && multi->donneNbSorties() == 1
                                : courbe->donneNbColonnes() == 1;
  if (!uneColonne || courbe->donneNbPoints() < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : la courbe %s.%s du fichier %s n'a pas une valeur par abscisse (ou pas de point)\n",
                         sousBlocCroissance, cle, loi->getNomFichier());
  auto table = std::make_unique<TableLineaire>(2 * courbe->donneNbPoints());
  table->setValeurs(courbe->donneAbscisses(), courbe->donneValeurs());
  table->decaleAbscisses(273.15);
  return table;
}

} // namespace

DiagrammeLineaire::DiagrammeLineaire(ManagerDeFichier& blocStructure)
{
  const std::unique_ptr<ManagerDeFichier> loi = blocLoiCroissance(blocStructure);
  Tf = lireReelCroissance(loi.get(), "TFusion");
  m = lireReelCroissance(loi.get(), "PenteLiquidus");
  // Without a slope the partition coefficient enters no liquidus operation:
  // it may then be left out (0).
  if (m != 0.0 || existeCleCroissance(loi.get(), "CoefficientPartage"))
    k = lireReelCroissance(loi.get(), "CoefficientPartage");
}

double DiagrammeLineaire::temperatureLiquidus(double w) const
{
  if (m == 0.0) return temperatureFusion();
  return Tf + m * w;
}

double DiagrammeLineaire::compositionLiquide(double T) const
{
  if (m == 0.0) return 0.0;
  return (T - Tf) / m;
}

double DiagrammeLineaire::compositionSolide(double T) const
{
  if (m == 0.0) return 0.0;
  return k * (T - Tf) / m;
}

void DiagrammeLineaire::donnePenteEtPartage(const double*, double& a, double& b) const
{
  a = m;
  b = k;
}

DiagrammeTabule::DiagrammeTabule(ManagerDeFichier& blocStructure)
{
  const std::unique_ptr<ManagerDeFichier> loi = blocLoiCroissance(blocStructure);
  liquidus = lireTableCroissance(loi.get(), "Liquidus");
  solidus = lireTableCroissance(loi.get(), "Solidus");
}

DiagrammeTabule::~DiagrammeTabule() = default;

double DiagrammeTabule::temperatureFusion() const { return liquidus->valeur(0.0); }

double DiagrammeTabule::temperatureLiquidus(double w) const { return liquidus->valeur(w); }

double DiagrammeTabule::compositionLiquide(double T) const { return liquidus->valeurInverse(T, false, true); }

double DiagrammeTabule::compositionSolide(double T) const { return solidus->valeurInverse(T, false, true); }

void DiagrammeTabule::donnePenteEtPartage(const double* c, double& a, double& b) const
{
  double valeur = 0.0;
  liquidus->valeurEtPente(c[0], valeur, a);
  solidus->valeurEtPente(c[0], valeur, b);
}

std::unique_ptr<Diagramme> creeDiagrammeCroissance(ManagerDeFichier& blocStructure)
{
  if (blocStructure.existeCle(std::string(sousBlocCroissance) + ".Liquidus"))
    return std::make_unique<DiagrammeTabule>(blocStructure);
  return std::make_unique<DiagrammeLineaire>(blocStructure);
}
