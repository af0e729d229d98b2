/*
 * Drives the time steps of a cellular automaton for grains that grows inside a finite element
 * mesh. An action code read from a field selects a plain step, an iteration of a coupled step, the
 * closing of that coupling, or a restart from files. A step refreshes the ghost values, marks the
 * zones, prepares the grid, bounds the first micro time step by the fastest growth, runs the micro
 * steps, then writes the output and carries the result back to the mesh. Under iterative coupling,
 * the first iteration takes a snapshot of grid, germs, grains and halo lists, later iterations
 * restart from it, and the closing drops it. Many calls are collective, so every process must
 * follow the same branches.
 */
#include <petscsys.h>

#include "automate/ModeleCellulesPas.h"

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

// Mark codes of the step's time stamps: one per place of call.
namespace {
// The values run from 1 to 14 in declaration order, so a mark inserted in the middle shifts the
// codes of those after it.
enum MarquePas : int {
  mDebut = 1,
  mChamps,
  mAvantZones,
  mZones,
  mApresZones,
  mGrille,
  mFinGrille,
  mFinInitialisation,
  mAvantMicroPas,
  mAvantProjection,
  mApresProjection,
  mFinTravail,
  mJournaux,
  mBilan
};

// Every field of the model's own list, then of its parameter list, gets its
// ghost values from their owners. Collective.
void rafraichitRecouvrementsModele(ModeleDeChamps& modele)
{
  // The list holds addresses of field pointers, so both the slot and the field it leads to may be
  // null. Since the refresh is collective, the fields present must be the same, and in the same
  // order, on every process.
  for (Champ_Par** c : modele.donneSlotsChampsPropres())
    if (c && *c) (*c)->miseAJourRecouvrement();
  // The qualified calls use the base class list, whatever ModeleCellules may override.
  for (int i = 0; i < modele.ModeleDeChamps::nbChampsParametres(); ++i)
    if (Champ_Par* c = modele.ModeleDeChamps::donneChampParametre(i)) c->miseAJourRecouvrement();
}

} // namespace

// ---------------------------------------------------------------------------
// Work data of a step

ModeleCellules::TravailPas::TravailPas(ModeleCellules& modele, Champ_Par* champFin, Champ_Par* champDebut,
                                       Champ_Par* champLevelSet)
  : modele(modele), maillage(modele.donnePartitionnement()->donneMaillage()), dimension(maillage->donneDimension()),
    nbSommets(maillage->donneNbSommets()), nbNoeuds(maillage->donneNbNoeuds()), champFin(champFin),
    champDebut(champDebut), champLevelSet(champLevelSet),
    simplex(Simplex::creeSimplex(dimension, nbSommets)), valeursFin(champFin->creeSimplexChampVide()),
    valeursDebut(champDebut->creeSimplexChampVide()),
    valeursLevelSet(champLevelSet ? champLevelSet->creeSimplexChampVide() : nullptr),
    x(static_cast<std::size_t>(dimension), 0.0), lambda(static_cast<std::size_t>(nbSommets), 0.0),
    noeuds(static_cast<std::size_t>(nbSommets), 0), travailCapture(64, 0.0)
{
  if (!simplex)
    ErreurFatale("Erreur : ModeleCellules %s, pas de simplexe de dimension %d a %d sommets\n", modele.nom.c_str(),
                 dimension, nbSommets);
  // Both work fields live on the partition of zoneComplete, so that field must exist before this
  // object is built; incremente calls creeChampsAuxiliaires earlier for this reason.
  Partitionnement* p = modele.zoneComplete->getPartitionnement();
  activable.reset(creeChamp_ParVide(p, "P1_Scalaire_Par", "Activable", 1, 0));
  activableLocal.reset(creeChamp_ParVide(p, "P1_Scalaire_Par", "ActivableLocal", 1, 0));
  if (!activable || !activableLocal) ErreurFatale("Erreur : ModeleCellules %s, champs Activable\n", modele.nom.c_str());
  activable->initialise(0.0);
  activableLocal->initialise(0.0);
  voisinage = modele.creeVoisinageCellulaire(dimension);
}

// Defaulted here, where the simplex types are complete, as a unique_ptr needs in order to delete
// what it owns.
ModeleCellules::TravailPas::~TravailPas() = default;

namespace {
// Evaluates a field inside element e: the element's nodal values are loaded, then weighted by the
// barycentric coordinates in lambda.
void combineAuPoint(Champ_Par& champ, std::unique_ptr<SimplexChampDefaut>& valeurs, int e, const double* lambda,
             double* sortie)
{
  SimplexChampDefaut* v = champ.extraitSimplexChamp(e, valeurs.get());
  // The extraction may hand back another object than the one passed in. The pointer then takes
  // ownership of it and frees the old one; when both are the same, a reset would delete the object
  // still in use.
  if (v != valeurs.get()) valeurs.reset(v);
  v->combinaison(lambda, sortie);
}
} // namespace

// Leaves the centre of cell k in x, its barycentric coordinates in lambda, and the temperatures of
// the end and start fields in Ta and Tb. Later calls reuse lambda, so they must follow this one
// for the same cell.
void ModeleCellules::TravailPas::interpole(std::uint32_t k, int e)
{
  modele.gestionCellules->centreCellule(k, x.data());
  maillage->remplitSimplex(e, simplex.get());
  simplex->coordonneesBarycentriques(x.data(), lambda.data());
  combineAuPoint(*champFin, valeursFin, e, lambda.data(), &Ta);
  combineAuPoint(*champDebut, valeursDebut, e, lambda.data(), &Tb);
}

// Cheaper variant for callers that need the end temperature only: Tb keeps the value of an earlier
// cell and must not be read after it.
void ModeleCellules::TravailPas::interpoleFin(std::uint32_t k, int e)
{
  modele.gestionCellules->centreCellule(k, x.data());
  maillage->remplitSimplex(e, simplex.get());
  simplex->coordonneesBarycentriques(x.data(), lambda.data());
  combineAuPoint(*champFin, valeursFin, e, lambda.data(), &Ta);
}

// Uses the lambda of the last interpolation, which must have been made in the same element e.
// Without a level set field phi is left as it was.
void ModeleCellules::TravailPas::interpoleLevelSet(int e)
{
  if (champLevelSet) combineAuPoint(*champLevelSet, valeursLevelSet, e, lambda.data(), &phi);
}

// Turns the (number, process) pairs of the element's vertices into local node numbers. A negative
// result stops the run, as it could not serve as an index.
void ModeleCellules::TravailPas::noeudsElement(int e)
{
  const KvPartitionnement::PairOO<int, int>* s = maillage->donneSommetsElement(e);
  for (int v = 0; v < nbSommets; ++v) {
    const int n = maillage->numeroLocalNoeud(s[v].numero, s[v].proc);
    if (n < 0)
      ErreurFatale("Erreur : ModeleCellules %s, le sommet <%d %d> de l'element %d n'est pas un noeud local\n",
                   modele.nom.c_str(), s[v].numero, s[v].proc, e);
    noeuds[v] = n;
  }
}

// ---------------------------------------------------------------------------
// Resoudre

void ModeleCellules::Resoudre()
{
  Modele::Resoudre();
  // Without an action field each call is a plain step.
  int a = 1;
  if (!action.empty()) {
    Champ_Par* champ = donneChampParametre(action.c_str());
    if (!champ) ErreurFatalePartagee(estProcesseurRacine(), "Erreur: le champ %s n'existe pas.\n", action.c_str());
    // The master's value, so that every process takes the same branch.
    const double v = premiereValeurDuMaitre(*champ, action);
    // Written as a negation so that NaN is refused too, since every comparison with it is false.
    // The bound also keeps the conversion to int in range. Truncation goes towards zero: 2.7
    // selects 2 and -0.5 selects 0.
    if (!(std::fabs(v) < 1e9))
      ErreurFatalePartagee(estProcesseurMaitre(), "Option CAFE -%g- invalide\n", v);
    a = static_cast<int>(std::trunc(v));
  }
  switch (a) {
  case 0:
    if (estProcesseurRacine()) std::printf("CAFE: ecriture fichier et sortie de l'incrementation\n");
    termineIncrementation(numeroIncrement);
    break;
  case 1:
    incremente(true, false);
    break;
  case 2:
    ++nbIterationsCouplage;
    if (estProcesseurRacine()) std::printf("CAFE: Resolution incrementale\n");
    // Only the first iteration after another action initialises the grid and takes the snapshot.
    // With actions 2, 2, 2, 0 the first call saves, the next two restore, and 0 closes the
    // increment.
    incremente(actionPrecedente != 2, true);
    break;
  case 3:
    // Collective; it sets the counters from the stored output itself.
    repriseDepuisFichiers();
    break;
  default:
    ErreurFatalePartagee(estProcesseurMaitre(), "Option CAFE -%d- invalide\n", a);
  }
  // A coupled increment counts once, at its closing: 2, 2, 0 adds one to the number, and a second
  // 0 in a row adds nothing. The closing above must therefore run with the number not yet
  // advanced.
  if (a == 1 || (a == 0 && actionPrecedente != 0)) ++numeroIncrement;
  actionPrecedente = a;
}

// ---------------------------------------------------------------------------
// The increment step

void ModeleCellules::incremente(bool initialisation, bool couplageIteratif)
{
  // Stays true for the whole step, because nbResolutions grows only on the last line of this
  // method.
  const bool premierPas = nbResolutions == 0;

  // Opening.
  initialiseChronometre(mDebut);
  const double t0 = MPI_Wtime();
  ouvreJournaux(couplageIteratif);
  rafraichitRecouvrementsModele(*this);
  pointeApresBarriere(mChamps);
  actualiseChamps();
  // Time step and time come from the master, so that all processes work with identical values.
  const double dt = premiereValeurDuMaitre(*champsParametres[0], nomsChampsParametres[0]);
  const double t = premiereValeurDuMaitre(*champsParametres[1], nomsChampsParametres[1]);
  Champ_Par* champFin = champsParametres[4];
  Champ_Par* champDebut = champsParametres[5];
  Champ_Par* zone = champsParametres[2];
  Champ_Par* champLevelSet = levelSet ? champsParametres[12] : nullptr;
  ouvreFichierVolume(couplageIteratif);

  // Temperature source of the enthalpy modes: the working temperature.
  if (enthalpie || conversionMicroPas != 0) {
    // With enthalpy the source is always parameter 5. With the micro step conversion alone, an
    // initialising call starts from parameter 4 and a repeated iteration from parameter 5.
    Champ_Par* source = enthalpie ? champsParametres[5] : (initialisation ? champsParametres[4] : champsParametres[5]);
    Champ_Par* cible = champsSolutions[3];
    if (source != cible) {
      // The two fields may differ in their number of components; only those they share are copied.
      const int nc = std::min(source->getNbComposantes(), cible->getNbComposantes());
      const int debut = enthalpie ? source->getIndiceDebut() : 1;
      // Node indices start at 1, hence the +1 on the exclusive end: 100 local nodes give the range
      // 1 to 100. The enthalpy mode copies the index range given by the source field instead.
      const int fin = enthalpie ? source->getIndiceFin() : source->getPartitionnement()->donneMaillage()->donneNbNoeuds() + 1;
      for (int i = debut; i < fin; ++i)
        for (int c = 0; c < nc; ++c) *cible->getAdresseValeur(i, c) = source->getValeur(i, c);
    }
    // From here on the start and end temperatures are one field, so interpole finds Ta equal to
    // Tb. The marking and the work data below must see these redirected pointers.
    champFin = champDebut = cible;
  }

  pointeAutourBarriere(mAvantZones);
  pointeApresBarriere(mZones);
  if (!zoneComplete) creeChampsAuxiliaires();
  for (CA::Structure* s : structures) {
    if (dGm) {
      Champ_Par* g = s->donneChampDGm();
      // The increments are gathered anew in each step, so they start from zero, ghost values
      // included.
      for (int i = g->getIndiceDebut(); i < g->getIndiceFin(); ++i) *g->getAdresseValeur(i, 0) = 0.0;
      g->miseAJourRecouvrement();
      s->marqueElements(champFin, zone);
    } else if (levelSet) {
      s->marqueZonePateuse3(champFin, champLevelSet, zone);
    } else {
      s->marqueZonePateuse(champFin, zone);
    }
  }
  calculeZones();
  pointeAutourBarriere(mApresZones);
  // Second refresh of the step, because the fields have been written since the opening and the
  // cell loops interpolate in elements that may touch ghost nodes.
  rafraichitRecouvrementsModele(*this);

  // Keeps the field pointers it receives, so it is built once the temperature source is settled
  // and the auxiliary fields exist.
  TravailPas travail(*this, champFin, champDebut, champLevelSet);
  const int d = travail.dimension;
  const double h = pasCellule;

  // Set-up of the grid.
  if (initialisation) {
    gestionCellules->setMaillage(travail.maillage);
    if (premierPas) {
      const bool boiteDonnee = boiteGlobaleDonnee(d);
      gestionCellules->initialise(h, coeffTailleVecteur, boiteDonnee ? indicesBoiteGlobale.data() : nullptr);
      if (dGm) calculePoidsNoeuds(nullptr);
    }
    pointeApresBarriere(mGrille);
    // A static grid gets its profile at the first step only; otherwise the profile is allocated
    // again at each initialising step.
    if (!statique || premierPas) {
      if (allocationAuto) gestionCellules->alloueProfil(champsSolutions[2], false);
      else gestionCellules->alloueProfil(zoneComplete, true);
    }
    if (premierPas) {
      gestionCellules->lireSitesGermination(valeursGermes, grainsConnus, journalCellules(), enthalpie,
                                            facteurElongation);
      // New grains are numbered after those read with the germination sites.
      prochainNumeroGrain = static_cast<int>(grainsConnus.size());
      if (logGeneral) ecritEnteteStatistiques();
    }
    if ((utiliseMap || allocationAuto || gestionCellules->nbCellulesStockees() > 0) && (!statique || premierPas)) {
      // Taken before the transfer, so records that the transfer appends are not counted as already
      // treated.
      nbEnregistrementsTraites = static_cast<int>(gestionCellules->tailleListeSortie());
      std::vector<Domaine*> pieces;
      for (const std::unique_ptr<Domaine>& p : domainesSortie) {
        p->initialise(gestionCellules.get(), h);
        // Borrowed pointers: domainesSortie keeps ownership of the pieces.
        pieces.push_back(p.get());
      }
      if (levelSet)
        gestionCellules->transfereCellulesLS(structures, grainsConnus, sitesGermination, pieces, champsSolutions[2],
                                             zoneLiquide, zone, champsParametres[12]);
      else
        gestionCellules->transfereCellules(structures, grainsConnus, sitesGermination, pieces, champsSolutions[2],
                                           zoneLiquide, zone);
      // Sites armed again: a germ that fired there before waits once more.
      for (const GestionCellules::GermeArme& a : gestionCellules->germesArmes)
        germesTires.push_back({a.cellule, a.structure, a.seuil, false});
      // Emptied once moved, or the next transfer would add the same germs to germesTires again.
      gestionCellules->germesArmes.clear();
    }
    // The displacements depend on the grid, so they are computed after its allocation and before
    // the halo lists that use the neighbourhood.
    travail.voisinage->calculeDeplacements(gestionCellules->donneDeplacements());
    if (!creationAuto && (!statique || premierPas)) construitListesHalo(*travail.voisinage);
    // Comes after the transfer and the halo lists, so that a repeated iteration starts from the
    // same state as the first one without redoing them.
    if (couplageIteratif) sauveEtatIncrement();
    pointeAutourBarriere(mFinGrille);
  } else if (couplageIteratif) {
    travail.voisinage->calculeDeplacements(gestionCellules->donneDeplacements());
    restaureEtatIncrement();
  } else {
    // Neither call in Resoudre leads here: a step without initialisation is always a coupled one.
    ErreurFatalePartagee(true, "...oups...\n");
  }
  // Reached by both branches, since a restoration can also bring back a pending request for new
  // lists.
  if (listesHaloAReconstruire) {
    construitListesHalo(*travail.voisinage);
    listesHaloAReconstruire = false;
  }
  pointeApresBarriere(mFinInitialisation);

  // First micro time step: the fastest envelope may cross alpha cells.
  GestionCellulesProfile& g = *gestionCellules;
  unsigned long nbCellules = 0;
  double vMax = 0.0;
  for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
    // Cells outside the mesh or without data neither count nor grow.
    if (c->element < 0 || !c->donnees) continue;
    ++nbCellules;
    DonneesCellulaire* D = c->donnees;
    if (!(D->estEvolutif() && D->estActif())) continue;
    // Must precede the speed calculation, which reads Ta, Tb and lambda for this very cell.
    travail.interpole(g.numeroCourante(), c->element);
    for (int r = 0; r < D->donneNombreStructures(); ++r) {
      if (!D->estEvolutifStructure(r) || !D->estActifStructure(r)) continue;
      const int s = D->donneStructureId(r);
      if (s < 0 || s >= static_cast<int>(structures.size())) continue;
      const double va = structures[s]->CalculVitesse(travail.Ta, c->element, D, r, travail.lambda.data());
      const double vb = structures[s]->CalculVitesse(travail.Tb, c->element, D, r, travail.lambda.data());
      // The bound takes the faster of the two temperatures, while the cell keeps the speed at the
      // start temperature as its current one.
      vMax = std::max(vMax, std::max(va, vb));
      if (double* v = D->vitesse(r)) *v = vb;
    }
  }
  nbCellulesDebutMicroPas = nbCellules;
  // No envelope may advance more than alpha cells. With h = 2, vMax = 0.5, dt = 10 and alpha =
  // 0.5, the travel time of a cell is 4, below dt, and the step becomes 2. When nothing grows the
  // whole dt is taken, which also avoids a division by zero.
  pasDeTempsMicro = vMax == 0.0 ? dt : std::min(dt, h / vMax);
  pasDeTempsMicro *= alpha;
  if (premierPas) {
    if (ecrireDebut) ecritCellules(numeroSortie, true);
    // Output number used up by the initial state, even when ecrireDebut is off and nothing is
    // written.
    ++numeroSortie;
  }
  DCOctaedre::razCompteurCaptures();
  pointeAutourBarriere(mAvantMicroPas);
  // The master opens the statistics file at every step, Potts or not, so that
  // a folder holding "sorties" gets it, empty without Potts. Without that
  // folder the run goes on and writes none.
  if (estProcesseurMaitre()) {
    // The overload with an error code reports a missing or unreadable folder as false instead of
    // throwing.
    std::error_code erreur;
    if (std::filesystem::is_directory("sorties", erreur)) {
      // Lines are gathered in memory during the micro steps. The pointer is set only on the master
      // and with the folder present, so a null pointer means no statistics for this step.
      fichierGlobal = std::make_shared<std::ostringstream>();
    } else if (potts && !statistiquesSansDossierDites) {
      Avertissement("Attention : pas de dossier sorties : les statistiques de Potts (sorties/Fichier_Global.txt) "
                    "ne sont pas ecrites\n");
      statistiquesSansDossierDites = true;
    }
  }

  double tau = 0.0;
  const int nbMicroPas = executeMicroPas(travail, dt, t, tau);
  nbMicroPasDernierPas = nbMicroPas;

  // Closing. Statistics that the folder refuses stop the run: a lost file
  // would look like a run that went well. The step's lines (none without
  // Potts) go at the end of the file, created when absent, as the
  // automaton's own logs do: rewriting the whole file at every step would
  // grow with the square of the run's length.
  if (fichierGlobal) {
    const std::string statistiques = "sorties/Fichier_Global.txt";
    if (!ajouteEnFinDeFichier(statistiques, fichierGlobal->str())) ecritureImpossible(statistiques, errno);
  }
  fichierGlobal.reset();
  // An iteration of a coupled step may be repeated, so its cells are not written here;
  // termineIncrementation does it once the increment is accepted.
  if (!couplageIteratif) {
    if (g.tailleListeSortie() > 0) traiteNouvellesCellulesStockees();
    // The test for zero comes first, since a zero frequency turns periodic output off and would
    // otherwise be a divisor. With a frequency of 5, outputs 5 and 10 are due and 7 is not.
    const bool due = frequenceSortie != 0 && numeroSortie % frequenceSortie == 0;
    // A nearly full buffer forces a write even between two due outputs; the flag passed to
    // ecritCellules tells the two cases apart.
    if (g.remplissageCritique() || (frequenceSortie != 0 && microFrequence == 0 && due)) {
      if (!due && estProcesseurMaitre()) std::printf("Ecriture intermediaire (buffer plein)...\n");
      ecritCellules(numeroSortie, due);
      // The counter refers to the stored list, so it returns to zero together with the emptying of
      // that list.
      nbEnregistrementsTraites = 0;
      g.videCellulesStockees();
    }
  }
  ++numeroSortie;
  // In the enthalpy modes the cells are not projected at the end of the step.
  if (!enthalpie && conversionMicroPas == 0) {
    pointeApresBarriere(mAvantProjection);
    if (dGm) ajouteIncrementsDGm();
    else projetteCellules(couplageIteratif);
    pointeAutourBarriere(mApresProjection);
  }
  pointeApresBarriere(mFinTravail);
  fermeFichierVolume();
  fermeJournalGermination();
  pointeAutourBarriere(mJournaux);

  const double tPas = MPI_Wtime() - t0;
  tempsCumule += tPas;
  double bilan[3] = {0.0, 0.0, 0.0};
  bilanChronometre(mBilan, bilan);
  StatistiquesPas statistiques;
  statistiques.dt = dt;
  statistiques.nbMicroPas = nbMicroPas;
  statistiques.tempsTravail = bilan[0];
  statistiques.tempsTotal = tPas;
  statistiques.nbCellules = static_cast<long>(nbCellulesDebutMicroPas);
  ecritStatistiques(statistiques, couplageIteratif);
  if (estProcesseurMaitre()) {
    std::printf("Temps de Resolution= %g soit cumule=%g\n", tPas, tempsCumule);
    if (couplageIteratif) std::printf("\n");
  }
  fermeJournalCellules();
  ++nbResolutions;
}

// Chooses the transfer from the type of solution field 1: interpolation to the nodes for P1, a
// mean per element for P0. Iterative coupling accepts P1 only, and any other type stops the run.
void ModeleCellules::projetteCellules(bool couplageIteratif)
{
  Champ_Par* s1 = champsSolutions[1];
  if (typeCommencePar(s1, "P1_")) {
    interpoleStructuresAuxNoeuds();
  } else if (typeCommencePar(s1, "P0_")) {
    if (couplageIteratif)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le champ solution %s doit etre de type P1 pour un couplage incremental\n",
                           nomsChampsSolutions[1].c_str());
    moyenneStructuresParElement();
  } else {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur: Le champ solution %s n'est ni de type P1, ni de type P0\n",
                         nomsChampsSolutions[1].c_str());
  }
}

// ---------------------------------------------------------------------------
// Iterative coupling

namespace {

// Releases every germ of the table and empties it.
void libereGermesSites(GermesEnAttente& sites)
{
  for (auto& [k, cellule] : sites) {
    for (auto& [seuil, germe] : cellule.germes)
      if (germe) germe->libere();
    cellule.germes.clear();
  }
  sites.clear();
}

// `cible` becomes a copy of `source` with germs of its own.
void copieGermesSites(const GermesEnAttente& source, GermesEnAttente& cible)
{
  // The target's own germs are released first, so source and target must be two different tables.
  libereGermesSites(cible);
  for (const auto& [k, cellule] : source) {
    GermesCellule& copie = cible[k];
    copie.element = cellule.element;
    // Null germs keep their place and threshold in the copy.
    for (const auto& [seuil, germe] : cellule.germes) copie.germes.emplace_back(seuil, germe ? germe->Copy() : nullptr);
  }
}

} // namespace

bool ModeleCellules::boiteGlobaleDonnee(int d) const
{
  // A global box is used only when it gives both corners of the grid.
  const bool donnee = nbIndicesBoiteGlobale == 2 * d;
  if (!donnee && (nbIndicesBoiteGlobale == 4 || nbIndicesBoiteGlobale == 6))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleCellules %s, BoiteGlobal donne %d indices pour un maillage de dimension %d\n",
                         nom.c_str(), nbIndicesBoiteGlobale, d);
  return donnee;
}

// Records all that restaureEtatIncrement needs to replay the increment; state added to one method
// must be added to the other.
void ModeleCellules::sauveEtatIncrement()
{
  if (!gestionCellulesSauvegarde)
    gestionCellulesSauvegarde = std::make_unique<GestionCellulesProfile>(creationAuto, allocationAuto);
  else
    gestionCellulesSauvegarde->CopyClean();
  gestionCellulesSauvegarde->Copy(*gestionCellules);
  copieGermesSites(sitesGermination, sitesGerminationSauvegarde);
  // The grains known now and their cell counts: a repeated increment gives
  // its grains the same numbers and counts as the first one.
  comptesGrainsSauvegarde.clear();
  for (const auto& [numero, grain] : grainsConnus)
    comptesGrainsSauvegarde[numero] = grain ? grain->donneNombreCellules(0) : 0;
  prochainNumeroGrainSauvegarde = prochainNumeroGrain;
  // For these two lists the length is enough, as restoring only has to cut off the tail.
  nbGermesTiresSauvegarde = germesTires.size();
  nbCellulesRenduesSauvegarde = gestionCellules->cellulesRendues.size();
  cellulesRecuesSauvegarde = cellulesRecues;
  cellulesEnvoyeesSauvegarde = cellulesEnvoyees;
  listesHaloARefaireSauvegarde = listesHaloAReconstruire;
  const Champ_Par* etat = champsSolutions[2];
  // Widened before the multiplication, so that a large mesh does not overflow an int. The whole
  // array is saved, over all its components.
  const long long n = static_cast<long long>(etat->getNbTotal()) * etat->getNbComposantes();
  etatsElementsSauvegarde.assign(etat->getValeurs(), etat->getValeurs() + n);
}

void ModeleCellules::restaureEtatIncrement()
{
  if (!gestionCellulesSauvegarde)
    ErreurFatale("Erreur : ModeleCellules %s, pas d'etat d'increment a restaurer\n", nom.c_str());
  // A spherulite is its own grain and its cell's data: the restoration
  // frees it with the cell and restores a copy, which the table then takes.
  std::set<int> spherolites;
  for (const auto& [numero, grain] : grainsConnus)
    if (grain && grain->donneType() == CodeCellule::spherolite) spherolites.insert(numero);
  gestionCellules->restaure(*gestionCellulesSauvegarde);
  // Both lists only grow: what came since the snapshot goes.
  if (germesTires.size() > nbGermesTiresSauvegarde) germesTires.resize(nbGermesTiresSauvegarde);
  gestionCellules->tronqueCellulesRendues(nbCellulesRenduesSauvegarde);
  // The restored grid holds the ghosts of the snapshot's halo lists.
  cellulesRecues = cellulesRecuesSauvegarde;
  cellulesEnvoyees = cellulesEnvoyeesSauvegarde;
  // A request raised during the abandoned iteration is kept, as is one pending at the snapshot;
  // rebuilding once too often does no harm to the lists.
  listesHaloAReconstruire = listesHaloAReconstruire || listesHaloARefaireSauvegarde;
  copieGermesSites(sitesGerminationSauvegarde, sitesGermination);
  // The grains that came since the snapshot (numbered here or received
  // with ghost cells; the table owns them) leave it: no restored cell holds
  // them.
  for (auto it = grainsConnus.begin(); it != grainsConnus.end();) {
    const bool spherolite = spherolites.count(it->first) > 0;
    // The object went with its cell, so the pointer is cleared before anything below could read or
    // destroy it.
    if (spherolite) it->second = nullptr;
    auto connu = comptesGrainsSauvegarde.find(it->first);
    if (connu != comptesGrainsSauvegarde.end()) {
      if (it->second)
        if (int* n = it->second->nombreCellules(0)) *n = connu->second;
      ++it;
      continue;
    }
    // Destroyed before its entry goes, because the table owns it. The erase returns the next
    // entry, which keeps the loop valid.
    if (it->second) it->second->detruit();
    it = grainsConnus.erase(it);
  }
  if (!spherolites.empty()) {
    GestionCellulesProfile& g = *gestionCellules;
    // Searches the restored cells for the copies of the spherulites and hooks each one to the
    // entry of its number.
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
      if (!c->donnees) continue;
      for (int r = 0; r < c->donnees->donneNombreStructures(); ++r) {
        const int* numero = c->donnees->donneNumeroGrain(r);
        if (c->donnees->donneTypeStructure(r) != CodeCellule::spherolite || !numero) continue;
        auto it = grainsConnus.find(*numero);
        // Only entries left empty are filled, so grains that kept their object are untouched.
        if (it != grainsConnus.end() && !it->second) it->second = c->donnees->donneGrain(r);
      }
    }
    for (auto it = grainsConnus.begin(); it != grainsConnus.end();) {
      // Entries still empty have no restored cell behind them and leave the table. The others get
      // back the cell count of the snapshot, which could not be set while their pointer was null.
      if (it->second) {
        auto connu = comptesGrainsSauvegarde.find(it->first);
        if (spherolites.count(it->first) && connu != comptesGrainsSauvegarde.end())
          if (int* n = it->second->nombreCellules(0)) *n = connu->second;
        ++it;
      } else {
        it = grainsConnus.erase(it);
      }
    }
  }
  // Numbers given during the abandoned iteration become free again, which is why their grains had
  // to leave the table first.
  prochainNumeroGrain = prochainNumeroGrainSauvegarde;
  Champ_Par* etat = champsSolutions[2];
  const long long n = static_cast<long long>(etat->getNbTotal()) * etat->getNbComposantes();
  // The states are copied back only if the field still has the size it had at the snapshot.
  if (static_cast<long long>(etatsElementsSauvegarde.size()) == n)
    std::copy(etatsElementsSauvegarde.begin(), etatsElementsSauvegarde.end(), etat->getValeurs());
}

// Closes a coupled increment: the snapshot is dropped, then the output held back during the
// iterations is written under number n.
void ModeleCellules::termineIncrementation(int n)
{
  // The saved germs are copies with their own ownership, so releasing them leaves those of
  // sitesGermination intact.
  libereGermesSites(sitesGerminationSauvegarde);
  if (gestionCellulesSauvegarde) {
    gestionCellulesSauvegarde->CopyClean();
    gestionCellulesSauvegarde.reset();
  }
  comptesGrainsSauvegarde.clear();
  etatsElementsSauvegarde.clear();
  cellulesRecuesSauvegarde.clear();
  cellulesEnvoyeesSauvegarde.clear();
  GestionCellulesProfile& g = *gestionCellules;
  if (g.tailleListeSortie() > 0) traiteNouvellesCellulesStockees();
  // Here the increment number decides whether output is due, whereas a plain step uses
  // numeroSortie.
  const bool due = frequenceSortie != 0 && n % frequenceSortie == 0;
  // An incrementation ended before any step has no grid, hence no cells.
  const bool grille = g.donneDimension() != 0;
  if (grille && (g.remplissageCritique() || (frequenceSortie != 0 && microFrequence == 0 && due))) {
    if (!due) {
      if (estProcesseurMaitre()) std::printf("Ecriture intermediaire (buffer plein)...\n");
    } else if (logVolume) {
      ecritFichierVolume(n);
    }
    ecritCellules(n, due);
    nbEnregistrementsTraites = 0;
    g.videCellulesStockees();
  }
  ecritFinIncrementation(n);
  // The next coupled increment counts its iterations from zero again.
  nbIterationsCouplage = 0;
}
