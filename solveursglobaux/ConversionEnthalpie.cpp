// The conversion of the enthalpy-increment solver: after every enthalpy
// update, the new enthalpy of each own entity becomes a temperature and a
// derivative dT/dH in the parameter fields, through one of the three
// material items, and the face solvers' fields follow.

#include "solveursglobaux/SolveurNonLineaireThermique.h"

#include "champs/parallele/Champ_Par.h"
#include "solveurs/MateriauxEnthalpie.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using Miroir = SolveurNonLineaireThermique::Miroir;

namespace {

// The microsegregation item's inputs start after the twelve fields the
// solver and the thermal element share, less the enthalpy and temperature.
constexpr int decalageMicrosegregation = 11;
// Model number that the item reports through donneModele; planEntrees, verifieChamps and the
// conversion loop all compare against it, so the three stay in step on which extra inputs and
// outputs exist.
constexpr int modeleWangBeckermann = 4;

// Ghosts of the written parameter and output fields.
void metAJour(const std::vector<Champ_Par*>& ecrits)
{
  for (Champ_Par* f : ecrits) f->miseAJourRecouvrement();
}

} // namespace

// Where the enthalpy-temperature path takes its inputs; -1 where a group is
// not read. Positions depend on the settings and the item only.
struct SolveurNonLineaireThermique_Inc::PlanEntrees {
  // When set, 1 + s consecutive fields are read from this position, s being the number of
  // secondary phases; they go straight into E.g in order, with no complement to one.
  int fractions = -1;         // two primary phases: fraction 0, then the secondary ones
  bool fractionsDispersees = false; // other primary counts: fields 1 .. P + s - 1
  int segregation = -1;       // W0, GSmoins, WFmoins
  int wangBeckermann = -1;    // W0moins, WSmoins, WLmoins, gmMoins, the unread value
  int automate = -1;          // per non-liquid phase: coefficient and fraction
  int fin = 13;               // one past the last input field
  // Counts the segregation pair, the model's four extra results and one fraction per phase under
  // the automaton, written in that order from O[0] on.
  int nbSorties = 0;          // output fields written
};

// --- Pure parts ------------------------------------------------------------------

std::vector<Miroir> SolveurNonLineaireThermique_Inc::positionsMiroir(const int* parSolveur, int nbFaces)
{
  std::vector<Miroir> miroirs;
  if (!parSolveur) return miroirs;
  // The first entry counts the volume fields, so the face solvers' slices start there. With counts
  // {13, 5, 3, 6}, the slices start at 13, 18 and 21; the first gives positions 16 and 15, the
  // second is skipped for its count of 3, the third gives 24 and 23.
  int o = parSolveur[0];
  for (int s = 1; s <= nbFaces; ++s) {
    const int c = parSolveur[s];
    if (c >= 4 && c <= 6) miroirs.push_back({o + 3, o + 2, -1});
    // The offset moves on for skipped solvers too, otherwise the positions of the next ones would
    // point into the wrong slice.
    o += c;
  }
  return miroirs;
}

// Secant dT/dH between two iterates, bounded below by lambda / Cp. Cp must not be zero. With T -
// Tprecedente = 2, dH = 1000, Cp = 800 and lambda = 0.1, the secant 0.002 stays, being above the
// bound 0.000125.
double SolveurNonLineaireThermique_Inc::deriveeSecante(double T, double Tprecedente, double dH, double Cp,
                                                       double lambda)
{
  double d = dH != 0.0 ? (T - Tprecedente) / dH : 0.0;
  // A zero slope comes from a zero increment or from a temperature that did not move while the
  // enthalpy did. It is replaced before the bound is applied, so it takes the full 1 / Cp and not
  // the smaller lambda / Cp.
  if (d == 0.0) d = 1.0 / Cp;
  // Also catches a negative secant, where temperature and enthalpy moved in opposite directions.
  if (d < lambda / Cp) d = lambda / Cp;
  return d;
}

// --- Checks ------------------------------------------------------------------------

SolveurNonLineaireThermique_Inc::PlanEntrees SolveurNonLineaireThermique_Inc::planEntrees() const
{
  PlanEntrees plan;
  const nuv::MateriauEnthalpieTemperature& item = *enthalpieTemperature;
  const int primaires = item.donneNbPhasesPrimaires(), secondaires = item.donneNbPhasesSecondaires();
  const bool wb = item.donneModele() == modeleWangBeckermann;
  // The optional groups are packed one after the other from field 13, each present group pushing
  // the next. With this model, no automaton, segregation 0, two primary phases and one secondary:
  // fractions at 13 and 14, segregation at 15 to 17, the model's values at 18 to 22, fin = 23.
  int p = 13;
  if (couplageCAFE == 0 && segregation == 0.0) {
    if (primaires == 2) {
      plan.fractions = p;
      p += 1 + secondaires;
    } else {
      plan.fractionsDispersees = true;
    }
  }
  // The model needs the segregation inputs even when the segregation setting is zero, so its group
  // always follows this one.
  if (segregation != 0.0 || wb) {
    plan.segregation = p;
    p += 3;
    plan.nbSorties = 2;
  }
  if (wb) {
    plan.wangBeckermann = p;
    p += 5;
    // Six is a total, not an addition: it includes the two segregation outputs set just above.
    plan.nbSorties = 6;
  }
  if (couplageCAFE != 0) {
    plan.automate = p;
    // One phase, the liquid, has no fields of its own, as its fraction is deduced from the others;
    // hence the minus one. The outputs below still count every phase.
    p += 2 * (item.donneNbPhases() - 1);
    plan.nbSorties += item.donneNbPhases();
  }
  plan.fin = p;
  return plan;
}

// Checks, before the conversion indexes anything, that each field the chosen path will touch
// exists and covers the entities of the enthalpy. The list of positions must follow the loops
// below: a new read there needs its entry here.
void SolveurNonLineaireThermique_Inc::verifieChamps(int nbChamps, Champ_Par** S) const
{
  const bool maitre = estProcesseurMaitre();
  const char* n = nom.c_str();
  if (!S || nbChamps < 2 || !S[0] || !S[1])
    ErreurFatalePartagee(maitre, "Erreur : %s : l'increment et l'enthalpie sont attendus en champs solutions 0 et 1\n",
                         n);
  if (!enthalpieTemperature && !tabulation && !microsegregation)
    ErreurFatalePartagee(maitre, "Erreur : %s : pas de materiau enthalpie-temperature\n", n);
  const int nQ = static_cast<int>(champsParametres.size());
  // The fields every path reads or writes, then those of the chosen path.
  std::vector<int> lus{2, 5, 6, 7, 8, 9};
  if (segregation > 0.0 || arretSurNonConvergence == 0) lus.push_back(12);
  int nbSorties = 0;
  // Same choice of path as in actualiseTemperature. The microsegregation path checks its own field
  // count, and the path with couplageCAFE at 1 reads no material input, so neither adds positions
  // here.
  if (executeParticulaire && !nouveauCouplage && couplageCAFE != 1) {
    if (segregation == 2.0) {
      // The direct path reads results 0 and 3 and so needs four; the coupled one reads result 0
      // only.
      if (tabulation->donneNbSorties() < (couplageCAFE != 0 ? 1 : 4))
        ErreurFatalePartagee(maitre, "Erreur : %s : le materiau tabule donne %d resultats, trop peu\n", n,
                             tabulation->donneNbSorties());
      int fin = 13 + tabulation->donneNbEntreesTabulees();
      // The coupled path reads up to field 15 + 2 r for the last phase r. With 3 phases that is 19
      // and fin is 20. The tabulated inputs may reach further, hence the maximum.
      if (couplageCAFE != 0) fin = std::max(fin, 16 + 2 * (tabulation->donneNbPhases() - 1));
      for (int p = 13; p < fin; ++p) lus.push_back(p);
    } else {
      const nuv::MateriauEnthalpieTemperature& item = *enthalpieTemperature;
      const int phases = item.donneNbPhases();
      const nuv::EtatEnthalpie* E = enthalpieTemperature->donneEntrees();
      const nuv::ResultatEnthalpie* R = enthalpieTemperature->donneSorties();
      // The records' phase arrays take one value per phase.
      if (phases < 1 || !E || !R || static_cast<int>(E->g.size()) < phases ||
          static_cast<int>(E->gm.size()) < phases || static_cast<int>(R->g.size()) < phases ||
          item.donneNbPhasesPrimaires() + item.donneNbPhasesSecondaires() > phases)
        ErreurFatalePartagee(maitre, "Erreur : %s : les enregistrements du materiau ne comptent pas ses %d phases\n",
                             n, phases);
      const PlanEntrees plan = planEntrees();
      for (int p = 13; p < plan.fin; ++p) lus.push_back(p);
      if (plan.fractionsDispersees)
        for (int p = 1; p < item.donneNbPhasesPrimaires() + item.donneNbPhasesSecondaires(); ++p) lus.push_back(p);
      if (item.donneModele() == modeleWangBeckermann) lus.push_back(4), lus.push_back(10);
      nbSorties = plan.nbSorties;
    }
  }
  if (nbChamps - 2 < nbSorties)
    ErreurFatalePartagee(maitre, "Erreur : %s : %d champs solutions donnes, %d attendus (increment, enthalpie et %d "
                         "resultats du materiau)\n", n, nbChamps, 2 + nbSorties, nbSorties);
  // The face solvers' copies are written at the same entity numbers as the volume fields, so they
  // must pass the same size test.
  for (const Miroir& m : positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere))
    lus.push_back(m.T), lus.push_back(m.dTdH);
  const int fin = S[1]->getIndiceFin();
  for (int p : lus) {
    // A position beyond the list counts as a missing field, so the message below covers both
    // cases.
    const Champ_Par* f = p < nQ ? champsParametres[static_cast<std::size_t>(p)] : nullptr;
    if (!f)
      ErreurFatalePartagee(maitre, "Erreur : %s : le champ parametre %d manque (%d champs donnes)\n", n, p, nQ);
    // Sizes differ between processes: the first to find a misfit stops all.
    if (!f->estConstant() && f->getNbTotal() < fin)
      ErreurFatale("Erreur : %s : le champ parametre %d (%s) ne couvre pas les entites de l'enthalpie %s\n", n, p,
                   f->donneNom(), S[1]->donneNom());
  }
  for (int i = 0; i < nbSorties; ++i)
    if (!S[2 + i] || (!S[2 + i]->estConstant() && S[2 + i]->getNbTotal() < fin))
      ErreurFatale("Erreur : %s : le champ solution %d ne couvre pas les entites de l'enthalpie\n", n, 2 + i);
  if (S[0]->getNbComposantes() < S[1]->getNbComposantes() || S[0]->getNbTotal() < fin ||
      champsParametres[5]->getNbComposantes() < S[1]->getNbComposantes())
    ErreurFatale("Erreur : %s : l'increment et le champ parametre 5 n'ont pas la forme de l'enthalpie %s\n", n,
                 S[1]->donneNom());
}

// --- Conversion ----------------------------------------------------------------------

void SolveurNonLineaireThermique_Inc::actualiseTemperature(Champ_Par** S, Champ_Par* const* Q, Champ_Par** O)
{
  // The order of the tests sets the priority: the microsegregation coupling wins over the
  // automaton setting, which wins over the tabulation. Changing it means changing the matching
  // test in verifieChamps.
  if (nouveauCouplage) {
    convertitMicrosegregation(S, Q);
  } else if (couplageCAFE == 1) {
    // Temperature and dT/dH come from the coupled automaton.
    const Champ_Par* H = S[1];
    // Only field 5 is brought up to the new enthalpy here, so it is the only one whose ghosts need
    // refreshing.
    for (int i = H->getIndiceDebut(); i < H->getIndiceFin(); ++i) *Q[5]->getAdresseValeur(i, 0) = H->getValeur(i, 0);
    Q[5]->miseAJourRecouvrement();
  } else if (segregation == 2.0) {
    convertitTabulation(S, Q);
  } else {
    convertitEnthalpieTemperature(S, Q, O);
  }
}

// Converts entity by entity through the microsegregation description. Its input vector is the
// enthalpy, then field 8, then the fields from 13 on; the derivative is always the bounded secant.
void SolveurNonLineaireThermique_Inc::convertitMicrosegregation(Champ_Par** S, Champ_Par* const* Q)
{
  const int n = microsegregation->nbChampsParametresAttendus();
  const int volume = nbChampsParSolveur ? nbChampsParSolveur[0] : static_cast<int>(champsParametres.size());
  // Input t is read at field t + 11 from t = 2, so the last one is at n + 10, the last volume
  // field. With n = 5 the volume solver must have 16 fields, and 13, 14 and 15 are read.
  if (n + decalageMicrosegregation != volume || n < 1 || volume > static_cast<int>(champsParametres.size())) {
    const bool maitre = estProcesseurMaitre();
    microsegregation->afficheAide();
    ErreurFatalePartagee(maitre,
                         "Erreur: le nombre de champs parametres (%d) n'est pas bon (%d)\n"
                         "Verifier avec l'aide ci-dessus (ignorer les champs enthalpie et temperature, les autres "
                         "champs\ncommencent au 13e champ parametre)\n",
                         volume, n + decalageMicrosegregation);
  }
  // One result only, since the conversion writes into the single double T.
  microsegregation->fixeNbSorties(1);
  std::vector<double> entrees(static_cast<std::size_t>(n));
  const std::vector<Miroir> miroirs = positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere);
  const Champ_Par* H = S[1];
  // Kept across entities for the error message alone: when it is printed, it holds the temperature
  // of the entity converted just before, or 0 for the first.
  double Tdernier = 0.0;
  for (int i = H->getIndiceDebut(); i < H->getIndiceFin(); ++i) {
    const double h = H->getValeur(i, 0), dH = S[0]->getValeur(i, 0);
    // Tk is taken before field 7 receives the new temperature; the secant needs this previous
    // iterate.
    const double Cp = Q[2]->getValeur(i, 0), Tk = Q[7]->getValeur(i, 0);
    if (h < 0.0)
      ErreurFatale("Erreur : %s : enthalpie negative\n"
                   "i=%d H=%e H0=%e dH=%e dTdH=%e\nT0=%e T(k-1)=%e\nTres=%e dT=%e dTdH0=%e\nCp=%e 1/Cp=%e "
                   "LimdTdH=%e\n",
                   nom.c_str(), i, h, Q[6]->getValeur(i, 0), dH, Q[9]->getValeur(i, 0), Q[8]->getValeur(i, 0), Tk,
                   Tdernier, Tdernier - Tk, (Tdernier - Tk) / dH, Cp, 1.0 / Cp, limiteDtDh / Cp);
    entrees[0] = h;
    if (n > 1) entrees[1] = Q[8]->getValeur(i, 0);
    for (int t = 2; t < n; ++t) entrees[static_cast<std::size_t>(t)] = Q[t + decalageMicrosegregation]->getValeur(i, 0);
    double T = 0.0;
    // A point the description cannot convert has said so; the solve cannot
    // go on with a temperature nobody found.
    if (microsegregation->convertitH2T(entrees.data(), &T) != 0)
      ErreurFatale("Erreur : %s : la description de microsegregation ne donne pas de temperature pour l'enthalpie "
                   "H=%e (entite %d, T(k-1)=%e)\n",
                   nom.c_str(), h, i, Tk);
    Tdernier = T;
    const double dTdH = deriveeSecante(T, Tk, dH, Cp, limiteDtDh);
    *Q[5]->getAdresseValeur(i, 0) = h;
    *Q[7]->getAdresseValeur(i, 0) = T;
    *Q[9]->getAdresseValeur(i, 0) = dTdH;
    SolveurNonLineaireThermique::appliqueMiroirs(miroirs, Q, i, T, dTdH, h);
  }
  // The loop covers the process's own entities only, so the ghosts of everything written, mirrors
  // included, are refreshed once after it.
  std::vector<Champ_Par*> ecrits{Q[5], Q[7], Q[9]};
  for (const Miroir& m : miroirs) ecrits.push_back(Q[m.T]), ecrits.push_back(Q[m.dTdH]);
  metAJour(ecrits);
}

// Converts through the tabulated material. Without the automaton, temperature and derivative both
// come from the table; with it, the table gives the temperature and the derivative is a secant
// computed here.
void SolveurNonLineaireThermique_Inc::convertitTabulation(Champ_Par** S, Champ_Par* const* Q)
{
  nuv::MateriauTabulationScalaire& item = *tabulation;
  const int m = item.donneNbEntreesTabulees(), phases = item.donneNbPhases();
  const int principale = item.donneIndicePhasePrincipale();
  std::vector<double> x(static_cast<std::size_t>(std::max(m, 1)));
  std::vector<double> A(static_cast<std::size_t>(std::max(phases, 1))), F(A.size());
  std::vector<double> resultats(static_cast<std::size_t>(item.donneNbSorties()));
  const std::vector<Miroir> miroirs = positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere);
  const Champ_Par* H = S[1];
  for (int i = H->getIndiceDebut(); i < H->getIndiceFin(); ++i) {
    const double h = H->getValeur(i, 0);
    for (int e = 0; e < m; ++e) x[static_cast<std::size_t>(e)] = Q[13 + e]->getValeur(i, 0);
    double T = 0.0, dTdH = 0.0;
    if (couplageCAFE != 0) {
      double fractionPrincipale = 1.0;
      for (int r = 0; r < phases; ++r) {
        // The main phase is skipped but its slot stays: positions follow r itself. With 3 phases
        // and main phase 1, the pairs read are 14, 15 and 18, 19.
        if (r == principale) continue;
        A[static_cast<std::size_t>(r)] = Q[14 + 2 * r]->getValeur(i, 0);
        F[static_cast<std::size_t>(r)] = Q[15 + 2 * r]->getValeur(i, 0);
        fractionPrincipale -= F[static_cast<std::size_t>(r)];
      }
      if (principale >= 0 && principale < phases) {
        A[static_cast<std::size_t>(principale)] = 1.0;
        // The main phase takes the remainder: with 0.2 and 0.1 for the others it gets 0.7, so the
        // fractions sum to one.
        F[static_cast<std::size_t>(principale)] = fractionPrincipale;
      }
      item.calculeCouple(h, x.data(), Q[8]->getValeur(i, 0), A.data(), F.data(), resultats.data());
      T = resultats[0];
      // The secant against the previous iterate's enthalpy, with no bound.
      const double delta = h - Q[5]->getValeur(i, 0);
      // Fields 5 and 7 still hold the previous iterate at this point; they must be overwritten
      // only after this line.
      dTdH = delta != 0.0 ? (T - Q[7]->getValeur(i, 0)) / delta : 0.0;
      if (dTdH == 0.0) dTdH = 1.0 / Q[2]->getValeur(i, 0);
    } else {
      item.calculeDirect(h, x.data(), resultats.data());
      T = resultats[0];
      dTdH = resultats[3];
    }
    *Q[5]->getAdresseValeur(i, 0) = h;
    *Q[7]->getAdresseValeur(i, 0) = T;
    *Q[9]->getAdresseValeur(i, 0) = dTdH;
    SolveurNonLineaireThermique::appliqueMiroirs(miroirs, Q, i, T, dTdH, h);
  }
  std::vector<Champ_Par*> ecrits{Q[5], Q[7], Q[9]};
  for (const Miroir& mi : miroirs) ecrits.push_back(Q[mi.T]), ecrits.push_back(Q[mi.dTdH]);
  metAJour(ecrits);
}

void SolveurNonLineaireThermique_Inc::convertitEnthalpieTemperature(Champ_Par** S, Champ_Par* const* Q,
                                                                    Champ_Par** O)
{
  nuv::MateriauEnthalpieTemperature& item = *enthalpieTemperature;
  // Both records belong to the item and are reused for every entity: an input that no branch below
  // sets keeps the value it had before.
  nuv::EtatEnthalpie& E = *item.donneEntrees();
  nuv::ResultatEnthalpie& R = *item.donneSorties();
  const PlanEntrees plan = planEntrees();
  const int primaires = item.donneNbPhasesPrimaires(), secondaires = item.donneNbPhasesSecondaires();
  const int phases = item.donneNbPhases(), liquide = item.donneIndicePhaseLiquide();
  const bool wb = item.donneModele() == modeleWangBeckermann;
  const std::vector<Miroir> miroirs = positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere);
  const Champ_Par* H = S[1];
  const auto q = [&](int p, int i) { return Q[p]->getValeur(i, 0); };
  for (int i = H->getIndiceDebut(); i < H->getIndiceFin(); ++i) {
    E.H = H->getValeur(i, 0);
    if (plan.fractions >= 0) {
      // The bound is inclusive: one primary fraction, then one per secondary phase.
      for (int r = 0; r <= secondaires; ++r) E.g[static_cast<std::size_t>(r)] = q(plan.fractions + r, i);
    } else if (plan.fractionsDispersees) {
      // Fractions 1 .. P + s - 1 from the fields of the same numbers; the
      // first takes what the others leave.
      double autres = 0.0;
      for (int r = 1; r < primaires + secondaires; ++r) {
        E.g[static_cast<std::size_t>(r)] = q(r, i);
        autres += E.g[static_cast<std::size_t>(r)];
      }
      E.g[0] = 1.0 - autres;
    }
    if (plan.segregation >= 0) {
      E.W0 = q(plan.segregation, i);
      E.GSmoins = q(plan.segregation + 1, i);
      E.WFmoins = q(plan.segregation + 2, i);
    }
    if (wb) {
      const int p = plan.wangBeckermann;
      E.Tmoins = q(8, i);
      E.W0moins = q(p, i);
      E.WSmoins = q(p + 1, i);
      E.WLmoins = q(p + 2, i);
      E.gmMoins = q(p + 3, i);
      E.nonLu = q(p + 4, i);
      E.dt = q(10, i);
      double norme = 0.0;
      for (int c = 0; c < Q[4]->getNbComposantes(); ++c) norme += Q[4]->getValeur(i, c) * Q[4]->getValeur(i, c);
      E.Vl = std::sqrt(norme);
      // Must come before the automaton block, which then replaces these ones by the coefficients
      // read for the non-liquid phases.
      std::fill(E.gm.begin(), E.gm.end(), 1.0);
    }
    if (plan.automate >= 0) {
      E.Hmoins = q(6, i);
      E.Tmoins = q(8, i);
      E.dHdT = q(2, i);
      E.Titeration = q(7, i);
      int p = plan.automate;
      double autres = 0.0;
      for (int r = 0; r < phases; ++r) {
        if (r == liquide) continue;
        E.gm[static_cast<std::size_t>(r)] = q(p, i);
        E.g[static_cast<std::size_t>(r)] = q(p + 1, i);
        autres += E.g[static_cast<std::size_t>(r)];
        // The position advances only for phases that are read, so the pairs are packed, unlike in
        // the tabulated path. With 3 phases and liquid 1, phase 0 takes the first pair and phase 2
        // the second.
        p += 2;
      }
      if (liquide >= 0 && liquide < phases) {
        E.gm[static_cast<std::size_t>(liquide)] = 1.0;
        E.g[static_cast<std::size_t>(liquide)] = 1.0 - autres;
      }
    }
    item.calculeMicrosegregation(&E, &R);
    const double T = R.T;
    // The item's own derivative serves only for two primary phases without the automaton.
    // Otherwise the secant is taken against field 7, which still holds the previous iterate until
    // the writes below.
    const double dTdH = primaires == 2 && couplageCAFE == 0
                            ? R.dTdH
                            : deriveeSecante(T, q(7, i), S[0]->getValeur(i, 0), q(2, i), limiteDtDh);
    *Q[5]->getAdresseValeur(i, 0) = E.H;
    *Q[7]->getAdresseValeur(i, 0) = T;
    *Q[9]->getAdresseValeur(i, 0) = dTdH;
    // First output free for the automaton's fractions: 0 alone, 2 after the segregation pair, 6
    // after the model's results. It must agree with the count made in planEntrees.
    int k = 0;
    if (plan.segregation >= 0) {
      *O[0]->getAdresseValeur(i, 0) = R.gs;
      *O[1]->getAdresseValeur(i, 0) = R.Wf;
      k = 2;
    }
    if (wb) {
      *O[2]->getAdresseValeur(i, 0) = R.gsm;
      *O[3]->getAdresseValeur(i, 0) = R.Wd;
      *O[4]->getAdresseValeur(i, 0) = R.Ws;
      *O[5]->getAdresseValeur(i, 0) = R.Wl;
      k = 6;
    }
    if (plan.automate >= 0)
      for (int r = 0; r < phases; ++r) *O[k + r]->getAdresseValeur(i, 0) = R.g[static_cast<std::size_t>(r)];
    SolveurNonLineaireThermique::appliqueMiroirs(miroirs, Q, i, T, dTdH, E.H);
  }
  std::vector<Champ_Par*> ecrits{Q[5], Q[7], Q[9]};
  for (const Miroir& m : miroirs) ecrits.push_back(Q[m.T]), ecrits.push_back(Q[m.dTdH]);
  // The material outputs get their ghosts refreshed along with the temperature, derivative and
  // enthalpy fields.
  for (int k = 0; k < plan.nbSorties; ++k) ecrits.push_back(O[k]);
  metAJour(ecrits);
}
