/*
 * Keeps the process-wide list of boundary-condition generator prototypes and gives each generator
 * its shared state and its checked reading of keyword values. The prototypes enter the list
 * through enregistreGenCL, which must therefore run before creeGenCL can find a class by name.
 * Reading starts with Lire_TIME_DEPENDENCE, which clears the incomplete flag. The number readers
 * then all pass through litValeur, which sets that flag again when a key is missing, malformed or
 * overrun.
 */
#include "conditions/GenCL.h"

#include "conditions/GenCLRotationParabole.h"
#include "conditions/GenCLVitesse.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <iostream>
#include <istream>
#include <ostream>

SequencePrototypes<GenCL>& prototypesGenCL()
{
  // Built on first use and never deleted, so the list exists before the first prototype registers
  // and stays valid while static objects are destroyed at exit.
  static SequencePrototypes<GenCL>* liste = new SequencePrototypes<GenCL>();
  return *liste;
}

GenCL::GenCL(Exemplaire)
{
  // Only the address is stored here: the derived part does not exist yet, so getType() cannot be
  // called and the derived constructor prints the name afterwards.
  const int position = prototypesGenCL().ajoute(this);
  if (modeVerbeux) std::printf("GenCL[%d] : ", position);
}

GenCL::~GenCL()
{
  timeDependence = false;
  pas_de_temps = 0.0;
}

// The copy constructor runs this while only the base exists, so an override in a derived class is
// not reached from there.
void GenCL::copieBase(const GenCL& autre)
{
  timeDependence = autre.timeDependence;
  pas_de_temps = autre.pas_de_temps;
  incomplet = autre.incomplet;
}

void GenCL::set_de_temps(double pas)
{
  pas_de_temps = pas;
}

ConditionLimite* GenCL::calculeCLEntite(const double*, unsigned, const char*)
{
  return nullptr;
}

GenCL* GenCL::creeGenCL(const std::string& nom)
{
  for (GenCL* prototype : prototypesGenCL())
    if (GenCL* generateur = prototype->creeSiNom(nom)) return generateur;
  return nullptr;
}

GenCL* GenCL::creeGenCL(const char* nom)
{
  // The pointer is passed on as it is, because building a std::string from a null name would be
  // undefined; GenCLClasse answers null to a null name.
  for (GenCL* prototype : prototypesGenCL())
    if (GenCL* generateur = prototype->creeSiNom(nom)) return generateur;
  return nullptr;
}

void GenCL::Lire_TIME_DEPENDENCE(ManagerDeFichier* bloc)
{
  // Both resets come before the early return, so a block without the key also drops what an
  // earlier reading left.
  incomplet = false;
  timeDependence = false;
  if (!bloc->existeCle("TIME_DEPENDENCE")) return;
  char mot[257] = "";
  bloc->lireCleFormatee(mot, sizeof mot, "TIME_DEPENDENCE");
  const std::string valeur(mot);
  if (valeur == "YES") {
    timeDependence = true;
  } else if (valeur != "NO") {
    std::cerr << "le TIME_DEPENDENCE n'est pas reconnu dans le bloc GenCL" << std::endl;
    std::cerr << "---> par defaut : TIME_DEPENDENCE == NUV_FALSE" << std::endl;
  }
}

void GenCL::afficheBase(std::ostream& flux) const
{
  flux << "TIME_DEPENDENCE : " << (timeDependence ? "YES" : "NO") << std::endl;
  flux << "pas_de_temps : " << pas_de_temps << std::endl;
}

void GenCL::afficheNomPrototype(const std::string& nom)
{
  if (modeVerbeux) std::printf("%s\n", nom.c_str());
}

void GenCL::afficheAFaire(const std::string& nom, const char* texte)
{
  std::cerr << nom << texte << std::endl;
}

void GenCL::signaleIncomplet(const std::string& cle, const std::string& raison)
{
  incomplet = true;
  std::cerr << "Attention : " << getType() << " : la cle " << cle << " " << raison
            << ", aucune condition n'est donnee" << std::endl;
}

bool GenCL::litValeur(ManagerDeFichier* bloc, const std::string& cle, const std::function<bool(std::istream&)>& lit)
{
  if (!bloc->existeCle(cle)) {
    signaleIncomplet(cle, "est absente");
    return false;
  }
  std::istream* flux = bloc->ouvreFluxCle(cle);
  const bool lu = lit(*flux);
  // The stream is closed even when lit failed, and closing is also what reports the overrun.
  const int depassement = bloc->fermeFlux(cle.c_str(), flux);
  // Both tests are needed: if a key announces 5 numbers and holds 3, extraction may fail on the
  // text that follows, or succeed by taking numbers from beyond the value.
  if (!lu || depassement > 0) {
    signaleIncomplet(cle, "ne contient pas ce qu'elle annonce");
    return false;
  }
  return true;
}

namespace {

// Appends up to `nombre` values, one extraction at a time: the vector grows
// only with what the value really holds.
template <class T>
bool litSuite(std::istream& flux, unsigned long long nombre, std::vector<T>& valeurs)
{
  // On failure the values already read remain: asking for 4 from "1 2 x" leaves {1, 2} and returns
  // false. A count of 0 succeeds with an empty vector.
  valeurs.clear();
  for (unsigned long long i = 0; i < nombre; ++i) {
    T valeur{};
    if (!(flux >> valeur)) return false;
    valeurs.push_back(valeur);
  }
  return true;
}

} // namespace

bool GenCL::litNombres(ManagerDeFichier* bloc, const std::string& cle, unsigned long long nombre,
                       std::vector<double>& valeurs)
{
  return litValeur(bloc, cle, [&](std::istream& flux) { return litSuite(flux, nombre, valeurs); });
}

bool GenCL::litNombres(ManagerDeFichier* bloc, const std::string& cle, unsigned long long nombre,
                       std::vector<int>& valeurs)
{
  return litValeur(bloc, cle, [&](std::istream& flux) { return litSuite(flux, nombre, valeurs); });
}

bool GenCL::litNombre(ManagerDeFichier* bloc, const std::string& cle, double& valeur)
{
  // An overrun is found only after the extraction, so valeur may have changed even when the result
  // is false.
  return litValeur(bloc, cle, [&](std::istream& flux) { return static_cast<bool>(flux >> valeur); });
}

bool GenCL::litNombre(ManagerDeFichier* bloc, const std::string& cle, long long& valeur)
{
  return litValeur(bloc, cle, [&](std::istream& flux) { return static_cast<bool>(flux >> valeur); });
}

bool GenCL::litCompte(ManagerDeFichier* bloc, const std::string& cle, unsigned long long& compte)
{
  // Read as signed so that "-3" is seen as negative; extraction into an unsigned type would wrap
  // it to a huge count. On failure compte keeps its old value.
  long long lu = -1;
  if (!litNombre(bloc, cle, lu)) return false;
  if (lu < 0) {
    signaleIncomplet(cle, "est negative");
    return false;
  }
  compte = static_cast<unsigned long long>(lu);
  return true;
}

std::ostream& operator<<(std::ostream& flux, const GenCL& generateur)
{
  generateur.affiche(flux);
  return flux;
}

std::istream& operator>>(std::istream& flux, GenCL& generateur)
{
  generateur.Lecture(flux);
  return flux;
}

void enregistreGenCL()
{
  // Local statics are built in this order on the first call only, so a repeated call adds no
  // duplicates.
  static GenCLDefault defaut(exemplaire);
  static GenCLvitesseDDL ddl(exemplaire);
  static GenCLvitesseImposee imposee(exemplaire);
  static GenCLvitesseNulle nulle(exemplaire);
  static GenCLvitesseRotation rotation(exemplaire);
  static GenCLvitesseChamp champ(exemplaire);
  static GenCLStokesMini stokesMini(exemplaire);
  static GenCLVecteurDirichlet vecteurDirichlet(exemplaire);
  static GenCLDebitParabole parabole(exemplaire);
}
