#pragma once

// The mesh model: owns the partitioning of a computation, on which the fields
// of every model live, and the settings of the adaptation operations. Other
// models hold the address of its partitioning member (donneMaillage), so that
// a replaced partitioning is seen at once; the models that asked for it with
// themselves as requester are its dependents, told after every mesh change.
//
// It publishes up to three mesh fields among its own fields (the first of
// each type by name): "P0_Scalaire_Par" the boundary-face flag,
// "P1_Scalaire_Par" the boundary-node flag, "P1_Vecteur_Par" the node
// coordinates.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class ModeleMaillage : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleMaillage";

  explicit ModeleMaillage(Exemplaire e);
  // Reads every setting and builds the partitioning from "M" or "Mpar"
  // (collective). A block with neither ends the run.
  explicit ModeleMaillage(ManagerDeFichier* bloc);
  ModeleMaillage();
  // Deletes the partitioning when the model owns it.
  ~ModeleMaillage() override;

  const char* getType() const override { return nomType; }
  // The field links, then the model to run between two remeshings and the
  // fictitious-element model, by name (null when absent).
  void MiseEnRelation() override;
  // Partitions the mesh, creates the own fields on it, applies the
  // dilatation once and fills the published fields (collective).
  void Activation() override;
  // Runs come with the adaptation operations; a mesh that is only linked
  // and activated shows its banner.
  void Resoudre() override { Modele::Resoudre(); }
  // The address of the partitioning member for this model's name, the same
  // for the model's whole life whatever partitioning it holds; null for
  // another name. A requester is appended to the dependents, in request
  // order; a call without requester records nothing.
  Partitionnement** donneMaillage(const char* nom, ModeleDeChamps* demandeur) override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleMaillage(b); }
  Modele* Clone() const override { return new ModeleMaillage(); }

  // Refreshes the published mesh fields (collective).
  void creeChampsMaillage();
  // Makes a copy of `maillage` (this process's part of a distributed mesh,
  // possibly empty) the model's mesh, in the same distribution: no
  // partitioning, the topology and numbering are rebuilt. The own fields of
  // the dependents and of the model, constant fields apart, are made again
  // on it with zeros (recreeChamps); the dependents are not told otherwise.
  // `temps` receives the elapsed time. Collective.
  void remplaceMaillage(double& temps, const KvPartitionnement::MaillageT& maillage);
  // Replaces every own field of the dependents and of the model that lives
  // on `ancien` by a zero field of the same type, name, component count and
  // surface flag on the model's current partitioning; the holders' slots
  // then point to the new field. A constant field keeps its value and only
  // moves to the current partitioning. `ancien` is the partitioning the
  // model held before a replacement, or its current one when only the mesh
  // inside it changed. `temps` receives the elapsed time.
  void recreeChamps(double& temps, const Partitionnement* ancien);
  // Makes `nouveau` the model's partitioning, owned by the model; every
  // holder of the member's address reads it at once. The one it replaces is
  // deleted unless it is an entry of the table of partitionings, which
  // belongs to the caller that filled the table. With `recreer`, the fields
  // of the old mesh are first made again on the new one (recreeChamps) and
  // the published fields refreshed: `nouveau` must then be prepared
  // (effectue), and the call is collective. Without, nothing else changes
  // (a mesh read before the model's activation).
  void remplacePartitionnement(Partitionnement* nouveau, bool recreer);
  // Scales every coordinate, own and ghost, by the dilatation factor, then
  // sets it to 0, so that the scaling happens once; nothing when the factor
  // is 0.
  void appliqueDilatation();

  Partitionnement* donnePartitionnementPropre() const { return partitionnement; }
  const std::vector<ModeleDeChamps*>& donneDependants() const { return dependants; }
  double donneDilatation() const { return dilatation; }

protected:
  // The settings stay readable by derived mesh models; the adaptation
  // operations change them in place.
  void litAdaptationH(ManagerDeFichier& bloc);
  void litPartitionnement(ManagerDeFichier& bloc);

  Partitionnement* partitionnement = nullptr;
  std::vector<ModeleDeChamps*> dependants;
  std::string nomModeleAExecuter;
  Modele* modeleAExecuter = nullptr;
  double dilatation = 0.0;
  int extrusion = 0;
  int nbCouches = 1;
  double epaisseurExtrusion = 1.0;
  std::string champExtrusionEffectue, nomMaillage3D;
  int rAdaptation = 0;
  std::string champRAdaptationEffectue, champAnciennesPositions, champNouvellesPositions;
  int niveauAffichageRemailleur = 1;
  std::string champNiveauAffichage;
  int compactage = 0;
  int remaillagePermute = 0;
  std::string champHOEffectue, champPermutationNoeuds, champPermutationElements;
  // The marked block of a permuted remeshing: first node, first element and
  // the node and element flags (filled by that remeshing).
  int premierNoeudBloc = 1;
  int premierElementBloc = 0;
  std::vector<int> drapeauxNoeuds;
  std::vector<int> drapeauxElements;
  int adaptation = 0;
  std::string champAdaptationEffectue;
  int poidsHeterogenes = 0;
  std::string champPoidsNoeuds, champPoidsElements;
  std::string nomArchitecture;
  int scriptRemaillage = 0, scriptDecale = 0, scriptsRepartition = 0, sauvegarde = 0, remaillageDepuisFichier = 0;
  std::string fichierRemaillage, fichierDecale;
  std::vector<std::string> fichiersRepartition;
  std::string champScriptRepartitionActif;
  int metrique = 0;
  std::string champMarge, champTaille, champQualite, champABloquer, champQualiteMin;
  std::string precisionFrontiere = "0.0001";
  std::string champCreationNoeuds;
  double transportEpsilon = 0.001;
  int margeRemailleur = 5;
  unsigned int transportTailleMax = 256;
  int transportOptionInOut = 2;
  std::string transportMethode, transportBrique;
  // Element qualities of the last remeshing, one per element.
  std::vector<double> qualitesRemaillage;
  int avecPrecisionFrontiere = 0;
  int frontiereBloquee = 0;
  int creationNoeuds = 1;
  int nbTransferts = 0;
  // 0: the model owns its partitioning; 2: taken from the table of
  // partitionings.
  int originePartitionnement = 0;
  // The "Partition_Externe" number (0: none).
  int partitionExterne = 0;
  int elementsFictifs = 0;
  std::string champFictifsEffectue, nomModeleElementsFictifs, champDrapeauFictifs;
  Modele* modeleElementsFictifs = nullptr;
  int elementsEndommages = 0;
  std::string champElementsEndommages, champNoeudsEndommages, champEndommagesEffectue;
  // Parameter and solution name lists of the block, kept for the adaptation
  // operations.
  ListesNomsChamps listesNoms;
};

void enregistreModeleMaillage();
