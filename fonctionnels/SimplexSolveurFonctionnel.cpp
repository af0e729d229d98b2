/*
 * Keeps the name-to-prototype registry of element functionals, builds a functional from its block
 * and gives the classes checked access to the current element's value sets.
 * creeSimplexSolveurFonctionnel finds the prototype named by "Type" and has it construct a new
 * object, whose base constructor reads "OperationsP1" into lists indexed by solution field. The
 * driver later reads those lists to start, merge and average node values. The driver must set the
 * element and the two value-set lists before calcule runs, because parametre and solution look
 * only at those pointers.
 */
#include <petscsys.h>

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

namespace nuv {

namespace {

// Prints and returns, so a base fallback still hands its caller a null pointer or an empty text.
void pasImplemente() { std::printf("Pas implemente dans SolveurLocal!!!\n"); }

} // namespace

RegistreParNom<SimplexSolveurFonctionnel>& registreSimplexSolveursFonctionnels()
{
  // Built at the first call, so a prototype registered during static initialisation finds the
  // registry ready whatever the order of the source files; as it is never deleted, no exit-time
  // destructor can use a dead registry.
  static RegistreParNom<SimplexSolveurFonctionnel>* registre = new RegistreParNom<SimplexSolveurFonctionnel>();
  return *registre;
}

void imprimeNomFonctionnel(const char* nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

SimplexSolveurFonctionnel::SimplexSolveurFonctionnel(Exemplaire, const char* nomClasse)
{
  // Only the base part of the object exists here, so the name has to come as an argument: a
  // virtual donneNomClasse() would still reach the base version.
  registreSimplexSolveursFonctionnels().insere(nomClasse, this);
  if (modeVerbeux) std::printf("SimplexSolveurFonctionnel : ");
}

SimplexSolveurFonctionnel::SimplexSolveurFonctionnel(ManagerDeFichier* bloc) : donnees(bloc)
{
  if (bloc == nullptr) return;
  // With "OperationsP1" present, a count of 0 accepts no field number, so the default position 0
  // is refused below unless "NbChampsP1" is 0.
  const int nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 0);
  // The "OperationsP1" lists get one entry per solution field: the count is
  // bounded before it sizes them.
  constexpr int maxChampsSolution = 65536;
  if (nbChampSolution < 0 || nbChampSolution > maxChampsSolution)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle NbChampSolution du fonctionnel vaut %d (0 a %d)\n",
                         nbChampSolution, maxChampsSolution);
  if (bloc->existeCle(std::string("OperationsP1"))) lireOperationsP1(*bloc, nbChampSolution);
}

SimplexSolveurFonctionnel::~SimplexSolveurFonctionnel() = default;

int SimplexSolveurFonctionnel::lireOptionResoudre(ManagerDeFichier& bloc)
{
  return lireEntierCle(bloc, "OperationsP1.OptionResoudre", 0);
}

void SimplexSolveurFonctionnel::lireOperationsP1(ManagerDeFichier& bloc, int nbChampSolution)
{
  // Used only to name the class in messages, since donneNomClasse() is not yet overridden while
  // the base constructor runs.
  std::string type;
  if (bloc.existeCle(std::string("Type"))) bloc.lireCleFormatee(type, std::string("Type"));
  const char* nom = type.c_str();
  const int option = lireOptionResoudre(bloc);
  const int n = lireEntierCle(bloc, "OperationsP1.NbChampsP1", 1);
  if (n < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle OperationsP1.NbChampsP1 du fonctionnel %s vaut %d\n",
                         nom, n);

  // Entry k of every list below belongs to solution field numeros[k].
  std::vector<int> numeros;
  // With n = 2 and numbers 2 and 0, the first word of each list goes to field 2 and the second to
  // field 0. Without the key, n = 1 gives {0} and n = 0 an empty list.
  if (bloc.existeCle(std::string("OperationsP1.Numero")))
    numeros = lireValeursCle<int>(bloc, "OperationsP1.Numero", n, nom);
  else if (n > 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le fonctionnel %s regle %d champs (OperationsP1.NbChampsP1) sans dire lesquels "
                         "(OperationsP1.Numero)\n",
                         nom, n);
  else
    numeros.assign(static_cast<std::size_t>(n), 0);
  // The lists have one entry per solution field: a number past them would
  // write outside.
  for (int k : numeros)
    if (k < 0 || k >= nbChampSolution)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le numero %d de la cle OperationsP1.Numero du fonctionnel %s n'est pas celui "
                           "d'un des %d champs solutions\n",
                           k, nom, nbChampSolution);

  // Sized by the solution count, not by n, so fields that "Numero" leaves out keep the defaults:
  // with N = 3 and the single number 2, the start values are {0, 0, v}. A repeated number keeps
  // its last entry.
  const std::size_t N = static_cast<std::size_t>(nbChampSolution);
  valeursInitiales.assign(N, 0.0);
  moyenner.assign(N, 0);
  operateurs.resize(N);
  itemsOperateur.resize(N);
  itemsMoyenne.resize(N);

  if (bloc.existeCle(std::string("OperationsP1.Initialise"))) {
    const auto valeurs = lireValeursCle<double>(bloc, "OperationsP1.Initialise", n, nom);
    for (std::size_t k = 0; k < valeurs.size(); ++k) valeursInitiales[numeros[k]] = valeurs[k];
  }
  // A "Moyenner" word is either "1" (divide by the element count) or the
  // name of an averaging item.
  if (bloc.existeCle(std::string("OperationsP1.Moyenner"))) {
    // The flag serves the driver's operator path, while its single-item path looks at the
    // averaging item of entry 0.
    const auto mots = lireValeursCle<std::string>(bloc, "OperationsP1.Moyenner", n, nom);
    for (std::size_t k = 0; k < mots.size(); ++k) {
      moyenner[numeros[k]] = mots[k] == "1" ? 1 : 0;
      itemsMoyenne[numeros[k]].reset(ItemSolveur::creeItemSolveurParNom(mots[k].c_str()));
    }
  }
  // An "Operateur" word is an operator word or the name of an item; with
  // the single-item path, one word for entry 0 whatever "Numero" says.
  if (bloc.existeCle(std::string("OperationsP1.Operateur"))) {
    // The driver's single-item path looks only at entry 0, so exactly one word is read whatever n
    // is; without a solution field there is no entry 0 to fill.
    if (option != 0) {
      const auto mot = lireValeursCle<std::string>(bloc, "OperationsP1.Operateur", 1, nom);
      if (N > 0) itemsOperateur[0].reset(ItemSolveur::creeItemSolveurParNom(mot[0].c_str()));
    } else {
      const auto mots = lireValeursCle<std::string>(bloc, "OperationsP1.Operateur", n, nom);
      for (std::size_t k = 0; k < mots.size(); ++k) {
        // Both factories get the same word. If both gave an object the driver would use the
        // operator; if neither does for a node field, the driver stops the run before its element
        // loop.
        operateurs[numeros[k]].reset(creeOperateurAffecteur(mots[k]));
        itemsOperateur[numeros[k]].reset(ItemSolveur::creeItemSolveurParNom(mots[k].c_str()));
      }
    }
  }
}

const std::string& SimplexSolveurFonctionnel::donneNomClasse() const
{
  // Static, so the returned reference stays valid after the call.
  static const std::string vide;
  pasImplemente();
  return vide;
}

void SimplexSolveurFonctionnel::ecrire(std::ostream&) const { std::printf("Pas implemente dans ItemSolveur\n"); }
void SimplexSolveurFonctionnel::lire(std::istream&) { std::printf("Pas implemente dans ItemSolveur\n"); }

SimplexSolveurFonctionnel* SimplexSolveurFonctionnel::CloneMDF(ManagerDeFichier*) const
{
  pasImplemente();
  return nullptr;
}

SimplexSolveurFonctionnel* SimplexSolveurFonctionnel::Clone() const
{
  pasImplemente();
  return nullptr;
}

void SimplexSolveurFonctionnel::debutBoucle(int) {}

SimplexChampDefaut& SimplexSolveurFonctionnel::parametre(int k) const
{
  // A list the driver has not set counts as empty, so the run ends with the message instead of
  // following a null pointer.
  const int n = parametres ? static_cast<int>(parametres->size()) : 0;
  if (k >= n || (*parametres)[k] == nullptr)
    ErreurFatale("Erreur : le fonctionnel %s lit le champ parametre %d mais n'en a que %d\n", donneNomClasse().c_str(),
                 k, n);
  return *(*parametres)[k];
}

SimplexChampDefaut& SimplexSolveurFonctionnel::solution(int k, int composantes) const
{
  const int n = solutions ? static_cast<int>(solutions->size()) : 0;
  if (k >= n || (*solutions)[k] == nullptr)
    ErreurFatale("Erreur : le fonctionnel %s ecrit le champ solution %d mais n'en a que %d\n", donneNomClasse().c_str(),
                 k, n);
  SimplexChampDefaut& jeu = *(*solutions)[k];
  // Checked before the class writes: asking for 3 components of a set with blocks of 1 ends the
  // run.
  if (jeu.donneTailleBloc() < composantes)
    ErreurFatale("Erreur : le fonctionnel %s ecrit %d composantes dans le champ solution %d, qui en a %d\n",
                 donneNomClasse().c_str(), composantes, k, jeu.donneTailleBloc());
  return jeu;
}

SimplexSolveurFonctionnel* SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(ManagerDeFichier* bloc)
{
  if (bloc == nullptr || !bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  SimplexSolveurFonctionnel* prototype = registreSimplexSolveursFonctionnels().trouve(type);
  // The constructors called by CloneMDF read their keys from this block, so `donnees` can be
  // cleared only once it has returned. A class that does not override CloneMDF gives null here.
  SimplexSolveurFonctionnel* f = prototype ? prototype->CloneMDF(bloc) : nullptr;
  // The block is the caller's and usually released next: nothing keeps it.
  if (f) f->donnees = nullptr;
  return f;
}

} // namespace nuv
