/*
 * Answers whether a numbered node or element belongs to a zone by comparing one value of a
 * sequential field with a threshold. Lire_MDF stores the field's name and the threshold, but the
 * field itself comes through setChamp, and Contiens_tu answers false until then. The entity code
 * of the field decides both the numbering and the direction of the comparison.
 */
#include "geometrie/zones/ZoneIssueDeChamp.h"

#include "champs/sequentiel/Champ.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"

#include <iostream>

const std::string ZoneIssueDeChamp::nomClasse = "ZoneIssueDeChamp";
const char* const ZoneIssueDeChamp::messageEgalite =
    "NUVbool ZoneIssueDeChamp :: operator== ( const ZoneIssueDeChamp & autre_ZoneIssueDeChamp ) const, a faire";

void ZoneIssueDeChamp::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  // Without a name the reading stops here, so seuil keeps the value it had.
  if (!bloc->existeCle("nom_Champ")) {
    nom_Champ.clear();
    afficheLigne("Le cle nom_Champ n'est pas detectee dans le bloc ZoneIssueDeChamp");
    return;
  }
  bloc->lireCleFormatee(nom_Champ, std::string("nom_Champ"));
  if (!lireSiPresente(*bloc, "seuil", seuil)) {
    seuil = 0.0;
    afficheLigne("Le cle seuil n'est pas detectee dans le bloc ZoneIssueDeChamp");
  }
}

bool ZoneIssueDeChamp::Contiens_tu(const double*, unsigned n) const
{
  if (!le_Champ) return false;
  const int entite = le_Champ->getEntite();
  if (entite != 0 && entite != 1) {
    afficheLigne("ZoneIssueDeChamp :: Contiens_tu, l'Entite " + std::to_string(entite) + " n'est pas traitee");
    return false;
  }
  // The first component of entity n; the array holds every entity from 0
  // (row 0 of a node field belongs to no node).
  const long long position = static_cast<long long>(n) * le_Champ->getNbComposantes();
  // The array and the component count are tested before getValeur reads anything. With one
  // component, entity 4 reads position 4, which needs at least five values.
  if (!le_Champ->getTableauValeurs() || le_Champ->getNbComposantes() < 1 || position >= le_Champ->getNbValeurs()) {
    afficheLigne("ZoneIssueDeChamp :: Contiens_tu, l'entite " + std::to_string(n) + " n'est pas dans le champ " +
                 le_Champ->getNom());
    return false;
  }
  const double v = le_Champ->getValeur(position);
  // Equality counts as inside both ways. With seuil 0.5, a value of 0.3 puts a node inside and an
  // element outside.
  return entite == 0 ? v <= seuil : v >= seuil;
}

void ZoneIssueDeChamp::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "nom_Champ : " << nom_Champ << std::endl;
  if (le_Champ)
    flux << "le_Champ : " << le_Champ->getNom() << " / " << le_Champ->getType() << std::endl;
  else
    flux << "le_Champ : NULL" << std::endl;
  flux << "seuil : " << seuil << std::endl;
}
