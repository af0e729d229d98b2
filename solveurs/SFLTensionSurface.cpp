#include "solveurs/SFLTensionSurface.h"

#include "champs/simplex/SimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "solveurs/LecturesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <memory>

namespace lf = lecturesface;

const std::string SFLTensionSurface::nomType = "SFLTensionSurface";

SFLTensionSurface::SFLTensionSurface(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLTensionSurface::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 3);
  // The face system's layout is that of a velocity-pressure row: d
  // velocity components and the pressure.
  if (blockSizeVolumique != d + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : le solveur local a %d inconnues par noeud, il en faut %d (vitesse et "
                         "pression)\n",
                         nomType.c_str(), blockSizeVolumique, d + 1);
  gradient.fixeDimension(d);
  // Face d of the row, opposite its last slot, as the face loop fills it.
  ordreFace = tableFacesLocales(d + 1) + d * d;
  R.assign(static_cast<std::size_t>(d * d), 0.0);
  G.assign(static_cast<std::size_t>(d * d), 0.0);
  libre.assign(static_cast<std::size_t>(d * d), 1);
  PP.assign(static_cast<std::size_t>(d * d), 0.0);
  if (d == 3) {
    // Reference gradients of the face shape functions: the surface gradient
    // of the indicator of face node i on the reference tetrahedron.
    std::unique_ptr<Simplex> reference(Simplex::creeSimplex(3, 4));
    reference->simplexDeReference();
    std::unique_ptr<SimplexChampDefaut> indicatrice(creeSimplexChamp(1, 1, 3));
    std::unique_ptr<SimplexChampDefaut> resultat(creeSimplexChamp(0, 3, 1));
    if (!indicatrice || !resultat) ErreurFatale("Erreur : %s : pas de valeurs P1 sur un triangle\n", nomType.c_str());
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) indicatrice->getValeursNoeud(j)[0] = i == j ? 1.0 : 0.0;
      gradient.gradientSurface(*reference, *indicatrice, resultat.get());
      for (int k = 0; k < 3; ++k) R[static_cast<std::size_t>(i * 3 + k)] = resultat->getValeursNoeud(0)[k];
    }
  } else {
    R = {-1.0, 0.0, 1.0, 0.0};
  }
  actif = false;
}

void SFLTensionSurface::gradientsFace()
{
  const int d = nbNoeudsLigne - 1;
  // Gradient of face node t's shape function, the face simplex's order.
  double Gf[9];
  if (d == 2) {
    // Along the edge itself: G_1 = e / |e|^2, so that a face parallel to an
    // axis gets its tangential derivative too.
    const double* x0 = face->donneNoeud(0);
    const double* x1 = face->donneNoeud(1);
    const double e[2] = {x1[0] - x0[0], x1[1] - x0[1]};
    const double e2 = e[0] * e[0] + e[1] * e[1];
    for (int k = 0; k < 2; ++k) {
      const double g = e2 > 0.0 ? e[k] / e2 : 0.0;
      Gf[2 + k] = g;
      Gf[k] = -g;
    }
  } else {
    gradient.calculeMatriceFace(*face);
    for (int i = 0; i < d; ++i)
      for (int k = 0; k < d; ++k) {
        double g = 0.0;
        for (int j = 0; j < d; ++j) g += R[static_cast<std::size_t>(i * d + j)] * gradient.ligneMatrice(j)[k];
        Gf[i * d + k] = g;
      }
  }
  // The face simplex lists the row's vertices in the face table's order;
  // the system's rows follow the row.
  for (int t = 0; t < d; ++t) {
    const int i = ordreFace[t];
    for (int k = 0; k < d; ++k) G[static_cast<std::size_t>(i * d + k)] = Gf[t * d + k];
  }
}

void SFLTensionSurface::projections(SimplexChamp* normales)
{
  const int d = nbNoeudsLigne - 1;
  const bool parElement = static_cast<SimplexChampDefaut*>(normales)->donneNbNoeudsStockes() < 2;
  // P_q = sum_i lambda_i (I - n_i n_i^T), or the element's P at every point
  // (the rule's weights add up to 1).
  const int points = parElement ? 1 : nbPointsFace;
  for (double& x : PP) x = 0.0;
  for (int q = 0; q < points; ++q) {
    double P[9];
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l) P[k * d + l] = k == l ? 1.0 : 0.0;
    for (int i = 0; i < (parElement ? 1 : d); ++i) {
      const double poids = parElement ? 1.0 : phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      const double* n = lf::noeud(normales, i);
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) P[k * d + l] -= poids * n[k] * n[l];
    }
    // Both terms are linear in PP_q: its rule sum serves them.
    const double w = parElement ? 1.0 : regleFace->donnePoids(q);
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l) {
        double s = 0.0;
        for (int m = 0; m < d; ++m) s += P[k * d + m] * P[m * d + l];
        PP[static_cast<std::size_t>(k * d + l)] += w * s;
      }
  }
}

int SFLTensionSurface::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const int d = nbNoeudsLigne - 1;
  lf::verifieChamps(nomType, nbChamps, v, 3, {2}, d);
  initialise_a_b_loc();
  setSimplex(f, tab);
  actif = false;
  avecMatrice = false;
  gamma = lf::premiere(v[0]);
  if (!(gamma > 0.0)) return 0;
  delta = lf::premiere(v[1]);
  // The option's integer part (toward zero) is below 1 exactly when the
  // value is.
  if (nbChamps > 3 && v[3] != nullptr) avecMatrice = lf::premiere(v[3]) < 1.0;
  if (nbChamps > 5 && v[5] != nullptr) {
    const double c = lf::premiere(v[5]);
    if (c != 1.0 && c != 0.0) gamma /= c;
  }
  if (nbChamps > 4 && v[4] != nullptr) {
    SimplexChamp* indicateur = v[4];
    const int K = static_cast<SimplexChampDefaut*>(indicateur)->donneNbNoeudsStockes() < 2 ? 1 : d;
    double somme = 0.0;
    for (int i = 0; i < K; ++i) somme += lf::premiere(indicateur, i);
    if (somme / K < 1.0) return 0;
  }
  actif = true;
  // The components the row's conditions leave free, asked once per face.
  for (int i = 0; i < d; ++i)
    for (int k = 0; k < d; ++k) libre[static_cast<std::size_t>(i * d + k)] = !estImpose(i, k);
  gradientsFace();
  projections(v[2]);
  return 0;
}

void SFLTensionSurface::calcul_b_loc()
{
  if (!actif) return;
  const int d = nbNoeudsLigne - 1, bs = blockSize;
  const double facteur = gamma * mesureFace;
  for (int i = 0; i < d; ++i) {
    const double* Gi = &G[static_cast<std::size_t>(i * d)];
    for (int j = 0; j < d; ++j) {
      if (!libre[static_cast<std::size_t>(i * d + j)]) continue;
      double s = 0.0;
      for (int l = 0; l < d; ++l) s += PP[static_cast<std::size_t>(j * d + l)] * Gi[l];
      b_loc[i * bs + j] -= facteur * s;
    }
  }
}

namespace {

// A(i k, j l) += f G_i[k] PP[k][l] G_j[l] on free (i, k) and (j, l), with
// the dimension known to the compiler.
template <int D>
void termeImplicite(double* a, int bs, double f, const double* G, const double* PP, const unsigned char* libre)
{
  constexpr int nn = D + 1;
  for (int i = 0; i < D; ++i)
    for (int k = 0; k < D; ++k) {
      if (!libre[i * D + k]) continue;
      const double gik = f * G[i * D + k];
      for (int j = 0; j < D; ++j) {
        double* bloc = &lf::entree(a, nn, bs, i, k, j, 0);
        for (int l = 0; l < D; ++l)
          if (libre[j * D + l]) bloc[l] += gik * PP[k * D + l] * G[j * D + l];
      }
    }
}

}  // namespace

void SFLTensionSurface::calcul_a_loc()
{
  if (!actif || !avecMatrice) return;
  // One component of node i against one of node j: no sum over k or l.
  const double facteur = delta * gamma * mesureFace;
  if (nbNoeudsLigne == 4)
    termeImplicite<3>(a_loc, blockSize, facteur, G.data(), PP.data(), libre.data());
  else
    termeImplicite<2>(a_loc, blockSize, facteur, G.data(), PP.data(), libre.data());
}

void enregistreSFLTensionSurface()
{
  static SFLTensionSurface* prototype = new SFLTensionSurface(exemplaire);
  (void)prototype;
}
