/*
 * Advances the phase fractions of a steel point in place over one time step, using a TTT diagram
 * loaded once at construction. Construction reads the diagram, sizes the tables for its phases,
 * then derives A3, A1 and the heating constant, so its steps can't be reordered. For a point,
 * calcule binds the views, saves the old fractions, runs either austenitise or transforme, and
 * turns the differences into rates. Fractions and the incubation sum enter with their previous
 * values in the solution views, which therefore carry the history from step to step.
 */
#include "materiaux/ItemSolveurTTT.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/DiagrammeTTT0.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace nuv {

namespace {

// Every process builds the item from the same block and file, and meets the
// same fault at the same point.
[[noreturn]] void refuse(const std::string& texte)
{
  // The text goes through "%s", so a percent sign in a file or phase name is printed as it is and
  // not taken for a format.
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ItemSolveurTTT : %s\n", texte.c_str());
}

// Austenitisation increments are rounded to 0 below, to 1 above.
constexpr double seuilBas = 0.0001, seuilHaut = 0.9999;

} // namespace

// This form leaves the diagram null too; prepare refuses to sweep with such an item.
ItemSolveurTTT::ItemSolveurTTT(Exemplaire e) : ItemSolveurEnregistre(e) {}

ItemSolveurTTT::ItemSolveurTTT() = default;

// The order matters: lireDiagramme fills diagramme and n before the critical temperatures are
// asked for. Although it is virtual, a call from this constructor runs this class's version, not
// an override.
ItemSolveurTTT::ItemSolveurTTT(ManagerDeFichier* bloc)
{
  if (!bloc) refuse("pas de bloc de donnees");
  lireDiagramme(*bloc);
  diagramme->temperaturesCritiques(A3, A1);
  P = diagramme->donneParametreAustenitisation();
  // Written as a negated comparison so that a NaN is refused along with zero and negative values,
  // before P cubed becomes a divisor.
  if (!(P > 0.0))
    refuse("le parametre_Austenitisation du diagramme TTT (fichier " + nomFichier + ") doit etre positif, il vaut " +
           std::to_string(P));
  // Heating from A3 at one degree per unit of time, dA/dt = (reste - A) K (T - A3)^2 leaves exp(-K
  // P^3 / 3) = 0.01 of the untransformed part at A3 + P. So P is the overheating at which 99 % has
  // turned; P = 100 gives K of about 1.38e-5.
  K = -3.0 * std::log(0.01) / (P * P * P);
}

// Defined here, where DiagrammeTTT0 is complete: the header only declares it, and unique_ptr can't
// delete an incomplete type.
ItemSolveurTTT::~ItemSolveurTTT() = default;

void ItemSolveurTTT::lireDiagramme(ManagerDeFichier& bloc)
{
  std::unique_ptr<ManagerDeFichier> cle(bloc.existeCle(std::string("Fichier")) ? bloc.creeManagerCle("Fichier")
                                                                                : nullptr);
  if (!cle) refuse("la cle Fichier (le fichier du diagramme TTT) n'existe pas");
  nomFichier = cle->getNomFichier();
  exigeFichierLisible(nomFichier, "ItemSolveurTTT", "du diagramme TTT");
  ManagerDeFichier fichier(nomFichier);
  std::unique_ptr<ManagerDeFichier> racine(
    fichier.existeCle(std::string("diagrammeTTT0")) ? fichier.creeManagerCle("diagrammeTTT0") : nullptr);
  if (!racine) refuse("le fichier " + nomFichier + " n'a pas de bloc diagrammeTTT0");
  diagramme = std::make_unique<DiagrammeTTT0>(*racine, "type");
  // Must follow the creation of the diagram, which it dereferences without a test.
  attacheDiagramme();
}

void ItemSolveurTTT::attacheDiagramme()
{
  const DiagrammeTTT0& d = *diagramme;
  n = d.donneNbPhases();
  // A diagram of another type word holds nothing: its missing A3 stops the
  // run next, with its own message.
  if (n < 0) return;
  const std::string dans = " du diagramme TTT (fichier " + nomFichier + ")";
  if (n < 2) refuse("il faut au moins deux phases" + dans + ", il y en a " + std::to_string(n));
  const std::size_t taille = static_cast<std::size_t>(n);
  autresPhases.clear();
  fractions.assign(taille, nullptr);
  vitesses.assign(taille, nullptr);
  avant.assign(taille, 0.0);

  // Starts at 1 because phase 0 is the parent. Names must match exactly, case included; any other
  // name goes to autresPhases, whose fractions heating holds constant.
  for (int i = 1; i < n; ++i) {
    const std::string& nom = d.donneNomPhase(i);
    if (nom == "Martensite")
      martensite = i;
    else if (nom == "Bainite")
      bainite = i;
    else if (nom == "Perlite")
      perlite = i;
    else if (nom == "Ferrite")
      ferrite = i;
    else
      autresPhases.push_back(i);
  }

  const int nbReactions = std::max(d.donneNbReactions(), 0);
  phaseProduit.assign(static_cast<std::size_t>(nbReactions), -1);
  for (int r = 0; r < nbReactions; ++r) {
    const std::string produit = d.donnePhaseProduit(r);
    const int j = d.donneIndicePhase(produit);
    // Index 0 is the parent phase, which can't be its own product, and a negative index is an
    // unknown name. After this test, phaseProduit can index the fractions directly.
    if (j < 1)
      refuse("la phase produit " + produit + " de la reaction " + d.donneNomReaction(r) +
             (j == 0 ? " est la phase mere" : " n'est pas une phase") + dans);
    phaseProduit[static_cast<std::size_t>(r)] = j;
  }
  const std::vector<ActionIntervalleTTT>& croissance = d.donneActionsCroissance();
  // Refused at load time, because transforme would otherwise cut the list to its first three
  // reactions without a word.
  for (std::size_t a = 0; a < croissance.size(); ++a)
    if (croissance[a].donneNombre() > maxReactionsCroissance)
      refuse("l'intervalle de croissance actionC" + std::to_string(a + 1) + dans + " liste " +
             std::to_string(croissance[a].donneNombre()) + " reactions, au plus " +
             std::to_string(maxReactionsCroissance) + " sont calculees");
  // At least one slot, since transforme hands out data() and reads indices[0].
  indices.assign(static_cast<std::size_t>(std::max(nbReactions, 1)), -1);
}

void ItemSolveurTTT::prepare()
{
  // The lists come from the data file: every process meets this alike.
  if (!diagramme) refuse("item sans diagramme");
  if (nbEntrees() != 5)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item ItemSolveurTTT attend 5 champs parametres, il en a %zu\n",
                         nbEntrees());
  // Fractions, then rates, then the incubation sum: four phases need 9 solution fields.
  const std::size_t attendues = 2 * static_cast<std::size_t>(n) + 1;
  if (nbSorties() != attendues)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item ItemSolveurTTT attend %zu champs solutions (2 x %d phases + 1), il en a "
                         "%zu\n",
                         attendues, n, nbSorties());
}

void ItemSolveurTTT::lieParametres()
{
  // Addresses are taken again at every point because the views move with the sweep.
  for (std::size_t i = 0; i < 5; ++i) parametre[i] = entree(i).getValeurs();
}

void ItemSolveurTTT::lieSolutions()
{
  const std::size_t m = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < m; ++i) {
    fractions[i] = sortie(i).getValeurs();
    vitesses[i] = sortie(m + i).getValeurs();
  }
  sommeIncubation = sortie(2 * m).getValeurs();
}

void ItemSolveurTTT::calcule()
{
  lieParametres();
  lieSolutions();
  // Brings both temperatures to the diagram's scale, in which A3 is expressed.
  const double decalage = *parametre[4];
  const double Tn = *parametre[0] - decalage, To = *parametre[1] - decalage, dt = *parametre[3];
  // A point's own value: this process alone may meet it.
  if (!pasDeTempsValide(dt))
    ErreurFatale("Erreur : l'item ItemSolveurTTT : le pas de temps vaut %g, il doit etre positif\n", dt);
  const double vitesse = (Tn - To) / dt;
  // Saved before the update, which overwrites the fractions in place; the rates below need the old
  // values.
  for (int i = 0; i < n; ++i) avant[static_cast<std::size_t>(i)] = fraction(i);

  // A steady temperature counts as cooling, so an isothermal hold below A3 keeps transforming.
  // Heating below A3, or cooling at or above it, changes no fraction and gives zero rates.
  if (vitesse > 0.0 && Tn >= A3)
    austenitise(Tn, dt);
  else if (vitesse <= 0.0 && Tn < A3)
    transforme(Tn, To, dt);

  for (int i = 0; i < n; ++i) *vitesses[static_cast<std::size_t>(i)] = (fraction(i) - avant[static_cast<std::size_t>(i)]) / dt;
}

void ItemSolveurTTT::transforme(double Tn, double To, double dt)
{
  const DiagrammeTTT0& d = *diagramme;
  double& S = *sommeIncubation;
  double consomme = 0.0;
  int nombre = 0;
  // The whole part of S counts the reactions already incubated. Below 1, only the first reaction
  // of the germination interval incubates; at 1 or more this phase is skipped and consomme stays
  // 0, leaving all of dt to growth.
  if (S < 1.0) {
    d.reactionsGermination(Tn, nombre, indices.data());
    if (nombre > 0) d.incubation(indices[0], To, dt, 1.0, 0.0, S, consomme);
  }
  if (S < 1.0) return;
  // Intervals are looked up at the current temperature, reactions run at the
  // previous one; the parent of every growth is phase 0.
  d.reactionsCroissance(Tn, nombre, indices.data());
  nombre = std::min(nombre, maxReactionsCroissance);
  if (nombre <= 0) return;
  double& mere = fraction(0);
  const int r0 = indices[0];
  d.croissance(r0, To, dt - consomme, mere, fraction(phaseProduit[static_cast<std::size_t>(r0)]));
  double tau = d.tempsDebut(To, r0);
  // Reaction i grows once S reaches i + 1, and tau hands it the start time of the reaction before
  // it. With S = 2.3, reactions 0 and 1 grow while reaction 2 still works towards 3. Each growth
  // draws on the same parent, so list order decides who is served first.
  for (int i = 1; i < nombre; ++i) {
    const int ri = indices[static_cast<std::size_t>(i)];
    const double taui = d.tempsDebut(To, ri);
    double ci = 0.0;
    d.incubation(ri, To, dt, i + 1.0, tau, S, ci);
    if (S >= i + 1.0) d.croissance(ri, To, dt - ci, mere, fraction(phaseProduit[static_cast<std::size_t>(ri)]));
    tau = taui;
  }
}

void ItemSolveurTTT::austenitise(double T, double dt)
{
  // Heating turns back only the four phases it knows; another product phase
  // keeps its fraction, and the austenite makes up the rest, so that the
  // fractions still sum to 1 (with none of them, reste is 1).
  double autres = 0.0;
  for (int i : autresPhases) autres += fraction(i);
  const double reste = 1.0 - autres;
  double& A = fraction(0);
  perliteAvant = lirePhase(perlite);
  ferriteAvant = lirePhase(ferrite);
  const double p0 = perliteAvant, f0 = ferriteAvant;
  // Austenite is rebuilt as the complement, so the martensite and bainite cleared just below pass
  // to it at once.
  A = reste - (p0 + f0);
  fixePhase(martensite, 0.0);
  fixePhase(bainite, 0.0);
  if (A > seuilHaut) {
    A = reste;
    fixePhase(ferrite, 0.0);
    fixePhase(perlite, 0.0);
  }
  // Explicit step of the heating law, proportional to what is left to transform. Rounding the
  // increment to 1 or 0 finishes a nearly complete change and drops a negligible one.
  double increment = (reste - A) * K * (T - A3) * (T - A3) * dt;
  if (increment > seuilHaut) increment = 1.0;
  if (increment < seuilBas) increment = 0.0;
  A += increment;
  // Pearlite is consumed first, then ferrite.
  if (p0 > increment) {
    fixePhase(perlite, p0 - increment);
    fixePhase(ferrite, f0);
  } else {
    fixePhase(perlite, 0.0);
    // With p0 = 0.3, f0 = 0.5 and an increment of 0.4, pearlite drops to 0 and ferrite gives the
    // remaining 0.1, ending at 0.4. When both run out, A is set to reste and not left above it.
    if (f0 + p0 - increment > 0.0) {
      fixePhase(ferrite, f0 + p0 - increment);
    } else {
      fixePhase(ferrite, 0.0);
      A = reste;
    }
  }
  const double somme =
      lirePhase(ferrite) + lirePhase(perlite) + lirePhase(martensite) + lirePhase(bainite) + A + autres;
  // Only reports the imbalance; the step goes on with these fractions.
  if (somme > 1.1 || somme < 0.9) {
    std::cout << "Aust :" << A << " -Fe :" << lirePhase(ferrite) << "Pe :" << lirePhase(perlite) << " -Mar :"
              << lirePhase(martensite) << "  Bai=" << lirePhase(bainite) << '\n'
              << " Attention Probleme dans le calcul des proportions de phases !! somme =" << somme << std::endl;
  }
  if (A > seuilHaut) {
    A = reste;
    fixePhase(ferrite, 0.0);
    fixePhase(perlite, 0.0);
  }
  if (A < seuilBas) A = 0.0;
}

void ItemSolveurTTT::ecrire(std::ostream& flux) const { flux << nomClasse << '\n'; }

void ItemSolveurTTT::lire(std::istream& flux)
{
  // Takes the class name written by ecrire off the stream without comparing it; the diagram itself
  // is not part of this exchange.
  std::string mot;
  flux >> mot;
}

void enregistreItemSolveurTTT()
{
  // Built in place, destroyed at process exit.
  static ItemSolveurTTT prototype(exemplaire);
}

} // namespace nuv
