/*
 * Registers the particle item classes, one enregistreItem call per class, and keeps no state of
 * its own.
 */
#include "materiaux/particules/EnregistrementItemsParticules.h"

#include "materiaux/particules/ISDiscret2Continu.h"
#include "materiaux/particules/ISInteractions.h"
#include "materiaux/particules/ISRecouvrementEntreParticules.h"
#include "materiaux/particules/ItemsInertieParticules.h"
#include "materiaux/particules/ItemsPairesParticules.h"
#include "materiaux/particules/ItemsParoisParticules.h"

namespace nuv {

void enregistreItemsParticules()
{
  // The calls run in the order written, which the header gives as the catalogue order, so the
  // place of a new line matters. A new class also needs its header included above.
  enregistreItem<ISMatriceInertie>();
  enregistreItem<ISMasseParticule>();
  enregistreItem<ISDistanceEntreParticules>();
  enregistreItem<ISCorrectionDistanceAB>();
  enregistreItem<ISCoefficientInteraction>();
  enregistreItem<ISCLCouetteTaylor>();
  enregistreItem<ISDiscret2Continu>();
  enregistreItem<ISInteractions>();
  enregistreItem<ISRecouvrementEntreParticules>();
  enregistreItem<ISCLPlan>();
  enregistreItem<ISCLBoule>();
  enregistreItem<ISCLCylindre>();
  enregistreItem<ISCLThinLayer>();
  enregistreItem<ISCLThinLayer1>();
}

} // namespace nuv
