#pragma once

// One named zone of a boundary-condition assembly. On the sequential mesh
// the assembler gives it (on the master, the gathered mesh), the zone selects
// nodes, boundary faces or volume elements through a geometric Zone or a rule
// named by its zone type, then asks its generator (GenCL) for one condition
// per selected entity.
//
// Mesh numbering the rules rely on: nodes 1..N; rows from 0, the E_v volume
// elements first, then the E_f boundary faces (face f is row E_v + f, its
// last slot holds 0). Element lists hold row numbers, so a boundary face is
// listed as E_v + f. Node lists are increasing, hold each node once and
// never 0.
//
// The zones of one process share two claim tables: an entity taken by a
// zone computed earlier can be withheld from a later one (EXCLUSIVITE_NOE,
// EXCLUSIVITE_ELMT), so with both on an entity belongs to the first zone,
// in the assembler's order, whose rule selects it. The tables are created
// by the first zone that needs them and released by the assembler after its
// last zone (Libere_Complementaires), and by a "ZoneComplementaire" zone.
// While a zone computes its lists, Plan::tolerance holds its zero_num_PLAN;
// the previous value comes back afterwards.
//
// A zone can also carry a characteristic function la_fncar ("ExportFncar"):
// one value per mesh row saying how much of the element lies in the zone,
// computed from the geometric zone, from a raster screen (mesh zones), from
// a text file, or given by the assembler; it survives from one computation
// to the next and is refreshed by the period rule of Fncar_a_actualiser
// (ZoneCLFncar.cpp).
//
// Nothing a zone meets stops the run: each problem is one line on the error
// stream ("ZoneCL :: <operation>, ..."), and the list, condition or value
// concerned stays empty; progress lines go to standard output. The zone has
// no master test of its own: it prints wherever it runs.

#include <memory>
#include <string>
#include <vector>

class Champ;
class ConditionLimite;
class GenCL;
class Maillage;
class ManagerDeFichier;
class Partitionnement;
class Zone;

class ZoneCL {
public:
  // Entity kinds of the conditions.
  static constexpr int NOEUDS = 0;
  static constexpr int ELEMENTS = 1;
  // type_priorite values.
  enum Priorite { MINIMALE = 0, BASSE = 1, MOYENNE = 2, HAUTE = 3, MAXIMALE = 4 };

  ZoneCL();
  ZoneCL(const ZoneCL& autre);
  ZoneCL& operator=(const ZoneCL& autre);
  ~ZoneCL();

  // Deep copy: the geometric zone and the generator cloned, the lists and
  // conditions copied, la_fncar copied into a new field on the same mesh;
  // mesh, partitioning and tab_Champ shared.
  void Copier(const ZoneCL& autre);

  void Set_nom(const std::string& nom) { nom_ZoneCL = nom; }
  void Set_maillage(Maillage* m) { maillage = m; }
  void Set_partitionnement(Partitionnement* p) { partitionnement = p; }
  void Set_pas_de_temps(double pas) { pas_de_temps = pas; }
  void Set_temps_total(double t) { temps_total = t; }
  // The fields the zones may look up by name (not owned).
  void Set_tab_Champ(const std::vector<Champ*>& champs) { tab_Champ = champs; }
  // Adopts the field (the previous one is deleted).
  void Set_la_fncar(Champ* champ);
  Champ* Get_la_fncar() const { return la_fncar.get(); }

  const std::string& Get_nom() const { return nom_ZoneCL; }
  int Get_typeEntite() const { return typeEntite; }
  bool Get_FRONTIERE() const { return FRONTIERE; }
  const std::string& Get_typeZone() const { return typeZone; }
  const std::string& Get_typeGenCL() const { return typeGenCL; }
  int Get_type_priorite() const { return type_priorite; }
  bool Get_EXCLUSIVITE_NOE() const { return EXCLUSIVITE_NOE; }
  bool Get_EXCLUSIVITE_ELMT() const { return EXCLUSIVITE_ELMT; }
  bool Get_ExportFncar() const { return ExportFncar; }
  const std::string& donneNomDom() const { return nom_domaine; }
  const std::string& Get_complementaire_domaine() const { return complementaire_domaine; }
  const std::string& Get_nom_fich_fncar() const { return nom_fich_fncar; }
  double Get_pdt_actualisation() const { return pdt_actualisation; }
  double Get_seuil_remplissage_elmt() const { return seuil_remplissage_elmt; }
  bool Get_Export_dom() const { return Export_dom; }
  bool Get_EntreeSortie() const { return EntreeSortie; }
  bool Get_POUR_SORTIE_LISTE() const { return POUR_SORTIE_LISTE; }
  double Get_zero_num_PLAN() const { return zero_num_PLAN; }
  // Area of the zone's boundary faces, or volume of its volume elements.
  double Get_surface() const { return surface; }
  const std::vector<unsigned>& Get_tab_noe_zone() const { return tab_noe_zone; }
  unsigned Get_nb_noe_zone() const { return static_cast<unsigned>(tab_noe_zone.size()); }
  const std::vector<unsigned>& Get_tab_elmt_zone() const { return tab_elmt_zone; }
  unsigned Get_nb_elmt_zone() const { return static_cast<unsigned>(tab_elmt_zone.size()); }
  // One entry per entity of the list typeEntite chooses, same order; an
  // entry the generator gave no condition for is null.
  const std::vector<std::unique_ptr<ConditionLimite>>& Get_tab_CL() const { return tab_CL; }
  unsigned Get_nb_CL() const { return static_cast<unsigned>(tab_CL.size()); }
  const Zone* Get_le_Zone() const { return le_Zone.get(); }
  const GenCL* Get_le_GenCL() const { return le_GenCL.get(); }

  // Reads the zone's keys from its block (the sub-block of the assembler's
  // block named nom_ZoneCL); starts from a reset zone that keeps its name,
  // mesh, partitioning, time step and total time.
  void Lire_MDF(ManagerDeFichier* bloc);
  // Creates the geometric zone, computes the lists, creates the generator,
  // computes the conditions and prints the summary. The lists and the
  // conditions are rebuilt from nothing at every call.
  void Compute(ManagerDeFichier* bloc);

  // The refresh rule of la_fncar at this step and total time.
  bool Fncar_a_actualiser(double pas, double temps) const;

  // The claim tables shared by the zones of this process: released together
  // (the assembler, after its last zone), and seen by tests. A table is
  // empty while it does not exist. Complementaire_elmt has E + 1 entries,
  // entry e + 1 being 0 once element e is claimed; Complementaire_noe has
  // N + 1 entries, entry n being 0 once node n is claimed.
  static void Libere_Complementaires();
  static const std::vector<unsigned>& Get_Complementaire_elmt();
  static const std::vector<unsigned>& Get_Complementaire_noe();

private:
  // Every member to its initial value; Reinitialise deletes what the zone
  // owns and empties its strings first.
  void Initialise();
  void Reinitialise();

  // Reading.
  void Lire_typeEntite(ManagerDeFichier* bloc);
  void Lire_typeZone(ManagerDeFichier* bloc);
  void Lire_typeGenCL(ManagerDeFichier* bloc);
  void Lire_type_priorite(ManagerDeFichier* bloc);
  void Lire_zero_num_PLAN(ManagerDeFichier* bloc);
  void Lire_EXCLUSIVITE(ManagerDeFichier* bloc);
  void Lire_ExportFncar(ManagerDeFichier* bloc);
  void Lire_le_Zone(ManagerDeFichier* bloc);
  void Lire_le_GenCL(ManagerDeFichier* bloc);

  // The lists, by the first rule that matches the zone's keys.
  void Compute_tab_zone(ManagerDeFichier* bloc);
  void Compute_tab_CL();
  void Compute_Zone_frontiere_ELEMENTS(ManagerDeFichier* sous);
  void Compute_Zone_frontiere_ELEMENTS_Liste(ManagerDeFichier* sous);
  void Compute_Zone_frontiere_ELEMENTS_complementaire(ManagerDeFichier* sous);
  void Compute_Zone_frontiere_NOEUDS(ManagerDeFichier* sous);
  void Compute_Zone_frontiere_NOEUDS_basse(ManagerDeFichier* sous);
  void Compute_Zone_volume_ELEMENTS(ManagerDeFichier* sous);
  void Compute_Zone_volume_NOEUDS(ManagerDeFichier* sous);
  void Compute_Zone_volume_IssueDeChamp();
  void Conversion_Zone_ELEMENTS_2_NOEUDS();

  // Claims and exclusivity; the corrections return the count removed.
  void Update_Complementaire_elmt();
  void Update_Complementaire_noe();
  unsigned Correction_EXCLUSIVITE_ELMT();
  unsigned Correction_EXCLUSIVITE_NOE();
  // The two corrections with their output line when they remove something.
  void Corrige_EXCLUSIVITE_ELMT(const char* elements);
  void Corrige_EXCLUSIVITE_NOE();

  // Measures over the element list: volumes of volume elements, areas of
  // boundary faces; Calcul_mesure_selection takes each row by its kind (a
  // field selection mixes both).
  double Calcul_volume() const;
  double Calcul_surface() const;
  double Calcul_mesure_selection() const;

  // The characteristic function (ZoneCLFncar.cpp).
  void Compute_la_fncar_from_le_Zone();
  void Compute_la_fncar_from_ecran(ManagerDeFichier* sous);
  void Compute_la_fncar_from_fich();
  void Conversion_Zone_fncar_2_ELEMENTS();
  // Rule e: the ZoneListe zone's own numbers set to 1 in la_fncar.
  void Marque_Liste_fncar();
  // A new zero "P0_Scalaire" field on the mesh, named after the domain (or
  // the zone), in place of la_fncar.
  void Cree_la_fncar();
  // False, with the function dropped and one error line, without the mesh
  // or the geometric zone.
  bool maillageEtZonePresents(const std::string& prefixe);
  // False (keep la_fncar) when it exists and the refresh rule says no.
  bool Fncar_a_calculer() const;

  // Inside test of the geometric zone at node n, asked once per node and
  // per list computation (the answers are kept in dedans).
  bool Noeud_dedans(unsigned n);
  void Summary() const;

  std::string nom_ZoneCL;
  int typeEntite = NOEUDS;
  bool FRONTIERE = true;
  std::string typeZone;
  std::unique_ptr<Zone> le_Zone;
  std::string typeGenCL;
  std::unique_ptr<GenCL> le_GenCL;
  double pas_de_temps = 0.0;
  double temps_total = 0.0;
  std::vector<Champ*> tab_Champ;                     // not owned
  std::vector<unsigned> tab_noe_zone;                // increasing node numbers
  std::vector<unsigned> tab_elmt_zone;               // row numbers
  std::vector<std::unique_ptr<ConditionLimite>> tab_CL;
  int type_priorite = MOYENNE;
  bool EXCLUSIVITE_ELMT = true;
  bool EXCLUSIVITE_NOE = true;
  Maillage* maillage = nullptr;                      // not owned
  Partitionnement* partitionnement = nullptr;        // not owned, not used
  double surface = 0.0;
  double zero_num_PLAN = 0.0;
  bool ExportFncar = false;
  bool Export_dom = false;
  std::string nom_domaine;
  std::unique_ptr<Champ> la_fncar;
  double pdt_actualisation = 0.0;
  std::string nom_fich_fncar;
  std::string complementaire_domaine;
  double seuil_remplissage_elmt = 1.0;
  bool EntreeSortie = false;
  bool POUR_SORTIE_LISTE = false;

  // Per node 1..N during a list computation: 0 not asked yet, 1 inside,
  // 2 outside.
  std::vector<signed char> dedans;
};
