/*
 * Builds a table with one condition per node or per element from the zones described in a data
 * block. Lire_MDF reads the settings and creates the zones; Compute_CL then fills the table with
 * CLDefault, computes each zone in order, records which zone holds each element and copies the
 * zones' conditions over the defaults. Where zones overlap, the later one wins. The zones and
 * conditions are owned here, while the mesh, partition and fields are borrowed pointers. The mesh
 * must be set before anything is computed.
 */
#include "conditions/CLassembleur.h"

#include "champs/sequentiel/Champ.h"
#include "conditions/CLDefault.h"
#include "conditions/ZoneCL.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace {

const char* const ligne50 = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
const char* const ligne40 = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

void erreurCLassembleur(const std::string& operation, const std::string& texte)
{
  std::cerr << "CLassembleur :: " << operation << ", " << texte << std::endl;
}

// Progress lines of the assembler: the master's.
void sortieMaitre(const std::string& ligne)
{
  if (estProcesseurMaitre()) std::cout << ligne << std::endl;
}

// One word of at most 256 characters; false when the key is missing.
bool motCLassembleur(ManagerDeFichier* bloc, const std::string& cle, std::string& mot)
{
  // Cleared first, so a missing key never leaves the word of an earlier call behind.
  mot.clear();
  if (!bloc || !bloc->existeCle(cle)) return false;
  bloc->lireCleFormatee(mot, cle);
  if (mot.size() > 256) mot.resize(256);
  return true;
}

// Priorities run from 0 to 4, so 3 gives HAUTE; anything else gives question marks instead of
// reading outside the table.
const char* textePriorite(int p)
{
  static const char* const noms[] = {"MINIMALE", "BASSE", "MOYENNE", "HAUTE", "MAXIMALE"};
  return p >= 0 && p <= 4 ? noms[p] : "?????";
}

} // namespace

CLassembleur::CLassembleur() = default;

CLassembleur::CLassembleur(const CLassembleur& autre) { Copier(autre); }

CLassembleur& CLassembleur::operator=(const CLassembleur& autre)
{
  if (this != &autre) Copier(autre);
  return *this;
}

CLassembleur::~CLassembleur() = default;

// Duplicates the zones and conditions but shares the mesh, partition and fields with the source.
// vue_cond_lim stays empty, because its pointers would refer to the source's conditions;
// Compute_CL rebuilds it.
void CLassembleur::Copier(const CLassembleur& autre)
{
  // Reinitialise below would otherwise empty the very object being copied.
  if (this == &autre) return;
  Reinitialise();
  nom_CLassembleur = autre.nom_CLassembleur;
  typeEntite = autre.typeEntite;
  FRONTIERE = autre.FRONTIERE;
  TIME_DEPENDENCE = autre.TIME_DEPENDENCE;
  pas_de_temps = autre.pas_de_temps;
  temps_total = autre.temps_total;
  nomme = autre.nomme;
  maillage = autre.maillage;
  partitionnement = autre.partitionnement;
  tab_Champ = autre.tab_Champ;
  for (const auto& z : autre.tab_ZoneCL) {
    auto copie = std::make_unique<ZoneCL>();
    copie->Copier(*z);
    tab_ZoneCL.push_back(std::move(copie));
  }
  elmt_2_numZoneCL = autre.elmt_2_numZoneCL;
  // Null entries are kept, so that an index still designates the same entity.
  for (const auto& c : autre.cond_lim) cond_lim.emplace_back(c ? c->Copie() : nullptr);
}

// Destroys the zones and conditions and merely forgets the mesh, partition and fields. An array
// obtained earlier from Compute_CL must not be used after this.
void CLassembleur::Reinitialise()
{
  tab_ZoneCL.clear();
  elmt_2_numZoneCL.clear();
  cond_lim.clear();
  vue_cond_lim.clear();
  nom_CLassembleur.clear();
  typeEntite = NOEUDS;
  FRONTIERE = true;
  TIME_DEPENDENCE = false;
  pas_de_temps = 0.0;
  temps_total = 0.0;
  maillage = nullptr;
  partitionnement = nullptr;
  tab_Champ.clear();
  nomme = false;
}

void CLassembleur::Set_nom(const std::string& nom)
{
  nom_CLassembleur = nom;
  nomme = true;
}

void CLassembleur::Ajoute_Champ(Champ* champ)
{
  // Duplicates are detected by address, so two distinct fields with the same name are both kept.
  if (std::find(tab_Champ.begin(), tab_Champ.end(), champ) != tab_Champ.end()) {
    std::cout << "CLassembleur :: Ajoute_Champ, Le Champ : " << (champ ? champ->getNom() : "")
              << " existe deja dans tab_Champ !!! " << std::endl;
    return;
  }
  tab_Champ.push_back(champ);
}

// Reinitialise erases what the caller has set, so the name, mesh, partition and time values are
// saved around it. The fields are not among them: Ajoute_Champ has to be called after this method.
void CLassembleur::Lire_MDF(ManagerDeFichier* bloc)
{
  const std::string nom = nom_CLassembleur;
  Maillage* m = maillage;
  Partitionnement* p = partitionnement;
  const double pas = pas_de_temps, temps = temps_total;
  Reinitialise();
  nom_CLassembleur = nom;
  maillage = m;
  partitionnement = p;
  pas_de_temps = pas;
  temps_total = temps;
  nomme = true;

  sortieMaitre("");
  sortieMaitre(ligne50);
  sortieMaitre("Lecture du CLassembleur : " + nom_CLassembleur);
  sortieMaitre("");
  Lire_typeEntite(bloc);
  Lire_TIME_DEPENDENCE(bloc);
  sortieMaitre("");
  Lire_tab_ZoneCL(bloc);
  sortieMaitre("");
  sortieMaitre(ligne50);
}

// The words are compared exactly, capitals included. A missing or unknown typeEntite gives NOEUDS
// with a message; a missing FRONTIERE silently gives true.
void CLassembleur::Lire_typeEntite(ManagerDeFichier* bloc)
{
  std::string mot;
  typeEntite = NOEUDS;
  if (!motCLassembleur(bloc, "typeEntite", mot)) {
    erreurCLassembleur("Lire_typeEntite", "le typeEntite n'est pas detecte dans le bloc " + nom_CLassembleur);
    std::cerr << "---> par defaut : assemblage aux NOEUDS" << std::endl;
  } else if (mot == "ELEMENTS") {
    typeEntite = ELEMENTS;
  } else if (mot != "NOEUDS") {
    erreurCLassembleur("Lire_typeEntite", "le typeEntite n'est pas reconnu dans le bloc " + nom_CLassembleur);
    std::cerr << "---> par defaut : assemblage aux NOEUDS" << std::endl;
  }
  FRONTIERE = true;
  if (motCLassembleur(bloc, "FRONTIERE", mot)) {
    if (mot == "NO")
      FRONTIERE = false;
    else if (mot != "YES")
      erreurCLassembleur("Lire_typeEntite", "le FRONTIERE n'est pas reconnu dans le bloc " + nom_CLassembleur);
  }
  sortieMaitre(std::string("Assemblage aux : ") + texteEntite());
  sortieMaitre(FRONTIERE ? "FRONTIERE" : "VOLUME");
}

// The dependence is on only for the exact word YES. The time step and total time are not read
// here: they are the values set by the caller.
void CLassembleur::Lire_TIME_DEPENDENCE(ManagerDeFichier* bloc)
{
  std::string mot;
  TIME_DEPENDENCE = false;
  if (motCLassembleur(bloc, "TIME_DEPENDENCE", mot)) {
    if (mot == "YES") {
      TIME_DEPENDENCE = true;
    } else if (mot != "NO") {
      erreurCLassembleur("Lire_TIME_DEPENDENCE",
                         "le TIME_DEPENDENCE n'est pas reconnu dans le bloc " + nom_CLassembleur);
      std::cerr << "---> par defaut : TIME_DEPENDENCE == NUV_FALSE" << std::endl;
    }
  }
  if (TIME_DEPENDENCE) {
    sortieMaitre("pas_de_temps : " + std::to_string(pas_de_temps));
    sortieMaitre("temps_total : " + std::to_string(temps_total));
  }
}

// Zones are numbered from 0 without a gap, and the first missing index ends the reading: with keys
// 0, 1 and 3, only two zones are created.
void CLassembleur::Lire_tab_ZoneCL(ManagerDeFichier* bloc)
{
  tab_ZoneCL.clear();
  for (int n = 0; bloc && bloc->existeCle("ZoneCL[%d]", n); ++n) {
    std::string nomZone;
    motCLassembleur(bloc, "ZoneCL[" + std::to_string(n) + "]", nomZone);
    // The zone is added before its block is looked up, so tab_ZoneCL[n] still corresponds to
    // ZoneCL[n] when the block is missing.
    tab_ZoneCL.push_back(std::make_unique<ZoneCL>());
    ZoneCL& zone = *tab_ZoneCL.back();
    sortieMaitre(ligne40);
    sortieMaitre("Lecture de la ZoneCL[" + std::to_string(n) + "] : " + nomZone);
    if (!nomZone.empty() && bloc->existeCle(nomZone)) {
      zone.Set_nom(nomZone);
      zone.Set_maillage(maillage);
      zone.Set_pas_de_temps(pas_de_temps);
      zone.Set_temps_total(temps_total);
      // The sub-block manager is owned here and lives just for the reading of this zone.
      std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(nomZone));
      zone.Lire_MDF(sous.get());
      sous.reset();
      sortieMaitre("nom_ZoneCL : " + zone.Get_nom());
      sortieMaitre(zone.Get_FRONTIERE() ? "Frontiere" : "Volume");
      sortieMaitre("typeZone : " + zone.Get_typeZone());
      sortieMaitre("typeGenCL : " + zone.Get_typeGenCL());
      sortieMaitre(std::string("type_priorite : ") + textePriorite(zone.Get_type_priorite()));
    } else {
      erreurCLassembleur("Lire_tab_ZoneCL", "La ZoneCL[" + std::to_string(n) + "] : " + nomZone +
                                                " n'est pas detecte dans le bloc " + nom_CLassembleur);
    }
  }
  if (tab_ZoneCL.empty()) erreurCLassembleur("Lire_tab_ZoneCL", "Aucune ZoneCL n'est detectee !!!");
}

// The three steps depend on this order: the last one copies conditions that the zones must have
// computed, onto defaults that must already exist. The returned array and its conditions remain
// owned by the assembler and are valid until the table is rebuilt or reset. An empty table gives
// nullptr.
ConditionLimite** CLassembleur::Compute_CL(ManagerDeFichier* bloc)
{
  Compute_ZoneCL(bloc);
  Update_elmt_2_numZoneCL();
  Update_cond_lim();
  vue_cond_lim.clear();
  for (const auto& c : cond_lim) vue_cond_lim.push_back(c.get());
  return vue_cond_lim.empty() ? nullptr : vue_cond_lim.data();
}

void CLassembleur::Compute_CLDefault()
{
  cond_lim.clear();
  if (!maillage) {
    erreurCLassembleur("Compute_CLDefault", "le maillage n'existe pas");
    return;
  }
  // Node numbers start at 1, so the table has one more entry than there are nodes and is indexed
  // by the number itself: 4 nodes give entries 0 to 4. Elements are numbered from 0 and need no
  // extra entry.
  const long long n = typeEntite == NOEUDS ? static_cast<long long>(maillage->donneNbNoeuds()) + 1
                                           : static_cast<long long>(maillage->donneNbElements());
  cond_lim.reserve(static_cast<std::size_t>(std::max(0LL, n)));
  for (long long i = 0; i < n; ++i) cond_lim.emplace_back(new CLDefault());
}

// Runs the zones in their reading order, which matters because a zone may need the characteristic
// functions of those before it. A zone whose block is not found is reported and skipped, and the
// others still run.
void CLassembleur::Compute_ZoneCL(ManagerDeFichier* bloc)
{
  // Done before any check on the zones, so that with a mesh every entity has a condition even if
  // no zone can be computed.
  Compute_CLDefault();
  if (!maillage) {
    erreurCLassembleur("Compute_ZoneCL", "le mesh n'existe pas !!!");
    return;
  }
  if (tab_ZoneCL.empty()) {
    erreurCLassembleur("Compute_ZoneCL", "Aucune ZoneCL n'est detectee !!!");
    return;
  }
  for (unsigned i = 0; i < tab_ZoneCL.size(); ++i) {
    ZoneCL& zone = *tab_ZoneCL[i];
    sortieMaitre("");
    sortieMaitre(ligne50);
    if (i == 0) {
      sortieMaitre("Calcul des CL du CLassembleur : " + nom_CLassembleur);
      sortieMaitre("");
      sortieMaitre(std::string("Assemblage aux ") + texteEntite());
      sortieMaitre(FRONTIERE ? "FRONTIERE" : "VOLUME");
      sortieMaitre(ligne50);
    }
    sortieMaitre("Calcul de la ZoneCL[" + std::to_string(i) + "] : " + zone.Get_nom());
    if (!bloc || zone.Get_nom().empty() || !bloc->existeCle(zone.Get_nom())) {
      erreurCLassembleur("Compute_ZoneCL", "La ZoneCL[" + std::to_string(i) + "] : " + zone.Get_nom() +
                                               " n'est pas detecte dans le bloc " + nom_CLassembleur);
      continue;
    }
    std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(zone.Get_nom()));
    // Handed over again because the mesh, time values and fields may have been set or changed
    // since the zone was read.
    zone.Set_maillage(maillage);
    zone.Set_partitionnement(partitionnement);
    zone.Set_pas_de_temps(pas_de_temps);
    zone.Set_temps_total(temps_total);
    zone.Set_tab_Champ(tab_Champ);
    // Has to come after the Compute of the preceding zones, whose functions it reads, and before
    // this zone's own Compute, which follows with the result in place.
    Compute_fncar_complementaire(i);
    zone.Compute(sous.get());
    if (i + 1 == tab_ZoneCL.size()) {
      sortieMaitre("");
      sortieMaitre(ligne50);
    }
  }
  // The claim tables serve one assembly only.
  ZoneCL::Libere_Complementaires();
}

// Gives zone i a characteristic function equal to one minus the sum of those of the earlier zones
// lying in the domain it names as its complement. Nothing happens unless the zone exports its
// function and both domain names are set, or when no earlier zone matches.
void CLassembleur::Compute_fncar_complementaire(unsigned i)
{
  ZoneCL& zone = *tab_ZoneCL[i];
  if (!zone.Get_ExportFncar() || zone.Get_complementaire_domaine().empty() || zone.donneNomDom().empty()) return;
  std::vector<const ZoneCL*> collectees;
  for (unsigned k = 0; k < i; ++k) {
    const ZoneCL& z = *tab_ZoneCL[k];
    if (z.donneNomDom().empty() || z.donneNomDom() != zone.Get_complementaire_domaine()) continue;
    // A zone without characteristic function is reported and left out.
    if (!z.Get_la_fncar() || !z.Get_la_fncar()->getTableauValeurs()) {
      erreurCLassembleur("Compute_ZoneCL", "la fncar associe au ZoneCL : " + z.Get_nom() + " n'est pas valide");
      continue;
    }
    collectees.push_back(&z);
  }
  if (collectees.empty()) return;
  const std::string nom = "Fncar_" + zone.donneNomDom();
  // The new field takes the type of the first collected function; the others may differ, hence the
  // separate stride and bound used for each of them below.
  Champ* complement = creeChampVide(maillage, collectees.front()->Get_la_fncar()->getType(), nom.c_str(), false);
  if (!complement || !complement->getTableauValeurs()) {
    // The field may exist without values, so it is released here; deleting a null pointer has no
    // effect.
    delete complement;
    return;
  }
  // The smaller count keeps the writes inside the field when it holds fewer entries than the mesh
  // has volume elements.
  const int Ev = std::min(maillage->donneNbElementsVolumiques(), complement->getNbEntites());
  const int pas = std::max(1, complement->getNbComposantes());
  double* valeurs = complement->getTableauValeurs();
  for (int e = 0; e < Ev; ++e) {
    double s = 0.0;
    for (const ZoneCL* z : collectees) {
      const Champ* f = z->Get_la_fncar();
      // Read only where the collected function holds the element.
      if (e < f->getNbEntites()) s += f->getTableauValeurs()[static_cast<long long>(e) * std::max(1, f->getNbComposantes())];
    }
    // The sum is capped at 1 so that overlapping zones cannot give a negative value: 0.3 + 0.5
    // leaves 0.2, while 0.7 + 0.6 leaves 0. Only the first component of each element is written.
    valeurs[static_cast<long long>(e) * pas] = 1.0 - std::min(s, 1.0);
  }
  // From here on the pointer is left to the zone and is not freed by this method.
  zone.Set_la_fncar(complement);
}

// Records for each mesh row the index of the zone that holds it, or HORS_ZONE. Without zones or a
// mesh the previous table is kept; with a mesh that has no row it becomes empty.
void CLassembleur::Update_elmt_2_numZoneCL()
{
  if (tab_ZoneCL.empty()) {
    std::cerr << "CLassembleur:: Update_elmt_2_numZoneCL, pas de tab_ZoneCL" << std::endl;
    return;
  }
  if (!maillage) {
    std::cerr << "CLassembleur:: Update_elmt_2_numZoneCL, pas de maillage" << std::endl;
    return;
  }
  elmt_2_numZoneCL.clear();
  std::cerr << "CLassembleur, Mise a jour de elmt_2_num_ZoneCL" << std::endl;
  // Volume elements plus boundary faces: every row of the mesh.
  const int lignes = maillage->donneNbElements();
  if (lignes <= 0) {
    std::cerr << "CLassembleur:: Update_elmt_2_numZoneCL, pas de mise a jour de elmt_2_numZoneCL" << std::endl;
    return;
  }
  elmt_2_numZoneCL.assign(static_cast<std::size_t>(lignes), HORS_ZONE);
  const int P = maillage->donneNbSommets();
  for (unsigned i = 0; i < tab_ZoneCL.size(); ++i) {
    const ZoneCL& zone = *tab_ZoneCL[i];
    for (unsigned e : zone.Get_tab_elmt_zone()) {
      // Element numbers outside the mesh are ignored silently.
      if (e >= elmt_2_numZoneCL.size()) continue;
      const unsigned avant = elmt_2_numZoneCL[e];
      // An element listed twice is reported with its nodes and coordinates, then given to the
      // later zone: listed by zones 0 and 2, it ends with 2.
      if (avant != HORS_ZONE) {
        std::cerr << "Attention !!!!! ( " << zone.Get_nom() << " ) : l'element : " << e
                  << " est deja dans la ZoneCL : " << tab_ZoneCL[avant]->Get_nom() << std::endl;
        const int* ligne = maillage->donneT(static_cast<int>(e));
        for (int s = 0; s < P; ++s) {
          const int n = ligne[s];
          std::cerr << "---> noeud : " << n << " : " << std::endl;
          // Coordinates are looked up only for node numbers from 1 to the node count.
          if (n < 1 || n > maillage->donneNbNoeuds()) continue;
          std::cerr << "---> ";
          const double* x = maillage->donneX(n);
          for (int d = 0; d < maillage->donneDimension(); ++d) std::cerr << (d ? " " : "") << x[d];
          std::cerr << std::endl;
        }
      }
      elmt_2_numZoneCL[e] = i;
    }
  }
}

// Copies the conditions of each zone into the table, one zone after the other. The list of
// entities and the list of conditions are parallel: conditions[j] belongs to entity liste[j].
void CLassembleur::Update_cond_lim()
{
  if (tab_ZoneCL.empty()) {
    erreurCLassembleur("Update_cond_lim", "il n'y a pas de ZoneCL => pas de mise a jour");
    return;
  }
  if (cond_lim.empty()) {
    erreurCLassembleur("Update_cond_lim", "il n'y a pas de cond_lim => pas de mise a jour");
    return;
  }
  std::cerr << "CLassembleur, Debut d'assemblage des Conditions aux Limites" << std::endl;
  std::cerr << "CLassembleur, Assemblage aux " << texteEntite() << std::endl;
  const unsigned nb = static_cast<unsigned>(cond_lim.size());
  for (const auto& z : tab_ZoneCL) {
    const std::vector<unsigned>& liste = typeEntite == NOEUDS ? z->Get_tab_noe_zone() : z->Get_tab_elmt_zone();
    const auto& conditions = z->Get_tab_CL();
    if (conditions.empty()) continue;
    // A zone of the other entity kind has lists of another length: the
    // shorter one bounds the walk.
    const std::size_t n = std::min(liste.size(), conditions.size());
    for (std::size_t j = 0; j < n; ++j) {
      const unsigned a = liste[j];
      const ConditionLimite* c = conditions[j].get();
      // An entity number beyond the table is reported and skipped; the rest of the zone is still
      // treated.
      if (a >= nb) {
        erreurCLassembleur("Update_cond_lim", "entite_courant : " + std::to_string(a) + " n'est pas valide");
        continue;
      }
      // No condition from the generator: the entity keeps what it has.
      if (!c) continue;
      if (cond_lim[a]) {
        // A default never replaces anything. If zone 0 gives node 5 a CLDirichlet and zone 1 a
        // CLDefault, the CLDirichlet stays; any other type from zone 1 would replace it, with a
        // warning.
        if (std::string(c->getType()) == "CLDefault") continue;
        if (std::string(cond_lim[a]->getType()) != "CLDefault")
          std::cout << "Attention, on ecrase la " << cond_lim[a]->getType() << " du " << texteEntite() << " : " << a
                    << " par une " << c->getType() << " de la ZoneCL : " << z->Get_nom() << std::endl;
      }
      // The zone keeps its own condition, so the table takes a copy; reset destroys the one it
      // held before.
      cond_lim[a].reset(c->Copie());
    }
  }
  std::cerr << "CLassembleur, Fin d'assemblage des Conditions aux Limites" << std::endl;
}
