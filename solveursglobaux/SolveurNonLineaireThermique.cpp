// The enthalpy-temperature non-linear solver: the solution field is the
// enthalpy, converted into temperature and dT/dH after every solve.

#include <petscsys.h>

#include "solveursglobaux/SolveurNonLineaireThermique.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/ItemsEnthalpie.h"
#include "parallele/ContexteParallele.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/MateriauxEnthalpie.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

const std::string SolveurNonLineaireThermique::nomType = "SolveurNonLineaireThermique";

namespace {

// The parallel context's communicator when there is one, otherwise the process's own; a null
// communicator is replaced by MPI_COMM_WORLD, as a reduction on it would be an error.
MPI_Comm communicateurThermique()
{
  MPI_Comm c = contexteParallele ? contexteParallele->donneCommunicateur() : communicateurProcessus();
  return c == MPI_COMM_NULL ? MPI_COMM_WORLD : c;
}

} // namespace

// Destroys its first argument: Tp receives the signed differences Tp - T, so the caller must
// refill it before the next call. Only the entities this process owns are visited.
double SolveurNonLineaireThermique::ecartMaximal(Champ_Par* Tp, const Champ_Par* T)
{
  // A change that is not a number would be passed over by the maximum (and
  // by MPI_MAX): it is counted apart, and makes the result not a number on
  // every process.
  double m[2] = {-1e9, 0.0};
  for (int j = Tp->getIndiceDebut(); j < Tp->getIndiceFin(); ++j) {
    const double d = Tp->getValeur(j, 0) - T->getValeur(j, 0);
    *Tp->getAdresseValeur(j, 0) = d;
    if (std::isfinite(d))
      m[0] = std::max(m[0], std::fabs(d));
    else
      m[1] = 1.0;
  }
  // One reduction carries both the maximum and the flag. It is collective, so every process must
  // reach it, even with an empty range.
  MPI_Allreduce(MPI_IN_PLACE, m, 2, MPI_DOUBLE, MPI_MAX, communicateurThermique());
  return m[1] > 0.0 ? std::numeric_limits<double>::quiet_NaN() : m[0];
}

void SolveurNonLineaireThermique::sommeGlobale(double* valeurs, int n)
{
  // Replaces the array by its sums over the processes; all must call with the same n.
  MPI_Allreduce(MPI_IN_PLACE, valeurs, n, MPI_DOUBLE, MPI_SUM, communicateurThermique());
}

// --- Pure parts ------------------------------------------------------------------

std::vector<SolveurNonLineaireThermique::Miroir> SolveurNonLineaireThermique::positionsMiroir(const int* parSolveur,
                                                                                             int nbFaces)
{
  std::vector<Miroir> miroirs;
  if (!parSolveur) return miroirs;
  // o is the position of the first field of the current boundary solver, and parSolveur needs
  // nbFaces + 1 entries. For {14, 5, 6}, the first solver starts at 14 and gives {17, 16, 18}, the
  // second starts at 19 and gives {21, 23, 24}. Other counts only move o forward.
  int o = parSolveur[0];
  for (int s = 1; s <= nbFaces; ++s) {
    const int c = parSolveur[s];
    if (c == 5) miroirs.push_back({o + 3, o + 2, o + 4});
    if (c == 6) miroirs.push_back({o + 2, o + 4, o + 5});
    o += c;
  }
  return miroirs;
}

void SolveurNonLineaireThermique::appliqueMiroirs(const std::vector<Miroir>& miroirs, Champ_Par* const* Q, int i,
                                                  double T, double dTdH, double H)
{
  for (const Miroir& m : miroirs) {
    // A negative position means that the value has no mirror.
    if (m.T >= 0) *Q[m.T]->getAdresseValeur(i, 0) = T;
    if (m.dTdH >= 0) *Q[m.dTdH]->getAdresseValeur(i, 0) = dTdH;
    if (m.H >= 0) *Q[m.H]->getAdresseValeur(i, 0) = H;
  }
}

double SolveurNonLineaireThermique::sousIncrementation(double* residus, double a, double facteurCroissance,
                                                       double regle, bool arretSurCroissance, const PasRecherche& pas)
{
  // -2 means no search: the full step is good enough. With a factor of 2 and a previous residual
  // of 10, a residual of 5 passes and one of 6 starts the search. A NaN residual also returns
  // here, the comparison being false.
  if (!(facteurCroissance * residus[1] > residus[0])) return -2.0;
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("Sous Incrementation : \n");
  double meilleur = 1.0, residuMeilleur = residus[1];
  int echecs = 0, k = 0;
  bool cherche = true;
  while (a > 0.01 && cherche) {
    ++k;
    // Rule 1 halves: 0.5, 0.25, and so on down to 0.0078125, the seventh try. Any other rule takes
    // powers of 0.8 (0.8, 0.64, 0.512...) whatever the initial a, up to 21 tries. The loop tests a
    // before reducing it, so the last fraction tried falls below 0.01.
    a = regle == 1.0 ? a * 0.5 : 1.0 / std::pow(1.25, k);
    pas.applique(a);
    residus[1] = pas.residu();
    if (maitre) std::printf("Residu correspondant a alpha = %f est = %e\n", a, residus[1]);
    // Between equal residuals the smaller factor, found later, wins.
    if (residuMeilleur >= residus[1]) {
      meilleur = a;
      residuMeilleur = residus[1];
      echecs = 0;
      // A success at the smallest fraction leaves the loop here, with the fields already at the
      // best state.
      continue;
    }
    // Counts failures in a row, since a success resets it; a NaN residual counts as one.
    ++echecs;
    if (arretSurCroissance || a <= 0.01 || echecs == 3) {
      cherche = false;
      // Every blended solution field goes back to the best state.
      pas.applique(meilleur);
      // Evaluated again so that residus[1] and whatever the callback converts match the restored
      // state, not the last one tried.
      residus[1] = pas.residu();
      // -1 tells the caller that the search ran but the full step remained the best, as opposed to
      // -2 where nothing was tried.
      if (meilleur == 1.0) meilleur = -1.0;
      if (meilleur != -1.0 && maitre)
        std::printf("MeilleurAlpha = %e - Residu correspondant = %e\n", meilleur, residus[1]);
    }
  }
  return meilleur;
}

// --- Construction ----------------------------------------------------------------

SolveurNonLineaireThermique::SolveurNonLineaireThermique(Exemplaire e) : SolveurNonLineaire(e, nomType)
{
  nom = nomType;
  // Replaces the limit set by the base constructor.
  nbIterMaxNonLineaire = iterMaxThermique;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurNonLineaireThermique::SolveurNonLineaireThermique(ManagerDeFichier* b) : SolveurNonLineaire(b)
{
  nom = nomType;
  // The base constructor has already read its own keys from the same block; this call reads only
  // what this class adds or overrides.
  lireCles();
}

SolveurNonLineaireThermique::SolveurNonLineaireThermique()
{
  nom = nomType;
  nbIterMaxNonLineaire = iterMaxThermique;
}

SolveurNonLineaireThermique::~SolveurNonLineaireThermique() = default;

void SolveurNonLineaireThermique::lireCles()
{
  // Discards the limit the base class read or defaulted to; the "IterMax" key is therefore read
  // again below.
  nbIterMaxNonLineaire = iterMaxThermique;
  if (!bloc) return;
  if (bloc->existeCle("ArretSurCroissance")) bloc->lireCleFormatee(arretSurCroissance, "ArretSurCroissance");
  // Any other non-zero value counts as 1, the value Resoudre compares with.
  if (arretSurCroissance != 0 && arretSurCroissance != 1) arretSurCroissance = 1;
  if (bloc->existeCle("Facteur")) bloc->lireCleFormatee(facteur, "Facteur");
  // At 1 the search starts only when the residual has grown; a larger factor demands a real
  // decrease. Smaller values are raised to 1.
  if (facteur < 1.0) facteur = 1.0;
  if (bloc->existeCle("EpsilonT")) bloc->lireCleFormatee(epsilonT, "EpsilonT");
  if (epsilonT > 0.01 && modeVerbeux && estProcesseurMaitre())
    std::printf("Attention: max|dT| est superieur a 0.01\n");
  if (bloc->existeCle("IterMax")) bloc->lireCleFormatee(nbIterMaxNonLineaire, "IterMax");
  if (bloc->existeCle("TypeSousInc")) bloc->lireCleFormatee(typeSousInc, "TypeSousInc");
  // Reduces the setting to two cases: 1 for halving, 2 for the powers of 1/1.25.
  if (typeSousInc != 1.0) typeSousInc = 2.0;
  std::unique_ptr<ManagerDeFichier> fichier(bloc->creeManagerCle("Fichier"));
  // Every process reads the same block: all stop together.
  if (!fichier) {
    std::fprintf(stderr, "La cle Fichier n'existe pas\n");
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le bloc Solveur n'a pas de cle Fichier (le fichier du "
                         "materiau)\n", nom.c_str());
  }
  loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(fichier->getNomFichier());
  if (!loi)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la loi enthalpie-temperature du fichier %s ne peut pas etre construite\n",
                         nom.c_str(), fichier->getNomFichier());
  // This solver converts through the lever rule on a tabulated path, which
  // the file must allow; the increment solver converts every model and
  // does not ask it.
  if (const auto* item = dynamic_cast<const nuv::ISEnthalpieTemperature*>(loi.get()))
    item->verifieConversionSolveurs();
}

const std::string& SolveurNonLineaireThermique::donneNom() { return nom; }
SolveurMatriciel* SolveurNonLineaireThermique::CloneMDF(ManagerDeFichier* b)
{
  return new SolveurNonLineaireThermique(b);
}
SolveurMatriciel* SolveurNonLineaireThermique::Clone() { return new SolveurNonLineaireThermique(); }

// --- Conversion ----------------------------------------------------------------------

void SolveurNonLineaireThermique::verifieParametres(const Champ_Par* H) const
{
  // A solver built without a block has read no law, and this stops it before the loop uses the
  // pointer.
  if (!loi) ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : pas de loi enthalpie-temperature\n", nom.c_str());
  const int s = loi->donneNbPhasesSecondaires();
  // The positions actualiseTemperature reads or writes. With two primary and two secondary phases
  // they are 5, 7, 9, 12, 13 and 14, plus the mirrors. Keep this list in step with that method,
  // which dereferences them without a test.
  std::vector<int> lus{5, 7, 9};
  if (loi->donneNbPhasesPrimaires() == 2) lus.push_back(12);
  for (int p = 13; p < 13 + s; ++p) lus.push_back(p);
  for (const Miroir& m : positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere))
    for (int p : {m.T, m.dTdH, m.H})
      if (p >= 0) lus.push_back(p);
  const int n = static_cast<int>(champsParametres.size());
  for (int p : lus) {
    // A position past the end of the list is treated like a null field.
    const Champ_Par* f = p < n ? champsParametres[static_cast<std::size_t>(p)] : nullptr;
    if (!f)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le champ parametre %d manque (%d champs donnes)\n",
                           nom.c_str(), p, n);
    // Sizes differ between processes: the first to find a misfit stops all.
    if (!f->estConstant() && f->getNbTotal() < H->getIndiceFin())
      ErreurFatale("Erreur : %s : le champ parametre %d (%s) ne couvre pas les entites de l'enthalpie %s\n",
                   nom.c_str(), p, f->donneNom(), H->donneNom());
  }
}

// Converts the enthalpy H entity by entity into the fields of Q: 5 receives the enthalpy, 7 the
// temperature and 9 its derivative, with the boundary copies following. Q is a parameter so that
// the line search can direct the results into copies; verifieParametres must have accepted the
// list first.
void SolveurNonLineaireThermique::actualiseTemperature(Champ_Par* H, Champ_Par* const* Q)
{
  const int s = loi->donneNbPhasesSecondaires();
  const bool deuxPhases = loi->donneNbPhasesPrimaires() == 2;
  const std::vector<Miroir> miroirs = positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere);
  std::vector<double> fractions(static_cast<std::size_t>(1 + s));
  for (int i = H->getIndiceDebut(); i < H->getIndiceFin(); ++i) {
    // Slot 0 exists only for a law with two primary phases; otherwise field 12 is not read and the
    // fraction is 0. Slots 1 to s come from fields 13 to 12 + s.
    fractions[0] = deuxPhases ? Q[12]->getValeur(i, 0) : 0.0;
    for (int p = 1; p <= s; ++p) fractions[static_cast<std::size_t>(p)] = Q[12 + p]->getValeur(i, 0);
    const double h = H->getValeur(i, 0);
    double T = 0.0, fraction = 0.0, dTdH = 0.0;
    loi->calculeLevierTabule(h, fractions.data(), &T, &fraction, &dTdH);
    *Q[5]->getAdresseValeur(i, 0) = h;
    *Q[7]->getAdresseValeur(i, 0) = T;
    *Q[9]->getAdresseValeur(i, 0) = dTdH;
    appliqueMiroirs(miroirs, Q, i, T, dTdH, h);
  }
  // The loop wrote owned entities only, so the overlap values are still those of the former state
  // until these updates.
  for (int p : {5, 7, 9}) Q[p]->miseAJourRecouvrement();
  for (const Miroir& m : miroirs)
    for (int p : {m.T, m.dTdH, m.H})
      if (p >= 0) Q[p]->miseAJourRecouvrement();
}

// --- The loop ----------------------------------------------------------------------

int SolveurNonLineaireThermique::Resoudre(double* temps, int nbChamps, Champ_Par** F, double A, int testConvergence,
                                          int normeResidu)
{
  if (nbChamps < 1 || !F)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : pas de champ enthalpie\n", nom.c_str());
  for (int i = 0; i < nbChamps; ++i)
    if (!F[i]) ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : champ solution %d absent\n", nom.c_str(), i);
  // Done before the copies below, which rely on Q[7] being present.
  verifieParametres(F[0]);
  arret = 0;
  // The caller's parameter list: the search hands the solver copies of it.
  std::vector<Champ_Par*> Q = champsParametres;
  const int nQ = static_cast<int>(Q.size());
  std::vector<std::unique_ptr<Champ_Par>> U0, U1, copies;
  for (int i = 0; i < nbChamps; ++i) {
    // U0 and U1 are allocated once and refilled at each iteration with the state before and after
    // the solve.
    U0.emplace_back(F[i]->Copie());
    U1.emplace_back(F[i]->Copie());
  }
  // Working copies for the search, null where Q is null so that the positions stay the same.
  std::vector<Champ_Par*> P(Q.size(), nullptr);
  for (std::size_t j = 0; j < Q.size(); ++j)
    if (Q[j]) {
      copies.emplace_back(Q[j]->Copie());
      P[j] = copies.back().get();
    }
  std::unique_ptr<Champ_Par> Tp(Q[7]->Copie());

  double tempsRecherche = 0.0;
  PasRecherche pas;
  pas.applique = [&](double a) {
    // Clears the second member for the residual evaluation that follows; the matrix is left alone.
    systeme->annuleSecondMembre();
    for (int i = 0; i < nbChamps; ++i) {
      Champ_Par& f = *F[i];
      const Champ_Par& u0 = *U0[static_cast<std::size_t>(i)];
      const Champ_Par& u1 = *U1[static_cast<std::size_t>(i)];
      // Blends the owned values, e.g. a = 0.25 between 100 and 200 gives 125. At a = 1 the new
      // state is copied as it is, without rounding and without letting a bad value in U0 spread.
      for (int n = f.getIndiceDebut(); n < f.getIndiceFin(); ++n)
        for (int c = 0; c < f.getNbComposantes(); ++c)
          *f.getAdresseValeur(n, c) =
              a == 1.0 ? u1.getValeur(n, c) : (1.0 - a) * u0.getValeur(n, c) + a * u1.getValeur(n, c);
      f.miseAJourRecouvrement();
    }
  };
  // The search converts into the copies, never into Q.
  pas.residu = [&] {
    actualiseTemperature(F[0], P.data());
    // The residual is assembled from the member list, so it must point at the copies just
    // converted; Resoudre puts Q back after the search.
    setChampsParametres(nQ, P.data());
    double t = 0.0;
    const double r = calculeResiduSecondMembre(nbChamps, F, &t);
    tempsRecherche += t;
    return r;
  };

  double totaux[2] = {0.0, 0.0}, residus[2] = {0.0, 0.0};
  int k = 0, erreur = 0;
  bool fini = false, nonFini = false;
  while (!fini) {
    ++k;
    facteurInitial = 1.0;
    afficheIteration("Iteration non lineaire", k);
    // Saved before the solve overwrites F with the new state.
    for (int i = 0; i < nbChamps; ++i) F[i]->copieValeursVers(U0[static_cast<std::size_t>(i)].get());
    for (std::size_t j = 0; j < Q.size(); ++j)
      if (Q[j]) Q[j]->copieValeursVers(P[j]);
    // Needed at every iteration, because ecartMaximal leaves differences in Tp.
    Q[7]->copieValeursVers(Tp.get());
    setChampsParametres(nQ, Q.data());
    if (k == 1) {
      // The system is created once and kept; later iterations only zero it before assembling
      // again.
      initialiseSystemeLineaire();
      systeme->setTestConvergence(testConvergence);
      systeme->setResiduPreconditionne(normeResidu);
    } else {
      systeme->annule(0);
    }
    double mesure[2] = {0.0, 0.0};
    erreur = ResoudreSysteme(mesure, nbChamps, F, A, testConvergence, normeResidu);
    if (erreur != 0) break;
    // The linear solve's starting norm serves as the residual of the previous state, and must be
    // read before the new evaluation.
    residus[0] = getNormeDuResiduInitial();
    systeme->annuleSecondMembre();
    // The temperature must follow the new enthalpy before the residual is computed, since the
    // parameter fields enter the assembly.
    actualiseTemperature(F[0], Q.data());
    setChampsParametres(nQ, Q.data());
    double t = 0.0;
    residus[1] = calculeResiduSecondMembre(nbChamps, F, &t);
    double assemblage = mesure[0] + t;
    if (modeVerbeux && estProcesseurMaitre()) std::printf("Residu[0] = %e\nResidu[1] = %e\n", residus[0], residus[1]);

    // F holds the full step at this point; the search will overwrite it with blends.
    for (int i = 0; i < nbChamps; ++i) F[i]->copieValeursVers(U1[static_cast<std::size_t>(i)].get());
    tempsRecherche = 0.0;
    const double f = sousIncrementation(residus, facteurInitial, facteur, typeSousInc, arretSurCroissance == 1, pas);
    assemblage += tempsRecherche;
    setChampsParametres(nQ, Q.data());
    // A fraction was kept: F holds the blend, but Q still holds the conversion of the full step.
    // After -2 both already agree.
    if (f != 1.0 && f != -1.0 && f != -2.0) actualiseTemperature(F[0], Q.data());
    if (f == -1.0) {
      // The full step again, converted into Q; not timed.
      for (int i = 0; i < nbChamps; ++i) {
        U1[static_cast<std::size_t>(i)]->copieValeursVers(F[i]);
        F[i]->miseAJourRecouvrement();
      }
      actualiseTemperature(F[0], Q.data());
      systeme->annuleSecondMembre();
      residus[1] = calculeResiduSecondMembre(nbChamps, F, &t);
    }

    // Compares the temperatures before and after the whole iteration, line search included; this
    // change, not the residual, decides convergence.
    const double m = ecartMaximal(Tp.get(), Q[7]);
    // A temperature that is not a number stays so: no further iteration.
    nonFini = !std::isfinite(m);
    // The comparison is strict, so an epsilonT equal to the change does not stop the loop. All
    // processes agree because m is a global value.
    fini = nonFini || k > nbIterMaxNonLineaire || epsilonT > m;
    afficheTemps(assemblage, mesure[1]);
    if (estProcesseurMaitre())
      std::printf("\n=======================================\nMax de |T(n+1)-T(n)|  = %e\n"
                  "=======================================\n",
                  m);
    totaux[0] += assemblage;
    totaux[1] += mesure[1];
  }
  // The copies in P die with this call, so the member list must not keep pointing at them.
  setChampsParametres(nQ, Q.data());
  // The order sets the priority: a failed solve, then a NaN, then the limit. Reaching k =
  // nbIterMaxNonLineaire + 1 counts as the limit even if the temperature test held on that
  // iteration.
  const Arret fin = erreur != 0 ? Arret::aucun
                    : nonFini   ? Arret::nonFini
                    : k <= nbIterMaxNonLineaire ? Arret::converge
                                                : Arret::limite;
  termine(fin, k, residus[1], totaux, temps);
  return codeFin(fin, k, erreur, "la temperature");
}

void enregistreSolveurNonLineaireThermique()
{
  // Held through the base type and built on the first call only.
  static SolveurNonLineaire* prototype = new SolveurNonLineaireThermique(exemplaire);
  (void)prototype;
}
