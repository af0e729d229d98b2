/*
 * Builds Dirichlet conditions whose flags and imposed values are read, entity by entity, from two
 * dependent fields. Construction reads the component count d and checks the data block,
 * MiseEnRelation then finds the two field slots, and each Resoudre checks both fields before it
 * overwrites entries of the condition field. The first dependence supplies the flags and the
 * second the values, so their order in the data matters. The support, nodes or elements, decides
 * which entities are visited and which kind of condition is created.
 */
#include <petscsys.h>

#include "conditions/ModeleCLSurChamps.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/CLDirichlet.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <vector>

using KvPartitionnement::MaillageT;

ModeleCLSurChamps::ModeleCLSurChamps(Exemplaire e) : ModeleConditionsLimites(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleCLSurChamps::ModeleCLSurChamps(ManagerDeFichier* bloc_) : ModeleConditionsLimites(bloc_)
{
  if (!bloc->existeCle("Data.Dimension"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : CL sans mot-clef Dimension\n");
  bloc->lireCleFormatee(d, "Data.Dimension");
  // d later sizes the work arrays (d + 1) and bounds the component loops, so a negative count has
  // to stop here; 0 is accepted.
  if (d < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurChamps %s : Dimension %d negative\n", nom.c_str(),
                         d);
  if (!bloc->existeCle("Data.ChampsParametres"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : La cle ChampsParametres n'exite pas\n");
  std::istream* flux = bloc->ouvreFluxCle("Data.ChampsParametres");
  *flux >> nomsParametres[0] >> nomsParametres[1];
  // The stream is not bounded by the value: a word read past it belongs to
  // another key.
  const bool lu = static_cast<bool>(*flux);
  // The read state is saved before this call because flux is not used once it has been handed
  // back.
  const int depassement = bloc->fermeFlux("Data.ChampsParametres", flux);
  if (!lu || depassement > 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurChamps %s : la cle ChampsParametres ne donne pas "
                         "deux noms\n", nom.c_str());
}

int ModeleCLSurChamps::drapeau(double valeur)
{
  if (std::isnan(valeur)) return 0;
  if (valeur >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (valeur <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(valeur);
}

void ModeleCLSurChamps::MiseEnRelation()
{
  ModeleConditionsLimites::MiseEnRelation();
  // Emptied first so that a repeated call does not add to the earlier slots and fail the count of
  // two.
  champs.clear();
  // Indices must be consecutive from 0: with Champ[0] and Champ[2] alone, the loop stops at 1 and
  // the count check fails.
  for (int k = 0; bloc->existeCle("Dependance.Champ[%d]", k); ++k) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "Dependance.Champ[%d]", k);
    Champ_Par** champ = trouveChamp(nomChamp.c_str());
    if (champ == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'existe pas!!!\n", nomChamp.c_str());
    // The address of the slot is kept, not the field, so each solve uses the field the slot holds
    // at that time.
    champs.push_back(champ);
  }
  if (champs.size() != 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Il y a %d champs places en dependance au lieu de 2 \n",
                         static_cast<int>(champs.size()));
}

void ModeleCLSurChamps::Resoudre()
{
  ModeleConditionsLimites::Resoudre();
  if (entite == 1)
    imposeSurElements();
  else
    imposeSurNoeuds();
}

void ModeleCLSurChamps::verifieChamps(int dernier) const
{
  // Every process checks its own part; one bad part stops them all, each
  // naming what it found.
  std::string erreur;
  for (Champ_Par** slot : champs) {
    const Champ_Par* champ = slot ? *slot : nullptr;
    if (champ == nullptr || champ->getValeurs() == nullptr) {
      erreur = "Erreur : ModeleCLSurChamps " + nom + " : un champ en dependance n'a pas de valeurs\n";
      break;
    }
    // dernier is an index, not a count: 10 nodes numbered from 1 need at least 11 entities in a
    // field that is not constant.
    const bool entitesCouvertes = champ->estConstant() || dernier < champ->getNbTotal();
    // With d = 3, fields of 1, 3 or 4 components pass and one of 2 is refused.
    const bool composantesCouvertes = champ->getNbComposantes() == 1 || d <= champ->getNbComposantes();
    if (!entitesCouvertes || !composantesCouvertes) {
      char texte[256];
      std::snprintf(texte, sizeof texte, " : le champ %.80s (%d composantes, %d entites) ne donne pas %d composantes "
                    "jusqu'a l'entite %d\n", champ->donneNom(), champ->getNbComposantes(), champ->getNbTotal(), d,
                    dernier);
      erreur = "Erreur : ModeleCLSurChamps " + nom + texte;
      break;
    }
  }
  // Reached with an empty text too: the loop breaks rather than returns, so every process takes
  // part in this collective call.
  ErreurFataleCollective(erreur);
}

void ModeleCLSurChamps::imposeSurNoeuds()
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int nbNoeuds = m.donneNbNoeuds();
  verifieChamps(nbNoeuds);
  const Champ_Par& F = **champs[0];
  const Champ_Par& V = **champs[1];
  // The extra element keeps data() pointing at real storage when d is 0.
  std::vector<int> drapeaux(static_cast<std::size_t>(d) + 1);
  std::vector<double> valeurs(static_cast<std::size_t>(d) + 1);
  for (int k = 1; k <= nbNoeuds; ++k) {
    for (int c = 0; c < d; ++c) {
      drapeaux[c] = drapeau(F.getValeur(k, c));
      valeurs[c] = V.getValeur(k, c);
    }
    ConditionLimite** entree = champCL->adresseCL(k);
    // The slot is cleared between delete and new, so an allocation that throws leaves null there,
    // not a dangling pointer.
    delete *entree;
    *entree = nullptr;
    *entree = new CLDirichlet(d, drapeaux.data(), valeurs.data(), nullptr, false);
  }
}

void ModeleCLSurChamps::imposeSurElements()
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int nbVolumes = m.nbElementsLocaux();
  const int nbElements = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  verifieChamps(nbElements - 1);
  const Champ_Par& F = **champs[0];
  const Champ_Par& V = **champs[1];
  std::vector<int> drapeaux(static_cast<std::size_t>(d) + 1);
  std::vector<double> valeurs(static_cast<std::size_t>(d) + 1);
  // For a volume with flags 0, 1, 1 the entry is left as it was, though two components are
  // flagged; a boundary face with the same flags gets a new condition.
  for (int e = 0; e < nbElements; ++e) {
    for (int c = 0; c < d; ++c) {
      drapeaux[c] = drapeau(F.getValeur(e, c));
      valeurs[c] = V.getValeur(e, c);
    }
    // A volume element is constrained by its first flag; every appended
    // boundary face takes its values.
    if (e < nbVolumes && (d == 0 || drapeaux[0] == 0)) continue;
    ConditionLimite** entree = champCL->adresseCL(e);
    delete *entree;
    *entree = nullptr;
    *entree = new CLVecteurDirichlet(d, drapeaux.data(), valeurs.data());
  }
}

void enregistreModeleCLSurChamps() { new ModeleCLSurChamps(exemplaire); }
