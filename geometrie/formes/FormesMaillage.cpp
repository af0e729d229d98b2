/*
 * Answers inside and distance queries from a point locator over the shape's own mesh. The base
 * constructor reads the block, makes the partition and, unless the build is deferred, the locator
 * through construit; distanceSignee then asks that locator for the nearest face and estDedans
 * compares the result with the tolerance. The pointer to the locator is valid only while the
 * partition's copy of the mesh lives. The Bis variant adds a list of flag arrays, shared with the
 * locator by address and refreshed from the slots.
 */
#include "geometrie/formes/FormesMaillage.h"

#include "donnees/LectureCles.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

FormeMaillage::FormeMaillage(Exemplaire e, const char* nom) : FormeNewDefaut(e, nom), nomClasse(nom)
{
  if (modeVerbeux) std::printf("%s\n", nom);
}

FormeMaillage::~FormeMaillage()
{
  // This body runs before the member partition is destroyed, so the copy of the mesh still exists
  // when its locator is released.
  if (partition && partition->donneMaillageInitial()) partition->donneMaillageInitial()->detruitLocalisation();
}

// The class name comes in as an argument because nomType() is virtual: during this constructor a
// call would not reach the derived class's version.
FormeMaillage::FormeMaillage(ManagerDeFichier* bloc, const char* type, const char* nomGeometre, bool bis)
    : FormeNewDefaut(bloc), nomClasse(type)
{
  // Every process reads the same block: all stop here together.
  const bool maitre = estProcesseurMaitre();
  // Without a "Data" block the shape keeps neither partition nor locator, and a later distance
  // query ends the run.
  if (!bloc->existeCle(std::string("Data"))) return;
  std::unique_ptr<ManagerDeFichier> d(bloc->creeManagerCle(std::string("Data")));
  if (!d->existeCle(std::string("Localisation")))
    ErreurFatalePartagee(maitre, "Attention : la cle Localisation n'existe pas dans %s !\n", nomGeometre);
  lireSiPresente(*d, "Localisation.Methode", methodeLocalisation);
  lireSiPresente(*d, "Localisation.Brique", briqueLocalisation);
  lireSiPresente(*d, "Localisation.TailleMax", tailleMax);
  if (maitre)
    std::printf("Localisation %s sur %s avec une taille maximale de %d\n", methodeLocalisation.c_str(),
                briqueLocalisation.c_str(), tailleMax);
  if (!d->existeCle(std::string("M"))) {
    if (maitre) std::printf("Attention : la cle M  n'existe pas dans %s !\n", nomGeometre);
    return;
  }
  lireSiPresente(*d, "Localisation.Boucle", region);
  // Stays 0 when bis is false, so such a shape builds its locator at once.
  int differe = 0;
  if (bis) lireSiPresente(*d, "Localisation.Flag", differe);
  partition = std::make_unique<Partitionnement>(*d, 1);
  if (!partition->donneMaillage() || !partition->donneMaillageInitial())
    ErreurFatalePartagee(maitre, "Erreur : %s : le maillage de la cle M ne se lit pas\n", nomClasse);
  if (differe == 0) construit(nullptr);
  if (bis && lireSiPresente(*d, "Data.Dilatation", dilatation)) partition->donneMaillage()->multiplieCoordonnees(dilatation);
}

void FormeMaillage::construit(const lot::ChampsExclusion* drapeaux)
{
  if (!partition || !partition->donneMaillageInitial()) return;
  KvPartitionnement::MaillageT& copie = *partition->donneMaillageInitial();
  // An empty list counts as no list. The locator is then built without knowing of it, and flags
  // given later take effect only after another build.
  if (drapeaux && !drapeaux->empty())
    copie.creeLocalisationParNoms(methodeLocalisation, briqueLocalisation, region, tailleMax, 0.001, drapeaux, 1);
  else
    copie.creeLocalisation(methodeLocalisation, briqueLocalisation, region, tailleMax, 0.001);
  localisation = copie.donneLocalisation();
  // The same data everywhere: every process meets this together.
  if (!localisation)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la methode \"%s\" sur l'objet \"%s\" ne donne pas de localisation\n", nomClasse,
                         methodeLocalisation.c_str(), briqueLocalisation.c_str());
}

double FormeMaillage::distanceSignee(const double* point)
{
  if (!localisation)
    ErreurFataleRequete("Erreur : %s : forme sans localisation (pas de maillage, ou localisation differee pas encore "
                        "construite)\n",
                        nomType());
  double cosinus = 0.0, distance = 0.0;
  localisation->PlusProche(point, &cosinus, &distance);
  return distance;
}

// A positive tolerance widens the shape: with 0.01, a point at distance -0.005 is inside. The call
// is virtual, so for FormeNewMaillageBis the flag arrays are refreshed before this test too. A NaN
// distance compares false.
bool FormeMaillage::estDedans(const double* point, double tolerance) { return distanceSignee(point) >= -tolerance; }

FormeNewMaillageBis::FormeNewMaillageBis(Exemplaire e) : FormeMaillage(e, type) {}

FormeNewMaillageBis::FormeNewMaillageBis(ManagerDeFichier* bloc) : FormeMaillage(bloc, type, "GeometreMaillageBis", true) {}

void FormeNewMaillageBis::fixeDrapeaux(std::vector<Champ_Par**> slots)
{
  slotsDrapeaux = std::move(slots);
  // Sized like the slots, so that relisDrapeaux can index both lists with the same k. The locator
  // is not rebuilt here.
  drapeaux.assign(slotsDrapeaux.size(), {});
  relisDrapeaux();
}

void FormeNewMaillageBis::relisDrapeaux()
{
  // Each slot is followed down to the field at every call, so a field replaced since the last one
  // is found at its new address.
  for (std::size_t k = 0; k < slotsDrapeaux.size(); ++k) {
    // A missing field gives no array: the search refuses it by name.
    const Champ_Par* champ = slotsDrapeaux[k] ? *slotsDrapeaux[k] : nullptr;
    const double* valeurs = champ ? champ->getValeurs() : nullptr;
    drapeaux[k] = {valeurs, valeurs ? champ->getNbTotal() : 0};
  }
}

void FormeNewMaillageBis::construitLocalisation()
{
  relisDrapeaux();
  // The address of the member is handed over, not that of a temporary, because the locator goes on
  // using the list in later searches.
  construit(&drapeaux);
}

double FormeNewMaillageBis::distanceSignee(const double* point)
{
  relisDrapeaux();
  return FormeMaillage::distanceSignee(point);
}

FormeNewModeleMaillage::FormeNewModeleMaillage(Exemplaire e) : FormeMaillage(e, type) {}

FormeNewModeleMaillage::FormeNewModeleMaillage(ManagerDeFichier* bloc)
    : FormeMaillage(bloc, type, "GeometreModeleMaillage", false)
{
}

void enregistreFormeNewMaillageBis()
{
  // A function-local static is built on the first call only, so repeated calls make no second
  // prototype, and it lives until the program ends.
  static FormeNewMaillageBis prototype(exemplaire);
}

void enregistreFormeNewModeleMaillage()
{
  static FormeNewModeleMaillage prototype(exemplaire);
}
