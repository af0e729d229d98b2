/*
 * Turns a pressure or a traction vector on boundary faces into nodal forces in b_loc. For each
 * face, set_parametres checks the fields and keeps their pointers, then calcul_b_loc reads them
 * back, tests the indicator, interpolates the load at the quadrature points and sums it against
 * the shape functions. initialise has to run before either, as it sets up the face rule. The two
 * solvers share the field check and the loaded-face test, but no state.
 */
#include "solveurs/SFLContrainte.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>

const std::string SFLContrainte::nomType = "SFLContrainte";
const std::string SFLContrainteVect::nomType = "SFLContrainteVect";

// Only the total is compared, after truncating node by node. With nf = 3, values 1, 1.7, 1 give 1
// + 1 + 1 = 3 and load the face; 1, 1, 0.999 give 2 and leave it out.
bool faceChargee(SimplexChamp& indicateur, int nf)
{
  auto& s = static_cast<SimplexChampDefaut&>(indicateur);
  int somme = 0;
  for (int i = 0; i < nf; ++i) somme += static_cast<int>(s.getValeursNoeud(i)[0]);
  return somme == nf;
}

namespace {

// The load and the indicator, or the end of the run: a row without them
// is a data-file error (NbChampParametre below 2).
void verifieChamps(const std::string& nom, int nbChamps, SimplexChamp** v, int minimum)
{
  // The count and the array come before the entries, so that no v[j] is read from a missing array.
  if (nbChamps < minimum || v == nullptr)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a la face, il en faut au moins %d\n", nom.c_str(),
                 nbChamps, minimum);
  for (int j = 0; j < minimum; ++j)
    if (v[j] == nullptr) ErreurFatale("Erreur : %s : pas de valeurs du champ parametre %d\n", nom.c_str(), j);
}

}  // namespace

// ------------------------------------------------------------ SFLContrainte

SFLContrainte::SFLContrainte(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SFLContrainte::SFLContrainte(int d, int nn) : SFLContrainte()
{
  // Inside a constructor the virtual call resolves to this class's own initialise, so the object
  // is ready for set_parametres.
  initialise(d, nn);
}

void SFLContrainte::initialise(int d, int nn)
{
  champPression = champIndicateur = nullptr;
  initialiseFace(d, nn, false, 2);
  // Sized after initialiseFace because the length is the point count of the face rule.
  valeurs.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
}

int SFLContrainte::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  verifieChamps(nomType, nbChamps, v, 2);
  initialise_a_b_loc();
  setSimplex(f, tab);
  // The pointers are kept, not the values: the fields must still be alive when calcul_b_loc runs.
  champPression = v[0];
  champIndicateur = v[1];
  return 0;
}

void SFLContrainte::calcul_b_loc()
{
  const int nf = nbNoeudsLigne - 1, d = dimensionFace, bs = blockSize;
  if (!faceChargee(*champIndicateur, nf)) return;
  // At least one slot, since travail[0] is read below; further components of the field are
  // interpolated but unused.
  travail.resize(static_cast<std::size_t>(std::max(champPression->getNbComposantes(), 1)));
  for (int q = 0; q < nbPointsFace; ++q) {
    champPression->combinaison(poidsPointFace(q), travail.data());
    valeurs[static_cast<std::size_t>(q)] = travail[0];
  }
  normaleVersElement(normale);
  const double* n = normale;
  for (int i = 0; i < nf; ++i) {
    // s is the mean of p phi_i over the face. For a constant p = 3 on a triangle with |F| = 2, s =
    // 1 and each vertex gets 2 along n, 6 in all, which is p |F|.
    double s = 0.0;
    for (int q = 0; q < nbPointsFace; ++q)
      s += regleFace->donnePoids(q) * valeurs[static_cast<std::size_t>(q)] * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
    for (int k = 0; k < d; ++k)
      if (!estImpose(i, k)) b_loc[i * bs + k] += mesureFace * s * n[k];
  }
}

// -------------------------------------------------------- SFLContrainteVect

SFLContrainteVect::SFLContrainteVect(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SFLContrainteVect::SFLContrainteVect(int d, int nn) : SFLContrainteVect()
{
  initialise(d, nn);
}

void SFLContrainteVect::initialise(int d, int nn)
{
  champTraction = champIndicateur = nullptr;
  // valeurs is not sized here, because its stride is the traction's component count, known only
  // once a field is given.
  initialiseFace(d, nn, false, 2);
}

int SFLContrainteVect::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  verifieChamps(nomType, nbChamps, v, 2);
  // calcul_b_loc reads components 0 to d - 1 of each point; with a shorter stride it would run
  // into the next point's values.
  if (v[0]->getNbComposantes() < dimensionFace)
    ErreurFatale("Erreur : %s : la traction (champ parametre 0) a %d composantes, il en faut au moins %d\n",
                 nomType.c_str(), v[0]->getNbComposantes(), dimensionFace);
  initialise_a_b_loc();
  setSimplex(f, tab);
  champTraction = v[0];
  champIndicateur = v[1];
  return 0;
}

void SFLContrainteVect::calcul_b_loc()
{
  const int nf = nbNoeudsLigne - 1, d = dimensionFace, bs = blockSize;
  if (!faceChargee(*champIndicateur, nf)) return;
  const int c = champTraction->getNbComposantes();
  // The stride is c, not d: with c = 3 and d = 2, point 1 starts at index 3 and entries 3 and 4
  // are used.
  valeurs.resize(static_cast<std::size_t>(nbPointsFace * c));
  for (int q = 0; q < nbPointsFace; ++q)
    champTraction->combinaison(poidsPointFace(q), valeurs.data() + static_cast<std::size_t>(q * c));
  mesure = mesureFace;
  for (int i = 0; i < nf; ++i)
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      double s = 0.0;
      for (int q = 0; q < nbPointsFace; ++q)
        s += regleFace->donnePoids(q) * valeurs[static_cast<std::size_t>(q * c + k)] *
             phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] * mesure;
      b_loc[i * bs + k] += s;
    }
}

void enregistreSFLContrainte()
{
  // The static local is built on the first call only; later calls change nothing.
  static SFLContrainte* prototype = new SFLContrainte(exemplaire);
  (void)prototype;
}

void enregistreSFLContrainteVect()
{
  static SFLContrainteVect* prototype = new SFLContrainteVect(exemplaire);
  (void)prototype;
}
