/*
 * Fills the model's first modifiable field from a zone described in the data block. Lire_MDF
 * creates the zone and reads the settings, Activation builds the screen once the mesh can be
 * reached, and Resoudre does the transfer. The screen belongs to one state of the mesh, so both
 * mesh-change callbacks drop it and the next Resoudre builds another. An element field goes
 * through the screen and ProjectionEcran, while a node field takes its distances straight from the
 * zone. Missing data prints a message and skips the step, but a target field of another
 * partitioning is a fatal error.
 */
#include "geometrie/ecrans/ModeleProjection.h"

#include "champs/parallele/ChampsPar.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/ecrans/ProjectionEcran.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <iostream>

ModeleProjection::ModeleProjection(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleProjection::ModeleProjection() = default;
ModeleProjection::~ModeleProjection() = default;

// The test is on the inherited bloc rather than on b, because Resoudre goes back to bloc to read
// the zone again when a time field exists.
ModeleProjection::ModeleProjection(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  if (bloc == nullptr) {
    std::cerr << "ModeleProjection :: ModeleProjection ( const ManagerDeFichier* MDF ), "
              << "Attention : le MDF est NULL !!!!!" << std::endl;
    return;
  }
  Lire_MDF(bloc.get());
}

void ModeleProjection::Lire_MDF(ManagerDeFichier* b)
{
  const char* tete = "ModeleProjection :: Lire_MDF, ";
  // Dropped before the first check, so an early return for a missing key or an unknown kind leaves
  // no zone, and Resoudre then skips its work instead of using an older one.
  zone.reset();
  if (!b->existeCle(std::string("Data.typeZone"))) {
    std::cerr << tete << "le mot Cle typeZone n'est pas detecte !!!!!" << std::endl;
    return;
  }
  std::string type;
  b->lireCleFormatee(type, std::string("Data.typeZone"));
  // The value of one key names the next: a typeZone of "T1" makes "Data.T1" the block that
  // describes the zone.
  const std::string cle = "Data." + type;
  if (!b->existeCle(cle)) {
    std::cerr << tete << "le mot Cle " << type << " n'est pas detecte !!!!!" << std::endl;
    return;
  }
  zone.reset(Zone::creeZone(type));
  if (!zone) {
    std::cerr << tete << "la Zone " << type << " n'est pas valide !!!!!" << std::endl;
    return;
  }
  {
    // The sub-block is destroyed at the closing brace, so the zone has to take what it needs
    // during this call.
    const std::unique_ptr<ManagerDeFichier> sousBloc(b->creeManagerCle(cle));
    zone->Lire_MDF(sousBloc.get());
  }
  // Without the key, resolution keeps its present value, 0.0 on a new model, and construitEcran
  // then asks for a screen with n = 0.
  if (b->existeCle(std::string("Data.Resolution")))
    b->lireCleFormatee(resolution, std::string("Data.Resolution"));
  else
    std::cerr << tete << "Attention : le mot cle Resolution n'existe pas !!!" << std::endl;
  if (b->existeCle(std::string("Data.NomTemps"))) {
    b->lireCleFormatee(nomTemps, std::string("Data.NomTemps"));
  } else {
    if (estProcesseurMaitre())
      std::printf("%sAttention : le mot cle NomTemps n'existe pas le champs par defaut aura pour nom Temps !!!\n", tete);
    // Set again here, so that a second reading does not keep the name found by an earlier one.
    nomTemps = "Temps";
  }
}

void ModeleProjection::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  if (donnePartitionnement() == nullptr)
    std::cerr << "ModeleProjection :: MiseEnRelation, " << " Attention le Maillage n'existe pas !!!!!" << std::endl;
}

void ModeleProjection::Activation()
{
  ModeleDeChamps::Activation();
  construitEcran();
}

void ModeleProjection::ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) { ecran.reset(); }

void ModeleProjection::ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) { ecran.reset(); }

// Returns without touching ecran when there is no mesh yet. The range of resolution is tested
// before the cast because converting a double that unsigned cannot hold is undefined: 250.7 gives
// 250, while 0.5, 2e9 and a NaN give 0.
void ModeleProjection::construitEcran()
{
  Partitionnement* p = donnePartitionnement();
  if (p == nullptr || p->donneMaillage() == nullptr) {
    return;
  }
  // A resolution below one pixel (or not a number) is one pixel per axis.
  const unsigned n = resolution >= 1.0 && resolution < 1e9 ? static_cast<unsigned>(resolution) : 0u;
  ecran = std::make_unique<Ecran>(n, *p->donneMaillage());
}

void ModeleProjection::Resoudre()
{
  Modele::Resoudre();
  const char* tete = "ModeleProjection :: Resoudre, ";
  Partitionnement* p = donnePartitionnement();
  // Covers the first solve after a remeshing or a repartitioning, when the callbacks have left
  // ecran empty.
  if (p != nullptr && p->donneMaillage() != nullptr && !ecran) construitEcran();
  if (p == nullptr || p->donneMaillage() == nullptr || !ecran) {
    std::cerr << tete << "le maillage : n'existe pas => pas de traitement" << std::endl;
    return;
  }
  if (!zone) {
    std::cerr << tete << "le_Zone : n'existe pas => pas de traitement" << std::endl;
    return;
  }
  // The list holds addresses of field pointers, so a registered entry can still lead to a null
  // field.
  if (champsModifiables.empty() || *champsModifiables[0] == nullptr) {
    std::cerr << tete << "le VChamp support de la Projection : n'existe pas => pas de traitement" << std::endl;
    return;
  }
  if (Champ_Par* temps = donneChampParametre(nomTemps.c_str())) {
    // The master's value, so every process moves the zone alike.
    zone->setTemps(premiereValeurDuMaitre(*temps, nomTemps));
    // The time is set before the block is read again, so the zone reads its parameters with the
    // new time already in place.
    const std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data." + zone->nomType()));
    zone->Lire_MDF(sousBloc.get());
  }
  Champ_Par* cible = *champsModifiables[0];
  const bool maitre = estProcesseurMaitre();
  // The target is written by this mesh's node and element numbers: a field
  // of another mesh would be written past its end (the same on every
  // process).
  if (cible->getPartitionnement() != p)
    ErreurFatalePartagee(maitre, "Erreur : ModeleProjection %s : le champ %s n'est pas un champ du maillage du modele\n",
                         nom.c_str(), cible->getNom().getTexte());
  // A null result matters for an element field only; the node branch writes through cible itself.
  auto* fncar = dynamic_cast<P0_Scalaire_Par*>(cible);
  if (cible->getEntite() == 1 && fncar == nullptr) {
    std::cerr << tete << "le VChamp " << cible->getNom().getTexte() << " n'est pas un P0_Scalaire_Par => pas de traitement"
              << std::endl;
    return;
  }
  // Comes after the checks above, so a skipped solve leaves the field as it was. A field whose
  // entity is neither 0 nor 1 gets this value and nothing more.
  cible->initialise(0.0);
  if (cible->getEntite() == 1) {
    if (maitre) std::printf(" #### Projection de la Zone : %s dans Ecran\n", zone->nomType().c_str());
    // The screen is kept from one solve to the next; without this, pixels set for the zone's
    // previous position would still count as covered.
    ecran->efface();
    if (const auto* zm = dynamic_cast<const ZoneMaillage*>(zone.get()); zm && zm->donneMaillage()) {
      // Drawing works on a deep copy that lives for this block only, so the zone's own mesh is not
      // modified.
      const ModifMaillage objet(*zm->donneMaillage());
      ecran->imprimer(objet, true);
    } else {
      ecran->imprimer(*zone, true);
    }
    if (maitre) std::printf(" #### Projection de l'Ecran dans le VChamp : %s\n", cible->getNom().getTexte());
    // fncar is not null here, so remplitFncar fills the target itself and creates no field; its
    // return value is that same pointer.
    ProjectionEcran(ecran.get(), p, fncar).remplitFncar();
    if (maitre) std::printf(" #### Fin de Projection\n");
    return;
  }
  if (cible->getEntite() == 0) {
    if (maitre && modeVerbeux)
      std::printf(" #### Calcul de la distance a la surface de la Zone %s dans le VChamp %s\n", zone->nomType().c_str(),
                  cible->getNom().getTexte());
    const KvPartitionnement::MaillageT& m = *p->donneMaillage();
    const int d = m.donneDimension();
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      // Distance is asked with three coordinates whatever the mesh: a plane node (1.5, 2) is
      // passed as (1.5, 2, 0).
      double x[3] = {0.0, 0.0, 0.0};
      const double* c = m.donneCoordonneesNoeud(k);
      for (int a = 0; a < d && a < 3; ++a) x[a] = c[a];
      cible->donneValeurs(k)[0] = zone->Distance(x, 3);
    }
    // Has to follow the loop, so that the overlap copies receive the computed distances and not
    // the initial zeros.
    cible->miseAJourRecouvrement();
    if (maitre && modeVerbeux) std::printf(" #### Fin de Calcul\n");
  }
}

void enregistreModeleProjection() { new ModeleProjection(exemplaire); }
