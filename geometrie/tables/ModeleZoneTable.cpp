#include "geometrie/tables/ModeleZoneTable.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Courbes.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "maillage/ListeIndices.h"
#include "modeles/FichierTables.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using KvPartitionnement::MaillageT;

// Every refusal of this model depends on the data file only: all processes
// meet it at the same point.
#define REFUS_TABLE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

bool estType(const Champ_Par& champ, const char* type) { return std::strcmp(champ.getType(), type) == 0; }

// Component j of the parameter at vertex k of element e, whose vertices'
// local indices are `sommets`: a node field (on the model's mesh) by the
// vertex's index; an element or constant field has one value for every
// vertex.
double valeurSommet(const Champ_Par& parametre, int e, const ListeIndices& sommets, int k, int j)
{
  switch (parametre.getSupport()) {
  case SupportP1: return parametre.getValeur(sommets[k], j);
  case SupportP0: return parametre.getValeur(e, j);
  default: return parametre.getValeur(0, j);
  }
}

} // namespace

ModeleZoneTable::ModeleZoneTable(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleZoneTable::ModeleZoneTable(ManagerDeFichier* b) : ModeleDeChamps(b) {}

ModeleZoneTable::ModeleZoneTable() = default;

ModeleZoneTable::~ModeleZoneTable() = default;

void ModeleZoneTable::Activation()
{
  ModeleDeChamps::Activation();

  if (bloc->existeCle("Data.ChampSolution")) bloc->lireCleFormatee(nomSolution, "Data.ChampSolution");
  if (bloc->existeCle("Data.ChampParametre")) bloc->lireCleFormatee(nomParametre, "Data.ChampParametre");
  // The fields' owners may be activated after this model: their shapes are
  // checked here when they are already sized, and at every run anyway.
  const Champs c = champsTrouves();
  if (c.solution->getValeurs() && c.parametre->getValeurs()) verifieFormes(c);

  const ClesTable cles = lireClesTable(*bloc, nomSolution);
  courbe = lireFonctionTable(*bloc, nomType, cles);
  // The table takes the function's abscissae and its values as ordinates:
  // one value per abscissa, or the ordinates would be read out of step.
  if (dynamic_cast<const CourbeTabuleeMulti*>(courbe.get()) || courbe->donneNbColonnes() != 1)
    REFUS_TABLE("Erreur : ModeleZoneTable %s : la fonction %s.%s n'a pas une seule valeur par abscisse\n",
                nom.c_str(), cles.primaire.c_str(), cles.secondaire.c_str());
  const int n = courbe->donneNbPoints();
  table = std::make_unique<TableLineaire>(2 * n);
  table->setValeurs(courbe->donneAbscisses(), courbe->donneValeurs());

  operation = lireOperationTable(*bloc);
  drapeau = operation == "Min"        ? Operation::Min
            : operation == "Max"      ? Operation::Max
            : operation == "StepMode" ? Operation::StepMode
                                      : Operation::Neant;
}

ModeleZoneTable::Champs ModeleZoneTable::champsTrouves() const
{
  const Partitionnement* p = donnePartitionnement();
  if (p == nullptr || p->donneMaillage() == nullptr)
    REFUS_TABLE("Erreur : ModeleZoneTable %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());

  Champ_Par* solution = donneChampLocal(nomSolution.c_str());
  if (solution == nullptr)
    ErreurFatalePartagee(true, "Erreur : ModeleZoneTable %s : Le champ solution %s n'existe pas. \n", nom.c_str(),
                         nomSolution.c_str());
  if (nomParametre.empty())
    REFUS_TABLE("Erreur : ModeleZoneTable %s : pas de champ parametre (Data.ChampParametre)\n", nom.c_str());
  Champ_Par* parametre = donneChampParametre(nomParametre.c_str());
  if (parametre == nullptr)
    REFUS_TABLE("Probleme : le champ %s est introuvable dans le modele!!!\n", nomParametre.c_str());
  return {solution, parametre};
}

void ModeleZoneTable::verifieFormes(const Champs& champs) const
{
  const MaillageT* m = donnePartitionnement()->donneMaillage();
  const Champ_Par* solution = champs.solution;
  const Champ_Par* parametre = champs.parametre;
  for (const Champ_Par* c : {solution, parametre})
    if (c->getValeurs() == nullptr)
      REFUS_TABLE("Erreur : ModeleZoneTable %s : le champ %s n'a pas de valeurs\n", nom.c_str(), c->donneNom());
  // The element loop reads both fields by the model's mesh numbering.
  for (const Champ_Par* c : {solution, parametre})
    if (!c->estConstant() && (c->getPartitionnement() == nullptr || c->getPartitionnement()->donneMaillage() != m))
      REFUS_TABLE("Erreur : ModeleZoneTable %s : le champ %s n'est pas sur le maillage du modele "
                  "(Dependance.Maillage)\n",
                  nom.c_str(), c->donneNom());
  if (estType(*solution, "P0_Vecteur_Par") && solution->getNbComposantes() < parametre->getNbComposantes())
    REFUS_TABLE("Erreur : ModeleZoneTable %s : la solution %s a %d composantes, moins que les %d du parametre %s\n",
                nom.c_str(), solution->donneNom(), solution->getNbComposantes(), parametre->getNbComposantes(),
                parametre->donneNom());
  // One value for the whole domain cannot come from one process's first
  // node or element: each would give its own.
  if (estType(*solution, "P0C_Scalaire_Par") && !parametre->estConstant())
    REFUS_TABLE("Erreur : ModeleZoneTable %s : la solution %s est une valeur pour tout le domaine, le parametre %s "
                "(%s) aussi doit l'etre\n",
                nom.c_str(), solution->donneNom(), parametre->donneNom(), parametre->getType());
}

void ModeleZoneTable::Resoudre()
{
  Modele::Resoudre();
  if (!table) ErreurFatale("Erreur : ModeleZoneTable %s : lance avant son activation\n", nom.c_str());
  const Champs c = champsTrouves();
  verifieFormes(c);
  Champ_Par& solution = *c.solution;
  bool ecrit = false;
  if (estType(solution, "P1_Scalaire_Par")) {
    ecrit = drapeau != Operation::StepMode;
    if (ecrit) remplitNoeuds(solution, *c.parametre);
  } else if (estType(solution, "P0_Scalaire_Par")) {
    ecrit = drapeau != Operation::StepMode;
    if (ecrit) remplitElements(solution, *c.parametre);
  } else if (estType(solution, "P0_Vecteur_Par")) {
    ecrit = drapeau == Operation::Neant;
    if (ecrit) remplitElements(solution, *c.parametre);
  } else if (estType(solution, "P0C_Scalaire_Par")) {
    remplitConstante(solution, *c.parametre);
  }
  // The type and the operation are the same on every process: all of them
  // meet the exchange or none does.
  if (ecrit) solution.miseAJourRecouvrement();
}

void ModeleZoneTable::remplitNoeuds(Champ_Par& solution, const Champ_Par& parametre) const
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int s = m.donneNbSommets();
  ListeIndices sommets(s);
  // Ghost nodes are written like own ones; a node of several elements takes
  // the value of the last (all give the same). One loop per kind of value,
  // so that the choice is not made at every vertex.
  auto ecrit = [&](auto&& valeur) {
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      lisSommets(m, e, sommets);
      for (int k = 0; k < s; ++k) solution.donneValeurs(sommets[k])[0] = valeur(e, k);
    }
  };
  if (drapeau == Operation::Min || drapeau == Operation::Max) {
    const double v = drapeau == Operation::Min ? table->minOrdonnee() : table->maxOrdonnee();
    ecrit([v](int, int) { return v; });
  } else if (parametre.getSupport() == SupportP1) {
    ecrit([&](int, int k) { return table->valeur(parametre.getValeur(sommets[k], 0)); });
  } else {
    ecrit([&](int e, int k) { return table->valeur(valeurSommet(parametre, e, sommets, k, 0)); });
  }
}

void ModeleZoneTable::remplitElements(Champ_Par& solution, const Champ_Par& parametre) const
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int s = m.donneNbSommets();
  const int nc = parametre.getNbComposantes();
  const bool vecteur = estType(solution, "P0_Vecteur_Par");
  ListeIndices sommets(s);
  const double minimum = table->minOrdonnee(), maximum = table->maxOrdonnee();
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    double* y = solution.donneValeurs(e);
    if (drapeau == Operation::Min) {
      y[0] = minimum;
      continue;
    }
    if (drapeau == Operation::Max) {
      y[0] = maximum;
      continue;
    }
    lisSommets(m, e, sommets);
    if (vecteur) {
      for (int j = 0; j < nc; ++j) y[j] = table->valeur(valeurSommet(parametre, e, sommets, 0, j));
      continue;
    }
    double somme = 0.0;
    for (int k = 0; k < s; ++k) somme += valeurSommet(parametre, e, sommets, k, 0);
    y[0] = table->valeur(somme / s);
  }
}

void ModeleZoneTable::lisSommets(const MaillageT& m, int e, ListeIndices& sommets) const
{
  m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
  for (int k = 0; k < sommets.donneNombre(); ++k)
    if (sommets[k] < 0)
      ErreurFatale("Erreur : ModeleZoneTable %s : un sommet de l'element %d n'est pas un noeud de ce processus\n",
                   nom.c_str(), e);
}

void ModeleZoneTable::remplitConstante(Champ_Par& solution, const Champ_Par& parametre) const
{
  const double q = parametre.getValeur(0, 0);
  double& y = solution.donneValeurs(0)[0];
  switch (drapeau) {
  case Operation::Min: y = table->minOrdonnee(); break;
  case Operation::Max: y = table->maxOrdonnee(); break;
  case Operation::StepMode: y = table->valeur(q, true); break;
  case Operation::Neant: y = table->valeur(q); break;
  }
}

void enregistreModeleZoneTable() { new ModeleZoneTable(exemplaire); }
