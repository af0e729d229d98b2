/*
 * Builds shapes from keyword blocks through registered prototypes, and supplies the behaviour a
 * shape class inherits when it overrides nothing. A prototype enters the registry by its
 * constructor; creeForme or creeFormeParDefaut later composes a name, looks the prototype up and
 * asks it for a new object. The key readers serve the constructors of the derived classes: they
 * tell an absent key, which is reported to the caller, from an incomplete value, which ends the
 * run.
 */
#include "geometrie/FormeNewDefaut.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>
#include <string>

// The local static is built on the first call, so a prototype can register itself whatever the
// order in which static objects of different source files are constructed.
RegistreParNom<FormeNewDefaut>& registreFormes()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<FormeNewDefaut>* registre = new RegistreParNom<FormeNewDefaut>;
  return *registre;
}

FormeNewDefaut::FormeNewDefaut(Exemplaire, const char* nom)
{
  // The derived part of the object does not exist yet, so nomType() cannot be called here; that is
  // why the name comes in as an argument.
  registreFormes().insere(nom, this);
  if (modeVerbeux) std::printf("FormeNewDefaut : %s ", nom);
}

FormeNewDefaut::~FormeNewDefaut() = default;

// With a tolerance of 0.1, a distance of -0.05 counts as inside and -0.2 as outside; a negative
// tolerance shrinks the shape instead. A class that only defines distanceSignee gets a matching
// inside test from this.
bool FormeNewDefaut::estDedans(const double* point, double tolerance)
{
  // Written so that NaN compares false.
  return distanceSignee(point) >= -tolerance;
}

double* FormeNewDefaut::couleur(const double*) { return nullptr; }
double* FormeNewDefaut::DistanceE(const double*) { return nullptr; }
Partitionnement* FormeNewDefaut::getPartitionnement() { return nullptr; }
void FormeNewDefaut::construitLocalisation() {}
int FormeNewDefaut::dimension() const { return 0; }

namespace {

// Every process reads the same block: each names the shape, then all stop
// together (the messages are out before anyone is killed).
[[noreturn]] void refuseNomForme(const std::string& nom)
{
  ErreurFatalePartagee(true, "Erreur : Forme de type %s n'est pas repertoriee\n", nom.c_str());
}

} // namespace

FormeNewDefaut* FormeNewDefaut::creeForme(ManagerDeFichier* bloc)
{
  // The -1 marks an undeclared dimension: "Boule" with "Dimension" 3 is looked up as "Boule3",
  // without the key as plain "Boule".
  int dimension = -1;
  if (bloc->existeCle("Dimension"))
    bloc->lireCleFormatee(dimension, std::string("Dimension"));
  else if (estProcesseurMaitre())
    std::printf("Attention : Forme sans dimension declaree !\n");
  if (!bloc->existeCle("Type"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Forme sans type !\n");
  std::string nom;
  bloc->lireCleFormatee(nom, std::string("Type"));
  if (dimension >= 0) nom += std::to_string(dimension);
  FormeNewDefaut* prototype = registreFormes().trouve(nom);
  if (!prototype) refuseNomForme(nom);
  return prototype->nouveau(bloc);
}

FormeNewDefaut* FormeNewDefaut::creeFormeParDefaut(unsigned dimension, const char* type)
{
  // The dimension is appended whatever its value, 0 included, unlike in creeForme; a null type
  // counts as an empty word.
  const std::string nom = std::string(type ? type : "") + std::to_string(dimension);
  FormeNewDefaut* prototype = registreFormes().trouve(nom);
  if (!prototype) refuseNomForme(nom);
  return prototype->nouveauDefaut();
}

bool FormeNewDefaut::lisReels(const char* cle, double* valeurs, int n) const
{
  // An absent key leaves `valeurs` untouched, so a default set by the caller beforehand survives.
  if (!blocDonnees->existeCle(std::string(cle))) return false;
  if (!lireValeursCompletes(*blocDonnees, cle, valeurs, n))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"%s\" attend %d reel%s\n", nomType(), cle,
                         n, n > 1 ? "s" : "");
  return true;
}

bool FormeNewDefaut::lisReel(const char* cle, double& valeur) const { return lisReels(cle, &valeur, 1); }

void FormeNewDefaut::exigeReels(const char* cle, double* valeurs, int n, const char* message) const
{
  // `message` covers the missing key only: an incomplete value has already ended the run inside
  // lisReels.
  if (!lisReels(cle, valeurs, n)) ErreurFatalePartagee(estProcesseurMaitre(), "%s\n", message);
}

void FormeNewDefaut::exigeReel(const char* cle, double& valeur, const char* message) const
{
  exigeReels(cle, &valeur, 1, message);
}

bool FormeNewDefaut::lisDilatation()
{
  dilatation = 0.0;
  return lisReel("Data.Dilatation", dilatation);
}

int FormeNewDefaut::lisAxe(int dimensionPoint) const
{
  std::string mot = "X";
  // The preset "X" stays when the key is absent. "Z" gives axis 2, accepted for points of 3
  // coordinates and refused for points of 2.
  lireSiPresente(*blocDonnees, "Data.Axe", mot);
  int axe = 0;
  if (mot == "Y" || mot == "1")
    axe = 1;
  else if (mot == "Z" || mot == "2")
    axe = 2;
  // A point has no coordinate of that index: refused here rather than read
  // beyond the point at every query.
  if (axe >= dimensionPoint)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Forme %s : l'axe %s de \"Data.Axe\" n'existe pas en dimension %d\n", nomType(),
                         mot.c_str(), dimensionPoint);
  return axe;
}

bool FormeNewDefaut::lisListeReels(const char* cle, std::vector<double>& valeurs, long long n) const
{
  valeurs.clear();
  if (!blocDonnees->existeCle(std::string(cle))) return false;
  std::istream* flux = blocDonnees->ouvreFluxCle(cle);
  // The size is tested before the extraction, so value n + 1 is never consumed here. The cast
  // keeps the comparison signed: against an unsigned size, a negative n would turn into a huge
  // count.
  double x = 0.0;
  while (static_cast<long long>(valeurs.size()) < n && *flux >> x) valeurs.push_back(x);
  // The stream is closed before the count is judged because closing it gives the second half of
  // the test, used with the count just below.
  const int depassement = blocDonnees->fermeFlux(cle, flux);
  if (static_cast<long long>(valeurs.size()) < n || depassement > 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"%s\" attend %lld reel%s\n", nomType(), cle,
                         n, n > 1 ? "s" : "");
  return true;
}
