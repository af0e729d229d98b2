/*
 * Advances a field by one explicit time step, with a derivative that another model computes and a
 * step that a time model holds. The base class reads the names, resolves the linked models and
 * checks operands before the field arithmetic; the two integrators differ in how they combine
 * derivatives. A solve copies the parameters into the solutions, runs the derivative model on that
 * state, then updates the variable and its ghosts. The state passes through shared fields, so the
 * derivative model has to be linked to the same variable.
 */
#include "modeles/ModeleDifferentiel.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModelesBoucle.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

ModeleDifferentiel::ModeleDifferentiel(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  // Without the derivative's name nothing can run: every process says so.
  if (!bloc->existeCle("Data.NomChampDerive")) ErreurFatalePartagee(true, "Data.NomChampDerive  manque");
  bloc->lireCleFormatee(nomChampDerive, "Data.NomChampDerive");
  // The list reader takes a missing count as 0, so both counts are demanded before it is called.
  if (!bloc->existeCle("Data.NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  if (!bloc->existeCle("Data.NbChampSolution"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampSolution n'existe pas!!!\n");
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  nbChampParametre = listes.nbParametres;
  nbChampSolution = listes.nbSolutions;
  nomsChampsParametre = std::move(listes.parametres);
  nomsChampsSolution = std::move(listes.solutions);
}

void ModeleDifferentiel::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // A missing key gives null here and is judged later by verifieLiens, since the integrators do
  // not need the same links.
  auto lie = [this](const char* cle) { return bloc->existeCle(std::string(cle)) ? modeleNomme(cle) : nullptr; };
  modeleDerive = lie("Dependance.ModeleDerive");
  // A model of another type becomes null too; verifieLiens looks at the key again to tell that
  // case from a missing link.
  modeleTemporel = dynamic_cast<ModeleTemporel*>(lie("Dependance.ModeleTemporel"));
  modeleMaillage = lie("Dependance.Maillage");
}

void ModeleDifferentiel::verifieLiens(bool avecMaillage) const
{
  if (modeleDerive == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s n'a pas de modele derive (cle Dependance.ModeleDerive)\n", nom.c_str());
  if (modeleTemporel == nullptr) {
    if (bloc->existeCle(std::string("Dependance.ModeleTemporel"))) {
      std::string nomTemporel;
      bloc->lireCleFormatee(nomTemporel, std::string("Dependance.ModeleTemporel"));
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s (cle Dependance.ModeleTemporel du modele %s) n'est pas un %s\n",
                           nomTemporel.c_str(), nom.c_str(), ModeleTemporel::nomType);
    }
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s n'a pas de modele temporel (cle Dependance.ModeleTemporel)\n",
                         nom.c_str());
  }
  if (avecMaillage && modeleMaillage == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s n'a pas de modele de maillage (cle Dependance.Maillage)\n", nom.c_str());
}

void ModeleDifferentiel::verifieVariable(const Champ_Par* y, const char* cle) const
{
  if (y == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de champ variable (cle %s)\n",
                         nom.c_str(), cle);
}

void ModeleDifferentiel::copieParametresVersSolutions()
{
  // Pairs go by position in the two lists. With 3 parameters and 2 solutions, pairs 0 and 1 are
  // copied before the length test below ends the run.
  const std::size_t nbPaires = std::min(nomsChampsParametre.size(), nomsChampsSolution.size());
  for (std::size_t k = 0; k < nbPaires; ++k) {
    const Champ_Par* parametre = donneChampParametre(nomsChampsParametre[k].c_str());
    if (parametre == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ parametre %s n'existe pas!!!\n",
                           nomsChampsParametre[k].c_str());
    Champ_Par* solution = donneChampLocal(nomsChampsSolution[k].c_str());
    if (solution == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ solution %s n'existe pas!!!\n",
                           nomsChampsSolution[k].c_str());
    // The copy reads the parameter beside the solution's entries, so the shapes have to agree
    // first.
    verifieOperande(solution, parametre);
    solution->affecte(parametre);
    solution->miseAJourRecouvrement();
  }
  if (nomsChampsParametre.size() != nomsChampsSolution.size())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Probleme : pas le même nombre de champs solutions et paramètres dans ModeleDifferentiel\n");
}

// The derivative model receives no argument: it reads the state through its own links, and y
// serves here for the shape check alone. The field returned still belongs to that model and may be
// overwritten by its next run, so a caller that changes it or keeps it has to copy it.
const Champ_Par* ModeleDifferentiel::calculeDerivee(const Champ_Par* y)
{
  modeleDerive->ResoudreSiActif();
  Champ_Par** derivee = modeleDerive->donneChamp(nomChampDerive.c_str());
  if (derivee == nullptr || *derivee == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele derive %s ne donne pas de champ %s (cle Data.NomChampDerive du modele %s)\n",
                         modeleDerive->donneNom(), nomChampDerive.c_str(), nom.c_str());
  verifieOperande(y, *derivee);
  return *derivee;
}

Champ_Par* ModeleDifferentiel::pasDeTemps() const
{
  Champ_Par* pas = modeleTemporel->donnePasDeTemps();
  if (pas == nullptr || pas->getValeurs() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele temporel %s n'a pas de pas de temps (modele %s)\n",
                         modeleTemporel->donneNom(), nom.c_str());
  return pas;
}

Champ_Par* ModeleDifferentiel::temps() const
{
  Champ_Par* t = modeleTemporel->donneTemps();
  if (t == nullptr || t->getValeurs() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele temporel %s n'a pas de temps (modele %s)\n",
                         modeleTemporel->donneNom(), nom.c_str());
  return t;
}

// ---------------------------------------------------------------------------

ModeleEuler::ModeleEuler(Exemplaire e) : ModeleDifferentiel(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Looked up again at each call, so a field replaced behind its holder is found under the same
// name.
Champ_Par* ModeleEuler::variable() const
{
  return nomsChampsSolution.empty() ? nullptr : donneChampLocal(nomsChampsSolution.front().c_str());
}

void ModeleEuler::MiseEnRelation()
{
  ModeleDifferentiel::MiseEnRelation();
  verifieLiens(false);
}

void ModeleEuler::Activation()
{
  ModeleDeChamps::Activation();
  verifieVariable(variable(), "Data.ChampSolution");
}

void ModeleEuler::Resoudre()
{
  // This comes before the derivative is computed, because F has to see the state at the start of
  // the step.
  copieParametresVersSolutions();
  Modele::Resoudre();
  Champ_Par* y = variable();
  verifieVariable(y, "Data.ChampSolution");
  // dt F(y(t)), F taken at the state just copied from the parameters.
  std::unique_ptr<Champ_Par> increment(calculeDerivee(y)->Copie());
  const Champ_Par* pas = pasDeTemps();
  verifieOperande(increment.get(), pas);
  // The scaling works on a copy, so the derivative model's own field keeps F. With y = 2, F = 3
  // and dt = 0.1 the increment is 0.3 and y becomes 2.3.
  increment->multiplie(pas);
  y->ajoute(increment.get());
  y->miseAJourRecouvrement();
}

// ---------------------------------------------------------------------------

ModeleRungeKuttaOrdre2::ModeleRungeKuttaOrdre2(Exemplaire e) : ModeleDifferentiel(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleRungeKuttaOrdre2::MiseEnRelation()
{
  ModeleDifferentiel::MiseEnRelation();
  verifieLiens(true);
}

void ModeleRungeKuttaOrdre2::Activation()
{
  ModeleDeChamps::Activation();
  verifieVariable(variable(), "Data.Champ");
}

// Uses y itself as the working field of both stages, with y0 and the initial time kept as copies.
// For F = y, y0 = 1 and dt = 0.1, the midpoint is 1 + 0.05 * 1 = 1.05 and the result is 1 + 0.1 *
// 1.05 = 1.105.
void ModeleRungeKuttaOrdre2::Resoudre()
{
  Champ_Par* t = temps();
  const std::unique_ptr<Champ_Par> tempsInitial(t->Copie());
  copieParametresVersSolutions();
  Modele::Resoudre();
  Champ_Par* y = variable();
  verifieVariable(y, "Data.Champ");
  // Taken after the parameters are copied in, since both stages restart from that state and
  // overwrite y.
  const std::unique_ptr<Champ_Par> y0(y->Copie());
  Champ_Par* pas = pasDeTemps();
  const std::unique_ptr<Champ_Par> demiPas(pas->Copie());
  demiPas->multiplieScalaire(0.5);
  // The half step is a copy of the step, so this check also covers the multiplication by the full
  // step in the second stage.
  verifieOperande(y, demiPas.get());
  verifieOperande(t, demiPas.get());

  // First stage: the midpoint state y0 + dt/2 F(y0, t).
  y->affecte(calculeDerivee(y));
  y->multiplie(demiPas.get());
  y->ajoute(y0.get());
  // The second run of the derivative model may read ghosts of y, so they have to hold the midpoint
  // state before it starts.
  y->miseAJourRecouvrement();

  // Second stage at t + dt/2; the time is set back exactly, not by
  // subtracting the half step again, so that no rounding accumulates.
  t->ajoute(demiPas.get());
  t->miseAJourRecouvrement();
  // Runs while the time is at t + dt/2, so that the second derivative is taken after the mesh
  // model has seen that time.
  modeleMaillage->ResoudreSiActif();
  // The derivative is computed from the midpoint before the assignment replaces it; y then holds F
  // until it is scaled and y0 is added.
  y->affecte(calculeDerivee(y));
  y->multiplie(pas);
  y->ajoute(y0.get());
  y->miseAJourRecouvrement();
  t->affecte(tempsInitial.get());
  t->miseAJourRecouvrement();
}

void enregistreModeleEuler() { new ModeleEuler(exemplaire); }
void enregistreModeleRungeKuttaOrdre2() { new ModeleRungeKuttaOrdre2(exemplaire); }
