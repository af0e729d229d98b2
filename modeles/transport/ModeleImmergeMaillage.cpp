/*
 * Measures the nodes of one mesh against a locator built on the mesh of the first sub-model, and
 * writes a distance plus optional membership and contact fields. The constructor only gathers
 * names and settings, linking checks that the names resolve, and the solve looks the fields up
 * again before using them. Without components a single locator serves all own nodes; with
 * components the nodes are handled body by body, each time with that body's faces excluded. The
 * locator belongs to the reference mesh and lives for one solve only. Ghost values are refreshed
 * once all own nodes are done.
 */
#include <petscsys.h>

#include "modeles/transport/ModeleImmergeMaillage.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Localisation.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>

using KvPartitionnement::MaillageT;

ModeleImmergeMaillage::ModeleImmergeMaillage(Exemplaire e) : ModeleDeModeles(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Settings are read through two managers: bloc takes keys with the "Data." prefix, data takes them
// relative to that section. Optional keys that are absent leave the member defaults in place.
ModeleImmergeMaillage::ModeleImmergeMaillage(ManagerDeFichier* b) : ModeleDeModeles(b)
{
  // Leaving here keeps every field name empty; MiseEnRelation then skips its name checks and
  // Resoudre stops right after the base call.
  if (!bloc->existeCle("Data")) return;
  std::unique_ptr<ManagerDeFichier> data(bloc->creeManagerCle("Data"));
  if (!data->existeCle("Localisation"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Problème : la clef Localisation n'existe pas dans ModeleImmergeMaillage !\n");
  if (data->existeCle("Localisation.Methode")) data->lireCleFormatee(methode, "Localisation.Methode");
  if (data->existeCle("Localisation.Brique")) data->lireCleFormatee(brique, "Localisation.Brique");
  if (data->existeCle("Localisation.TailleMax")) data->lireCleFormatee(tailleMax, "Localisation.TailleMax");
  if (data->existeCle("Localisation.Boucle")) data->lireCleFormatee(boucle, "Localisation.Boucle");
  // Zero passes this check; only negative sizes are refused.
  if (tailleMax < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Localisation.TailleMax du modele %s vaut %d\n",
                         nom.c_str(), tailleMax);
  if (estProcesseurMaitre())
    std::printf("Localisation %s sur %s avec une taille maximale de %d\n", methode.c_str(), brique.c_str(), tailleMax);

  if (!bloc->existeCle("Data.Distance"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Problème : la clef Distance n'existe pas dans ModeleImmergeMaillage !\n");
  bloc->lireCleFormatee(nomDistance, "Data.Distance");
  if (bloc->existeCle("Data.Appartient")) bloc->lireCleFormatee(nomAppartient, "Data.Appartient");
  if (bloc->existeCle("Data.ElementsDeContact")) bloc->lireCleFormatee(nomContact, "Data.ElementsDeContact");
  // Membership and contact both depend on the threshold -precision, so asking for either makes the
  // precision key compulsory. The distance alone needs none.
  if (!nomAppartient.empty() || !nomContact.empty()) {
    if (!bloc->existeCle("Data.Precision"))
      ErreurFatalePartagee(estProcesseurMaitre(), "Problème : la clef Precision est requise dans le ModeleImmergeMaillage !%s\n",
                           nom.c_str());
    bloc->lireCleFormatee(nomPrecision, "Data.Precision");
  }

  if (data->existeCle("NbComposantesConnexes")) data->lireCleFormatee(nbComposantes, "NbComposantesConnexes");
  if (nbComposantes < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle NbComposantesConnexes du modele %s vaut %d\n",
                         nom.c_str(), nbComposantes);
  if (nbComposantes > 0) {
    if (!data->existeCle("ComposantesConnexes"))
      ErreurFatalePartagee(true, "Problème : dans le modèle %s, la clef ComposantesConnexes n'est pas précisée.\n",
                           nom.c_str());
    data->lireCleFormatee(nomComposantes, "ComposantesConnexes");
    // Indices must run from 0 without a gap, since the loop ends at the first missing key: with
    // entries 0, 1 and 3, only 0 and 1 are read.
    for (int i = 0; data->existeCle("MaitreEsclave[%d]", i); ++i) {
      const std::vector<int> paire =
        lireValeursCle<int>(*data, "MaitreEsclave[" + std::to_string(i) + "]", 2, nom.c_str());
      maitresEsclaves.emplace_back(paire[0], paire[1]);
    }
    if (maitresEsclaves.empty())
      ErreurFatalePartagee(true,
                           "Problème : dans le modèle %s, on doit préciser les relations entre composantes par des "
                           "clefs MaitreEsclave=.\n",
                           nom.c_str());
  }
}

// Checks names only. Meshes, supports and values are examined in Resoudre, which fetches the
// fields afresh on each run.
void ModeleImmergeMaillage::MiseEnRelation()
{
  ModeleDeModeles::MiseEnRelation();
  // Every process meets these alike and says so, as the settings' errors.
  auto variable = [&](const std::string& n) {
    // An empty name means an optional field was not requested, so it passes.
    if (!n.empty() && !donneChampLocal(n.c_str()))
      ErreurFatalePartagee(true, "Le champ %s n'est par un champ variable du modèle %s\n", n.c_str(), nom.c_str());
  };
  auto parametre = [&](const std::string& n) {
    if (!n.empty() && !donneChampParametre(n.c_str()))
      ErreurFatalePartagee(true, "Le champ %s n'est par un champ paramètre du modèle %s\n", n.c_str(), nom.c_str());
  };
  variable(nomDistance);
  variable(nomAppartient);
  variable(nomContact);
  parametre(nomPrecision);
  if (nbComposantes > 0) parametre(nomComposantes);
  // Resoudre takes modeles.front() without testing for an empty list; this check is what makes
  // that valid.
  if (!nomDistance.empty() && modeles.empty())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s (ModeleImmergeMaillage) demande le modele du maillage de reference en "
                         "premier Dependance.Modele\n",
                         nom.c_str());
}

// Validates all fields first, then measures own nodes, then drops the locator and refreshes the
// ghosts. The measuring lambdas rely on those checks and test only for the optional fields.
void ModeleImmergeMaillage::Resoudre()
{
  Modele::Resoudre();
  // A block without "Data" has nothing to measure.
  if (nomDistance.empty()) return;
  auto refuse = [&](const char* texte) {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s (ModeleImmergeMaillage) : %s\n", nom.c_str(),
                         texte);
  };
  // The result is a pointer to a pointer, so the outer pointer, the inner one and the mesh itself
  // are tested in turn before A is bound.
  Partitionnement** reference = modeles.front()->donneMaillage(modeles.front()->donneNom(), nullptr);
  if (!reference || !*reference || !(*reference)->donneMaillage())
    refuse("le premier modele de Dependance.Modele n'a pas de maillage");
  MaillageT& A = *(*reference)->donneMaillage();
  Champ_Par* D = donneChampLocal(nomDistance.c_str());
  Champ_Par* appartient = nomAppartient.empty() ? nullptr : donneChampLocal(nomAppartient.c_str());
  Champ_Par* contact = nomContact.empty() ? nullptr : donneChampLocal(nomContact.c_str());
  const Champ_Par* P = nomPrecision.empty() ? nullptr : donneChampParametre(nomPrecision.c_str());
  const Champ_Par* C = nbComposantes > 0 ? donneChampParametre(nomComposantes.c_str()) : nullptr;

  // The written fields are node fields of one mesh, read entry by entry
  // beside the distance; the precision too, or one value for the domain.
  auto maillage = [](const Champ_Par* f) {
    return f && f->getPartitionnement() && f->getValeurs() ? f->getPartitionnement()->donneMaillage() : nullptr;
  };
  MaillageT* B = maillage(D);
  if (!B || D->getSupport() != SupportP1) refuse("le champ de distance doit etre un champ aux noeuds");
  auto compagnon = [&](const Champ_Par* f, bool constantAdmis) {
    if (!f) return;
    // A constant precision may live on any mesh or none, but it still needs a value array because
    // mesure reads it through getValeur.
    const bool constant = constantAdmis && f->estConstant() && f->getValeurs();
    if (!constant && (maillage(f) != B || f->getSupport() != SupportP1))
      refuse("les champs d'appartenance, de contact et de precision doivent etre aux noeuds du maillage de la "
             "distance");
  };
  compagnon(appartient, false);
  compagnon(contact, false);
  compagnon(P, true);
  // B must be A here because the component loop reads C at the index of a distance node, while
  // etiquette reads it at a local number of A. Both uses must mean the same node.
  if (C && (maillage(C) != &A || B != &A || C->getSupport() != SupportP1 || C->getNbComposantes() != 1))
    refuse("les composantes connexes demandent un champ scalaire aux noeuds du maillage de reference, qui porte "
           "aussi la distance");

  const int debut = D->getIndiceDebut(), fin = D->getIndiceFin();
  // Rows start at 0, so -1 marks "no contact". The reset is needed because mesure writes this
  // field only when a contact is accepted; otherwise a row from an earlier solve would remain.
  if (contact)
    for (int i = debut; i < fin; ++i) contact->donneValeurs(i)[0] = -1.0;

  // Measures node i against the current locator; `contactAdmis` says whether
  // the row found may be recorded as the node's contact.
  auto mesure = [&](int i, const auto& contactAdmis) {
    double cosinus = 0.0;
    // The distance is written straight into D's storage, which is why the next line reads it back
    // from the field.
    const int e = localisation->PlusProche(B->donneCoordonneesNoeud(i), &cosinus, D->donneValeurs(i));
    const double distance = D->getValeur(i, 0);
    // With precision 0.01, a distance of -0.005 counts as inside and -0.02 does not. A negative
    // row is never inside, whatever the distance holds. P can be null only when neither optional
    // output was requested.
    const bool dedans = e >= 0 && distance >= -(P ? P->getValeur(i, 0) : 0.0);
    // Both outcomes are written, so a node that has left the region loses its old 1.
    if (appartient) appartient->donneValeurs(i)[0] = dedans ? 1.0 : 0.0;
    if (contact && dedans && contactAdmis(e)) contact->donneValeurs(i)[0] = e;
  };
  auto creeLocalisation = [&] {
    A.creeLocalisation(methode, brique, boucle, tailleMax, 0.001);
    // The pointer is fetched again after each build because the mesh, not this model, holds the
    // locator.
    localisation = A.donneLocalisation();
  };

  if (nbComposantes == 0) {
    creeLocalisation();
    if (!localisation) refuse("la methode de localisation ne donne aucun localisateur");
    // Without components there is no master to respect, so any face found for an inside node is
    // recorded.
    for (int i = debut; i < fin; ++i) mesure(i, [](int) { return true; });
  } else {
    // A row's body is the label of its first vertex, read at its local
    // number (ghosts included) and bound-checked.
    auto etiquette = [&](int ligne) {
      const KvPartitionnement::PairOO<int, int>& s = A.donneSommetsElement(ligne)[0];
      const int local = A.numeroLocalNoeud(s.numero, s.proc);
      if (local < 0 || local >= C->getNbTotal())
        ErreurFatale("Erreur : le modele %s : le sommet <%d %d> de la ligne %d n'a pas d'etiquette dans %s\n",
                     nom.c_str(), s.numero, s.proc, ligne, C->donneNom());
      // Truncated exactly as the node labels are in the loop below, so both sides of the master
      // test compare like with like: 2.0 and 2.3 both give body 2.
      return static_cast<int>(std::trunc(C->getValeur(local, 0)));
    };
    // The length is getNbTotal, the bound etiquette also uses, so the labels of ghost vertices are
    // covered too.
    const lot::ChampsExclusion exclusion{lot::ValeursExclusion{C->getValeurs(), C->getNbTotal()}};
    // This method builds one locator and only changes the excluded label from body to body. Any
    // other method rebuilds its locator for each j with the exclusion given at construction.
    const bool arbreUnique = methode == "Logarithmique";
    if (arbreUnique) creeLocalisation();
    for (int j = 1; j <= nbComposantes; ++j) {
      if (arbreUnique) {
        // The build may have given no locator; the shared test after both branches reports it.
        if (localisation) {
          localisation->fixeChampsExclusion(&exclusion);
          localisation->fixeValeurExclusion(j);
        }
      } else {
        A.creeLocalisationParNoms(methode, brique, boucle, tailleMax, 0.001, &exclusion, j);
        localisation = A.donneLocalisation();
      }
      if (!localisation) refuse("la methode de localisation ne donne aucun localisateur");
      // For pairs (1,2), (3,2) and (2,3), body 2 gets masters 1 and 3, and body 3 gets master 2. A
      // body that is no one's slave gets an empty list: its distances are still measured, but no
      // contact is accepted.
      std::vector<int> maitres;
      for (const auto& paire : maitresEsclaves)
        if (paire.second == j) maitres.push_back(paire.first);
      for (int i = debut; i < fin; ++i) {
        // Each node is measured in the pass of its own label. A node labelled outside
        // 1..nbComposantes is measured in no pass: its distance and membership stay as they were,
        // and its contact stays -1.
        if (static_cast<int>(std::trunc(C->getValeur(i, 0))) != j) continue;
        // mesure calls this only for inside nodes and when a contact field exists, so the label
        // lookup is skipped otherwise.
        mesure(i, [&](int e) {
          const int corps = etiquette(e);
          for (int m : maitres)
            if (m == corps) return true;
          return false;
        });
      }
    }
    // The exclusion arrays die here: the locator must not keep them.
    if (arbreUnique && localisation) localisation->fixeChampsExclusion(nullptr);
  }
  // Destroying the locator leaves the member pointing at nothing, hence the reset just after. The
  // next solve builds a new one.
  A.detruitLocalisation();
  localisation = nullptr;

  // The loops wrote only the range from debut to fin; ghost copies are brought up to date here,
  // after the last own value is final.
  D->miseAJourRecouvrement();
  if (appartient) appartient->miseAJourRecouvrement();
  if (contact) contact->miseAJourRecouvrement();
}

void enregistreModeleImmergeMaillage() { new ModeleImmergeMaillage(exemplaire); }
