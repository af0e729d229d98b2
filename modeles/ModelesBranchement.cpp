/*
 * Chooses which models run from the value of a field, and turns comparisons between fields into
 * results of 1 or 0. Linking resolves the models and the condition field, and Resoudre then reads
 * the current value at each run. The branching models take their value from the master process,
 * while a comparison combines the outcomes of the processes with a logical and. Both ways give the
 * processes one common decision, provided they all reach the same collective calls.
 */
#include "modeles/ModelesBranchement.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The master's value of the field at entity 0, component 0, handed to every
// process: a decision that picks which models run must be the same
// everywhere, since those models take part in collectives. False when the
// master has no field or the field no values.
bool valeurDuMaitre(const Champ_Par* champ, double& valeur)
{
  // A flag and the value travel in one broadcast, so the other processes also learn that the
  // master had nothing to give.
  double paquet[2] = {0.0, 0.0};
  if (estProcesseurMaitre() && champ != nullptr && champ->getValeurs() != nullptr) {
    paquet[0] = 1.0;
    paquet[1] = champ->getValeur(0, 0);
  }
  MPI_Comm communicateur = communicateurProcessus();
  // Without a communicator the local packet is used as it is.
  if (communicateur != MPI_COMM_NULL) MPI_Bcast(paquet, 2, MPI_DOUBLE, rangProcessusMaitre(), communicateur);
  // On a false return valeur is 0, which is no field value: callers must test the result first.
  valeur = paquet[1];
  return paquet[0] != 0.0;
}

enum class Operateur { Egal, Different, Inferieur, InferieurOuEgal, Superieur, SuperieurOuEgal, Et, Ou, Inconnu };

Operateur operateurDe(const std::string& texte)
{
  static const struct {
    const char* texte;
    Operateur operateur;
  } table[] = {{"==", Operateur::Egal},      {"!=", Operateur::Different},        {"<", Operateur::Inferieur},
               {"<=", Operateur::InferieurOuEgal}, {">", Operateur::Superieur}, {">=", Operateur::SuperieurOuEgal},
               {"&&", Operateur::Et},        {"||", Operateur::Ou}};
  // The whole text is compared, so "<=" is not taken for "<" and the order of the table does not
  // matter.
  for (const auto& entree : table)
    if (texte == entree.texte) return entree.operateur;
  return Operateur::Inconnu;
}

// Whether the pair satisfies the operator. A value that is not a number
// fails an equality and passes every other comparison; as an operand of
// "&&" or "||" it counts as not 0.
bool satisfait(Operateur operateur, double a, double b)
{
  const bool indefini = std::isnan(a) || std::isnan(b);
  switch (operateur) {
  case Operateur::Egal: return a == b;
  // No test of indefini is needed here or for equality: a comparison with NaN already gives false
  // for == and true for !=.
  case Operateur::Different: return a != b;
  case Operateur::Inferieur: return indefini || a < b;
  case Operateur::InferieurOuEgal: return indefini || a <= b;
  case Operateur::Superieur: return indefini || a > b;
  case Operateur::SuperieurOuEgal: return indefini || a >= b;
  case Operateur::Et: return a != 0.0 && b != 0.0;
  case Operateur::Ou: return a != 0.0 || b != 0.0;
  case Operateur::Inconnu: break;
  }
  // An unknown operator holds for any pair; ModeleTest prints a warning when it meets one.
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ModeleConditionnel::ModeleConditionnel(Exemplaire e) : ModeleDeModeles(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Reads the numbered keys from 0 up to the first missing one: with [0], [1] and [3] present, two
// models are kept. The order of the keys is the order of the runs.
void ModeleConditionnel::lisListe(const char* cle, std::vector<Modele*>& liste)
{
  for (int k = 0; bloc->existeCle(cle, k); ++k) {
    Modele* modele = modeleNomme(cheminFormate(cle, k));
    // Only the list being filled is searched, so a model named in both the true and the false list
    // goes through ajouteModele each time.
    if (std::find(liste.begin(), liste.end(), modele) != liste.end()) {
      // Named twice in the list: it runs twice, and this is its one warning.
      if (estProcesseurMaitre()) std::printf("Attention : le modele parametre %s existe deja!!!\n", modele->donneNom());
      modeles.push_back(modele);
    } else {
      ajouteModele(modele);
    }
    liste.push_back(modele);
  }
}

void ModeleConditionnel::MiseEnRelation()
{
  ModeleDeModeles::MiseEnRelation();
  if (bloc->existeCle("Dependance.ChampCondition")) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "Dependance.ChampCondition");
    // The holder of the field is kept, not the field, and Resoudre dereferences it at each run to
    // get the current field.
    condition = trouveChamp(nomChamp.c_str());
    if (condition == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'existe pas!!!\n", nomChamp.c_str());
  }
  lisListe("Dependance.ModeleTrue[%d]", modelesVrai);
  lisListe("Dependance.ModeleFalse[%d]", modelesFaux);
}

void ModeleConditionnel::Resoudre()
{
  Modele::Resoudre();
  // Without a condition field the true list runs.
  bool vrai = true;
  if (condition != nullptr) {
    double valeur = 0.0;
    if (!valeurDuMaitre(*condition, valeur))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ condition du modele %s n'a pas de valeurs\n",
                           nom.c_str());
    // Any value other than 0 selects the true list: 0.5 and NaN do, 0 and -0 do not.
    vrai = !(valeur == 0.0);
  }
  for (Modele* modele : vrai ? modelesVrai : modelesFaux) modele->ResoudreSiActif();
}

// ---------------------------------------------------------------------------

ModeleSwitch::ModeleSwitch(Exemplaire e) : ModeleDeModeles(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleSwitch::MiseEnRelation()
{
  ModeleDeModeles::MiseEnRelation();
  if (bloc->existeCle("Dependance.ChampCondition")) {
    bloc->lireCleFormatee(nomCondition, "Dependance.ChampCondition");
    Champ_Par** champ = trouveChamp(nomCondition.c_str());
    if (champ == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'existe pas!!!Saperlipopete1\n",
                           nomCondition.c_str());
    // Resoudre finds the condition by name among the parameter fields, so it has to be added to
    // them here.
    ajouteChampParametre(champ);
  }
  if (!bloc->existeCle("Dependance.NombreModeles"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la clé Dependance.NombreModeles n'existe pas!!!\n");
  int nombre = 0;
  bloc->lireCleFormatee(nombre, "Dependance.NombreModeles");
  if (nombre < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Dependance.NombreModeles du modele %s vaut %d\n",
                         nom.c_str(), nombre);
  // Numbering starts at 1 here, unlike the lists of ModeleConditionnel.
  for (int k = 1; k <= nombre; ++k) {
    const std::string cle = "Dependance.Modele" + std::to_string(k);
    std::printf("cle %s\n", cle.c_str());
    // A missing key leaves no empty slot: with Modele1 and Modele3 only, the value 2 selects
    // Modele3.
    if (!bloc->existeCle(cle)) continue;
    Modele* modele = modeleNomme(cle);
    std::printf("Dans addModele\n");
    modelesSwitch.push_back(modele);
  }
}

void ModeleSwitch::Resoudre()
{
  Modele::Resoudre();
  std::printf("ModeleSwitch::Resoudre()\n");
  // The condition is optional at linking but required here, so a switch that is never run can do
  // without it.
  if (nomCondition.empty())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleSwitch %s : aucun modele numero, pas de champ condition "
                         "(cle Dependance.ChampCondition)\n",
                         nom.c_str());
  double valeur = 0.0;
  if (!valeurDuMaitre(donneChampParametre(nomCondition.c_str()), valeur))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleSwitch %s : aucun modele numero, le champ %s n'a pas de valeurs\n",
                         nom.c_str(), nomCondition.c_str());
  // Adding 0 turns the -0 of a value in (-1, 0) into 0 for the message.
  const double numero = std::trunc(valeur) + 0.0;
  // The range is tested on the double, before the conversion to int, so a huge value cannot
  // overflow; the negated form also refuses NaN. With 3 models, 2.9 truncates to 2 and picks index
  // 1, while 0.7 gives 0 and is refused.
  if (!(numero >= 1.0 && numero <= static_cast<double>(modelesSwitch.size())))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleSwitch %s : aucun modele numero %.0f\n", nom.c_str(),
                         numero);
  indiceChoisi = static_cast<int>(numero) - 1;
  modelesSwitch[indiceChoisi]->ResoudreSiActif();
}

// ---------------------------------------------------------------------------

ModeleTest::ModeleTest(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleTest::Activation()
{
  ModeleDeChamps::Activation();
  // One result name is read by default. Without Data.ChampSolution the list stays empty and
  // Resoudre evaluates no test.
  int nombre = 1;
  if (bloc->existeCle("Data.NbChampSolution")) bloc->lireCleFormatee(nombre, "Data.NbChampSolution");
  if (bloc->existeCle("Data.ChampSolution"))
    nomsResultats = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", nombre, nom.c_str());
  for (const std::string& resultat : nomsResultats)
    if (donneChampLocal(resultat.c_str()) == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Probleme : le champ %s ne fait pas parti des champs variables du modele!!!\n",
                           resultat.c_str());

  for (int k = 0; bloc->existeCle("Test[%d]", k); ++k) {
    // The three words are first operand, operator and second operand. The operands are checked
    // now, the operator only when the test runs.
    const std::vector<std::string> mots = lireValeursCle<std::string>(*bloc, cheminFormate("Test[%d]", k), 3, nom.c_str());
    for (const std::string* operande : {&mots[0], &mots[2]})
      if (donneChampParametre(operande->c_str()) == nullptr)
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Probleme : le champ %s ne fait pas parti des champs parametres du modele!!!\n",
                             operande->c_str());
    tests.push_back({mots[0], mots[1], mots[2]});
  }
  // Result k holds the outcome of test k: a result without its test would
  // keep a value that no test gave it.
  if (nomsResultats.size() > tests.size())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s a %zu champs resultats (cle Data.ChampSolution) pour %zu tests "
                         "(cles Test[%%d])\n",
                         nom.c_str(), nomsResultats.size(), tests.size());
}

void ModeleTest::Resoudre()
{
  Modele::Resoudre();
  // Activation ensures a test for each result, so tests[k] exists; tests beyond the last result
  // are not evaluated.
  for (std::size_t k = 0; k < nomsResultats.size(); ++k) {
    const Test& test = tests[k];
    // Tests hold names only, so the fields are looked up again at each run.
    const Champ_Par* a = donneChampParametre(test.premier.c_str());
    const Champ_Par* b = donneChampParametre(test.second.c_str());
    Champ_Par* resultat = donneChampLocal(nomsResultats[k].c_str());
    if (a == nullptr || b == nullptr || resultat == nullptr || resultat->getValeurs() == nullptr)
      probleme("le test " + std::to_string(k) + " n'a plus ses champs " + test.premier + ", " + test.second + " et " +
               nomsResultats[k]);
    // Has to precede the loop, which reads B with the entity and component indices of A.
    verifieOperande(a, b);

    const Operateur operateur = operateurDe(test.operateur);
    if (operateur == Operateur::Inconnu && estProcesseurMaitre())
      std::printf("Attention : je ne comprend pas le test %s !!!\n", test.operateur.c_str());
    // A process that owns no entity of A has nothing against the test.
    int vrai = 1;
    // The test holds only if each pair passes: for "<", A = {1, 5} against B = {2, 4} fails at the
    // second entity and gives 0.
    for (int i = a->getIndiceDebut(); vrai && i < a->getIndiceFin(); ++i)
      for (int c = 0; c < a->getNbComposantes(); ++c)
        if (!satisfait(operateur, a->getValeur(i, c), b->getValeur(i, c))) {
          vrai = 0;
          // Leaves the component loop only; the condition on vrai then ends the entity loop.
          break;
        }
    MPI_Comm communicateur = communicateurProcessus();
    // One process with a failing pair brings the result to 0 everywhere. A process that stopped
    // early still has to take part in this reduction.
    if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &vrai, 1, MPI_INT, MPI_LAND, communicateur);
    *resultat->getAdresseValeur(0, 0) = vrai ? 1.0 : 0.0;
    // Comes after the outcome is written, so that the update works from the new value.
    resultat->miseAJourRecouvrement();
  }
}

void enregistreModeleConditionnel() { new ModeleConditionnel(exemplaire); }
void enregistreModeleSwitch() { new ModeleSwitch(exemplaire); }
void enregistreModeleTest() { new ModeleTest(exemplaire); }
