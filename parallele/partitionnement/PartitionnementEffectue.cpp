// Partitioning runs: the mesh migrates over the processes, then the parallel
// topology of the result, its count tables and its numbering are rebuilt.
#include "parallele/partitionnement/Partitionnement.h"

#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/migration/MeshMigration.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

using KvPartitionnement::ELEMENTS;

namespace {

bool racineBavarde() { return modeVerbeux && estProcesseurRacine(); }

// The tolerance of the scripted migration grows slowly with the process count.
double toleranceAutomatique() { return 0.035 + 0.05 * std::log10(static_cast<double>(contexteRequis("le partitionnement").donneNbProcesseurs())); }

// Chains, node sets, sharing lists, element neighbours across the
// interfaces and the face sets of a mesh whose entities have moved.
// Collective.
void recolleInterfaces(KvPartitionnement::MaillageT& m)
{
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  m.construireVoisinsElements(m.donneNbNoeuds(), m.nbElementsLocaux(), m.nbElementsLocaux(), 1);
  m.recollerInterfaces();
  m.construitVoisFaces();
}

// The boundary faces of the initial mesh as rows without vertices: each
// process appends as many as the partitioned meshes have appended faces whose
// element came from it, the faces that its own topology would list and that
// the pairing of the faces then numbers. Collective.
void ajouteFacesInitiales(const KvPartitionnement::MaillageT& m, KvPartitionnement::MaillageT& initial)
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs();
  const int V = m.donneNbSommets(), nE = m.nbElementsLocaux();
  const KvPartitionnement::PairOO<int, int>* origines = m.donneOrigineElements();
  std::vector<int> comptes(static_cast<std::size_t>(P), 0);
  // A missing table or an origin out of range is left to the pairing, which
  // names it.
  if (m.aVoisinsElements() && origines)
    for (int i = 0; i < nE; ++i) {
      const int p = origines[i].proc;
      if (p < 0 || p >= P) continue;
      const int* voisins = m.donneVoisinsElement(i);
      for (int j = 0; j < V; ++j)
        if (voisins[j] >= nE) ++comptes[static_cast<std::size_t>(p)];
    }
  int n = 0;
  MPI_Reduce_scatter_block(comptes.data(), &n, 1, MPI_INT, MPI_SUM, c.donneCommunicateur());
  initial.ajouteLignesFacesFrontiere(n);
}

} // namespace

Partitionnement::Partitionnement(MaillageT* partitionne, int aPartitionnerDonne, bool proprietaire)
{
  maillage = partitionne;
  maillageExterne = proprietaire ? 0 : 1;
  maillageInitial = partitionne ? partitionne->duplique() : nullptr;
  numerotationConcatenee = 1;
  aPartitionner = aPartitionnerDonne;
  if (aPartitionner == 1)
    effectue();
  else
    metAJourTables();
}

void Partitionnement::verifieMaillages(const char* operation) const
{
  int presents = (maillage && maillageInitial) ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &presents, 1, MPI_INT, MPI_MIN, contexteRequis("le partitionnement").donneCommunicateur());
  if (!presents)
    ErreurFatalePartagee(!(maillage && maillageInitial),
                         "Erreur : %s : le processus %d n'a pas de maillage a partitionner\n", operation,
                         contexteRequis("le partitionnement").donneRang());
}

int Partitionnement::remplaceMaillage(MaillageT* nouveau)
{
  detruitMaillages();
  // Both meshes are the partitioning's from now on, whoever held the old ones.
  maillageExterne = 0;
  maillageInitialExterne = 0;
  maillage = nouveau;
  maillageInitial = nouveau ? nouveau->duplique() : nullptr;
  return aPartitionner == 1 ? effectue() : metAJourTables();
}

void Partitionnement::reconstruitTopologies()
{
  verifieMaillages("reconstruitTopologies");
  if (numerotationConcatenee == 0) maillageInitial->reconstruitTopologie();
  maillage->reconstruitTopologie();
}

int Partitionnement::effectue() { return partitionne(false, nullptr); }

int Partitionnement::effectueScript(const char* configFile) { return partitionne(true, configFile); }

int Partitionnement::partitionne(bool script, const char* configFile)
{
  if (aPartitionner == 0) {
    prepareSansPartitionner();
    return 0;
  }
  verifieMaillages(script ? "effectueScript" : "effectue");
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const bool maitre = c.donneRang() == c.donneMaitre();

  // Only the master reads the answers; every process learns whether they
  // opened before anything changes.
  std::ifstream reponses;
  if (script) {
    int ouvert = 1;
    if (maitre) {
      if (configFile) reponses.open(configFile);
      ouvert = reponses.is_open() ? 1 : 0;
    }
    MPI_Bcast(&ouvert, 1, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
    if (!ouvert)
      ErreurFatalePartagee(true, "Erreur : effectueScript : le fichier de reponses \"%s\" ne s'ouvre pas\n",
                           configFile ? configFile : "");
  }

  if (racineBavarde()) std::printf("Debut du partitionnement\n");
  // The migration builds the chains and node sets it reads and no other
  // topology: the partitioned mesh gets its topology once, after it. On one
  // process the automatic migration keeps every element where it is: its
  // steps, which would sweep the whole mesh to move nothing, do not run.
  const bool seul = c.donneNbProcesseurs() == 1 && !script && interactif == 0;
  // Without the concatenated numbering the initial mesh keeps its own
  // numbering of the boundary faces, but no topology: nothing reads it after
  // the run, and its faces are appended as rows once the partitioned mesh has
  // counted them.
  facesInitialesParComptes = numerotationConcatenee == 0;
  if (facesInitialesParComptes) {
    maillageInitial->retireFacesFrontiere(0);
    maillageInitial->libereFacesFrontiere();
  }
  maillageInitial->libereConnectivite();
  // The appended faces are dropped, count included, so that the migration
  // sees the volume elements only.
  maillage->retireFacesFrontiere(0);
  maillage->libereFacesFrontiere();

  // On one process the automatic migration runs without its steps: its
  // listing, its old-to-new tables and its fetch of the coordinates.
  if (seul) {
    KvPartitionnement::MeshMigrationSansEtape(toleranceAutomatique(), *maillage, *maillageInitial, 1, nullptr);
  } else if (script) {
    KvPartitionnement::MeshMigration(0.05, *maillage, *maillageInitial, reponses);
    reponses.close();
  } else if (interactif == 0) {
    KvPartitionnement::MeshMigration(toleranceAutomatique(), *maillage, *maillageInitial, 1, nullptr);
  } else {
    std::printf("Attention: effectue() est desormais pour le mode automatique \n");
    std::printf("Utiliser plutot effectueScript(configFile) \n");
    std::printf("En attendant vous pouvez tjrs entrer les donnees a la main \n");
    std::fflush(stdout);
    KvPartitionnement::MeshMigration(0.05, *maillage, *maillageInitial, std::cin);
  }

  maillageInitial->libereCoordonnees();
  if (racineBavarde()) std::printf("Partitionnement effectue\n");

  reconstruitApresMigration();
  facesInitialesParComptes = false;
  metAJourTables();
  maillage->calculeNbElementsParNoeud();
  if (racineBavarde())
    std::printf("Prepartition de la partition du maillage de %d noeuds et %delements terminee\n",
                maillageInitial->donneNbNoeuds(), maillageInitial->donneNbEntites(ELEMENTS));
  std::fflush(stdout);
  return 0;
}

void Partitionnement::reconstruitApresMigration()
{
  // Every process runs every step, a process left without elements with
  // empty contributions: each step exchanges with the others.
  MaillageT& m = *maillage;
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  m.construireVoisinsElements(1, 0, 0, 0);
  if (racineBavarde()) std::printf("Determination des faces frontieres effectue\n");
  m.recollerInterfaces();
  m.construitVoisFaces();
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  if (estProcesseurRacine()) {
    std::printf("Recollement des faces frontieres effectue\n");
    std::fflush(stdout);
  }
  // Again with the faces appended.
  recolleInterfaces(m);

  // The concatenated numbering replaces every element origin, so the faces
  // are paired only when the initial mesh keeps the global numbering (and
  // only then has its own faces appended).
  if (numerotationConcatenee == 0) {
    if (facesInitialesParComptes) ajouteFacesInitiales(m, *maillageInitial);
    m.calculeAncienNouveauFaces(*maillageInitial);
  }
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  m.calculeVoisinagePar(1);
}

void Partitionnement::prepareSansPartitionner()
{
  verifieMaillages("prepareSansPartitionner");
  reconstruitTopologies();
  maillageInitial->libereConnectivite();
  maillageInitial->libereCoordonnees();

  MaillageT& m = *maillage;
  recolleInterfaces(m);

  if (numerotationConcatenee == 0) m.calculeAncienNouveauFaces(*maillageInitial);
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  // The decision is taken together: the adjacency is built collectively.
  int sansVoisinage = m.aVoisinagePar() ? 0 : 1;
  MPI_Allreduce(MPI_IN_PLACE, &sansVoisinage, 1, MPI_INT, MPI_MAX, contexteRequis("le partitionnement").donneCommunicateur());
  if (sansVoisinage) m.calculeVoisinagePar(1);

  metAJourTables();
  m.calculeNbElementsParNoeud();
}

int Partitionnement::effectueLight()
{
  verifieMaillages("effectueLight");
  if (racineBavarde()) std::printf("Debut du partitionnement light");
  const double tolerance = toleranceAutomatique();
  maillage->retireFacesFrontiere(0);
  maillage->libereFacesFrontiere();
  maillageInitial->retireFacesFrontiere(0);
  maillageInitial->libereFacesFrontiere();
  KvPartitionnement::MeshMigration(tolerance, *maillage, *maillageInitial, 1, nullptr);

  MaillageT& m = *maillage;
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  m.listeFacesFrontiere();
  if (racineBavarde())
    std::printf("Preparation light de la partition du maillage de %d noeuds et %d elements terminee\n",
                maillageInitial->donneNbNoeuds(),
                maillageInitial->donneNbEntites(ELEMENTS));
  std::fflush(stdout);
  return 0;
}

void Partitionnement::finaliseApresMigration()
{
  verifieMaillages("finaliseApresMigration");
  maillageInitial->libereConnectivite();
  maillageInitial->libereCoordonnees();
  maillage->calculeAncienNouveauFaces(*maillageInitial);
  maillage->echangeCoordonneesExternes();
  maillage->calculeCorrespondances();
  metAJourTables();
  maillage->calculeNbElementsParNoeud();
}
