#pragma once

// Registration of the fibre-orientation and micromechanics items. The
// catalogue mixes them with items of other families, so they register in
// runs, each in catalogue order.

namespace nuv {

// ISDiagonalisation, ISCorrectionOrientation, ISRaideurAnisotrope.
void enregistreItemsOrientation();
void enregistreISRepresentationRotation();
// ISCalculVitesseRotation, ISRotationGenerale, ISMatriceRotation.
void enregistreItemsRotationsRigides();
void enregistreISRotationHPP();
void enregistreISOrientationPomPomShear();
void enregistreISContributionAnisotropeFibres();
// The five closures, linear to orthotropic.
void enregistreItemsFermetures();
// ISHalpinTsai, ISEshelby, ISMoriTanaka, ISTendonEtWeng, ISScharpery, ISLevin.
void enregistreItemsComposites();

} // namespace nuv
