/*
 * Adds this folder's items to the catalogue in short runs, since items of other folders have to
 * register in between. The functions keep no state and check no order: an item's place follows
 * from the statement order here and from the order in which the caller runs the functions.
 */
#include "modeles/particulaire/EnregistrementItems.h"

#include "modeles/particulaire/ISMetriqueCoucheLimite.h"
#include "modeles/particulaire/ItemsAleatoires.h"
#include "modeles/particulaire/ItemsBasesPropres.h"
#include "modeles/particulaire/ItemsCourbure.h"
#include "modeles/particulaire/ItemsFiltres.h"
#include "modeles/particulaire/ItemsFonctionsTest.h"
#include "modeles/particulaire/ItemsProduits.h"
#include "modeles/particulaire/ItemsSelection.h"

namespace nuv {

void enregistreISBrouillon() { enregistreItem<ISBrouillon>(); }

void enregistreISProjectionVecteur() { enregistreItem<ISProjectionVecteur>(); }

void enregistreISVariationParametre() { enregistreItem<ISVariationParametre>(); }

// ISCourbureEllipse has to stay last, because the next run is named as following it.
void enregistreItemsApresISViscositeTurbulente()
{
  enregistreItem<ISVASelonDistribution>();
  enregistreItem<ISAppartientInterval>();
  enregistreISCourbureEllipse();
}

void enregistreItemsApresISCourbureEllipse()
{
  enregistreItem<ISDiracCos>();
  enregistreItem<ISCoordonneeCylindrique>();
}

void enregistreItemsApresISJointsMultiples() { enregistreItem<ISConcatenationChampMultiple>(); }

void enregistreItemsApresISCinetiqueRx()
{
  // Registered through its own function rather than the template, but its position counts just the
  // same.
  enregistreISfonctionTC();
  enregistreItem<ISTransposeTenseur>();
}

void enregistreItemsApresISRotationHPP()
{
  enregistreItem<ISChangementDeBase>();
  enregistreISMaTC();
}

void enregistreISMelangeCorpsSolides() { enregistreItem<ISMelangeCorpsSolides>(); }

void enregistreISAdditiveSplitStress() { enregistreItem<ISAdditiveSplitStress>(); }

// These six follow one another without a foreign item; placing one among them would mean splitting
// this function.
void enregistreItemsApresISAdditiveSplitStress()
{
  enregistreItem<ISDirac>();
  enregistreItem<ISDeplacerParticule>();
  enregistreItem<ISMaxFiltre>();
  enregistreItem<ISMinFiltre>();
  enregistreItem<ISProduit>();
  enregistreItem<ISFiltreGeometrique>();
}

} // namespace nuv
