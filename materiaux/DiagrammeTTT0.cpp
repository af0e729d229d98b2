/*
 * Reads one steel's TTT description from a keyword block, then answers lookups on it. The
 * constructor hands the block to lire, which checks each count before using it and stops the job
 * through refuse on a fault it cannot accept. Phases, temperatures and reactions are filled before
 * the two schemes, because lireSchema passes the diagram itself to each action so that names can
 * be resolved. Afterwards a temperature selects an action, the action gives reaction positions,
 * and these positions index reactionsTTT for start times, incubation and growth.
 */
#include "materiaux/DiagrammeTTT0.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/ReactionTTT.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Largest accepted number of characteristic temperatures, itself included: 49 is read, 50 is
// reported and leaves the two lists empty.
constexpr int maxTemperatures = 49;
// Start time given back when no reaction applies; it is finite, so callers can compare it with
// real times without a special case.
constexpr double aucunTemps = 1e32;

// The value stream of one key, released with the manager's own call. A
// missing key is the stream's "Cle introuvable".
class FluxCle {
public:
  // The parameters hide the members of the same name, so ouvreFluxCle receives the caller's
  // string. The member copy of cle exists for the destructor, which needs the key again to close
  // the stream; copying is deleted so that one stream is closed once.
  FluxCle(ManagerDeFichier& bloc, const std::string& cle) : bloc(bloc), cle(cle), flux(bloc.ouvreFluxCle(cle)) {}
  ~FluxCle() { bloc.fermeFlux(cle.c_str(), flux); }
  FluxCle(const FluxCle&) = delete;
  FluxCle& operator=(const FluxCle&) = delete;
  std::istream& operator*() { return *flux; }

private:
  ManagerDeFichier& bloc;
  std::string cle;
  std::istream* flux;
};

// Every process reads the same block and meets the same fault.
[[noreturn]] void refuse(const std::string& texte)
{
  // The formatted text goes through "%s", so a percent sign in a key or a type word read from the
  // block is printed as it stands.
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : diagramme TTT : %s\n", texte.c_str());
}

// A count; a value that is no integer is refused.
int lireNombre(std::istream& flux, const std::string& cle)
{
  int n = 0;
  if (!(flux >> n)) refuse("la cle " + cle + " ne commence pas par un nombre");
  return n;
}

// Opens the key, reads its leading integer and closes the stream on return; for keys that hold a
// count and nothing else.
int lireNombre(ManagerDeFichier& bloc, const std::string& cle)
{
  FluxCle flux(bloc, cle);
  return lireNombre(*flux, cle);
}

// One (word, value) pair of a list; false at the end of the key's value (the
// stream runs on past it: a brace ends the list).
template <class V>
bool lirePaire(std::istream& flux, std::string& mot, V& valeur)
{
  // The extraction must succeed before mot[0] is looked at: a successful read leaves at least one
  // character in the word.
  if (!(flux >> mot) || mot[0] == '}' || mot[0] == '{') return false;
  return static_cast<bool>(flux >> valeur);
}

// n pairs of the key's value, read one at a time so that the count sizes
// nothing before the pairs are there; fewer than n is refused.
template <class V>
void lirePaires(std::istream& flux, int n, const std::string& cle, std::vector<std::string>& mots,
                std::vector<V>& valeurs)
{
  // Both vectors grow together, so entry i of one always goes with entry i of the other. With "2 C
  // 0.4 Mn 0.8" the count is already consumed and the result is {C, Mn} and {0.4, 0.8}. Announcing
  // 3 with the same two pairs makes the third read meet the closing brace, and the message reports
  // 3 announced, 2 read.
  mots.clear();
  valeurs.clear();
  for (int i = 0; i < n; ++i) {
    std::string mot;
    V valeur{};
    if (!lirePaire(flux, mot, valeur))
      refuse("la cle " + cle + " annonce " + std::to_string(n) + " couples, " + std::to_string(i) + " sont lus");
    mots.push_back(mot);
    valeurs.push_back(valeur);
  }
}

void verbeux(const char* ligne)
{
  if (modeVerbeux) std::printf("%s\n", ligne);
}

}  // namespace

DiagrammeTTT0::DiagrammeTTT0() = default;

DiagrammeTTT0::DiagrammeTTT0(ManagerDeFichier& bloc, const std::string& cleType) { lire(bloc, cleType); }

DiagrammeTTT0::~DiagrammeTTT0() = default;

// Each key is read in its own inner scope, so its stream is closed before the next key is opened,
// also on the early return below.
void DiagrammeTTT0::lire(ManagerDeFichier& bloc, const std::string& cleType)
{
  {
    std::string type;
    FluxCle flux(bloc, cleType);
    *flux >> type;
    // Leaves before anything is stored: counts stay at -1 and the lists stay empty, which the
    // lookups treat as "not found".
    if (type != "DiagrammeTTT") return;
  }
  {
    FluxCle flux(bloc, "alliage");
    *flux >> alliage;
  }
  {
    FluxCle flux(bloc, "cinetique");
    *flux >> cinetique;
  }
  {
    FluxCle flux(bloc, "espece_principale");
    *flux >> especePrincipale >> fractionEspecePrincipale;
  }
  {
    FluxCle flux(bloc, "composition");
    nbEspeces = lireNombre(*flux, "composition");
    // A count below 1 is only reported, and reading goes on with empty species lists; these lists
    // are used for printing alone.
    if (nbEspeces < 1)
      std::printf("Lecture TTT: probleme dans la lecture de la composition:nb especes?\n");
    else
      lirePaires(*flux, nbEspeces, "composition", nomsEspeces, fractionsEspeces);
  }
  verbeux("temperatures_caracteristiques");
  {
    FluxCle flux(bloc, "temperatures_caracteristiques");
    nbTemperatures = lireNombre(*flux, "temperatures_caracteristiques");
    if (nbTemperatures >= 1 && nbTemperatures <= maxTemperatures)
      lirePaires(*flux, nbTemperatures, "temperatures_caracteristiques", nomsTemperatures, valeursTemperatures);
    else
      std::printf("Lecture TTT: probleme dans la lecture des temperatures caracteristiques: nb temperatures?\n");
  }
  verbeux("Les phases en presence");
  {
    FluxCle flux(bloc, "phases");
    nbPhases = lireNombre(*flux, "phases");
    // Tested before lirePaires, whose loop would silently read nothing for a negative count. Zero
    // phases is accepted.
    if (nbPhases < 0) refuse("nombre de phases negatif (" + std::to_string(nbPhases) + ")");
    lirePaires(*flux, nbPhases, "phases", nomsPhases, rolesPhases);
    // Wrong roles are counted over the whole list first, so that the message gives their total
    // instead of stopping at the first.
    int erreurs = 0;
    for (const std::string& role : rolesPhases)
      if (role != "mere" && role != "produit") ++erreurs;
    if (erreurs > 0) {
      std::cerr << "erreur: type de phase inconnu dans la lecture du diagramme TTT\n"
                << erreurs << " erreurs a corriger dans le bloc 'phases'.\n";
      std::cerr.flush();
      refuse("role de phase autre que mere ou produit dans le bloc phases");
    }
  }
  verbeux("Les Reactions du diagramme TTT");
  // The reactions come before the schemes: the actions find them by name through
  // donneIndiceReaction, and lireSchema compares action sizes with nbReactions.
  nbReactions = lireNombre(bloc, "nbreactions");
  if (nbReactions < 0) refuse("nombre de reactions negatif (" + std::to_string(nbReactions) + ")");
  for (int i = 1; i <= nbReactions; ++i) {
    if (!bloc.existeCle("reaction%d", i)) refuse("le bloc reaction" + std::to_string(i) + " n'existe pas");
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc.creeManagerCle("reaction%d", i));
    std::unique_ptr<ReactionTTT> reaction(ReactionTTT::creeReaction(*sousBloc, "type"));
    // A null result means the type word matched no reaction; the word is read again only to quote
    // it in the message.
    if (!reaction) {
      std::string type;
      sousBloc->lireCleFormatee(type, std::string("type"));
      refuse("le type '" + type + "' du bloc reaction" + std::to_string(i) + " ne nomme aucune reaction");
    }
    // Keys count from 1 and positions from 0, so reaction1 lands at position 0.
    reactionsTTT.push_back(std::move(reaction));
  }
  lireSchema(bloc, "schema_germination", "actionG%d", nbGermination, actionsGermination, ordreGermination);
  lireSchema(bloc, "schema_croissance", "actionC%d", nbCroissance, actionsCroissance, ordreCroissance);
  {
    FluxCle flux(bloc, "parametre_Austenitisation");
    *flux >> parametreAustenitisation;
  }
}

void DiagrammeTTT0::lireSchema(ManagerDeFichier& bloc, const char* cleNombre, const char* format, int& nombre,
                               std::vector<ActionIntervalleTTT>& actions, std::vector<int>& ordre)
{
  nombre = lireNombre(bloc, cleNombre);
  if (nombre < 0) refuse(std::string(cleNombre) + " : nombre d'actions negatif (" + std::to_string(nombre) + ")");
  actions.clear();
  for (int i = 1; i <= nombre; ++i) {
    ActionIntervalleTTT action;
    {
      FluxCle flux(bloc, cheminFormate(format, i));
      action.lire(*flux);
    }
    // Must follow lire, which supplies the action's content, and must precede the size test, which
    // relies on the action's reaction count.
    action.initialise(*this);
    // The callers' index buffers hold one entry per reaction of the diagram.
    if (action.donneNombre() > nbReactions)
      refuse(cheminFormate(format, i) + " : " + std::to_string(action.donneNombre()) + " reactions pour " +
             std::to_string(nbReactions) + " dans le diagramme");
    actions.push_back(std::move(action));
  }
  if (!ordreChaine(actions, ordre))
    refuse(std::string(cleNombre) +
           " : les intervalles ne s'enchainent pas (aucune action ne commence ou la precedente finit)");
}

bool DiagrammeTTT0::ordreChaine(const std::vector<ActionIntervalleTTT>& actions, std::vector<int>& ordre)
{
  // Take intervals [300, 720], [-Inf, 300] and [720, 820] in file order. The smallest lower bound
  // is at position 1; its upper bound 300 leads to position 0, then 720 leads to position 2,
  // giving {1, 0, 2}. Bounds are matched by exact equality, so 720 and 720.5 break the chain.
  ordre.clear();
  const int m = static_cast<int>(actions.size());
  if (m == 0) return true;
  int premier = 0;
  for (int i = 1; i < m; ++i)
    if (actions[i].borneInferieure() < actions[premier].borneInferieure()) premier = i;
  ordre.push_back(premier);
  // Each pass either adds one position or returns false, so the loop ends after at most m - 1
  // passes.
  while (static_cast<int>(ordre.size()) < m) {
    const double fin = actions[ordre.back()].borneSuperieure();
    int suivant = -1;
    for (int i = 0; i < m && suivant < 0; ++i)
      if (actions[i].borneInferieure() == fin) suivant = i;
    if (suivant < 0) return false;
    ordre.push_back(suivant);
  }
  return true;
}

double DiagrammeTTT0::donneTemperature(const std::string& nom) const
{
  for (std::size_t i = 0; i < nomsTemperatures.size(); ++i)
    if (nomsTemperatures[i] == nom) return valeursTemperatures[i];
  return 0.0;
}

int DiagrammeTTT0::donneIndiceReaction(const std::string& nom) const
{
  for (std::size_t i = 0; i < reactionsTTT.size(); ++i)
    if (reactionsTTT[i]->donneNom() == nom) return static_cast<int>(i);
  return -1;
}

// The position is used unchecked here and in the other direct accessors: callers must pass a value
// from 0 to nbReactions - 1, never the -1 of a failed search.
std::string DiagrammeTTT0::donneNomReaction(int reaction) const { return reactionsTTT[reaction]->donneNom(); }

std::string DiagrammeTTT0::donnePhaseProduit(int reaction) const
{
  return reactionsTTT[reaction]->donnePhaseProduit();
}

int DiagrammeTTT0::donneIndicePhase(const std::string& nom) const
{
  for (std::size_t i = 0; i < nomsPhases.size(); ++i)
    if (nomsPhases[i] == nom) return static_cast<int>(i);
  return -1;
}

const std::string& DiagrammeTTT0::donneNomPhase(int phase) const { return nomsPhases[phase]; }

int DiagrammeTTT0::trouveIntervalle(const std::vector<ActionIntervalleTTT>& actions, double T)
{
  // Both bounds are inclusive, so a temperature shared by two neighbours belongs to the one listed
  // first: with [-Inf, 300] then [300, 720], T = 300 gives 0. A NaN fails every comparison and
  // gives -1.
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i].borneInferieure() <= T && T <= actions[i].borneSuperieure()) return static_cast<int>(i);
  return -1;
}

int DiagrammeTTT0::trouveIntervalleGermination(double T) const { return trouveIntervalle(actionsGermination, T); }

int DiagrammeTTT0::trouveIntervalleCroissance(double T) const { return trouveIntervalle(actionsCroissance, T); }

void DiagrammeTTT0::reactions(const std::vector<ActionIntervalleTTT>& actions, double T, int& nombre,
                              int* indices) const
{
  const int i = trouveIntervalle(actions, T);
  if (i < 0) {
    nombre = 0;
    // Written even without a match, which is why the caller's buffer needs room for one entry at
    // least.
    indices[0] = -1;
    return;
  }
  actions[i].indicesReactions(nombre, indices);
  if (nombre < 0) nombre = 0;
}

void DiagrammeTTT0::reactionsGermination(double T, int& nombre, int* indices) const
{
  reactions(actionsGermination, T, nombre, indices);
}

void DiagrammeTTT0::reactionsCroissance(double T, int& nombre, int* indices) const
{
  reactions(actionsCroissance, T, nombre, indices);
}

double DiagrammeTTT0::tempsDebut(double T, int reaction) const { return reactionsTTT[reaction]->tempsDebut(T); }

double DiagrammeTTT0::tempsDebutGermination(double Ta, double Tb) const
{
  // Ta only chooses the action, while the time itself is evaluated at Tb; the two may lie in
  // different intervals.
  const int i = trouveIntervalleGermination(Ta);
  if (i < 0) return aucunTemps;
  const std::vector<int>& indices = actionsGermination[i].donneIndices();
  if (indices.empty() || indices[0] < 0) return aucunTemps;
  return reactionsTTT[indices[0]]->tempsDebut(Tb);
}

void DiagrammeTTT0::incubation(int reaction, double T, double dt, double cible, double decalage, double& somme,
                               double& consomme) const
{
  // Lets a caller pass on the -1 left by an empty lookup; somme and consomme then keep their
  // values.
  if (reaction < 0) return;
  reactionsTTT[reaction]->calculeIncubation(T, dt, cible, decalage, somme, consomme);
}

void DiagrammeTTT0::croissance(int reaction, double T, double temps, double& mere, double& produit) const
{
  reactionsTTT[reaction]->calculeCroissance(T, temps, mere, produit);
}

void DiagrammeTTT0::temperaturesCritiques(double& A3, double& A1) const
{
  // Negative marks "not found yet". The loop does not stop at a match, so a repeated name ends
  // with its last value, and 0 is accepted as a temperature.
  A3 = -1.0;
  A1 = -1.0;
  for (std::size_t i = 0; i < nomsTemperatures.size(); ++i) {
    if (nomsTemperatures[i] == "A3") A3 = valeursTemperatures[i];
    if (nomsTemperatures[i] == "A1") A1 = valeursTemperatures[i];
  }
  // When both are missing, only A3 is named.
  const char* absente = A3 < 0 ? "A3" : A1 < 0 ? "A1" : nullptr;
  if (!absente) return;
  std::cerr << "la temperature " << absente
            << " n'est pas definie dans le diagramme TTT, verifier le nom (nom obligatoirement est '" << absente
            << "'\n";
  std::cerr.flush();
  refuse(std::string("temperature ") + absente + " absente ou negative");
}

void DiagrammeTTT0::ecrire(std::ostream& flux) const
{
  flux << "DiagrammeTTT\n";
  flux << "alliage= " << alliage << "\n";
  flux << "cinetique= " << cinetique << "\n";
  flux << "especeprincipale= " << especePrincipale << " Fraction= " << fractionEspecePrincipale << "\n";
  flux << "composition= " << nbEspeces << " especes\n";
  for (std::size_t i = 0; i < nomsEspeces.size(); ++i) flux << nomsEspeces[i] << " " << fractionsEspeces[i] << "\n";
  flux << "temperatures_caracteristiques " << nbTemperatures << "\n";
  for (std::size_t i = 0; i < nomsTemperatures.size(); ++i)
    flux << nomsTemperatures[i] << " " << valeursTemperatures[i] << "\n";
  flux << "phases " << nbPhases << "\n";
  for (std::size_t i = 0; i < nomsPhases.size(); ++i) flux << "\t" << nomsPhases[i] << " " << rolesPhases[i] << "\n";
  flux << "\n";
  flux << "reactions " << nbReactions << "\n";
  for (std::size_t i = 0; i < reactionsTTT.size(); ++i) flux << "reaction" << i + 1 << "=  " << *reactionsTTT[i] << "\n";
  flux << "schema de calcul de la germination : \n";
  // Lines follow the chain order but keep the file's numbers: for the order {1, 0},
  // action_germination2 is printed before action_germination1.
  for (int i : ordreGermination) {
    flux << "\taction_germination" << i + 1 << "= ";
    actionsGermination[i].ecrire(flux);
  }
  flux << "schema de calcul de la croissance : \n";
  for (int i : ordreCroissance) {
    flux << "\taction_croissance" << i + 1 << "= ";
    actionsCroissance[i].ecrire(flux);
  }
}
