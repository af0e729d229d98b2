/*
 * Adds a weighted mass matrix on a boundary face to the local system. initialise sizes the point
 * arrays, set_parametres then takes the two fields of each face, and calcul_a_loc interpolates
 * them, integrates the lower blocks and mirrors them.
 */
#include "solveurs/SFLPenalisation.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>

const std::string SFLPenalisation::nomType = "SFLPenalisation";

SFLPenalisation::SFLPenalisation(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SFLPenalisation::SFLPenalisation(int d, int nn) : SFLPenalisation()
{
  // A virtual call inside a constructor resolves to this class's own initialise, even when a
  // derived object is being built.
  initialise(d, nn);
}

void SFLPenalisation::initialise(int d, int nn)
{
  // Both pointers stay null until set_parametres, which must therefore run before calcul_a_loc
  // dereferences them.
  champPenalite = champPoids = nullptr;
  initialiseFace(d, nn, true, 2);
  kappa.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  rho.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
}

int SFLPenalisation::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  if (nbChamps < 2 || v == nullptr || v[0] == nullptr || v[1] == nullptr)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a la face, il en faut au moins 2\n", nomType.c_str(),
                 nbChamps);
  initialise_a_b_loc();
  setSimplex(f, tab);
  champPenalite = v[0];
  champPoids = v[1];
  nbNoeudsPenalite = champPenalite->getNbNoeuds();
  return 0;
}

void SFLPenalisation::calcul_a_loc()
{
  const int nf = nbNoeudsLigne - 1, nn = nbNoeudsLigne, d = dimensionFace, bs = blockSize;
  const std::size_t nc = static_cast<std::size_t>(std::max({champPenalite->getNbComposantes(),
                                                            champPoids->getNbComposantes(), 1}));
  // Sized for the wider of the two fields, and at least 1 so that travail[0] exists.
  travail.resize(nc);
  for (int q = 0; q < nbPointsFace; ++q) {
    const double* w = poidsPointFace(q);
    champPoids->combinaison(w, travail.data());
    rho[static_cast<std::size_t>(q)] = travail[0];
    champPenalite->combinaison(w, travail.data());
    kappa[static_cast<std::size_t>(q)] = travail[0];
  }
  mesure = mesureFace;
  auto entree = [&](int i, int k, int l, int m) -> double& {
    // With nn = 4 and bs = 3, entree(1, 2, 0, 1) is a_loc[((1 * 4 + 2) * 3 + 0) * 3 + 1], that is
    // a_loc[55].
    return a_loc[((static_cast<std::size_t>(i) * nn + k) * bs + l) * bs + m];
  };
  auto phi = [&](int i, int q) { return phiFace[static_cast<std::size_t>(i * nbPointsFace + q)]; };
  for (int i = 0; i < nf; ++i)
    for (int k = 0; k <= i; ++k) {
      // sk integrates with the penalty at the points and s1 without it. A one-node penalty
      // multiplies s1 afterwards, so its interpolated kappa goes unused.
      double sk = 0.0, s1 = 0.0;
      for (int q = 0; q < nbPointsFace; ++q) {
        const double base = regleFace->donnePoids(q) * mesure * rho[static_cast<std::size_t>(q)] * phi(i, q) * phi(k, q);
        sk += base * kappa[static_cast<std::size_t>(q)];
        s1 += base;
      }
      // A coefficient constant on the row: its one value.
      const double valeur =
          nbNoeudsPenalite > 1 ? sk : s1 * static_cast<SimplexChampDefaut*>(champPenalite)->getValeursNoeud(i)[0];
      // Only entries (l, l) are filled, so the mirroring below can copy blocks without transposing
      // them.
      for (int l = 0; l < d; ++l)
        if (!estImpose(i, l) && !estImpose(k, l)) entree(i, k, l, l) += valeur;
    }
  // The upper blocks mirror the lower ones.
  for (int i = 0; i < nf; ++i)
    for (int k = 0; k < i; ++k)
      for (int c = 0; c < d; ++c)
        for (int e = 0; e < d; ++e) entree(k, i, c, e) = entree(i, k, c, e);
}

void enregistreSFLPenalisation()
{
  // Created on the first call only; later calls keep the same prototype.
  static SFLPenalisation* prototype = new SFLPenalisation(exemplaire);
  (void)prototype;
}
