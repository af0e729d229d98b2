// The element functionals of an explicit solid-mechanics step on single
// elements: the hardening laws against their derivatives, the radial return
// ending on the yield surface, its elastic and degenerate steps, and the
// Hooke, averaging, thermal, conduction, force and hardening-update
// functionals against closed forms and the identities of linear shape
// functions.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsExplicites.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;
using nuv::SsfContraintesExpliciteEVP;

namespace {

std::vector<double> sommets(int d)
{
  if (d == 2) return {0.1, 0.2, 1.3, 0.4, 0.5, 1.7};
  return {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3};
}

Ensemble scalaire(double x) { return creeRempli(0, 1, 1, {x}); }
Ensemble vecteur(const std::vector<double>& v) { return creeRempli(0, static_cast<int>(v.size()), 1, v); }
// A node field of n components on the d + 1 vertices.
Ensemble auxNoeuds(int d, int n, const std::vector<double>& v) { return creeRempli(1, n, d + 1, v); }

std::vector<double> identite(int d, double a)
{
  std::vector<double> r(d * d, 0.0);
  for (int i = 0; i < d; ++i) r[i * d + i] = a;
  return r;
}

// One call of the explicit return on a d-dimensional element: the seven
// solution sets, value by value.
struct Retour {
  std::vector<double> sigma, epsP, vitesseP;
  double p, epsBarre, vitesseBarre, sigma0;
};

Retour retour(SimplexSolveurFonctionnel& f, int d, const std::vector<double>& eps, const std::vector<double>& vitesse,
              const std::vector<double>& epsP, double init, double vitesseInit, const std::vector<double>& loi,
              const std::vector<double>& H, double dt, double beta)
{
  auto s = element(d, d + 1, sommets(d));
  const int dd = d * d;
  Ensemble e = vecteur(eps), v = vecteur(vitesse), ep = vecteur(epsP), rien = scalaire(0), i4 = scalaire(init),
           i5 = scalaire(vitesseInit), l = vecteur(loi), h = vecteur(H), pas = scalaire(dt), b = scalaire(beta);
  Ensemble o0 = cree(0, dd, 1), o1 = cree(0, 1, 1), o2 = cree(0, dd, 1), o3 = cree(0, dd, 1), o4 = cree(0, 1, 1),
           o5 = cree(0, 1, 1), o6 = cree(0, 1, 1);
  calcule(f, *s,
          {e.get(), v.get(), ep.get(), rien.get(), i4.get(), i5.get(), l.get(), h.get(), pas.get(), rien.get(), b.get()},
          {o0.get(), o1.get(), o2.get(), o3.get(), o4.get(), o5.get(), o6.get()});
  return {valeursDe(*o0, dd), valeursDe(*o2, dd), valeursDe(*o3, dd), o1->getValeursNoeud(0)[0],
          o4->getValeursNoeud(0)[0], o5->getValeursNoeud(0)[0], o6->getValeursNoeud(0)[0]};
}

// sqrt(1.5 s : s) of the stress plus its pressure: the deviator the return
// scales.
double equivalent(const std::vector<double>& sigma, double p, int d)
{
  double somme = 0.0;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      const double s = sigma[i * d + j] + (i == j ? p : 0.0);
      somme += s * s;
    }
  return std::sqrt(1.5 * somme);
}

void attendsProches(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance,
                    const char* quoi)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << quoi;
  for (std::size_t k = 0; k < attendu.size(); ++k) EXPECT_NEAR(obtenu[k], attendu[k], tolerance) << quoi << " " << k;
}

TEST(FonctionnelsExplicites, PlacesDansLeCatalogue)
{
  std::vector<std::string> listes;
  std::istringstream flux(listingEnregistrement);
  const std::string tete = "SimplexSolveurFonctionnel : ";
  for (std::string ligne; std::getline(flux, ligne);)
    if (ligne.rfind(tete, 0) == 0) listes.push_back(ligne.substr(tete.size()));
  const std::vector<std::string> attendu = {"SsfLaPlaceSLR",
                                            "SsfContraintesElasticiteBis",
                                            "SsfContraintesExpliciteEVP",
                                            "SsfMoyennageEpsilonSpherique",
                                            "SsfConductionThermiqueExplicite",
                                            "SsfCalculEffortsInternes",
                                            "SsfAjoutEpsilonThermique",
                                            "SsfAutoEchauffementPlastique",
                                            "SsfUpdateThermiqueParamEcrouissage",
                                            "SsfRemaillageHessien"};
  std::size_t debut = 0;
  while (debut < listes.size() && listes[debut] != attendu[0]) ++debut;
  ASSERT_LE(debut + attendu.size(), listes.size());
  EXPECT_EQ(std::vector<std::string>(listes.begin() + debut, listes.begin() + debut + attendu.size()), attendu);
  for (std::size_t k = 1; k + 1 < attendu.size(); ++k) {
    auto f = fonctionnel("{ Type= " + attendu[k] + " }");
    ASSERT_TRUE(f) << attendu[k];
    EXPECT_EQ(f->donneNomClasse(), attendu[k]);
  }
}

// The four hardening codes: values in closed form, derivatives against
// central differences.
TEST(FonctionnelsExplicites, LoisEcrouissage)
{
  struct Cas {
    std::vector<double> H;
    double attendu; // sigma0 at (0.2, 0.5)
  };
  const double e = 0.2, v = 0.5;
  const std::vector<Cas> cas = {
    {{0, 100, 50, 4}, 100 + 50 * e + 4 * v},
    {{1, 50, 0.2, 0.1, 0.01}, 50 * std::pow(e + 0.01, 0.2) * std::pow(v, 0.1)},
    {{4, 50, 0.2, 0.05, 0.01, 1e-3}, 50 * std::pow(e + 0.01, 0.2) * (1 + 0.05 * std::log((v + 1e-3) / 1e-3))},
    {{2, 50, 0.2, 0.1, 0.01}, 0.0},
    {{3, 50, 0.2, 0.1, 0.01, 1}, 0.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("code " + std::to_string(c.H[0]));
    const double* H = c.H.data();
    EXPECT_NEAR(SsfContraintesExpliciteEVP::calculeSigma0(e, v, H), c.attendu, 1e-12);
    const double h = 1e-6;
    const double de = (SsfContraintesExpliciteEVP::calculeSigma0(e + h, v, H) -
                       SsfContraintesExpliciteEVP::calculeSigma0(e - h, v, H)) / (2 * h);
    const double dv = (SsfContraintesExpliciteEVP::calculeSigma0(e, v + h, H) -
                       SsfContraintesExpliciteEVP::calculeSigma0(e, v - h, H)) / (2 * h);
    EXPECT_NEAR(SsfContraintesExpliciteEVP::deriveeSigma0Deformation(e, v, H), de, 1e-6);
    EXPECT_NEAR(SsfContraintesExpliciteEVP::deriveeSigma0Vitesse(e, v, H), dv, 1e-6);
  }
}

// Elastic steps: the trial stress, the pressure, and the rate floored at
// 1e-15 whatever it was; the damping term on top.
TEST(FonctionnelsExplicites, RetourElastique)
{
  auto f = fonctionnel("{ Type= SsfContraintesExpliciteEVP }");
  ASSERT_TRUE(f);
  // Code 2: E = 2.6, nu = 0.3 give mu = 1, lambda = 1.5.
  const std::vector<double> loi = {2, 2.6, 0.3}, H = {0, 100, 0, 0};
  for (const int d : {2, 3}) {
    SCOPED_TRACE("dimension " + std::to_string(d));
    const std::vector<double> eps = identite(d, 0.01), zero(d * d, 0.0);
    const double t = 0.01 * d;
    Retour r = retour(*f, d, eps, zero, zero, 0.4, 0.7, loi, H, 0.1, 0.0);
    attendsProches(r.sigma, identite(d, 2 * 0.01 + 1.5 * t), 1e-14, "stress");
    EXPECT_NEAR(r.p, -(1.5 + 2.0 / 3) * t, 1e-14);
    attendsProches(r.epsP, zero, 0, "plastic strain");
    attendsProches(r.vitesseP, zero, 0, "plastic rate");
    EXPECT_EQ(r.epsBarre, 0.4);
    EXPECT_EQ(r.vitesseBarre, 1e-15);
    EXPECT_EQ(r.sigma0, 100);
    // A deviatoric rate adds 2 mu beta dt rate.
    std::vector<double> vitesse(d * d, 0.0);
    vitesse[1] = vitesse[d] = 3;
    Retour amorti = retour(*f, d, eps, vitesse, zero, 0.4, 0.7, loi, H, 0.1, 0.5);
    std::vector<double> attendu = identite(d, 2 * 0.01 + 1.5 * t);
    attendu[1] = attendu[d] = 2 * 1 * 0.5 * 0.1 * 3;
    attendsProches(amorti.sigma, attendu, 1e-14, "damped stress");
  }
}

// Plastic steps end on the yield surface: the scaled deviator's equivalent
// is the flow stress at the end state, for every hardening code.
TEST(FonctionnelsExplicites, RetourPlastique)
{
  struct Cas {
    int d;
    std::vector<double> H;
  };
  const std::vector<Cas> cas = {
    {3, {0, 10, 0, 0}},           {2, {0, 10, 0, 0}},         {3, {0, 10, 200, 0.5}},
    {3, {1, 50, 0.2, 0.1, 0.01}}, {2, {1, 50, 0.2, 0.1, 0.01}}, {3, {4, 5, 0.2, 0.05, 0.01, 1e-3}},
    {3, {2, 50, 0.2, 0.1, 0.01}},
  };
  const double mu = 1000, lambda = 2000, dt = 0.01;
  for (const Cas& c : cas) {
    SCOPED_TRACE("dimension " + std::to_string(c.d) + ", code " + std::to_string(c.H[0]));
    auto f = fonctionnel("{ Type= SsfContraintesExpliciteEVP }");
    ASSERT_TRUE(f);
    const int d = c.d;
    std::vector<double> eps(d * d, 0.0), epsP(d * d, 0.0);
    eps[0] = 0.01;
    eps[d + 1] = -0.005;
    eps[1] = eps[d] = 0.002;
    epsP[0] = 0.001;
    const Retour r = retour(*f, d, eps, std::vector<double>(d * d, 0.0), epsP, 0.05, 0.1, {1, mu, lambda}, c.H, dt, 0);
    const double seq = equivalent(r.sigma, r.p, d);
    EXPECT_NEAR(seq, r.sigma0, 1e-7 * (1 + seq));
    EXPECT_NEAR(r.sigma0, SsfContraintesExpliciteEVP::calculeSigma0(r.epsBarre, r.vitesseBarre, c.H.data()), 1e-12);
    // The multiplier is sqrt(1.5) times the equivalent increment, the rate
    // its share of the step (floored at 1e-15).
    const double increment = r.epsBarre - 0.05;
    EXPECT_GT(increment, 0.0);
    EXPECT_NEAR(r.vitesseBarre, std::max(increment / dt, 1e-15), 1e-12);
    double norme = 0.0;
    for (int k = 0; k < d * d; ++k) {
      EXPECT_NEAR(r.vitesseP[k], (r.epsP[k] - epsP[k]) / dt, 1e-12);
      norme += (r.epsP[k] - epsP[k]) * (r.epsP[k] - epsP[k]);
    }
    EXPECT_NEAR(std::sqrt(2.0 / 3 * norme), increment, 1e-12);
    if (c.H[0] == 0 && c.H[2] == 0) {
      // Perfect plasticity: dl = phi / (sqrt(6) mu), phi from the trial
      // stress 2 mu (eps - epsP) + lambda tr(eps) I.
      double t = 0;
      for (int i = 0; i < d; ++i) t += eps[i * d + i];
      std::vector<double> essai(d * d);
      for (int k = 0; k < d * d; ++k) essai[k] = 2 * mu * (eps[k] - epsP[k]) + (k % (d + 1) == 0 ? lambda * t : 0.0);
      const double phi = equivalent(essai, r.p, d) - 10;
      EXPECT_NEAR(increment * std::sqrt(1.5), phi / (std::sqrt(6.0) * mu), 1e-12);
    }
    if (c.H[0] == 2) {
      EXPECT_NEAR(seq, 0.0, 1e-9);
    }
  }
}

// A plastic trial within 1e-15 of the surface takes no Newton step: the
// start state is kept and its rate is not floored.
TEST(FonctionnelsExplicites, RetourSansPasDeNewton)
{
  auto f = fonctionnel("{ Type= SsfContraintesExpliciteEVP }");
  ASSERT_TRUE(f);
  // mu = 1: s = diag(2^-9, -2^-10, -2^-10) exactly, sigma_eq = 1.5 2^-9.
  const double a = std::ldexp(1.0, -10);
  const std::vector<double> eps = {a, 0, 0, 0, -a / 2, 0, 0, 0, -a / 2}, zero(9, 0.0);
  const double seq = 1.5 * std::ldexp(1.0, -9);
  const std::vector<double> H = {0, seq - 1e-16, 0, 0};
  const Retour r = retour(*f, 3, eps, zero, zero, 0.3, 0.0, {1, 1, 2}, H, 0.1, 0);
  attendsProches(r.epsP, zero, 0, "plastic strain");
  EXPECT_EQ(r.epsBarre, 0.3);
  EXPECT_EQ(r.vitesseBarre, 0.0);
  EXPECT_EQ(r.sigma0, seq - 1e-16);
}

// A zero tangent (no shear modulus, no hardening slope) is reported once
// and ends the return with the multiplier reached (0): no division by it,
// no NaN, no non-convergence report.
TEST(FonctionnelsExplicites, TangenteNulle)
{
  auto f = fonctionnel("{ Type= SsfContraintesExpliciteEVP }");
  ASSERT_TRUE(f);
  const std::vector<double> eps = identite(3, 0.01), epsP = identite(3, 0.001);
  Retour r;
  const std::string sortie = sortieDe([&] {
    r = retour(*f, 3, eps, std::vector<double>(9, 0.0), epsP, 0.3, 0.2, {1, 0, 1}, {0, -1, 0, 0}, 0.1, 0);
  });
  EXPECT_EQ(sortie, "Attention, tangentes nulles dans la résolution de prandtl-reuss!! \n");
  attendsProches(r.epsP, epsP, 0, "plastic strain");
  attendsProches(r.vitesseP, std::vector<double>(9, 0.0), 0, "plastic rate");
  EXPECT_EQ(r.epsBarre, 0.3);
  EXPECT_EQ(r.vitesseBarre, 0.2);
  EXPECT_EQ(r.sigma0, -1);
  attendsProches(r.sigma, identite(3, 0.03), 1e-15, "stress");
}

// Each element's own elastic law gives its Lame coefficients: a law of
// another code is refused even after elements of known codes (the stresses
// would otherwise depend on which element a process met last).
TEST(FonctionnelsExplicites, LoiElastiqueParElement)
{
  auto f = fonctionnel("{ Type= SsfContraintesExpliciteEVP }");
  ASSERT_TRUE(f);
  const std::vector<double> eps = identite(2, 0.01), zero(4, 0.0), H = {0, 100, 0, 0};
  // E = 2.6, nu = 0.3: mu = 1, lambda = 1.5; then mu = 2, lambda = 0.
  const Retour premier = retour(*f, 2, eps, zero, zero, 0, 0, {2, 2.6, 0.3}, H, 0.1, 0);
  attendsProches(premier.sigma, identite(2, 2 * 0.01 + 1.5 * 0.02), 1e-15, "first stress");
  const Retour second = retour(*f, 2, eps, zero, zero, 0, 0, {1, 2, 0}, H, 0.1, 0);
  attendsProches(second.sigma, identite(2, 4 * 0.01), 1e-15, "second stress");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      retour(*f, 2, eps, zero, zero, 0, 0, {7, 0, 0}, H, 0.1, 0);
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfContraintesExpliciteEVP : loi elastique de code 7 inconnu");
}

// Hooke stress after the explicit strain update, the spherical averaging,
// the thermal strain and the plastic heating.
TEST(FonctionnelsExplicites, HookeMoyenneThermique)
{
  auto hooke = fonctionnel("{ Type= SsfContraintesElasticiteBis }");
  auto moyenne = fonctionnel("{ Type= SsfMoyennageEpsilonSpherique }");
  auto thermique = fonctionnel("{ Type= SsfAjoutEpsilonThermique }");
  auto chauffe = fonctionnel("{ Type= SsfAutoEchauffementPlastique }");
  ASSERT_TRUE(hooke && moyenne && thermique && chauffe);
  for (const int d : {2, 3}) {
    SCOPED_TRACE("dimension " + std::to_string(d));
    auto s = element(d, d + 1, sommets(d));
    std::vector<double> e(d * d, 0.0), taux(d * d, 0.0);
    e[0] = 0.01;
    e[1] = e[d] = 0.02;
    taux[0] = 0.5;
    // mu = 1, lambda = 1.5 (code 1); a factor 0 leaves the strain.
    for (const double facteur : {0.0, 0.1}) {
      Ensemble eps = vecteur(e), loi = vecteur({1, 1, 1.5}), vitesse = vecteur(taux), a = scalaire(facteur),
               b = scalaire(2), sigma = cree(0, d * d, 1);
      calcule(*hooke, *s, {eps.get(), loi.get(), vitesse.get(), a.get(), b.get()}, {sigma.get()});
      std::vector<double> attendueEps = e;
      attendueEps[0] += 2 * facteur * 0.5;
      attendsProches(valeursDe(*eps, d * d), attendueEps, 1e-15, "strain in place");
      std::vector<double> attendu(d * d, 0.0);
      for (int k = 0; k < d * d; ++k) attendu[k] = 2 * attendueEps[k];
      for (int i = 0; i < d; ++i) attendu[i * d + i] += 1.5 * attendueEps[0];
      attendsProches(valeursDe(*sigma, d * d), attendu, 1e-15, "Hooke stress");
    }
    // J = 1 + tr(eps) at every node: nothing to correct; otherwise a third
    // of the mean excess, whatever d.
    for (const double excedent : {0.0, 0.09}) {
      std::vector<double> J(d + 1, 1.01);
      J[0] += excedent * (d + 1);
      Ensemble eps = vecteur(e), noeuds = auxNoeuds(d, 1, J), corrige = cree(0, d * d, 1), r = cree(0, 1, 1);
      calcule(*moyenne, *s, {eps.get(), noeuds.get()}, {corrige.get(), r.get()});
      EXPECT_NEAR(r->getValeursNoeud(0)[0], excedent / 3, 1e-15);
      std::vector<double> attendu = e;
      for (int i = 0; i < d; ++i) attendu[i * d + i] += excedent / 3;
      attendsProches(valeursDe(*corrige, d * d), attendu, 1e-15, "averaged strain");
    }
    // The mean over the d + 1 nodes; the off-diagonal entries are left.
    std::vector<double> T;
    for (int m = 0; m <= d; ++m) T.push_back(10.0 * (m + 1));
    const double Tm = 5.0 * (d + 2);
    for (const double Tref : {Tm, 4.0}) {
      Ensemble eps = vecteur(e), alpha = scalaire(0.1), temperature = auxNoeuds(d, 1, T), ref = scalaire(Tref),
               sortie = creeRempli(0, d * d, 1, std::vector<double>(d * d, 77.0));
      calcule(*thermique, *s, {eps.get(), alpha.get(), temperature.get(), ref.get()}, {sortie.get()});
      std::vector<double> attendu(d * d, 77.0);
      for (int i = 0; i < d; ++i) attendu[i * d + i] = e[i * d + i] - 0.1 * (Tm - Tref);
      attendsProches(valeursDe(*sortie, d * d), attendu, 1e-13, "thermal strain");
    }
    Ensemble a = scalaire(2), b = scalaire(3), c = scalaire(5), w = scalaire(7), q = cree(1, 1, d + 1);
    calcule(*chauffe, *s, {a.get(), b.get(), c.get(), w.get()}, {q.get()});
    attendsProches(valeursDe(*q, d + 1), std::vector<double>(d + 1, 210.0 / (d + 1)), 1e-13, "heating");
  }
}

// Conduction and internal forces through the gradients of the linear shape
// functions: they sum to 0 over the nodes, and sum_i x_i grad N_i = I, so
// the moments of the results give back grad T and the stress.
TEST(FonctionnelsExplicites, ConductionEtEffortsInternes)
{
  auto conduction = fonctionnel("{ Type= SsfConductionThermiqueExplicite }");
  auto efforts = fonctionnel("{ Type= SsfCalculEffortsInternes }");
  ASSERT_TRUE(conduction && efforts);
  for (const int d : {2, 3}) {
    SCOPED_TRACE("dimension " + std::to_string(d));
    const std::vector<double> x = sommets(d);
    auto s = element(d, d + 1, x);
    Ensemble coordonnees = auxNoeuds(d, d, x);
    const std::vector<double> gradT = {2, -3, 0.5};
    // T = grad T . x + 4 at the nodes; a uniform T (no gradient) too.
    for (const double pente : {0.0, 1.0}) {
      std::vector<double> T;
      for (int m = 0; m <= d; ++m) {
        double t = 4;
        for (int j = 0; j < d; ++j) t += pente * gradT[j] * x[m * d + j];
        T.push_back(t);
      }
      // Code 0: k = 3; code 1: linear from 1 at 0 to 3 at 4, the mean of
      // the node values.
      double k1 = 0;
      for (double t : T) k1 += (1 + (t - 0) / 4 * 2) / (d + 1);
      for (const auto& [loi, k] : std::vector<std::pair<std::vector<double>, double>>{
             {{0, 0, 3}, 3.0}, {{1, 0, 0, 0, 0, 1, 0, 3, 4}, k1}}) {
        Ensemble w = scalaire(0.5), temperature = auxNoeuds(d, 1, T), l = vecteur(loi), q = cree(1, 1, d + 1);
        calcule(*conduction, *s, {coordonnees.get(), w.get(), temperature.get(), l.get()}, {q.get()});
        const std::vector<double> flux = valeursDe(*q, d + 1);
        double somme = 0;
        std::vector<double> moment(d, 0.0);
        for (int i = 0; i <= d; ++i) {
          somme += flux[i];
          for (int j = 0; j < d; ++j) moment[j] += x[i * d + j] * flux[i];
          if (pente == 0.0) {
            EXPECT_NEAR(flux[i], 0.0, 1e-13) << "uniform T, node " << i;
          }
        }
        EXPECT_NEAR(somme, 0.0, 1e-12);
        for (int j = 0; j < d; ++j) EXPECT_NEAR(moment[j], -0.5 * k * pente * gradT[j], 1e-12) << j;
      }
    }
    // A uniform stress: no resultant, and sum_i x_i[a] f_i[j] = -w sigma(j, a).
    std::vector<double> sigma(d * d);
    for (int k = 0; k < d * d; ++k) sigma[k] = 1.0 + k * (k % 2 ? -0.5 : 0.75);
    Ensemble w = scalaire(2), contrainte = vecteur(sigma), f = cree(1, d, d + 1);
    calcule(*efforts, *s, {coordonnees.get(), w.get(), contrainte.get()}, {f.get()});
    for (int j = 0; j < d; ++j) {
      double resultante = 0;
      for (int i = 0; i <= d; ++i) resultante += f->getValeursNoeud(i)[j];
      EXPECT_NEAR(resultante, 0.0, 1e-12) << "direction " << j;
      for (int a = 0; a < d; ++a) {
        double moment = 0;
        for (int i = 0; i <= d; ++i) moment += x[i * d + a] * f->getValeursNoeud(i)[j];
        EXPECT_NEAR(moment, -2 * sigma[j * d + a], 1e-12) << j << ", " << a;
      }
    }
  }
}

// The hardening law at the element's mean temperature: code 2 gives a code
// 1 law, code 4 a scaled code 4 law with the temperature capped; a count
// other than the law's is reported and the law still computed; another code
// leaves the output.
TEST(FonctionnelsExplicites, EcrouissageThermique)
{
  auto f = fonctionnel("{ Type= SsfUpdateThermiqueParamEcrouissage }");
  ASSERT_TRUE(f);
  auto s = element(2, 3, sommets(2));
  Ensemble T = auxNoeuds(2, 1, {100, 200, 300});
  struct Cas {
    std::vector<double> loi;
    int composantes;
    std::vector<double> attendu;
    bool message;
  };
  const double f4 = std::exp(-std::pow(200.0 / 500, 2)), fCap = std::exp(-std::pow(2.5, 2));
  const std::vector<Cas> cas = {
    {{2, 50, 0.2, 0.1, 0.01, 0.001}, 5, {1, 50 * std::exp(-0.2), 0.2, 0.1, 0.01}, false},
    {{4, 50, 0.2, 0.05, 0.01, 1e-3, 500, 2, 9}, 6, {4, 50 * f4, 0.2 * f4, 0.05, 0.01, 1e-3}, false},
    // Tm = 200 above 2.5 * 60: the cap.
    {{4, 50, 0.2, 0.05, 0.01, 1e-3, 60, 2, 9}, 6, {4, 50 * fCap, 0.2 * fCap, 0.05, 0.01, 1e-3}, false},
    // A larger output than the law's: reported, then written.
    {{2, 50, 0.2, 0.1, 0.01, 0.001}, 6, {1, 50 * std::exp(-0.2), 0.2, 0.1, 0.01, 77}, true},
    {{3, 50, 0.2, 0.1, 0.01, 0.001}, 5, {77, 77, 77, 77, 77}, false},
    // Code 4 reads eight values: a ninth missing is reported, not refused.
    {{4, 50, 0.2, 0.05, 0.01, 1e-3, 500, 2}, 6, {4, 50 * f4, 0.2 * f4, 0.05, 0.01, 1e-3}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("code " + std::to_string(c.loi[0]) + ", " + std::to_string(c.composantes) + " components");
    Ensemble loi = vecteur(c.loi), sortie = creeRempli(0, c.composantes, 1, std::vector<double>(c.composantes, 77.0));
    const std::string texte = sortieDe([&] { calcule(*f, *s, {T.get(), loi.get()}, {sortie.get()}); });
    EXPECT_EQ(texte, c.message ? " Pb dans le nb de parametres d'écrouissage\n" : "");
    attendsProches(valeursDe(*sortie, c.composantes), c.attendu, 1e-12, "law");
  }
  // The counts of its block, 1 when absent, 0 by default.
  auto lu = fonctionnel("{ Type= SsfUpdateThermiqueParamEcrouissage } { NbChampParametre= 2 }");
  auto* u = dynamic_cast<nuv::SsfUpdateThermiqueParamEcrouissage*>(lu.get());
  ASSERT_TRUE(u);
  EXPECT_EQ(u->nbChampParametre, 2);
  EXPECT_EQ(u->nbChampSolution, 1);
  std::unique_ptr<SimplexSolveurFonctionnel> defaut(u->Clone());
  EXPECT_EQ(static_cast<nuv::SsfUpdateThermiqueParamEcrouissage*>(defaut.get())->nbChampSolution, 0);
}

// Sets too small for what a class reads or writes and codes no formula
// exists for end the run naming the class.
TEST(FonctionnelsExplicites, Refus)
{
  struct Refus {
    const char* type;
    std::function<void(SimplexSolveurFonctionnel&)> appel;
    const char* message;
  };
  const std::vector<double> x = sommets(2);
  const std::vector<Refus> refus = {
    {"SsfConductionThermiqueExplicite",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble c = auxNoeuds(2, 2, x), w = scalaire(1), T = auxNoeuds(2, 1, {1, 2, 3}), l = vecteur({2, 0, 3});
       Ensemble q = cree(1, 1, 3);
       calcule(f, *s, {c.get(), w.get(), T.get(), l.get()}, {q.get()});
     },
     "Erreur : le fonctionnel SsfConductionThermiqueExplicite : code de loi de conductivite 2 inconnu"},
    {"SsfCalculEffortsInternes",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble c = vecteur({0, 0}), w = scalaire(1), sigma = vecteur({1, 0, 0, 1}), q = cree(1, 2, 3);
       calcule(f, *s, {c.get(), w.get(), sigma.get()}, {q.get()});
     },
     "Erreur : le fonctionnel SsfCalculEffortsInternes attend les coordonnees aux noeuds"},
    // An element solution: every node would be written into its one slot.
    {"SsfConductionThermiqueExplicite",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble c = auxNoeuds(2, 2, x), w = scalaire(1), T = auxNoeuds(2, 1, {1, 2, 3}), l = vecteur({0, 0, 3});
       Ensemble q = cree(0, 1, 1);
       calcule(f, *s, {c.get(), w.get(), T.get(), l.get()}, {q.get()});
     },
     "Erreur : le fonctionnel SsfConductionThermiqueExplicite ecrit une valeur a chacun des 3 noeuds du champ "
     "solution 0, qui en a 1"},
    {"SsfCalculEffortsInternes",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble c = auxNoeuds(2, 2, x), w = scalaire(1), sigma = vecteur({1, 0, 0, 1}), q = cree(0, 2, 1);
       calcule(f, *s, {c.get(), w.get(), sigma.get()}, {q.get()});
     },
     "Erreur : le fonctionnel SsfCalculEffortsInternes ecrit une valeur a chacun des 3 noeuds du champ solution 0"},
    // Coordinates of three components on a triangle.
    {"SsfCalculEffortsInternes",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble c = auxNoeuds(2, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}), w = scalaire(1), sigma = vecteur({1, 0, 0, 1});
       Ensemble q = cree(1, 2, 3);
       calcule(f, *s, {c.get(), w.get(), sigma.get()}, {q.get()});
     },
     "Erreur : le fonctionnel SsfCalculEffortsInternes attend des coordonnees de 2 composantes \\(la dimension de "
     "l'element\\), le champ parametre 0 en a 3"},
    // A flat triangle: its gradients would be infinite.
    {"SsfCalculEffortsInternes",
     [&](SimplexSolveurFonctionnel& f) {
       const std::vector<double> plat = {0, 0, 1, 1, 2, 2};
       auto s = element(2, 3, plat);
       Ensemble c = auxNoeuds(2, 2, plat), w = scalaire(1), sigma = vecteur({1, 0, 0, 1}), q = cree(1, 2, 3);
       calcule(f, *s, {c.get(), w.get(), sigma.get()}, {q.get()});
     },
     "Erreur : SsfCalculEffortsInternes : element degenere \\(mesure 0\\)"},
    {"SsfContraintesElasticiteBis",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble e = vecteur({0, 0, 0, 0}), l = vecteur({5, 1, 1}), v = vecteur({0, 0, 0, 0}), a = scalaire(0);
       Ensemble sigma = cree(0, 4, 1);
       calcule(f, *s, {e.get(), l.get(), v.get(), a.get(), a.get()}, {sigma.get()});
     },
     "Erreur : le fonctionnel SsfContraintesElasticiteBis : loi elastique de code 5 inconnu"},
    {"SsfContraintesExpliciteEVP",
     [&](SimplexSolveurFonctionnel& f) {
       retour(f, 2, identite(2, 0.01), std::vector<double>(4, 0.0), std::vector<double>(4, 0.0), 0, 0, {2, 2.6, 0.3},
              {1, 50, 0.2, 0.1}, 0.1, 0);
     },
     "Erreur : le fonctionnel SsfContraintesExpliciteEVP lit 5 composantes du champ parametre 7, qui en a 4"},
    // A plastic step (flow stress 1, trial stress above 10) with no time.
    {"SsfContraintesExpliciteEVP",
     [&](SimplexSolveurFonctionnel& f) {
       retour(f, 2, identite(2, 0.01), std::vector<double>(4, 0.0), std::vector<double>(4, 0.0), 0, 0,
              {1, 1000, 2000}, {0, 1, 0, 0}, 0.0, 0);
     },
     "Erreur : le fonctionnel SsfContraintesExpliciteEVP : pas de temps 0 \\(champ parametre 8\\) nul ou negatif"},
    {"SsfUpdateThermiqueParamEcrouissage",
     [&](SimplexSolveurFonctionnel& f) {
       auto s = element(2, 3, x);
       Ensemble T = auxNoeuds(2, 1, {1, 2, 3}), l = vecteur({4, 50, 0.2, 0.05, 0.01, 1e-3, 500, 2, 9});
       Ensemble o = cree(0, 5, 1);
       calcule(f, *s, {T.get(), l.get()}, {o.get()});
     },
     "Erreur : le fonctionnel SsfUpdateThermiqueParamEcrouissage ecrit 6 composantes dans le champ solution 0, qui en "
     "a 5"},
  };
  for (const Refus& r : refus) {
    SCOPED_TRACE(r.type);
    auto f = fonctionnel(std::string("{ Type= ") + r.type + " }");
    ASSERT_TRUE(f);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        r.appel(*f);
      },
      testing::ExitedWithCode(1), r.message);
  }
}

} // namespace
