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

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MaillageRemailleur;

class Maillage;

class ModeleMaillage : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleMaillage";

  // A field whose values follow the entities of the mesh; a constant one
  // (one value for the whole domain) only moves to a new partitioning.
  static bool suitLesEntites(const Champ_Par& champ);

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
  // One run: the switch fields read, then in this order the extrusion, the
  // node moves, the heterogeneous weights with the adaptation loop and the
  // published fields, the fictitious elements, the damaged elements; each
  // operation on when its setting (or its switch field's integer part) is not
  // 0. Collective.
  void Resoudre() override;
  // The address of the partitioning member for this model's name, the same
  // for the model's whole life whatever partitioning it holds; null for
  // another name. A requester is appended to the dependents, in request
  // order; a call without requester records nothing.
  Partitionnement** donneMaillage(const char* nom, ModeleDeChamps* demandeur) override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleMaillage(b); }
  Modele* Clone() const override { return new ModeleMaillage(); }

  // Refreshes the published mesh fields (collective).
  void creeChampsMaillage();

  // --- Run and adaptation loop ------------------------------------------------
  //
  // Moves the nodes to the positions of the new-position parameter field: the
  // old-position field (this model's) takes its values, refreshes its ghosts,
  // and its own and ghost entries become the mesh's coordinates. Collective.
  void deplaceNoeuds();
  // The adaptation loop calls remaille, remailleEtPermute and repartitionne
  // through their virtual slots (a derived mesh model may stand in for
  // them). With a remeshing, shift or repartitioning script:
  // one scripted pass (remeshings and repartitionings in a fixed order, which
  // differs at one process and at several). Without: the master asks for
  // options on `entreeInteractive` (std::cin for the overload without it) and
  // broadcasts them, until 0, the end of the input or an answer that is not a
  // number. The master then prints the remeshing and transfer times.
  // Collective.
  void boucleAdaptation();
  void boucleAdaptation(std::istream& entreeInteractive);
  // The node and element weights of the migration from the heterogeneous
  // weight fields, by fifty classes between the smallest positive value and
  // the largest value over every process. Collective.
  void calculePoidsHeterogenes();
  // The fifty classes between lo and hi: class c holds the values up to
  // limites[c] (above the previous limit) and weighs valeurs[c].
  struct ClassesPoids {
    std::array<double, 50> limites{};
    std::array<int, 50> valeurs{};
  };
  static ClassesPoids classesPoids(double lo, double hi);
  // The weight of value v: the first class whose limit reaches v, the last
  // when none does.
  static int poidsDeClasse(const ClassesPoids& classes, double v);
  // Where the fictitious elements come from: a mesh on this model's nodes
  // given as pairs of its numbering (the fictitious-element model's), asked
  // for by each process at every fictitious elements step.
  using SourceElementsFictifs = std::function<std::unique_ptr<KvPartitionnement::MaillageT>(const ModeleMaillage&)>;
  void fixeSourceElementsFictifs(SourceElementsFictifs source) { sourceElementsFictifs = std::move(source); }
  const std::string& donnePrecisionFrontiere() const { return precisionFrontiere; }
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
  // Extrudes this model's triangle mesh into nbCouches layers of prisms of
  // thickness epaisseurExtrusion, each prism cut into three tetrahedra
  // (extrudeTriangles), built whole on the master, and hands it to the mesh
  // model named by "Maillage3D" (remplaceMaillage: the other processes give
  // an empty part). A mesh of another dimension than 2 is left alone. The
  // switch is reset to 0 either way. Collective.
  void extrusion();
  // The extruded mesh of the triangles of `plan` (rows with a zero vertex,
  // the boundary edges, are skipped): node k of layer m (0 <= m <= couches)
  // is m Nn + k at height m epaisseur, its coordinates at row
  // m Nn + k - 1 of `coordonnees` (no sentinel row); the tetrahedron of
  // triangle t, layer m and piece a is t + N (3 m + a), its four vertices at
  // rows of `numeros`. Every vertical face of a prism is cut from the bottom
  // copy of its lower vertex (by y, then x) to the top copy of the higher,
  // so neighbouring prisms cut their common face alike. Each tetrahedron's
  // first two vertices come in the order that makes its determinant
  // positive, whichever way the triangle runs.
  static void extrudeTriangles(const Maillage& plan, int couches, double epaisseur, std::vector<double>& coordonnees,
                               std::vector<int>& numeros);
  int donneExtrusion() const { return extrusionActive; }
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

  // --- Whole-mesh remeshing -------------------------------------------------
  //
  // Every process remeshes its part with the in-house mesher, its interface
  // and ghost nodes frozen, free (no "Taille" field, code 0), under the sizes
  // of a one-component node field (code 1) or under the d x d metric of a
  // node field (code 2). The new mesh replaces the old one in a new
  // partitioning, every dependent's fields follow by point location, and the
  // dependents are told (ApresRemaillage). The script is read from `script`
  // when "Scripts.RemaillageKWD" is set, else built from the settings.
  // temps[0] receives the whole duration, temps[1] the transfer's.
  // Collective.
  virtual void remaille(double* temps, std::istream& script);
  // The mesher's script for a remeshing code from the settings.
  std::string construitScriptRemaillage(int code) const;
  // Carries the fields of every dependent (this model first) from the old
  // mesh (maillageCourant) onto the new partitioning
  // (partitionnementNouveau): each entity of the new mesh between first[k]
  // and end[k] (kind k: 0 nodes, 1 elements; null: every own entity) takes
  // the old field's value where its position lies in the old mesh, located
  // once per kind for all fields. Entities below first[k] are copied. A
  // position found nowhere prints "Danger !!! " and takes 0. Adds its
  // duration to *temps. Collective.
  void transporteChamps(double* temps, const int* premiers = nullptr, const int* fins = nullptr);
  // Some dependent holds a node field flagged as a surface field.
  bool aDesChampsSurfaciques() const;
  // Those fields carried on the boundary only: the new mesh's boundary nodes
  // located on the old mesh's boundary faces, every other node 0. Returns 0.
  int transporteChampsSurfaciques(const int* premiers, const int* fins);
  const std::vector<double>& donneQualitesRemaillage() const { return qualitesRemaillage; }

  // --- Repartitioning -------------------------------------------------------
  //
  // Moves elements between processes with the interactive migration, whose
  // master reads its answers from `reponses`, so that the parts are balanced
  // again; the nodes of poor elements (or the nodes an "ABloquer" field
  // marks) weigh 10 in the migration. The migrated mesh replaces the old one
  // in a new partitioning, every dependent's fields follow by the origin
  // tables, and the dependents are told (ApresRepartitionnement). Collective.
  virtual void repartitionne(std::istream& reponses);
  // Moves the fields of every model on the mesh (this model first) from
  // maillageAncien onto the new partitioning, entity by entity through the
  // origin tables of maillageAncien (destinations) and maillageMigre
  // (origins); an entity that stays is copied without a message. Every count
  // is checked against the senders' announcement: an impossible one stops
  // every process. Then tells the models (ApresRepartitionnement).
  // Collective.
  void transfereChampsApresMigration();
  // The constraint weights of `m` (QualiteN: 1 free, 10 constrained) from the
  // element qualities ("Qualite", else the last remeshing's), under the
  // threshold "QualiteMin" (default 0.2 above two dimensions, else 0.5) or
  // from the "ABloquer" node field; only the interface nodes keep a
  // constraint when more than a tenth of the nodes carry one. Nothing without
  // qualities. Returns the mean constrained fraction over the processes (-1
  // without qualities). Collective.
  double contraintNoeuds(KvPartitionnement::MaillageT& m);
  int donneNbTransferts() const { return nbTransferts; }

  // --- Remeshing of a marked zone --------------------------------------------
  //
  // Remeshes only the elements that the parameter field named by
  // "Data.HOAdaptation.PermutationElements" marks (integer part of component 0
  // not 0) and the own nodes they use: every process renumbers its part so
  // that they form the last block of its numbering, hands that block to the
  // mesher with its border frozen, splices the result in its place and
  // carries the fields onto the new block only. The elements and nodes below
  // the block keep their numbers. The settings, the mesher calls and the
  // replacement are those of remaille; the script is always built from the
  // settings (`script` is not read). A process with an empty block still
  // takes part in every exchange and runs the mesher on an empty record.
  // temps[0] receives the whole duration, temps[1] the transfer's.
  // Collective.
  virtual void remailleEtPermute(double* temps, std::istream& script);
  // Applies the two involutions to the own values of the fields on this
  // mesh (this model's, then each dependent's): element fields by
  // permElements, node fields by permNoeuds. An element field with a single
  // local value stays. The ghost copies are refreshed afterwards, so the
  // mesh's topology must already be renumbered. Collective.
  void permuteChamps(const int* permNoeuds, const int* permElements);
  // The involution that brings the marked entries of 0 .. size - 1 to the
  // tail: the i-th marked entry below the tail block, in increasing order,
  // exchanges with the i-th unmarked entry of the block counted from the top;
  // a marked entry already in the block keeps its place.
  static std::vector<int> permutationVersFin(const std::vector<char>& marques);
  int donnePremierNoeudBloc() const { return premierNoeudBloc; }
  int donnePremierElementBloc() const { return premierElementBloc; }

  // --- Fictitious elements ----------------------------------------------------
  //
  // Appends the elements of `maillageFictif` (given on this mesh's nodes, as
  // vertex pairs of its numbering) after the E0 elements of every process's
  // part, so that a following repartitioning counts them. Every field moves
  // onto the enlarged mesh: element fields keep their values on the first E0
  // elements and take 0 on the appended ones, node fields keep theirs (own
  // and ghosts); the flag field named under "FlagElementsFictifs" then holds
  // 0 on the first E0 elements and 1 on the appended ones. Returns the number
  // of appended elements. Collective.
  int ajouteElementsFictifs(const KvPartitionnement::MaillageT& maillageFictif);

  // --- Removal of flagged elements and nodes ---------------------------------
  //
  // Removes the elements (one flag per element of the current mesh, from 0)
  // and the own nodes (one flag per node number, entry 0 included) whose flag
  // is exactly 1.0; the rest keep their relative order, the nodes renumbered
  // as nouveauxNumeros gives. The reduced mesh replaces the old one in a new
  // partitioning and the dependents' fields are copied onto it. Flag arrays
  // too short for the mesh, and a kept element that uses a removed node, stop
  // every process. Collective.
  void supprimeElements(const std::vector<double>& retraitElements, const std::vector<double>& retraitNoeuds);
  // Copies every own field of the models on the mesh (constants apart) from
  // the current partitioning onto partitionnementNouveau, entity by entity,
  // skipping the removed ones. Called by supprimeElements before the old
  // partitioning goes. Collective.
  void transfereChampsApresSuppression(const std::vector<double>& retraitElements,
                                       const std::vector<double>& retraitNoeuds);
  // The new number of every own node 0 .. n after the removal of those
  // flagged 1.0: -1 for a removed node, else its number minus the removed
  // nodes below it. `retraitNoeuds` holds at least n + 1 flags.
  static std::vector<int> nouveauxNumeros(const std::vector<double>& retraitNoeuds, int n);

  // The mesher entries a remeshing calls, the in-house mesher's by default;
  // a test puts a stand-in in their place and restores them.
  struct EntreesRemailleur {
    MaillageRemailleur* (*normal)(const MaillageRemailleur*, const char*, int64_t, int, double**);
    MaillageRemailleur* (*tailleMaille)(const MaillageRemailleur*, const char*, int64_t, int, const double*,
                                        double**);
    MaillageRemailleur* (*metrique)(const MaillageRemailleur*, const char*, int64_t, int, const double*, double**);
    void (*fixeMetrique)(int);
    void (*fixeNiveauAffichage)(int);
  };
  static EntreesRemailleur& entreesRemailleur();
  static EntreesRemailleur entreesRemailleurParDefaut();

  Partitionnement* donnePartitionnementPropre() const { return partitionnement; }
  const std::vector<ModeleDeChamps*>& donneDependants() const { return dependants; }
  double donneDilatation() const { return dilatation; }

protected:
  // Prototype constructor of a derived mesh model: hands the tag and the
  // class's type name on, printing nothing.
  ModeleMaillage(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  // The fields of every model whose fields live on this mesh: this model's,
  // then each dependent's once, in the dependents' order.
  std::vector<ModeleDeChamps*> modelesAChamps();
  // The boundary-node flag into a node field of the current partitioning: 1
  // on the vertices of the appended boundary faces, combined over every copy
  // of a node by the maximum, ghosts refreshed.
  void remplitDrapeauNoeudsBord(Champ_Par* noeuds) const;
  // The first own field of the type, by name (the published mesh fields).
  Champ_Par* premierChampDuType(const char* type) const;
  // A parameter field of this model, else an own one, by name; null for an
  // empty name or none.
  Champ_Par* champNomme(const std::string& nomChamp) const;
  // The new field of `ancien` on the new partitioning, registered as the
  // external field when `ancien` was one; the slot takes it and `ancien` is
  // deleted.
  void remplaceChampTransporte(Champ_Par** slot, Champ_Par* nouveau);
  // The field replacement rule of every mesh change, over the own fields of
  // the models on the mesh (this model's, then each dependent's, in name
  // order) that live on `ancien`: a field of one value for the whole domain
  // ("P0C") keeps its object and value and only moves to `nouveau`; any other
  // for which `concerne` holds is made again on `nouveau` (type, name,
  // components, surface flag), filled by `remplit` (old field, new field)
  // with its ghosts then refreshed, or left at zero without `remplit`, and
  // takes the old field's place (remplaceChampTransporte). Collective when
  // `remplit` is given.
  void remplaceChamps(const Partitionnement* ancien, Partitionnement* nouveau,
                      const std::function<bool(const Champ_Par&)>& concerne,
                      const std::function<void(Champ_Par&, Champ_Par&)>& remplit);
  // The neighbour structures every mesh change rebuilds, in this order: node
  // sets, sharing lists, element neighbours (construireVoisinsElements with
  // n, a, b and mode), glued across the process interfaces, face neighbours.
  static void reconstruitVoisinages(KvPartitionnement::MaillageT& m, int n, int a, int b, int mode);
  // The same for the whole part: every element's neighbours found anew.
  static void reconstruitVoisinages(KvPartitionnement::MaillageT& m);
  // True on every process when `local` is true on one of them: a decision
  // the processes take together (one lacking a structure, one holding data).
  static bool surUnProcessus(bool local);
  // The end of every mesh change: partitionnementNouveau becomes the model's
  // (through entry 1 of the table of partitionings in "Partition_Externe"
  // mode), the old one is deleted with its meshes, and the working members
  // are reset.
  void installePartitionnementNouveau();

  // Shared steps of remaille and remailleEtPermute.
  // The settings of one remeshing from the parameter fields (log level, node
  // creation, margin, size field refreshed); returns the code: 0 free, 1
  // sizes, 2 metric.
  int reglagesRemaillage(MaillageRemailleur& entree, Champ_Par*& taille);
  // Runs the mesher of the code on `entree` (released and deleted) and keeps
  // its qualities. The size or metric entries of record node k come from
  // field entry k, or entreesChamp[k] when given (one per record node, entry
  // 0 unused).
  MaillageRemailleur* lanceRemailleur(MaillageRemailleur* entree, int code, const Champ_Par* taille,
                                      const std::string& script, const std::vector<int>* entreesChamp);
  // The domain file of every process after a remeshing, when "Sauvegarde".
  void sauvegardeDomaineRemaille(const KvPartitionnement::MaillageT& m) const;
  // The qualities of the mesher's elements into the "Qualite" field, from
  // element `premier` of the new mesh on.
  void ecritQualitesRemaillage(int premier);

  // Working members of a remeshing, null outside it: the mesh before, the
  // mesh being made and the partitioning that will hold it.
  KvPartitionnement::MaillageT* maillageCourant = nullptr;
  KvPartitionnement::MaillageT* maillageNouveau = nullptr;
  Partitionnement* partitionnementNouveau = nullptr;
  // Working meshes of a repartitioning, owned by the model and null outside
  // it: the copy of the mesh before (source of the field values, reference
  // of the migration) and the copy that migrates.
  KvPartitionnement::MaillageT* maillageAncien = nullptr;
  KvPartitionnement::MaillageT* maillageMigre = nullptr;

  // Steps of a run.
  // The first value of each field (its first own entity) as the lowest rank
  // holding one has it, the same on every process; none when no process
  // holds a value. `champs` must name the same fields on every process.
  // Collective (nothing to exchange for an empty list).
  static std::vector<std::optional<double>> premieresValeursPartagees(const std::vector<const Champ_Par*>& champs);
  // The repartitioning script of the run: 0, or the integer part of the
  // "Scripts.RepartitionneScriptActif" field, which must name one of the
  // scripts. Collective when the field is named.
  int indiceScriptRepartition();
  // The text reads as a number (one number read from its start).
  static bool estUnNombre(const std::string& texte);
  // One scripted pass of the adaptation loop.
  void passeScriptee(double* temps);
  void etapeElementsFictifs();
  void etapeElementsEndommages();

  // The settings stay readable by derived mesh models; the adaptation
  // operations change them in place.
  void litAdaptationH(ManagerDeFichier& bloc);
  void litPartitionnement(ManagerDeFichier& bloc);

  Partitionnement* partitionnement = nullptr;
  std::vector<ModeleDeChamps*> dependants;
  std::string nomModeleAExecuter;
  Modele* modeleAExecuter = nullptr;
  double dilatation = 0.0;
  int extrusionActive = 0;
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
  SourceElementsFictifs sourceElementsFictifs;
  // Set during a run, so that a run reached again from inside it (the model
  // to run between two remeshings) is refused.
  bool enResolution = false;
  int elementsEndommages = 0;
  std::string champElementsEndommages, champNoeudsEndommages, champEndommagesEffectue;
  // Parameter and solution name lists of the block, kept for the adaptation
  // operations.
  ListesNomsChamps listesNoms;
};

void enregistreModeleMaillage();

// The root's line on the mean constrained fraction `fraction` of a
// repartitioning; true when it is above a tenth, so that only the interface
// nodes keep their constraint.
bool annonceNoeudsContraints(double fraction);

// Removes from the mesher's result the nodes that no element uses, except
// frozen ones (negative state: kept, with a warning line), renumbering the
// connectivity and moving coordinates, states, sizes and metrics down in
// place. The occurrence chains are left as they are. Returns the number of
// nodes removed.
int compactX_maillage(ModeleMaillage* modele, MaillageRemailleur* maillage);
