// The angular-sector migration driver and the angular weights it runs on.

#include "parallele/migration/MigrationParSecteurs.h"

#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/Anneau.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/MeshMigration.h"
#include "parallele/migration/TableGains.h"
#include "parallele/migration/Troncature.h"
#include "utilitaires/Processus.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace KvPartitionnement {

namespace {

double centre[3] = {0.0, 0.0, 0.0};

} // namespace

const double* centreSecteurs() { return centre; }

void fixeCentreSecteurs(const double* c)
{
  for (int j = 0; j < 3; ++j) centre[j] = c[j];
}

double angleSecteur(double dx, double dy)
{
  if (dx == 0) return dy > 0 ? 1.5707963268 : -1.5707963268;
  if (dx > 0 && dy >= 0) return std::atan(dy / dx);
  if (dx < 0 && dy >= 0) return 3.141592653589793 - std::atan(-dy / dx);
  if (dx < 0) return 3.141592653589793 + std::atan(dy / dx);
  return 6.28318530718 - std::atan(-dy / dx);
}

void MaillageT::poidsAngulaires()
{
  // Unset ring neighbours (both -1), or one or two processes (both the same
  // process, set again to the same values).
  int gauche = -1, droit = -1;
  donneVoisinsAnneau(gauche, droit);
  if (gauche == droit) fixeVoisinsAnneau();

  const int nN = nbNoeuds, nG = nbNoeudsRecouvrement(), nE = nbElementsLocaux(), V = nbSommets;
  if (!PoidN || (nE > 0 && !PoidE)) ErreurFatale("Erreur : poidsAngulaires : le maillage n'a pas de PoidN ou de PoidE\n");
  // By local number: own node i at i, ghost g at premierIndice + nN + g.
  std::vector<int> poids(static_cast<std::size_t>(premierIndice) + nN + nG, 0);
  double m = 360.0, M = -360.0;
  for (int i = 1; i <= nN; ++i) {
    const double* x = donneCoordonneesNoeud(i);
    // A mesh of one dimension lies on the line y = 0.
    const double y = dimension >= 2 ? x[1] : 0.0;
    const double theta = angleSecteur(x[0] - centre[0], y - centre[1]);
    m = std::min(m, theta);
    M = std::max(M, theta);
    poids[static_cast<std::size_t>(i)] = tronque(theta * 57.295779513 * 1000);
  }
  // Angles spread over most of the turn: those above 180 degrees are counted
  // below 0 instead, so that a sector across 0 stays in one range.
  if (M - m > 1.5 * 3.141592653589793)
    for (int i = 1; i <= nN; ++i)
      if (poids[static_cast<std::size_t>(i)] > 180000) poids[static_cast<std::size_t>(i)] -= 360000;

  ExporteVersMaillage(poids.data(), 1, MPI_INT);

  int* pN = PoidN.get() + (premierIndice - 1);
  for (int i = 1; i <= nN; ++i) pN[i] = poids[static_cast<std::size_t>(i)];
  const PairOO<int, int>* t = connectivite();
  for (int e = 0; e < nE; ++e) {
    long long somme = 0;
    for (int j = 0; j < V; ++j) {
      const int local = numeroLocalNoeud(t[static_cast<std::size_t>(e) * V + j].numero,
                                         t[static_cast<std::size_t>(e) * V + j].proc);
      if (local < 1 || static_cast<std::size_t>(local) >= poids.size())
        ErreurFatale("Erreur : poidsAngulaires : le sommet %d de l'element %d n'est ni un noeud propre ni un noeud "
                     "fantome\n", j, e);
      somme += poids[static_cast<std::size_t>(local)];
    }
    PoidE[e] = tronque(static_cast<double>(somme) * (1.0 / V));
  }
}

namespace {

// One step of the driver, and the largest result over the processes.
int pas(MaillageT& m, double a, double b, int amitie, int choix, int& partenaire)
{
  int bouge = etapeMigration(m, a, b, amitie, choix, partenaire, 0, 0.2, nullptr);
  MPI_Allreduce(MPI_IN_PLACE, &bouge, 1, MPI_INT, MPI_MAX, contexteParallele->donneCommunicateur());
  return bouge;
}

} // namespace

void migrationParSecteurs(const double* qualites, double tolerance, double b, double c, MaillageT& maillage,
                          MaillageT& copie, const double* centre)
{
  if (!contexteParallele) ErreurFatale("Erreur : migrationParSecteurs demande le contexte parallele\n");
  const int rang = contexteParallele->donneRang();
  const bool zero = rang == 0;
  fixeCentreSecteurs(centre);
  if (zero) {
    std::printf("We are in migrationParSecteurs ...\n");
    std::fflush(stdout);
  }
  maillage.prepareMigration(0, nullptr);
  maillage.construitVoisNoeuds();
  maillage.reconstruitProcsNoeuds();

  // A process without elements may hold no quality array: the choice is
  // taken together, so that every process runs the same steps.
  int avecQualites = qualites ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &avecQualites, 1, MPI_INT, MPI_MAX, contexteParallele->donneCommunicateur());
  double poidsCalcul = 1.0, poidsCommunication = 0.0;
  int choix = 14;
  if (avecQualites) {
    std::printf(" Il y a une cleQ \n");
    maillage.mesureParQualite(qualites, c, b);
    poidsCommunication = 0.01;
    choix = 5;
  }
  const double moyenne = chargeMoyenne(maillage);
  std::printf("Calculateur->moi() %d  Ma charge : %f \n", rang, chargeProcessus(maillage));
  const double cible = tolerance * moyenne;

  maillage.poidsAngulaires();

  int partenaire = -1, bouge = 1;
  while (bouge) bouge = pas(maillage, poidsCalcul, poidsCommunication, 14, choix, partenaire);

  long long progres = 1;
  int compteur = 0;
  double ecart = cible;
  while (progres && compteur < 30 && ecart > 0.75 * cible) {
    progres = 0;
    ++compteur;
    partenaire = -1;
    // Nothing moved at the end of the previous loop on the first pass.
    while (bouge) {
      bouge = pas(maillage, poidsCalcul, poidsCommunication, 14, choix, partenaire);
      progres += bouge;
    }
    if (choix == 14) {
      bouge = 1;
      partenaire = -1;
      while (bouge) {
        bouge = pas(maillage, 1.0, 1.0, 7, 7, partenaire);
        progres += bouge;
      }
      bouge = 1;
      while (bouge) {
        bouge = pas(maillage, 1.0, 1.0, 13, 13, partenaire);
        progres += bouge;
      }
    }
    ecart = ecartCharges(maillage);
    bouge = 1;
  }
  if (zero) {
    std::printf("\nPartition finale :  max-min=%lf pour %lf  en %d iterations\n", ecart, cible, compteur);
    std::printf("old-new ...\n");
  }
  libereReservesTablesGains();
  copie.calculeAncienNouveau(maillage);
  if (zero) std::printf("recuperation coordonnes ...\n");
  maillage.recupereCoordonnees(copie);
  if (estProcesseurRacine()) std::printf("we are leaving migrationParSecteurs ...\n");
  std::fflush(stdout);
}

} // namespace KvPartitionnement
