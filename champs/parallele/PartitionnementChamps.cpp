// The field forms of the partitioning's gathers and scatters.
#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Checked on the master, shared before any message: the master's field
// holds every global entity of the kind with the same block size.
void verifieChampGlobal(const Partitionnement& p, const Champ_Par* champ, const Champ_Par* global,
                        const char* operation)
{
  // Stays 1 on the other processes, which test nothing themselves and take the master's verdict
  // from the broadcast.
  int ok = 1;
  if (estProcesseurMaitre()) {
    const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
    const int* parProcessus = p.donneNbEntitesParProcessus(champ->getEntite());
    // Summed in 64 bits, so that many int counts cannot overflow before the comparison below.
    long long total = 0;
    for (int q = 0; parProcessus && q < P; ++q) total += parProcessus[q];
    // The null test comes first because the later ones dereference global. Entities are numbered
    // from getIndiceDebut(), so the array must also hold the places before the first one: 10
    // entities starting at 1 need a total of 11.
    if (!global || !global->getValeurs() || global->getNbComposantes() != champ->getNbComposantes() ||
        global->getIndiceDebut() != champ->getIndiceDebut() ||
        global->getNbTotal() < champ->getIndiceDebut() + total) {
      std::printf("Erreur : %s : le champ global ne tient pas les %lld entites du champ %s\n", operation, total,
                  champ->donneNom());
      ok = 0;
    }
  }
  // All processes of the communicator must reach this call, whatever the master found; they then
  // stop together or go on together to the transfer.
  if (contexteParallele)
    MPI_Bcast(&ok, 1, MPI_INT, contexteParallele->donneMaitre(), contexteParallele->donneCommunicateur());
  if (!ok) ErreurFatalePartagee(false, "Erreur : %s\n", operation);
}

} // namespace

// Gathers the own blocks into the master's field. Other processes may pass a null global, since it
// is dereferenced on the master alone. The local pointer starts at the first own block, whereas
// the global array is passed from its beginning, with f given separately.
int Partitionnement::rassembleChampVersChamp(Champ_Par* champ, Champ_Par* global)
{
  verifieChampGlobal(*this, champ, global, "rassembleChampVersChamp");
  const int f = champ->getIndiceDebut();
  return rassembleValeurs(champ->donneValeurs(f), estProcesseurMaitre() ? global->getValeurs() : nullptr, f,
                          champ->getNbComposantes(), champ->getEntite());
}

// The reverse of rassembleChampVersChamp, with the same check and the same pointer convention. The
// number of entities is the sum of the counts per process, so 4, 5 and 3 give n = 12; it stays 0
// away from the master.
int Partitionnement::distribueChampVersChamp(Champ_Par* global, Champ_Par* champ)
{
  verifieChampGlobal(*this, champ, global, "distribueChampVersChamp");
  const int f = champ->getIndiceDebut();
  int n = 0;
  if (estProcesseurMaitre()) {
    const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
    const int* parProcessus = donneNbEntitesParProcessus(champ->getEntite());
    for (int q = 0; q < P; ++q) n += parProcessus[q];
  }
  return distribue(estProcesseurMaitre() ? global->getValeurs() : nullptr, champ->donneValeurs(f), f, n,
                   champ->getNbComposantes(), champ->getEntite());
}

// Gathers into a sequential field, made on the master when none is given. The other processes
// return the pointer they passed in, so a null one stays null there and only the master may count
// on the result.
ChampDefaut* Partitionnement::rassembleChamp(Champ_Par* champ, ChampDefaut* sequentiel)
{
  const int type = champ->getEntite(), f = champ->getIndiceDebut(), B = champ->getNbComposantes();
  // The master checks (or makes) the target before the gather, and says so.
  int ok = 1;
  long long total = 0;
  if (estProcesseurMaitre()) {
    const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
    const int* parProcessus = donneNbEntitesParProcessus(type);
    for (int q = 0; parProcessus && q < P; ++q) total += parProcessus[q];
    const MaillageT* initial = maillageInitial;
    // The entity count of the initial mesh, for elements or nodes according to the type, or 0
    // without that mesh; it is used only when a new field is built.
    const int nbMaillage = !initial ? 0 : type == KvPartitionnement::ELEMENTS ? initial->nbElementsLocaux()
                                                                             : initial->donneNbNoeuds();
    // The constructor below takes the count as an int, so a larger total is refused before the
    // cast.
    if (!parProcessus || total > INT_MAX) {
      ok = 0;
    } else if (!sequentiel) {
      sequentiel = new ChampDefaut(static_cast<int>(total), nbMaillage, B, f, champ->donneNom(), type,
                                   champ->getType());
    } else if (sequentiel->getNbComposantes() != B ||
               static_cast<long long>(sequentiel->getNbValeurs()) < (total + f) * B) {
      std::printf("Erreur : rassembleChamp : le champ sequentiel %s ne tient pas %lld entites de %d valeurs\n",
                  sequentiel->getNom(), total, B);
      ok = 0;
    }
  }
  // The verdict is shared before the gather, so no process enters rassembleValeurs when the master
  // has refused the target.
  if (contexteParallele)
    MPI_Bcast(&ok, 1, MPI_INT, contexteParallele->donneMaitre(), contexteParallele->donneCommunicateur());
  if (!ok) ErreurFatalePartagee(false, "Erreur : rassembleChamp du champ %s\n", champ->donneNom());
  rassembleValeurs(champ->donneValeurs(f), estProcesseurMaitre() ? sequentiel->getTableauValeurs() : nullptr, f, B,
                   type);
  return sequentiel;
}

// Hands out the master's sequential field and returns the parallel one, made here when champ is
// null. The sequential argument is read on the master only.
Champ_Par* Partitionnement::distribueChamp(Champ* sequentiel, Champ_Par* champ)
{
  // With a parallel context this branch broadcasts, so champ must be null on every process or on
  // none; a mix would leave the broadcasts unmatched.
  if (!champ) {
    // The master's names, shared: "<type>_Par" and the field's name.
    std::string type, nom;
    if (estProcesseurMaitre() && sequentiel) {
      type = std::string(sequentiel->getType()) + "_Par";
      nom = sequentiel->getNom();
    }
    // The lengths travel first so that the receivers can size their strings before the characters
    // arrive. A type P1_Scalaire becomes P1_Scalaire_Par, sent as 15 characters without a
    // terminator, which std::string supplies itself.
    int longueurs[2] = {static_cast<int>(type.size()), static_cast<int>(nom.size())};
    const MPI_Comm comm = contexteParallele ? contexteParallele->donneCommunicateur() : MPI_COMM_NULL;
    const int racine = contexteParallele ? contexteParallele->donneMaitre() : 0;
    if (contexteParallele) MPI_Bcast(longueurs, 2, MPI_INT, racine, comm);
    type.resize(longueurs[0]);
    nom.resize(longueurs[1]);
    if (contexteParallele) {
      MPI_Bcast(type.data(), longueurs[0], MPI_CHAR, racine, comm);
      MPI_Bcast(nom.data(), longueurs[1], MPI_CHAR, racine, comm);
    }
    // Every process builds its field from the same two strings.
    champ = creeChamp_ParVide(this, type.c_str(), nom.c_str(), 0, 0);
    if (!champ)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : distribueChamp : pas de champ parallele de type %s\n",
                           type.c_str());
  }
  const int type = champ->getEntite(), f = champ->getIndiceDebut(), B = champ->getNbComposantes();
  int n = 0, ok = 1;
  if (estProcesseurMaitre()) {
    if (!sequentiel || sequentiel->getNbComposantes() != B || !sequentiel->getTableauValeurs()) {
      std::printf("Erreur : distribueChamp : le champ sequentiel ne convient pas au champ %s\n", champ->donneNom());
      ok = 0;
    } else {
      // The count comes from the sequential field itself, not from the counts per process as in
      // distribueChampVersChamp.
      n = sequentiel->getNbEntites();
    }
  }
  if (contexteParallele)
    MPI_Bcast(&ok, 1, MPI_INT, contexteParallele->donneMaitre(), contexteParallele->donneCommunicateur());
  if (!ok) ErreurFatalePartagee(false, "Erreur : distribueChamp du champ %s\n", champ->donneNom());
  distribue(estProcesseurMaitre() ? sequentiel->getTableauValeurs() : nullptr, champ->donneValeurs(f), f, n, B, type);
  return champ;
}
