#pragma once

// Registration of the selection, product, random-law, filter,
// principal-basis, curvature, analytic-test and boundary-layer items
// (ItemsSelection.h, ItemsProduits.h, ItemsAleatoires.h, ItemsFiltres.h,
// ItemsBasesPropres.h, ItemsCourbure.h, ItemsFonctionsTest.h,
// ISMetriqueCoucheLimite.h). The catalogue
// mixes them with items of other folders, so they register in runs, each in
// catalogue order: the first before ISGeometre (geometrie/), the second
// after it, ISMelangeCorpsSolides alone after the material-law items
// (materiaux/), the last after ISIntersectionMetrique.

namespace nuv {

void enregistreItemsAvantISGeometre();
void enregistreItemsApresISGeometre();
void enregistreISMelangeCorpsSolides();
void enregistreItemsApresISIntersectionMetrique();

} // namespace nuv
