/*
 * Selects and names the fields of the grain models, and checks node fields against the mesh. The
 * switch broadcast and the node sum are collective, so all processes must reach them in the same
 * order; without a communicator the local value stands.
 */
#include <petscsys.h>

#include "modeles/grains/MembresNumerotes.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/ModeleDeChamps.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Processus.h"

std::string nomMembre(const std::string& nom, int k)
{
  return k < 0 ? nom : nom + "_" + std::to_string(k);
}

MembresNumerotes membresRetenus(const ModeleDeChamps& modele, const std::string& nom, const std::string& choix)
{
  MembresNumerotes membres;
  if (modele.donneChampParametre(nom.c_str())) {
    membres.seul = true;
    return membres;
  }
  const MPI_Comm communicateur = communicateurProcessus();
  for (int k = 0; modele.donneChampParametre(nomMembre(nom, k).c_str()); ++k) {
    // Field names are the same on every process; the switch value is read
    // on the master only, which decides for all.
    const Champ_Par* interrupteur = choix.empty() ? nullptr : modele.donneChampParametre(nomMembre(choix, k).c_str());
    if (interrupteur) {
      // A switch without values leaves its member in. With N_0 to N_2 present and C_1 holding 0,
      // the indices are 0 and 2.
      int eteint = interrupteur->getValeurs() && interrupteur->getNbTotal() > 0 && interrupteur->getValeur(0, 0) == 0.0;
      if (communicateur != MPI_COMM_NULL) {
        MPI_Bcast(&eteint, 1, MPI_INT, rangProcessusMaitre(), communicateur);
        ++statistiquesEchanges().collectives;
      }
      // Skipping comes after the broadcast, so every process has taken part in it.
      if (eteint) continue;
    }
    membres.indices.push_back(k);
  }
  return membres;
}

bool estChampNoeuds(const Champ_Par& champ, const KvPartitionnement::MaillageT& maillage)
{
  // Matching first and end indices let a mesh node number index the field without an offset.
  const int debut = maillage.donnePremierIndice();
  return champ.getSupport() == SupportP1 && champ.getValeurs() && champ.getIndiceDebut() == debut &&
         champ.getIndiceFin() == debut + maillage.donneNbNoeuds();
}

long long nbNoeudsGlobal(const KvPartitionnement::MaillageT& maillage)
{
  // Ghost nodes are left out, since the sum would count them again.
  long long noeuds = maillage.donneNbNoeuds();
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) {
    MPI_Allreduce(MPI_IN_PLACE, &noeuds, 1, MPI_LONG_LONG, MPI_SUM, communicateur);
    ++statistiquesEchanges().collectives;
  }
  return noeuds;
}
