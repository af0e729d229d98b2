/*
 * Builds the zones of a microsegregation description from their file blocks, links them by name
 * and evaluates their fractions. enregistreZones has to run first, since creeZone finds the
 * prototype of a kind in the registry and asks it for a new zone. Each zone then goes through
 * lieZones, which turns names into pointers, and verifieCycles comes last because it follows those
 * pointers. Evaluation enters by fraction, which calls the kind's calcule, and that may call
 * fraction on other zones in turn. parametresModifies and derniereTemperature, kept in the base
 * class, decide whether a stored value can be reused.
 */
#include "materiaux/microsegregation/Zone.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/PhaseFraction.h"
#include "utilitaires/EvaluateurExpression.h"
#include "utilitaires/Messages.h"
#include "utilitaires/ZoneTableMulti.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>

namespace Microsegregation {

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char other than EOF,
// which an accented letter can give.
std::string enMajuscules(std::string mot)
{
  for (char& c : mot) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return mot;
}

} // namespace

// A static local is built at the first call, so the registry exists whenever a prototype asks for
// it, whatever the initialisation order of other globals.
RegistreParNom<Zone>& registreZones()
{
  static RegistreParNom<Zone> registre;
  return registre;
}

Zone::Zone(const char* type) { registreZones().insere(type, this); }

// Sets up the base part before the constructor of the kind reads its own keys; nom is read first
// because the later refusals quote it. A mother zone reserves one slot for the previous fraction,
// which shifts the zone's own parameters up by one. That slot holds 0 until someone writes it, so
// until then the whole fraction counts as growth.
Zone::Zone(ManagerDeFichier& bloc)
{
  if (!bloc.existeCle("Nom")) erreurDescription("Erreur: la zone n'a pas de nom!");
  bloc.lireCleFormatee(nom, std::string("Nom"));
  if (bloc.existeCle("ZoneMere")) {
    bloc.lireCleFormatee(nomZoneMere, std::string("ZoneMere"));
    avecZoneMere = 1;
    nbPrecedentes = 1;
  }
  fractionsPrecedentes.assign(static_cast<std::size_t>(nbPrecedentes), 0.0);
}

Zone::~Zone() = default;

// Returns a zone made with new by CloneMDF, so the caller owns it. The zone is not linked yet, and
// its kind is looked up by exact, case-sensitive name.
Zone* Zone::creeZone(const std::string& type, ManagerDeFichier& bloc)
{
  std::string genre = type;
  if (type == "Automate" || type == "CalculSurChamps") {
    for (int i = 0; i < 100; ++i)
      std::printf("###### WARNING!!! ##### keyword '%s' has changed to 'Operation'\n", type.c_str());
    genre = "Operation";
  }
  const RegistreParNom<Zone>& registre = registreZones();
  if (!registre.trouve(genre)) prototypeDe(registre, type, "Erreur: le type de zone microsegregation '");
  return registre.trouve(genre)->CloneMDF(bloc);
}

// The first zone bearing the name wins. A zone naming itself as mother is accepted here and
// refused later by verifieCycles.
void Zone::lieZones(const ListeZones& zones)
{
  if (!avecZoneMere) return;
  for (const auto& z : zones)
    if (z->donneNom() == nomZoneMere) {
      zoneMere = z.get();
      return;
    }
  erreurDescription("Erreur: la zone " + nom + " a une zone mere " + nomZoneMere + " indefinie.");
}

// Default for a kind that reads no other zone, such as the table. The mother zone is not added
// here either, as verifieCycles follows mothers in a walk of their own.
void Zone::ajouteDependances(std::vector<const Zone*>&) const {}

void Zone::verifieCycles(const ListeZones& zones)
{
  // Mother zones: each zone has at most one, so a walk along the chain that
  // comes back to its start, within as many steps as there are zones, is a
  // cycle (a structure living in them would recurse without end).
  for (const auto& depart : zones) {
    const Zone* z = depart->zoneMere;
    std::string ligne = "Erreur : microsegregation : les zones meres forment un cycle : " + depart->nom;
    // The bound on steps is needed for a chain that enters a cycle without belonging to it. With A
    // -> B -> C -> B, the walk from A never meets A again and stops after three steps; the walk
    // from B then reports B -> C -> B.
    for (std::size_t pas = 0; z && pas < zones.size(); ++pas, z = z->zoneMere) {
      ligne += " -> " + z->nom;
      if (z == depart.get()) erreurDescription(ligne);
    }
  }

  // Depth-first walk by number: 0 not seen, 1 on the current path, 2 done.
  const std::size_t n = zones.size();
  std::vector<int> etat(n, 0);
  std::vector<const Zone*> chemin;
  std::vector<const Zone*> voisins;
  // Finds a zone's position by address. The result n means that the pointer is not in the list,
  // and the walk below skips such a neighbour.
  auto indice = [&](const Zone* z) {
    for (std::size_t i = 0; i < n; ++i)
      if (zones[i].get() == z) return i;
    return n;
  };
  // Iterative walk: each frame is a zone and the position of its next neighbour.
  struct Cadre {
    std::size_t zone;
    std::vector<const Zone*> suivants;
    std::size_t prochain;
  };
  // Starting again from each zone not yet seen covers groups of zones that have no link between
  // them.
  for (std::size_t depart = 0; depart < n; ++depart) {
    if (etat[depart]) continue;
    std::vector<Cadre> pile;
    // voisins is a scratch list shared by all calls; the frame takes a copy, so clearing it for
    // the next zone leaves the frames already stacked intact.
    auto entre = [&](std::size_t i) {
      etat[i] = 1;
      voisins.clear();
      zones[i]->ajouteDependances(voisins);
      pile.push_back({i, voisins, 0});
    };
    entre(depart);
    while (!pile.empty()) {
      // This reference holds only until entre pushes a frame, which may move the stack's storage.
      // Nothing may use haut after the call to entre at the end of the loop.
      Cadre& haut = pile.back();
      if (haut.prochain == haut.suivants.size()) {
        etat[haut.zone] = 2;
        pile.pop_back();
        continue;
      }
      // The position advances before the descent, so the frame resumes at its next neighbour once
      // the deeper zones are done.
      const std::size_t j = indice(haut.suivants[haut.prochain++]);
      // Reaching a finished zone again is no cycle. If A reads B and C, and both read D, D is done
      // when C gets to it.
      if (j == n || etat[j] == 2) continue;
      if (etat[j] == 1) {
        std::string ligne = "Erreur : microsegregation : les zones forment un cycle :";
        // Drops the part of the path that only leads to the cycle. With the path A, B, C and C
        // reading B, the message lists B -> C -> B.
        std::size_t k = 0;
        while (pile[k].zone != j) ++k;
        for (; k < pile.size(); ++k) ligne += " " + zones[pile[k].zone]->donneNom() + " ->";
        ligne += " " + zones[j]->donneNom();
        erreurDescription(ligne);
      }
      entre(j);
    }
  }
}

// The temperature is compared exactly, so the slightest change evaluates again. The flag starts at
// 1, hence the first call computes whatever T is.
double Zone::fraction(double T)
{
  if (parametresModifies == 0 && T == derniereTemperature) return valeur();
  derniereTemperature = T;
  return calcule(T);
}

// With a mother zone, k = 0 is the previous fraction and k = 1 the first parameter of the kind;
// without one, k = 0 is already the kind's first. k must be below nbParametres, as no bound is
// checked.
double Zone::parametre(int k) const
{
  if (k < nbPrecedentes) return fractionsPrecedentes[static_cast<std::size_t>(k)];
  return donneParametres()[k - nbPrecedentes];
}

// The flag is raised when the address is handed out, not when the value is written. A caller that
// keeps the pointer and writes through it after a later evaluation leaves the flag down, so ask
// for the address again before each write.
double* Zone::adresseParametre(int k)
{
  parametresModifies = 1;
  if (k < nbPrecedentes) return &fractionsPrecedentes[static_cast<std::size_t>(k)];
  return modifieParametres() + (k - nbPrecedentes);
}

// Operation zones fill no descriptions, so their own parameters get the fallback text.
std::string Zone::nomParametre(int k) const
{
  if (k < nbPrecedentes) return "Fraction precedante de zone";
  const int d = k - nbPrecedentes;
  if (d >= 0 && d < static_cast<int>(descriptions.size())) return descriptions[static_cast<std::size_t>(d)];
  return "_no_description_";
}

// Slots are indexed by phase number, not by position in the list: phases numbered 0, 2 and 5 give
// six slots, three of them unused. An empty list gives no slot. Calling it again zeroes the values
// and may move them, so addresses taken before are no longer valid.
void Zone::liePhases(const ListePhases& phases)
{
  int plusGrand = -1;
  for (const auto& p : phases) plusGrand = std::max(plusGrand, p->donneNumero());
  fractionsTransformees.assign(static_cast<std::size_t>(plusGrand + 1), 0.0);
}

// Compares the fraction at T with parameter 0. From 0.25 to 0.75 the growth is 0.5; from 0.75 to
// 0.25 the zone has shrunk and the result is 0. A zone without a mother has no previous fraction
// to compare with and gives 0 too.
double Zone::croissanceDepuisZoneMere(double T)
{
  if (!avecZoneMere) return 0.0;
  const double d = fraction(T) - fractionsPrecedentes[0];
  return d >= 0 ? d : 0.0;
}

// An unknown phase reads as 0, whereas adresseFractionTransformee refuses it, since there would be
// no slot to write to.
double Zone::fractionTransformee(int phase) const
{
  return phase >= 0 && phase < static_cast<int>(fractionsTransformees.size())
             ? fractionsTransformees[static_cast<std::size_t>(phase)]
             : 0.0;
}

double* Zone::adresseFractionTransformee(int phase)
{
  if (phase < 0 || phase >= static_cast<int>(fractionsTransformees.size()))
    ErreurFatale("Erreur : microsegregation : la zone %s n'a pas de fraction transformee pour la phase %d\n",
                 nom.c_str(), phase);
  return &fractionsTransformees[static_cast<std::size_t>(phase)];
}

// Keeps the size, so addresses already obtained from adresseFractionTransformee remain valid.
void Zone::reinitialiseFractionsTransformees() { std::fill(fractionsTransformees.begin(), fractionsTransformees.end(), 0.0); }

// Declared noreturn, which relies on erreurDescription not coming back.
void Zone::cleManquante(const std::string& cle) const
{
  erreurDescription("Erreur: la cle '" + cle + "' n'est pas definie pour la zone " + nom);
}

// --- Operation ---------------------------------------------------------------

ZoneOperation::ZoneOperation(ManagerDeFichier& bloc) : Zone(bloc)
{
  if (!bloc.existeCle("Type")) cleManquante("Type");
  std::string type;
  bloc.lireCleFormatee(type, std::string("Type"));
  // The mode is matched without regard to case: "MinimumChamps" and "MINIMUMCHAMPS" are the same.
  type = enMajuscules(type);
  if (type == "CALCULSURZONES")
    mode = calculSurZones;
  else if (type == "CALCULSURCHAMPS")
    mode = calculSurChamps;
  else if (type == "MINIMUMCHAMPS")
    mode = minimumChamps;
  else
    erreurDescription("Erreur: le mode de calcul de zone automate '" + type + "' est inconnu.");

  // Only names are stored here; the pointers stay null until lieZones. ZonesPlus may be left out,
  // in which case calcule starts from 1, but ZonesMoins is required.
  if (mode == calculSurZones) {
    if (bloc.existeCle("ZonesPlus"))
      for (const std::string& n : lireListeNoms(bloc, "ZonesPlus")) plus.push_back({n, nullptr});
    if (!bloc.existeCle("ZonesMoins")) cleManquante("ZonesMoins");
    for (const std::string& n : lireListeNoms(bloc, "ZonesMoins")) moins.push_back({n, nullptr});
    nbParametresPropres = 0;
  } else if (mode == calculSurChamps) {
    if (!bloc.existeCle("NbChampsPlus")) cleManquante("NbChampsPlus");
    if (!bloc.existeCle("NbChampsMoins")) cleManquante("NbChampsMoins");
    bloc.lireCleFormatee(nbPlus, std::string("NbChampsPlus"));
    bloc.lireCleFormatee(nbMoins, std::string("NbChampsMoins"));
    // The signs are tested first and the total is compared by subtraction, so that two large
    // counts cannot overflow an int when added.
    if (nbPlus < 0 || nbMoins < 0 || nbPlus > 100000 - nbMoins)
      erreurDescription("Erreur : microsegregation : NbChampsPlus et NbChampsMoins de la zone " + nom +
                        " doivent etre des nombres positifs");
    nbParametresPropres = nbPlus + nbMoins;
  } else {
    if (!bloc.existeCle("NbChamps")) cleManquante("NbChamps");
    bloc.lireCleFormatee(nbChamps, std::string("NbChamps"));
    if (nbChamps < 0 || nbChamps > 100000)
      erreurDescription("Erreur : microsegregation : NbChamps de la zone " + nom + " doit etre un nombre positif");
    nbParametresPropres = nbChamps;
  }
  // In CALCULSURCHAMPS mode the parameters to add come first, then those to subtract; calcule
  // relies on this order.
  parametres.assign(static_cast<std::size_t>(nbParametresPropres), 0.0);
}

// Resolves both lists by name, first match first, and refuses a name without a zone, because
// calcule follows the pointers without testing them.
void ZoneOperation::lieZones(const ListeZones& zones)
{
  Zone::lieZones(zones);
  for (std::vector<Lien>* liste : {&plus, &moins})
    for (Lien& l : *liste) {
      for (const auto& z : zones)
        if (z->donneNom() == l.nom) {
          l.zone = z.get();
          break;
        }
      if (!l.zone) erreurDescription("Erreur: la zone " + nom + " depend d'une zone " + l.nom + " inexistante");
    }
}

// A zone named twice is added twice, which the cycle walk tolerates.
void ZoneOperation::ajouteDependances(std::vector<const Zone*>& dependances) const
{
  for (const Lien& l : plus) dependances.push_back(l.zone);
  for (const Lien& l : moins) dependances.push_back(l.zone);
}

// The recursion through other zones ends only because verifieCycles has refused loops. With no
// ZonesPlus and two ZonesMoins at 0.25 and 0.5, v goes 1, 0.75, 0.25.
double ZoneOperation::calcule(double T)
{
  double v = 0.0;
  if (mode == calculSurZones) {
    if (plus.empty())
      v = 1.0;
    else
      for (const Lien& l : plus) v += l.zone->fraction(T);
    for (const Lien& l : moins) v -= l.zone->fraction(T);
  } else if (mode == calculSurChamps) {
    for (int i = 0; i < nbPlus; ++i) v += parametres[static_cast<std::size_t>(i)];
    for (int i = nbPlus; i < nbPlus + nbMoins; ++i) v -= parametres[static_cast<std::size_t>(i)];
  } else if (mode == minimumChamps) {
    // Starting from 1 means that no parameter above 1 raises the result, and that zero parameters
    // give 1.
    v = 1.0;
    for (int i = 0; i < nbChamps; ++i) v = std::min(v, parametres[static_cast<std::size_t>(i)]);
  }
  if (v < 0) v = 0.0;
  if (v >= 1) v = 1.0;
  // Turns rounding residue into an exact zero: 1 - 0.7 - 0.3 leaves about 5.6e-17 in doubles.
  if (v < 1e-12) v = 0.0;
  courante = v;
  parametresModifies = 0;
  return v;
}

// --- Tabulated ---------------------------------------------------------------

ZoneTabule::ZoneTabule(const char* type) : Zone(type) {}

ZoneTabule::ZoneTabule(ManagerDeFichier& bloc) : Zone(bloc)
{
  if (!bloc.existeCle("Donnees")) erreurDescription("Erreur: Donnees non definies pour la zone " + nom);
  table = lireTabulation(bloc, "Donnees", "la zone " + nom);
  // valeur returns only the first result, so a table with more than one value column is refused.
  if (table->nbColonnesY() != 1)
    ErreurFatalePartagee(true, "Erreur [Microsegregation::ZoneTabule] la zone %s doit definir uniquement une fraction "
                               "de zone.\n",
                         nom.c_str());
  nbParametresPropres = table->nbParametres();
  // The workspace also holds the zone's parameters: modifieParametres points straight into it, and
  // no second copy has to be kept in step.
  travail = table->creeEspaceTravail();
  for (int i = 0; i < nbParametresPropres; ++i) descriptions.push_back("Colonne " + std::to_string(i) + " de la tabulation");
}

// Defined here because the header only forward-declares the workspace type, and unique_ptr needs
// the complete type to delete it.
ZoneTabule::~ZoneTabule() = default;

double ZoneTabule::valeur() const { return travail->resultats.empty() ? 0.0 : travail->resultats[0]; }
double* ZoneTabule::modifieParametres() { return travail->parametres.data(); }
const double* ZoneTabule::donneParametres() const { return travail->parametres.data(); }

// Locating depends on the parameters alone, so it is repeated only when they are marked changed. A
// change of temperature by itself costs just the interpolation, which uses the position left in
// travail.
double ZoneTabule::calcule(double T)
{
  if (parametresModifies) {
    table->localise(*travail);
    parametresModifies = 0;
  }
  table->interpole(T, *travail);
  return valeur();
}

// --- Expression --------------------------------------------------------------

ZoneExpression::ZoneExpression(const char* type) : Zone(type) {}

ZoneExpression::ZoneExpression(ManagerDeFichier& bloc) : Zone(bloc)
{
  if (!bloc.existeCle("Expression")) cleManquante("Expression");
  std::string texte, mot;
  std::istream* flux = bloc.ouvreFluxCle(std::string("Expression"));
  // Takes the text word by word up to the closing brace, which may stand alone or be stuck to the
  // last word: "1 - Zone_A}" gives "1 - Zone_A". Runs of blanks and line breaks become single
  // spaces.
  while (*flux >> mot) {
    const std::size_t fin = mot.find('}');
    if (fin == std::string::npos) {
      texte += mot + " ";
      continue;
    }
    texte += mot.substr(0, fin);
    break;
  }
  bloc.fermeFlux("Expression", flux);
  evaluateur = std::make_unique<EvaluateurExpression>(texte);
}

ZoneExpression::~ZoneExpression() = default;

// Builds one wrapper per name of the evaluator, in the same order, because calcule pairs
// variables[i] with valeurs[i]. The parameters get their size only here, so none can be written
// before linking.
void ZoneExpression::lieZones(const ListeZones& zones)
{
  Zone::lieZones(zones);
  nbParametresPropres = 0;
  variables.clear();
  for (const std::string& v : evaluateur->noms()) {
    if (v.compare(0, 5, "Zone_") == 0) {
      Zone* lue = nullptr;
      for (const auto& z : zones)
        if (z->donneNom() == v.substr(5)) {
          lue = z.get();
          break;
        }
      if (!lue) erreurDescription("Erreur: la zone " + nom + " depend d'une zone " + v + " inexistante");
      variables.push_back(std::make_unique<WrapperZone>(*this, *lue));
      continue;
    }
    if (v.compare(0, 11, "ChampParam_") != 0)
      erreurDescription("Erreur [ZoneExpression] : argument non reconnu : " + v);
    // An optional sign and the digits after it; a value past the range of
    // an int counts as no valid number.
    const char* chiffres = v.c_str() + 11;
    char* fin = nullptr;
    const long lu = std::strtol(chiffres, &fin, 10);
    const int n = (fin == chiffres || lu > 100000) ? 0 : static_cast<int>(lu);
    if (n < 1)
      ErreurFatalePartagee(true, "Erreur [ZoneExpression] : la numerotation des champs parametres commence a 1 : %s\n",
                           v.c_str());
    variables.push_back(std::make_unique<WrapperChampParam>(*this, n));
    std::printf("cp %d\n", n);
    descriptions.push_back("ChampParam_");
    // The count is the highest number used, not the number of names: ChampParam_3 alone gives
    // three parameters.
    nbParametresPropres = std::max(nbParametresPropres, n);
  }
  parametres.assign(static_cast<std::size_t>(nbParametresPropres), 0.0);
}

// The cast keeps the wrappers that read a zone and passes over parameters. Before lieZones the
// list is empty and a cycle would go unseen.
void ZoneExpression::ajouteDependances(std::vector<const Zone*>& dependances) const
{
  for (const auto& w : variables)
    if (auto* z = dynamic_cast<const WrapperZone*>(w.get())) dependances.push_back(&z->lue);
}

double ZoneExpression::calcule(double T)
{
  courante = 0.0;
  // A reference, not a copy: the evaluator computes from the values written through it.
  std::vector<double>& valeurs = evaluateur->valeurs();
  for (std::size_t i = 0; i < variables.size(); ++i) valeurs[i] = variables[i]->evalue(T);
  courante = evaluateur->evalue();
  return courante;
}

// The static locals make a second call harmless: each prototype is built and registered once.
void enregistreZones()
{
  // Heap prototypes, never deleted.
  static Zone* const operation = new ZoneOperation("Operation");
  static Zone* const tabule = new ZoneTabule("Tabule");
  static Zone* const expression = new ZoneExpression("Expression");
  (void)operation;
  (void)tabule;
  (void)expression;
}

} // namespace Microsegregation
