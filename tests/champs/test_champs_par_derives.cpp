// Derived quantities of the parallel vector and tensor fields on distributed
// two- and three-dimensional meshes: element gradient and EpsilonBarre of
// linear nodal fields, nodal norm, unit vectors, the tensor operations
// (norm, trace, packing, expansion, principal values, division by the
// trace), copies, component counts, the reverse combination of a nodal
// tensor, the element forms and the messages of the operations a class does
// not provide. Analytic values hold to 1e-12 at every process count.
#include <petscsys.h>

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/ChampsPar.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

constexpr double tolerance = 1e-12;
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Enregistre
{
  Enregistre() { enregistreExemplaires(); }
};

struct Partie
{
  CasMaillage cas;
  std::unique_ptr<Partitionnement> partitionnement;
  std::vector<int> noeudsGlobaux;       // own node k -> global node
  std::vector<int> recouvrementGlobaux; // ghost position -> global node
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  Partitionnement* p() const { return partitionnement.get(); }
};

// A square of triangles cut in slices and in a chequer pattern, and a box of
// tetrahedra dealt round the processes.
std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  std::vector<int> damier(carre.nbLignes());
  for (int e = 0; e < carre.nbLignes(); ++e) damier[e] = (e / 3) % P;
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"carre en damier", carre, damier},
          {"cube en tourniquet", cube, tourniquet}};
}

// Node topology, face neighbours, boundary faces appended and the ghosts'
// coordinates: everything the element loops read.
std::unique_ptr<Partie> partie(const CasMaillage& c)
{
  auto r = std::make_unique<Partie>();
  r->cas = c;
  PartieEssai p = partieDe(c.global, c.procs, rangEssai());
  r->noeudsGlobaux = p.noeudsGlobaux;
  r->recouvrementGlobaux = p.recouvrementGlobaux;
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);
  return r;
}

std::unique_ptr<Champ_Par> vide(Partitionnement* p, const char* type, const char* nom, int c = 0)
{
  std::unique_ptr<Champ_Par> f(creeChamp_ParVide(p, type, nom, c, 0));
  EXPECT_NE(f, nullptr) << type;
  return f;
}

std::string ou(const CasMaillage& c, const std::string& quoi)
{
  return c.nom + " rang " + std::to_string(rangEssai()) + " : " + quoi;
}

// The own blocks from `debut`, then every block after them, must be as
// `attendu` says (NaN expected: NaN found).
void verifieBloc(const Champ_Par& f, int i, const std::vector<double>& attendu, const std::string& quoi)
{
  for (std::size_t j = 0; j < attendu.size(); ++j) {
    const double x = f.getValeur(i, static_cast<int>(j));
    if (std::isnan(attendu[j])) {
      ASSERT_TRUE(std::isnan(x)) << quoi << " bloc " << i << " composante " << j;
    } else {
      ASSERT_NEAR(x, attendu[j], tolerance) << quoi << " bloc " << i << " composante " << j;
    }
  }
}

void verifieZeroApres(const Champ_Par& f, int debut, const std::string& quoi)
{
  for (int i = debut; i < f.getNbTotal(); ++i)
    for (int j = 0; j < f.getNbComposantes(); ++j)
      ASSERT_EQ(f.getValeur(i, j), 0.0) << quoi << " bloc " << i << " composante " << j;
}

} // namespace

// A linear nodal vector v = A x has the gradient A, row by row, on every true
// element; appended faces and external blocks stay 0. A target given by the
// caller is filled in place.
TEST(ChampsParDerives, GradientDUnChampLineaire)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    const std::vector<double> A =
        d == 2 ? std::vector<double>{1.5, -2.0, 0.25, 3.0}
               : std::vector<double>{1.0, 2.0, 3.0, -1.0, 0.5, 4.0, 2.0, -3.0, 0.75};
    auto v = vide(p->p(), "P1_Vecteur_Par", "Vitesse");
    for (int k = 1; k < v->getIndiceFin(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      for (int r = 0; r < d; ++r) {
        double s = 0.5 * r; // a constant part has no gradient
        for (int a = 0; a < d; ++a) s += A[r * d + a] * x[a];
        *v->getAdresseValeur(k, r) = s;
      }
    }
    std::unique_ptr<Champ_Par> g(v->grad());
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->getType(), "P0_Tenseur_Par");
    EXPECT_STREQ(g->donneNom(), "Gradient");
    ASSERT_EQ(g->getNbComposantes(), d * d);
    for (int i = 0; i < m.nbElementsLocaux(); ++i) verifieBloc(*g, i, A, ou(c, "Gradient"));
    verifieZeroApres(*g, m.nbElementsLocaux(), ou(c, "Gradient, faces et externes"));

    // A caller's target of d components receives row 0 only.
    auto cible = vide(p->p(), "P0_Vecteur_Par", "Ligne");
    cible->initialise(-7.0);
    EXPECT_EQ(v->grad(cible.get()), cible.get());
    for (int i = 0; i < m.nbElementsLocaux(); ++i)
      verifieBloc(*cible, i, std::vector<double>(A.begin(), A.begin() + d), ou(c, "cible donnee"));
    for (int i = m.nbElementsLocaux(); i < cible->getNbTotal(); ++i)
      ASSERT_EQ(cible->getValeur(i, 0), -7.0) << ou(c, "cible donnee, au-dela des elements");
  }
}

// EpsilonBarre is the Frobenius norm of the symmetric gradient: sqrt(0.5) for
// a simple shear, 0 for a rigid rotation (plus a translation).
TEST(ChampsParDerives, EpsilonBarreCisaillementEtRotation)
{
  Enregistre e;
  struct Cas
  {
    const char* nom;
    std::function<std::vector<double>(const double*, int)> v;
    double attendu;
  };
  const Cas table[] = {
      {"cisaillement (y, 0, 0)",
       [](const double* x, int d) {
         std::vector<double> r(d, 0.0);
         r[0] = x[1];
         return r;
       },
       std::sqrt(0.5)},
      {"rotation rigide",
       [](const double* x, int d) {
         if (d == 2) return std::vector<double>{1.0 - 2.0 * x[1], 3.0 + 2.0 * x[0]};
         // omega x x with omega = (0.5, -1, 2)
         return std::vector<double>{-1.0 * x[2] - 2.0 * x[1], 2.0 * x[0] - 0.5 * x[2], 0.5 * x[1] + 1.0 * x[0]};
       },
       0.0},
  };
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    for (const Cas& k : table) {
      auto v = vide(p->p(), "P1_Vecteur_Par", "V");
      for (int n = 1; n < v->getIndiceFin(); ++n) {
        const std::vector<double> w = k.v(m.donneCoordonneesNoeud(n), d);
        for (int r = 0; r < d; ++r) *v->getAdresseValeur(n, r) = w[r];
      }
      std::unique_ptr<Champ_Par> eps(v->EpsilonBarre());
      ASSERT_NE(eps, nullptr);
      EXPECT_STREQ(eps->getType(), "P0_Scalaire_Par");
      EXPECT_STREQ(eps->donneNom(), "EpsilonBarre");
      for (int i = 0; i < m.nbElementsLocaux(); ++i)
        ASSERT_NEAR(eps->getValeur(i, 0), k.attendu, tolerance) << ou(c, k.nom) << " element " << i;
      verifieZeroApres(*eps, m.nbElementsLocaux(), ou(c, std::string(k.nom) + ", faces et externes"));
    }
  }
}

// Nodal norm without factor: (3, 4) gives 5 on every own node, the last one
// included; the ghosts of the result stay 0. A source and a target given.
TEST(ChampsParDerives, NormeNodale)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    auto v = vide(p->p(), "P1_Vecteur_Par", "V");
    v->initialise(0.0);
    for (int k = 1; k < v->getNbTotal(); ++k) {
      *v->getAdresseValeur(k, 0) = 3.0;
      *v->getAdresseValeur(k, 1) = 4.0;
      if (d == 3) *v->getAdresseValeur(k, 2) = k < v->getIndiceFin() ? 12.0 * (k % 2) : 0.0;
    }
    std::unique_ptr<Champ_Par> n(v->norme(nullptr, nullptr));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->getType(), "P1_Scalaire_Par");
    EXPECT_STREQ(n->donneNom(), "Norme");
    for (int k = 1; k < n->getIndiceFin(); ++k)
      ASSERT_NEAR(n->getValeur(k, 0), d == 3 && k % 2 ? 13.0 : 5.0, tolerance) << ou(c, "noeud") << " " << k;
    EXPECT_EQ(n->getValeur(0, 0), 0.0);
    verifieZeroApres(*n, n->getIndiceFin(), ou(c, "fantomes de la norme"));

    // Another source, into a target of the caller's.
    auto s = vide(p->p(), "P1_Vecteur_Par", "S", 2);
    for (int k = 1; k < s->getIndiceFin(); ++k) *s->getAdresseValeur(k, 1) = -2.0 * k;
    EXPECT_EQ(v->norme(s.get(), n.get()), n.get());
    for (int k = 1; k < n->getIndiceFin(); ++k) ASSERT_NEAR(n->getValeur(k, 0), 2.0 * k, tolerance) << k;
  }
}

// Unit vectors of an element vector, appended faces included, external
// blocks untouched; a zero vector stays, a NaN norm spreads.
TEST(ChampsParDerives, NormalisationDesVecteursParElement)
{
  Enregistre e;
  const std::vector<std::vector<double>> cas = {{0, 3, 4}, {0, 0, 0}, {-2, 0, 0}, {NaN, 1, 1}};
  const std::vector<std::vector<double>> attendus = {{0, 0.6, 0.8}, {0, 0, 0}, {-1, 0, 0}, {NaN, NaN, NaN}};
  auto p = partie(casMaillages()[0]);
  auto v = vide(p->p(), "P0_Vecteur_Par", "V", 3);
  for (int i = 0; i < v->getNbTotal(); ++i)
    for (int j = 0; j < 3; ++j) *v->getAdresseValeur(i, j) = cas[i % cas.size()][j];
  EXPECT_EQ(v->normalise(), 0);
  for (int i = 0; i < v->getIndiceFin(); ++i) verifieBloc(*v, i, attendus[i % cas.size()], "normalise");
  for (int i = v->getIndiceFin(); i < v->getNbTotal(); ++i) verifieBloc(*v, i, cas[i % cas.size()], "externe");
}

namespace {

// One tensor case: the block and what each operation gives.
struct CasTenseur
{
  const char* nom;
  std::vector<double> bloc;
  double trace;
  double norme;
  std::vector<double> sym;        // packed upper triangle
  std::vector<double> valeurs;    // expected eigenvalues (empty: checked by residual only)
};

std::vector<CasTenseur> casTenseurs(int d)
{
  if (d == 3)
    return {{"diag(1, 2, 3)", {1, 0, 0, 0, 2, 0, 0, 0, 3}, 6, std::sqrt(7.0), {1, 0, 0, 2, 0, 3}, {1, 2, 3}},
            {"lignes 1..9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 15, std::sqrt(0.5 * 285), {1, 2, 3, 5, 6, 9}, {}},
            {"trace nulle", {1, 2, 0, 0, -1, 0, 0, 0, 0}, 0, std::sqrt(3.0), {1, 2, 0, -1, 0, 0}, {}},
            {"trace NaN", {NaN, 0, 0, 0, 1, 0, 0, 0, 1}, NaN, NaN, {NaN, 0, 0, 1, 0, 1}, {}}};
  return {{"(2 1)(1 2)", {2, 1, 1, 2}, 4, std::sqrt(5.0), {2, 1, 2}, {1, 3}},
          {"(1 2)(3 4)", {1, 2, 3, 4}, 5, std::sqrt(15.0), {1, 2, 4}, {}},
          {"trace nulle", {1, 5, 0, -1}, 0, std::sqrt(13.5), {1, 5, -1}, {}},
          {"trace NaN", {NaN, 0, 0, 1}, NaN, NaN, {NaN, 0, 1}, {}}};
}

} // namespace

// Norm, trace, packing and division by the trace of an element tensor, on
// every own block (appended faces included); the largest norm of this
// process.
TEST(ChampsParDerives, OperationsDuTenseurParElement)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    const auto cas = casTenseurs(d);
    auto t = vide(p->p(), "P0_Tenseur_Par", "T");
    const int M = t->getIndiceFin();
    auto casDe = [&](int i) -> const CasTenseur& { return cas[i % cas.size()]; };
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < d * d; ++j) *t->getAdresseValeur(i, j) = casDe(i).bloc[j];

    std::unique_ptr<Champ_Par> tr(t->trace(nullptr)), n(t->norme(nullptr, nullptr)), s(t->setTenseurSymetrique(nullptr));
    EXPECT_STREQ(tr->getType(), "P0_Scalaire_Par");
    EXPECT_STREQ(tr->donneNom(), "Trace");
    EXPECT_STREQ(n->getType(), "P0_Scalaire_Par");
    EXPECT_STREQ(n->donneNom(), "Norme");
    EXPECT_STREQ(s->getType(), "P0_Tenseur_Sym_Par");
    EXPECT_STREQ(s->donneNom(), "TensSym");
    for (int i = 0; i < M; ++i) {
      verifieBloc(*tr, i, {casDe(i).trace}, ou(c, std::string("Trace ") + casDe(i).nom));
      verifieBloc(*n, i, {casDe(i).norme}, ou(c, std::string("Norme ") + casDe(i).nom));
      verifieBloc(*s, i, casDe(i).sym, ou(c, std::string("TensSym ") + casDe(i).nom));
    }
    for (Champ_Par* f : {tr.get(), n.get(), s.get()}) verifieZeroApres(*f, M, ou(c, "externes"));

    // The largest norm over this process's own blocks (NaN is never larger).
    double plusGrande = 0.0;
    for (int i = 0; i < M; ++i)
      if (casDe(i).norme > plusGrande) plusGrande = casDe(i).norme;
    EXPECT_NEAR(t->normeMax(t.get()), plusGrande, tolerance) << ou(c, "normeMax");

    EXPECT_EQ(t->normalise(), 0);
    for (int i = 0; i < M; ++i) {
      std::vector<double> attendu = casDe(i).bloc;
      const double x = casDe(i).trace;
      if (x != 0.0)
        for (double& a : attendu) a = std::isnan(x) ? NaN : a / x;
      verifieBloc(*t, i, attendu, ou(c, std::string("normalise ") + casDe(i).nom));
    }
  }
}

// Principal values (ascending) and unit directions of the tensor made of the
// block's lower triangle, on the true elements only.
TEST(ChampsParDerives, DirectionsPrincipales)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    const int nl = m.nbElementsLocaux();
    auto cas = casTenseurs(d);
    cas.pop_back(); // NaN: below
    auto t = vide(p->p(), "P0_Tenseur_Par", "T");
    auto casDe = [&](int i) -> const CasTenseur& { return cas[i % cas.size()]; };
    for (int i = 0; i < t->getIndiceFin(); ++i)
      for (int j = 0; j < d * d; ++j) *t->getAdresseValeur(i, j) = casDe(i).bloc[j];
    auto V = vide(p->p(), "P0_Tenseur_Par", "VecPrinc");
    auto D = vide(p->p(), "P0_Vecteur_Par", "DirPrinc");
    EXPECT_EQ(t->calculDirectionPrincipal(V.get(), D.get()), 0);
    for (int i = 0; i < nl; ++i) {
      const CasTenseur& k = casDe(i);
      const std::string quoi = ou(c, k.nom) + " element " + std::to_string(i);
      const double* w = D->donneValeurs(i);
      const double* v = V->donneValeurs(i);
      for (int a = 0; a + 1 < d; ++a) EXPECT_LE(w[a], w[a + 1]) << quoi;
      for (std::size_t a = 0; a < k.valeurs.size(); ++a) EXPECT_NEAR(w[a], k.valeurs[a], tolerance) << quoi;
      // S v_a = w_a v_a, |v_a| = 1, with S(r, s) = block(max, min).
      for (int a = 0; a < d; ++a) {
        double n2 = 0.0;
        for (int r = 0; r < d; ++r) {
          double sv = 0.0;
          for (int s = 0; s < d; ++s) sv += k.bloc[std::max(r, s) * d + std::min(r, s)] * v[a * d + s];
          EXPECT_NEAR(sv, w[a] * v[a * d + r], 10 * tolerance) << quoi << " vecteur " << a;
          n2 += v[a * d + r] * v[a * d + r];
        }
        EXPECT_NEAR(n2, 1.0, tolerance) << quoi;
      }
      // Known directions, up to sign: the axes for a diagonal tensor,
      // (1, -1) and (1, 1) over sqrt(2) for (2 1)(1 2).
      if (k.valeurs.size() && d == 3) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(std::fabs(v[a * 3 + a]), 1.0, tolerance) << quoi;
      }
      if (k.valeurs.size() && d == 2) {
        EXPECT_NEAR(v[0] * v[1], -0.5, tolerance) << quoi;
        EXPECT_NEAR(v[2] * v[3], 0.5, tolerance) << quoi;
      }
    }
    verifieZeroApres(*V, nl, ou(c, "VecPrinc hors des elements"));
    verifieZeroApres(*D, nl, ou(c, "DirPrinc hors des elements"));
  }
}

// Without both targets, or with targets that do not fit: one "Erreur :"
// line, 1, nothing written. A block LAPACK cannot handle gets NaN.
TEST(ChampsParDerives, DirectionsPrincipalesRefusEtNaN)
{
  Enregistre e;
  auto p = partie(casMaillages()[2]);
  const int nl = p->maillage().nbElementsLocaux();
  auto t = vide(p->p(), "P0_Tenseur_Par", "T");
  t->initialise(1.0);
  auto V = vide(p->p(), "P0_Tenseur_Par", "V");
  auto D = vide(p->p(), "P0_Vecteur_Par", "D");
  auto D2 = vide(p->p(), "P0_Vecteur_Par", "D2", 2);
  auto N = vide(p->p(), "P1_Vecteur_Par", "N");
  struct Cas
  {
    const char* nom;
    Champ_Par* v;
    Champ_Par* d;
  };
  for (const Cas& k : {Cas{"sans vecteurs", nullptr, D.get()}, Cas{"sans valeurs", V.get(), nullptr},
                       Cas{"sans rien", nullptr, nullptr}, Cas{"valeurs a 2 composantes", V.get(), D2.get()},
                       Cas{"valeurs par noeud", V.get(), N.get()}}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(t->calculDirectionPrincipal(k.v, k.d), 1) << k.nom;
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie.rfind("Erreur : calculDirectionPrincipal du champ T : ", 0), 0u) << k.nom << sortie;
    EXPECT_EQ(std::count(sortie.begin(), sortie.end(), '\n'), 1) << k.nom << sortie;
  }
  verifieZeroApres(*V, 0, "rien d'ecrit");
  verifieZeroApres(*D, 0, "rien d'ecrit");

  // A block holding NaN: LAPACK does not converge on it; that element's
  // blocks become NaN, with one warning line for the call.
  if (nl > 0) {
    *t->getAdresseValeur(0, 0) = NaN;
    if (nl > 2) *t->getAdresseValeur(2, 4) = NaN;
    testing::internal::CaptureStdout();
    EXPECT_EQ(t->calculDirectionPrincipal(V.get(), D.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Attention : calculDirectionPrincipal du champ T : DSYEV ne converge pas sur " +
                  std::to_string(nl > 2 ? 2 : 1) + " elements, valeurs NaN\n");
    for (int i = 0; i < nl; ++i) {
      const bool rate = i == 0 || i == 2;
      verifieBloc(*D, i, rate ? std::vector<double>(3, NaN) : std::vector<double>{0, 0, 3}, "valeurs");
      if (rate) verifieBloc(*V, i, std::vector<double>(9, NaN), "vecteurs");
    }
  }
}

// Symmetric tensors: expansion (true elements only; Prolonge fills the
// faces), trace, norm and division by the trace, per element and per node.
TEST(ChampsParDerives, TenseursSymetriques)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    const int nl = m.nbElementsLocaux();
    struct Cas
    {
      std::vector<double> bloc, plein;
      double trace, norme;
    };
    const std::vector<Cas> cas =
        d == 3 ? std::vector<Cas>{{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 2, 4, 5, 3, 5, 6}, 11, std::sqrt(45.5)},
                                  {{1, 2, 3, -1, 5, 0}, {1, 2, 3, 2, -1, 5, 3, 5, 0}, 0, std::sqrt(20.0)},
                                  {{1, 0, 0, NaN, 0, 1}, {1, 0, 0, 0, NaN, 0, 0, 0, 1}, NaN, NaN}}
               : std::vector<Cas>{{{1, 2, 3}, {1, 2, 2, 3}, 4, std::sqrt(7.0)},
                                  {{2, 1, -2}, {2, 1, 1, -2}, 0, std::sqrt(4.5)},
                                  {{NaN, 0, 1}, {NaN, 0, 0, 1}, NaN, NaN}};
    const int ns = d * (d + 1) / 2;

    for (const char* type : {"P0_Tenseur_Sym_Par", "P1_Tenseur_Sym_Par"}) {
      auto s = vide(p->p(), type, "S", 4);
      ASSERT_EQ(s->getNbComposantes(), ns);
      const int i0 = s->getIndiceDebut(), M = s->getIndiceFin();
      for (int i = 0; i < s->getNbTotal(); ++i)
        for (int j = 0; j < ns; ++j) *s->getAdresseValeur(i, j) = cas[i % cas.size()].bloc[j] + (i < M ? 0 : 100);
      const std::string quoi = ou(c, type);

      std::unique_ptr<Champ_Par> tr(s->trace(nullptr));
      EXPECT_STREQ(tr->getType(), s->getSupport() == SupportP1 ? "P1_Scalaire_Par" : "P0_Scalaire_Par");
      EXPECT_STREQ(tr->donneNom(), "Trace");
      for (int i = i0; i < M; ++i) verifieBloc(*tr, i, {cas[i % cas.size()].trace}, quoi + " Trace");
      verifieZeroApres(*tr, M, quoi + " Trace hors des entites propres");

      if (s->getSupport() == SupportP0) {
        std::unique_ptr<Champ_Par> n(s->norme(nullptr, nullptr));
        EXPECT_STREQ(n->donneNom(), "Norme");
        for (int i = 0; i < M; ++i) verifieBloc(*n, i, {cas[i % cas.size()].norme}, quoi + " Norme");

        std::unique_ptr<Champ_Par> plein(s->setTenseurNonSymetrique(nullptr));
        EXPECT_STREQ(plein->getType(), "P0_Tenseur_Par");
        EXPECT_STREQ(plein->donneNom(), "TensNonSym");
        ASSERT_EQ(plein->getNbComposantes(), d * d);
        for (int i = 0; i < nl; ++i) verifieBloc(*plein, i, cas[i % cas.size()].plein, quoi + " TensNonSym");
        verifieZeroApres(*plein, nl, quoi + " TensNonSym faces et externes");
        plein->Prolonge();
        for (int i = nl; i < M; ++i)
          verifieBloc(*plein, i, cas[m.donneVoisin(i, m.donneNbSommets() - 1) % cas.size()].plein,
                      quoi + " TensNonSym prolonge");
      } else {
        testing::internal::CaptureStdout();
        EXPECT_EQ(s->norme(nullptr, nullptr), nullptr);
        EXPECT_EQ(s->setTenseurNonSymetrique(nullptr), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pas implemente dans VChamp\nPas implemente dans VChamp\n");
      }

      EXPECT_EQ(s->normalise(), 0);
      for (int i = i0; i < M; ++i) {
        std::vector<double> attendu = cas[i % cas.size()].bloc;
        const double x = cas[i % cas.size()].trace;
        if (x != 0.0)
          for (double& a : attendu) a = std::isnan(x) ? NaN : a / x;
        verifieBloc(*s, i, attendu, quoi + " normalise");
      }
      for (int i = M; i < s->getNbTotal(); ++i) {
        std::vector<double> attendu = cas[i % cas.size()].bloc;
        for (double& a : attendu) a += 100;
        verifieBloc(*s, i, attendu, quoi + " copies intactes");
      }
    }
  }
}

// Copies of every vector and tensor class: same class, name and component
// count, equal own values; the ghost and external blocks of the copy are 0.
TEST(ChampsParDerives, CopieDesClasses)
{
  Enregistre e;
  struct Cas
  {
    const char* type;
    int demande;
    int composantes; // in three dimensions
  };
  const Cas table[] = {{"P0C_Vecteur_Par", 0, 3},     {"P0_Vecteur_Par", 0, 3},      {"P1_Vecteur_Par", 2, 2},
                       {"P0C_Tenseur_Par", 0, 9},     {"P0_Tenseur_Par", 6, 6},      {"P1_Tenseur_Par", 4, 4},
                       {"P0C_Tenseur_Sym_Par", 4, 4}, {"P0_Tenseur_Sym_Par", 4, 6},  {"P1_Tenseur_Sym_Par", 0, 6}};
  auto p = partie(casMaillages()[2]);
  for (const Cas& k : table) {
    auto f = vide(p->p(), k.type, "Source", k.demande);
    ASSERT_EQ(f->getNbComposantes(), k.composantes) << k.type;
    for (int i = f->getIndiceDebut(); i < f->getNbTotal(); ++i)
      for (int j = 0; j < k.composantes; ++j) *f->getAdresseValeur(i, j) = 1000.0 * rangEssai() + 10.0 * i + j + 1;
    testing::internal::CaptureStderr();
    std::unique_ptr<Champ_Par> copie(f->Copie());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k.type;
    ASSERT_NE(copie, nullptr);
    EXPECT_STREQ(copie->getType(), k.type);
    EXPECT_STREQ(copie->donneNom(), "Source");
    EXPECT_EQ(copie->getPartitionnement(), p->p());
    ASSERT_EQ(copie->getNbComposantes(), k.composantes) << k.type;
    ASSERT_EQ(copie->getNbTotal(), f->getNbTotal()) << k.type;
    for (int i = f->getIndiceDebut(); i < f->getIndiceFin(); ++i)
      for (int j = 0; j < k.composantes; ++j) ASSERT_EQ(copie->getValeur(i, j), f->getValeur(i, j)) << k.type << " " << i;
    verifieZeroApres(*copie, f->getIndiceFin(), std::string(k.type) + " copie");
  }
}

// The component count comes from the second word of "Data": vectors and
// full tensors keep a non-zero count (at most d, d x d: more is refused, see
// tests/cas/refus), symmetric tensors per element or node always have
// d(d + 1) / 2, the constant symmetric tensor keeps it.
TEST(ChampsParDerives, ComposantesLuesDansData)
{
  Enregistre e;
  DossierTemporaire dossier;
  const std::string fichier = dossier / "champs.kwd";
  struct Cas
  {
    const char* type;
    const char* data;
    int attendu; // in three dimensions
  };
  const Cas table[] = {{"P1_Vecteur_Par", "0 2", 2},       {"P1_Vecteur_Par", "0 0", 3},
                       {"P0_Vecteur_Par", "0 1", 1},       {"P0C_Vecteur_Par", "1 0", 3},
                       {"P0_Tenseur_Par", "0 6", 6},       {"P1_Tenseur_Par", "0 4", 4},
                       {"P1_Tenseur_Par", "0 0", 9},       {"P0C_Tenseur_Par", "1 2", 2},
                       {"P0_Tenseur_Sym_Par", "0 4", 6},   {"P1_Tenseur_Sym_Par", "0 9", 6},
                       {"P0C_Tenseur_Sym_Par", "1 4", 4},  {"P0C_Tenseur_Sym_Par", "1 0", 6}};
  {
    std::ofstream f(fichier);
    for (std::size_t i = 0; i < std::size(table); ++i)
      f << "{ C" << i << "= { Type= " << table[i].type << " } { Data= " << table[i].data << " } }\n";
  }
  ManagerDeFichier donnees(fichier);
  auto p = partie(casMaillages()[2]);
  for (std::size_t i = 0; i < std::size(table); ++i) {
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(("C" + std::to_string(i)).c_str()));
    std::unique_ptr<Champ_Par> f(creeChamp_ParSeul(*bloc));
    ASSERT_NE(f, nullptr) << table[i].type;
    f->setPartitionnement(p->p());
    f->dimensionne();
    EXPECT_EQ(f->getNbComposantes(), table[i].attendu) << table[i].type << " Data= " << table[i].data;
  }
}

// Ghost contributions of a nodal tensor summed onto their owners, then
// spread back: every copy holds the number of processes touching the node.
TEST(ChampsParDerives, CombinaisonInverseDuTenseurNodal)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    std::vector<std::set<int>> touches(c.global.nbNoeuds + 1);
    const MaillageGenere& g = c.global;
    for (int el = 0; el < g.nbLignes() - g.nbFaces; ++el)
      for (int v = 0; v < g.nbSommets; ++v) touches[g.lignes[el * g.nbSommets + v]].insert(c.procs[el]);
    for (int demande : {0, 4}) {
      auto t = vide(p->p(), "P1_Tenseur_Par", "T", demande);
      const int nc = t->getNbComposantes();
      for (int k = 1; k < t->getNbTotal(); ++k)
        for (int j = 0; j < nc; ++j) *t->getAdresseValeur(k, j) = j + 1.0;
      t->combineRecouvrement(nuv::Ajoute<double>());
      t->miseAJourRecouvrement();
      for (int k = 1; k < t->getNbTotal(); ++k) {
        const int gl = k < t->getIndiceFin() ? p->noeudsGlobaux[k] : p->recouvrementGlobaux[k - t->getIndiceFin()];
        for (int j = 0; j < nc; ++j)
          ASSERT_EQ(t->getValeur(k, j), (j + 1.0) * touches[gl].size()) << ou(c, "noeud") << " " << k << " " << j;
      }
    }
  }
}

// Extended extraction: each class makes its own set when none is given;
// where the element-value registry holds no set of that shape (five nodes
// in three dimensions) it returns none and writes nothing.
TEST(ChampsParDerives, ExtractionEtendue)
{
  Enregistre e;
  const char* types[] = {"P0_Vecteur_Par",  "P0_Tenseur_Par",  "P0_Tenseur_Sym_Par",
                         "P0C_Vecteur_Par", "P0C_Tenseur_Par", "P0C_Tenseur_Sym_Par"};
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension(), s = m.donneNbSommets(), r = rangEssai();
    for (const char* type : types) {
      auto f = vide(p->p(), type, "F");
      const int nc = f->getNbComposantes();
      for (int i = 0; i < f->getIndiceFin(); ++i)
        for (int j = 0; j < nc; ++j) *f->getAdresseValeur(i, j) = 1000.0 * r + 10.0 * i + j + 1;
      f->miseAJourRecouvrement();
      const std::vector<double> avant(f->getValeurs(), f->getValeurs() + f->getNbTotal() * nc);
      // Only the element tensor asks the extended sets, which hold 9 values
      // at five positions; the other shapes exist in two dimensions only.
      const bool possible = d == 2 || std::string(type) == "P0_Tenseur_Par";
      for (int i = 0; i < m.nbElementsLocaux(); ++i) {
        if (!possible) {
          testing::internal::CaptureStdout();
          EXPECT_EQ(f->extraitSimplexChampEtendu(i, nullptr), nullptr) << type;
          const std::string sortie = testing::internal::GetCapturedStdout();
          EXPECT_NE(sortie.find("Attention : extraitSimplexChampEtendu"), std::string::npos) << sortie;
          break;
        }
        std::unique_ptr<SimplexChampDefaut> v(f->extraitSimplexChampEtendu(i, nullptr));
        ASSERT_NE(v, nullptr) << ou(c, type);
        for (int k = 0; k <= s; ++k) {
          int bloc = i;
          if (k > 0 && !f->estConstant()) bloc = m.donneVoisin(i, k - 1);
          for (int j = 0; j < nc; ++j)
            ASSERT_EQ(v->getValeursNoeud(k)[j], bloc < 0 ? 0.0 : f->getValeur(bloc, j))
                << ou(c, type) << " element " << i << " position " << k;
        }
      }
      for (std::size_t x = 0; x < avant.size(); ++x) ASSERT_EQ(f->getValeurs()[x], avant[x]) << type;
    }
  }
}

// add_SimplexChamp of the element and constant vector and tensor classes:
// the warning line, then component j of the entity's block added to
// component j of every node, j below both counts.
TEST(ChampsParDerives, AjoutAuJeuDeValeurs)
{
  Enregistre e;
  auto p = partie(casMaillages()[0]);
  const int s = p->maillage().donneNbSommets();
  for (const char* type : {"P0_Vecteur_Par", "P0C_Vecteur_Par", "P0_Tenseur_Par", "P0C_Tenseur_Par",
                           "P0_Tenseur_Sym_Par", "P0C_Tenseur_Sym_Par"}) {
    auto f = vide(p->p(), type, "F");
    const int nc = f->getNbComposantes();
    for (int i = 0; i < f->getIndiceFin(); ++i)
      for (int j = 0; j < nc; ++j) *f->getAdresseValeur(i, j) = 10.0 * i + j + 1;
    if (f->getIndiceFin() == 0) continue;
    const int i = f->getIndiceFin() - 1;
    for (int compte : {1, 3, 9}) {
      std::unique_ptr<SimplexChampDefaut> v(creeSimplexChamp(1, 3, s));
      for (int k = 0; k < s; ++k)
        for (int j = 0; j < 3; ++j) v->getValeursNoeud(k)[j] = 0.5;
      testing::internal::CaptureStdout();
      EXPECT_EQ(f->add_SimplexChamp(i, compte, v.get()), v.get());
      EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("add_SimplexChamp dans ") + type + " à verifier\n");
      for (int k = 0; k < s; ++k)
        for (int j = 0; j < 3; ++j)
          ASSERT_EQ(v->getValeursNoeud(k)[j], 0.5 + (j < std::min(compte, nc) ? f->getValeur(i, j) : 0.0))
              << type << " compte " << compte << " noeud " << k << " " << j;
    }
  }
}

// The lines of the operations a class does not provide, and what they give.
TEST(ChampsParDerives, MessagesDesOperationsAbsentes)
{
  Enregistre e;
  auto p = partie(casMaillages()[0]);
  Partitionnement* pp = p->p();
  const std::string base = "Pas implemente dans VChamp\n";
  struct Cas
  {
    const char* type;
    const char* operation;
    std::string attendu;
  };
  const Cas table[] = {
      {"P1_Tenseur_Par", "grad", "grad P1_Tenseur_Par pas implemente\n"},
      {"P1_Tenseur_Par", "div", "div P1_Tenseur_Par pas implemente\n"},
      {"P1_Tenseur_Par", "rot", "rot P1_Tenseur_Par pas implemente\n"},
      {"P1_Tenseur_Par", "EpsilonBarre", "EpsilonBarre P1_Tenseur_Par pas implemente\n"},
      {"P1_Tenseur_Par", "add", "add_SimplexChamp P1_Tenseur_Par pas implemente\n"},
      {"P1_Tenseur_Par", "trace", base},
      {"P1_Tenseur_Par", "normalise", base},
      {"P1_Tenseur_Sym_Par", "grad", "grad P1_Tenseur_Sym_Par pas implemente\n"},
      {"P1_Tenseur_Sym_Par", "div", ""},
      {"P1_Tenseur_Sym_Par", "rot", ""},
      {"P1_Tenseur_Sym_Par", "EpsilonBarre", "EpsilonBarre P1_Tenseur_Sym_Par pas implemente\n"},
      {"P1_Tenseur_Sym_Par", "add", "Pas implemente\n"},
      {"P1_Vecteur_Par", "add", "Pas implemente\n"},
      {"P1_Vecteur_Par", "trace", base},
      {"P1_Vecteur_Par", "normalise", base},
      {"P1_Vecteur_Par", "div", ""},
      {"P0_Vecteur_Par", "grad", ""},
      {"P0_Vecteur_Par", "EpsilonBarre", base},
      {"P0_Vecteur_Par", "norme", base},
      {"P0_Vecteur_Par", "calculDirectionPrincipal", base},
      {"P0C_Vecteur_Par", "normalise", base},
      {"P0C_Vecteur_Par", "Prolonge", "Prolonge n'est pas implemente !\n"},
      {"P0_Tenseur_Par", "EpsilonBarre", base},
      {"P0_Tenseur_Par", "setTenseurNonSymetrique", base},
      {"P0_Tenseur_Par", "grad", ""},
      {"P0C_Tenseur_Par", "trace", base},
      {"P0C_Tenseur_Par", "normeMax", base},
      {"P0C_Tenseur_Par", "combineRecouvrement", base},
      {"P0_Tenseur_Sym_Par", "setTenseurSymetrique", base},
      {"P0_Tenseur_Sym_Par", "calculDirectionPrincipal", base},
      {"P0_Tenseur_Sym_Par", "normeMax", base},
      {"P0C_Tenseur_Sym_Par", "norme", base},
      {"P0C_Tenseur_Sym_Par", "trace", base},
      {"P1_Tenseur_Sym_Par", "Prolonge", "Prolonge n'est pas implemente !\n"},
  };
  for (const Cas& k : table) {
    auto f = vide(pp, k.type, "F");
    const std::string op = k.operation;
    testing::internal::CaptureStdout();
    bool rien = true;
    if (op == "grad") rien = f->grad() == nullptr;
    else if (op == "div") rien = f->div() == nullptr;
    else if (op == "rot") rien = f->rot() == nullptr;
    else if (op == "EpsilonBarre") rien = f->EpsilonBarre() == nullptr;
    else if (op == "add") rien = f->add_SimplexChamp(1, 1, nullptr) == nullptr;
    else if (op == "trace") rien = f->trace(nullptr) == nullptr;
    else if (op == "norme") rien = f->norme(nullptr, nullptr) == nullptr;
    else if (op == "normalise") rien = f->normalise() == 0;
    else if (op == "normeMax") rien = f->normeMax(f.get()) == 0.0;
    else if (op == "setTenseurSymetrique") rien = f->setTenseurSymetrique(nullptr) == nullptr;
    else if (op == "setTenseurNonSymetrique") rien = f->setTenseurNonSymetrique(nullptr) == nullptr;
    else if (op == "calculDirectionPrincipal") rien = f->calculDirectionPrincipal(nullptr, nullptr) == 0;
    else if (op == "Prolonge") rien = f->Prolonge() == 0;
    else if (op == "combineRecouvrement") f->combineRecouvrement(nuv::Ajoute<double>());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.attendu) << k.type << " " << op;
    EXPECT_TRUE(rien) << k.type << " " << op;
  }
}

// The constant vector and tensor: the single block whatever the entity, and
// form 4 (component 0 given, the others 0).
TEST(ChampsParDerives, ConstantesVecteurEtTenseur)
{
  Enregistre e;
  auto p = partie(casMaillages()[2]);
  P0C_Vecteur_Par v(p->p(), 2.5, "K", 0);
  ASSERT_EQ(v.getNbComposantes(), 3);
  verifieBloc(v, 0, {2.5, 0, 0}, "forme 4");
  *v.getAdresseValeur(3, 1) = -4.0;
  EXPECT_EQ(v.getValeur(7, 1), -4.0);
  P0C_Tenseur_Par t(p->p(), 1.25, "T", 0);
  ASSERT_EQ(t.getNbComposantes(), 9);
  for (int j = 0; j < 9; ++j) *t.getAdresseValeur(0, j) = j == 0 ? 1.25 : 10.0 + j;
  for (int i : {0, 5, 1000}) EXPECT_EQ(t.getValeur(i, 4), 14.0); // yy
}
