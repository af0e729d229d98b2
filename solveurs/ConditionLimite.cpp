/*
 * Keeps one process-wide list of condition prototypes and creates conditions from it, either by
 * asking the prototypes in registration order until one answers or by cloning the one at a given
 * index. Constructing a prototype adds it to the list, so registration must precede creation.
 * TabCL then applies the conditions of an element to its solver.
 */
#include "solveurs/ConditionLimite.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

const double baseAbsente = std::numeric_limits<double>::max();

TableauPrototypes<ConditionLimite>& prototypesConditions()
{
  // Built on first use, so a prototype constructed during static initialisation finds it ready; it
  // is never deleted.
  static TableauPrototypes<ConditionLimite>* tableau = new TableauPrototypes<ConditionLimite>(20);
  return *tableau;
}

ConditionLimite::ConditionLimite(Exemplaire)
{
  prototypesConditions().ajoute(this);
  if (modeVerbeux) std::printf("ConditionLimite[%d] : ", prototypesConditions().nombre() - 1);
}

ConditionLimite::~ConditionLimite() = default;

int ConditionLimite::alloue(int)
{
  return 0;
}

void ConditionLimite::fusionne(ConditionLimite*) {}

ConditionLimite* ConditionLimite::AlloueEtInitialise(int, const double*, const double*, const double*, bool)
{
  // This default creates nothing: the returned pointer is the object itself, not a new condition.
  std::printf("AlloueEtInitialise pas implementee dans ConditionLimite\n");
  return this;
}

ConditionLimite* ConditionLimite::creeSiType(ManagerDeFichier*) const
{
  return nullptr;
}

ConditionLimite* ConditionLimite::creeConditionLimite(ManagerDeFichier* bloc)
{
  // When several prototypes accept the block, the one registered first wins.
  for (ConditionLimite* prototype : prototypesConditions())
    if (ConditionLimite* condition = prototype->creeSiType(bloc)) return condition;
  ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : ne peut pas créer de CL du type demandé\n");
}

ConditionLimite* ConditionLimite::creeParNom(const char* nom, int taille)
{
  for (ConditionLimite* prototype : prototypesConditions())
    if (ConditionLimite* condition = prototype->creeSiNom(nom, taille)) return condition;
  return nullptr;
}

ConditionLimite* ConditionLimite::creeParCode(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("type")) return nullptr;
  std::istream* flux = bloc->ouvreFluxCle("type");
  std::string mot;
  int taille = 0;
  bool lu = static_cast<bool>(*flux >> mot) && !mot.empty();
  if (lu && mot[0] == 'v') lu = static_cast<bool>(*flux >> taille);
  // Closed before lu is tested, so a failed read also releases the stream.
  bloc->fermeFluxCle(flux, "type");
  if (!lu) return nullptr;
  const char premier = mot[0];
  std::string nom(1, premier);
  // A type of "v 3" with a cl starting with 'n' gives the name "vn" and size 3; a type starting
  // with 'd' never looks at cl.
  if (premier != 'd') {
    if (!bloc->existeCle("cl")) return nullptr;
    std::string cl;
    bloc->lireCleFormatee(cl, "cl");
    if (cl.empty()) return nullptr;
    nom += cl[0];
  }
  return creeParNom(nom.c_str(), taille);
}

ConditionLimite* ConditionLimite::creeParIndice(int indice)
{
  TableauPrototypes<ConditionLimite>& prototypes = prototypesConditions();
  if (indice < 0 || indice >= prototypes.nombre())
    ErreurFatale("Erreur : ConditionLimite : indice de type %d hors de 0 .. %d\n", indice, prototypes.nombre() - 1);
  return prototypes[indice]->Clone();
}

std::ostream& operator<<(std::ostream& flux, const ConditionLimite& condition)
{
  condition.affiche(flux);
  return flux;
}

// The array size uses the member nombre, declared first and already clamped to 0 or more. The
// trailing () sets every entry to null.
TabCL::TabCL(int nombre_) : nombre(nombre_ > 0 ? nombre_ : 0), conditions(new ConditionLimite*[nombre]()) {}

TabCL::~TabCL()
{
  delete[] conditions;
}

int TabCL::applique(SolveurLocal* solveur)
{
  // Entries are used without a null test, so all must be filled beforehand.
  for (int i = 0; i < nombre; ++i) conditions[i]->applique(solveur, i);
  return 0;
}

bool TabCL::laisseSystemeInchange() const
{
  // A table with no entries returns true.
  for (int i = 0; i < nombre; ++i)
    if (!conditions[i] || !conditions[i]->laisseSystemeInchange()) return false;
  return true;
}
