/*
 * Builds a rheology law from a keyword block, loads one table per coefficient and looks those
 * tables up at a given theta. The factory takes the prototype registered under the block's type,
 * asks it for a new law, then has that law read its phase and its material file. The derived class
 * supplies the key list and the count that drive this reading, so both must be in place before it
 * starts. The time step arrives separately, through setParametres, and can change between
 * evaluations without touching the tables.
 */
#include "materiaux/LoiRheologique.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

const std::string texteVide;

// Only prints: the base methods that call it then carry on with a neutral result such as null, 0
// or an empty name.
void nonImplemente() { std::printf("Pas implemente dans LoiRheologique!!!\n"); }

// A reading failure that every process meets alike: the lines go to the
// error stream (from the processes `imprime` names), then the job ends with
// status 1 once every process is there.
[[noreturn]] void arretLecture(bool imprime, const std::string& lignes)
{
  if (imprime) {
    std::cerr << lignes;
    std::cerr.flush();
  }
  ErreurFatalePartagee(false, "%s", "");
}

}  // namespace

RegistreParNom<LoiRheologique>& registreLoisRheologiques()
{
  // A local static is built on the first call, so a prototype can register whatever the
  // initialisation order of the source files.
  static RegistreParNom<LoiRheologique> registre;
  return registre;
}

// The name comes in as an argument because virtual calls made here would still resolve to the base
// class. The object registered this way keeps nombreCoefficients at 0; it serves to make other
// laws.
LoiRheologique::LoiRheologique(Exemplaire, const std::string& nomClasse)
{
  registreLoisRheologiques().insere(nomClasse, this);
  if (modeVerbeux) std::printf("LoiRheologique : ");
}

LoiRheologique::LoiRheologique() = default;

LoiRheologique::~LoiRheologique() = default;

// The phase has to be read before the file, since lireFichier uses it to pick the curve inside
// each coefficient block.
void LoiRheologique::lireDonnees(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("Data.Phase")) arretLecture(true, "La cle Data.Phase n'existe pas\n");
  bloc->lireCleFormatee(phase, std::string("Data.Phase"));
  // Without a file there is nothing to read the curves from.
  if (!bloc->existeCle("Data.Fichier"))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : LoiRheologique %s (phase %s) : la cle Data.Fichier n'existe pas\n",
                         donneNomClasse().c_str(), phase.c_str());
  // This manager is needed just for its file name; the unique_ptr frees it on return.
  std::unique_ptr<ManagerDeFichier> fichier(bloc->creeManagerCle("Data.Fichier"));
  nom = phase;
  lireFichier(fichier->getNomFichier());
}

// Table k ends up holding the curve of key k, the index that coefficient() expects.
// nombreCoefficients must not exceed the length of the key list, which carries no end mark.
void LoiRheologique::lireFichier(const std::string& fichier)
{
  const char* const* cles = clesCoefficients();
  if (!cles) {
    nonImplemente();
    return;
  }
  exigeFichierLisible(fichier, "LoiRheologique " + donneNomClasse(), "de materiau");
  // Without this, a second reading would append its curves behind the old ones and coefficient(k)
  // would go on using the old. Pointers obtained earlier from donneTables() dangle from here on.
  tables.clear();
  for (int k = 0; k < nombreCoefficients; ++k) {
    ManagerDeFichier materiau(fichier);
    const std::string cle = cles[k];
    if (!materiau.existeCle(cle))
      arretLecture(estProcesseurMaitre(),
                   "LoiRheologique: la cle " + cle + " n'existe pas dans le fichier " + fichier + "\n");
    std::unique_ptr<ManagerDeFichier> bloc(materiau.creeManagerCle(cle));
    std::unique_ptr<Fonction> courbe(creeFonctionTabulee(*bloc, phase));
    // The table takes the curve's abscissae and its values as ordinates.
    if (dynamic_cast<const CourbeTabuleeMulti*>(courbe.get()) || courbe->donneNbColonnes() != 1 ||
        courbe->donneNbPoints() < 1)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : LoiRheologique %s : la courbe %s de la phase %s du fichier %s n'a pas une "
                           "valeur par abscisse\n",
                           donneNomClasse().c_str(), cle.c_str(), phase.c_str(), fichier.c_str());
    const int n = courbe->donneNbPoints();
    // Room for n abscissae and n ordinates: a curve through (20, 0.01) and (800, 0.02) has n = 2
    // and asks for 4.
    tables.push_back(std::make_unique<TableLineaire>(2 * n));
    tables.back()->setValeurs(courbe->donneAbscisses(), courbe->donneValeurs());
  }
}

// The sign of k is tested before the cast to an unsigned type. With no table loaded even k = 0
// ends the job, as 0 >= 0 holds.
double LoiRheologique::coefficient(int k, double theta) const
{
  // A law made by name or as a prototype has read no material file.
  if (k < 0 || static_cast<std::size_t>(k) >= tables.size() || !tables[static_cast<std::size_t>(k)])
    ErreurFatale("Erreur : LoiRheologique %s : le coefficient %d n'a pas de courbe (pas de fichier de materiau lu)\n",
                 donneNomClasse().c_str(), k);
  return tables[static_cast<std::size_t>(k)]->valeur(theta, false);
}

// Callers should give both outputs a value beforehand, since a law that inherits this body, such
// as LoiHanselSpittel, returns them untouched.
void LoiRheologique::contrainte(double, double, double, double&, double&) {}

void LoiRheologique::donneElasticiteCompressible(double, double&, double&, double&, double&, double&) {}

void LoiRheologique::donneElasticite(double, double&, double&, double&, double&) {}

void LoiRheologique::donneParametresViscoplastiques(double, double&, double&, double&, double&, double&, double&,
                                                    double&)
{
}

void LoiRheologique::evalueCoefficients(double) { nonImplemente(); }

int LoiRheologique::afficheParametres()
{
  nonImplemente();
  return 0;
}

void LoiRheologique::setParametresChamps(SimplexChamp** valeurs)
{
  // Called element by element: the usual counts need no allocation.
  double pile[8];
  std::vector<double> tas(nombreParametres > 8 ? static_cast<std::size_t>(nombreParametres) : 0);
  double* v = nombreParametres > 8 ? tas.data() : pile;
  // The cast is unchecked: each entry must really be a SimplexChampDefaut with a node 0.
  for (int i = 0; i < nombreParametres; ++i) v[i] = static_cast<SimplexChampDefaut*>(valeurs[i])->getValeursNoeud(0)[0];
  // Virtual, so a law with more parameters can override it. The base version reads v[0], hence
  // nombreParametres must be at least 1.
  setParametres(v);
}

const std::string& LoiRheologique::donneNomClasse() const
{
  nonImplemente();
  return texteVide;
}

// The view is rebuilt on each call, so the returned array is good until the next call, and its
// pointers until the tables are read again. Despite the const, concurrent calls on one law would
// clash on vueTables.
TableLineaire* const* LoiRheologique::donneTables() const
{
  vueTables.clear();
  for (const auto& t : tables) vueTables.push_back(t.get());
  return vueTables.empty() ? nullptr : vueTables.data();
}

void LoiRheologique::setParametres(const double* valeurs) { pasDeTemps = valeurs[0]; }

// A class that keeps this version makes creeLoiRheologique stop just as it does for an unknown
// type.
LoiRheologique* LoiRheologique::nouveau(ManagerDeFichier*)
{
  nonImplemente();
  return nullptr;
}

LoiRheologique* LoiRheologique::nouveauDefaut()
{
  nonImplemente();
  return nullptr;
}

LoiRheologique* creeLoiRheologique(ManagerDeFichier* bloc)
{
  std::string type;
  LoiRheologique* loi = nullptr;
  if (bloc->existeCle("Type")) {
    bloc->lireCleFormatee(type, std::string("Type"));
    if (modeVerbeux) std::printf("Loi de type : %s\n", type.c_str());
    if (LoiRheologique* prototype = registreLoisRheologiques().trouve(type)) loi = prototype->nouveau(bloc);
  }
  // Three cases meet here: no "Type" key, a name absent from the registry, and a prototype whose
  // nouveau() gave null.
  if (!loi)
    arretLecture(true, "Erreur : creation de la LoiRheologique \nLa Cle " + type + " est introuvable !\n");
  // Reading comes after construction because it relies on the derived class's keys and coefficient
  // count. The caller then owns the law.
  loi->lireDonnees(bloc);
  return loi;
}

// Here an unknown name is left for the caller to test. The law has no tables yet, so lireFichier
// must succeed before any coefficient is evaluated.
LoiRheologique* creeLoiRheologiqueParNom(const std::string& nom)
{
  LoiRheologique* prototype = registreLoisRheologiques().trouve(nom);
  return prototype ? prototype->nouveauDefaut() : nullptr;
}
