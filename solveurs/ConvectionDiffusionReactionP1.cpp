#include "solveurs/ConvectionDiffusionReactionP1.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string ConvectionDiffusionReactionP1::nomType = "ConvectionDiffusionReactionP1";

ConvectionDiffusionReactionP1::ConvectionDiffusionReactionP1(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionDiffusionReactionP1::ConvectionDiffusionReactionP1(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionDiffusionReactionP1::initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionDiffusionReactionP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // Fields 0 to 7 are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, nbParametresMinimum(), donneNom());
  lireImplicite(b);
  nomDiffusion = "Galerkin";
  nomConvection = "Galerkin";
  coefficientC = 8.0;
  integrationP3 = 0;
  if (b->existeCle("Methode.Diffusion"))
    b->lireCleFormatee(nomDiffusion, "Methode.Diffusion");
  else if (estProcesseurMaitre())
    std::printf(" Methode de Galerkin pour la partie diffusion. \n");
  if (b->existeCle("Methode.Convection"))
    b->lireCleFormatee(nomConvection, "Methode.Convection");
  else if (estProcesseurMaitre())
    std::printf(" Methode de Galerkin pour la partie convection \n");
  if (b->existeCle("CoefficientDiffusion")) b->lireCleFormatee(coefficientC, "CoefficientDiffusion");
  if (b->existeCle("IntegrationP3")) b->lireCleFormatee(integrationP3, "IntegrationP3");
  // Decided once here, not by a string compare per element.
  diffusion = nomDiffusion == "CondSplit" ? Diffusion::condSplit
              : nomDiffusion == "RFB"     ? Diffusion::rfb
              : nomDiffusion == "RFB1"    ? Diffusion::rfb1
              : nomDiffusion == "GGLS"    ? Diffusion::ggls
                                          : Diffusion::aucune;
  convection = nomConvection == "SUPG"   ? Convection::supg
               : nomConvection == "SCPG" ? Convection::scpg
                                         : Convection::aucune;
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionDiffusionReactionP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  ordreProduit = integrationP3 == 1 ? 2 : 1;
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto md = static_cast<std::size_t>(m * d), mm = static_cast<std::size_t>(m);
  gradF.assign(static_cast<std::size_t>(d), 0.0);
  capture.assign(md, 0.0);
  capacite.assign(mm, 0.0);
  reaction.assign(mm, 0.0);
  kappaB.assign(static_cast<std::size_t>(n), 0.0);
  residus.assign(static_cast<std::size_t>(n), 0.0);
  exterieure.assign(mm, 0.0);
  hR.assign(mm, 0.0);
  echange.assign(md, 0.0);
  echangeCentre.assign(static_cast<std::size_t>(d), 0.0);
  emissivite.assign(mm, 0.0);
  vMoyenne.assign(static_cast<std::size_t>(d), 0.0);
  direction.assign(static_cast<std::size_t>(d), 0.0);
  axe.assign(static_cast<std::size_t>(d), 0.0);
  gN.assign(static_cast<std::size_t>(n), 0.0);
  pN.assign(static_cast<std::size_t>(n), 0.0);
  return 0;
}

int ConvectionDiffusionReactionP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, nbParametresMinimum())) return 0;
  // Geometry, grad T0, 1/dt, and v, T0, f and v.grad T0 at the product
  // points; the test functions are N_i until the convection method says more.
  ConvectionP1::set_parametres(element, 4, valeurs, tab);

  const std::string& nom = donneNom();
  gradientScalaire(valeurs[3], "source", gradF.data());
  TablesP1::valeursAuxPoints(*valeurs[5], *regle, m, 1, nom, "capacite", capacite.data());
  TablesP1::valeursAuxPoints(*valeurs[6], *regle, m, 1, nom, "reaction", reaction.data());
  double kappaY = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[4], *regleCentre, 1, 1, nom, "diffusivite", &kappaY);
  const double kappa0 = noeud(valeurs[4], 0)[0];
  const double alpha = kappa0 / noeud(valeurs[5], 0)[0];
  const double dt = noeud(valeurs[2], 0)[0];
  const double hMoyen = element->calcul_arete(1), hMax = element->calcul_arete(2);

  // Nodal residuals of the steady part, the capturing correction beta and
  // the mean velocity.
  double normeGrad2 = 0.0;
  for (int c = 0; c < d; ++c) normeGrad2 += gradU0[c] * gradU0[c];
  double rapports = 0.0, residuMoyen = 0.0;
  std::fill(vMoyenne.begin(), vMoyenne.end(), 0.0);
  for (int j = 0; j < n; ++j) {
    const double* v = noeud(valeurs[0], j);
    double a = 0.0;
    for (int c = 0; c < d; ++c) {
      a += gradU0[c] * v[c];
      vMoyenne[c] += v[c] / n;
    }
    const double R = 0.75 * (inverseDt * (noeud(valeurs[1], j)[0] - noeud(valeurs[7], j)[0]) + a);
    residus[j] = R;
    residuMoyen += R / n;
    rapports += a / (R != 0.0 ? R : 1e-7);
  }
  beta = rapports / n;
  if (!(beta > 1.0)) beta = 1.0;
  double normeV = 0.0;
  for (double v : vMoyenne) normeV += v * v;
  normeV = std::sqrt(normeV);

  // Capturing vector g_j = R_j grad T0 / |grad T0|^2: every g_j, hence its
  // mean and its values at the points, lies along grad T0.
  const double normeGrad = std::sqrt(normeGrad2);
  std::fill(direction.begin(), direction.end(), 0.0);
  if (normeGrad2 != 0.0)
    for (int c = 0; c < d; ++c) direction[c] = gradU0[c] / normeGrad2;
  for (int k = 0; k < m; ++k) {
    double R = 0.0;
    for (int j = 0; j < n; ++j) R += N[j * m + k] * residus[j];
    for (int c = 0; c < d; ++c) capture[k * d + c] = R * direction[c];
  }
  double normeG = 0.0;
  for (int c = 0; c < d; ++c) normeG += residuMoyen * direction[c] * residuMoyen * direction[c];
  normeG = std::sqrt(normeG);

  // Element lengths along the flow, the capturing vector and the gradient;
  // an undefined direction takes the fallback.
  hS = hMax;
  if (normeV != 0.0) {
    for (int c = 0; c < d; ++c) axe[c] = vMoyenne[c] / normeV;
    hS = longueur(axe.data(), false, hMax);
  }
  hC = hMax;
  if (normeG != 0.0) {
    // g-bar / |g-bar| is grad T0 / |grad T0| up to the sign of the mean residual.
    for (int c = 0; c < d; ++c) axe[c] = residuMoyen * direction[c] / normeG;
    hC = longueur(axe.data(), true, hMax);
  }
  hG = hMoyen;
  if (normeGrad != 0.0) {
    for (int c = 0; c < d; ++c) axe[c] = gradU0[c] / normeGrad;
    hG = longueur(axe.data(), true, hMoyen);
  }

  // Upwind functions; without diffusion, full upwinding.
  xiS = xiC = 1.0;
  if (kappa0 != 0.0) {
    xiS = std::max(0.0, fonctionAmont(hS * normeV / (2.0 * alpha)));
    xiC = std::max(0.0, fonctionAmont(hC * normeG / (2.0 * alpha)));
  }
  // A zero denominator gives no stabilisation, never 1/0; tau_c takes tau_s
  // before its upwind factor.
  tauS = normeV != 0.0 ? hS / (2.0 * normeV) : 0.0;
  const double delta = normeG != 0.0 ? normeV / normeG - beta : 0.0;
  tauC = delta > 0.0 ? tauS * delta : 0.0;
  tauS *= xiS;
  tauC *= xiC;

  // Stabilising diffusivity of the change T - T0, only where the mean
  // velocity is exactly zero.
  std::fill(kappaB.begin(), kappaB.end(), 0.0);
  lambda = 0.0;
  if (normeV == 0.0 && diffusion != Diffusion::aucune)
    for (int j = 0; j < n; ++j) {
      const double kj = noeud(valeurs[4], j)[0], cj = noeud(valeurs[5], j)[0];
      if (diffusion == Diffusion::condSplit) {
        const double aj = kj / cj;
        if (aj != 0.0 && hMoyen * hMoyen / aj > dt)
          kappaB[j] = std::max(0.0, 0.25 * hMoyen * hMoyen * cj * inverseDt - kj);
      } else {
        // kappa_j (1 / (1 - c h^2 / (c h^2 + C kappa_j dt)) - 1) in its closed
        // form: no 0 x infinity at kappa_j = 0, and 0 at dt = 0 (1/dt taken 0).
        kappaB[j] = cj * hG * hG * inverseDt / coefficientC;
      }
    }
  if (normeV == 0.0 && diffusion == Diffusion::rfb1) lambda = hMoyen * hMoyen / coefficientC;
  // P1 at the centroid: the mean of the nodal values.
  kappaBCentre = 0.0;
  for (double k : kappaB) kappaBCentre += k / n;
  kappaCentre = kappaY + kappaBCentre;

  rayonnement = nbChamps == 11;
  if (rayonnement) donneesRayonnement(valeurs);

  if (convection != Convection::aucune)
    for (int ik = 0; ik < n * m; ++ik) W[ik] = N[ik] + tauS * S[ik];
  return 0;
}

void ConvectionDiffusionReactionP1::donneesRayonnement(SimplexChamp** valeurs)
{
  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*valeurs[8], *regle, m, 1, nom, "temperature exterieure", exterieure.data());
  TablesP1::valeursAuxPoints(*valeurs[9], *regle, m, 1, nom, "emissivite", emissivite.data());
  TablesP1::valeursAuxPoints(*valeurs[10], *regle, m, d, nom, "vecteur d'echange", echange.data());
  auto coefficient = [](double eps, double t0, double te) { return eps * sigma * (t0 + te) * (t0 * t0 + te * te); };
  for (int k = 0; k < m; ++k) hR[k] = coefficient(emissivite[k], u0[k], exterieure[k]);
  double epsY = 0.0, t0Y = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[8], *regleCentre, 1, 1, nom, "temperature exterieure", &exterieureCentre);
  TablesP1::valeursAuxPoints(*valeurs[9], *regleCentre, 1, 1, nom, "emissivite", &epsY);
  TablesP1::valeursAuxPoints(*valeurs[1], *regleCentre, 1, 1, nom, "T0", &t0Y);
  TablesP1::valeursAuxPoints(*valeurs[10], *regleCentre, 1, d, nom, "vecteur d'echange", echangeCentre.data());
  hRCentre = coefficient(epsY, t0Y, exterieureCentre);
  // div P of a P1 vector; a P0 one is constant on the element.
  divergenceP = 0.0;
  if (valeurs[10]->getNbNoeuds() == n)
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < d; ++c) divergenceP += noeud(valeurs[10], j)[c] * gradient(j, c);
}

void ConvectionDiffusionReactionP1::calcul_a_loc()
{
  if (surFace) return;
  const bool scpg = convection == Convection::scpg;
  std::fill(A.begin(), A.end(), 0.0);
  for (int k = 0; k < m; ++k) {
    const double w = regle->donnePoids(k);
    for (int i = 0; i < n; ++i) {
      double g = 0.0, p = 0.0;
      for (int c = 0; c < d; ++c) {
        if (scpg) g += capture[k * d + c] * gradient(i, c);
        if (rayonnement) p += echange[k * d + c] * gradient(i, c);
      }
      if (scpg) gN[i] = g;
      if (rayonnement) pN[i] = p;
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double Wi = W[i * m + k], Nj = N[j * m + k];
        // Convection, mass and reaction.
        double t = (theta * S[j * m + k] + inverseDt * Nj) * capacite[k] * Wi + reaction[k] * Wi * Nj;
        if (scpg) t += theta * tauC * gN[i] * gN[j] * capacite[k];
        if (rayonnement) t += (Wi * pN[j] + pN[i] * Nj + Wi * Nj * divergenceP) * hR[k];
        A[i * n + j] += w * t;
      }
  }
  for (double& a : A) a *= mesure;
  // Diffusion, kappa + kappa_b at the centroid.
  TablesP1::ajouteLaplacien(d, grad.data(), mesure * kappaCentre, A.data());
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void ConvectionDiffusionReactionP1::calcul_b_loc()
{
  if (surFace) return;
  // The explicit convection carries no capacity factor, unlike the implicit
  // block.
  const double explicite = theta != 1.0 ? 1.0 - theta : 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int k = 0; k < m; ++k) {
      double t = inverseDt * u0[k] * capacite[k] + source[k] - explicite * convectionU0[k];
      if (rayonnement) {
        double pGrad = 0.0;
        for (int c = 0; c < d; ++c) pGrad += echange[k * d + c] * gradU0[c];
        t += (exterieure[k] * divergenceP + pGrad) * hR[k];
      }
      s += regle->donnePoids(k) * W[i * m + k] * t;
    }
    // kappa_b enters with T0 here and with T in the matrix: it diffuses the
    // change over the step.
    for (int c = 0; c < d; ++c) {
      s += gradient(i, c) * (kappaBCentre * gradU0[c] + lambda * gradF[c]);
      if (rayonnement) s += gradient(i, c) * echangeCentre[c] * exterieureCentre * hRCentre;
    }
    b[i] = mesure * s;
  }
  ajoute_bloc_b_loc(0, b.data());
}

void enregistreConvectionDiffusionReactionP1()
{
  static ConvectionDiffusionReactionP1* prototype = new ConvectionDiffusionReactionP1(exemplaire);
  (void)prototype;
}
