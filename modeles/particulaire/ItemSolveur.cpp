/*
 * Holds the shared base of the pointwise items: a name-to-prototype registry, the factories that
 * clone from it, checked access to the current entry's views, block key readers and the
 * cross-process reduction. Prototypes enter the registry as they are constructed, so a class must
 * be registered before a factory can find its name. The derived item then reads and writes through
 * view lists that a driver sets, and this base only borrows them.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemSolveur.h"

#include "champs/ItemChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace nuv {

namespace {

void pasImplemente() { std::printf("Pas implemente dans ItemSolveur\n"); }

} // namespace

RegistreParNom<ItemSolveur>& registreItemsSolveur()
{
  // Built on the first call, so registration works even during static initialisation; being on the
  // heap, it is not destroyed at exit.
  static RegistreParNom<ItemSolveur>* registre = new RegistreParNom<ItemSolveur>();
  return *registre;
}

ItemSolveur::ItemSolveur(Exemplaire, const char* nomClasse)
{
  // The name comes as an argument because a virtual call to donneNomClasse from this constructor
  // would still reach the base version. The registry receives this object's address, so a
  // prototype has to stay alive as long as lookups can happen.
  registreItemsSolveur().insere(nomClasse, this);
  if (modeVerbeux) std::printf("ItemSolveur : ");
}

ItemSolveur::~ItemSolveur() = default;

const std::string& ItemSolveur::donneNomClasse() const
{
  static const std::string vide;
  pasImplemente();
  return vide;
}

void ItemSolveur::ecrire(std::ostream&) const { pasImplemente(); }
void ItemSolveur::lire(std::istream&) { pasImplemente(); }

ItemSolveur* ItemSolveur::CloneMDF(ManagerDeFichier*) const
{
  pasImplemente();
  return nullptr;
}

ItemSolveur* ItemSolveur::Clone() const
{
  pasImplemente();
  return nullptr;
}

ItemSolveur* ItemSolveur::creeItemSolveurParNom(const char* nom)
{
  ItemSolveur* prototype = nom ? registreItemsSolveur().trouve(nom) : nullptr;
  // The caller gets a fresh clone to own, not the shared prototype.
  return prototype ? prototype->Clone() : nullptr;
}

ItemSolveur* ItemSolveur::creeItemSolveur(ManagerDeFichier* bloc)
{
  if (bloc == nullptr || !bloc->existeCle(std::string("Type"))) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  ItemSolveur* prototype = registreItemsSolveur().trouve(type);
  return prototype ? prototype->CloneMDF(bloc) : nullptr;
}

ItemChamp& ItemSolveur::sortie(std::size_t i) const
{
  // An unset list counts as size 0, so this test also guards the dereference of a null list below.
  if (i >= nbSorties())
    ErreurFatale("Erreur : l'item %s attend au moins %zu champs solutions, il en a %zu\n",
                 donneNomClasse().c_str(), i + 1, nbSorties());
  return *(*solutions)[i];
}

ItemChamp& ItemSolveur::entree(std::size_t i) const
{
  if (i >= nbEntrees())
    ErreurFatale("Erreur : l'item %s attend au moins %zu champs parametres, il en a %zu\n",
                 donneNomClasse().c_str(), i + 1, nbEntrees());
  return *(*parametres)[i];
}

void ItemSolveur::exigeComposantes(const ItemChamp& vue, unsigned n, const char* genre, std::size_t position) const
{
  if (vue.getNbComposantes() < n)
    ErreurFatale("Erreur : l'item %s : le champ %s %zu a %u composantes, il en faut %u\n", donneNomClasse().c_str(),
                 genre, position, vue.getNbComposantes(), n);
}

int ItemSolveur::lireEntier(ManagerDeFichier& bloc, const char* cle, int defaut)
{
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(defaut, std::string(cle));
  return defaut;
}

double ItemSolveur::lireReel(ManagerDeFichier& bloc, const char* cle, double defaut)
{
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(defaut, std::string(cle));
  return defaut;
}

std::string ItemSolveur::lireMot(ManagerDeFichier& bloc, const char* cle, const char* defaut)
{
  std::string mot = defaut;
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(mot, std::string(cle));
  return mot;
}

int ItemSolveur::entierTronque(double x, int horsBornes)
{
  // NaN fails the comparison and so gives horsBornes too. The cast is reached only below 1e9 in
  // magnitude, where it cannot overflow an int: 2.9 gives 2, -2.9 gives -2, 1.5e9 gives
  // horsBornes.
  return std::fabs(x) < 1e9 ? static_cast<int>(x) : horsBornes;
}

void ItemSolveur::reduitSorties(int n, Reduction reduction) const
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return;
  const double grand = std::numeric_limits<double>::max();
  const MPI_Op op = reduction == Reduction::Minimum ? MPI_MIN : reduction == Reduction::Maximum ? MPI_MAX : MPI_SUM;
  const double neutre = reduction == Reduction::Minimum ? grand : reduction == Reduction::Maximum ? -grand : 0.0;
  std::vector<double> tampon;
  for (int i = 0; i < n; ++i) {
    ItemChamp& vue = sortie(static_cast<std::size_t>(i));
    const unsigned c = vue.getNbComposantes();
    double* v = vue.getValeurs();
    tampon.assign(c, neutre);
    if (v) std::copy(v, v + c, tampon.begin());
    // Reached even when v is null: a process that skipped it would leave the others waiting. All
    // processes must therefore agree on n, the reduction and each view's component count.
    MPI_Allreduce(MPI_IN_PLACE, tampon.data(), static_cast<int>(c), MPI_DOUBLE, op, communicateur);
    if (v) std::copy(tampon.begin(), tampon.end(), v);
  }
}

std::vector<std::unique_ptr<ItemChamp>> creeVuesChamps(const std::vector<Champ_Par*>& champs,
                                                       std::vector<ItemChamp*>& adresses)
{
  std::vector<std::unique_ptr<ItemChamp>> vues;
  for (const Champ_Par* champ : champs) {
    vues.emplace_back(champ->creeItemChamp());
    // The address is that of the heap object, so it survives growth of `vues` and its return, but
    // not the destruction of the result.
    adresses.push_back(vues.back().get());
  }
  return vues;
}

void imprimeNomItem(const char* nomClasse)
{
  if (modeVerbeux) std::printf("%s\n", nomClasse);
}

} // namespace nuv
