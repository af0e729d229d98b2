/*
 * Assembles the stabilised element system of a scalar convection-diffusion equation on simplices,
 * with a liquid fraction and an explicit correction field. lireParametres fixes the options and
 * the expected field count, and initialise sizes the work arrays. For each element set_parametres
 * must come first: it computes the point values, the stabilisation and the test functions that
 * calcul_a_loc and calcul_b_loc both integrate. Its flags saute and bloque make them add nothing,
 * or a system that keeps the old nodal values. solideDeformable selects between two forms of the
 * equation, and matrix and right-hand side must use the same one.
 */
#include "solveurs/SegregationP1.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

const std::string SegregationP1::nomType = "SegregationP1";

namespace {

// Bounds of a mushy point's liquid fraction: below, solid; above 1 minus it, liquid.
constexpr double seuilPhase = 1e-5;

}  // namespace

SegregationP1::SegregationP1(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SegregationP1::SegregationP1(int dimension, int nbNoeuds, int nbParametres)
{
  SegregationP1::initialise(dimension, nbNoeuds, nbParametres);
}

int SegregationP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // An absent key counts as 0, meaning the option is off. The block itself is dereferenced
  // unchecked, so it must not be null.
  auto option = [b](const char* cle) {
    int valeur = 0;
    if (b->existeCle(cle)) b->lireCleFormatee(valeur, cle);
    return valeur;
  };
  coefficientSUPGModifie = option("Methode.CoefficientSUPGModifie");
  diffBModifie = option("Methode.DiffBModifie");
  noeudsBloques = option("Methode.NoeudsBloques");
  solideDeformable = option("SolideDeformable");
  if (solideDeformable != 0 && solideDeformable != 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : SolideDeformable vaut %d, 0 ou 1 attendu\n",
                         donneNom().c_str(), solideDeformable);
  // Each optional field adds one whatever the nonzero value of its option. A deforming solid with
  // blocked nodes alone needs 6 + 4 + 1 = 11 fields.
  nbRequis = 6 + 4 * solideDeformable + (coefficientSUPGModifie != 0) + (diffBModifie != 0) + (noeudsBloques != 0);
  TablesP1::verifieNbChampsParametres(nbParametres, nbRequis, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int SegregationP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // The base call comes first because the sizes used below are read from members after it.
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto dd = static_cast<std::size_t>(d), mm = static_cast<std::size_t>(m);
  G.assign(dd, 0.0);
  gradC.assign(dd, 0.0);
  vMoyenne.assign(dd, 0.0);
  axe.assign(dd, 0.0);
  correction.assign(mm, 0.0);
  fraction.assign(mm, 0.0);
  vitesseSolide.assign(mm * dd, 0.0);
  densite.assign(mm, 0.0);
  melange.assign(mm * dd, 0.0);
  poidsSegregation.assign(mm, 0.0);
  uNoeuds.assign(static_cast<std::size_t>(n), 0.0);
  return 0;
}

int SegregationP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Set pessimistically, so that each early return before the measure test leaves an element that
  // assembles nothing.
  saute = true;
  bloque = false;
  if (!debutElement(element, nbChamps, valeurs, nbRequis)) return 0;
  simplex = element;
  // The mesh storage fills the coordinates of unset node slots with the
  // largest finite double.
  if (element->donneNoeud(n - 1)[0] == DBL_MAX) return 0;
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  // Written as a negation so that a NaN measure is skipped like a degenerate one.
  if (!(mesure >= 1e-16)) return 0;
  saute = false;
  prepareGeometrie(element);

  const double dt = noeud(valeurs[3], 0)[0];
  verifiePasDeTemps(dt, donneNom(), 3, true);
  // A zero step removes the time terms from both sides instead of dividing by zero.
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  D0 = noeud(valeurs[4], 0)[0];
  const bool deformable = solideDeformable == 1;
  if (deformable) {
    k = noeud(valeurs[6], 0)[0];
    rhoS = noeud(valeurs[8], 0)[0];
    rhoL = noeud(valeurs[9], 0)[0];
  }
  // Optional fields are packed in a fixed order and an absent one takes no place. In mode 1 with
  // diffBModifie and noeudsBloques only, the multiplier is field 10 and the marker field 11.
  int suivant = deformable ? 10 : 6;
  coefficientTau = coefficientSUPGModifie ? noeud(valeurs[suivant++], 0)[0] : 1.0;
  betaCorrection = diffBModifie ? noeud(valeurs[suivant++], 0)[0] : 1.0;
  // Read before the return for blocked elements, whose right-hand side is made from these values.
  for (int j = 0; j < n; ++j) uNoeuds[j] = noeud(valeurs[1], j)[0];
  if (noeudsBloques)
    for (int j = 0; j < n; ++j) {
      const double marque = noeud(valeurs[suivant], j)[0];
      if (!(marque == 0.0)) bloque = true;  // a NaN marker blocks too
    }
  // From here on the members keep the values of an earlier element, so the blocked branches may
  // use only mesure and uNoeuds.
  if (bloque) return 0;

  gradientScalaire(valeurs[1], "u-", gradU0.data());
  gradientScalaire(valeurs[2], "c", gradC.data());
  for (int c = 0; c < d; ++c) G[c] = gradU0[c] - gradC[c];
  const double hMax = element->calcul_arete(2);

  // Values at the points.
  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*valeurs[0], *regle, m, d, nom, "vitesse", vitesse.data());
  TablesP1::valeursAuxPoints(*valeurs[1], *regle, m, 1, nom, "u-", u0.data());
  TablesP1::valeursAuxPoints(*valeurs[2], *regle, m, 1, nom, "c", correction.data());
  TablesP1::valeursAuxPoints(*valeurs[5], *regle, m, 1, nom, "fraction liquide", fraction.data());
  if (deformable) TablesP1::valeursAuxPoints(*valeurs[7], *regle, m, d, nom, "vitesse solide", vitesseSolide.data());
  double Dy = 0.0, gy = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[4], *regleCentre, 1, 1, nom, "diffusion", &Dy);
  TablesP1::valeursAuxPoints(*valeurs[5], *regleCentre, 1, 1, nom, "fraction liquide", &gy);
  diffusionCentre = Dy * gy;

  // Mean velocity; in mode 1 the mass-weighted mixture of the means.
  double gMoyen = 0.0;
  for (int j = 0; j < n; ++j) gMoyen += noeud(valeurs[5], j)[0] / n;
  for (int c = 0; c < d; ++c) {
    double vl = 0.0, vs = 0.0;
    for (int j = 0; j < n; ++j) {
      vl += noeud(valeurs[0], j)[c] / n;
      if (deformable) vs += noeud(valeurs[7], j)[c] / n;
    }
    // Near a pure phase the velocity of that phase is taken alone. Otherwise, with gMoyen = 0.5,
    // rhoL = 1, rhoS = 3, vl = 4 and vs = 0, the mean is 2 / 2 = 1, not the plain average 2.
    if (!deformable || 1.0 - gMoyen <= seuilPhase)
      vMoyenne[c] = vl;
    else if (gMoyen <= seuilPhase)
      vMoyenne[c] = vs;
    else
      vMoyenne[c] = (gMoyen * rhoL * vl + (1.0 - gMoyen) * rhoS * vs) / (gMoyen * rhoL + (1.0 - gMoyen) * rhoS);
  }
  double normeV = 0.0;
  for (double v : vMoyenne) normeV += v * v;
  normeV = std::sqrt(normeV);

  // Length along the flow, then tau; no flow, no stabilisation.
  double h = hMax;
  if (normeV != 0.0) {
    for (int c = 0; c < d; ++c) axe[c] = vMoyenne[c] / normeV;
    h = longueur(axe.data(), false, hMax);
  }
  // Kept at 1 when there is no diffusion, which is the pure transport case and would otherwise
  // divide by zero.
  xi = 1.0;
  const double diffusivite = deformable ? gMoyen * D0 : D0;
  if (diffusivite != 0.0) {
    const double peclet = h * normeV / (2.0 * diffusivite);
    if (peclet != 0.0) xi = fonctionAmont(peclet);
  }
  // With xi = 1, h = 0.1, a speed of 2, mode 0 and a coefficient of 1, tau is 0.1 / 4 = 0.025.
  tau = normeV != 0.0 ? xi * h / ((deformable ? std::sqrt(15.0) : 2.0) * normeV) * coefficientTau : 0.0;

  // Streamline derivatives v(x_q).grad phi_a and the test functions (along
  // the mean velocity in mode 1).
  for (int q = 0; q < m; ++q)
    for (int a = 0; a < n; ++a) {
      double s = 0.0, sMoyen = 0.0;
      for (int c = 0; c < d; ++c) {
        s += vitesse[q * d + c] * gradient(a, c);
        sMoyen += vMoyenne[c] * gradient(a, c);
      }
      S[a * m + q] = s;
      // With tau = 0 this falls back to the plain shape function. The matrix and the right-hand
      // side share W, so the stabilisation weights both in the same way.
      W[a * m + q] = N[a * m + q] + tau * (deformable ? sMoyen : s);
    }

  if (deformable) {
    // Divergence of the liquid velocity minus the solid one. The nodal gradients carry no point
    // index, so one value serves the whole element.
    divergenceRelative = 0.0;
    for (int a = 0; a < n; ++a)
      for (int c = 0; c < d; ++c)
        divergenceRelative += gradient(a, c) * (noeud(valeurs[0], a)[c] - noeud(valeurs[7], a)[c]);
    for (int q = 0; q < m; ++q) {
      const double g = fraction[q];
      const double* vl = &vitesse[q * d];
      const double* vs = &vitesseSolide[q * d];
      double* mq = &melange[q * d];
      // Stays 0 at a point of pure solid or pure liquid, which drops the relative velocity terms
      // there.
      poidsSegregation[q] = 0.0;
      if (g > seuilPhase && 1.0 - g > seuilPhase) {
        const double rho = g * rhoL + (1.0 - g) * rhoS;
        const double f = g * rhoL / rho;
        densite[q] = rho;
        // With g = 0.5, rhoL = 1, rhoS = 3 and k = 0.2, rho is 2, f is 0.25 and the weight is 0.8
        // * 0.25 * 0.75 = 0.15.
        poidsSegregation[q] = (1.0 - k) * f * (1.0 - f);
        // The nodal mixture velocities with the point's fraction, then
        // interpolated: the same as mixing the interpolated velocities.
        for (int c = 0; c < d; ++c) mq[c] = ((1.0 - g) * rhoS * vs[c] + g * rhoL * vl[c]) / rho;
      } else {
        const bool solide = g <= seuilPhase;
        densite[q] = solide ? rhoS : rhoL;
        std::copy_n(solide ? vs : vl, d, mq);
      }
    }
  }
  return 0;
}

void SegregationP1::calcul_a_loc()
{
  if (surFace || saute) return;
  std::fill(A.begin(), A.end(), 0.0);
  if (bloque) {
    // Together with mesure * uNoeuds on the right-hand side, this diagonal gives back the old
    // value at each node. A single marked node blocks the whole element.
    for (int a = 0; a < n; ++a) A[a * n + a] = mesure;
    ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
    return;
  }
  const bool deformable = solideDeformable == 1;
  for (int q = 0; q < m; ++q) {
    const double w = regle->donnePoids(q);
    for (int b2 = 0; b2 < n; ++b2) {
      // The column's factor at this point, shared by every test function.
      const double Nb = N[b2 * m + q];
      double colonne;
      if (deformable) {
        const double Sq = poidsSegregation[q];
        double transport = 0.0;
        for (int c = 0; c < d; ++c)
          transport += (melange[q * d + c] + Sq * (vitesse[q * d + c] - vitesseSolide[q * d + c])) * gradient(b2, c);
        // The time term and the divergence term both multiply the shape function, while the
        // transport term uses its gradient.
        colonne = densite[q] * (transport + Nb * (inverseDt + Sq * divergenceRelative));
      } else {
        colonne = S[b2 * m + q] + inverseDt * Nb;
      }
      for (int a = 0; a < n; ++a) A[a * n + b2] += w * W[a * m + q] * colonne;
    }
  }
  // Must precede the diffusion term, whose factor already contains the measure and would otherwise
  // be scaled twice.
  for (double& v : A) v *= mesure;
  TablesP1::ajouteLaplacien(d, grad.data(), mesure * (deformable ? rhoL : 1.0) * diffusionCentre, A.data());
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void SegregationP1::calcul_b_loc()
{
  if (surFace || saute) return;
  if (bloque) {
    for (int a = 0; a < n; ++a) b[a] = mesure * uNoeuds[a];
    ajoute_bloc_b_loc(0, b.data());
    return;
  }
  const bool deformable = solideDeformable == 1;
  std::fill(b.begin(), b.begin() + n, 0.0);
  for (int q = 0; q < m; ++q) {
    const double w = regle->donnePoids(q);
    // The velocity terms along G at this point, shared by every test function.
    double vG = 0.0;
    // Mode 1 uses the liquid velocity relative to the solid, mode 0 the liquid velocity itself.
    if (deformable)
      for (int c = 0; c < d; ++c) vG += (vitesse[q * d + c] - vitesseSolide[q * d + c]) * G[c];
    else
      for (int c = 0; c < d; ++c) vG += vitesse[q * d + c] * G[c];
    for (int a = 0; a < n; ++a) {
      double gradG = 0.0;  // grad phi_a . G
      for (int c = 0; c < d; ++c) gradG += gradient(a, c) * G[c];
      const double Ta = W[a * m + q];
      double t;
      if (deformable) {
        const double Sq = poidsSegregation[q];
        // The explicit correction is subtracted here, weighted by the liquid
        // density and without the multiplier.
        t = densite[q] * Ta * (inverseDt * u0[q] + Sq * vG + Sq * (u0[q] - correction[q]) * divergenceRelative) -
            rhoL * D0 * fraction[q] * gradG;
      } else {
        t = Ta * (inverseDt * u0[q] + vG) + betaCorrection * D0 * fraction[q] * gradG;
      }
      b[a] += w * t;
    }
  }
  // The quadrature weights do not include the measure, so it is applied once, after the sum over
  // the points.
  for (int a = 0; a < n; ++a) b[a] *= mesure;
  ajoute_bloc_b_loc(0, b.data());
}

void enregistreSegregationP1()
{
  static SegregationP1* prototype = new SegregationP1(exemplaire);
  (void)prototype;
}
