/*
 * Computes solution fields by looking up a table at each entity, with parameter fields as the
 * query. Activation reads the field names, loads the table and refuses counts that do not fit.
 * Resoudre relies on those checks when it indexes names and value columns. The loaded function
 * remains the source for the number of inputs, while the tabulation built from it does the lookup.
 * One workspace, rewritten at each entity, carries the query in and the results out, so entities
 * are handled one after the other.
 */
#include "modeles/ModeleZoneTableMulti.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Courbes.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/FichierTables.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/ZoneTableMulti.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Every refusal at activation depends on the data only: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

ModeleZoneTableMulti::ModeleZoneTableMulti(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleZoneTableMulti::ModeleZoneTableMulti(ManagerDeFichier* b) : ModeleDeChamps(b) {}

ModeleZoneTableMulti::ModeleZoneTableMulti() = default;

ModeleZoneTableMulti::~ModeleZoneTableMulti() = default;

void ModeleZoneTableMulti::Activation()
{
  ModeleDeChamps::Activation();

  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), true);
  for (const std::string& n : listes.parametres)
    if (!donneChampParametre(n.c_str())) ARRET("Probleme : le champ %s est introuvable dans le modele!!!\n", n.c_str());
  for (const std::string& n : listes.solutions)
    if (!donneChampLocal(n.c_str())) ARRET("Probleme : le champ %s est introuvable dans le modele!!!\n", n.c_str());
  nomsParametres = std::move(listes.parametres);
  nomsSolutions = std::move(listes.solutions);

  // back() needs a non-empty vector, hence the test; a model without solution fields is refused
  // further down, once the table's column count is known for the message.
  const ClesTable cles = lireClesTable(*bloc, nomsSolutions.empty() ? std::string() : nomsSolutions.back());
  clePrimaire = cles.primaire;
  cleSecondaire = cles.secondaire;

  // The two keys are stored first because lireTable names them in its error message.
  lireTable(cles);

  const int entrees = fonction->donneNbEntrees();
  const int sorties = fonction->donneNbSorties();
  // Surplus parameter fields are accepted: with 3 inputs and 4 names, Resoudre reads the first 3
  // only.
  if (static_cast<int>(nomsParametres.size()) < entrees)
    ARRET("Erreur : ModeleZoneTableMulti %s : la table %s.%s a %d entrees, le modele n'a que %d champs parametres "
          "(Data.ChampParametre)\n",
          nom.c_str(), clePrimaire.c_str(), cleSecondaire.c_str(), entrees, static_cast<int>(nomsParametres.size()));
  // Fewer solutions than columns is accepted too, and the last columns are then not copied
  // anywhere.
  if (nomsSolutions.empty() || static_cast<int>(nomsSolutions.size()) > sorties)
    ARRET("Erreur : ModeleZoneTableMulti %s : %d champs solutions (Data.ChampSolution) pour les %d colonnes de "
          "valeurs de la table %s.%s (de 1 a %d attendus)\n",
          nom.c_str(), static_cast<int>(nomsSolutions.size()), sorties, clePrimaire.c_str(), cleSecondaire.c_str(),
          sorties);

  operation = lireOperationTable(*bloc);
}

void ModeleZoneTableMulti::lireTable(const ClesTable& cles)
{
  fonction = lireFonctionTable(*bloc, nomType, cles);
  if (!dynamic_cast<CourbeTabuleeMulti*>(fonction.get()))
    ARRET("Erreur : ModeleZoneTableMulti %s : la fonction %s.%s n'est pas une %s\n", nom.c_str(), clePrimaire.c_str(),
          cleSecondaire.c_str(), CourbeTabuleeMulti::nomType);

  // The tabulation takes its three sizes from the function, and the workspace is created from the
  // tabulation, so the order of these steps matters.
  table = std::make_unique<Tabulation>(fonction->donneNbPoints(), fonction->donneNbEntrees(),
                                       fonction->donneNbSorties());
  table->setValeurs(fonction->donneAbscisses(), fonction->donneValeurs());
  travail = table->creeEspaceTravail();
}

void ModeleZoneTableMulti::verifieEntites(const std::vector<Champ_Par*>& parametres,
                                          const std::vector<Champ_Par*>& solutions) const
{
  // Needs at least one solution field, which Activation guarantees.
  const Champ_Par* reference = solutions.front();
  auto verifie = [&](const Champ_Par* c) {
    // Resoudre uses a single index i for all fields, so support, first index and total count must
    // agree.
    if (c->getSupport() != reference->getSupport() || c->getIndiceDebut() != reference->getIndiceDebut() ||
        c->getNbTotal() != reference->getNbTotal())
      ErreurFatale("Erreur : ModeleZoneTableMulti %s : le champ %s n'a pas les entites du champ solution %s\n",
                   nom.c_str(), c->donneNom(), reference->donneNom());
  };
  for (const Champ_Par* c : solutions) verifie(c);
  for (const Champ_Par* c : parametres)
    if (!c->estConstant()) verifie(c);
}

void ModeleZoneTableMulti::Resoudre()
{
  Modele::Resoudre();
  // Fields are looked up at every run: their owners may have replaced them.
  const int entrees = fonction->donneNbEntrees();
  std::vector<Champ_Par*> parametres;
  std::vector<Champ_Par*> solutions;
  for (int j = 0; j < entrees; ++j) parametres.push_back(donneChampParametre(nomsParametres[j].c_str()));
  for (const std::string& n : nomsSolutions) solutions.push_back(donneChampLocal(n.c_str()));
  verifieEntites(parametres, solutions);

  // Own and ghost entities alike: each process computes its ghosts from the
  // same table and parameter values as their owners, so nothing is sent.
  const int p = table->nbParametres();
  const Champ_Par* reference = solutions.front();
  for (int i = reference->getIndiceDebut(); i < reference->getNbTotal(); ++i) {
    for (int j = 0; j < p; ++j) travail->parametres[j] = parametres[j]->donneValeurs(i)[0];
    // The last input is the row variable: with 3 inputs, fields 0 and 1 fill the parameters and
    // field 2 gives x.
    const double x = entrees > 0 ? parametres[entrees - 1]->donneValeurs(i)[0] : 0.0;
    // The parameters of this entity must be in the workspace before localise, and interpole then
    // works on that same workspace.
    table->localise(*travail);
    table->interpole(x, *travail);
    // Activation limits the solutions to the number of value columns, which bounds k.
    for (std::size_t k = 0; k < solutions.size(); ++k) solutions[k]->donneValeurs(i)[0] = travail->resultats[k];
  }
}

void enregistreModeleZoneTableMulti() { new ModeleZoneTableMulti(exemplaire); }
