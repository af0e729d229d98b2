// The characteristic function of a boundary-condition zone: one value per
// mesh row (a "P0_Scalaire" field), the fraction of the element that lies in
// the zone; boundary-face rows stay 0 in every route.
#include "conditions/ZoneCL.h"

#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/ecrans/ecranOld.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneMaillage.h"
#include "geometrie/zones/ZoneOperateur.h"
#include "maillage/Maillage.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

void erreurFncar(const std::string& ligne) { std::cerr << ligne << std::endl; }
void sortieFncar(const std::string& ligne) { std::cout << ligne << std::endl; }

}  // namespace

bool ZoneCL::Fncar_a_actualiser(double pas, double temps) const
{
  if (!ExportFncar || pdt_actualisation == 0.0) return false;
  // The remainder keeps the sign of the time, as the C library's fmod.
  const double reste = std::fmod(temps, pdt_actualisation);
  return reste == 0.0 || reste < pas;
}

bool ZoneCL::Fncar_a_calculer() const { return !la_fncar || Fncar_a_actualiser(pas_de_temps, temps_total); }

void ZoneCL::Cree_la_fncar()
{
  la_fncar.reset();
  const std::string nom = "Fncar_" + (nom_domaine.empty() ? nom_ZoneCL : nom_domaine);
  la_fncar.reset(creeChampVide(maillage, "P0_Scalaire", nom.c_str(), false));
}

// Without its mesh or its geometric zone a route computes nothing: the
// function is dropped, with one error-stream line.
bool ZoneCL::maillageEtZonePresents(const std::string& prefixe)
{
  const char* absent = !maillage ? "le maillage" : !le_Zone ? "le_Zone" : nullptr;
  if (!absent) return true;
  la_fncar.reset();
  erreurFncar(prefixe + "Pas de calcul de la_fncar : " + absent + " n'existe pas");
  return false;
}

void ZoneCL::Compute_la_fncar_from_le_Zone()
{
  const std::string prefixe = "ZoneCL :: Compute_la_fncar_from_le_Zone, ";
  if (!maillageEtZonePresents(prefixe)) return;
  if (!Fncar_a_calculer()) return;
  sortieFncar("Mise a jour de la_fncar via le_Zone.");
  Cree_la_fncar();
  if (!la_fncar || !la_fncar->getTableauValeurs()) return;

  // One inside test per node, then the fraction of each volume element's
  // nodes that are inside.
  const int N = maillage->donneNbNoeuds();
  const unsigned dimension = static_cast<unsigned>(maillage->donneDimension());
  std::vector<char> interieur(static_cast<std::size_t>(N) + 1, 0);
  for (int n = 1; n <= N; ++n) interieur[n] = le_Zone->Contiens_tu(maillage->donneX(n), dimension) ? 1 : 0;
  const int Ev = std::min(maillage->donneNbElementsVolumiques(), la_fncar->getNbEntites());
  const int P = maillage->donneNbColonnes();
  double* valeurs = la_fncar->getTableauValeurs();
  for (int e = 0; e < Ev; ++e) {
    const int* ligne = maillage->donneT(e);
    int compte = 0;
    for (int k = 0; k < P; ++k)
      if (ligne[k] >= 1 && ligne[k] <= N && interieur[ligne[k]]) ++compte;
    valeurs[e] = static_cast<double>(compte) / static_cast<double>(P);
  }
}

void ZoneCL::Compute_la_fncar_from_ecran(ManagerDeFichier* sous)
{
  const std::string prefixe = "ZoneCL :: Compute_la_fncar_from_ecran, ";
  if (!sous) {
    la_fncar.reset();
    erreurFncar(prefixe + "Le ManagerDeFichier associe a la Zone : " + typeZone + " est vide");
    return;
  }
  if (!maillageEtZonePresents(prefixe)) return;
  const auto* zone = dynamic_cast<const ZoneMaillage*>(le_Zone.get());
  if (typeZone != ZoneMaillage::nomClasse || !zone) {
    la_fncar.reset();
    erreurFncar(prefixe + "Pas de calcul de la_fncar : le_Zone n'est pas un ZoneMaillage");
    return;
  }
  if (!Fncar_a_calculer()) return;
  sortieFncar("Mise a jour de la_fncar via ecran.");
  la_fncar.reset();
  // Without an object mesh the function stays absent.
  const Maillage* objetZone = zone->donneMaillage();
  if (!objetZone) return;
  // The screen stops the run on a drawing without resolution, on an object
  // of other elements than its background, on a background it cannot be
  // laid on or on a grid too large: here the function stays absent instead.
  const unsigned resolution = zone->donneResolution();
  if (resolution == 0) {
    erreurFncar(prefixe + "Pas de calcul de la_fncar : la resolution de la ZoneMaillage est nulle");
    return;
  }
  if (objetZone->donneDimension() != maillage->donneDimension() ||
      objetZone->donneNbSommets() != maillage->donneNbSommets()) {
    erreurFncar(prefixe + "Pas de calcul de la_fncar : le maillage de la ZoneMaillage n'a pas les elements du "
                "maillage de la ZoneCL");
    return;
  }
  if (!ecranOld::dessinableSur(*maillage)) {
    erreurFncar(prefixe + "Pas de calcul de la_fncar : aucun ecran ne se pose sur le maillage de la ZoneCL (boite "
                "de taille nulle ou elements inconnus)");
    return;
  }
  // The zone holds its mesh relative to its attachment point; the screen
  // draws it where it stands in the computation.
  auto objet = std::make_unique<ModifMaillage>();
  objet->recopie(*objetZone);
  const Vecteur<double>& attache = zone->donnePointAttache();
  if (attache.taille() == static_cast<std::uint32_t>(objet->donneDimension())) objet->translater(attache.element(0));
  Cree_la_fncar();
  if (!la_fncar) return;

  ecranOld ecran(*maillage);
  sortieFncar("Resolution de l'ecran : " + std::to_string(resolution));
  if (!ecran.essaieResolution(resolution, *maillage)) {
    la_fncar.reset();
    erreurFncar(prefixe + "Pas de calcul de la_fncar : un ecran de resolution " + std::to_string(resolution) +
                " ne tient pas en memoire");
    return;
  }
  ecran.setTolerance(zero_num_PLAN);
  ecran.imprimer(*objet, false);
  objet.reset();
  ecran.setFncar(*la_fncar);
}

void ZoneCL::Compute_la_fncar_from_fich()
{
  const std::string prefixe = "ZoneCL :: Compute_la_fncar_from_fich, ";
  if (!maillageEtZonePresents(prefixe)) return;
  if (nom_fich_fncar.empty()) {
    la_fncar.reset();
    erreurFncar(prefixe + "Pas de calcul de la_fncar : nom_fich_fncar n'existe pas");
    return;
  }
  if (!Fncar_a_calculer()) return;
  sortieFncar("Mise a jour de la_fncar via : " + nom_fich_fncar);
  std::ifstream fichier(nom_fich_fncar);
  if (!fichier) {
    erreurFncar(prefixe + "Pas de lecture de la fncar, le fichier : " + nom_fich_fncar + " ne peux pas etre ouvert " +
                "=> Reactualisation de la fncar via le_Zone");
    Compute_la_fncar_from_le_Zone();
    return;
  }
  sortieFncar("Lecture de la_fncar a partir du fichier : " + nom_fich_fncar);
  Cree_la_fncar();
  if (!la_fncar || !la_fncar->getTableauValeurs()) return;

  // At most one value per row of the field: a larger count, or a file that
  // holds fewer values than it announces, is one line; the values not read
  // stay 0.
  // The count is one whole token of decimal digits ("12.0" is no count).
  long long annonce = -1;
  std::string jeton;
  if (fichier >> jeton && !jeton.empty() && jeton.size() < 19 &&
      jeton.find_first_not_of("0123456789") == std::string::npos)
    annonce = std::stoll(jeton);
  if (annonce < 0) {
    erreurFncar(prefixe + "le fichier : " + nom_fich_fncar +
                " ne commence pas par un nombre de valeurs valable => la_fncar reste nulle");
    return;
  }
  const long long lignes = la_fncar->getNbEntites();
  const long long attendus = std::min(annonce, lignes);
  double* valeurs = la_fncar->getTableauValeurs();
  long long lus = 0;
  for (double x = 0.0; lus < attendus && fichier >> x; ++lus) valeurs[lus] = x;
  if (lus < attendus)
    erreurFncar(prefixe + "le fichier : " + nom_fich_fncar + " ne donne que " + std::to_string(lus) + " valeurs sur " +
                std::to_string(annonce) + " annoncees => les autres restent a 0");
  else if (annonce > lignes)
    erreurFncar(prefixe + "le fichier : " + nom_fich_fncar + " annonce " + std::to_string(annonce) +
                " valeurs pour " + std::to_string(lignes) + " elements => seules les " + std::to_string(lignes) +
                " premieres sont lues");
}

void ZoneCL::Conversion_Zone_fncar_2_ELEMENTS()
{
  tab_elmt_zone.clear();
  if (!maillage) {
    erreurFncar("ZoneCL :: Conversion_Zone_fncar_2_ELEMENTS, Pas de calcul de tab_elmt_zone : le maillage n'existe "
                "pas");
    return;
  }
  if (!la_fncar || !la_fncar->getTableauValeurs()) return;
  const int Ev = std::min(maillage->donneNbElementsVolumiques(), la_fncar->getNbEntites());
  const int composantes = std::max(1, la_fncar->getNbComposantes());
  const double* valeurs = la_fncar->getTableauValeurs();
  for (int e = 0; e < Ev; ++e)
    if (valeurs[static_cast<long long>(e) * composantes] >= seuil_remplissage_elmt)
      tab_elmt_zone.push_back(static_cast<unsigned>(e));
  tab_elmt_zone.shrink_to_fit();
  if (EXCLUSIVITE_ELMT) Corrige_EXCLUSIVITE_ELMT(" elments ds la ZoneCL : ");
  surface = Calcul_volume();
}

void ZoneCL::Marque_Liste_fncar()
{
  const auto* liste = dynamic_cast<const ZoneListe*>(le_Zone.get());
  if (!la_fncar || !la_fncar->getTableauValeurs() || !liste) return;
  if (auto* champ = dynamic_cast<ChampDefaut*>(la_fncar.get()))
    champ->initialise(0.0);
  else
    std::fill(la_fncar->getTableauValeurs(), la_fncar->getTableauValeurs() + la_fncar->getNbValeurs(), 0.0);
  // The zone's own numbers, before any claim was withdrawn; a number beyond
  // the field marks nothing.
  const unsigned lignes = static_cast<unsigned>(la_fncar->getNbEntites());
  const long long composantes = std::max(1, la_fncar->getNbComposantes());
  const unsigned* numeros = liste->getListe();
  for (unsigned i = 0; i < liste->getTaille(); ++i)
    if (numeros[i] < lignes) la_fncar->getTableauValeurs()[numeros[i] * composantes] = 1.0;
}
