#pragma once

// The condition assembler: from the zones listed in one assembler block
// ("ZoneCL[0]", "ZoneCL[1]" ... up to the first missing index, each naming a
// sub-block of the same block) it builds one boundary condition per node or
// per element of a whole sequential mesh (on the master, the gathered mesh).
//
// Every entity starts with a CLDefault; the zones are computed in list order
// and their conditions laid over the table in that order: a later zone's
// condition replaces an earlier one (with a warning when a non-default one
// is lost), a CLDefault never replaces anything. The zones' priorities act
// inside the zones' own computation, not here.
//
// Table layout: NOEUDS, node count + 1 entries, node n at entry n (entry 0
// exists and holds a CLDefault); ELEMENTS, one entry per mesh row, volume
// elements then boundary faces, from 0.
//
// Nothing stops the run: every problem is one line on the error stream
// ("CLassembleur :: <operation>, ...") and the assembler goes on with
// defaults.

#include <memory>
#include <string>
#include <vector>

class Champ;
class ConditionLimite;
class Maillage;
class ManagerDeFichier;
class Partitionnement;
class ZoneCL;

class CLassembleur {
public:
  static constexpr int NOEUDS = 0;
  static constexpr int ELEMENTS = 1;
  // Map entry of an element or face in no zone.
  static constexpr unsigned HORS_ZONE = 999999999u;

  CLassembleur();
  // Deep copies: zones (ZoneCL::Copier), map and conditions copied; mesh,
  // partitioning and tab_Champ shared.
  CLassembleur(const CLassembleur& autre);
  CLassembleur& operator=(const CLassembleur& autre);
  ~CLassembleur();
  void Copier(const CLassembleur& autre);

  void Set_nom(const std::string& nom);
  bool Est_nomme() const { return nomme; }
  const std::string& Get_nom() const { return nom_CLassembleur; }
  void Set_maillage(Maillage* m) { maillage = m; }
  void Set_partitionnement(Partitionnement* p) { partitionnement = p; }
  // Appends the field unless that very field is already there (a report).
  void Ajoute_Champ(Champ* champ);

  // Re-initialises the assembler (name, mesh, partitioning, time step and
  // total time kept) and reads the block and its zones.
  void Lire_MDF(ManagerDeFichier* bloc);
  // Computes every zone, the overlap map and the merged table; returns the
  // table (owned by the assembler until its next reading).
  ConditionLimite** Compute_CL(ManagerDeFichier* bloc);

  int Get_typeEntite() const { return typeEntite; }
  bool Get_FRONTIERE() const { return FRONTIERE; }
  bool Get_TIME_DEPENDENCE() const { return TIME_DEPENDENCE; }
  unsigned Get_nb_ZoneCL() const { return static_cast<unsigned>(tab_ZoneCL.size()); }
  const ZoneCL* Get_ZoneCL(unsigned i) const { return tab_ZoneCL[i].get(); }
  unsigned Get_nb_cond_lim() const { return static_cast<unsigned>(cond_lim.size()); }
  ConditionLimite* Get_cond_lim(unsigned i) const { return cond_lim[i].get(); }
  // Zone index per mesh row (volume elements, then boundary faces).
  const std::vector<unsigned>& Get_elmt_2_numZoneCL() const { return elmt_2_numZoneCL; }
  const std::vector<Champ*>& Get_tab_Champ() const { return tab_Champ; }

private:
  // Releases zones, map and conditions; every field back to its default.
  void Reinitialise();
  void Lire_typeEntite(ManagerDeFichier* bloc);
  void Lire_TIME_DEPENDENCE(ManagerDeFichier* bloc);
  void Lire_tab_ZoneCL(ManagerDeFichier* bloc);
  void Compute_CLDefault();
  void Compute_ZoneCL(ManagerDeFichier* bloc);
  // The complement characteristic function of zone i, when it asks for one.
  void Compute_fncar_complementaire(unsigned i);
  void Update_elmt_2_numZoneCL();
  void Update_cond_lim();
  const char* texteEntite() const { return typeEntite == ELEMENTS ? "ELEMENTS" : "NOEUDS"; }

  std::string nom_CLassembleur;
  int typeEntite = NOEUDS;
  bool FRONTIERE = true;
  bool TIME_DEPENDENCE = false;
  double pas_de_temps = 0.0;
  double temps_total = 0.0;
  std::vector<std::unique_ptr<ZoneCL>> tab_ZoneCL;
  std::vector<unsigned> elmt_2_numZoneCL;
  // The table: one owned condition per entity (layout above).
  std::vector<std::unique_ptr<ConditionLimite>> cond_lim;
  // The raw view handed out by Compute_CL (same objects, not owned).
  std::vector<ConditionLimite*> vue_cond_lim;
  Maillage* maillage = nullptr;               // not owned
  Partitionnement* partitionnement = nullptr; // not owned
  std::vector<Champ*> tab_Champ;              // not owned
  bool nomme = false;
};
