// The start-up registration sequence: the single place that fixes in which
// order the prototypes of every family are built (and, with modeVerbeux set,
// listed). Each family unit provides one `enregistre...` function per class,
// which builds that class's static prototype; this table calls them in order.

#include "enregistrement/Enregistrement.h"

#include "automate/ModeleCellules.h"
#include "champs/ItemChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "champs/simplex/OperationsSimplexChamp.h"
#include "champs/simplex/SimplexChampEtenduP0.h"
#include "champs/simplex/SimplexChampInconnueP0.h"
#include "champs/simplex/SimplexChampInconnueP1.h"
#include "champs/simplex/SimplexChampP0.h"
#include "champs/simplex/SimplexChampP1.h"
#include "champs/simplex/SimplexChampPn.h"
#include "conditions/CLDefault.h"
#include "conditions/CLDirichlet.h"
#include "conditions/CLThermique.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/CLvitesse.h"
#include "conditions/GenCL.h"
#include "conditions/ModeleCLSurBorder.h"
#include "conditions/ModeleCLSurChamps.h"
#include "conditions/ModeleCLSurGeometres.h"
#include "conditions/ModeleDeCL.h"
#include "donnees/Courbes.h"
#include "entreesortie/EntreeKwd.h"
#include "entreesortie/EntreeVtf.h"
#include "entreesortie/EntreeVtu.h"
#include "entreesortie/EntreePvtu.h"
#include "entreesortie/EntreeVtuB.h"
#include "entreesortie/ModeleCapteur.h"
#include "entreesortie/ModeleEnTete.h"
#include "entreesortie/ModeleEntree.h"
#include "entreesortie/ModeleReprise.h"
#include "entreesortie/ModeleSortie.h"
#include "entreesortie/SortieKwd.h"
#include "entreesortie/SortieTable.h"
#include "entreesortie/SortieVtf.h"
#include "entreesortie/SortieVtk.h"
#include "entreesortie/SortieVtu.h"
#include "entreesortie/SortiePvtu.h"
#include "entreesortie/SortieVtuB.h"
#include "entreesortie/in3/EntreeIn3.h"
#include "entreesortie/in3/SortieIn3.h"
#include "fonctionnels/FonctionnelsComposantes.h"
#include "fonctionnels/FonctionnelsDerivees.h"
// The element enthalpy functional.
#include "fonctionnels/FonctionnelsEnthalpie.h"
#include "fonctionnels/FonctionnelsFaces.h"
#include "fonctionnels/FonctionnelsGeometres.h"
#include "fonctionnels/FonctionnelsGeometrie.h"
#include "fonctionnels/FonctionnelsLevelSet.h"
#include "fonctionnels/FonctionnelsMaTC.h"
#include "fonctionnels/FonctionnelsMecanique.h"
#include "fonctionnels/FonctionnelsMelangeThermique.h"
#include "fonctionnels/FonctionnelsMelanges.h"
#include "fonctionnels/FonctionnelsMetriques.h"
#include "fonctionnels/FonctionnelsRemaillage.h"
#include "fonctionnels/FonctionnelsSystemes.h"
#include "fonctionnels/FonctionnelsTensionSurface.h"
#include "fonctionnels/FonctionnelsSurface.h"
#include "fonctionnels/ModeleFonctionnel.h"
#include "fonctionnels/ModeleLissageP0P1.h"
#include "fonctionnels/ModeleOperationSurPatch.h"
#include "fonctionnels/ModeleZoneQualite.h"
#include "fonctionnels/OperationSurPatch.h"
#include "fonctionnels/Patch.h"
#include "geometrie/GeometreAnalytique.h"
#include "geometrie/GeometreChamp.h"
#include "geometrie/GeometreConteneur.h"
#include "geometrie/GeometreVER.h"
#include "geometrie/ModeleDeGeometres.h"
#include "geometrie/ModeleMouvementsRepere.h"
#include "geometrie/formes/FormesMaillage.h"
#include "geometrie/formes/SolveursMouvement.h"
#include "geometrie/ISDDL.h"
#include "geometrie/ISGeometre.h"
#include "geometrie/formes/FormesBooy.h"
#include "geometrie/formes/FormeMultiBoule.h"
#include "geometrie/ecrans/ModeleEcran.h"
#include "geometrie/ecrans/ModeleProjection.h"
#include "geometrie/formes/FormeNewPics.h"
#include "geometrie/formes/FormeNewPpma.h"
#include "geometrie/formes/FormeSuiteSegments.h"
#include "geometrie/formes/FormesCylindriques.h"
#include "geometrie/formes/FormesElementaires.h"
#include "geometrie/formes/FormesPlanes.h"
#include "geometrie/formes/FormesRevolution.h"
#include "geometrie/formes/FormesSourcesChaleur.h"
#include "geometrie/formes/Repere.h"
#include "geometrie/tables/ModeleZoneTable.h"
// Volume-element generators.
#include "geometrie/ver/DistributionsNewVER.h"
#include "geometrie/ver/FormeNewVEREmpilementRegulier.h"
#include "geometrie/ver/FormeNewVERVoronoi.h"
#include "geometrie/ver/FormeNewVERLaguerre.h"
#include "geometrie/ver/FormeNewVERPoudre.h"
#include "geometrie/ver/FormeNewVERPopulationSpherique.h"
#include "geometrie/ver/FormeNewVERTzo.h"
#include "geometrie/zones/MvtCorpsRigide.h"
#include "geometrie/zones/Zone.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "materiaux/EnregistrementItemsMateriaux.h"
#include "materiaux/ItemsMelange.h"
#include "materiaux/ItemsRayonnement.h"
// The thermal property items.
#include "materiaux/ItemsThermiques.h"
#include "materiaux/ItemsEnthalpie.h"
#include "materiaux/ItemsTurbulence.h"
#include "materiaux/ItemsViscosite.h"
// The fibre-orientation and micromechanics items.
#include "materiaux/fibres/EnregistrementItemsFibres.h"
#include "materiaux/LoisRheologiques.h"
#include "materiaux/LoisVisqueuses.h"
#include "materiaux/ModeleRheologique.h"
#include "materiaux/ReactionTTT.h"
#include "materiaux/ItemSolveurTTT.h"
#include "materiaux/ItemsCinetiques.h"
#include "materiaux/particules/EnregistrementItemsParticules.h"
#include "materiaux/particules/ISGeometreVER.h"
#include "materiaux/particules/ItemsZonesLevelSet.h"
#include "materiaux/microsegregation/ISMicrosegregation.h"
#include "materiaux/ISTabulationScalaire.h"
#include "materiaux/microsegregation/Microsegregation.h"
#include "materiaux/microsegregation/DiagrammeLineaireBinaire.h"
#include "materiaux/microsegregation/ModelesAnalytiques.h"
#include "modeles/ModeleAnalytique.h"
#include "modeles/ModeleDeModeles.h"
#include "modeles/ModeleDifferentiel.h"
#include "modeles/ModeleInteracteur.h"
#include "modeles/ModeleMaillage.h"
#include "modeles/ModeleTemporelAdaptatif.h"
#include "modeles/ModeleTerminaison.h"
// The fictitious-element model.
#include "modeles/ModeleElementsFictifs.h"
#include "modeles/ModeleZoneTableMulti.h"
#include "modeles/ModelesBoucle.h"
#include "modeles/ModelesBranchement.h"
#include "modeles/ModelesUtilitaires.h"
#include "modeles/arithmetique/ModeleArithmetique.h"
#include "modeles/etudes/ModeleAPExecute.h"
#include "modeles/etudes/ModeleAPPreparationCas.h"
#include "modeles/etudes/ModeleAPRecupResultat.h"
#include "modeles/etudes/ModeleFonctionCout.h"
#include "modeles/etudes/ModeleOptGenetiqueKriging.h"
#include "modeles/grains/ModeleComposantesConnexes.h"
#include "modeles/grains/ModeleEllipse.h"
#include "modeles/grains/ModeleEstimationParNoyau.h"
#include "modeles/grains/ModeleIndicesPhases.h"
#include "modeles/grains/ModeleSwappingLS.h"
#include "modeles/grains/ModeleVERSurMaillage.h"
#include "modeles/grains/ModeleVolumeGrains.h"
#include "modeles/levelset/ModeleReinitLevelSetDRT.h"
#include "modeles/particulaire/EnregistrementItems.h"
#include "modeles/particulaire/ISMetriqueCoucheLimite.h"
#include "modeles/particulaire/ItemsCourbure.h"
#include "modeles/particulaire/ItemsGeneraux.h"
#include "modeles/particulaire/ItemsMetriques.h"
#include "modeles/particulaire/ItemsPonctuels.h"
#include "modeles/particulaire/ModeleParticulaire.h"
#include "modeles/transport/ModeleImmergeMaillage.h"
#include "modeles/transport/ModeleTransport.h"
#include "resolution/ALRenumeroteMaison.h"
#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/SLNuvPetscPar.h"
#include "resolution/SLNuvPetscSeq.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "solveurs/CinetiquesPn.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/ConvectionDiffusionReactionP1.h"
#include "solveurs/ConvectionP1.h"
#include "solveurs/ConvectionPn.h"
#include "solveurs/ConvectionTenseurP1.h"
#include "solveurs/ConvectionTenseurPn.h"
#include "solveurs/CurvatureFlow.h"
#include "solveurs/Leveller.h"
#include "solveurs/Prolongement_gradn.h"
#include "solveurs/ReinitLevellerT.h"
#include "solveurs/SolveurRayonnementM1.h"
// The elasto-visco-plastic mini element of a freezing metal.
#include "solveurs/mecanique/SolveurEVPMini.h"
#include "solveurs/mecanique/SolveurFermolisEVPMini.h"
// The enthalpy-increment heat element and the thermal face laws.
#include "solveurs/SFLThermique.h"
#include "solveurs/ThermiqueP1Enthalpique.h"
#include "solveurs/ThermiqueP1Enthalpique_Inc.h"
#include "solveurs/NavierStokesMini.h"
#include "solveurs/NavierStokesTest.h"
#include "solveurs/NavierStokesVMS.h"
#include "solveurs/VMSIncompressible.h"
// The mechanical and explicit-dynamics items, the explicit functionals.
#include "solveurs/mecanique/ItemsDynamiqueExplicite.h"
#include "solveurs/mecanique/ItemsMecanique.h"
#include "fonctionnels/FonctionnelsExplicites.h"
#include "solveurs/StokesElastiqueASGS.h"
#include "solveurs/StokesMini.h"
#include "solveurs/StokesMiniTest.h"
#include "solveurs/StokesMiniCompressibleP0.h"
#include "solveurs/StokesMiniTestBulle.h"
#include "solveurs/StokesNonLineaire.h"
#include "solveurs/StokesMiniEST.h"
#include "solveurs/StokesMiniVariantesBulle.h"
#include "solveurs/SegregationP1.h"
#include "solveurs/SolveurGeneralMixte.h"
#include "solveurs/StokesStab.h"
#include "solveurs/DeplacementP1.h"
#include "solveurs/DiffusionP1.h"
#include "solveurs/ElasticiteLineaireMini.h"
#include "solveurs/ElasticiteMixte.h"
#include "solveurs/LissageP1.h"
#include "solveurs/LaplacePoissonMini.h"
#include "solveurs/LaplacienP1.h"
#include "solveurs/P0toP1.h"
#include "solveurs/SolveurBrouillon.h"
#include "solveurs/SolveurMixteLC.h"
#include "solveurs/SFLContact.h"
#include "solveurs/SFLContrainte.h"
#include "solveurs/SFLPenalisation.h"
// The penalty contact, friction, sliding and weak Dirichlet face laws.
#include "solveurs/SFLContactPen.h"
#include "solveurs/SFLGlissement.h"
#include "solveurs/SFLFrottementCoulombLimiteTresca.h"
#include "solveurs/SFLTensionSurface.h"
#include "solveurs/LissageGradient.h"
#include "solveurs/MinimisationErreur.h"
#include "solveurs/MinimisationNbNoeuds.h"
// The coupled-flow solvers and their composites.
#include "solveurs/CouplagePVT.h"
#include "solveurs/MultiPhasique.h"
#include "solveurs/PVT.h"
#include "solveurs/SolveurCouplage.h"
#include "solveurs/VMSFluideStructure.h"
#include "solveurs/mecanique/ItemsSoudage.h"
#include "solveursglobaux/LignesCourant.h"
#include "solveursglobaux/ModeleContactUzawa.h"
#include "solveursglobaux/ModeleElementsFinis.h"
#include "solveursglobaux/SolveurIncremental.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "solveursglobaux/SolveurNonLineaire.h"
#include "solveursglobaux/SolveurNonLineaireThermique.h"

void enregistreExemplaires()
{
  static bool fait = false;
  if (fait) return;
  fait = true;

  // Families are appended here in registration order as they are built.

  // Assembler factories come first; the in-house ones precede the PETSc ones.
  NuvSystemeLineaire::enregistreAssembleursMaison();
  NuvSystemeLineaire::enregistreAssembleursPetsc();

  enregistreSimplex1D();
  enregistreSimplex1D2d();
  enregistreSimplex2D();
  enregistreSimplex2D3d();
  enregistreSimplex3D();

  enregistreIntegSimplex2DP1();
  enregistreIntegSimplex2DP2();
  enregistreIntegSimplex2DP3();
  enregistreIntegSimplex2DP4();
  enregistreIntegSimplex2DBulleP1();
  enregistreIntegSimplex2DBulleP2();
  enregistreIntegSimplex2DBulleP3();
  enregistreIntegSimplex2DBulleP4();
  enregistreIntegSimplex3DP1();
  enregistreIntegSimplex3DP2();
  enregistreIntegSimplex3DP3();
  enregistreIntegSimplex3D3dP0();
  enregistreIntegSimplex3D3dP1();
  enregistreIntegSimplex3D3dP2();
  enregistreIntegSimplex3DBulleP1();
  enregistreIntegSimplex3DBulleP2();
  enregistreIntegSimplex3DBulleP3();
  enregistreOperationsSimplexChampP1P1();
  // Element functionals, in catalogue order (the first run of them).
  nuv::enregistreFonctionnel<nuv::SsfEpsilon>();
  nuv::enregistreFonctionnel<nuv::SsfVorticite>();
  nuv::enregistreFonctionnel<nuv::SsfVolume>();
  nuv::enregistreFonctionnel<nuv::SsfDebit>();
  nuv::enregistreFonctionnel<nuv::SsfAlpha>();
  nuv::enregistreFonctionnel<nuv::SsfTailleDeMailleEcoulement>();
  nuv::enregistreFonctionnel<nuv::SsfTest>();
  nuv::enregistreFonctionnel<nuv::SsfCritere>();
  nuv::enregistreFonctionnel<nuv::SsfIntegre>();
  nuv::enregistreFonctionnel<nuv::SsfGradient>();
  nuv::enregistreFonctionnel<nuv::SsfDivergence>();
  nuv::enregistreFonctionnel<nuv::SsfMelange2Champs>();
  nuv::enregistreFonctionnel<nuv::SsfContraintesStokes>();
  nuv::enregistreFonctionnel<nuv::SsfContraintesElasticite>();
  nuv::enregistreFonctionnel<nuv::SsfCalculRhoSolide>();
  nuv::enregistreFonctionnel<nuv::SsfInitLevelSet>();
  nuv::enregistreFonctionnel<nuv::SsfGeometreParFace>();
  nuv::enregistreFonctionnel<nuv::SsfP1P0>();
  nuv::enregistreFonctionnel<nuv::SsfEpsilonBarre>();
  nuv::enregistreFonctionnel<nuv::SsfNombreSommetDsGeo>();
  nuv::enregistreFonctionnel<nuv::SsfSommePond>();
  nuv::enregistreFonctionnel<nuv::SsfNormalesZEL>();
  nuv::enregistreFonctionnel<nuv::SsfMetriqueElementaire>();
  nuv::enregistreFonctionnel<nuv::SsfSystemeMvtRigide>();
  nuv::enregistreFonctionnel<nuv::SsfSystemeEllipse>();
  nuv::enregistreFonctionnel<nuv::SsfCoordBarycentre>();
  nuv::enregistreFonctionnel<nuv::SsfArete>();
  nuv::enregistreFonctionnel<nuv::SsfBrouillon>();
  nuv::enregistreFonctionnel<nuv::SsfCalculDistancePaires>();
  nuv::enregistreFonctionnel<nuv::SsfForceDeContact>();
  nuv::enregistreFonctionnel<nuv::SsfExtraContrainte>();
  nuv::enregistreFonctionnel<nuv::SsfInterpoleSurChamp>();
  nuv::enregistreFonctionnel<nuv::SsfMelangeProprieteThermique>();
  nuv::enregistreFonctionnel<nuv::SsfProductionTurbulente>();
  nuv::enregistreFonctionnel<nuv::SsfMinimisationEstimateur3D>();
  nuv::enregistreFonctionnel<nuv::SsfRemaillageMiniEstimateur3D>();
  nuv::enregistreFonctionnel<nuv::SsfVariationVolume>();
  nuv::enregistreFonctionnel<nuv::SsfReactualisationEpsilon>();
  nuv::enregistreFonctionnel<nuv::SsfEnergieCinetique>();
  nuv::enregistreFonctionnel<nuv::SsfP1P0Surface>();
  nuv::enregistreFonctionnel<nuv::SsfBarycentrageSurfacique>();
  nuv::enregistreFonctionnel<nuv::SsfBarycentrageArrete3D>();
  nuv::enregistreFonctionnel<nuv::SsfCalculArreteOuverte>();
  nuv::enregistreFonctionnel<nuv::SsfMinEltP1>();
  nuv::enregistreFonctionnel<nuv::SsfDragLift>();
  nuv::enregistreFonctionnel<nuv::SsfDiametre>();
  nuv::enregistreFonctionnel<nuv::SsfDiametreMin>();
  nuv::enregistreFonctionnel<nuv::SsfNormale>();
  nuv::enregistreFonctionnel<nuv::SsfSurfaceFaceFrontiere>();
  nuv::enregistreFonctionnel<nuv::SsfSurfaceLevelSet>();
  nuv::enregistreFonctionnel<nuv::SsfVolumeLevelSet>();
  nuv::enregistreFonctionnel<nuv::SsfVolumeLevelSetRy>();
  nuv::enregistreFonctionnel<nuv::SsfAffecteComposante>();
  nuv::enregistreFonctionnel<nuv::SsfAffecteComposanteInverse>();
  nuv::enregistreFonctionnel<nuv::SsfSprAssemblage>();
  nuv::enregistreFonctionnel<nuv::SsfMaTC>();
  nuv::enregistreFonctionnel<nuv::SsfFermolisContrainteEquivalente>();
  nuv::enregistreFonctionnel<nuv::SsfFermolisContraintes>();
  nuv::enregistreFonctionnel<nuv::SsfFermolisTenseurTauxDeformation>();
  nuv::enregistreFonctionnel<nuv::SsfIsoVolume>();
  nuv::enregistreFonctionnel<nuv::SsfLaPlaceCSF>();
  nuv::enregistreFonctionnel<nuv::SsfLaPlaceSLR>();

  // Condition classes: the position is the class index that travels
  // between processes (CLDefault, the eighth, comes much later).
  enregistreCLDirichlet();
  enregistreCLVecteurDirichlet();
  enregistreCLThermiqueDirichlet();
  enregistreCLThermiqueNeummann();
  enregistreCLvitesseImposee();
  enregistreCLvitesseDDL();
  enregistreCLStokesMini();
  // Boundary-condition generators, in their fixed order (the position is
  // printed).
  enregistreGenCL();
  // Global solvers: the linear solver first, then the non-linear loops.
  enregistreSolveurLineaire();
  enregistreSolveurNonLineaire();
  enregistreSolveurNonLineaireConvergence();
  enregistreSolveurNonLineaireSousInc();
  // Rigid-body motions, then zones, each in catalogue order (the position
  // is printed).
  enregistreMvtCorpsRigide();
  enregistreZones();

  // Model types, in catalogue order.
  enregistreModeleTemporel();
  enregistreModeleDeModeles();
  enregistreModeleMaillage();
  enregistreModeleTemporelAdaptatif();
  enregistreModeleImmergeMaillage();
  enregistreModeleTransport();
  enregistreModeleFinSurTemps();
  enregistreModeleFinSurChamp();
  enregistreModeleIncremental();
  enregistreModeleConstant();
  enregistreModeleElementsFinis();
  enregistreModeleSortie();
  enregistreModeleSortieSurTemps();
  enregistreModeleReprise();
  enregistreModeleDeCL();
  // The field arithmetic model.
  enregistreModeleArithmetique();
  // The element-loop functional model.
  enregistreModeleFonctionnel();
  // The analytic fields model.
  enregistreModeleAnalytique();
  // The fibre screen model.
  enregistreModeleEcran();
  // Branching models.
  enregistreModeleConditionnel();
  enregistreModeleSwitch();
  enregistreModeleTest();
  // The sweep model.
  enregistreModeleParticulaire();
  // Explicit time integrators.
  enregistreModeleEuler();
  enregistreModeleRungeKuttaOrdre2();
  // The geometre model, then the motion model that moves its frames.
  enregistreModeleDeGeometres();
  enregistreModeleMouvementsRepere();
  // Condition models (ModeleDeCL, with the base models above).
  enregistreModeleCLSurGeometres();
  enregistreModeleCLSurBorder();
  enregistreModeleCLSurChamps();
  // The zone projection model.
  enregistreModeleProjection();
  // The sensor and probe models.
  enregistreModeleCapteur();
  enregistreModeleGetChamp();
  // Utility models: name marker, wall-clock time, placeholder, external program.
  enregistreModeleAfficheNom();
  enregistreModeleTempsCPU();
  // The patch models.
  enregistreModeleOperationSurPatch();
  enregistreModeleLissageP0P1();
  // Connected components grown from seed points.
  enregistreModeleComposantesConnexes();
  enregistreModeleBrouillon();
  enregistreModeleExecute();
  // The input model.
  enregistreModeleEntree();
  // The banner model.
  enregistreModeleEnTete();
  // Ellipse axes history, ball-union level set, kernel density.
  enregistreModeleEllipse();
  enregistreModeleVERSurMaillage();
  enregistreModeleEstimationParNoyau();
  // The cellular-automaton model.
  enregistreModeleCellules();
  // Particle contact by Uzawa iterations.
  enregistreModeleContactUzawa();
  // The steering model.
  enregistreModeleInteracteur();
  // The table lookup model.
  enregistreModeleZoneTableMulti();
  // The low-quality zone model.
  enregistreModeleZoneQualite();
  // Connected-set tagging.
  enregistreModeleIndicesPhases();
  // The direct level-set reinitialisation model.
  enregistreModeleReinitLevelSetDRT();
  // Level-set swapping of grains.
  enregistreModeleSwappingLS();
  // Grain volumes (after the level-set grain models).
  enregistreModeleVolumeGrains();
  // Parameter studies: preparation, execution, collection, optimiser, cost, best case.
  enregistreModeleAPPreparationCas();
  enregistreModeleAPExecute();
  enregistreModeleAPRecupResultat();
  enregistreModeleOptGenetiqueKriging();
  enregistreModeleFonctionCout();
  enregistreModeleAPTrouveMeilleur();
  // Patch operations, then patches, in catalogue order (after the main run
  // of models).
  enregistreOSP_SSF();
  enregistreOSPBarycentrage();
  enregistreOSPBarycentrageSurfacique();
  enregistrePatchREP2();
  enregistrePatchSPR();

  // Local solvers, in catalogue order; the face solvers take their places
  // among them.
  enregistreStokesMiniTest();
  enregistreNavierStokesTest();
  enregistreNavierStokesMiniCompressible();
  // The multi-body and nodal contact face solvers.
  enregistreSFLContactUnilateralIncrementalMultiCorps();
  enregistreSFLContactBilateralIncrementalMultiCorps();
  enregistreSFLContactBilateralIncremental();
  enregistreSFLContactUnilateralIncremental();
  enregistreConvectionEST();
  enregistreConvectionDiffusionEST();
  enregistreLignesCourant();
  enregistreStokesMini();
  enregistreNavierStokesMini();
  enregistreNavierStokesPhase();
  enregistreStokesNonLineaire();
  enregistreSolveurPlastique();
  enregistreStokesMiniTestBulle();
  enregistreStokesMiniTestNavier();
  enregistreStokesMiniBrinkman();
  enregistreStokesMiniEST();
  enregistreStokesMiniRigide();
  enregistreStokesMiniRigideExtraContrainte();
  enregistreStokesMiniExtraContrainte();
  enregistreStokesStab();
  enregistreStokesStabTensionSurface();
  enregistreStokesStabExtraContrainte();
  enregistreStokesStabRigide();
  enregistreNavierStokesTestCompressible();
  enregistreNavierStokesEST();
  enregistreNavierStokesVMS();
  enregistreNavierStokesVMSSurfaceTension();
  enregistreNavierStokesVMSExtraContrainte();
  enregistreNavierStokesExtraContrainte();
  enregistreConvectionP1();
  enregistreReinitLevelSet();
  enregistreLeveller();
  enregistreLevellerT();
  enregistreLaplacienP1();
  enregistreEndoNonLocalGradImplicitP1();
  enregistreSolveurMixteLC();
  enregistreVMSIncompressible();
  // The fluid-structure VMS element.
  enregistreVMSFluideStructure();
  enregistreLaplacePoissonMini();
  enregistreDiffusionP1();
  enregistreDiffusionP1_F3();
  // The velocity-temperature composite and its coupling.
  enregistrePVT();
  enregistreCouplagePVT();
  enregistreLissageGradient();
  enregistreP0toP1();
  enregistreLissageP0toP1();
  enregistreSegregationP1();
  enregistreCurvatureFlow();
  enregistreMinimisationErreur();
  enregistreMinimisationErreurLisse();
  enregistreMinimisationNbNoeuds();
  enregistreMinimisationNbNoeudsLisse();
  enregistreSolveurBrouillon();
  enregistreConvectionPn();
  enregistreConvectionVecteurPn();
  enregistreConvectionTenseurPn();
  enregistreConvectionDiffusionPn();
  enregistreOrientationPn();
  enregistreMaxwellPn();
  enregistreIsayevP0Pn();
  enregistreCoranP0Pn();
  enregistreKamalP0Pn();
  enregistrePiloyanP0Pn();
  enregistreConvectionTenseurP1();
  enregistreOrientationP1();
  enregistreMaxwellP1();
  enregistreConvectionReactionP1();
  enregistreConvectionDiffusionP1();
  enregistreConvectionDiffusionReactionP1();
  // The multiphase composite; its two couplings follow the elasticity element.
  enregistreMultiPhasique();
  enregistreElasticiteLineaireMini();
  enregistreSolveurCouplage();
  enregistreSolveurCouplage_LiquideSolide();
  enregistreAvramiDirectP0Pn();
  enregistreStokesMiniCompressibleP0();
  // The traction and penalty face solvers.
  enregistreSFLContrainte();
  enregistreSFLContrainteVect();
  enregistreSFLPenalisation();
  // The penalty contact, friction, sliding and weak Dirichlet face laws.
  enregistreSFLContactBiPen();
  enregistreSFLContactBiPenNorMulti();
  enregistreSFLContactBiPenNodal();
  enregistreSFLContactUniPen();
  enregistreSFLContactUniPenNodal();
  enregistreSFLFrottementNortonLin();
  // Node-to-face penalty contact between bodies.
  enregistreSFLContactBiPenNodalMultiCorps();
  enregistreSFLNavier();
  enregistreSFLDirichlet();
  enregistreSolveurGeneralMixte();
  enregistreLevellerS();
  enregistreElasticiteLineaireTest();
  // The displacement element with a constitutive-matrix field, the mixed
  // displacement-pressure element and the P1 smoothing of gradients.
  enregistreDeplacementP1();
  enregistreElasticiteMixte();
  enregistreLissageP1();
  enregistreStokesElastiqueASGS();
  enregistreProlongement_gradn();
  // Level-set reinitialisation towards a saturated profile, M1 radiation.
  enregistreReinitLevellerT();
  enregistreSolveurRayonnementM1();

  // Pointwise items, in catalogue order.
  // The equivalent stress, strain energy and Johnson-Cook damage open it.
  nuv::enregistreItemsContraintesEndommagement();
  // The Avrami kinetics item comes before ISExtraire.
  nuv::enregistreISAvrami2D();
  nuv::enregistreItemsGeneraux();
  nuv::enregistreItemsMetriquesAnalytiques();
  nuv::enregistreISConcatenation();
  nuv::enregistreISDDL();
  // Imposed values from fields, formulas, local models and solves, maxima.
  nuv::enregistreISTimeDerivative();
  nuv::enregistreISDDLChamp();
  // Metric and size items, in three runs of the catalogue: after
  // ISPartieSymetriqueTenseur, after ISRheologieContinue, after
  // ISMelangeCorpsSolides; ISModele to ISMoi between the first two.
  nuv::enregistreISPartieSymetriqueTenseur();
  nuv::enregistreItemsTaillesEtDistances();
  nuv::enregistreItemsPonctuels();
  // The elasto-plastic tangents after ISMaxDunChamp, the Lemaitre damage
  // and the Uzawa contact items after ISPartieDeviatorique.
  nuv::enregistreItemsTangentesElastoPlastiques();
  nuv::enregistreItemsFiltresDistance();
  nuv::enregistreItemsLemaitreUzawa();
  nuv::enregistreItemsResolutionsLocales();
  // The per-zone constant item between ISAffecteComposante and ISPourVtk.
  nuv::enregistreISChampConstantParZone();
  nuv::enregistreItemsApresISAffecteComposante();
  // The alpha kinetics item follows ISMoi.
  nuv::enregistreISAlpha();
  nuv::enregistreISRheologieContinue();
  nuv::enregistreItemsMetriquesCouches();
  nuv::enregistreItemsOrientation();
  // Selection, products, random laws, filters, principal bases, curvature,
  // analytic test and boundary-layer items, in three runs around ISGeometre
  // and ISIntersectionMetrique.
  // The mixing, radiation, turbulence and viscosity items of materiaux/
  // take their places among them.
  nuv::enregistreISBrouillon();
  nuv::enregistreISMelange2Champs();
  nuv::enregistreISCourbure();
  nuv::enregistreISRheologieSinusoide();
  nuv::enregistreISRepresentationRotation();
  nuv::enregistreISMelangeProprieteThermique();
  nuv::enregistreISMelangeTemperatureInitiale();
  nuv::enregistreISCoefficientAbsorption();
  nuv::enregistreISSourceRadiative();
  nuv::enregistreISTermesRadiatifs();
  nuv::enregistreISProjectionVecteur();
  nuv::enregistreISGeometre();
  nuv::enregistreISTermeskepsilon();
  nuv::enregistreISVariationParametre();
  nuv::enregistreISViscositeTurbulente();
  nuv::enregistreItemsRotationsRigides();
  nuv::enregistreItemsApresISViscositeTurbulente();
  // Tabulated functions, interleaved with the items: CourbeTabuleeMulti
  // between ISCourbureEllipse and ISTabulationScalaire, CourbeTabN just
  // before ISEnthalpieTemperature (after the viscosity laws), CourbeTabulee
  // just before ISConstanteThermique. The factory asks them in this order.
  enregistreCourbeTabuleeMulti();
  // The tabulated thermodynamic items.
  nuv::enregistreISTabulationScalaire();
  nuv::enregistreISTemperatureEnthalpieTabule();
  // The microsegregation item, between ISTemperatureEnthalpieTabule and
  // ISDiracCos.
  nuv::enregistreISMicrosegregation();
  nuv::enregistreItemsApresISCourbureEllipse();
  // The volume-element and joint items between ISCoordonneeCylindrique and
  // ISConcatenationChampMultiple.
  nuv::enregistreISGeometreVER();
  nuv::enregistreISJointsMultiples();
  nuv::enregistreItemsApresISJointsMultiples();
  // The recrystallisation kinetics item between ISConcatenationChampMultiple
  // and ISfonctionTC, the rotation item of the fibres between ISTransposeTenseur
  // and ISChangementDeBase.
  nuv::enregistreISCinetiqueRx();
  nuv::enregistreItemsApresISCinetiqueRx();
  // The contact count between ISTransposeTenseur and ISRotationHPP.
  nuv::enregistreISCoordinence();
  nuv::enregistreISRotationHPP();
  nuv::enregistreItemsApresISRotationHPP();
  nuv::enregistreISSpalartAllmaras();
  nuv::enregistreISMetriqueCoucheLimite();
  // The welding heat-input, surface-force and metric items.
  nuv::enregistreItemsSoudage();
  nuv::enregistreISOrientationPomPomShear();
  // The particle items, from ISMatriceInertie to ISCLThinLayer1.
  nuv::enregistreItemsParticules();
  // Material-law items in their catalogue runs (equations of state, the
  // viscosity items, temperature functions, cure and source items,
  // ISFulcher), then the viscosity laws, whose lines follow ISFulcher's;
  // ISMelangeCorpsSolides comes after them.
  nuv::enregistreItemsPVT();
  nuv::enregistreItemsViscosite();
  nuv::enregistreItemsFonctionsTemperature();
  nuv::enregistreISContributionAnisotropeFibres();
  nuv::enregistreItemsCuissonEtSources();
  nuv::enregistreItemsFermetures();
  nuv::enregistreISFulcher();
  enregistreLoisVisqueuses();
  nuv::enregistreItemsComposites();
  // The explicit-dynamics items, then the explicit functionals (a later
  // group of the functional catalogue).
  nuv::enregistreItemsDynamiqueExplicite();
  nuv::enregistreFonctionnelsExplicites();

  // Geometres (analytic, field, container), then the nine frame motions.
  enregistreGeometreAnalytique();
  enregistreGeometreChamp();
  enregistreGeometreConteneur();
  enregistreSolveursMouvement();
  enregistreFormeNewMaillageBis();
  enregistreFormeNewModeleMaillage();
  // The image shape, the volume-element geometre, then the eight random laws
  // of the volume-element generators.
  enregistreFormeNewPics();
  enregistreGeometreVER();
  enregistreDistributionsNewVER();

  // The late entries of several families, interleaved.
  // The zone table model: a field from a property curve.
  enregistreModeleZoneTable();
  // The enthalpy heat element of the enthalpy Newton solver.
  enregistreThermiqueP1Enthalpique();
  // The elasto-visco-plastic mini element of a freezing metal.
  enregistreSolveurEVPMini();
  // The welding element: metal and air on one mesh.
  enregistreSolveurFermolisEVPMini();
  enregistreCourbeTabN();
  // The enthalpy-temperature pair of the solidification items.
  nuv::enregistreISEnthalpieTemperature();
  nuv::enregistreISTemperatureEnthalpie();
  nuv::enregistreISMelangeCorpsSolides();
  // The remeshing functionals.
  nuv::enregistreFonctionnelsRemaillage();
  // The thermal face laws.
  enregistreSFLFourier();
  enregistreSFLFluxThermique();
  // The velocity-pressure global solver, then the enthalpy thermal solvers.
  enregistreSolveurIncremental();
  enregistreSolveurNonLineaireThermique();
  enregistreSolveurNonLineaireThermique_Inc();
  // The enthalpy-increment heat element, the last local solver.
  enregistreThermiqueP1Enthalpique_Inc();
  // The rheology model, owner of one phase's rheology law, then the first
  // two rheology laws.
  enregistreModeleRheologique();
  enregistreLoiAdditive();
  enregistreLoiMultiplicative();
  nuv::enregistreISIntersectionMetrique();
  // The TTT phase-transformation item follows ISIntersectionMetrique.
  nuv::enregistreItemSolveurTTT();
  // The homogenised thermal properties come before ISAdditiveSplitStress.
  nuv::enregistreISHomogThermique();
  // The surface gradient, surface tension on boundary faces, the surface
  // divergence and the quadrature-point sampling functional.
  nuv::enregistreSsfGradientSurface();
  enregistreSFLTensionSurface();
  nuv::enregistreSsfDivergenceSurface();
  nuv::enregistreFonctionnel<nuv::SsfPointIntegration>();
  // The stop-file termination test.
  enregistreModeleFinSurFichier();
  // Coulomb friction capped by Tresca, around the third rheology law.
  enregistreSFLFrottementMultiCorpsCoulombLimiteTresca();
  enregistreLoiHanselSpittel();
  enregistreSFLFrottementCoulombLimiteTresca();
  nuv::enregistreISAdditiveSplitStress();
  enregistreLoiLineairePuissance();
  nuv::enregistreItemsApresISAdditiveSplitStress();
  // The element enthalpy closes the functional catalogue.
  nuv::enregistreFonctionnel<nuv::SsfCalculEnthalpie>();

  // The kinds of the microsegregation description (zones, phase enthalpy
  // laws), which print nothing.
  Microsegregation::enregistreFamillesMicrosegregation();
  // The linear binary diagram, then the analytic models.
  Microsegregation::enregistreDiagrammes();
  Microsegregation::enregistreModelesAnalytiques();

  // Frames, then the run of 39 analytic shapes (the other shapes of the run
  // take their places in it: "Booy" after "Brique", "Malaxeur",
  // "MultiBoule" and "SuiteDeSegments" after "CylindreCreux", "Ppma" after
  // "Hyperplan"), then the run of 9 heat-source shapes, "Cone" last.
  enregistreReperes();
  enregistreFormeNewDemiPlan();
  enregistreFormeBoule();
  enregistreFormeNewEllipse();
  enregistreFormeBrique();
  enregistreFormeBooy();
  enregistreFormeCylindre();
  enregistreFormeCylindreCreux();
  enregistreFormeMalaxeur();
  enregistreFormeMultiBoule();
  enregistreFormeSuiteSegments();
  enregistreFormeNewHyperplan();
  enregistreFormeNewPpma();
  enregistreFormeNewTore();
  // The volume-element generators, after the analytic shapes.
  enregistreFormeNewVERVoronoi();
  enregistreFormeNewVERLaguerre();
  enregistreFormeNewVERPoudre();
  enregistreFormeNewVEREmpilementRegulier();
  enregistreFormeNewVERPopulationSpherique();
  enregistreFormeNewVERTzo();
  enregistreFormeGoldakSource();
  enregistreFormeGaussienne();
  enregistreFormeCone();

  enregistreIntegSimplex1DP1();
  enregistreIntegSimplex1DP3();
  enregistreIntegSimplex1DP5();
  enregistreOperationsSimplexChampP1P0();
  // The default condition, the last of the condition classes.
  enregistreCLDefault();
  // Linear-system libraries: the distributed PETSc system first.
  NuvSystemeLineaire::enregistreSLNuvPetscPar();
  enregistreCourbeTabulee();
  // The constant thermal properties close the item catalogue.
  nuv::enregistreISConstanteThermique();
  NuvSystemeLineaire::enregistreSLNuvPetscSeq();

  // Element-local values: unknown P0 and P1, P0, P1, extended, degree two.
  enregistreSimplexChampInconnueP0();
  enregistreSimplexChampInconnueP1();
  enregistreSimplexChampP0();
  enregistreSimplexChampP1();
  enregistreSimplexChampEtenduP0();
  enregistreSimplexChampPn();

  // Result writers, in their fixed order (the position is the lookup order),
  // the reactions of TTT diagrams among them.
  enregistreSortieVtf();
  enregistreSortieVtk();
  enregistreSortieVtu();
  enregistreSortieVtuB();
  enregistreSortiePvtu();
  enregistreSortieTable();
  // The reactions of TTT diagrams, in the order both reaction factories
  // ask them.
  enregistreReactionsTTT();
  enregistreSortieIn3();
  // Fields, sequential (P1_Scalaire first) and parallel (P0_Scalaire_Par
  // first, P0C_Scalaire_Par last), interleaved with the last writers, the
  // last library and the readers.
  enregistreChampsSequentiels();
  enregistreChampsPar();
  // SortieKwd is the last writer.
  enregistreSortieKwd();
  enregistreChampP0Scalaire();
  enregistreChampP0CScalairePar();
  NuvSystemeLineaire::enregistreSLNuvRenumeroteMaison();
  // Result readers, in their fixed order; EntreeVtf is the last.
  enregistreEntreeVtu();
  enregistreEntreeVtuB();
  enregistreEntreeKwd();
  enregistreEntreePvtu();
  enregistreEntreeIn3();
  // EntreeVtf is the last reader.
  enregistreEntreeVtf();
  // The fictitious elements between bodies, last of the models.
  enregistreModeleElementsFictifs();
  enregistreChampP0TenseurSym();

  // Field entry views.
  nuv::enregistreItemChamps();
}
