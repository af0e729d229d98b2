/*
 * Builds the velocity and flag conditions that do not depend on where a node lies. Every Lire_MDF
 * reads TIME_DEPENDENCE first and then its own keys, mostly into locals that replace the members
 * once the whole read has succeeded. calculeCL, or calculeCLEntite for field values, then returns
 * a newly allocated condition, or null when there is nothing valid to impose. The listed velocity
 * is the one generator whose calculeCL changes its state: a cursor advances with each vector, so
 * the order of calls decides which entity gets which.
 */
#include "conditions/GenCLVitesse.h"

#include "champs/sequentiel/Champ.h"
#include "conditions/CLDefault.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/CLvitesse.h"
#include "donnees/ManagerDeFichier.h"

#include <iostream>
#include <limits>
#include <ostream>

const std::string GenCLDefault::nomType = "GenCLDefault";
const std::string GenCLvitesseDDL::nomType = "GenCLvitesseDDL";
const std::string GenCLvitesseImposee::nomType = "GenCLvitesseImposee";
const std::string GenCLvitesseNulle::nomType = "GenCLvitesseNulle";
const std::string GenCLvitesseChamp::nomType = "GenCLvitesseChamp";
const std::string GenCLStokesMini::nomType = "GenCLStokesMini";
const std::string GenCLVecteurDirichlet::nomType = "GenCLVecteurDirichlet";

Vecteur<double> vecteurDe(const std::vector<double>& valeurs)
{
  Vecteur<double> v(static_cast<std::uint32_t>(valeurs.size()));
  for (std::uint32_t i = 0; i < v.taille(); ++i) *v.element(i) = valeurs[i];
  return v;
}

// ---------------------------------------------------------------------------

void GenCLDefault::Lecture(std::istream&)
{
  afficheAFaire(nomType, " :: Lecture , A FAIRE !!!");
}

void GenCLDefault::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
}

ConditionLimite* GenCLDefault::calculeCL(const double*, unsigned)
{
  return new CLDefault();
}

// ---------------------------------------------------------------------------

void GenCLvitesseDDL::affiche(std::ostream& flux) const
{
  afficheBase(flux);
  flux << "DegDeLib : " << std::endl << DegDeLib << std::endl;
}

void GenCLvitesseDDL::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
  const bool aDimension = bloc->existeCle("dimension");
  const bool aDegres = bloc->existeCle("DegDeLib");
  // Both absences are reported before returning, and the mask already held stays.
  if (!aDimension || !aDegres) {
    if (!aDimension) std::cerr << "la cle dimension du plan n'a pas ete detectee" << std::endl;
    if (!aDegres) std::cerr << "la cle DegDeLib du plan n'a pas ete detectee" << std::endl;
    return;
  }
  unsigned long long d = 0;
  std::vector<double> degres;
  if (!litCompte(bloc, "dimension", d) || !litNombres(bloc, "DegDeLib", d, degres)) return;
  DegDeLib = vecteurDe(degres);
}

ConditionLimite* GenCLvitesseDDL::calculeCL(const double*, unsigned dim)
{
  // A mask of 3 components on a 2-D mesh answers null without a message.
  if (estIncomplet() || dim != DegDeLib.taille()) return nullptr;
  return new CLvitesseDDL(DegDeLib);
}

// ---------------------------------------------------------------------------

void GenCLvitesseImposee::oublieListe()
{
  tab_liste.clear();
  nombreVecteurs = 0;
  dimensionVecteurs = 0;
  indice_courant = 0;
}

void GenCLvitesseImposee::affiche(std::ostream& flux) const
{
  afficheBase(flux);
  flux << "nbre de vecteur vitesse : " << nombreVecteurs << std::endl;
  flux << "dimension des vecteurs vitesse : " << dimensionVecteurs << std::endl;
  flux << "indice_courant : " << indice_courant << std::endl;
  if (!tab_liste.empty()) {
    for (unsigned i = 0; i < nombreVecteurs; ++i)
      for (unsigned j = 0; j < dimensionVecteurs; ++j)
        flux << "tab_liste[" << i << "," << j << "] : "
             << tab_liste[static_cast<std::size_t>(i) * dimensionVecteurs + j] << std::endl;
  } else {
    flux << "tab_liste : " << "NULL" << std::endl;
  }
  if (vitesse_constante.taille() > 0)
    flux << "vitesse_constante : " << vitesse_constante << std::endl;
  else
    flux << "vitesse_constante : " << "NULL" << std::endl;
}

void GenCLvitesseImposee::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
  // calculeCL prefers the constant to the list, so a constant left from an earlier read would hide
  // a new list. Both are dropped before either key is looked at.
  tab_liste.clear();
  nombreVecteurs = 0;
  vitesse_constante.libere();

  // The list wins when both keys are present; vitesse_constante is then not read.
  if (bloc->existeCle("liste")) {
    // Two counts, then the vectors; the counts size nothing before the
    // values are there.
    long long m = -1, d = -1;
    std::vector<double> valeurs;
    const bool lu = litValeur(bloc, "liste", [&](std::istream& flux) {
      if (!(flux >> m >> d)) return false;
      const long long plus = std::numeric_limits<unsigned>::max();
      // Signed reads let a negative count be refused instead of wrapping. The upper bound keeps
      // the later casts to unsigned exact and m * d within 64 bits.
      if (m < 0 || d < 0 || m > plus || d > plus) return false;
      // An empty list such as 0 3 is accepted, but calculeCL then has nothing to hand out.
      if (m == 0 || d == 0) return true;
      const unsigned long long total = static_cast<unsigned long long>(m) * static_cast<unsigned long long>(d);
      for (unsigned long long k = 0; k < total; ++k) {
        double x = 0.0;
        if (!(flux >> x)) return false;
        valeurs.push_back(x);
      }
      return true;
    });
    indice_courant = 0;
    if (!lu) {
      oublieListe();
      return;
    }
    // The text 2 3 1 0 0 0 1 0 gives two vectors of three components, (1, 0, 0) and (0, 1, 0),
    // stored one after the other.
    nombreVecteurs = static_cast<unsigned>(m);
    dimensionVecteurs = static_cast<unsigned>(d);
    tab_liste = std::move(valeurs);
    return;
  }

  if (bloc->existeCle("vitesse_constante")) {
    if (!bloc->existeCle("vitesse_constante.dimension") || !bloc->existeCle("vitesse_constante.vitesse")) {
      std::cerr << "Le cle dimension ou vitesse n'est pas detectee "
                << "dans le bloc GenCLvitesseImposee" << std::endl;
      return;
    }
    unsigned long long d = 0;
    std::vector<double> vitesse;
    if (!litCompte(bloc, "vitesse_constante.dimension", d) || !litNombres(bloc, "vitesse_constante.vitesse", d, vitesse))
      return;
    vitesse_constante = vecteurDe(vitesse);
    return;
  }

  oublieListe();
  std::cerr << "Aucune cle valide n'est detectee dans le bloc GenCLvitesseImposee" << std::endl;
}

ConditionLimite* GenCLvitesseImposee::calculeCL(const double*, unsigned)
{
  if (estIncomplet()) return nullptr;
  // A list that has been used up ends here too, because handing out its last vector clears it.
  if (tab_liste.empty() && vitesse_constante.taille() == 0) {
    std::cerr << "Pas de calcul de CL ( GenCLvitesseImposee ), "
              << "il n'y a pas de vecteur ds la liste ou il n'y a pas de vitesse_constante" << std::endl;
    return nullptr;
  }
  if (vitesse_constante.taille() > 0) return new CLvitesseImposee(vitesse_constante);

  ConditionLimite* resultat = nullptr;
  // Both sides are widened to 64 bits; comparing the int with the unsigned directly would convert
  // the index to unsigned.
  if (indice_courant < static_cast<long long>(nombreVecteurs) && dimensionVecteurs != 0) {
    Vecteur<double> v(dimensionVecteurs);
    // The cast precedes the product so that the offset is computed in std::size_t. With three
    // components, index 1 starts at value 3.
    const std::size_t debut = static_cast<std::size_t>(indice_courant) * dimensionVecteurs;
    for (unsigned j = 0; j < dimensionVecteurs; ++j) *v.element(j) = tab_liste[debut + j];
    resultat = new CLvitesseImposee(v);
    // With two vectors, the second call hands out vector 1 and clears the list; a third call gets
    // the message and null.
    ++indice_courant;
  }
  // The last vector handed out uses the list up.
  if (indice_courant >= static_cast<long long>(nombreVecteurs)) oublieListe();
  return resultat;
}

// ---------------------------------------------------------------------------

void GenCLvitesseNulle::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
}

ConditionLimite* GenCLvitesseNulle::calculeCL(const double*, unsigned dim)
{
  // No component is written here: the new Vecteur is relied on to start at zero. A dim of 0 still
  // gives a condition, not null.
  return new CLvitesseImposee(Vecteur<double>(dim));
}

// ---------------------------------------------------------------------------

void GenCLvitesseChamp::affiche(std::ostream& flux) const
{
  afficheBase(flux);
  flux << "nom_Champ : " << nom_Champ << std::endl;
  flux << "le_Champ : " << (le_Champ ? le_Champ->getNom() : "NULL") << std::endl;
}

void GenCLvitesseChamp::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
  // Cleared first so that a block without the key does not keep the old name. A field already
  // attached stays attached.
  nom_Champ.clear();
  if (bloc->existeCle("nom_Champ"))
    bloc->lireCleFormatee(nom_Champ, "nom_Champ");
  else
    std::cerr << "Le cle nom_Champ n'est pas detectee dans le bloc GenCLvitesseChamp" << std::endl;
}

ConditionLimite* GenCLvitesseChamp::calculeCL(const double*, unsigned)
{
  return nullptr;
}

ConditionLimite* GenCLvitesseChamp::calculeCLEntite(const double*, unsigned numero, const char*)
{
  if (!le_Champ || !le_Champ->getTableauValeurs()) return nullptr;
  const long long n = le_Champ->getTailleBloc();
  // The zone's numbers come from the field's mesh; a number beyond the
  // field's values reads nothing.
  if (n < 0 || (static_cast<long long>(numero) + 1) * n > le_Champ->getNbValeurs()) return nullptr;
  // Blocks follow one another by entity number: with n = 3, entity 2 needs a field of at least 9
  // values and reads values 6 to 8.
  const double* v = le_Champ->getTableauValeurs() + numero * n;
  // One entry more than the block. For n = 3 the flags end up as 1, 1, 1, 0: three field values
  // imposed, then a free component whose value is set to 0.
  std::vector<int> drapeaux(static_cast<std::size_t>(n) + 1, 1);
  std::vector<double> valeurs(v, v + n);
  drapeaux[static_cast<std::size_t>(n)] = 0;
  valeurs.push_back(0.0);
  return new CLStokesMini(static_cast<int>(n) + 1, drapeaux.data(), valeurs.data());
}

// ---------------------------------------------------------------------------

template <class D, class Condition>
void GenCLDrapeauxValeurs<D, Condition>::affiche(std::ostream& flux) const
{
  // The base class depends on D, so its members are found only through this->.
  this->afficheBase(flux);
  flux << "Dimension du vecteur : " << n << std::endl;
  const auto tableau = [&](const char* titre, const auto& valeurs) {
    flux << titre;
    if (valeurs.empty()) {
      flux << "NULL";
    } else {
      flux << "[ ";
      for (const auto& x : valeurs) flux << x << " ";
      flux << "]";
    }
    flux << std::endl;
  };
  tableau("Degree De Liberte : ", DegDeLib);
  tableau("Valeur : ", valeur);
}

template <class D, class Condition>
void GenCLDrapeauxValeurs<D, Condition>::Lire_MDF(ManagerDeFichier* bloc)
{
  this->Lire_TIME_DEPENDENCE(bloc);
  // n stays 0 until the last lines, so every early return leaves empty arrays and calculeCL
  // answers null.
  n = 0;
  DegDeLib.clear();
  valeur.clear();
  if (!bloc->existeCle(D::cleNombre)) {
    std::cerr << "Le cle " << D::cleNombre << " n'est pas detectee dans le bloc " << D::nomType << std::endl;
    return;
  }
  long long lu = 0;
  if (!this->litNombre(bloc, D::cleNombre, lu)) return;
  // D turns the number read into a count: dimension 3 gives 3, ordre 2 gives 3, and ordre -1 gives
  // 0, refused just below.
  const unsigned long long nombre = D::nombreDe(lu);
  if (nombre == 0) {
    std::cerr << D::nomType << " :: Lire_MDF, " << "la dimension n'est pas valide !!!" << std::endl;
    return;
  }
  // Checked before the count sizes the two arrays.
  if (nombre > GenCL::composantesMax) {
    this->signaleIncomplet(D::cleNombre, "annonce plus de " + std::to_string(GenCL::composantesMax) + " composantes");
    return;
  }
  // A missing key only prints a line and leaves its zeros, while a key that cannot be read returns
  // with n still 0.
  std::vector<int> drapeaux(nombre, 0);
  std::vector<double> valeurs(nombre, 0.0);
  if (!bloc->existeCle("DegDeLib"))
    std::cerr << "Le cle DegDeLib n'est pas detectee dans le bloc " << D::nomType << std::endl;
  else if (!this->litNombres(bloc, "DegDeLib", nombre, drapeaux))
    return;
  if (!bloc->existeCle("valeur"))
    std::cerr << "Le cle valeur n'est pas detectee dans le bloc " << D::nomType << std::endl;
  else if (!this->litNombres(bloc, "valeur", nombre, valeurs))
    return;
  // Set together once nothing more can be refused, so both arrays hold exactly n entries, as
  // calculeCL needs when it passes their pointers with n.
  n = static_cast<unsigned>(nombre);
  DegDeLib = std::move(drapeaux);
  valeur = std::move(valeurs);
}

template <class D, class Condition>
ConditionLimite* GenCLDrapeauxValeurs<D, Condition>::calculeCL(const double*, unsigned)
{
  if (this->estIncomplet()) return nullptr;
  if (n == 0) {
    std::cerr << "Pas de calcul de CL ( " << D::nomType << " )," << "la dimension des tableaux n'est pas valide !!!"
              << std::endl;
    return nullptr;
  }
  return new Condition(static_cast<int>(n), DegDeLib.data(), valeur.data());
}

// The template's member bodies live in this .cpp and the header declares these instantiations
// extern, so a new D needs a line in both places. The condition class must be complete here for
// new Condition.
template class GenCLDrapeauxValeurs<GenCLStokesMini, CLStokesMini>;
template class GenCLDrapeauxValeurs<GenCLVecteurDirichlet, CLVecteurDirichlet>;
