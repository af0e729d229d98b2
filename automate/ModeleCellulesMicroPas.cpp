#include <petscsys.h>

#include "automate/ModeleCellulesPas.h"

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// Mark codes of the micro steps' time stamps (after those of the step).
enum MarqueMicroPas : int {
  mAccord = 20,
  mRaccourci,
  mApresRaccourci,
  mCroissance,
  mApresCroissance,
  mActivable,
  mApresActivable,
  mGermination,
  mApresGermination,
  mNumerotation,
  mApresNumerotation,
  mHalo,
  mApresHalo,
  mFantomes,
  mApresFantomes,
  mCreation,
  mApresCreation,
  mConversion
};

constexpr double pasInfini = std::numeric_limits<double>::max();

// A nucleation candidate of the micro step: the cell, its entry of the site
// table and the site in that entry, the firing time from the start of the
// macro step and the offset inside the micro step.
struct CandidatGermination {
  std::uint32_t cellule;
  GermesEnAttente::iterator entree;
  std::list<std::pair<double, DonneesCellulaire*>>::iterator site;
  double tn;
  double sn;
};

// Whether the capture at a liquid centre has nothing to do: every entry of
// its neighbourhood holds the liquid, the air or no data, so that no
// structure can reach it, and a liquid cell does not remelt.
bool seulementLiquideAutour(EntreeCellule* const* voisins, int n)
{
  const DonneesCellulaire* liquide = DCLiquide::instance();
  const DonneesCellulaire* air = DCAir::instance();
  for (int i = 0; i < n; ++i) {
    const DonneesCellulaire* v = voisins[i]->donnees;
    if (v && v != liquide && v != air) return false;
  }
  return true;
}

double minimumMicroPas(double x, MPI_Comm comm)
{
  ++statistiquesEchanges().collectives;
  double m = x;
  MPI_Allreduce(&x, &m, 1, MPI_DOUBLE, MPI_MIN, comm);
  return m;
}

} // namespace

int ModeleCellules::executeMicroPas(TravailPas& W, double dt, double t, double& tau)
{
  const MPI_Comm comm = contexteRequis("ModeleCellules").donneCommunicateur();
  const int rang = contexteRequis("ModeleCellules").donneRang();
  GestionCellulesProfile& g = *gestionCellules;
  KvPartitionnement::MaillageT& m = *W.maillage;
  const double h = pasCellule;
  const double eps = std::min(dt * 1e-5, 1e-7);
  const int nbStructures = static_cast<int>(structures.size());
  const int nbElements = m.nbElementsLocaux();
  Champ_Par* etat = champsSolutions[2];
  Champ_Par* zone = champsParametres[2];
  auto structureConnue = [&](int s) { return s >= 0 && s < nbStructures; };
  auto ajouteAuxNoeuds = [&](Champ_Par* champ, double valeur) {
    for (int j = 0; j < W.nbSommets; ++j) *champ->getAdresseValeur(W.noeuds[j], 0) += valeur * W.lambda[j];
  };
  auto marqueNoeuds = [&](int e) {
    W.noeudsElement(e);
    for (int j = 0; j < W.nbSommets; ++j) *W.activable->getAdresseValeur(W.noeuds[j], 0) = 1.0;
  };
  // The elements still without cells that "Activable" reaches get their
  // cells (collective: the fold of Activable).
  auto creeCellulesActivables = [&](int marqueAvant, int marqueApres) {
    W.activable->copieValeursVers(W.activableLocal.get());
    pointeAutourBarriere(marqueAvant);
    W.activable->combineRecouvrement(nuv::Maximise<double>());
    W.activable->miseAJourRecouvrement();
    pointeApresBarriere(marqueApres);
    std::vector<int> marques;
    for (int e = 0; e < nbElements; ++e) {
      if (etat->getValeur(e, 0) != 0.0) continue;
      bool toutes = nbStructures > 0;
      for (CA::Structure* s : structures) toutes = toutes && s->donneChampZoneCellules()->getValeur(e, 0) == 1.0;
      if (toutes) continue;
      W.noeudsElement(e);
      for (int j = 0; j < W.nbSommets; ++j) {
        const int n = W.noeuds[j];
        if (W.activable->getValeur(n, 0) != 1.0) continue;
        if (!W.estNoeudPropre(n) || W.activableLocal->getValeur(n, 0) == 0.0) bordureModifiee = 1;
        // The new cells of an element next to another process border that
        // process's cells, whichever node marked it: the halo lists take
        // them in, so that the captures across the border do not depend on
        // the partition.
        if (elementsBordures && elementsBordures->getValeur(e, 0) != 0.0) bordureModifiee = 1;
        marques.push_back(e);
        break;
      }
    }
    g.activeNouveauxElements(marques, etat, zoneLiquide, zone);
  };

  tau = 0.0;
  int n = 0;
  double& dtMicro = pasDeTempsMicro;
  std::vector<char> drapeauxStructures(static_cast<std::size_t>(nbStructures), 0);
  std::vector<CandidatGermination> candidats;
  std::vector<DonneesCellulaire*> nouveauxGrains;
  std::vector<std::pair<double, double>> donneesNouveauxGrains; // (s_n, threshold)
  std::vector<std::pair<double, DonneesCellulaire*>*> sitesTries;
  std::vector<int> capturesEtat1;

  while (dt - tau > eps) {
    // 20. Every process takes the same micro step.
    dtMicro = minimumMicroPas(dtMicro, comm);
    if (dtMicro == 0.0 || dtMicro > dt - tau) dtMicro = dt - tau;
    tau += dtMicro;
    double dtSuivant = dtMicro;
    ++n;
    pointeApresBarriere(mAccord);

    // 21. Sites whose threshold is met in this micro step: at most one per
    // structure and cell, the lowest threshold met.
    candidats.clear();
    for (auto entree = sitesGermination.begin(); entree != sitesGermination.end(); ++entree) {
      const std::uint32_t k = entree->first;
      g.positionne(g.numeroLocal(k));
      EntreeCellule* c = g.courante();
      int e;
      DonneesCellulaire* D;
      if (c != g.fin() && c->element >= 0) {
        e = c->element;
        D = c->donnees;
      } else if (creationAuto) {
        e = entree->second.element;
        D = zoneLiquide->getValeur(e, 0) != 0.0 ? static_cast<DonneesCellulaire*>(DCLiquide::instance())
                                                : static_cast<DonneesCellulaire*>(DCGrainRecreee::instance());
      } else {
        continue;
      }
      if (!D) continue;
      bool peut = false;
      for (auto& site : entree->second.germes) peut = peut || (site.second && site.second->peutCapturer(D));
      if (!peut) continue;
      *nbSites->getAdresseValeur(e, 0) += 1.0;
      W.interpole(k, e);
      std::fill(drapeauxStructures.begin(), drapeauxStructures.end(), 0);
      sitesTries.clear();
      for (auto& site : entree->second.germes) sitesTries.push_back(&site);
      std::stable_sort(sitesTries.begin(), sitesTries.end(),
                       [](const auto* a, const auto* b) { return a->first < b->first; });
      for (auto* site : sitesTries) {
        DonneesCellulaire* germe = site->second;
        if (!germe) continue;
        const int s = germe->donneStructureId(0);
        if (!structureConnue(s) || drapeauxStructures[s] || !germe->peutCapturer(D)) continue;
        const double TL = structures[s]->liquidusAuPoint(W.lambda.data(), e);
        const double seuil = site->first;
        double tn;
        if (seuil - (TL - W.Tb) <= 1e-7) tn = 0.0;
        else if (seuil - (TL - W.Ta) <= 1e-7) tn = ((TL - W.Tb) - seuil) * dt / (W.Ta - W.Tb);
        else continue;
        // The offset inside the micro step, which began at tau - dtMicro.
        const double sn = tn == 0.0 ? 0.0 : std::max(0.0, tn - (tau - dtMicro));
        const double v = structures[s]->CalculVitesse(W.Ta, e, germe, 0, W.lambda.data());
        if (v * (dtMicro - sn) > h) dtSuivant = std::min(dtSuivant, (sn + h / v) * alpha);
        auto it = entree->second.germes.begin();
        while (&*it != site) ++it;
        candidats.push_back({k, entree, it, tn, sn});
        drapeauxStructures[s] = 1;
      }
    }

    // 22. A site firing early in the micro step shortens it.
    pointeAutourBarriere(mRaccourci);
    dtSuivant = minimumMicroPas(dtSuivant, comm);
    if (dtMicro > dtSuivant) {
      tau = tau - dtMicro + dtSuivant;
      dtMicro = dtSuivant;
    }
    if (estProcesseurRacine()) {
      std::printf("Micro pas = %gs\n", dtMicro);
      std::printf("********* Micro-pas %d (t=%g/%g) *********\n", n, tau, dt);
    }
    dtSuivant = pasInfini;
    pointeApresBarriere(mApresRaccourci);

    // 23. Growth of the envelopes over the micro step.
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
      if (c->element < 0 || !c->donnees) continue;
      DonneesCellulaire* D = c->donnees;
      if (!(D->estEvolutif() && D->estActif())) continue;
      const int I = precisionCoins * (D->donneType() != CodeCellule::spherolite ? 1 : 0) * (enthalpie ? 0 : 1);
      if (I == 1 || I == 2) ErreurFatale("TODO en structures multiples\n");
      if (I != 0) continue;
      const int e = c->element;
      W.interpole(g.numeroCourante(), e);
      W.Ta = W.Tb + (W.Ta - W.Tb) * dtMicro / (dt - tau + dtMicro);
      if (dGm) W.noeudsElement(e);
      for (int r = 0; r < D->donneNombreStructures(); ++r) {
        if (!D->estEvolutifStructure(r) || !D->estActifStructure(r)) continue;
        const int s = D->donneStructureId(r);
        if (!structureConnue(s)) continue;
        const double f0 = dGm ? D->donneFraction(r) : 0.0;
        double v = 0.0;
        structures[s]->faitCroitre((W.Ta + W.Tb) / 2, e, D, r, W.lambda.data(), dtMicro, &v);
        if (dGm) ajouteAuxNoeuds(structures[s]->donneChampDGm(), D->donneFraction(r) - f0);
        if (double* vit = D->vitesse(r)) *vit = v;
        if (v > 0.0) dtSuivant = std::min(dtSuivant, h / v * alpha);
      }
    }
    pointeAutourBarriere(mCroissance);
    pointeApresBarriere(mApresCroissance);

    // 25. Cells for the sites that fire where the grid has none yet.
    auto tire = [&](const CandidatGermination& c) { return c.tn <= tau + eps; };
    if (creationAuto) {
      W.activable->initialise(0.0);
      for (const CandidatGermination& c : candidats)
        if (tire(c) && (!g.estCelluleValide(c.cellule) || g.trouveCellule(g.numeroLocal(c.cellule)) == g.fin()))
          marqueNoeuds(c.entree->second.element);
      creeCellulesActivables(mActivable, mApresActivable);
    }

    // 26. Nucleation, in the order of the candidates.
    for (const CandidatGermination& c : candidats) {
      if (!tire(c)) continue;
      g.positionne(g.numeroLocal(c.cellule));
      EntreeCellule* cellule = g.courante();
      if (cellule == g.fin() || cellule->element < 0)
        ErreurFatale("%d> Erreur: pas de cellule pour faire germer le site.\n%d>  Donnees site : e=%d\n%d>  no "
                     "cell=%u\n",
                     rang, rang, c.entree->second.element, rang, c.cellule);
      const int e = cellule->element;
      if (creationAuto) *etat->getAdresseValeur(e, 0) = 2.0;
      W.interpoleFin(c.cellule, e);
      DonneesCellulaire* germe = c.site->second;
      const double seuil = c.site->first;
      const int s = germe->donneStructureId(0);
      const double TL = structures[s]->liquidusAuPoint(W.lambda.data(), e);
      const double T0 = TL - seuil;
      const double Tn = T0 + (W.Ta - T0) / (dt - (tau - dtMicro)) * (dtMicro - c.sn);
      DonneesCellulaire* ancienne = cellule->donnees ? cellule->donnees : DCLiquide::instance();
      DonneesCellulaire* D = ancienne->ajouteStructure(germe);
      cellule->donnees = D;
      GermesCellule& entree = c.entree->second;
      germesTires.push_back({c.cellule, s, seuil});
      entree.germes.erase(c.site);
      const std::size_t reste = entree.germes.size();
      if (reste == 0) sitesGermination.erase(c.entree);
      std::printf(" reste %zu sites sur la cellule\n", reste);
      // An air cell stays air: the germ that it refuses is not kept.
      if (D == DCAir::instance()) {
        germe->detruit();
        continue;
      }
      const int r = D->donneNombreStructures() - 1;
      double v = 0.0;
      structures[s]->faitCroitre(Tn, e, D, r, W.lambda.data(), dtMicro, &v);
      if (dGm) {
        W.noeudsElement(e);
        ajouteAuxNoeuds(structures[s]->donneChampDGm(), D->donneFraction(r));
      }
      if (double* vit = D->vitesse(r)) *vit = v;
      const int* numero = germe->donneNumeroGrain(0);
      if (!numero || grainsConnus.find(*numero) == grainsConnus.end()) {
        nouveauxGrains.push_back(germe);
        donneesNouveauxGrains.emplace_back(c.sn, seuil);
      }
      if (v > 0.0) dtSuivant = std::min(dtSuivant, h / v * alpha);
    }

    // 27. The new grains numbered over all processes.
    pointeAutourBarriere(mGermination);
    pointeApresBarriere(mApresGermination);
    numeroteNouveauxGrains(static_cast<int>(nouveauxGrains.size()), nouveauxGrains);
    for (std::size_t i = 0; i < nouveauxGrains.size(); ++i) {
      DonneesCellulaire* germe = nouveauxGrains[i];
      // The grain now belongs to the grain table, not to its first envelope.
      if (DonneesCellulaire* grain = germe->donneGrain(0); grain && grain != germe) germe->setGrain(grain, 0);
      if (logGermination)
        ecritLigneGermination(*germe, donneesNouveauxGrains[i].second,
                              t - dt + (tau - dtMicro) + donneesNouveauxGrains[i].first);
    }
    candidats.clear();
    nouveauxGrains.clear();
    donneesNouveauxGrains.clear();
    pointeAutourBarriere(mNumerotation);
    pointeApresBarriere(mApresNumerotation);

    // 28. The halo lists follow the cells created next to another process.
    if (creationAuto) {
      int modifiee = bordureModifiee;
      MPI_Reduce(&bordureModifiee, &modifiee, 1, MPI_INT, MPI_MAX, contexteRequis("ModeleCellules").donneMaitre(),
                 comm);
      MPI_Bcast(&modifiee, 1, MPI_INT, contexteRequis("ModeleCellules").donneMaitre(), comm);
      if (modifiee != 0) completeListesHalo(*W.voisinage);
      bordureModifiee = 0;
    }

    // 29. Ghost cells up to date before the capture.
    pointeAutourBarriere(mHalo);
    pointeApresBarriere(mApresHalo);
    echangeCellulesFantomes();
    pointeAutourBarriere(mFantomes);
    pointeApresBarriere(mApresFantomes);

    // 30. Capture of the cells by their neighbours' envelopes.
    if (creationAuto) W.activable->initialise(0.0);
    capturesEtat1.clear();
    EntreeCellule* voisins[27];
    const int nbVoisins = W.voisinage->nbVoisins();
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
      if (c->element < 0 || !c->donnees) continue;
      if (!(c->donnees->estEvolutif() || eutectique || refusion)) continue;
      const std::uint32_t N = g.numeroCourante();
      // Most of the liquid lies away from every envelope.
      if (c->donnees == DCLiquide::instance()) {
        g.setVoisins(N, voisins);
        if (seulementLiquideAutour(voisins, nbVoisins)) continue;
      }
      g.remplitVoisinage(N, *W.voisinage, false);
      const int r0Initial = c->donnees->donneNombreStructures();
      // The point's weights and temperatures at the cell centre: the
      // remelting test of the capture reads them, a cell taken needs them
      // next; a liquid cell that no envelope reaches, most of the grid,
      // needs neither.
      double TaCentre = 0.0;
      auto interpoleCentre = [&] {
        W.interpole(N, c->element);
        TaCentre = W.Ta;
        W.Ta = W.Tb + (W.Ta - W.Tb) * dtMicro / (dt - tau + dtMicro);
        if (levelSet) W.interpoleLevelSet(c->element);
      };
      if (refusion) interpoleCentre();
      int nbCapt = 0;
      // Remelting frees the cell's data: the spherulites it held leave the
      // table of known grains with it.
      W.spherolites.clear();
      if (refusion)
        for (int l = 0; l < c->donnees->donneNombreStructures(); ++l)
          if (c->donnees->donneTypeStructure(l) == CodeCellule::spherolite)
            if (const int* numero = c->donnees->donneNumeroGrain(l))
              W.spherolites.emplace_back(*numero, c->donnees->donneGrain(l));
      DonneesCellulaire* capture = W.voisinage->calculeCapture(h, W.travailCapture.data(), refusion, W.Ta, W.phi,
                                                               W.lambda.data(), c->element, false, nbCapt);
      if (!W.spherolites.empty() && c->donnees && c->donnees->donneType() == CodeCellule::liquide)
        for (const auto& [numero, grain] : W.spherolites) {
          auto connu = grainsConnus.find(numero);
          if (connu != grainsConnus.end() && connu->second == grain) grainsConnus.erase(connu);
        }
      *nbCaptures->getAdresseValeur(c->element, 0) += nbCapt;
      if (!capture) continue;
      if (!refusion) interpoleCentre();
      const int e = c->element;
      DonneesCellulaire* D = c->donnees;
      if (creationAuto || dGm) W.noeudsElement(e);
      if (creationAuto && etat->getValeur(e, 0) == 1.0) {
        for (int j = 0; j < W.nbSommets; ++j) *W.activable->getAdresseValeur(W.noeuds[j], 0) = 1.0;
        capturesEtat1.push_back(e);
      }
      const int mEnv = D->donneNombreStructures();
      const int r0 = mEnv == r0Initial ? 0 : r0Initial;
      bool spherolite = false;
      for (int r = r0; r < mEnv; ++r) {
        const int* numero = D->donneNumeroGrain(r);
        if (numero) {
          auto connu = grainsConnus.find(*numero);
          if (connu != grainsConnus.end() && connu->second)
            if (int* nb = connu->second->nombreCellules(0)) ++*nb;
        }
        if (D->donneTypeStructure(r) == CodeCellule::spherolite) spherolite = true;
        if (facteurElongation) {
          double* boite = D->etendue(r);
          if (!boite)
            ErreurFatale("%d> ERREUR [ModeleCellules] tableau d'elongation non alloue pour le grain %d\n", rang,
                         numero ? *numero : -1);
          for (int i = 0; i < W.dimension; ++i) {
            boite[2 * i] = std::min(boite[2 * i], W.x[i] - h / 2);
            boite[2 * i + 1] = std::max(boite[2 * i + 1], W.x[i] + h / 2);
          }
        }
        if (dGm) {
          const int s = D->donneStructureId(r);
          if (structureConnue(s)) ajouteAuxNoeuds(structures[s]->donneChampDGm(), D->donneFraction(r));
        }
      }
      // The velocities read the end temperature at the centre as it was
      // interpolated, before its scaling to the micro step.
      if (precisionCoins == 0 || spherolite) W.Ta = TaCentre;
      for (int r = r0; r < mEnv; ++r) {
        if (!D->estEvolutifStructure(r)) continue;
        if (precisionCoins != 0 && D->donneTypeStructure(r) != CodeCellule::spherolite) continue;
        const int s = D->donneStructureId(r);
        if (!structureConnue(s)) continue;
        const double v =
            structures[s]->CalculVitesse(W.Tb + (W.Ta - W.Tb) / dt * tau, e, D, r, W.lambda.data());
        if (double* vit = D->vitesse(r)) *vit = v;
        if (v > 0.0) dtSuivant = std::min(dtSuivant, h / v * alpha);
      }
    }

    // 31. Potts coarsening.
    if (potts) grossissementPotts(*W.voisinage, tau, dtMicro, fichierGlobal.get());

    // 32. Cells ahead of the capture front.
    pointeAutourBarriere(mCreation);
    pointeApresBarriere(mApresCreation);
    if (creationAuto) {
      creeCellulesActivables(mCreation, mApresCreation);
      for (int e : capturesEtat1) *etat->getAdresseValeur(e, 0) = 2.0;
    }

    // 33. Conversion at the cells or at the nodes.
    pointeAutourBarriere(mConversion);
    if (enthalpie) {
      convertitAuxCellules(champsParametres[6], champsParametres[7], champsParametres[11], tau, dtMicro, dt,
                           champsSolutions[5], nullptr, champsSolutions[3], champsSolutions[4], nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else if (conversionMicroPas != 0) {
      if (!typeCommencePar(champsSolutions[1], "P1_"))
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Erreur: Le champ solution %s doit etre de type P1 en ConversionMicroPas\n",
                             nomsChampsSolutions[1].c_str());
      if (dGm) ajouteIncrementsDGm();
      else interpoleStructuresAuxNoeuds();
      convertitAuxNoeuds(dt, tau);
    }

    // 34. Cell output inside the step.
    if (microFrequence != 0 && n % microFrequence == 0) {
      if (g.tailleListeSortie() > 0) traiteNouvellesCellulesStockees();
      ecritCellules(numeroSortie, true);
      ++numeroSortie;
      nbEnregistrementsTraites = 0;
      g.videCellulesStockees();
    }

    // 35. Length of the next micro step.
    if (dtSuivant == pasInfini) {
      dtMicro = alpha == 1.0 ? dt - tau : dt * alpha;
    } else if (std::fabs(dtSuivant - dtMicro) > eps) {
      if (precisionCoins != 0) dtSuivant = std::min(dtSuivant, 2 * dtMicro);
      dtMicro = std::min(dtSuivant, dt * alpha);
    }
  }
  return n;
}

// The conversion at the nodes of the micro-step mode: the working
// temperature follows the start and end values of parameters 7 and 6
// linearly in time; each structure's second field takes the fraction just
// projected into its first, and solution 4 the liquid share left.
void ModeleCellules::convertitAuxNoeuds(double dt, double tau)
{
  Champ_Par* T = champsSolutions[3];
  Champ_Par* fin = champsParametres[6];
  Champ_Par* debut = champsParametres[7];
  Champ_Par* liquide = champsSolutions.size() > 4 ? champsSolutions[4] : nullptr;
  const int nbNoeuds = T->getPartitionnement()->donneMaillage()->donneNbNoeuds();
  const double f = dt > 0.0 ? tau / dt : 1.0;
  // The first two of each structure's own solution fields.
  std::vector<std::pair<Champ_Par*, Champ_Par*>> champs;
  for (CA::Structure* s : structures) {
    const std::vector<std::string>& noms = s->nomsSolution();
    if (noms.size() < 2) continue;
    Champ_Par* premier = donneChampLocal(noms[0].c_str());
    Champ_Par* second = donneChampLocal(noms[1].c_str());
    if (premier && second) champs.emplace_back(premier, second);
  }
  for (int i = 1; i <= nbNoeuds; ++i) {
    *T->getAdresseValeur(i, 0) = debut->getValeur(i, 0) + (fin->getValeur(i, 0) - debut->getValeur(i, 0)) * f;
    double solide = 0.0;
    for (const auto& [premier, second] : champs) {
      *second->getAdresseValeur(i, 0) = premier->getValeur(i, 0);
      solide += second->getValeur(i, 0);
    }
    if (liquide) *liquide->getAdresseValeur(i, 0) = 1.0 - solide;
  }
  T->miseAJourRecouvrement();
  if (liquide) liquide->miseAJourRecouvrement();
  for (const auto& [premier, second] : champs) second->miseAJourRecouvrement();
}
