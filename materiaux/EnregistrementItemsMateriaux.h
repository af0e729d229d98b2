#pragma once

// Registration of the material-law items (ItemsPVT.h,
// ItemsFonctionsTemperature.h, ItemsCuisson.h, ItemsTermesSources.h). The
// catalogue mixes them with items of other families, so they register in
// runs, each in catalogue order: the equations of state, the temperature
// functions, the cure and source items up to ISTermeSourceReaction, and
// ISFulcher alone (the viscosity laws follow it).

namespace nuv {

void enregistreItemsPVT();
void enregistreItemsFonctionsTemperature();
void enregistreItemsCuissonEtSources();
void enregistreISFulcher();

} // namespace nuv
