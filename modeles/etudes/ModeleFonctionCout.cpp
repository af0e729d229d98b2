/*
 * Measures the misfit between a simulated value and an experimental curve, and picks the cheapest
 * case of a study. The curve is read and checked once, at construction, and interpoleExp relies on
 * that check at every later solve. The cost model's two sums carry over from solve to solve, so
 * the cost it writes covers the calls made inside the window so far. The case chooser starts its
 * comparison afresh at each call. Both resolve their field lists at the start of a solve and
 * release them at its end.
 */
#include <petscsys.h>

#include "modeles/etudes/ModeleFonctionCout.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <iostream>
#include <istream>

// ---------------------------------------------------------------------------
// ModeleFonctionCout

ModeleFonctionCout::ModeleFonctionCout(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleFonctionCout::ModeleFonctionCout(ManagerDeFichier* b) : ModeleEtude(b, "", true)
{
  lireCourbe();
}

void ModeleFonctionCout::lireCourbe()
{
  if (!bloc->existeCle(std::string("Exp")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : la cle Exp n'existe pas!!!\n");
  std::istream* flux = bloc->ouvreFluxCle(std::string("Exp"));
  long long k = 0;
  bool lu = static_cast<bool>(*flux >> k);
  // The points are read one by one: the count sizes nothing before its
  // points are there.
  for (long long p = 0; lu && p < k; ++p) {
    // A pair is stored only when both numbers were read, so X and Y keep the same length.
    double x = 0.0, y = 0.0;
    lu = static_cast<bool>(*flux >> x >> y);
    if (lu) {
      X.push_back(x);
      Y.push_back(y);
    }
  }
  // The stream is closed before the verdict, and a positive result from closing refuses the key as
  // a failed read does. A count of 0 or less skips the loop with lu still true, hence the separate
  // test on k.
  const int depassement = bloc->fermeFlux("Exp", flux);
  if (!lu || depassement > 0 || k < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : la cle Exp du modele %s doit donner un nombre de points k >= 1 puis k couples "
                         "(temps, valeur)\n",
                         nom.c_str());
  // Equal times would make interpoleExp divide by zero, and unordered ones would mislead its
  // bisection. The negated test also refuses a NaN in either time of a pair.
  for (std::size_t a = 1; a < X.size(); ++a)
    if (!(X[a] > X[a - 1]))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : les temps de la cle Exp du modele %s ne croissent pas strictement (point %zu)\n",
                           nom.c_str(), a);
}

double ModeleFonctionCout::interpoleExp(double x) const
{
  const std::size_t k = X.size();
  // These two returns leave the bisection only times strictly inside the curve. They also serve a
  // curve of one point, which has no segment.
  if (x <= X[0]) return Y[0];
  if (x >= X[k - 1]) return Y[k - 1];
  // Bisection on X[lo] <= x < X[hi].
  std::size_t lo = 0, hi = k - 1;
  // On exit hi is lo + 1, so the segment read below exists. For X = 0, 2, 4, Y = 1, 5, 3 and x =
  // 3, mid is 1 and lo becomes 1, giving 5 + (3 - 5) / (4 - 2) * (3 - 2) = 4.
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (x >= X[mid])
      lo = mid;
    else
      hi = mid;
  }
  return Y[lo] + (Y[lo + 1] - Y[lo]) / (X[lo + 1] - X[lo]) * (x - X[lo]);
}

void ModeleFonctionCout::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  resoutChamps();
  const double t = parametre(0, "temps")->getValeur(0, 0);
  const double y = parametre(1, "valeur simulee")->getValeur(0, 0);
  tMin = parametre(2, "debut de la fenetre")->getValeur(0, 0);
  tMax = parametre(3, "fin de la fenetre")->getValeur(0, 0);
  const double tPrecedent = parametre(4, "temps precedent")->getValeur(0, 0);
  Champ_Par* resultat = solution(0, "cout");
  // Both ends of the window count. Outside it the sums and the result field keep their earlier
  // values.
  if (tMin <= t && t <= tMax) {
    const double dt = t - tPrecedent;
    const double e = interpoleExp(t);
    // With t = 2, a previous time of 1.5, y = 3 and e = 2, this adds 0.5 to the numerator and 2 to
    // the denominator; from empty sums the cost is 0.25.
    numerateur += dt * (y - e) * (y - e);
    denominateur += dt * e * e;
    *resultat->getAdresseValeur(0, 0) = numerateur / denominateur;
  }
  std::cout << numerateur << "\n" << denominateur << std::endl;
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
  libereListes();
}

// ---------------------------------------------------------------------------
// ModeleAPTrouveMeilleur

ModeleAPTrouveMeilleur::ModeleAPTrouveMeilleur(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleAPTrouveMeilleur::Resoudre()
{
  Modele::Resoudre();
  resoutChamps();
  const std::size_t n = static_cast<std::size_t>(nbCas);
  // The source vector is read at position n + b, which needs at least one case.
  if (n == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a aucun cas a comparer\n", nom.c_str());
  // The layout assumes as many cost fields as vectors: for n = 3, costs sit at 0 to 2, vectors at
  // 3 to 5 and the count at 6. The negated test below also stops on a NaN count.
  const double valeurN = parametre(2 * n, "nombre de cas compares")->getValeur(0, 0);
  if (!(valeurN <= static_cast<double>(n)))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s compare %g cas, il n'en a que %zu\n",
                         nom.c_str(), valeurN, n);
  // Fewer than one case compared: case 0 is taken.
  const std::size_t compares = valeurN >= 1.0 ? static_cast<std::size_t>(valeurN) : 0;
  double meilleur = 10000000.0;
  std::size_t b = 0;
  for (std::size_t r = 0; r < compares; ++r) {
    const double c = parametres[r]->getValeur(0, 0);
    // The strict comparison keeps the first of equal costs: 4, 2, 2 gives case 1. A NaN cost never
    // compares lower, so it cannot replace the current best.
    if (c < meilleur) {
      meilleur = c;
      b = r;
    }
  }
  // The cost written is reread from case b, not taken from meilleur, which still holds its start
  // value when no case was compared.
  Champ_Par* coutMin = solution(0, "meilleur cout");
  Champ_Par* vecteur = solution(1, "parametres du meilleur cas");
  const Champ_Par* source = parametres[n + b];
  // The copy loop runs over the destination's components, so the source must have at least as
  // many; extra ones are ignored.
  if (vecteur->getNbComposantes() > source->getNbComposantes())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ %s du modele %s a %d composantes, les parametres du cas %s n'en ont que %d\n",
                         vecteur->donneNom(), nom.c_str(), vecteur->getNbComposantes(), source->donneNom(),
                         source->getNbComposantes());
  *coutMin->getAdresseValeur(0, 0) = parametres[b]->getValeur(0, 0);
  for (int j = 0; j < vecteur->getNbComposantes(); ++j) *vecteur->getAdresseValeur(0, j) = source->getValeur(0, j);
  libereListes();
}

void enregistreModeleFonctionCout() { new ModeleFonctionCout(exemplaire); }
void enregistreModeleAPTrouveMeilleur() { new ModeleAPTrouveMeilleur(exemplaire); }
