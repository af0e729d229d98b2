/*
 * Builds a frame and the motions that move it from a data block, links them at activation, then
 * moves the frame at each run and saves it on request. The constructor only reads names and
 * creates objects; Activation resolves the field names and hands the frame to the motions, so it
 * has to come before Resoudre. The motions share the one frame owned here, and each acts on what
 * the previous one left. Empty field names stand for options that are switched off.
 */
#include "geometrie/ModeleMouvementsRepere.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/formes/SolveurMouvement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <sstream>

ModeleMouvementsRepere::ModeleMouvementsRepere(Exemplaire e) : ModeleDeMouvements(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleMouvementsRepere::ModeleMouvementsRepere() = default;
ModeleMouvementsRepere::~ModeleMouvementsRepere() = default;

ModeleMouvementsRepere::ModeleMouvementsRepere(ManagerDeFichier* b) : ModeleDeMouvements(b)
{
  // Every process reads the same block: all stop here together.
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> blocRepere(bloc->creeManagerCle(std::string("Data.Repere")));
  if (!blocRepere)
    ErreurFatalePartagee(maitre, "Probleme : le ModeleDeMouvements %sne crée pas de repère !\n", nom.c_str());
  repere.reset(RepereDefaut::creeRepere(blocRepere.get()));
  // Reading stops at the first absent index: with keys [0] and [2], only motion 0 is created.
  for (int i = 0; bloc->existeCle("Data.SolveurMouvement[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> blocMouvement(bloc->creeManagerCle("Data.SolveurMouvement[%d]", i));
    std::unique_ptr<SolveurMouvement> m(SolveurMouvement::creeSolveurMouvement(blocMouvement.get()));
    if (!m)
      ErreurFatalePartagee(maitre, "Erreur : ModeleDeMouvements %s : Data.SolveurMouvement[%d] sans \"Type\"\n",
                           nom.c_str(), i);
    solveursMouvement.push_back(std::move(m));
  }
  // A model without motions is accepted: its frame simply stays where it is, hence a warning and
  // not a stop.
  if (solveursMouvement.empty() && modeVerbeux && maitre)
    std::printf("Attention : aucun SolveurMouvement défini dans le ModeleDeMouvements %s\n", nom.c_str());
  lireSiPresente(*bloc, "Sauvegarde", nomChampSauvegarde);
  lireSiPresente(*bloc, "Compteur", nomChampCompteur);
}

Champ_Par* ModeleMouvementsRepere::champParametreExige(const std::string& nomChamp) const
{
  Champ_Par* c = donneChampParametre(nomChamp.c_str());
  if (!c)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'est pas un  champ parametre du modele %s\n",
                         nomChamp.c_str(), nom.c_str());
  return c;
}

void ModeleMouvementsRepere::Activation()
{
  ModeleDeChamps::Activation();
  const bool maitre = estProcesseurMaitre();
  for (auto& m : solveursMouvement) {
    if (m->nomsChampsParametres)
      for (const std::string& nomChamp : *m->nomsChampsParametres) {
        // This lookup goes through trouveChamp and not donneChampParametre, so a motion may read a
        // field that is not a parameter of this model, unlike the two saving fields below.
        Champ_Par** c = trouveChamp(nomChamp.c_str());
        if (!c || !*c)
          ErreurFatalePartagee(maitre, "Probleme : le champ %s n'est pas un  champ parametre du modele %s\n",
                               nomChamp.c_str(), nom.c_str());
        m->ajouteChampParametre(*c);
      }
    // The count is taken after the named fields have been added. A motion without a list counts as
    // 0, which passes only if it reads no field; extra fields are accepted.
    const int nbChamps = m->champsParametres ? static_cast<int>(m->champsParametres->size()) : 0;
    if (nbChamps < m->nbChampsLus())
      ErreurFatalePartagee(maitre, "Erreur : ModeleDeMouvements %s : le mouvement %s lit %d champs parametres, il en "
                                   "a %d\n",
                           nom.c_str(), m->nomType(), m->nbChampsLus(), nbChamps);
    if (m->dimension != repere->donneDimension())
      ErreurFatalePartagee(maitre, "Erreur : ModeleDeMouvements %s : le mouvement %s de dimension %d deplace le repere "
                                   "%s de dimension %d\n",
                           nom.c_str(), m->nomType(), m->dimension, repere->donneNom().c_str(),
                           repere->donneDimension());
    // The motion gets a plain pointer to the frame, which stays owned by this model; replacing the
    // frame would require linking every motion again.
    m->setRepere(repere.get());
  }
  if (!nomChampSauvegarde.empty()) {
    // Called for its check alone: a wrong name stops the run at activation instead of at the first
    // save.
    champParametreExige(nomChampSauvegarde);
    // The saved file stays in the working directory.
    if (repere->donneNom().empty() || repere->donneNom().find('/') != std::string::npos)
      ErreurFatalePartagee(maitre, "Erreur : ModeleDeMouvements %s : le repere \"%s\" ne peut pas nommer un fichier\n",
                           nom.c_str(), repere->donneNom().c_str());
  }
  if (!nomChampCompteur.empty()) champParametreExige(nomChampCompteur);
}

// Frame "R" gives "R_3.kwd" for n = 3 and "R_-2.kwd" for n = -2. Without a counter field, n stays
// 0 and successive saves use the same name.
std::string ModeleMouvementsRepere::nomFichierRepere(int n) const
{
  return repere->donneNom() + "_" + std::to_string(n) + ".kwd";
}

void ModeleMouvementsRepere::Resoudre()
{
  Modele::Resoudre();
  // The motions come before the save, so the file holds the frame as moved by this run.
  for (auto& m : solveursMouvement) m->resoudre();
  if (nomChampSauvegarde.empty()) return;
  // The master's values decide for all: one file, one name.
  const double demande = premiereValeurDuMaitre(*champParametreExige(nomChampSauvegarde), nomChampSauvegarde);
  if (demande == 0.0) return;
  int compteur = 0;
  if (!nomChampCompteur.empty()) {
    // The range test below is written as a negated "less than" so that NaN, for which the
    // comparison is false, is refused too. The bound itself is also refused.
    const double c = premiereValeurDuMaitre(*champParametreExige(nomChampCompteur), nomChampCompteur);
    // Outside the int range the counter is refused rather than wrapped.
    if (!(std::fabs(c) < 2147483647.0))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleDeMouvements %s : le compteur %s vaut %g\n",
                           nom.c_str(), nomChampCompteur.c_str(), c);
    // The cast is defined only because the range was checked just above: 2.9 gives 2 and -0.5
    // gives 0.
    compteur = static_cast<int>(c);
  }
  // The other processes leave only here, after the shared reads and the counter check, so that a
  // bad counter is met by all of them.
  if (!estProcesseurMaitre()) return;
  std::ostringstream texte;
  repere->imprimer(texte);
  // Only the master gets this far, so a failed write is reported with ErreurFatale and not with
  // the shared form used above.
  if (!ecritFichierAtomique(nomFichierRepere(compteur), texte.str()))
    ErreurFatale("Erreur : ModeleDeMouvements %s : le fichier %s ne peut pas etre ecrit\n", nom.c_str(),
                 nomFichierRepere(compteur).c_str());
}

void enregistreModeleMouvementsRepere()
{
  static ModeleMouvementsRepere prototype(exemplaire);
}
