/*
 * Passes the fibre-orientation, rotation, closure and composite item classes to enregistreItem,
 * one instantiation per class. The functions hold no data of their own; what they fix is the order
 * of the calls, which is the catalogue order within each run.
 */
#include "materiaux/fibres/EnregistrementItemsFibres.h"

#include "materiaux/fibres/ItemsComposites.h"
#include "materiaux/fibres/ItemsFermetures.h"
#include "materiaux/fibres/ItemsOrientation.h"
#include "materiaux/fibres/ItemsRotations.h"

namespace nuv {

void enregistreItemsOrientation()
{
  // These three follow one another in the catalogue. To place an item of another family between
  // two of them, the run has to be split into two functions.
  enregistreItem<ISDiagonalisation>();
  enregistreItem<ISCorrectionOrientation>();
  enregistreItem<ISRaideurAnisotrope>();
}

void enregistreISRepresentationRotation() { enregistreItem<ISRepresentationRotation>(); }

void enregistreItemsRotationsRigides()
{
  enregistreItem<ISCalculVitesseRotation>();
  enregistreItem<ISRotationGenerale>();
  enregistreItem<ISMatriceRotation>();
}

void enregistreISRotationHPP() { enregistreItem<ISRotationHPP>(); }

void enregistreISOrientationPomPomShear() { enregistreItem<ISOrientationPomPomShear>(); }

void enregistreISContributionAnisotropeFibres() { enregistreItem<ISContributionAnisotropeFibres>(); }

void enregistreItemsFermetures()
{
  enregistreItem<ISFermetureLineaire>();
  enregistreItem<ISFermetureQuadratique>();
  enregistreItem<ISFermetureHybride>();
  enregistreItem<ISFermetureNaturelle>();
  enregistreItem<ISFermetureOrthotrope>();
}

void enregistreItemsComposites()
{
  enregistreItem<ISHalpinTsai>();
  enregistreItem<ISEshelby>();
  enregistreItem<ISMoriTanaka>();
  enregistreItem<ISTendonEtWeng>();
  enregistreItem<ISScharpery>();
  enregistreItem<ISLevin>();
}

} // namespace nuv
