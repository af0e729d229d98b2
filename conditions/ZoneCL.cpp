/*
 * Finds which nodes and elements of a mesh a zone covers, then builds one condition for each of
 * them. Lire_MDF reads only settings; Compute then creates the geometric zone and the generator
 * from the same block, fills the two entity lists by the rule that fits the settings, and asks the
 * generator for the conditions. All zones of the process share two claim tables: a zone first
 * drops what earlier zones have claimed, then claims what it kept, so the order in which zones are
 * computed decides who gets a shared node or face. A complementary zone takes the faces left over
 * and frees the tables, so it belongs after the zones it completes.
 */
#include "conditions/ZoneCL.h"

#include "champs/sequentiel/Champ.h"
#include "conditions/GenCL.h"
#include "conditions/GenCLVitesse.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneIssueDeChamp.h"
#include "geometrie/zones/ZoneOperateur.h"
#include "maillage/Maillage.h"
#include "maillage/Plan.h"
#include "maillage/Simplex.h"
#include "maillage/Voisinage.h"
#include "solveurs/ConditionLimite.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>
#include <string>

namespace {

// The claim tables of the process (empty while absent).
std::vector<unsigned>& tableElementsZoneCL()
{
  // A local static is built at the first call and then shared by every ZoneCL of the process. Once
  // filled it has one entry more than the mesh has rows, because row e is kept at entry e + 1.
  static std::vector<unsigned> table;
  return table;
}

std::vector<unsigned>& tableNoeudsZoneCL()
{
  // Here the index is the node number itself, since nodes are numbered from 1; entry 0 stands for
  // no node.
  static std::vector<unsigned> table;
  return table;
}

// Emptiness is the signal that counts: Compute_tab_zone rebuilds an empty table from its own mesh
// with nothing claimed. The shrink asks for the memory back as well, since clear() alone keeps the
// capacity.
void libereTableZoneCL(std::vector<unsigned>& table)
{
  table.clear();
  table.shrink_to_fit();
}

void erreurZoneCL(const std::string& ligne) { std::cerr << ligne << std::endl; }
void sortieZoneCL(const std::string& ligne) { std::cout << ligne << std::endl; }

// The word of the key (empty when the key is missing).
bool motZoneCL(ManagerDeFichier* bloc, const std::string& cle, std::string& mot)
{
  // The word is emptied even when the key is missing, so a caller that passes a member holding a
  // default must put that default back itself, as Lire_typeZone and Lire_typeGenCL do.
  mot.clear();
  if (!bloc || !bloc->existeCle(cle)) return false;
  bloc->lireCleFormatee(mot, cle);
  return true;
}

// A "YES"/"NO" key: the value, or the default when missing; false when the
// key holds another word (the default then stays).
bool ouiNonZoneCL(ManagerDeFichier* bloc, const std::string& cle, bool& valeur, bool defaut)
{
  valeur = defaut;
  std::string mot;
  // A missing key is no error: the default stands and the caller prints nothing. False is kept for
  // a word that is present but unknown.
  if (!motZoneCL(bloc, cle, mot)) return true;
  if (mot == "YES") {
    valeur = true;
  } else if (mot == "NO") {
    valeur = false;
  } else {
    return false;
  }
  return true;
}

const char* nomPrioriteZoneCL(int priorite)
{
  // The position in this table is the priority value, in the same order as the keywords of
  // Lire_type_priorite; the two lists must change together. A value outside 0 to 4 gives the
  // question marks instead of reading past the table.
  static const char* const noms[] = {"MINIMALE", "BASSE", "MOYENNE", "HAUTE", "MAXIMALE"};
  return priorite >= 0 && priorite <= 4 ? noms[priorite] : "?????";
}

}  // namespace

ZoneCL::ZoneCL() { Initialise(); }

// No call to Initialise is needed first, because Copier sets each member that Initialise sets. A
// member added to one must be added to the other, or copies start with an undefined value.
ZoneCL::ZoneCL(const ZoneCL& autre) { Copier(autre); }

ZoneCL& ZoneCL::operator=(const ZoneCL& autre)
{
  if (this != &autre) Copier(autre);
  return *this;
}

ZoneCL::~ZoneCL() { Reinitialise(); }

// Gives each member its default. The mesh, the partition and the fields are plain pointers that
// are dropped, not deleted, while the zone, the generator, the conditions and la_fncar are
// destroyed. The claim tables belong to the process and are left alone.
void ZoneCL::Initialise()
{
  nom_ZoneCL = "ZoneCL_vide";
  typeEntite = NOEUDS;
  FRONTIERE = true;
  typeZone = "ZoneVide";
  le_Zone.reset();
  typeGenCL = "GenCLDefault";
  le_GenCL.reset();
  pas_de_temps = 0.0;
  temps_total = 0.0;
  tab_Champ.clear();
  tab_noe_zone.clear();
  tab_elmt_zone.clear();
  tab_CL.clear();
  type_priorite = MOYENNE;
  EXCLUSIVITE_ELMT = true;
  EXCLUSIVITE_NOE = true;
  maillage = nullptr;
  partitionnement = nullptr;
  surface = 0.0;
  zero_num_PLAN = 0.0;
  ExportFncar = false;
  Export_dom = false;
  nom_domaine.clear();
  la_fncar.reset();
  pdt_actualisation = 0.0;
  nom_fich_fncar.clear();
  complementaire_domaine.clear();
  seuil_remplissage_elmt = 1.0;
  EntreeSortie = false;
  POUR_SORTIE_LISTE = false;
  dedans.clear();
}

// Differs from Initialise only in the three names, which end up empty instead of holding default
// words. An empty typeZone or typeGenCL is what the later steps test to report that no type was
// given.
void ZoneCL::Reinitialise()
{
  Initialise();
  nom_ZoneCL.clear();
  typeZone.clear();
  typeGenCL.clear();
}

// Owned objects (zone, generator, conditions, la_fncar) are duplicated, while the mesh, the
// partition and the fields of tab_Champ are shared with the source and must outlive both objects.
void ZoneCL::Copier(const ZoneCL& autre)
{
  if (this == &autre) return;
  nom_ZoneCL = autre.nom_ZoneCL;
  typeEntite = autre.typeEntite;
  FRONTIERE = autre.FRONTIERE;
  typeZone = autre.typeZone;
  le_Zone.reset(autre.le_Zone ? autre.le_Zone->Clone() : nullptr);
  typeGenCL = autre.typeGenCL;
  le_GenCL.reset(autre.le_GenCL ? autre.le_GenCL->Clone() : nullptr);
  pas_de_temps = autre.pas_de_temps;
  temps_total = autre.temps_total;
  tab_Champ = autre.tab_Champ;
  tab_noe_zone = autre.tab_noe_zone;
  tab_elmt_zone = autre.tab_elmt_zone;
  tab_CL.clear();
  tab_CL.reserve(autre.tab_CL.size());
  // A null condition stays a null entry, so that entry j of tab_CL still goes with entity j of the
  // copied list.
  for (const auto& c : autre.tab_CL) tab_CL.emplace_back(c ? c->Copie() : nullptr);
  type_priorite = autre.type_priorite;
  EXCLUSIVITE_ELMT = autre.EXCLUSIVITE_ELMT;
  EXCLUSIVITE_NOE = autre.EXCLUSIVITE_NOE;
  maillage = autre.maillage;
  partitionnement = autre.partitionnement;
  surface = autre.surface;
  zero_num_PLAN = autre.zero_num_PLAN;
  ExportFncar = autre.ExportFncar;
  Export_dom = autre.Export_dom;
  nom_domaine = autre.nom_domaine;
  la_fncar.reset();
  if (const Champ* source = autre.la_fncar.get()) {
    // The copy is a new field on the same mesh, with the same type and name, whose values are then
    // copied one by one. The smaller of the two counts bounds the copy, so neither array is
    // overrun.
    la_fncar.reset(creeChampVide(source->getMaillage(), source->getType(), source->getNom(), false));
    if (la_fncar && la_fncar->getTableauValeurs() && source->getTableauValeurs()) {
      const long long n = std::min(la_fncar->getNbValeurs(), source->getNbValeurs());
      std::copy(source->getTableauValeurs(), source->getTableauValeurs() + n, la_fncar->getTableauValeurs());
    }
  }
  pdt_actualisation = autre.pdt_actualisation;
  nom_fich_fncar = autre.nom_fich_fncar;
  complementaire_domaine = autre.complementaire_domaine;
  seuil_remplissage_elmt = autre.seuil_remplissage_elmt;
  EntreeSortie = autre.EntreeSortie;
  POUR_SORTIE_LISTE = autre.POUR_SORTIE_LISTE;
  // The cached inside/outside answers are not copied: Noeud_dedans sizes and refills the cache
  // when it is next asked.
  dedans.clear();
}

void ZoneCL::Set_la_fncar(Champ* champ)
{
  // The zone takes ownership of the field, and the previous one is deleted. The test matters:
  // resetting a unique_ptr to the pointer it already holds would delete the field and keep a
  // dangling pointer. A null argument simply drops the field.
  if (champ != la_fncar.get()) la_fncar.reset(champ);
}

// ---------------------------------------------------------------- reading

void ZoneCL::Lire_MDF(ManagerDeFichier* bloc)
{
  // The name, the mesh, the partition and the two times come from outside, not from the block, so
  // they are set aside before Reinitialise wipes them. tab_Champ is not among them: the field list
  // is empty after a reading.
  const std::string nom = nom_ZoneCL;
  Maillage* m = maillage;
  Partitionnement* p = partitionnement;
  const double pas = pas_de_temps, temps = temps_total;
  Reinitialise();
  nom_ZoneCL = nom;
  maillage = m;
  partitionnement = p;
  pas_de_temps = pas;
  temps_total = temps;

  // These readers only store words and numbers. le_Zone and le_GenCL stay null until Compute
  // creates them from the types read here.
  Lire_typeEntite(bloc);
  Lire_typeZone(bloc);
  Lire_typeGenCL(bloc);
  Lire_type_priorite(bloc);
  Lire_zero_num_PLAN(bloc);
  Lire_EXCLUSIVITE(bloc);
  Lire_ExportFncar(bloc);
  if (!ouiNonZoneCL(bloc, "EntreeSortie", EntreeSortie, false))
    erreurZoneCL("ZoneCL :: Lire_MDF, la valeur de EntreeSortie n'est pas reconnue dans le bloc ZoneCL");
  if (!ouiNonZoneCL(bloc, "POUR_SORTIE_LISTE", POUR_SORTIE_LISTE, false))
    erreurZoneCL("ZoneCL :: Lire_MDF, la valeur de POUR_SORTIE_LISTE n'est pas reconnue dans le bloc ZoneCL");
}

void ZoneCL::Lire_typeEntite(ManagerDeFichier* bloc)
{
  // This choice decides which list Compute_tab_CL walks, not which lists are filled. An unknown
  // word is reported and leaves the zone on nodes.
  typeEntite = NOEUDS;
  std::string mot;
  if (motZoneCL(bloc, "typeEntite", mot)) {
    if (mot == "ELEMENTS")
      typeEntite = ELEMENTS;
    else if (mot != "NOEUDS")
      erreurZoneCL("ZoneCL :: Lire_typeEntite, la valeur de typeEntite n'est pas reconnue dans le bloc ZoneCL");
  }
  // FRONTIERE defaults to true, so a block without the key describes a boundary zone and the
  // volume rules are used only on an explicit NO.
  if (!ouiNonZoneCL(bloc, "FRONTIERE", FRONTIERE, true))
    erreurZoneCL("ZoneCL :: Lire_typeEntite, la valeur de FRONTIERE n'est pas reconnue dans le bloc ZoneCL");
}

void ZoneCL::Lire_typeZone(ManagerDeFichier* bloc)
{
  if (!motZoneCL(bloc, "typeZone", typeZone)) {
    // motZoneCL has just emptied typeZone, so the default is written back here; otherwise
    // Lire_le_Zone would see an empty type.
    typeZone = "ZoneVide";
    erreurZoneCL("ZoneCL :: Lire_typeZone, Le type de la Zone n'a pas pu etre detecte dans le bloc ZoneCL");
  }
}

void ZoneCL::Lire_typeGenCL(ManagerDeFichier* bloc)
{
  if (!motZoneCL(bloc, "typeGenCL", typeGenCL)) {
    typeGenCL = "GenCLDefault";
    erreurZoneCL("ZoneCL :: Lire_typeGenCL, Le typeGenCL n'a pas pu etre detecte dans le bloc ZoneCL");
  }
}

void ZoneCL::Lire_type_priorite(ManagerDeFichier* bloc)
{
  // The keyword's position becomes the priority: "haute" is found at p = 3, which Summary prints
  // as HAUTE. Matching is exact and in lower case, and an unknown word is reported and leaves
  // MOYENNE. The value matters in Compute_tab_zone, where a boundary zone below MOYENNE gets the
  // stricter node rule.
  type_priorite = MOYENNE;
  std::string mot;
  if (!motZoneCL(bloc, "type_priorite", mot)) return;
  static const char* const valeurs[] = {"minimale", "basse", "moyenne", "haute", "maximale"};
  for (int p = 0; p < 5; ++p)
    if (mot == valeurs[p]) {
      type_priorite = p;
      return;
    }
  erreurZoneCL("ZoneCL :: Lire_type_priorite, la valeur de type_priorite n'est pas reconnue dans le bloc ZoneCL");
}

void ZoneCL::Lire_zero_num_PLAN(ManagerDeFichier* bloc)
{
  // This tolerance has no effect at reading time; Compute_tab_zone hands it to the guard that
  // lives during the selection.
  zero_num_PLAN = 0.0;
  if (bloc && bloc->existeCle(std::string("zero_num_PLAN")))
    bloc->lireCleFormatee(zero_num_PLAN, std::string("zero_num_PLAN"));
}

void ZoneCL::Lire_EXCLUSIVITE(ManagerDeFichier* bloc)
{
  // With NO, the zone keeps entities that earlier zones have claimed. It still claims its own
  // entities afterwards, so the setting frees this zone from the others but not the others from
  // this zone.
  if (!ouiNonZoneCL(bloc, "EXCLUSIVITE_NOE", EXCLUSIVITE_NOE, true))
    erreurZoneCL("ZoneCL :: Lire_EXCLUSIVITE, la valeur de EXCLUSIVITE_NOE n'est pas reconnue dans le bloc ZoneCL");
  if (!ouiNonZoneCL(bloc, "EXCLUSIVITE_ELMT", EXCLUSIVITE_ELMT, true))
    erreurZoneCL("ZoneCL :: Lire_EXCLUSIVITE, la valeur de EXCLUSIVITE_ELMT n'est pas reconnue dans le bloc ZoneCL");
}

void ZoneCL::Lire_ExportFncar(ManagerDeFichier* bloc)
{
  // Every export setting goes back to its default first, so that a second reading without the key
  // leaves nothing from the first.
  ExportFncar = false;
  Export_dom = false;
  nom_domaine.clear();
  pdt_actualisation = 0.0;
  nom_fich_fncar.clear();
  complementaire_domaine.clear();
  seuil_remplissage_elmt = 1.0;
  if (!bloc || !bloc->existeCle(std::string("ExportFncar"))) return;
  // The presence of the key is enough to turn the export on; the sub-keys below are optional
  // refinements.
  ExportFncar = true;
  motZoneCL(bloc, "ExportFncar.nom_domaine", nom_domaine);
  if (!ouiNonZoneCL(bloc, "ExportFncar.Export_dom", Export_dom, false))
    erreurZoneCL("ZoneCL :: Lire_ExportFncar, la valeur de Export_dom n'est pas reconnue dans le bloc ZoneCL");
  if (bloc->existeCle(std::string("ExportFncar.pdt_actualisation")))
    bloc->lireCleFormatee(pdt_actualisation, std::string("ExportFncar.pdt_actualisation"));
  motZoneCL(bloc, "ExportFncar.nom_fich_fncar", nom_fich_fncar);
  motZoneCL(bloc, "ExportFncar.complementaire_domaine", complementaire_domaine);
  if (bloc->existeCle(std::string("ExportFncar.seuil_remplissage_elmt")))
    bloc->lireCleFormatee(seuil_remplissage_elmt, std::string("ExportFncar.seuil_remplissage_elmt"));
  // A value that is not a number selects nothing: it keeps the default.
  if (std::isnan(seuil_remplissage_elmt)) {
    erreurZoneCL("ZoneCL :: Lire_ExportFncar, la valeur de seuil_remplissage_elmt n'est pas reconnue dans le bloc "
                 "ZoneCL");
    seuil_remplissage_elmt = 1.0;
  }
  // The threshold is a fraction: 1.7 becomes 1 and -0.2 becomes 0. The test for a non-number has
  // to come before, since such a value fails every comparison and would pass through the clamp
  // unchanged.
  seuil_remplissage_elmt = std::clamp(seuil_remplissage_elmt, 0.0, 1.0);
}

void ZoneCL::Lire_le_Zone(ManagerDeFichier* bloc)
{
  le_Zone.reset();
  if (typeZone.empty()) {
    erreurZoneCL("ZoneCL :: Lire_le_Zone, Le typeZone associe a la ZoneCL : " + nom_ZoneCL + " est vide");
    return;
  }
  // The zone is created from its type name, and its parameters are read from the sub-block of that
  // same name: typeZone "ZonePlan" reads the key "ZonePlan".
  le_Zone.reset(Zone::creeZone(typeZone));
  if (!le_Zone) {
    erreurZoneCL("ZoneCL :: Lire_le_Zone, Le typeZone : " + typeZone + " associe a la ZoneCL : " + nom_ZoneCL +
                 " n'est pas valable => pas de Zone !!!!");
    return;
  }
  // The step and the time are given before the reading, so the zone already has them when its
  // Lire_MDF runs.
  le_Zone->set_de_temps(pas_de_temps);
  le_Zone->setTemps(temps_total);
  if (bloc && bloc->existeCle(typeZone)) {
    std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(typeZone));
    le_Zone->Lire_MDF(sous.get());
  } else {
    // The zone object is kept although it has read no parameters. Compute_tab_zone will then have
    // no sub-block to pass on, and the geometric rules refuse to run without one.
    erreurZoneCL("ZoneCL :: Lire_le_Zone, La cle " + typeZone + " n'est pas detectee dans le bloc ZoneCL : " +
                 nom_ZoneCL);
  }
}

void ZoneCL::Lire_le_GenCL(ManagerDeFichier* bloc)
{
  le_GenCL.reset();
  if (typeGenCL.empty()) {
    erreurZoneCL("ZoneCL :: Lire_le_GenCL, Le typeGenCL associe a la ZoneCL : " + nom_ZoneCL + " est vide");
    return;
  }
  le_GenCL.reset(GenCL::creeGenCL(typeGenCL));
  if (!le_GenCL) {
    erreurZoneCL("ZoneCL :: Lire_le_GenCL, Le typeGenCL : " + typeGenCL + " associe a la ZoneCL : " + nom_ZoneCL +
                 " n'est pas valable => pas de GenCL !!!!");
    return;
  }
  // As for the zone, the time step is set before the generator reads its block.
  le_GenCL->set_de_temps(pas_de_temps);
  if (!bloc || !bloc->existeCle(typeGenCL)) {
    erreurZoneCL("ZoneCL :: Lire_le_GenCL, La cle " + typeGenCL + " n'est pas detectee dans le bloc ZoneCL : " +
                 nom_ZoneCL);
    // The generator stays in place with the state it was created in, so Compute_tab_CL can still
    // call it.
    return;
  }
  {
    std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(typeGenCL));
    le_GenCL->Lire_MDF(sous.get());
  }
  // This generator names the field it needs, and the name is known only once its block is read,
  // hence the link made after Lire_MDF. The first field of tab_Champ with that name is taken. The
  // field remains owned elsewhere.
  if (typeGenCL == GenCLvitesseChamp::nomType) {
    if (auto* generateur = dynamic_cast<GenCLvitesseChamp*>(le_GenCL.get()))
      for (Champ* champ : tab_Champ)
        if (champ && generateur->donneNomChamp() == champ->getNom()) {
          generateur->associeChamp(champ);
          break;
        }
  }
}

// ---------------------------------------------------------------- computing

void ZoneCL::Compute(ManagerDeFichier* bloc)
{
  // Results of an earlier run are dropped first, so that a Compute that fails halfway leaves empty
  // lists rather than old ones. la_fncar is deliberately absent from this list: the branch for
  // complementaire_domaine reuses it. tab_CL is cleared by Compute_tab_CL.
  le_Zone.reset();
  tab_noe_zone.clear();
  tab_elmt_zone.clear();
  surface = 0.0;
  le_GenCL.reset();
  // The order is fixed: the selection needs the geometric zone, and the conditions need both the
  // final lists and the generator.
  Lire_le_Zone(bloc);
  Compute_tab_zone(bloc);
  Lire_le_GenCL(bloc);
  Compute_tab_CL();
  Summary();
}

bool ZoneCL::Noeud_dedans(unsigned n)
{
  const int N = maillage->donneNbNoeuds();
  // Node numbers run from 1 to N. Zero, and a negative number turned into a huge unsigned one,
  // count as outside, so an unused column of a mesh row can never select anything.
  if (n < 1 || n > static_cast<unsigned>(N) || !le_Zone) return false;
  // The cache has one entry per node, with 0 for not asked yet, 1 for inside and 2 for outside. A
  // node shared by twenty elements is thus tested once against the geometry. The answers hold only
  // for the current le_Zone and mesh, which is why Compute_tab_zone clears the cache before and
  // after its work.
  if (dedans.size() != static_cast<std::size_t>(N) + 1) dedans.assign(static_cast<std::size_t>(N) + 1, 0);
  signed char& reponse = dedans[n];
  if (reponse == 0)
    reponse = le_Zone->Contiens_tu(maillage->donneX(static_cast<int>(n)),
                                   static_cast<unsigned>(maillage->donneDimension()))
                  ? 1
                  : 2;
  return reponse == 1;
}

void ZoneCL::Compute_tab_zone(ManagerDeFichier* bloc)
{
  tab_noe_zone.clear();
  tab_elmt_zone.clear();
  // Answers cached for another geometry would be taken as valid if the node count were the same,
  // so they go before any rule runs.
  dedans.clear();
  if (!bloc) {
    erreurZoneCL("ZoneCL :: Compute_tab_zone, Le ManagerDeFichier associe a la ZoneCL :" + nom_ZoneCL + " est vide");
    return;
  }
  if (typeZone.empty()) {
    erreurZoneCL("ZoneCL :: Compute_tab_zone, Le typeZone associe a la ZoneCL : " + nom_ZoneCL + " est vide");
    return;
  }
  if (!le_Zone) {
    erreurZoneCL("ZoneCL :: Compute_tab_zone, Le le_Zone associe a la ZoneCL : " + nom_ZoneCL + " est vide");
    return;
  }
  // Created empty: the element list is empty, so nothing is claimed yet.
  if (tableElementsZoneCL().empty()) Update_Complementaire_elmt();
  if (tableNoeudsZoneCL().empty()) Update_Complementaire_noe();

  // The pointer may be null when the block has no key of that type; each rule that needs the
  // sub-block checks it and reports.
  std::unique_ptr<ManagerDeFichier> sous(bloc->existeCle(typeZone) ? bloc->creeManagerCle(typeZone) : nullptr);
  {
    // The guard must span the whole selection, because Noeud_dedans tests the geometry only when a
    // node is first asked for. It ends with this inner scope, before the claims are made.
    const GardeTolerancePlan tolerance(zero_num_PLAN);
    sortieZoneCL("ZoneCL, Debut de calcul des elmts et des noeuds de la ZoneCL : " + nom_ZoneCL);

    // The first branch that matches wins, so the order of the tests matters: the export cases that
    // need their own source come before the tests on the type of zone, and the plain boundary and
    // volume rules come last as the general case.
    if (ExportFncar && typeZone == "ZonePlan") {
      // Nothing: a plane has no characteristic function.
    } else if (ExportFncar && typeZone == "ZoneMaillage") {
      Compute_la_fncar_from_ecran(sous.get());
      if (la_fncar) Conversion_Zone_fncar_2_ELEMENTS();
      // The nodes are derived from the elements, so this comes after the conversion above. Without
      // a characteristic function the element list is empty, and this call reports it and leaves
      // the node list empty too.
      Conversion_Zone_ELEMENTS_2_NOEUDS();
    } else if (ExportFncar && !complementaire_domaine.empty()) {
      // A field kept from an earlier Compute is reused as it stands; it is rebuilt from the
      // geometry only when there is none.
      if (!la_fncar) {
        erreurZoneCL("la_fncar de la ZoneCL : " + nom_ZoneCL + " n'existe pas => reactualisation via le_Zone");
        Compute_la_fncar_from_le_Zone();
      }
    } else if (ExportFncar && !nom_fich_fncar.empty()) {
      Compute_la_fncar_from_fich();
      if (la_fncar) Conversion_Zone_fncar_2_ELEMENTS();
      Conversion_Zone_ELEMENTS_2_NOEUDS();
    } else if (typeZone == ZoneListe::nomClasse) {
      Compute_Zone_frontiere_ELEMENTS_Liste(sous.get());
      Conversion_Zone_ELEMENTS_2_NOEUDS();
      if (ExportFncar) Marque_Liste_fncar();
    } else if (ExportFncar && !FRONTIERE) {
      Compute_la_fncar_from_le_Zone();
      if (la_fncar) Conversion_Zone_fncar_2_ELEMENTS();
      Conversion_Zone_ELEMENTS_2_NOEUDS();
    } else if (typeZone == ZoneIssueDeChamp::nomClasse) {
      Compute_Zone_volume_IssueDeChamp();
    } else if (typeZone == ZoneComplementaire::nomClasse) {
      // The element table is needed to find the unclaimed faces, and the node table to correct the
      // nodes derived from them, so each is freed just after its last use. Afterwards all claims
      // are forgotten: a zone computed later starts a new series with nothing taken.
      Compute_Zone_frontiere_ELEMENTS_complementaire(sous.get());
      libereTableZoneCL(tableElementsZoneCL());
      // Forced whatever the block said, since a complementary zone must not take nodes that belong
      // to the zones it completes.
      EXCLUSIVITE_NOE = true;
      Conversion_Zone_ELEMENTS_2_NOEUDS();
      libereTableZoneCL(tableNoeudsZoneCL());
    } else if (FRONTIERE) {
      Compute_Zone_frontiere_ELEMENTS(sous.get());
      // The two node rules differ on the rim of the zone. Take a node with four boundary faces,
      // three wholly inside and one with a corner outside: the first rule keeps it, the second
      // rejects it. A low-priority zone thus leaves its rim nodes to its neighbours.
      if (type_priorite >= MOYENNE)
        Compute_Zone_frontiere_NOEUDS(sous.get());
      else
        Compute_Zone_frontiere_NOEUDS_basse(sous.get());
    } else {
      Compute_Zone_volume_ELEMENTS(sous.get());
      Compute_Zone_volume_NOEUDS(sous.get());
    }

    sous.reset();
    sortieZoneCL("ZoneCL, Fin de calcul des elmts et des noeuds de la ZoneCL : " + nom_ZoneCL);
  }
  dedans.clear();
  // A complementary zone makes no claims: the update functions would create the tables again just
  // after they were freed, and the next series would start with entities already taken.
  if (typeZone != ZoneComplementaire::nomClasse) {
    Update_Complementaire_elmt();
    Update_Complementaire_noe();
  }
}

namespace {

// The checks every geometric rule makes first: its sub-block, the mesh and
// the geometric zone, with the rule's prefix.
bool verifieRegleZoneCL(const std::string& prefixe, const ManagerDeFichier* sous, const Maillage* maillage,
                        const Zone* zone)
{
  // The rules do not read the sub-block themselves. Its absence means that the zone never read its
  // parameters, so testing points against it would have no meaning.
  if (!sous) {
    erreurZoneCL(prefixe + "Le ManagerDeFichier associe a la Zone est vide");
    return false;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "Pas de calcul de la Zone : le maillage n'existe pas");
    return false;
  }
  if (!zone) {
    erreurZoneCL(prefixe + "Pas de calcul de la Zone : le le_Zone n'existe pas");
    return false;
  }
  return true;
}

}  // namespace

void ZoneCL::Compute_Zone_frontiere_ELEMENTS(ManagerDeFichier* sous)
{
  if (!verifieRegleZoneCL("ZoneCL :: Compute_Zone_frontiere_ELEMENTS, ", sous, maillage, le_Zone.get())) return;
  // Rows 0 to Ev - 1 are the volume elements and rows Ev to E - 1 the boundary faces: with Ev =
  // 1000 and E = 1200, the loop visits rows 1000 to 1199.
  const int Ev = maillage->donneNbElementsVolumiques(), E = maillage->donneNbElements();
  const int P = maillage->donneNbColonnes();
  for (int e = Ev; e < E; ++e) {
    const int* ligne = maillage->donneT(e);
    bool tous = true;
    // A face has one node fewer than a volume element, so its last column is left out. With P = 4
    // three nodes are tested; testing the fourth column would reject a face whose unused entry is
    // 0.
    for (int k = 0; k < P - 1 && tous; ++k) tous = Noeud_dedans(static_cast<unsigned>(ligne[k]));
    if (tous) tab_elmt_zone.push_back(static_cast<unsigned>(e));
  }
  tab_elmt_zone.shrink_to_fit();
  // The correction comes before the measure here, so the surface counts only the faces the zone
  // really keeps.
  if (EXCLUSIVITE_ELMT) Corrige_EXCLUSIVITE_ELMT(" elmt ds la ZoneCL : ");
  surface = Calcul_surface();
}

void ZoneCL::Compute_Zone_frontiere_NOEUDS(ManagerDeFichier* sous)
{
  if (!verifieRegleZoneCL("ZoneCL :: Compute_Zone_frontiere_NOEUDS, ", sous, maillage, le_Zone.get())) return;
  // The neighbour table is built on the shared mesh when it is first needed, and later zones find
  // it ready.
  if (!maillage->aVoisinage()) maillage->construitVoisinage();
  const Voisinage* voisinage = maillage->donneVoisinage();
  if (!voisinage || !voisinage->estConstruit()) return;
  // Node 0's neighbours: the boundary nodes, increasing.
  const int* frontiere = voisinage->donneVoisins(0);
  for (int i = 0; i < voisinage->donneNbVoisins(0); ++i)
    if (Noeud_dedans(static_cast<unsigned>(frontiere[i]))) tab_noe_zone.push_back(static_cast<unsigned>(frontiere[i]));
  tab_noe_zone.shrink_to_fit();
  // Nothing is claimed yet at this point: the correction only compares with earlier zones, and
  // Compute_tab_zone makes the claims once the rule has returned.
  if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
}

void ZoneCL::Compute_Zone_frontiere_NOEUDS_basse(ManagerDeFichier* sous)
{
  if (!verifieRegleZoneCL("ZoneCL :: Compute_Zone_frontiere_NOEUDS_basse, ", sous, maillage, le_Zone.get())) return;
  if (!maillage->aVoisinage()) maillage->construitVoisinage();
  const Voisinage* voisinage = maillage->donneVoisinage();
  if (!voisinage || !voisinage->estConstruit()) return;
  // The inverse tables, from a node to the rows that use it, are also built on first need and stay
  // with the mesh.
  if (!maillage->aTablesInverses()) maillage->construireTN();
  // The rows of node n, lowest slot first: tNlocr[n], then tNr along the
  // chain; slot s lies in row s / P.
  const int* premier = maillage->donneTNlocr();
  const int* suivant = maillage->donneTNr();
  const int Ev = maillage->donneNbElementsVolumiques();
  const int P = maillage->donneNbSommets();
  const int* frontiere = voisinage->donneVoisins(0);
  for (int i = 0; i < voisinage->donneNbVoisins(0); ++i) {
    const int n = frontiere[i];
    if (!Noeud_dedans(static_cast<unsigned>(n))) continue;
    int s = premier[n];
    // A negative slot ends a chain. One right at the start means that no row uses this node, so
    // there is no face to judge it by: it is reported and left out.
    if (s < 0) {
      erreurZoneCL("#####################   ERROR , ");
      erreurZoneCL("ZoneCL :: Compute_Zone_frontiere_NOEUDS_basse #########################");
      continue;
    }
    // Rejected at the first boundary face of n with a node outside.
    bool garde = true;
    for (; s >= 0 && garde; s = suivant[s]) {
      // A slot numbers one cell of the connectivity table, so the division gives the row: with P =
      // 4, slot 4002 lies in row 1000, column 2.
      const int e = s / P;
      // Volume elements are skipped because they reach into the mesh: their inner nodes may well
      // lie outside the zone and would reject nearly every node.
      if (e < Ev) continue;
      const int* ligne = maillage->donneT(e);
      for (int k = 0; k < P - 1 && garde; ++k) garde = Noeud_dedans(static_cast<unsigned>(ligne[k]));
    }
    if (garde) tab_noe_zone.push_back(static_cast<unsigned>(n));
  }
  tab_noe_zone.shrink_to_fit();
  if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
}

void ZoneCL::Compute_Zone_volume_ELEMENTS(ManagerDeFichier* sous)
{
  if (!verifieRegleZoneCL("ZoneCL :: Compute_Zone_volume_ELEMENTS, ", sous, maillage, le_Zone.get())) return;
  const int Ev = maillage->donneNbElementsVolumiques();
  const int P = maillage->donneNbColonnes();
  // For a volume zone this member holds a volume, in spite of its name; Summary picks the label
  // from FRONTIERE.
  surface = 0.0;
  std::unique_ptr<Simplex> simplex;
  for (int e = 0; e < Ev; ++e) {
    const int* ligne = maillage->donneT(e);
    bool tous = true;
    // Unlike a face, a volume row uses all its P columns. The element is taken only if every node
    // is inside, so one that straddles the limit is left out.
    for (int k = 0; k < P && tous; ++k) tous = Noeud_dedans(static_cast<unsigned>(ligne[k]));
    if (!tous) continue;
    tab_elmt_zone.push_back(static_cast<unsigned>(e));
    // The first call passes null and the object it returns is kept; later calls pass that object
    // back to be refilled. One simplex thus serves the whole loop, and the measure is read from it
    // after each refill.
    Simplex* s = maillage->donneSimplex(e, simplex.get());
    if (!simplex) simplex.reset(s);
    surface += simplex->calculMesure(nullptr);
  }
  tab_elmt_zone.shrink_to_fit();
  // The measure stays that of the elements found before the correction.
  if (EXCLUSIVITE_ELMT) Corrige_EXCLUSIVITE_ELMT(" elmt ds la ZoneCL : ");
}

void ZoneCL::Compute_Zone_volume_NOEUDS(ManagerDeFichier* sous)
{
  if (!verifieRegleZoneCL("ZoneCL :: Compute_Zone_volume_NOEUDS, ", sous, maillage, le_Zone.get())) return;
  const int N = maillage->donneNbNoeuds();
  // Goes through all nodes, inner and boundary alike, in increasing order.
  for (int n = 1; n <= N; ++n)
    if (Noeud_dedans(static_cast<unsigned>(n))) tab_noe_zone.push_back(static_cast<unsigned>(n));
  tab_noe_zone.shrink_to_fit();
  if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
}

void ZoneCL::Compute_Zone_frontiere_ELEMENTS_Liste(ManagerDeFichier* sous)
{
  const std::string prefixe = "ZoneCL :: Compute_Zone_frontiere_ELEMENTS_Liste, ";
  // The cast of a null pointer is null too, so the one test below covers both a missing zone and a
  // zone of another type.
  const auto* liste = dynamic_cast<const ZoneListe*>(le_Zone.get());
  if (!liste) {
    erreurZoneCL(prefixe + "Pas de calcul de la Zone : le_Zone n'existe pas");
    return;
  }
  if (!sous) {
    erreurZoneCL(prefixe + "Le ManagerDeFichier associe a la Zone est vide");
    return;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "Pas de calcul de la Zone : le maillage n'existe pas");
    return;
  }
  // The numbers are boundary-face rows; any other number would claim or
  // measure a row that is no face, so it is left out.
  const unsigned Ev = static_cast<unsigned>(maillage->donneNbElementsVolumiques());
  const unsigned E = static_cast<unsigned>(maillage->donneNbElements());
  const unsigned* numeros = liste->getListe();
  unsigned hors = 0;
  for (unsigned i = 0; i < liste->getTaille(); ++i) {
    // With Ev = 1000 and E = 1200, the numbers 1000 to 1199 are kept, while 999 and 1200 are
    // counted in hors. A single message then gives the total instead of one line per number.
    if (numeros[i] >= Ev && numeros[i] < E)
      tab_elmt_zone.push_back(numeros[i]);
    else
      ++hors;
  }
  if (hors > 0)
    erreurZoneCL(prefixe + std::to_string(hors) + " numero(s) de la Liste hors des faces frontiere (" +
                 std::to_string(Ev) + " a " + std::to_string(E) + " - 1) ignore(s) dans la ZoneCL : " + nom_ZoneCL);
  tab_elmt_zone.shrink_to_fit();
  if (EXCLUSIVITE_ELMT) Corrige_EXCLUSIVITE_ELMT(" elmt ds la ZoneCL : ");
  surface = Calcul_surface();
}

void ZoneCL::Compute_Zone_frontiere_ELEMENTS_complementaire(ManagerDeFichier*)
{
  const std::string prefixe = "ZoneCL :: Compute_Zone_frontiere_ELEMENTS_complementaire, ";
  // With an empty table nothing would count as claimed and the zone would take the whole boundary,
  // so the rule stops instead.
  if (tableElementsZoneCL().empty()) {
    erreurZoneCL(prefixe + "!!!! Le Complementaire_elmt est vide, pas de mise a jour de la zone");
    return;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "Pas de calcul de la Zone : le maillage n'existe pas");
    return;
  }
  const int Ev = maillage->donneNbElementsVolumiques(), E = maillage->donneNbElements();
  tab_elmt_zone.reserve(static_cast<std::size_t>(E - Ev));
  // Starts from every boundary face and lets the correction below remove the claimed ones: with
  // faces 1000 to 1199 and 1000 to 1149 claimed, the 50 faces from 1150 on remain.
  for (int e = Ev; e < E; ++e) tab_elmt_zone.push_back(static_cast<unsigned>(e));
  // Correction_EXCLUSIVITE_ELMT does nothing when this flag is off, and the zone would then keep
  // faces that belong to others. The value read from the block is overridden for good.
  EXCLUSIVITE_ELMT = true;
  Correction_EXCLUSIVITE_ELMT();
  tab_elmt_zone.shrink_to_fit();
  surface = Calcul_surface();
}

void ZoneCL::Compute_Zone_volume_IssueDeChamp()
{
  const std::string prefixe = "ZoneCL :: Compute_Zone_volume_IssueDeChamp, ";
  if (!maillage) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : le maillage n'existe pas");
    return;
  }
  if (!le_Zone) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : le_Zone n'existe pas");
    return;
  }
  auto* zone = dynamic_cast<ZoneIssueDeChamp*>(le_Zone.get());
  if (typeZone != ZoneIssueDeChamp::nomClasse || !zone) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : le_Zone n'est pas un ZoneMaillage");
    return;
  }
  if (tab_Champ.empty()) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : tab_Champ est vide");
    return;
  }
  Champ* champ = nullptr;
  // The loop has no break, so among fields of the same name the last one wins, whereas
  // Lire_le_GenCL takes the first.
  for (Champ* c : tab_Champ)
    if (c && zone->getNomChamp() == c->getNom()) champ = c;
  if (!champ) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : le Champ n'existe pas");
    return;
  }
  // Must come before the selection loop, where the zone is asked about entities of this field.
  zone->setChamp(champ);
  if (champ->getNbComposantes() != 1) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : on ne sait pas traiter un Champ autre que Scalaire");
    return;
  }
  const int entite = champ->getEntite();
  if (entite != NOEUDS && entite != ELEMENTS) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_zone : on ne sait pas traiter Entite : " + std::to_string(entite));
    return;
  }
  // Entities of the zone's mesh only: nodes 1..N, rows 0..E - 1 (a field of
  // another mesh may hold more).
  const long long borneBasse = entite == NOEUDS ? 1 : 0;
  const long long borneHaute = entite == NOEUDS ? maillage->donneNbNoeuds() : maillage->donneNbElements() - 1;
  // Entity numbers start at the field's own first index: a node field starting at 1 with 500
  // entities covers 1 to 500.
  const long long premier = champ->getPremierIndice();
  const long long dernier = premier + champ->getNbEntites() - 1;
  std::vector<unsigned> selection;
  long long hors = 0;
  for (long long i = premier; i <= dernier; ++i) {
    // This zone is asked by entity number, not by position: the point is null and the number takes
    // the place that Noeud_dedans uses for the dimension.
    if (!zone->Contiens_tu(nullptr, static_cast<unsigned>(i))) continue;
    if (i < borneBasse || i > borneHaute)
      ++hors;
    else
      selection.push_back(static_cast<unsigned>(i));
  }
  if (hors > 0)
    erreurZoneCL(prefixe + std::to_string(hors) + " entite(s) du Champ " + champ->getNom() +
                 " hors du maillage de la ZoneCL : " + nom_ZoneCL + " ignoree(s)");
  selection.shrink_to_fit();
  // A node field fills only the node list. The element list stays empty and the measure stays at
  // the 0 set by Compute.
  if (entite == NOEUDS) {
    tab_noe_zone = std::move(selection);
    if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
    return;
  }
  tab_elmt_zone = std::move(selection);
  if (EXCLUSIVITE_ELMT) Corrige_EXCLUSIVITE_ELMT(" elmt ds la ZoneCL : ");
  // The rows chosen from an element field may be volume elements, faces or both, so the plain
  // surface sum would miss some of them. It runs after the correction and measures only what is
  // kept.
  surface = Calcul_mesure_selection();
  Conversion_Zone_ELEMENTS_2_NOEUDS();
  if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
}

void ZoneCL::Conversion_Zone_ELEMENTS_2_NOEUDS()
{
  // The node list is replaced, never extended, and it is left empty if any of the checks below
  // fails.
  tab_noe_zone.clear();
  const std::string prefixe = "ZoneCL :: Conversion_Zone_ELEMENTS_2_NOEUDS, ";
  if (!maillage) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_noe_zone : le maillage n'existe pas");
    return;
  }
  if (tab_elmt_zone.empty()) {
    erreurZoneCL(prefixe + "Pas de calcul de tab_noe_zone : tab_elmt_zone n'existe pas");
    return;
  }
  if (!maillage->aTdeT()) maillage->construireTdeT();
  const int P = maillage->donneNbColonnes();
  const unsigned E = static_cast<unsigned>(maillage->donneNbElements());
  std::vector<unsigned> noeuds;
  noeuds.reserve(tab_elmt_zone.size() * static_cast<std::size_t>(P));
  for (unsigned e : tab_elmt_zone) {
    if (e >= E) continue;
    const int* ligne = maillage->donneT(static_cast<int>(e));
    // All columns are read for faces and volume elements alike; the test for a positive number
    // drops entries that name no node.
    for (int k = 0; k < P; ++k)
      if (ligne[k] > 0) noeuds.push_back(static_cast<unsigned>(ligne[k]));
  }
  // Neighbouring elements share nodes, and unique() removes only adjacent repeats, hence the sort.
  // Rows 3 5 8 and 5 8 9 give 3, 5, 8, 9, so each node gets a single condition.
  std::sort(noeuds.begin(), noeuds.end());
  noeuds.erase(std::unique(noeuds.begin(), noeuds.end()), noeuds.end());
  noeuds.shrink_to_fit();
  tab_noe_zone = std::move(noeuds);
  if (EXCLUSIVITE_NOE) Corrige_EXCLUSIVITE_NOE();
}

// ---------------------------------------------------------------- claims

void ZoneCL::Update_Complementaire_elmt()
{
  if (!maillage) {
    erreurZoneCL("ZoneCL :: Update_Complementaire_elmt, Pas de mise a jour du Complementaire_elmt : le maillage "
                 "n'existe pas");
    return;
  }
  std::vector<unsigned>& table = tableElementsZoneCL();
  // The size is fixed by the mesh of the first zone and kept until the table is freed. All zones
  // of one series must therefore work on the same mesh.
  if (table.empty()) {
    table.resize(static_cast<std::size_t>(maillage->donneNbElements()) + 1);
    std::iota(table.begin(), table.end(), 0u);
  }
  // Entry k holds k until row k - 1 is claimed, then 0: the entry holding
  // e + 1 is entry e + 1 or none. A boundary zone claims from the first face
  // on.
  std::size_t debut = FRONTIERE ? static_cast<std::size_t>(maillage->donneNbElementsVolumiques()) + 1 : 0;
  while (debut < table.size() && table[debut] == 0) ++debut;
  for (unsigned e : tab_elmt_zone) {
    // Row 7 is marked at entry 8. The shift leaves 0 free to mean claimed, which would otherwise
    // be confused with row 0.
    const std::size_t k = static_cast<std::size_t>(e) + 1;
    if (k >= debut && k < table.size() && table[k] == k) table[k] = 0;
  }
}

void ZoneCL::Update_Complementaire_noe()
{
  if (!maillage) {
    erreurZoneCL("ZoneCL :: Update_Complementaire_noe ()Pas de mise a jour du Complementaire_noe : le maillage "
                 "n'existe pas");
    return;
  }
  std::vector<unsigned>& table = tableNoeudsZoneCL();
  // Built at the first use, like the element table, but without a shift: node 12 is entry 12.
  if (table.empty()) {
    table.resize(static_cast<std::size_t>(maillage->donneNbNoeuds()) + 1);
    std::iota(table.begin(), table.end(), 0u);
  }
  // Entry n holds n until node n is claimed, then 0.
  for (unsigned n : tab_noe_zone)
    if (n < table.size() && table[n] == n) table[n] = 0;
}

unsigned ZoneCL::Correction_EXCLUSIVITE_ELMT()
{
  const std::string prefixe = "ZoneCL::Correction_EXCLUSIVITE_ELMT, ";
  if (!EXCLUSIVITE_ELMT) {
    erreurZoneCL(prefixe + "pas de correction de tab_elmt_zone, pas d'EXCLUSIVITE_ELMT");
    return 0;
  }
  // An empty list is a normal case and returns without a message, unlike a missing table or mesh.
  if (tab_elmt_zone.empty()) return 0;
  const std::vector<unsigned>& table = tableElementsZoneCL();
  if (table.empty()) {
    erreurZoneCL(prefixe + "pas de correction de tab_elmt_zone, Complementaire_elmt n'existe pas");
    return 0;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "pas de correction de tab_elmt_zone, le maillage n'existe pas");
    return 0;
  }
  // This only reads the table. It must run before the zone makes its own claims, otherwise it
  // would find all its elements taken and remove every one. The kept elements stay in their order.
  const std::size_t avant = tab_elmt_zone.size();
  tab_elmt_zone.erase(std::remove_if(tab_elmt_zone.begin(), tab_elmt_zone.end(),
                                     [&](unsigned e) {
                                       const std::size_t k = static_cast<std::size_t>(e) + 1;
                                       // A row beyond the table is kept, since no claim can be
                                       // recorded for it.
                                       return k < table.size() && table[k] == 0;
                                     }),
                      tab_elmt_zone.end());
  tab_elmt_zone.shrink_to_fit();
  return static_cast<unsigned>(avant - tab_elmt_zone.size());
}

unsigned ZoneCL::Correction_EXCLUSIVITE_NOE()
{
  const std::string prefixe = "ZoneCL::Correction_EXCLUSIVITE_NOE, ";
  if (!EXCLUSIVITE_NOE) {
    erreurZoneCL(prefixe + "pas de correction de tab_noe_zone, pas d'EXCLUSIVITE_NOE");
    return 0;
  }
  if (tab_noe_zone.empty()) return 0;
  const std::vector<unsigned>& table = tableNoeudsZoneCL();
  if (table.empty()) {
    erreurZoneCL(prefixe + "pas de correction de tab_noe_zone, Complementaire_noe n'existe pas");
    return 0;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "pas de correction de tab_noe_zone, le maillage n'existe pas");
    return 0;
  }
  const unsigned N = static_cast<unsigned>(maillage->donneNbNoeuds());
  const std::size_t avant = tab_noe_zone.size();
  tab_noe_zone.erase(std::remove_if(tab_noe_zone.begin(), tab_noe_zone.end(),
                                    [&](unsigned n) {
                                      // A number above N is removed whatever the claims say, and
                                      // reported one by one, because later steps would use it to
                                      // look up coordinates.
                                      if (n > N) {
                                        erreurZoneCL(prefixe + "Le noeud : " + std::to_string(n) + " de la ZoneCL " +
                                                     nom_ZoneCL + " est supprimme, car il n'existe pas !!!!!");
                                        return true;
                                      }
                                      // Entry 0 always holds 0, so a node number 0 reads as
                                      // claimed and is dropped as well.
                                      return n < table.size() && table[n] == 0;
                                    }),
                     tab_noe_zone.end());
  tab_noe_zone.shrink_to_fit();
  return static_cast<unsigned>(avant - tab_noe_zone.size());
}

void ZoneCL::Corrige_EXCLUSIVITE_ELMT(const char* elements)
{
  // The count is printed only when something was removed. The argument is the text set between the
  // count and the zone's name.
  if (const unsigned retires = Correction_EXCLUSIVITE_ELMT())
    sortieZoneCL("EXCLUSIVITE_ELMT : correction de " + std::to_string(retires) + elements + nom_ZoneCL);
}

void ZoneCL::Corrige_EXCLUSIVITE_NOE()
{
  if (const unsigned retires = Correction_EXCLUSIVITE_NOE())
    sortieZoneCL("EXCLUSIVITE_NOE : correction de " + std::to_string(retires) + " noeuds ds la ZoneCL : " +
                 nom_ZoneCL);
}

void ZoneCL::Libere_Complementaires()
{
  // Ends a series of zones that has no complementary zone to do it. Without this call the claims
  // would carry over to the next series and the table sizes would still be those of the old mesh.
  libereTableZoneCL(tableElementsZoneCL());
  libereTableZoneCL(tableNoeudsZoneCL());
}

// These return the live tables, not copies: the contents change with each zone computed and are
// empty once the claims are released.
const std::vector<unsigned>& ZoneCL::Get_Complementaire_elmt() { return tableElementsZoneCL(); }
const std::vector<unsigned>& ZoneCL::Get_Complementaire_noe() { return tableNoeudsZoneCL(); }

// ---------------------------------------------------------------- measures

double ZoneCL::Calcul_volume() const
{
  // A missing mesh or an empty zone is reported and gives 0, so a caller cannot tell either case
  // from a true zero by the value alone.
  if (!maillage) {
    erreurZoneCL("ZoneCL :: Calcul_volume, Pas de calcul du volume de la ZoneCL " + nom_ZoneCL +
                 " : le maillage n'existe pas");
    return 0.0;
  }
  if (tab_elmt_zone.empty()) {
    erreurZoneCL("ZoneCL :: Calcul_volume, Pas de calcul du volume de la ZoneCL " + nom_ZoneCL + " : la zone est vide");
    return 0.0;
  }
  const unsigned Ev = static_cast<unsigned>(maillage->donneNbElementsVolumiques());
  std::unique_ptr<Simplex> simplex;
  double somme = 0.0;
  for (unsigned e : tab_elmt_zone) {
    // Boundary faces in the list are skipped, so lengths or areas are never added to a volume.
    if (e >= Ev) continue;
    Simplex* s = maillage->donneSimplex(static_cast<int>(e), simplex.get());
    if (!simplex) simplex.reset(s);
    somme += simplex->calculMesure(nullptr);
  }
  return somme;
}

double ZoneCL::Calcul_surface() const
{
  if (!maillage) {
    erreurZoneCL("ZoneCL :: Calcul_surface, Pas de calcul de la surface de la ZoneCL " + nom_ZoneCL +
                 " : le maillage n'existe pas");
    return 0.0;
  }
  if (tab_elmt_zone.empty()) {
    erreurZoneCL("ZoneCL :: Calcul_surface, Pas de calcul de la surface de la ZoneCL " + nom_ZoneCL +
                 " : la zone est vide");
    return 0.0;
  }
  const unsigned Ev = static_cast<unsigned>(maillage->donneNbElementsVolumiques());
  const unsigned E = static_cast<unsigned>(maillage->donneNbElements());
  std::unique_ptr<Simplex> simplex;
  double somme = 0.0;
  for (unsigned e : tab_elmt_zone) {
    // Besides leaving out volume elements, this protects the unsigned subtraction below, which
    // would wrap round to a huge number for a row under Ev.
    if (e < Ev || e >= E) continue;
    // Faces are numbered from 0 in this call, so with Ev = 1000 row 1000 is face 0.
    Simplex* s = maillage->donneSimplexFrontiere(static_cast<int>(e - Ev), simplex.get());
    if (!simplex) simplex.reset(s);
    somme += simplex->calculMesure(nullptr);
  }
  return somme;
}

double ZoneCL::Calcul_mesure_selection() const
{
  // Calcul_surface repeats the two checks, prints the message and returns 0, so the reporting is
  // not written twice.
  if (!maillage || tab_elmt_zone.empty()) return Calcul_surface();
  const unsigned Ev = static_cast<unsigned>(maillage->donneNbElementsVolumiques());
  const unsigned E = static_cast<unsigned>(maillage->donneNbElements());
  // Two work objects are needed because a volume element and a face do not have the same number of
  // nodes; each is reused only for rows of its own kind.
  std::unique_ptr<Simplex> volume, face;
  double somme = 0.0;
  for (unsigned e : tab_elmt_zone) {
    if (e < Ev) {
      Simplex* s = maillage->donneSimplex(static_cast<int>(e), volume.get());
      if (!volume) volume.reset(s);
      somme += volume->calculMesure(nullptr);
    } else if (e < E) {
      Simplex* s = maillage->donneSimplexFrontiere(static_cast<int>(e - Ev), face.get());
      if (!face) face.reset(s);
      somme += face->calculMesure(nullptr);
    }
  }
  return somme;
}

// ---------------------------------------------------------------- conditions

void ZoneCL::Compute_tab_CL()
{
  tab_CL.clear();
  const std::string prefixe = "ZoneCL :: Compute_tab_CL, ";
  // Only ELEMENTS selects the element list; any other value falls back to the nodes.
  const std::vector<unsigned>& liste = typeEntite == ELEMENTS ? tab_elmt_zone : tab_noe_zone;
  if (liste.empty()) {
    erreurZoneCL(prefixe + "La ZoneCL : " + nom_ZoneCL + " est vide, pas de calcul de CL");
    return;
  }
  if (typeGenCL.empty()) {
    erreurZoneCL(prefixe + "Le typeGenCL associe a la ZoneCL : " + nom_ZoneCL + " est vide, pas de calcul de CL");
    return;
  }
  if (!le_GenCL) {
    erreurZoneCL(prefixe + "Le le_GenCL est vide, pas de calcul de CL");
    return;
  }
  if (!maillage) {
    erreurZoneCL(prefixe + "Le maillage n'existe pas, pas de calcul de CL");
    return;
  }
  // This generator looks its value up by entity number, the others from a position. The choice
  // holds for the whole list, so it is made once before the loop.
  const bool parEntite = typeGenCL == GenCLvitesseChamp::nomType;
  const unsigned N = static_cast<unsigned>(maillage->donneNbNoeuds());
  const unsigned dimension = static_cast<unsigned>(maillage->donneDimension());
  // One slot per entity, in the order of the list: condition j belongs to liste[j]. That pairing
  // is the only link between the two, so neither may be reordered alone.
  tab_CL.resize(liste.size());
  for (std::size_t j = 0; j < liste.size(); ++j) {
    const unsigned n = liste[j];
    // Nodes are given to the generator by their coordinates, after a check of 1 to N that protects
    // the lookup; a number outside gives a null condition. Elements have no single point, so the
    // generator gets a null position and dimension 0 and receives the same input for each of them.
    ConditionLimite* condition = nullptr;
    if (parEntite)
      condition = le_GenCL->calculeCLEntite(nullptr, n, "numero_entite");
    else if (typeEntite == NOEUDS)
      condition = n >= 1 && n <= N ? le_GenCL->calculeCL(maillage->donneX(static_cast<int>(n)), dimension) : nullptr;
    else
      condition = le_GenCL->calculeCL(nullptr, 0);
    // The slot takes ownership, so the generator has to return a separate object for each entity,
    // or null.
    tab_CL[j].reset(condition);
  }
}

void ZoneCL::Summary() const
{
  std::cout << std::endl;
  std::cout << "ZoneCL : " << nom_ZoneCL << std::endl;
  std::cout << "Type de la zone : " << typeZone << std::endl;
  // A measure of 0 is not printed, since it also stands for a zone that was never measured; the
  // time step below is treated the same way.
  if (surface != 0.0) std::cout << (FRONTIERE ? "surface : " : "volume : ") << surface << std::endl;
  if (pas_de_temps != 0.0) std::cout << "pas_de_temps : " << pas_de_temps << std::endl;
  std::cout << "Type de priorite de la zone : " << nomPrioriteZoneCL(type_priorite) << std::endl;
  std::cout << "typeEntite : " << (typeEntite == NOEUDS ? "NOEUDS" : typeEntite == ELEMENTS ? "ELEMENTS" : "?????")
            << std::endl;
  std::cout << "Nbre de noeuds dans la zone : " << tab_noe_zone.size() << std::endl;
  std::cout << "Nbre d'elements dans la zone : " << tab_elmt_zone.size() << std::endl;
  std::cout << "Type de generateur de CL : " << typeGenCL << std::endl;
  if (ExportFncar) {
    std::cout << "ExportFncar : " << nom_domaine << std::endl;
    // The threshold is shown only when it differs from its default of 1.
    if (seuil_remplissage_elmt != 1.0)
      std::cout << "seuil_remplissage_elmt : " << seuil_remplissage_elmt << std::endl;
  }
  std::cout << std::endl;
}
