/*
 * Reads an item, its field names and its per-solution operations from the data block, then sweeps
 * the item over the entries of those fields. The constructor builds the item and the sweep object,
 * MiseEnRelation checks the initialisation names, and each Resoudre resolves the names to fields,
 * checks that they match, fixes the range and launches one sweep or one per family member. The
 * sweep borrows the item and the two initialisation lists, which therefore stay members of the
 * model.
 */
#include <petscsys.h>

#include "modeles/particulaire/ModeleParticulaire.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Every refusal below depends on the data file or on values every process
// shares: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

// The largest of the processes' values (the value itself without a context).
int maximumGlobal(int valeur)
{
  // Collective whenever a communicator exists: every process must get here, even one with nothing
  // to report.
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &valeur, 1, MPI_INT, MPI_MAX, communicateur);
  return valeur;
}

} // namespace

ModeleParticulaire::ModeleParticulaire(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleParticulaire::ModeleParticulaire() = default;

// Defined here, where ItemSolveur and SolveurParticulaire are complete types: the header only
// declares them, and unique_ptr needs the full type to delete its object.
ModeleParticulaire::~ModeleParticulaire() = default;

// An absent optional key leaves the member's default: "Tout" for the loop, 0 for local. The item
// must exist before the sweep that points to it, and the name lists before the operations that
// index them.
ModeleParticulaire::ModeleParticulaire(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  if (bloc->existeCle("Data.Boucle")) bloc->lireCleFormatee(boucle, "Data.Boucle");
  if (bloc->existeCle("Data.Local")) bloc->lireCleFormatee(local, "Data.Local");
  multiple.lit(*bloc);

  if (!bloc->existeCle("Data.ItemSolveur"))
    ARRET("Attention : la cle Data.ItemSolveur n'existe pas (ItemSolveur pas dans Data ?) !!!\n");
  // The item reads its keys in its constructor: the block goes at the end.
  std::unique_ptr<ManagerDeFichier> blocItem(bloc->creeManagerCle("Data.ItemSolveur"));
  if (!blocItem->existeCle(std::string("NbChampSolution")))
    ARRET("Attention : la cle NbChampSolution n'existe pas!!!\n");
  ListesNomsChamps listes = lireListesNomsChamps(*blocItem, nom.c_str(), false, "");
  nbChampParametre = listes.nbParametres;
  nbChampSolution = listes.nbSolutions;
  nomsParametres = std::move(listes.parametres);
  nomsSolutions = std::move(listes.solutions);

  item.reset(nuv::ItemSolveur::creeItemSolveur(blocItem.get()));
  if (!item) {
    std::string type;
    if (blocItem->existeCle(std::string("Type"))) blocItem->lireCleFormatee(type, std::string("Type"));
    ARRET("Probleme : le ItemSolveur : %s n'existe pas!!!\n", type.c_str());
  }
  balayage = std::make_unique<SolveurParticulaire>(item.get());
  // Must precede any setBornes, which reads this flag to decide whether to sum the entry counts
  // over the processes.
  balayage->setLocal(local);

  // One setting per solution name (the names read, NbChampSolution of them).
  nomsInitialisation.assign(nomsSolutions.size(), "");
  moyenner.assign(nomsSolutions.size(), 0);
  if (blocItem->existeCle(std::string("Operations"))) lireOperations(*blocItem);
}

// Fills the two per-solution lists, already sized by the constructor, from the n numbered
// operations. Solutions that are not numbered keep no initialisation and no averaging.
void ModeleParticulaire::lireOperations(ManagerDeFichier& blocItem)
{
  int n = 1;
  if (blocItem.existeCle(std::string("Operations.NbChampsATraiter")))
    blocItem.lireCleFormatee(n, std::string("Operations.NbChampsATraiter"));
  if (n < 0) ARRET("Erreur : la cle Operations.NbChampsATraiter du modele %s vaut %d\n", nom.c_str(), n);
  std::vector<int> numeros;
  // Without "Numero", n = 1 means solution 0 and n = 0 gives an empty list; a larger n would be
  // ambiguous and ends the run.
  if (blocItem.existeCle(std::string("Operations.Numero")))
    numeros = lireValeursCle<int>(blocItem, "Operations.Numero", n, nom.c_str());
  else if (n > 1)
    ARRET("Erreur : le modele %s traite %d champs (Operations.NbChampsATraiter) sans dire lesquels (Operations.Numero)\n",
          nom.c_str(), n);
  else
    numeros.assign(static_cast<std::size_t>(n), 0);
  // These numbers index the settings lists below, so each must lie in [0, number of solution
  // names).
  for (int k : numeros)
    if (k < 0 || k >= static_cast<int>(nomsSolutions.size()))
      ARRET("Erreur : le numero %d de la cle Operations.Numero du modele %s n'est pas celui d'un des %d champs "
            "solutions\n",
            k, nom.c_str(), static_cast<int>(nomsSolutions.size()));

  if (blocItem.existeCle(std::string("Operations.Initialise"))) {
    // Value k belongs to solution numeros[k], not to solution k: with "Numero" 2 0 and names T and
    // "", solution 2 starts from T and solution 0 from nothing. If a number is repeated, the later
    // value wins.
    const auto noms = lireValeursCle<std::string>(blocItem, "Operations.Initialise", n, nom.c_str());
    // A name written "" stands for none.
    for (std::size_t k = 0; k < noms.size(); ++k) nomsInitialisation[numeros[k]] = noms[k] == "\"\"" ? "" : noms[k];
  }
  if (blocItem.existeCle(std::string("Operations.Moyenner"))) {
    const auto drapeaux = lireValeursCle<int>(blocItem, "Operations.Moyenner", n, nom.c_str());
    for (std::size_t k = 0; k < drapeaux.size(); ++k) moyenner[numeros[k]] = drapeaux[k];
  }
}

void ModeleParticulaire::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // Resoudre turns these names into pointers where null means no initialisation, so an unknown
  // name would be silently ignored if it were not refused here.
  for (const std::string& n : nomsInitialisation)
    if (!n.empty() && donneChampParametre(n.c_str()) == nullptr)
      ARRET("Probleme : le champ %s n'est pas un champ paramètre du modèle %s\n", n.c_str(), nom.c_str());
  item->MiseEnRelation();
}

void ModeleParticulaire::verifieTailles(const std::vector<Champ_Par*>& solutions,
                                        const std::vector<Champ_Par*>& parametres) const
{
  // The reference is the first node or element field; a constant field has
  // its single value at every entry. Fields of another support would be
  // swept past their own entities, even with the same count.
  const Champ_Par* reference = nullptr;
  // Solutions come first in the list, so a parameter is the reference only when every solution
  // field is constant.
  for (const auto* liste : {&solutions, &parametres})
    for (const Champ_Par* c : *liste)
      if (!reference && !c->estConstant()) reference = c;
  // Stays local until the reduction at the end. That reduction is reached even when all fields are
  // constant or a mismatch is found, so no process waits alone.
  int faute = 0;
  if (reference) {
    auto verifie = [&](const Champ_Par* c, const char* genre) {
      // Both the count and the first index must agree: ranges [0, 50) and [50, 100) have equal
      // counts but different entries.
      if (c->estConstant() ||
          (c->getNbLocal() == reference->getNbLocal() && c->getIndiceDebut() == reference->getIndiceDebut()))
        return;
      // Only the first mismatch on each process is printed, while the check goes on.
      if (faute == 0)
        std::fprintf(stderr,
                     "\nLe champ %s ( %s ) a un nombre de valeurs= %d\ncelui ci est different du premier champ "
                     "solution ( %s ) qui en a %d\nSurement un probleme d'interpolation P0 P1 !!!\n",
                     genre, c->donneNom(), c->getNbLocal(), reference->donneNom(), reference->getNbLocal());
      faute = 1;
    };
    for (const Champ_Par* c : solutions) verifie(c, "solution");
    for (const Champ_Par* c : parametres) verifie(c, "parametre");
  }
  // The counts are the process's own: a fault on one process stops them all.
  if (maximumGlobal(faute) != 0)
    ARRET("Erreur : les champs du modele %s n'ont pas le meme nombre de valeurs\n", nom.c_str());
}

void ModeleParticulaire::bornes(const Champ_Par* parametre, const Champ_Par* solution, int& premiere, int& fin) const
{
  // Taking the larger start and the larger end lets a constant field stand beside a full one:
  // ranges [0, 1) and [0, 80) give a sweep over [0, 80).
  premiere = solution->getIndiceDebut();
  fin = solution->getIndiceFin();
  if (parametre) {
    premiere = std::max(premiere, parametre->getIndiceDebut());
    fin = std::max(fin, parametre->getIndiceFin());
  }
  // Only the end is replaced by the mesh's local element count; the start remains that of the
  // fields.
  if (boucle == "Volume") {
    Partitionnement* p = donnePartitionnement();
    if (!p || !p->donneMaillage())
      ARRET("Erreur : le modele %s balaie les elements (Data.Boucle Volume) sans maillage (Dependance.Maillage)\n",
            nom.c_str());
    fin = p->donneMaillage()->nbElementsLocaux();
  }
}

void ModeleParticulaire::lance(int premiere, int fin, std::vector<Champ_Par*>& parametres,
                               std::vector<Champ_Par*>& solutions)
{
  // The bounds go first because setBornes also computes the divisor used for averaging. It is
  // collective unless local, as is resoudre, so every process must launch the same sweeps in the
  // same order.
  balayage->setBornes(premiere, fin);
  balayage->setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
  balayage->setChampsSolution(static_cast<int>(solutions.size()), solutions.data());
  balayage->resoudre(tempsDernier);
  // `tempsDernier` is overwritten by each sweep, so in multiple mode it ends as the time of the
  // last member run, while the total covers them all.
  tempsCumule += tempsDernier;
}

void ModeleParticulaire::Resoudre()
{
  Modele::Resoudre();
  // Resolved again at each run. A null keeps the place of a solution without initialisation, so
  // that entry i still goes with solution i in the sweep.
  champsInitialisation.clear();
  for (const std::string& n : nomsInitialisation)
    champsInitialisation.push_back(n.empty() ? nullptr : donneChampParametre(n.c_str()));
  // The sweep stores these two addresses, not copies, and reads the lists in resoudre.
  balayage->setInitialisation(&champsInitialisation, &moyenner);

  Familles parametres, solutions;
  resoutFamilles(*this, nomsParametres, parametres, nomsSolutions, solutions);
  if (solutions.champs.empty()) ARRET("Erreur : le modele %s n'a pas de champ solution\n", nom.c_str());
  verifieTailles(solutions.champs, parametres.champs);
  // verifieTailles only compares fields with one another, so a set made entirely of node fields
  // passes it; an element range would not suit them.
  if (boucle == "Volume")
    for (const auto* liste : {&solutions.champs, &parametres.champs})
      for (const Champ_Par* c : *liste)
        if (c->getSupport() == SupportP1)
          ARRET("Erreur : le modele %s balaie les elements (Data.Boucle Volume) mais le champ %s est aux noeuds\n",
                nom.c_str(), c->donneNom());

  int premiere = 0, fin = 0;
  // Null when the item has no parameter; bornes then uses the solution's range alone.
  const Champ_Par* premierParametre =
    nbChampParametre > 0 && !parametres.champs.empty() ? parametres.champs.front() : nullptr;
  // Computed once from the first fields and reused for every member in multiple mode, which relies
  // on the agreement checked by verifieTailles.
  bornes(premierParametre, solutions.champs.front(), premiere, fin);

  if (!multiple.estActif())
    lance(premiere, fin, parametres.champs, solutions.champs);
  else
    multiple.lanceInstances(*this, nomsParametres, parametres, nomsSolutions, solutions,
                            [&](std::vector<Champ_Par*>& p, std::vector<Champ_Par*>& s) { lance(premiere, fin, p, s); });
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", tempsDernier, tempsCumule);
}

void enregistreModeleParticulaire() { new ModeleParticulaire(exemplaire); }
