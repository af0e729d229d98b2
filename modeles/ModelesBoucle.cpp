#include "modeles/ModelesBoucle.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleTerminaison.h"
#include "utilitaires/Conversions.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The model named by the key, or null when the key is missing or no model
// bears the name.
Modele* modeleDeCle(ManagerDeFichier& bloc, const char* cle)
{
  if (!bloc.existeCle(cle)) return nullptr;
  std::string nomModele;
  bloc.lireCleFormatee(nomModele, cle);
  return trouveModele(nomModele.c_str());
}


const char* const ligneDieses = "########################################";

}  // namespace

// ---------------------------------------------------------------------------

ModeleIncremental::ModeleIncremental(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleIncremental::ModeleIncremental(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  if (bloc->existeCle("Data.NomCompteur")) bloc->lireCleFormatee(nomCompteur, "Data.NomCompteur");
}

void ModeleIncremental::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  avant = modeleDeCle(*bloc, "Dependance.ModeleAvantDebut");
  increment = modeleDeCle(*bloc, "Dependance.ModeleIncrement");
  Modele* test = modeleDeCle(*bloc, "Dependance.ModeleTerminaison");
  terminaison = dynamic_cast<ModeleTerminaison*>(test);
  apres = modeleDeCle(*bloc, "Dependance.ModeleApresFin");

  // The loop cannot run without these two; the before and after models are
  // optional.
  if (increment == nullptr) probleme("il n'y a pas de modele d'increment (cle Dependance.ModeleIncrement)");
  if (terminaison == nullptr)
    probleme(test == nullptr ? "il n'y a pas de modele de terminaison (cle Dependance.ModeleTerminaison)"
                             : std::string("le modele ") + test->donneNom() +
                                   " n'est pas un modele de terminaison (cle Dependance.ModeleTerminaison)");
}

void ModeleIncremental::Activation()
{
  ModeleDeChamps::Activation();
  slotCompteur = donneSlotChampLocal(nomCompteur.c_str());
  if (slotCompteur == nullptr)
    probleme("le champ " + nomCompteur +
             " (compteur) n'est ni un champ propre, ni modifiable, ni herite (cle DependanceModifiable.Champ)");
}

void ModeleIncremental::Resoudre()
{
  Modele::Resoudre();
  if (avant != nullptr) avant->ResoudreSiActif();
  while (!terminaison->estTermine()) {
    Champ_Par* compteur = *slotCompteur;
    double* valeur = compteur->getValeurs() ? compteur->getAdresseValeur(0, 0) : nullptr;
    if (valeur == nullptr) probleme("le champ " + nomCompteur + " (compteur) n'a pas de valeurs");
    // Every entity the counter stores counts the increments, not only the
    // first: an element or node counter written to a file (the pieces of a
    // restart) holds the count everywhere, whatever the process count.
    *valeur += 1.0;
    if (!compteur->estConstant()) {
      const long long c = compteur->getNbComposantes();
      for (long long k = std::max(1LL, compteur->getIndiceDebut() * c); k < compteur->getNbTotal() * c; ++k)
        compteur->getTableauValeurs()[k] += 1.0;
    }
    if (estProcesseurMaitre())
      std::printf("\n\n%s\n   Increment de %s : %d\n%s\n", ligneDieses, compteur->donneNom(), entierTronque(*valeur),
                  ligneDieses);
    increment->ResoudreSiActif();
  }
  if (apres != nullptr) apres->ResoudreSiActif();
}

// ---------------------------------------------------------------------------

ModeleTemporel::ModeleTemporel(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleTemporel::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  std::string nomTemps = "Temps", nomPas = "PasDeTemps";
  if (bloc->existeCle("Data.NomTemps")) bloc->lireCleFormatee(nomTemps, "Data.NomTemps");
  if (bloc->existeCle("Data.NomPasDeTemps")) bloc->lireCleFormatee(nomPas, "Data.NomPasDeTemps");
  slotTemps = donneSlotChampLocal(nomTemps.c_str());
  if (slotTemps == nullptr) {
    // A time given under Dependance (read only) is the usual slip: say where
    // it belongs.
    if (donneSlotChampParametre(nomTemps.c_str()) != nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Probleme : le champ Temps n'existe pas!!!\n"
                           "Erreur : le modele %s lit le champ %s en Dependance : le temps qu'il avance se donne en "
                           "DependanceModifiable\n",
                           donneNom(), nomTemps.c_str());
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ Temps n'existe pas!!!\n");
  }
  slotPasDeTemps = donneSlotChampLocal(nomPas.c_str());
  if (slotPasDeTemps == nullptr) slotPasDeTemps = donneSlotChampParametre(nomPas.c_str());
  if (slotPasDeTemps == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ PasDeTemps n'existe pas!!!\n");
}

namespace {

// A step that is not a finite number makes every value it is added to
// meaningless. A zero or negative one is a step like another: the model
// adds any field to any other (a cooling, a quantity that stays put), and a
// loop whose time it never brings to its end is stopped by its termination
// test. Each process looks at its own values; the lowest rank holding a bad
// one gives the value named.
void verifiePasDeTemps(const Champ_Par& pas, const std::string& modele)
{
  double mauvais = 0.0;
  bool trouve = false;
  const int c = std::max(pas.getNbComposantes(), 1);
  const int debut = pas.getIndiceDebut(), fin = std::max(pas.getIndiceFin(), debut + (pas.estConstant() ? 1 : 0));
  for (int i = debut; i < fin && !trouve; ++i)
    for (int j = 0; j < c && !trouve; ++j) {
      const double v = pas.getValeur(i, j);
      if (!std::isfinite(v)) {
        mauvais = v;
        trouve = true;
      }
    }
  const MPI_Comm comm = communicateurProcessus();
  if (comm != MPI_COMM_NULL) {
    int rang = 0;
    MPI_Comm_rank(comm, &rang);
    int fautif = trouve ? rang : INT_MAX;
    MPI_Allreduce(MPI_IN_PLACE, &fautif, 1, MPI_INT, MPI_MIN, comm);
    if (fautif == INT_MAX) return;
    MPI_Bcast(&mauvais, 1, MPI_DOUBLE, fautif, comm);
  } else if (!trouve) {
    return;
  }
  ErreurFatalePartagee(estProcesseurMaitre(),
                       "Erreur : le pas de temps %s du modele %s vaut %g : il doit etre un nombre fini\n",
                       pas.donneNom(), modele.c_str(), mauvais);
}

} // namespace

void ModeleTemporel::Resoudre()
{
  Modele::Resoudre();
  Champ_Par* temps = *slotTemps;
  const Champ_Par* pasDeTemps = *slotPasDeTemps;
  if (temps->getValeurs() == nullptr || pasDeTemps->getValeurs() == nullptr)
    probleme("le temps ou le pas de temps n'a pas de valeurs");
  // The step is added entity by entity: a step of another support than the
  // time would be read where it has no entity (a node step read for a
  // constant time gives its sentinel row, 0, and the loop never ends).
  if (!pasDeTemps->estConstant() && pasDeTemps->getSupport() != temps->getSupport())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le pas de temps %s du modele %s est un champ %s, le temps %s un champ %s : "
                         "donnez le pas en P0C_Scalaire_Par ou sur le support du temps\n",
                         pasDeTemps->donneNom(), nom.c_str(), pasDeTemps->getType(), temps->donneNom(),
                         temps->getType());
  verifiePasDeTemps(*pasDeTemps, nom);
  temps->ajoute(pasDeTemps);
}

// ---------------------------------------------------------------------------

ModeleConstant::ModeleConstant(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void enregistreModeleTemporel() { new ModeleTemporel(exemplaire); }
void enregistreModeleIncremental() { new ModeleIncremental(exemplaire); }
void enregistreModeleConstant() { new ModeleConstant(exemplaire); }
