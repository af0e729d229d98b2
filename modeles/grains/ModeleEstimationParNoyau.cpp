/*
 * Turns the values of one field into a density estimate written at the same entities of another,
 * with all the work done in Resoudre. A solve looks up the fields by the names read from the
 * block, refuses unusable data, flattens this process's samples into one array, gathers the arrays
 * of all processes and sums a kernel over the gathered set for each row and component. The checks
 * come first because a refusal must be met by all processes together, before any of them waits in
 * the gathering. The cost grows with the own rows times the global sample count.
 */
#include <petscsys.h>

#include "modeles/grains/ModeleEstimationParNoyau.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/grains/RassembleBlocs.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

ModeleEstimationParNoyau::ModeleEstimationParNoyau(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEstimationParNoyau::ModeleEstimationParNoyau(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  parametres = std::move(listes.parametres);
  solutions = std::move(listes.solutions);
}

ModeleEstimationParNoyau::ModeleEstimationParNoyau() = default;

ModeleEstimationParNoyau::~ModeleEstimationParNoyau() = default;

void ModeleEstimationParNoyau::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  const char* n = nom.c_str();
  if (parametres.size() < 2 || solutions.empty())
    ARRET("Erreur : ModeleEstimationParNoyau %s : il faut deux champs parametres (echantillons, largeur de bande) "
          "et un champ solution\n",
          n);
  const Champ_Par* X = donneChampParametre(parametres[0].c_str());
  const Champ_Par* H = donneChampParametre(parametres[1].c_str());
  Champ_Par* D = donneChampLocal(solutions[0].c_str());
  for (const auto& [champ, nomChamp] : {std::pair{static_cast<const Champ_Par*>(X), &parametres[0]},
                                        std::pair{static_cast<const Champ_Par*>(H), &parametres[1]},
                                        std::pair{static_cast<const Champ_Par*>(D), &solutions[0]}})
    if (!champ || !champ->getValeurs())
      ARRET("Erreur : ModeleEstimationParNoyau %s : le champ %s n'existe pas\n", n, nomChamp->c_str());
  // D may have more than c components; the sum below writes the first c and leaves the others as
  // they were.
  const int c = X->getNbComposantes();
  // A constant field has no entities to sample; D is written at X's entities.
  if (X->estConstant() || D->getSupport() != X->getSupport() || D->getPartitionnement() != X->getPartitionnement() ||
      D->getNbComposantes() < c)
    ARRET("Erreur : ModeleEstimationParNoyau %s : le champ %s doit avoir les entites et les %d composantes du champ "
          "%s (aux noeuds ou aux elements)\n",
          n, D->donneNom(), c, X->donneNom());
  if (estProcesseurMaitre()) std::printf("Champ Loi De probabilite : %s\n", X->donneNom());
  const_cast<Champ_Par*>(X)->miseAJourRecouvrement();
  const double h = H->getValeur(0, 0);
  // Written as a negated comparison so that a NaN bandwidth is refused along with zero and
  // negative ones.
  if (!(h > 0.0))
    ARRET("Erreur : ModeleEstimationParNoyau %s : la largeur de bande %s vaut %g (positive attendue)\n", n,
          H->donneNom(), h);

  // Every process's samples, entity after entity, c values each. The rows
  // of boundary faces that an element field carries after its elements are
  // copies, not samples.
  int fin = X->getIndiceFin();
  if (X->getSupport() == SupportP0) fin = std::min(fin, X->getPartitionnement()->donneMaillage()->nbElementsLocaux());
  std::vector<double> locaux;
  locaux.reserve(static_cast<std::size_t>(std::max(fin - X->getIndiceDebut(), 0)) * c);
  for (int i = X->getIndiceDebut(); i < fin; ++i)
    for (int k = 0; k < c; ++k) locaux.push_back(X->getValeur(i, k));
  const std::vector<double> echantillons = rassembleBlocs(locaux, c, "echantillons", n);
  const std::size_t N = echantillons.size() / c;

  // N counts the samples of all processes, so they all take the same branch, and one without
  // entities still joins the overlap update. With N = 0 the factor g would divide by zero.
  if (N > 0) {
    // Example: h = 1 and samples 0 and 1 give g = 1 / (2.5066 * 2) = 0.1995; at x = 0 the sum is 1
    // + exp(-0.5) = 1.6065, so D = 0.3205.
    const double g = 1.0 / (std::sqrt(2.0 * M_PI) * h * static_cast<double>(N));
    // Runs to getIndiceFin, not to fin: the copied face rows of an element field receive a density
    // too, although they did not count as samples.
    for (int i = X->getIndiceDebut(); i < X->getIndiceFin(); ++i)
      for (int k = 0; k < c; ++k) {
        const double x = X->getValeur(i, k);
        double somme = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
          const double u = (x - echantillons[j * c + k]) / h;
          somme += std::exp(-u * u / 2.0);
        }
        D->donneValeurs(i)[k] = g * somme;
      }
    D->miseAJourRecouvrement();
  }

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre()) std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void enregistreModeleEstimationParNoyau() { new ModeleEstimationParNoyau(exemplaire); }
