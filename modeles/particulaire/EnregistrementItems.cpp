#include "modeles/particulaire/EnregistrementItems.h"

#include "modeles/particulaire/ItemsAleatoires.h"
#include "modeles/particulaire/ItemsBasesPropres.h"
#include "modeles/particulaire/ItemsFiltres.h"
#include "modeles/particulaire/ItemsProduits.h"
#include "modeles/particulaire/ItemsSelection.h"

namespace nuv {

void enregistreItemsAvantISGeometre()
{
  enregistreItem<ISBrouillon>();
  enregistreItem<ISProjectionVecteur>();
}

void enregistreItemsApresISGeometre()
{
  enregistreItem<ISVariationParametre>();
  enregistreItem<ISVASelonDistribution>();
  enregistreItem<ISAppartientInterval>();
  enregistreItem<ISDiracCos>();
  enregistreItem<ISCoordonneeCylindrique>();
  enregistreItem<ISConcatenationChampMultiple>();
  enregistreItem<ISTransposeTenseur>();
  enregistreItem<ISChangementDeBase>();
  enregistreItem<ISMelangeCorpsSolides>();
}

void enregistreItemsApresISIntersectionMetrique()
{
  enregistreItem<ISAdditiveSplitStress>();
  enregistreItem<ISDirac>();
  enregistreItem<ISDeplacerParticule>();
  enregistreItem<ISMaxFiltre>();
  enregistreItem<ISMinFiltre>();
  enregistreItem<ISProduit>();
  enregistreItem<ISFiltreGeometrique>();
}

} // namespace nuv
