#include <petscsys.h>

#include "modeles/particulaire/SolveurParticulaire.h"

#include "champs/ItemChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <chrono>

SolveurParticulaire::SolveurParticulaire(nuv::ItemSolveur* item_) : item(item_) {}

SolveurParticulaire::~SolveurParticulaire() = default;

void SolveurParticulaire::setBornes(int premiere, int fin)
{
  premiereEntree = premiere;
  finEntrees = fin;
  nbEntrees = std::max(fin - premiere, 0);
  const MPI_Comm communicateur = communicateurProcessus();
  if (local == 0 && communicateur != MPI_COMM_NULL)
    MPI_Allreduce(MPI_IN_PLACE, &nbEntrees, 1, MPI_LONG_LONG, MPI_SUM, communicateur);
}

void SolveurParticulaire::setChampsParametre(int nombre, Champ_Par* const* champs)
{
  champsParametre.assign(champs, champs + std::max(nombre, 0));
}

void SolveurParticulaire::setChampsSolution(int nombre, Champ_Par* const* champs)
{
  champsSolution.assign(champs, champs + std::max(nombre, 0));
}

void SolveurParticulaire::setInitialisation(const std::vector<Champ_Par*>* initialisation,
                                            const std::vector<int>* moyenner_)
{
  champsInitialisation = initialisation;
  moyenner = moyenner_;
}

namespace {

using Vues = std::vector<std::unique_ptr<nuv::ItemChamp>>;

// Before the sweep every view points at its field's first own entry (a
// constant field's at its single value, where it stays whatever the entry):
// an item that reduces after a sweep with no entry on this process then
// reads and writes a real value. A field with no own entry leaves its view
// on nothing.
void placeVuesPremiereEntree(const std::vector<Champ_Par*>& champs, const std::vector<nuv::ItemChamp*>& vues)
{
  for (std::size_t k = 0; k < champs.size(); ++k) {
    const Champ_Par& champ = *champs[k];
    if (champ.getValeurs() == nullptr) continue;
    if (champ.estConstant())
      champ.pointeItemChamp(0, vues[k]);
    else if (champ.getIndiceFin() > champ.getIndiceDebut())
      champ.pointeItemChamp(champ.getIndiceDebut(), vues[k]);
  }
}

void diviseEntrees(Champ_Par& champ, double diviseur)
{
  const int c = champ.getNbComposantes();
  for (int j = champ.getIndiceDebut(); j < champ.getIndiceFin(); ++j) {
    double* v = champ.donneValeurs(j);
    for (int k = 0; k < c; ++k) v[k] /= diviseur;
  }
}

} // namespace

void SolveurParticulaire::resoudre(double& temps)
{
  const auto debut = std::chrono::steady_clock::now();

  if (champsInitialisation != nullptr)
    for (std::size_t i = 0; i < champsInitialisation->size() && i < champsSolution.size(); ++i)
      if (Champ_Par* source = (*champsInitialisation)[i]) champsSolution[i]->affecte(source);

  std::vector<nuv::ItemChamp*> solutions, parametres;
  Vues vuesSolution = nuv::creeVuesChamps(champsSolution, solutions);
  Vues vuesParametre = nuv::creeVuesChamps(champsParametre, parametres);
  placeVuesPremiereEntree(champsSolution, solutions);
  placeVuesPremiereEntree(champsParametre, parametres);
  item->setItemsSolution(&solutions);
  item->setItemsParametre(&parametres);

  item->prepare();
  for (int s = premiereEntree; s < finEntrees; ++s) {
    for (std::size_t k = 0; k < champsSolution.size(); ++k) champsSolution[k]->pointeItemChampResultat(s, solutions[k]);
    for (std::size_t j = 0; j < champsParametre.size(); ++j) champsParametre[j]->pointeItemChamp(s, parametres[j]);
    item->setItemsSolution(&solutions);
    item->setItemsParametre(&parametres);
    item->calcule();
  }
  item->termine();
  if (local == 0) item->reduit();
  // The item keeps no view past the sweep.
  item->setItemsSolution(nullptr);
  item->setItemsParametre(nullptr);
  vuesSolution.clear();
  vuesParametre.clear();

  // An averaged field is divided first, so each field's ghosts are updated once.
  for (std::size_t i = 0; i < champsSolution.size(); ++i) {
    if (moyenner != nullptr && i < moyenner->size() && (*moyenner)[i] != 0)
      diviseEntrees(*champsSolution[i], static_cast<double>(nbEntrees));
    champsSolution[i]->miseAJourRecouvrement();
  }

  temps = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}
