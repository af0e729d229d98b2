#include <petscsys.h>

#include "modeles/grains/ModeleComposantesConnexes.h"

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/ListeIndices.h"
#include "maillage/Localisation.h"
#include "modeles/grains/MembresNumerotes.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/localisation/ReglagesLocalisation.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

ModeleComposantesConnexes::ModeleComposantesConnexes(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleComposantesConnexes::ModeleComposantesConnexes(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  const char* n = nom.c_str();
  auto exige = [&](const char* cle) {
    if (!bloc->existeCle(std::string(cle))) ARRET("Problème : la clef %s manque dans %s\n", cle, n);
  };
  exige("Data.ModeleElementFini");
  bloc->lireCleFormatee(nomModeleEF, std::string("Data.ModeleElementFini"));
  exige("Data.ModeleCL");
  bloc->lireCleFormatee(nomModeleCL, std::string("Data.ModeleCL"));
  exige("Data.Dimension");
  bloc->lireCleFormatee(dimension, std::string("Data.Dimension"));
  // The dimension sizes every seed; the mesh's own is checked at the run.
  if (dimension < 1 || dimension > 3)
    ARRET("Erreur : la clef Data.Dimension de %s vaut %d (1, 2 ou 3 attendu)\n", n, dimension);
  for (int k = 0; bloc->existeCle("Data.Point[%d]", k); ++k)
    germes.push_back(lireValeursCle<double>(*bloc, "Data.Point[" + std::to_string(k) + "]", dimension, n));
  if (germes.empty()) ARRET("Problème : la clef Data.Point manque dans %s\n", n);

  int nbSolutions = 0, nbParametres = 0;
  exige("Data.NbChampSolution");
  bloc->lireCleFormatee(nbSolutions, std::string("Data.NbChampSolution"));
  if (nbSolutions < 2) ARRET("Problème : le modèle %s doit avoir au moins 2 champs solution\n", n);
  exige("Data.ChampSolution");
  solutions = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", nbSolutions, n);
  // Velocity, time step and switch are all read.
  if (!bloc->existeCle(std::string("Data.NbChampParametre")))
    ARRET("Le modèle %s doit avoir des champs paramètres (3)\n", n);
  bloc->lireCleFormatee(nbParametres, std::string("Data.NbChampParametre"));
  if (nbParametres < 3) ARRET("Le modèle %s doit avoir des champs paramètres (3)\n", n);
  exige("Data.ChampParametre");
  parametres = lireValeursCle<std::string>(*bloc, "Data.ChampParametre", nbParametres, n);

  lireSiPresente(*bloc, "Data.Transport.Methode", methode);
  lireSiPresente(*bloc, "Data.Transport.Brique", brique);
  lireSiPresente(*bloc, "Data.Transport.TailleMax", tailleMax);
  // Names the factory does not know would leave the mesh without a locator.
  if (!lot::existeLocalisation(methode, brique))
    ARRET("Erreur : la localisation (%s, %s) n'existe pas dans %s\n", methode.c_str(), brique.c_str(), n);
  if (tailleMax < 1) ARRET("Erreur : la clef Data.Transport.TailleMax de %s vaut %d (au moins 1)\n", n, tailleMax);
}

ModeleComposantesConnexes::ModeleComposantesConnexes() = default;

ModeleComposantesConnexes::~ModeleComposantesConnexes() = default;

void ModeleComposantesConnexes::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  auto resout = [](const std::string& nomModele) -> Modele* {
    if (nomModele.empty()) return nullptr;
    Modele* m = trouveModele(nomModele.c_str());
    if (!m) ARRET("Problème : le modèle %s n'existe pas\n", nomModele.c_str());
    return m;
  };
  modeleEF = resout(nomModeleEF);
  modeleCL = resout(nomModeleCL);
  for (const std::string& s : solutions)
    if (!donneChampLocal(s.c_str()))
      ARRET("Le champ %s n'est pas un champ variable du modèle %s\n", s.c_str(), nom.c_str());
  for (const std::string& p : parametres)
    if (!donneChampParametre(p.c_str()))
      ARRET("Le champ %s n'est pas un champ paramètre du modèle %s\n", p.c_str(), nom.c_str());
}

void ModeleComposantesConnexes::Resoudre()
{
  Modele::Resoudre();
  const char* n = nom.c_str();
  if (germes.empty()) ARRET("Problème : le modèle %s de type ModeleComposantesConnexes ne contient aucn germe !\n", n);

  Champ_Par* etiquette = donneChampLocal(solutions.front().c_str());
  Champ_Par* indicateur = donneChampLocal(solutions.back().c_str());
  const Champ_Par* vitesse = donneChampParametre(parametres[0].c_str());
  const Champ_Par* pas = donneChampParametre(parametres[1].c_str());
  const Champ_Par* bascule = donneChampParametre(parametres[2].c_str());
  if (!etiquette || !indicateur || !vitesse || !pas || !bascule || !pas->getValeurs() || !bascule->getValeurs() ||
      pas->getNbTotal() < 1 || bascule->getNbTotal() < 1)
    ARRET("Erreur : ModeleComposantesConnexes %s : un champ des listes manque ou n'a pas de valeurs\n", n);
  MaillageT* m = indicateur->getPartitionnement() ? indicateur->getPartitionnement()->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : ModeleComposantesConnexes %s : le champ %s n'a pas de maillage\n", n, indicateur->donneNom());
  const int d = m->donneDimension();
  const int nbSommets = m->donneNbSommets();
  if (dimension != d)
    ARRET("Erreur : ModeleComposantesConnexes %s : Data.Dimension vaut %d, le maillage est de dimension %d\n", n,
          dimension, d);
  // Label and indicator are read and written at local node numbers, the
  // velocity too (its first d components).
  for (const Champ_Par* c : {etiquette, indicateur})
    if (!estChampNoeuds(*c, *m) || c->getNbTotal() != indicateur->getNbTotal())
      ARRET("Erreur : ModeleComposantesConnexes %s : le champ %s n'est pas un champ scalaire aux noeuds du maillage\n",
            n, c->donneNom());
  if (vitesse->getSupport() != SupportP1 || vitesse->getNbTotal() < indicateur->getNbTotal() ||
      vitesse->getNbComposantes() < d)
    ARRET("Erreur : ModeleComposantesConnexes %s : la vitesse %s doit etre un champ aux noeuds d'au moins %d "
          "composantes\n",
          n, vitesse->donneNom(), d);

  // The locator belongs to the mesh and is rebuilt at every run: fetched
  // again here, never kept.
  m->creeLocalisation(methode, brique, "Volume", tailleMax, 0.001);
  lot::Localisation* localisation = m->donneLocalisation();
  if (!localisation) ARRET("Erreur : la localisation (%s, %s) n'existe pas dans %s\n", methode.c_str(), brique.c_str(), n);

  // Whether the collective solves run is one decision for all processes:
  // the master's step and switch hold everywhere.
  double reglages[2] = {pas->getValeur(0, 0), bascule->getValeur(0, 0)};
  if (communicateurProcessus() != MPI_COMM_NULL) {
    MPI_Bcast(reglages, 2, MPI_DOUBLE, rangProcessusMaitre(), communicateurProcessus());
    ++statistiquesEchanges().collectives;
  }
  const double dt = reglages[0];
  // Labelling is on when the switch's integer part is not 0 (a NaN is off).
  const bool etiquetage = std::fabs(reglages[1]) >= 1.0;
  const int debut = m->donnePremierIndice();
  const int finPropres = debut + m->donneNbNoeuds();
  const int finTotal = indicateur->getNbTotal();

  if (etiquetage) {
    modeleCL->ResoudreSiActif();
    for (int p = debut; p < finPropres; ++p) etiquette->donneValeurs(p)[0] = 0.0;
  }

  // Every seed is located on every process; the deepest finder owns it.
  const MPI_Comm communicateur = communicateurProcessus();
  int P = 1, rang = 0;
  if (communicateur != MPI_COMM_NULL) {
    MPI_Comm_size(communicateur, &P);
    MPI_Comm_rank(communicateur, &rang);
  }
  const int nbGermes = static_cast<int>(germes.size());
  struct Candidat {
    double critere;
    int rang;
  };
  std::vector<Candidat> proprietaires(static_cast<std::size_t>(nbGermes));
  std::vector<int> elements(static_cast<std::size_t>(nbGermes), -1);
  std::vector<double> lambda(static_cast<std::size_t>(nbSommets));
  const double absent = std::numeric_limits<double>::infinity();
  for (int i = 0; i < nbGermes; ++i) {
    double critere = absent;
    const int e = localisation->Localise(germes[i].data(), &critere, lambda.data(), 0);
    proprietaires[i] = {absent, rang};
    if (e >= 0 && e < m->nbElementsLocaux()) {
      elements[i] = e;
      // A criterion that is no number (a seed with NaN coordinates) still
      // beats a process that found nothing.
      proprietaires[i].critere = std::isnan(critere) ? std::numeric_limits<double>::max() : critere;
    }
  }
  if (P > 1) {
    MPI_Allreduce(MPI_IN_PLACE, proprietaires.data(), nbGermes, MPI_DOUBLE_INT, MPI_MINLOC, communicateur);
    ++statistiquesEchanges().collectives;
  }

  // The owner of each seed writes its new coordinates and its element's
  // vertices (number on their owner, owner) in the seed's slot; the others
  // leave zeros, so one sum hands every slot to every process.
  const int largeur = d + 2 * nbSommets;
  std::vector<double> partages(static_cast<std::size_t>(nbGermes) * largeur, 0.0);
  for (int i = 0; i < nbGermes; ++i) {
    if (proprietaires[i].critere == absent || proprietaires[i].rang != rang) continue;
    const KvPartitionnement::PairOO<int, int>* sommets = m->donneSommetsElement(elements[i]);
    double* slot = &partages[static_cast<std::size_t>(i) * largeur];
    std::vector<double> somme(static_cast<std::size_t>(d), 0.0);
    for (int v = 0; v < nbSommets; ++v) {
      const int local = m->numeroLocalNoeud(sommets[v].numero, sommets[v].proc);
      if (local < debut || local >= finTotal)
        ErreurFatale("Erreur : ModeleComposantesConnexes %s : un sommet de l'element %d n'est pas un noeud local\n", n,
                     elements[i]);
      for (int j = 0; j < d; ++j) somme[j] += vitesse->getValeur(local, j);
      slot[d + 2 * v] = sommets[v].numero;
      slot[d + 2 * v + 1] = sommets[v].proc;
    }
    // The element-mean velocity times the time step.
    for (int j = 0; j < d; ++j) slot[j] = germes[i][j] + somme[j] * dt / nbSommets;
  }
  if (P > 1) {
    MPI_Allreduce(MPI_IN_PLACE, partages.data(), static_cast<int>(partages.size()), MPI_DOUBLE, MPI_SUM,
                  communicateur);
    ++statistiquesEchanges().collectives;
  }
  for (int i = 0; i < nbGermes; ++i)
    if (proprietaires[i].critere != absent)
      for (int j = 0; j < d; ++j) germes[i][j] = partages[static_cast<std::size_t>(i) * largeur + j];

  // The indicator of seed i: 1 at its element's vertices on every process
  // that holds them, own or ghost, so owners and copies agree without an
  // exchange.
  auto marque = [&](int i) {
    for (int p = debut; p < finTotal; ++p) indicateur->donneValeurs(p)[0] = 0.0;
    if (proprietaires[i].critere == absent) return;
    const double* slot = &partages[static_cast<std::size_t>(i) * largeur];
    for (int v = 0; v < nbSommets; ++v) {
      const int local =
          m->numeroLocalNoeud(static_cast<int>(slot[d + 2 * v]), static_cast<int>(slot[d + 2 * v + 1]));
      if (local >= debut && local < finTotal) indicateur->donneValeurs(local)[0] = 1.0;
    }
  };

  if (!etiquetage) {
    // Only the seeds move; the indicator keeps the last seed's marks.
    marque(nbGermes - 1);
    return;
  }
  // The finite-element model runs once per seed, on every process: one
  // collective solve per seed is the model's own cost.
  for (int i = 0; i < nbGermes; ++i) {
    marque(i);
    modeleEF->ResoudreSiActif();
    for (int p = debut; p < finPropres; ++p)
      if (indicateur->getValeur(p, 0) > 0.0) etiquette->donneValeurs(p)[0] = i + 1;
  }

  // Growth, two layers: an element whose first non-zero label (in vertex
  // order) is L gives L to its vertices still at 0. Each pass reads the
  // labels as they stood at its start and a vertex of several labelled
  // elements takes the largest L, on every process that holds one of them
  // (ghost candidates go to the owner), so the result depends neither on
  // the element order nor on the partition.
  etiquette->miseAJourRecouvrement();
  ListeIndices sommets(nbSommets);
  std::vector<double> avant(static_cast<std::size_t>(finTotal - debut));
  for (int passe = 0; passe < 2; ++passe) {
    for (int p = debut; p < finTotal; ++p) avant[p - debut] = etiquette->getValeur(p, 0);
    for (int e = 0; e < m->nbElementsLocaux(); ++e) {
      m->numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
      double premier = 0.0;
      for (int v = 0; v < nbSommets && premier == 0.0; ++v)
        if (sommets[v] >= debut && sommets[v] < finTotal) premier = avant[sommets[v] - debut];
      const int L = static_cast<int>(premier);
      if (L == 0) continue;
      for (int v = 0; v < nbSommets; ++v) {
        const int p = sommets[v];
        if (p < debut || p >= finTotal || avant[p - debut] != 0.0) continue;
        double* valeur = etiquette->donneValeurs(p);
        valeur[0] = std::max(valeur[0], static_cast<double>(L));
      }
    }
    etiquette->combineRecouvrement(nuv::Maximise<double>());
    etiquette->miseAJourRecouvrement();
  }
}

void enregistreModeleComposantesConnexes() { new ModeleComposantesConnexes(exemplaire); }
