// The mesh model's extrusion of a triangle mesh into layers of prisms, each
// cut into three tetrahedra, handed to another mesh model.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "maillage/LectureMaillageTexte.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;

namespace {

// (y, x) order of the vertical cut: a is below b.
bool estAvantExtrusion(const double* a, const double* b)
{
  return a[1] < b[1] || (a[1] == b[1] && a[0] < b[0]);
}

} // namespace

void ModeleMaillage::extrudeTriangles(const Maillage& plan, int couches, double epaisseur,
                                      std::vector<double>& coordonnees, std::vector<int>& numeros)
{
  const int nn = plan.donneNbNoeuds();
  const int lignes = plan.donneNbElements();
  std::vector<std::array<int, 3>> triangles;
  for (int e = 0; e < lignes; ++e) {
    const int* s = plan.donneT(e);
    // Boundary edges are stored after the triangles with a 0 in their row.
    if (s[0] == 0 || s[1] == 0 || s[2] == 0) continue;
    for (int v = 0; v < 3; ++v)
      if (s[v] < 0 || s[v] > nn)
        ErreurFatale("Erreur : extrusion : le triangle %d a le sommet %d hors des %d noeuds du maillage\n", e, s[v],
                     nn);
    triangles.push_back({s[0], s[1], s[2]});
  }
  const std::int64_t n = static_cast<std::int64_t>(triangles.size());
  const std::int64_t nbNoeuds = static_cast<std::int64_t>(nn) * (couches + 1);
  const std::int64_t nbTetras = 3 * n * couches;
  if (couches < 1 || nbNoeuds > INT_MAX || 4 * nbTetras > INT_MAX)
    ErreurFatale("Erreur : extrusion : %d couches de %d noeuds et %lld triangles ne tiennent pas dans un maillage\n",
                 couches, nn, static_cast<long long>(n));

  coordonnees.assign(static_cast<std::size_t>(nbNoeuds) * 3, 0.0);
  for (int m = 0; m <= couches; ++m)
    for (int k = 1; k <= nn; ++k) {
      double* x = &coordonnees[(static_cast<std::size_t>(m) * nn + k - 1) * 3];
      x[0] = plan.donneX(k)[0];
      x[1] = plan.donneX(k)[1];
      x[2] = m * epaisseur;
    }

  numeros.assign(static_cast<std::size_t>(nbTetras) * 4, 0);
  for (std::int64_t t = 0; t < n; ++t) {
    const std::array<int, 3>& T = triangles[static_cast<std::size_t>(t)];
    // Extremal vertices by position in the stored order.
    int iMin = 0, iMax = 0;
    for (int v = 1; v < 3; ++v) {
      if (estAvantExtrusion(plan.donneX(T[v]), plan.donneX(T[iMin]))) iMin = v;
      if (estAvantExtrusion(plan.donneX(T[iMax]), plan.donneX(T[v]))) iMax = v;
    }
    const int iMid = 3 - iMin - iMax;
    const int tMin = T[iMin], tMid = T[iMid], tMax = T[iMax];
    // Does the middle vertex follow the lowest one in the stored cycle?
    const bool direct = (iMin + 1) % 3 == iMid;
    for (int m = 0; m < couches; ++m) {
      const int bas = m * nn, haut = (m + 1) * nn;
      const std::array<std::array<int, 4>, 3> pieces =
          direct ? std::array<std::array<int, 4>, 3>{{{bas + T[0], bas + T[2], bas + T[1], haut + tMax},
                                                      {bas + tMin, bas + tMid, haut + tMid, haut + tMax},
                                                      {bas + tMin, haut + tMax, haut + tMid, haut + tMin}}}
                 : std::array<std::array<int, 4>, 3>{{{bas + T[0], bas + T[2], bas + T[1], haut + tMax},
                                                      {bas + tMin, haut + tMid, bas + tMid, haut + tMax},
                                                      {bas + tMin, haut + tMid, haut + tMax, haut + tMin}}};
      for (int a = 0; a < 3; ++a) {
        const std::int64_t e = t + n * (3 * m + a);
        int* piece = &numeros[static_cast<std::size_t>(e * 4)];
        for (int v = 0; v < 4; ++v) piece[v] = pieces[a][v];
        // Every element is held the way the element loops assume (positive
        // determinant), whichever way the triangle and the layers run.
        const double* sommets[4];
        for (int v = 0; v < 4; ++v) sommets[v] = &coordonnees[static_cast<std::size_t>(piece[v] - 1) * 3];
        orienteLigne(piece, sommets, 4, 3);
      }
    }
  }
}

void ModeleMaillage::extrusion()
{
  MaillageT* courant = partitionnement ? partitionnement->donneMaillage() : nullptr;
  // The dimension is the same on every process: the whole branch is taken
  // together.
  if (courant != nullptr && courant->donneDimension() == 2) {
    const ContexteParallele& c = contexteRequis("l'extrusion");
    const bool maitre = c.donneRang() == c.donneMaitre();
    std::unique_ptr<Maillage> plan;
    if (partitionnement->estSequentiel()) {
      // Every process holds the whole mesh: no gathering, and only the
      // master builds.
      if (maitre) {
        const int nn = courant->donneNbNoeuds(), ne = courant->donneNbEntites(ELEMENTS);
        const int ns = courant->donneNbSommets();
        std::vector<int> connectivite(static_cast<std::size_t>(ne + 1) * ns, 0);
        const KvPartitionnement::PairOO<int, int>* t = courant->connectivite();
        for (std::size_t i = 0; i < static_cast<std::size_t>(ne) * ns; ++i)
          connectivite[ns + i] = t[i].numero;
        plan = std::make_unique<Maillage>(nn, 2, ne, ns, 0, connectivite.data(), courant->donneCoordonneesNoeud(1));
      }
    } else {
      plan.reset(partitionnement->rassembleMaillage());
    }

    std::unique_ptr<MaillageT> extrude;
    if (maitre) {
      if (!plan || plan->donneNbSommets() != 3)
        ErreurFatale("Erreur : le modele %s n'a pas de maillage de triangles a extruder\n", nom.c_str());
      std::vector<double> coordonnees;
      std::vector<int> numeros;
      extrudeTriangles(*plan, nbCouches, epaisseurExtrusion, coordonnees, numeros);
      const int nbNoeuds = static_cast<int>(coordonnees.size() / 3);
      const int nbElements = static_cast<int>(numeros.size() / 4);
      extrude = std::make_unique<MaillageT>(1, c.donneRang(), nbNoeuds, 3, nbElements, 4, coordonnees.data(),
                                            numeros.data());
    }
    plan.reset();
    MPI_Barrier(c.donneCommunicateur());
    std::array<int, 2> forme{3, 4};
    MPI_Bcast(forme.data(), 2, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
    if (!maitre) extrude = std::make_unique<MaillageT>(c.donneRang(), forme[0], forme[1]);

    // The target was checked at link time.
    auto* cible = dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage3D.c_str()));
    double temps = 0.0;
    cible->remplaceMaillage(temps, *extrude);
  }
  extrusionActive = 0;
}
