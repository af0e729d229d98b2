/*
 * Computes what a boundary face adds to a scalar thermal system, either for an exchange with an
 * outside temperature or for an imposed flux. For each face set_parametres must run first: it
 * binds the geometry and keeps the parameters in members, from which calcul_a_loc and calcul_b_loc
 * integrate over the face points. auxPoints brings the parameter values to those points, whichever
 * way they were given. The registration functions each create one prototype of a law.
 */
#include "solveurs/SFLThermique.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/LecturesFace.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

namespace lf = lecturesface;

const std::string SFLFourier::nomType = "SFLFourier";
const std::string SFLFluxThermique::nomType = "SFLFluxThermique";

// ---------------------------------------------------------------- common

void SFLThermiqueBase::initialise(int d, int nn)
{
  // One unknown per node: the face system has no room for the volume
  // solver's other unknowns.
  initialiseFace(d, nn, true, minimumParametres, 1);
}

void SFLThermiqueBase::auxPoints(SimplexChamp* champ, double* sortie)
{
  // The component count alone selects this reading, so a field that merely happens to have
  // nbPointsFace components is taken point by point too.
  if (champ->getNbComposantes() == nbPointsFace) {
    const double* v = lf::noeud(champ, 0);
    for (int q = 0; q < nbPointsFace; ++q) sortie[q] = v[q];
    return;
  }
  for (int q = 0; q < nbPointsFace; ++q) sortie[q] = lf::interpole(champ, poidsPointFace(q), tampon)[0];
}

// ---------------------------------------------------------------- Fourier

SFLFourier::SFLFourier(Exemplaire e) : SFLThermiqueBase(e, nomType)
{
  // initialise hands this minimum to initialiseFace, so it has to be set at construction.
  minimumParametres = 4;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SFLFourier::SFLFourier(ManagerDeFichier* b) : SFLThermiqueBase(b)
{
  minimumParametres = 4;
  if (b != nullptr && b->existeCle("Enthalpie")) b->lireCleFormatee(enthalpie, std::string("Enthalpie"));
}

int SFLFourier::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 4, {}, 0);
  initialise_a_b_loc();
  setSimplex(f, tab);
  saute = false;
  const auto np = static_cast<std::size_t>(nbPointsFace);
  // Sized before the readings, because auxPoints writes nbPointsFace values through a raw pointer
  // and cannot grow the vector.
  for (auto* t : {&Te, &h, &g, &T}) t->resize(np);
  auxPoints(v[0], Te.data());
  auxPoints(v[1], h.data());
  auxPoints(v[2], g.data());
  auxPoints(v[3], T.data());
  rayonnement = nbChamps == 5;
  // Rewritten for each face, so a value from an earlier face with radiation does not survive into
  // one without it.
  eps = rayonnement ? lf::premiere(v[4]) : 0.0;
  interrupteur = nbChamps > 5 && v[5] != nullptr ? lf::premiere(v[5]) : 1.0;
  int nuls = 0;
  for (int q = 0; q < nbPointsFace; ++q)
    if (h[static_cast<std::size_t>(q)] == 0.0 && eps == 0.0) ++nuls;
  saute = nuls == nbPointsFace;
  return 0;
}

double SFLFourier::coefficient(int q) const
{
  const auto k = static_cast<std::size_t>(q);
  if (!rayonnement) return h[k];
  // The product is T^4 - Te^4 divided by T - Te, in a form that stays defined when both
  // temperatures are equal. With T = 2 and Te = 1 it is 3 * 5 = 15, and 2^4 - 1^4 is 15 as well.
  return h[k] + eps * sigma * (T[k] + Te[k]) * (T[k] * T[k] + Te[k] * Te[k]);
}

void SFLFourier::calcul_a_loc()
{
  if (saute || interrupteur != 1.0) return;
  const int m = nbNoeudsLigne - 1;
  for (int q = 0; q < nbPointsFace; ++q) {
    const double p = mesureFace * regleFace->donnePoids(q) * coefficient(q) * g[static_cast<std::size_t>(q)];
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j)
        a(i, j) += p * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                   phiFace[static_cast<std::size_t>(j * nbPointsFace + q)];
  }
}

void SFLFourier::calcul_b_loc()
{
  if (saute || interrupteur != 1.0) return;
  const int m = nbNoeudsLigne - 1;
  for (int q = 0; q < nbPointsFace; ++q) {
    const auto k = static_cast<std::size_t>(q);
    // With H = 10, T = 300 and Te = 280, enthalpie 1 gives -200 and enthalpie 0 gives 2800.
    const double p = mesureFace * regleFace->donnePoids(q) * (-coefficient(q) * (enthalpie * T[k] - Te[k]));
    for (int i = 0; i < m; ++i) b(i) += p * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
  }
}

// ---------------------------------------------------------------- imposed flux

SFLFluxThermique::SFLFluxThermique(Exemplaire e) : SFLThermiqueBase(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

int SFLFluxThermique::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 1, {}, 0);
  initialise_a_b_loc();
  setSimplex(f, tab);
  // Only the pointer is kept: the value set must still be alive and filled when calcul_b_loc reads
  // it.
  flux = v[0];
  interrupteur = nbChamps > 1 && v[1] != nullptr ? lf::premiere(v[1]) : 1.0;
  return 0;
}

void SFLFluxThermique::calcul_b_loc()
{
  if (interrupteur != 1.0) return;
  q.resize(static_cast<std::size_t>(nbPointsFace));
  auxPoints(flux, q.data());
  bool nul = true;
  for (double x : q) nul = nul && x == 0.0;
  if (nul) return;
  const int m = nbNoeudsLigne - 1;
  for (int i = 0; i < m; ++i) {
    if (estImpose(i, blockSize - 1)) continue;
    double s = 0.0;
    for (int k = 0; k < nbPointsFace; ++k)
      s += regleFace->donnePoids(k) * q[static_cast<std::size_t>(k)] * phiFace[static_cast<std::size_t>(i * nbPointsFace + k)];
    b(i) += mesureFace * s;
  }
}

void enregistreSFLFourier()
{
  // The local static is built on the first call only, so calling again creates no second
  // prototype.
  static SFLFourier* prototype = new SFLFourier(exemplaire);
  (void)prototype;
}

void enregistreSFLFluxThermique()
{
  static SFLFluxThermique* prototype = new SFLFluxThermique(exemplaire);
  (void)prototype;
}
