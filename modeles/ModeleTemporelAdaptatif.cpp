#include "modeles/ModeleTemporelAdaptatif.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Conversions.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

namespace {

// Shared by every adaptive model of the process.
double indiceAtterrissage = 1.0;
double periodePrecedente = 1.0;


}  // namespace

ModeleTemporelAdaptatif::ModeleTemporelAdaptatif(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleTemporelAdaptatif::ModeleTemporelAdaptatif(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  nbChampParametre = listes.nbParametres;
  nbChampSolution = listes.nbSolutions;
  nomsParametre = std::move(listes.parametres);
  nomsSolution = std::move(listes.solutions);
}

void ModeleTemporelAdaptatif::donneAtterrissage(double& indice, double& dernierePeriode)
{
  indice = indiceAtterrissage;
  dernierePeriode = periodePrecedente;
}

void ModeleTemporelAdaptatif::fixeAtterrissage(double indice, double dernierePeriode)
{
  indiceAtterrissage = indice;
  periodePrecedente = dernierePeriode;
}

double ModeleTemporelAdaptatif::atterrit(double pas, double periode, double temps)
{
  if (indiceAtterrissage == 1.0) periodePrecedente = periode;
  if (periodePrecedente != periode) {
    indiceAtterrissage = indiceAtterrissage * periodePrecedente / periode;
    periodePrecedente = periode;
  }
  const double cible = indiceAtterrissage * periode;
  if (temps + pas >= cible) {
    indiceAtterrissage += 1.0;
    return cible - temps;
  }
  return pas;
}

void ModeleTemporelAdaptatif::trouveChamps(std::vector<Champ_Par*>& parametres, Champ_Par*& solution) const
{
  if (nomsParametre.size() < 6 || nomsSolution.empty())
    probleme("il faut au moins 6 noms de champs parametres (cle Data.ChampParametre) et un nom de champ solution "
             "(cle Data.ChampSolution)");
  parametres.clear();
  for (const std::string& n : nomsParametre) {
    Champ_Par* champ = donneChampParametre(n.c_str());
    if (champ == nullptr) probleme("le champ " + n + " n'est pas un champ parametre (cle Dependance.Champ)");
    parametres.push_back(champ);
  }
  solution = donneChampLocal(nomsSolution[0].c_str());
  if (solution == nullptr)
    probleme("le champ " + nomsSolution[0] + " n'est ni un champ propre, ni modifiable, ni herite");
}

void ModeleTemporelAdaptatif::Activation()
{
  ModeleDeChamps::Activation();
  std::vector<Champ_Par*> parametres;
  Champ_Par* solution = nullptr;
  trouveChamps(parametres, solution);
}

void ModeleTemporelAdaptatif::Resoudre()
{
  Modele::Resoudre();
  const double t0 = MPI_Wtime();
  std::vector<Champ_Par*> P;
  Champ_Par* S = nullptr;
  trouveChamps(P, S);
  for (const Champ_Par* champ : P)
    if (champ->getValeurs() == nullptr) probleme(std::string("le champ ") + champ->donneNom() + " n'a pas de valeurs");
  if (S->getValeurs() == nullptr) probleme(std::string("le champ ") + S->donneNom() + " n'a pas de valeurs");

  // Entities read at fixed indices: the solution at 0, the scale at 0, the
  // component count, period and time at 1.
  auto verifieEntite = [this](const Champ_Par* champ, int i) {
    if (!champ->estConstant() && i >= champ->getNbTotal())
      probleme(std::string("le champ ") + champ->donneNom() + " n'a pas d'entite " + std::to_string(i));
  };
  verifieEntite(S, 0);
  verifieEntite(P[4], 0);
  verifieEntite(P[3], 1);
  if (P.size() == 8) {
    verifieEntite(P[6], 1);
    verifieEntite(P[7], 1);
  }

  const Champ_Par *P1 = P[0], *P2 = P[1], *P3 = P[2], *P4 = P[3], *P5 = P[4], *P6 = P[5];
  // The fields read per entity must hold every entity of the range of P2.
  const int debut = P2->getIndiceDebut(), fin = P2->getIndiceFin();
  for (const Champ_Par* champ : {P1, P3, P5, P6})
    if (!champ->estConstant() && champ->getIndiceFin() < fin)
      probleme(std::string("le champ ") + champ->donneNom() + " a moins d'entites que le champ " + P2->donneNom());
  const int c = std::clamp(entierTronque(P4->getValeur(1, 0)), 0,
                           std::min(P2->getNbComposantes(), P3->getNbComposantes()));

  // An empty range leaves +infinity to the global minimum; a value that is
  // not a number never replaces a smaller one.
  double h = std::numeric_limits<double>::infinity();
  const double echelle = P5->getValeur(0, 0);
  for (int i = debut; i < fin; ++i) {
    double m = 0.0;
    for (int j = 0; j < c; ++j) {
      const double ecart = (P2->getValeur(i, j) - P3->getValeur(i, j)) * echelle;
      m = std::max(m, ecart * ecart);
    }
    const double d = std::sqrt(m) + P6->getValeur(i, 0) * P5->getValeur(i, 0) * P5->getValeur(i, 0);
    const double hi = std::sqrt(P1->getValeur(i, 0) / d) * P5->getValeur(i, 0);
    if (hi < h) h = hi;
  }
  double H = h;
  MPI_Allreduce(&h, &H, 1, MPI_DOUBLE, MPI_MIN, communicateurProcessus());
  double* pas = S->getAdresseValeur(0, 0);
  *pas = H;

  if (nbChampParametre == 8 && P.size() == 8) {
    const double periode = P[6]->getValeur(1, 0), temps = P[7]->getValeur(1, 0);
    // A period that is not positive would make the landing index infinite.
    if (!(periode > 0.0) || !std::isfinite(periode))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la periode %g du champ %s du modele %s n'est pas positive\n",
                           periode, P[6]->donneNom(), nom.c_str());
    *pas = atterrit(H, periode, temps);
  }
  // The step is the same on every process. One that is zero, negative or
  // not finite would never end the loop (or move the time back). It is the
  // step given, after the landing: an unbounded H (no entity limits it)
  // lands on the next multiple of the period.
  if (!(*pas > 0.0) || !std::isfinite(*pas))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le pas de temps %s du modele %s vaut %g : il doit etre positif et fini\n",
                         S->donneNom(), nom.c_str(), *pas);

  const double duree = MPI_Wtime() - t0;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux)
    std::cout << "Temps de Resolution= " << duree << " soit cumule=" << tempsCumule << std::endl;
}

void enregistreModeleTemporelAdaptatif() { new ModeleTemporelAdaptatif(exemplaire); }
