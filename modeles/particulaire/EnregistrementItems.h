#pragma once

// Registration of the selection, product, random-law, filter,
// principal-basis, curvature, analytic-test and boundary-layer items
// (ItemsSelection.h, ItemsProduits.h, ItemsAleatoires.h, ItemsFiltres.h,
// ItemsBasesPropres.h, ItemsCourbure.h, ItemsFonctionsTest.h,
// ISMetriqueCoucheLimite.h). The catalogue
// mixes them with items of other folders, so they register in runs, each in
// catalogue order, between the items of geometrie/ (ISGeometre,
// ISIntersectionMetrique) and materiaux/.

namespace nuv {

void enregistreISBrouillon();
void enregistreISProjectionVecteur();
void enregistreISVariationParametre();
// ISVASelonDistribution to ISCourbureEllipse, then ISDiracCos to
// ISConcatenationChampMultiple (a tabulated function registers between the
// two), then ISfonctionTC and ISTransposeTenseur (ISCinetiqueRx of materiaux/
// before them), then ISChangementDeBase and ISMaTC (ISRotationHPP of
// materiaux/ before them).
void enregistreItemsApresISViscositeTurbulente();
void enregistreItemsApresISCourbureEllipse();
// ISConcatenationChampMultiple (ISGeometreVER and ISJointsMultiples of
// materiaux/ before it).
void enregistreItemsApresISJointsMultiples();
void enregistreItemsApresISCinetiqueRx();
void enregistreItemsApresISRotationHPP();
void enregistreISMelangeCorpsSolides();
// ISAdditiveSplitStress, then ISDirac to ISFiltreGeometrique (a rheology law
// registers between the two).
void enregistreISAdditiveSplitStress();
void enregistreItemsApresISAdditiveSplitStress();

} // namespace nuv
