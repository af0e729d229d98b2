/*
 * Gives viscosity laws their neutral default behaviour, their registry and their two factories. A
 * factory looks up a prototype by name and asks it for a new law, which comes back with its
 * parameters unread. Values then reach the law through setParametres, either directly or gathered
 * from fields by setParametresChamps. The nuv helpers hold the input reading and printing that
 * laws can share.
 */
#include "materiaux/LoisVisqueuses.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

void loiPasImplementee() { std::printf("Pas implemente dans LoisVisqueuses!!!\n"); }

} // namespace

RegistreParNom<LoisVisqueuses>& registreLoisVisqueuses()
{
  // Allocated and not deleted, so the registry stays usable while other static objects are
  // destroyed at exit.
  static RegistreParNom<LoisVisqueuses>* registre = new RegistreParNom<LoisVisqueuses>();
  return *registre;
}

// nom is passed in because nomType() called from here would run the base version and return an
// empty name.
LoisVisqueuses::LoisVisqueuses(Exemplaire, const char* nom)
{
  registreLoisVisqueuses().insere(nom, this);
  if (modeVerbeux) std::printf("LoisVisqueuses : ");
}

LoisVisqueuses::~LoisVisqueuses() = default;

double LoisVisqueuses::viscositeThermique(const SimplexChampDefaut*, const double*, int) const { return 0.0; }
double LoisVisqueuses::viscosite(const SimplexChampDefaut*) const { return 0.0; }
double LoisVisqueuses::deriveeViscositeThermique(const SimplexChampDefaut*, const double*, int) const { return 0.0; }
double LoisVisqueuses::deriveeViscosite(const SimplexChampDefaut*) const { return 0.0; }
double LoisVisqueuses::deriveeViscositeTemperature(const SimplexChampDefaut*, const double*, int) const { return 0.0; }
// Negative, so that having no yield stress can be told from a yield stress of 0.
double LoisVisqueuses::donneSeuil() const { return -1.0; }
double LoisVisqueuses::donneTermeAugmentation() const { return 0.0; }
double LoisVisqueuses::viscositeSansSeuil(const SimplexChampDefaut*) const { return 0.0; }
int LoisVisqueuses::afficheParametres() const { return 0; }
void LoisVisqueuses::setParametres(const double*) {}

void LoisVisqueuses::setParametresChamps(SimplexChampDefaut* const* champs)
{
  // The minimum of 1 keeps a negative count from making the allocation throw.
  std::unique_ptr<double[]> parametres(new double[nbParametres > 0 ? nbParametres : 1]);
  for (int i = 0; i < nbParametres; ++i) parametres[i] = champs[i]->getValeursNoeud(0)[0];
  // The array is freed on return, so an override must copy the values, not keep the pointer, and
  // read at most nbParametres of them.
  setParametres(parametres.get());
}

const std::string& LoisVisqueuses::nomType() const
{
  static const std::string vide;
  loiPasImplementee();
  return vide;
}

LoisVisqueuses* LoisVisqueuses::nouveau(ManagerDeFichier*) const
{
  loiPasImplementee();
  return nullptr;
}

LoisVisqueuses* LoisVisqueuses::nouveauDefaut() const
{
  loiPasImplementee();
  return nullptr;
}

// Failures come back as null for the caller to test; they do not end the job. The caller owns the
// law returned.
LoisVisqueuses* creeLoiVisqueuse(ManagerDeFichier* bloc)
{
  if (bloc == nullptr || !bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  std::printf("On utilise une loi de type : %s\n", type.c_str());
  LoisVisqueuses* prototype = registreLoisVisqueuses().trouve(type);
  if (prototype == nullptr) {
    Avertissement("Attention : aucune loi visqueuse n'est enregistree sous le type %s\n", type.c_str());
    return nullptr;
  }
  // Can still be null when the class keeps the base nouveau().
  return prototype->nouveau(bloc);
}

LoisVisqueuses* creeLoiVisqueuseParNom(const std::string& nom)
{
  LoisVisqueuses* prototype = registreLoisVisqueuses().trouve(nom);
  if (prototype == nullptr) {
    Avertissement("Attention : aucune loi visqueuse n'est enregistree sous le nom %s\n", nom.c_str());
    return nullptr;
  }
  return prototype->nouveauDefaut();
}

namespace nuv {

double tauxCisaillement(const SimplexChampDefaut* cisaillement) { return cisaillement->getValeursNoeud(0)[0]; }

// An unweighted mean: 900, 950 and 1000 give 950.
double temperatureMoyenne(const double* temperatures, int n)
{
  double somme = 0.0;
  for (int i = 0; i < n; ++i) somme += temperatures[i];
  return somme / static_cast<double>(n);
}

// No separator is added, so the label must bring its own spacing and colon.
void imprimeParametre(const char* libelle, double valeur) { std::printf("%s%g\n", libelle, valeur); }

// Completes the line that the base prototype constructor leaves open, hence the same modeVerbeux
// test.
void imprimeNomLoi(const char* nom)
{
  if (modeVerbeux) std::printf("%s\n", nom);
}

} // namespace nuv
