/*
 * Advances the particles of one mesh part under pairwise contact by iterating on Lagrange
 * multipliers. Activation reads the settings and the field names; Resoudre then finds the fields,
 * checks them, copies them into dense buffers and sequential PETSc objects, iterates, and writes
 * the results back. The checks end in a collective stop and the solve in a collective reduction,
 * so every process must enter Resoudre, even one without particles. The buffers vitesses and
 * lambdas carry the results out of the solve block, because the fields are written after the last
 * PETSc call.
 */
#include <petscmat.h>
#include <petscvec.h>

#include "solveursglobaux/ModeleContactUzawa.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// A failed PETSc call stops the job before any field is written.
void verifie(PetscErrorCode code, const char* appel, const char* modele)
{
  if (code != 0)
    ErreurFatale("Erreur : ModeleContactUzawa %s : l'appel PETSc %s a echoue (code %d)\n", modele, appel,
                 static_cast<int>(code));
}
// The text of the call goes into the message through #appel. A variable named modele must be
// visible wherever the macro is used, including inside the lambdas.
#define PETSC(appel) verifie((appel), #appel, modele)

// Sequential PETSc objects released on every way out.
struct Vecteur {
  // Null until a PETSc create or duplicate call fills it through &x.v, which is why the destructor
  // tests it. Keep one holder per handle: a copied struct would destroy the same object a second
  // time.
  Vec v = nullptr;
  ~Vecteur()
  {
    if (v) VecDestroy(&v);
  }
};
struct Matrice {
  Mat m = nullptr;
  ~Matrice()
  {
    if (m) MatDestroy(&m);
  }
};

}  // namespace

ModeleContactUzawa::ModeleContactUzawa(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleContactUzawa::~ModeleContactUzawa() = default;

void ModeleContactUzawa::Activation()
{
  ModeleDeChamps::Activation();
  // A model without a block runs on the defaults of its members.
  if (!bloc) return;
  if (bloc->existeCle("Data.Rho")) bloc->lireCleFormatee(rho, std::string("Data.Rho"));
  if (bloc->existeCle("Data.LambdaInit")) bloc->lireCleFormatee(lambdaInit, std::string("Data.LambdaInit"));
  if (bloc->existeCle("Data.Precision")) bloc->lireCleFormatee(precision, std::string("Data.Precision"));
  if (bloc->existeCle("Data.NbIteration")) bloc->lireCleFormatee(nbIterationsMax, std::string("Data.NbIteration"));
  // Ties a key to the address of the member it fills. An absent key leaves the name as it was, so
  // a new configurable field name needs one more row here and no other code to read it.
  const std::pair<const char*, std::string*> noms[] = {
      {"Data.NomPasDeTemps", &nomPasDeTemps}, {"Data.NomDiagonale", &nomDiagonale},
      {"Data.NomDistance", &nomDistance},     {"Data.NomGamma", &nomGamma},
      {"Data.NomE", &nomE},                   {"Data.NomVitesse", &nomVitesse},
      {"Data.NomLambda", &nomLambda},         {"Data.NomErreur", &nomErreur},
      {"Data.NomNbreIteration", &nomNbreIteration}};
  for (const auto& [cle, cible] : noms)
    if (bloc->existeCle(cle)) bloc->lireCleFormatee(*cible, std::string(cle));
}

void ModeleContactUzawa::Resoudre()
{
  ModeleDeChamps::Resoudre();
  const char* modele = nom.c_str();
  // PETSc reports unused options at the end, unless the user said otherwise.
  PetscBool donne = PETSC_FALSE;
  PETSC(PetscOptionsHasName(nullptr, nullptr, "-options_left", &donne));
  if (!donne) PETSC(PetscOptionsSetValue(nullptr, "-options_left", nullptr));

  Partitionnement* partition = donnePartitionnement();
  KvPartitionnement::MaillageT* maillageT = partition ? partition->donneMaillage() : nullptr;
  if (!maillageT) ErreurFatale("Erreur : ModeleContactUzawa %s : le modele n'a pas de maillage\n", modele);
  const int d = maillageT->donneDimension();
  const int N = maillageT->donneNbNoeuds();
  // Computed in 64 bits because the product is formed before the halving: N = 70000 gives about
  // 4.9e9, beyond an int, while N = 4 simply gives 6 pairs. N = 0 and N = 1 both give 0.
  const long long P = static_cast<long long>(N) * (N - 1) / 2;

  // Every field and its size checked before anything is allocated: the pair
  // data are read densely, N (d N for the directions) components per
  // particle. The sizes differ between processes: the first problem of each
  // is combined, and every process stops when one has one.
  std::string probleme;
  // Keeps the first problem and drops the later ones. The model's name is passed ahead of the
  // other arguments, so a format must start its conversions with a %s for it.
  auto refuse = [&](const char* format, auto... arguments) {
    if (!probleme.empty()) return;
    char texte[512];
    std::snprintf(texte, sizeof texte, format, modele, arguments...);
    probleme = texte;
  };
  // Records a missing field or missing values and returns null instead of stopping, so that all
  // processes still reach the collective stop below. Until then the returned pointers may be null.
  auto trouve = [&](const std::string& nomChamp, bool parametre) {
    Champ_Par* c = parametre ? donneChampParametre(nomChamp.c_str()) : donneChampLocal(nomChamp.c_str());
    if (!c || !c->getValeurs()) {
      refuse("Erreur : ModeleContactUzawa %s : le champ %s n'existe pas\n", nomChamp.c_str());
      return static_cast<Champ_Par*>(nullptr);
    }
    return c;
  };
  // The own particles are entities 1 to N and the end index is exclusive: with N = 4 the field
  // must start at 1 or before and end at 5 or later. A null field was already reported by trouve,
  // and a process without particles asks for nothing.
  auto particules = [&](Champ_Par* c, long long composantes) {
    if (c && N > 0 &&
        (c->estConstant() || c->getIndiceDebut() > 1 || c->getIndiceFin() < N + 1 ||
         c->getNbComposantes() < composantes))
      refuse("Erreur : ModeleContactUzawa %s : le champ %s doit avoir %lld composantes aux %d noeuds du maillage\n",
             c->donneNom(), composantes, N);
  };
  Champ_Par* pasDeTemps = trouve(nomPasDeTemps, true);
  Champ_Par* diagonale = trouve(nomDiagonale, true);
  Champ_Par* distance = trouve(nomDistance, true);
  Champ_Par* gamma = trouve(nomGamma, true);
  Champ_Par* direction = trouve(nomE, true);
  Champ_Par* vitesse = trouve(nomVitesse, false);
  Champ_Par* multiplicateur = trouve(nomLambda, false);
  Champ_Par* erreurChamp = trouve(nomErreur, false);
  Champ_Par* iterations = trouve(nomNbreIteration, false);
  // A lone particle has no partner, so its pair fields may have any number of components.
  const long long paires = P > 0 ? N : 0;
  particules(diagonale, 1);
  particules(distance, paires);
  particules(gamma, paires);
  particules(direction, paires * d);
  particules(vitesse, d);
  particules(multiplicateur, paires);
  // PETSc sizes and indices are ints.
  if (P * 2 * d > INT_MAX || static_cast<long long>(N) * d > INT_MAX)
    refuse("Erreur : ModeleContactUzawa %s : %d particules font trop de paires\n", N);
  // pasDeTemps may be null once a problem is recorded, hence the test before it is read. The loop
  // over the masses below tests probleme first for the same reason.
  const double dt = probleme.empty() ? pasDeTemps->getValeurIndice(0) : 0.0;
  if (probleme.empty() && N > 1 && dt == 0.0)
    refuse("Erreur : ModeleContactUzawa %s : le pas de temps %s vaut 0\n", nomPasDeTemps.c_str());
  // The diagonal divides the momenta at every iteration, so a zero is refused here with the number
  // of its particle.
  for (int i = 0; probleme.empty() && i < N; ++i)
    if (diagonale->getValeur(i + 1, 0) == 0.0)
      refuse("Erreur : ModeleContactUzawa %s : le champ %s vaut 0 a la particule %d\n", diagonale->donneNom(), i);
  // Called by every process, with or without a problem of its own. Past this point the field
  // pointers are valid everywhere.
  ErreurFataleCollective(probleme);

  double erreur = 0.0;
  int m = 0;
  // Both fit an int because larger products were refused above. With d = 3, N = 40000 makes
  // 799980000 pairs and about 4.8e9 matrix entries, so it does not get here.
  const int nd = N * d, np = static_cast<int>(P);
  std::vector<double> vitesses(static_cast<std::size_t>(nd));
  std::vector<double> lambdas(static_cast<std::size_t>(P));
  if (N > 0) {
    Vecteur delta, V, V0, Vprec, W, masses, g, gp, Lp, Lm;
    Matrice M, B, Bp;
    PETSC(VecCreateSeq(PETSC_COMM_SELF, np, &delta.v));
    PETSC(VecCreateSeq(PETSC_COMM_SELF, nd, &V.v));
    // These double buffers are handed to PETSc as PetscScalar arrays, so the code needs a PETSc
    // built with real double scalars.
    std::vector<double> gammas(static_cast<std::size_t>(P));
    std::vector<double> e(static_cast<std::size_t>(P) * d);
    std::vector<double> lp(static_cast<std::size_t>(P)), lm(static_cast<std::size_t>(P), 0.0);
    // Pair number, advanced with j. For N = 3 the pairs (0,1), (0,2), (1,2) get 0, 1, 2. The loops
    // that build B and write the multipliers must run in this same order.
    long long k = 0;
    for (int i = 0; i < N; ++i)
      for (int j = i + 1; j < N; ++j, ++k) {
        const PetscInt ik = static_cast<PetscInt>(k);
        const double dk = distance->getValeur(i + 1, j);
        PETSC(VecSetValues(delta.v, 1, &ik, &dk, INSERT_VALUES));
        gammas[k] = gamma->getValeur(i + 1, j);
        // The field holds d components per partner, the buffer d per pair. With d = 3, component 1
        // of pair (0,2), k = 1, is read from column 7 of entity 1 and stored in e[4].
        for (int c = 0; c < d; ++c) e[k * d + c] = direction->getValeur(i + 1, d * j + c);
        // The multiplier read back starts the iteration unless it is far
        // from the reference (bounds strict).
        const double brut = multiplicateur->getValeur(i + 1, j);
        lambdas[k] = brut;
        const double a = std::fabs(brut);
        // With lambdaInit = 0.01 a magnitude between 1e-5 and 1 is kept with its sign. A
        // multiplier of 0, as on a first run, or of 5 is replaced by 0.01.
        lp[k] = (a < 0.001 * lambdaInit || a > 100.0 * lambdaInit) ? lambdaInit : brut;
      }
    PETSC(VecAssemblyBegin(delta.v));
    PETSC(VecAssemblyEnd(delta.v));

    std::vector<PetscInt> indices(static_cast<std::size_t>(nd));
    std::vector<double> diag(static_cast<std::size_t>(nd));
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < d; ++c) {
        // Identity numbering, reused to fill the masses and M and to read the velocities back
        // after the loop.
        indices[i * d + c] = i * d + c;
        vitesses[i * d + c] = vitesse->getValeur(i + 1, c);
        // One mass per particle, repeated for its d components so that it can divide W entry by
        // entry.
        diag[i * d + c] = diagonale->getValeur(i + 1, 0);
      }
    if (nd > 0) PETSC(VecSetValues(V.v, nd, indices.data(), vitesses.data(), INSERT_VALUES));
    PETSC(VecAssemblyBegin(V.v));
    PETSC(VecAssemblyEnd(V.v));
    PETSC(VecDuplicate(V.v, &masses.v));
    if (nd > 0) PETSC(VecSetValues(masses.v, nd, indices.data(), diag.data(), INSERT_VALUES));
    PETSC(VecAssemblyBegin(masses.v));
    PETSC(VecAssemblyEnd(masses.v));

    PETSC(VecDuplicate(delta.v, &Lp.v));
    PETSC(VecDuplicate(delta.v, &Lm.v));
    PETSC(VecDuplicate(delta.v, &g.v));
    PETSC(VecDuplicate(delta.v, &gp.v));
    std::vector<PetscInt> paireIndices(static_cast<std::size_t>(P));
    for (long long q = 0; q < P; ++q) paireIndices[q] = static_cast<PetscInt>(q);
    if (np > 0) {
      PETSC(VecSetValues(Lp.v, np, paireIndices.data(), lp.data(), INSERT_VALUES));
      PETSC(VecSetValues(Lm.v, np, paireIndices.data(), lm.data(), INSERT_VALUES));
    }
    for (Vec x : {Lp.v, Lm.v}) {
      PETSC(VecAssemblyBegin(x));
      PETSC(VecAssemblyEnd(x));
    }

    PETSC(MatCreateSeqAIJ(PETSC_COMM_SELF, nd, nd, 1, nullptr, &M.m));
    for (int r = 0; r < nd; ++r) PETSC(MatSetValues(M.m, 1, &indices[r], 1, &indices[r], &diag[r], INSERT_VALUES));
    PETSC(MatAssemblyBegin(M.m, MAT_FINAL_ASSEMBLY));
    PETSC(MatAssemblyEnd(M.m, MAT_FINAL_ASSEMBLY));
    // Exactly 2 d entries are reserved per row, d for each particle of the pair, which is what the
    // loop below inserts.
    PETSC(MatCreateSeqAIJ(PETSC_COMM_SELF, np, nd, 2 * d, nullptr, &B.m));
    PETSC(MatCreateSeqAIJ(PETSC_COMM_SELF, np, nd, 2 * d, nullptr, &Bp.m));
    std::vector<PetscInt> colonnes(static_cast<std::size_t>(2 * d));
    std::vector<double> ligne(static_cast<std::size_t>(2 * d)), opposee(ligne);
    k = 0;
    for (int i = 0; i < N; ++i)
      for (int j = i + 1; j < N; ++j, ++k) {
        const PetscInt ik = static_cast<PetscInt>(k);
        for (int c = 0; c < d; ++c) {
          // With d = 2, pair (0,2) fills columns 0, 1, 4, 5 with -ex, -ey, ex, ey, so that the row
          // times V is e . (v_2 - v_0).
          colonnes[c] = i * d + c;
          colonnes[d + c] = j * d + c;
          ligne[c] = -e[k * d + c];
          ligne[d + c] = e[k * d + c];
        }
        for (int c = 0; c < 2 * d; ++c) opposee[c] = -ligne[c];
        PETSC(MatSetValues(B.m, 1, &ik, 2 * d, colonnes.data(), ligne.data(), INSERT_VALUES));
        PETSC(MatSetValues(Bp.m, 1, &ik, 2 * d, colonnes.data(), opposee.data(), INSERT_VALUES));
      }
    for (Mat x : {B.m, Bp.m}) {
      PETSC(MatAssemblyBegin(x, MAT_FINAL_ASSEMBLY));
      PETSC(MatAssemblyEnd(x, MAT_FINAL_ASSEMBLY));
    }

    // W = M V0 + B^T L+ + B'^T L-.
    PETSC(VecDuplicate(V.v, &V0.v));
    // V is overwritten at every iteration, whereas the momentum must be rebuilt from the
    // velocities at the start of the step; V0 keeps them.
    PETSC(VecCopy(V.v, V0.v));
    PETSC(VecDuplicate(V.v, &Vprec.v));
    PETSC(VecDuplicate(V.v, &W.v));
    // Rebuilds W from scratch with the current multipliers, so nothing accumulates from one
    // iteration to the next. The two transposed products add into W in place and must follow the
    // MatMult that resets it.
    auto quantiteDeMouvement = [&] {
      PETSC(MatMult(M.m, V0.v, W.v));
      PETSC(MatMultTransposeAdd(B.m, Lp.v, W.v, W.v));
      PETSC(MatMultTransposeAdd(Bp.m, Lm.v, W.v, W.v));
    };
    quantiteDeMouvement();

    if (estProcesseurMaitre())
      std::printf("=========================================================\n Gestion Contact \n \n");
    // Starts above any usual precision so that the loop is entered. A lone particle has V = V0 up
    // to rounding and leaves after one iteration.
    erreur = 1.0;
    while (m < nbIterationsMax && erreur > precision) {
      // One pass in 1D with unit masses, velocities 1 and 0, e = 1, delta = 0.05, dt = 0.1, rho =
      // 1 and L+ = 0.01: V becomes (0.99, 0.01), g = 0.05 - 0.098 = -0.048, and L+ rises to 0.058.
      // Repeated, L+ tends to 0.25, where the velocities are 0.75 and 0.25 and the gap is 0.
      PETSC(VecCopy(V.v, Vprec.v));
      PETSC(VecPointwiseDivide(V.v, W.v, masses.v));
      // g = delta + dt B V, g' = -delta + dt B' V.
      PETSC(MatMult(B.m, V.v, g.v));
      // VecAYPX computes y = x + a y, which scales B V by dt and adds delta in one call. VecAXPBY
      // below does the same with delta negated.
      PETSC(VecAYPX(g.v, dt, delta.v));
      PETSC(MatMult(Bp.m, V.v, gp.v));
      PETSC(VecAXPBY(gp.v, -1.0, dt, delta.v));
      PETSC(VecAXPY(Lp.v, -rho, g.v));
      PETSC(VecAXPY(Lm.v, -rho, gp.v));
      if (np > 0) {
        PetscScalar* plus = nullptr;
        PetscScalar* moins = nullptr;
        PETSC(VecGetArray(Lp.v, &plus));
        PETSC(VecGetArray(Lm.v, &moins));
        for (long long q = 0; q < P; ++q) {
          // The projection has to come after both updates and before W is rebuilt. A negative
          // gamma skips it, so the pair can pull as well as push.
          if (gammas[q] >= 0.0) {
            if (plus[q] < 0.0) plus[q] = 0.0;
            moins[q] = 0.0;
          }
          // Net multiplier of the pair, taken while the PETSc arrays are open; it replaces the
          // value read from the field.
          lambdas[q] = plus[q] - moins[q];
        }
        PETSC(VecRestoreArray(Lm.v, &moins));
        PETSC(VecRestoreArray(Lp.v, &plus));
      }
      // Vprec becomes the old velocities minus the new ones, and its 2-norm over all components is
      // the stopping measure.
      PETSC(VecAXPY(Vprec.v, -1.0, V.v));
      PetscReal norme = 0.0;
      PETSC(VecNorm(Vprec.v, NORM_2, &norme));
      erreur = norme;
      if (estProcesseurMaitre()) std::cout << m << " --> erreur = " << erreur << std::endl;
      quantiteDeMouvement();
      ++m;
    }
    if (nd > 0) PETSC(VecGetValues(V.v, nd, indices.data(), vitesses.data()));
  }
  // The iteration count ran out before the tolerance: the results are
  // written as they stand, and the master says so once. Each process
  // iterates on its own particles, so the error and the count are its own:
  // their largest over the processes decide (every process is here). An
  // error that is no longer a number (the iterates grew without bound: the
  // loop ends there) counts as infinite.
  double pire[2] = {std::isnan(erreur) ? HUGE_VAL : erreur, static_cast<double>(m)};
  if (communicateurProcessus() != MPI_COMM_NULL)
    MPI_Allreduce(MPI_IN_PLACE, pire, 2, MPI_DOUBLE, MPI_MAX, communicateurProcessus());
  if (pire[0] > precision && estProcesseurMaitre())
    std::printf("Attention : ModeleContactUzawa : pas de convergence apres %d iterations (erreur %g, precision %g)\n",
                static_cast<int>(pire[1]), pire[0], static_cast<double>(precision));

  // Written only once every PETSc call has succeeded.
  *erreurChamp->getAdresseValeur(0, 0) = erreur;
  *iterations->getAdresseValeur(0, 0) = static_cast<double>(m);
  long long k = 0;
  for (int i = 0; i < N; ++i) {
    for (int c = 0; c < d; ++c) *vitesse->getAdresseValeur(i + 1, c) = vitesses[i * d + c];
    // The division turns the impulse of the step into a mean force: 0.25 over dt = 0.1 is written
    // as 2.5. Columns j <= i are left untouched. Without pairs the loop is empty, which is why a
    // zero dt was accepted for N <= 1.
    for (int j = i + 1; j < N; ++j, ++k) *multiplicateur->getAdresseValeur(i + 1, j) = lambdas[k] / dt;
  }
  // Ghost copies follow the own values (collective: every process is here).
  for (Champ_Par* c : {vitesse, multiplicateur, erreurChamp, iterations})
    if (!c->estConstant()) c->miseAJourRecouvrement();
}

// Called for the effect of the constructor: the pointer is not kept here, and another call would
// build another object.
void enregistreModeleContactUzawa() { new ModeleContactUzawa(exemplaire); }
