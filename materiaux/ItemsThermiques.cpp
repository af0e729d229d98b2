/*
 * Supplies thermal properties at a temperature by interpolating curves read from a property file.
 * Construction from a data block opens the file named there and turns its curves into tables;
 * calcule then only looks values up. ISConstanteThermique serves one material and tolerates
 * missing curves, while ISHomogThermique mixes phases by weights given as inputs and refuses a
 * file that lacks a curve it needs. Items made without a block hold no tables.
 */
#include "materiaux/ItemsThermiques.h"

#include "champs/ItemChamp.h"
#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>
#include <ostream>

namespace nuv {

namespace items_thermiques {

constexpr double decalageKelvin = 273.15;

// The property file named by the include key "Fichier" of the item block.
std::unique_ptr<ManagerDeFichier> fichierProprietes(ManagerDeFichier& bloc, const char* classe)
{
  // The manager made for the key is owned here and is needed only to get the file name; the one
  // returned belongs to the caller.
  std::unique_ptr<ManagerDeFichier> cle(bloc.existeCle("Fichier") ? bloc.creeManagerCle("Fichier") : nullptr);
  if (!cle)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : la cle Fichier (le fichier des proprietes) n'existe pas\n",
                         classe);
  const std::string nom = cle->getNomFichier();
  // Checked before the manager is built on the name, with the class name passed along for the
  // message.
  exigeFichierLisible(nom, classe, "des proprietes");
  return std::make_unique<ManagerDeFichier>(nom);
}

// The curve of key `cle` of `bloc` as a table; a curve of no point, or of
// more than one value per abscissa, is refused.
std::unique_ptr<TableLineaire> lireCourbe(ManagerDeFichier& bloc, const std::string& cle, const char* classe,
                                          const std::string& ou)
{
  std::unique_ptr<Fonction> courbe(creeFonctionTabulee(bloc, cle));
  if (courbe->donneNbColonnes() != 1 || courbe->donneNbPoints() < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la courbe %s du bloc %s n'a pas une valeur par abscisse (ou pas de point)\n",
                         classe, cle.c_str(), ou.c_str());
  // Sized for an abscissa and a value per point: 3 points ask for 6.
  auto table = std::make_unique<TableLineaire>(2 * courbe->donneNbPoints());
  table->setValeurs(courbe->donneAbscisses(), courbe->donneValeurs());
  return table;
}

}  // namespace items_thermiques

using namespace items_thermiques;

// --- ISConstanteThermique ---------------------------------------------------------

ISConstanteThermique::ISConstanteThermique(ManagerDeFichier* bloc)
{
  // Creation by name does not pass here; it uses the constructor without arguments.
  if (!bloc) ErreurFatale("Erreur : %s : pas de bloc de donnees\n", nomClasse);
  lireProprietes(*bloc);
}

// The table pointers are destroyed here, where TableLineaire is a complete type.
ISConstanteThermique::~ISConstanteThermique() = default;

void ISConstanteThermique::lireProprietes(ManagerDeFichier& bloc)
{
  std::unique_ptr<ManagerDeFichier> fichier = fichierProprietes(bloc, nomClasse);
  // The order of these names fixes the order of the outputs: calcule writes curve k to output k.
  // ISHomogThermique uses another order, with density first.
  static const char* const blocs[5] = {"ConductiviteThermique", "MasseSpecifique", "ChaleurMassique",
                                       "ViscositeDynamique", "Emissivite"};
  for (int k = 0; k < 5; ++k) {
    // A missing block is no error: its slot stays empty and calcule writes 0 for it.
    if (!fichier->existeCle(blocs[k])) continue;
    std::unique_ptr<ManagerDeFichier> sous(fichier->creeManagerCle(blocs[k]));
    courbes[k] = lireCourbe(*sous, "Data", nomClasse, blocs[k]);
  }
}

void ISConstanteThermique::calcule()
{
  const double T = entree(0).getValeurs()[0];
  // Three outputs are always written; a fourth adds the viscosity, and a fifth the emissivity.
  // Seven outputs still give n = 5.
  const std::size_t n = nbSorties() > 4 ? 5 : nbSorties() > 3 ? 4 : 3;
  for (std::size_t k = 0; k < n; ++k) {
    double& s = sortie(k).getValeurs()[0];
    s = courbes[k] ? courbes[k]->valeur(T, false) : 0.0;
  }
}

// Only the class name is written, not the curves, and lire consumes that one word to leave the
// stream at what follows.
void ISConstanteThermique::ecrire(std::ostream& flux) const { flux << nomClasse << "\n"; }

void ISConstanteThermique::lire(std::istream& flux)
{
  std::string mot;
  flux >> mot;
}

// The caller receives a new item without curves, or null when the name is another class's, so that
// several classes can be tried in turn.
ItemSolveur* ISConstanteThermique::creeParNom(const std::string& nom)
{
  return nom == nomClasse ? new ISConstanteThermique() : nullptr;
}

// --- ISHomogThermique ---------------------------------------------------------------

ISHomogThermique::ISHomogThermique(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : %s : pas de bloc de donnees\n", nomClasse);
  lireProprietes(*bloc);
}

ISHomogThermique::~ISHomogThermique() = default;

// Reads the phase names first, because they are the keys under which the curves are then looked up
// in each property block. Missing curves are tolerated while reading and reported together with
// their block and phase at the end, once it is known which ones calcule needs.
void ISHomogThermique::lireProprietes(ManagerDeFichier& bloc)
{
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> fichier = fichierProprietes(bloc, nomClasse);
  const std::string nomFichier = fichier->getNomFichier();
  if (fichier->existeCle("Nom")) fichier->lireCleFormatee(nomPrimaire, "Nom");
  // Cleared first so that a second reading does not add to the names of the first.
  nbSecondaires = 0;
  nomsSecondaires.clear();
  if (fichier->existeCle("TTT")) {
    std::unique_ptr<ManagerDeFichier> ttt(fichier->creeManagerCle("TTT"));
    // A missing count is the stream's "Cle introuvable".
    std::istream* flux = ttt->ouvreFluxCle("NbPhasesSecondaires");
    *flux >> nbSecondaires;
    // The stream's state is saved before the stream is closed, since it must not be queried
    // afterwards.
    const bool lu = static_cast<bool>(*flux);
    ttt->fermeFluxCle(flux, "NbPhasesSecondaires");
    if (!lu || nbSecondaires < 0)
      ErreurFatalePartagee(maitre, "Erreur : %s : NbPhasesSecondaires du fichier %s n'est pas un nombre positif ou nul\n",
                           nomClasse, nomFichier.c_str());
    if (nbSecondaires > 0) {
      std::istream* noms = ttt->ouvreFluxCle("NomPhasesSecondaires");
      // One name read at a time: the count never sizes anything before the
      // names are there.
      for (int s = 0; s < nbSecondaires; ++s) {
        std::string nom;
        // The stream runs on past the key's value: a brace ends it.
        if (!(*noms >> nom) || nom[0] == '}' || nom[0] == '{') break;
        nomsSecondaires.push_back(nom);
      }
      // Closed before the count is compared, so the stream is released on the short list too.
      ttt->fermeFluxCle(noms, "NomPhasesSecondaires");
      if (static_cast<int>(nomsSecondaires.size()) != nbSecondaires)
        ErreurFatalePartagee(maitre,
                             "Erreur : %s : NbPhasesSecondaires vaut %d mais NomPhasesSecondaires du fichier %s n'a "
                             "que %d noms\n",
                             nomClasse, nbSecondaires, nomFichier.c_str(), static_cast<int>(nomsSecondaires.size()));
    }
  }
  // Index 0 is the primary phase and s = 1 .. n the secondary ones; the tables, valeur and calcule
  // all rely on this numbering.
  std::vector<std::string> phases{nomPrimaire};
  phases.insert(phases.end(), nomsSecondaires.begin(), nomsSecondaires.end());

  // Fills one property with one slot per phase. The slots start null, and a missing block or phase
  // leaves them so for the checks at the end.
  const auto lireBloc = [&](Propriete p, const char* cle) {
    tables[p].clear();
    tables[p].resize(phases.size());
    if (!fichier->existeCle(cle)) return;
    std::unique_ptr<ManagerDeFichier> sous(fichier->creeManagerCle(cle));
    for (std::size_t s = 0; s < phases.size(); ++s) {
      if (!sous->existeCle(phases[s])) continue;
      tables[p][s] = lireCourbe(*sous, phases[s], nomClasse, cle);
      tables[p][s]->decaleAbscisses(decalageKelvin);
    }
  };
  std::printf("Avant conductivite thermique?\n");
  lireBloc(conductivite, "ConductiviteThermique");
  std::printf("Avant chaleur Massique?\n");
  lireBloc(chaleurMassique, "ChaleurMassique");
  lireBloc(masseSpecifique, "MasseSpecifique");
  // Dropped first, so that a file without this curve cannot keep the one of an earlier reading.
  // Only the primary phase has a solid fraction.
  fractionSolide.reset();
  if (fichier->existeCle("FractionSolide")) {
    std::unique_ptr<ManagerDeFichier> sous(fichier->creeManagerCle("FractionSolide"));
    if (sous->existeCle(nomPrimaire)) {
      fractionSolide = lireCourbe(*sous, nomPrimaire, nomClasse, "FractionSolide");
      fractionSolide->decaleAbscisses(decalageKelvin);
    }
  }
  lireBloc(chaleurLatente, "ChaleurLatente");

  // What the computation reads: the primary phase's conductivity, density,
  // specific heat and solid fraction, and every property of each secondary
  // phase.
  static const char* const blocs[4] = {"ConductiviteThermique", "ChaleurMassique", "MasseSpecifique",
                                       "ChaleurLatente"};
  if (!fractionSolide)
    ErreurFatalePartagee(maitre, "Erreur : %s : le fichier %s n'a pas de courbe FractionSolide.%s\n", nomClasse,
                         nomFichier.c_str(), nomPrimaire.c_str());
  // The latent heat starts at phase 1 because calcule reads it for secondary phases only. blocs is
  // indexed by the same p as tables, so its names must follow the order of the Propriete values.
  for (int p = 0; p < 4; ++p)
    for (std::size_t s = p == chaleurLatente ? 1 : 0; s < phases.size(); ++s)
      if (!tables[p][s])
        ErreurFatalePartagee(maitre, "Erreur : %s : le fichier %s n'a pas de courbe %s.%s\n", nomClasse,
                             nomFichier.c_str(), blocs[p], phases[s].c_str());
}

// The pointer is not tested: the checks of lireProprietes guarantee the tables calcule asks for,
// but not the primary phase's latent heat.
double ISHomogThermique::valeur(Propriete p, int phase, double T) const
{
  return tables[p][static_cast<std::size_t>(phase)]->valeur(T, false);
}

void ISHomogThermique::calcule()
{
  // The solid fraction curve doubles as the sign that a file was read, since lireProprietes
  // demands it. Without this test, an item made by name would dereference a null table.
  if (!fractionSolide)
    ErreurFatale("Erreur : %s : aucun fichier de proprietes n'a ete lu (item sans bloc)\n", nomClasse);
  const int n = nbSecondaires;
  const double T = entree(0).getValeurs()[0];
  const double Ts = fractionSolide->abscisse(0) - decalageKelvin;
  double rho = 0.0, cp = 0.0, k = 0.0, L = 0.0;
  // Inputs 1 .. n weight the conductivity, density and specific heat, and n + 1 .. 2n the latent
  // heat. With n = 2, phase 2 uses inputs 2 and 4.
  for (int s = 1; s <= n; ++s) {
    const double c = entree(static_cast<std::size_t>(s)).getValeurs()[0];
    const double dl = entree(static_cast<std::size_t>(n + s)).getValeurs()[0];
    k += c * valeur(conductivite, s, T);
    rho += c * valeur(masseSpecifique, s, T);
    cp += c * valeur(chaleurMassique, s, T);
    L += dl * valeur(chaleurLatente, s, T);
  }
  const bool liquide = T > Ts;
  // Above Ts the primary phase replaces the sums. Below it, a sum of exactly 0, as with no
  // secondary phase or all weights zero, also falls back on the primary value; each property is
  // tested on its own.
  if (liquide || k == 0.0) k = valeur(conductivite, 0, T);
  if (liquide || rho == 0.0) rho = valeur(masseSpecifique, 0, T);
  if (liquide || cp == 0.0) cp = valeur(chaleurMassique, 0, T);
  // L has no such fallback: with no secondary phase it is 0 on both sides of Ts.
  if (liquide) L = 0.0;
  sortie(0).getValeurs()[0] = rho;
  sortie(1).getValeurs()[0] = cp;
  sortie(2).getValeurs()[0] = k;
  sortie(3).getValeurs()[0] = L;
}

void ISHomogThermique::ecrire(std::ostream& flux) const { flux << nomClasse << "\n"; }

// Restores no property; the word is read but not compared with the class name.
void ISHomogThermique::lire(std::istream& flux)
{
  std::string mot;
  flux >> mot;
}

ItemSolveur* ISHomogThermique::creeParNom(const std::string& nom)
{
  return nom == nomClasse ? new ISHomogThermique() : nullptr;
}

// These two prototypes live in place, as static objects.
void enregistreISHomogThermique()
{
  // Built on the first call and kept until the program ends; later calls do not build another. The
  // exemplaire argument selects a constructor other than the one taking a data block, so no file
  // is read.
  static ISHomogThermique prototype(exemplaire);
}

void enregistreISConstanteThermique()
{
  static ISConstanteThermique prototype(exemplaire);
}

} // namespace nuv
