/*
 * Four functions each hand a run of item classes to enregistreItem, one call per class, and leave
 * it to the caller to place each run among the other families.
 */
#include "materiaux/EnregistrementItemsMateriaux.h"

#include "materiaux/ItemsCuisson.h"
#include "materiaux/ItemsFonctionsTemperature.h"
#include "materiaux/ItemsPVT.h"
#include "materiaux/ItemsTermesSources.h"

namespace nuv {

void enregistreItemsPVT()
{
  enregistreItem<ISTait>();
  enregistreItem<ISIKV>();
  enregistreItem<ISTaitSemiCristallin>();
}

void enregistreItemsFonctionsTemperature()
{
  enregistreItem<ISArrhenius>();
  enregistreItem<ISWLF>();
  enregistreItem<ISExpPuissance>();
  enregistreItem<ISLn>();
  enregistreItem<ISQuotientPuissance>();
  enregistreItem<ISExpBetaT>();
}

// The calls run from top to bottom, so a new item must be inserted at its catalogue position
// rather than appended.
void enregistreItemsCuissonEtSources()
{
  enregistreItem<ISIsayev>();
  enregistreItem<ISDiBendetto>();
  enregistreItem<ISHalleyMackay>();
  enregistreItem<ISKamal>();
  enregistreItem<ISMeuwissen>();
  enregistreItem<ISPiloyan>();
  enregistreItem<ISSimonGilham>();
  enregistreItem<ISVitrification>();
  enregistreItem<ISPercolation>();
  enregistreItem<ISTermeSourcePolymereGas>();
  enregistreItem<ISTermeSourcePolymerisation>();
  enregistreItem<ISTermeSourceReaction>();
}

void enregistreISFulcher() { enregistreItem<ISFulcher>(); }

} // namespace nuv
