/*
 * Holds the dense system of one boundary face and finds, by name, the solvers that fill it.
 * Prototypes register themselves under a name, and the two factory functions look one up and
 * return its clone. initialiseFace then fixes the sizes, allocates and zeroes the system and
 * tabulates the face shape functions; setSimplex must attach a face before normaleVersElement is
 * called. The object owns a_loc and b_loc, whose lengths derive from blockSize and the node
 * counts, so a size change has to be followed by a new allocation.
 */
#include "solveurs/SolveurFrontiereLocal.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SystemeElementaire.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

RegistreParNom<SolveurFrontiereLocal>& registreSolveursFrontiereLocaux()
{
  // Built on first use, so a prototype constructed during static initialisation finds the registry
  // ready whatever the order of the translation units. It is never destroyed, which keeps lookups
  // valid until the process ends.
  static RegistreParNom<SolveurFrontiereLocal>* registre = new RegistreParNom<SolveurFrontiereLocal>;
  return *registre;
}

SolveurFrontiereLocal::SolveurFrontiereLocal(Exemplaire, const std::string& nom)
{
  registreSolveursFrontiereLocaux().insere(nom, this);
  if (modeVerbeux) std::printf("SolveurFrontiereLocal : ");
}

SolveurFrontiereLocal::SolveurFrontiereLocal(ManagerDeFichier* bloc_) : bloc(bloc_) {}

SolveurFrontiereLocal::SolveurFrontiereLocal() = default;

SolveurFrontiereLocal::SolveurFrontiereLocal(int bs, int lignes, int colonnes) : indiceSecondaire(0), blockSize(bs)
{
  // Sizes come first because alloueSysteme computes both lengths from them. With blockSize 2 and 3
  // x 3 nodes, b_loc gets 6 values and a_loc 36.
  setTaille(lignes, colonnes);
  alloueSysteme();
}

SolveurFrontiereLocal::~SolveurFrontiereLocal()
{
  delete[] a_loc;
  delete[] b_loc;
}

long SolveurFrontiereLocal::tailleB() const
{
  return static_cast<long>(blockSize) * nbLignesB;
}

long SolveurFrontiereLocal::tailleA() const
{
  // The cast applies to the first factor, so the whole product is computed in long rather than
  // int.
  return static_cast<long>(blockSize) * nbLignes * blockSize * nbColonnes;
}

void SolveurFrontiereLocal::alloueSysteme()
{
  delete[] b_loc;
  b_loc = new double[tailleB()];
  delete[] a_loc;
  // Cleared before the size test: with no columns nothing is allocated, and a stale pointer would
  // be freed again by the destructor.
  a_loc = nullptr;
  if (tailleA() != 0) a_loc = new double[tailleA()];
}

void SolveurFrontiereLocal::alloue_a_b_loc()
{
  alloueSysteme();
}

void SolveurFrontiereLocal::initialise_a_b_loc()
{
  std::fill_n(b_loc, tailleB(), 0.0);
  if (a_loc != nullptr) std::fill_n(a_loc, tailleA(), 0.0);
}

void SolveurFrontiereLocal::setTaille(int lignes, int colonnes)
{
  nbLignes = lignes;
  nbColonnes = colonnes;
  nbBlocsA = lignes * colonnes;
  nbLignesB = lignes;
}

int SolveurFrontiereLocal::setSimplex(Simplex* face_, TabCL* conditions_)
{
  // Face and conditions are borrowed, not owned: the destructor frees only the two arrays. The
  // volume element is set separately, through setSimplexVolumique.
  face = face_;
  nbNoeudsFace = face->getNbNoeuds();
  dimensionFace = face->getDimension();
  mesureFace = face->calculMesure(nullptr);
  conditions = conditions_;
  return 0;
}

void SolveurFrontiereLocal::normaleVersElement(double* normale) const
{
  const int d = dimensionFace;
  double tampon[3] = {};
  const double* n = face->normaleUnitaire(tampon);
  // The face's own normal is stored before any test, so each early return below leaves the caller
  // with a usable result.
  std::copy_n(n, d, normale);
  if (!simplexVolumique || simplexVolumique->getNbNoeuds() != nbNoeudsLigne ||
      simplexVolumique->getDimension() != d || d < 2 || d > 3)
    return;
  // The last node is a vertex only when its coordinates are: a row whose
  // owner was not found keeps the mesh's marker there.
  const double* sommet = simplexVolumique->donneNoeud(nbNoeudsLigne - 1);
  const double* origine = face->donneNoeud(0);
  // sens is the normal's component along the vector from face node 0 to the opposite vertex.
  // Normal (0, -1), node 0 at (0, 0) and vertex (0, 1) give sens = -1, so the normal becomes (0,
  // 1). A zero sens leaves it unchanged.
  double sens = 0.0;
  for (int k = 0; k < d; ++k) {
    if (!std::isfinite(sommet[k]) || std::fabs(sommet[k]) >= DBL_MAX) return;
    sens += normale[k] * (sommet[k] - origine[k]);
  }
  if (sens < 0.0)
    for (int k = 0; k < d; ++k) normale[k] = -normale[k];
}

int SolveurFrontiereLocal::affiche(std::ostream& flux)
{
  ecritSystemeElementaire(flux, blockSize, nbLignesB, b_loc, nbBlocsA, a_loc);
  return nbBlocsA;
}

void SolveurFrontiereLocal::lire(std::istream& flux)
{
  SystemeElementaireLu lu =
      litSystemeElementaire(flux, "SolveurFrontiereLocal", nbLignes, nbLignes * nbColonnes);
  delete[] b_loc;
  delete[] a_loc;
  blockSize = lu.blockSize;
  nbLignesB = lu.nbLignes;
  nbBlocsA = lu.nbBlocs;
  b_loc = new double[lu.b.size()];
  std::copy(lu.b.begin(), lu.b.end(), b_loc);
  a_loc = nullptr;
  // A text without matrix values leaves a_loc null, the same state alloueSysteme gives a system
  // with no columns.
  if (!lu.a.empty()) {
    a_loc = new double[lu.a.size()];
    std::copy(lu.a.begin(), lu.a.end(), a_loc);
  }
}

SolveurFrontiereLocal* SolveurFrontiereLocal::creeSolveurFrontiereLocal(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  SolveurFrontiereLocal* prototype = registreSolveursFrontiereLocaux().trouve(type);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le SolveurFrontiereLocal : %s n'existe pas!!!\n",
                         type.c_str());
  return prototype->CloneMDF(bloc);
}

SolveurFrontiereLocal* SolveurFrontiereLocal::creeParNom(const std::string& nom)
{
  SolveurFrontiereLocal* prototype = registreSolveursFrontiereLocaux().trouve(nom);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le SolveurFrontiereLocal : %s n'existe pas!!!\n",
                         nom.c_str());
  return prototype->Clone();
}

void SolveurFrontiereLocal::initialiseFace(int d, int nn, bool avecMatrice, int minimum, int inconnues)
{
  const std::string& nom = donneNom();
  // The count comes from the data file: every process meets the test here,
  // when the model is activated.
  if (bloc != nullptr && bloc->existeCle("NbChampParametre")) {
    int nombre = 0;
    bloc->lireCleFormatee(nombre, std::string("NbChampParametre"));
    TablesP1::verifieNbChampsParametres(nombre, minimum, nom);
  }
  if (d < 2 || d > 3 || nn != d + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres "
                         "attendus\n",
                         nom.c_str(), nn, d);
  // A non-zero inconnues demands an exact match; zero only demands room for d components. For d =
  // 3, a volume block size of 4 passes the second test and 2 ends the run.
  if (inconnues > 0 && blockSizeVolumique != inconnues)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : le solveur volumique a %d inconnues par noeud, %d attendue(s)\n", nom.c_str(),
                         blockSizeVolumique, inconnues);
  if (inconnues == 0 && blockSizeVolumique < d)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : le solveur local a %d inconnues par noeud, il en faut au moins %d\n",
                         nom.c_str(), blockSizeVolumique, d);
  dimensionFace = d;
  nbNoeudsLigne = nn;
  // Drops the links to any previous face, so setSimplex has to be called again after each
  // initialisation.
  face = nullptr;
  conditions = nullptr;
  if (avecMatrice) setIndice(1);
  // Block size and node counts must both be in place before alloue_a_b_loc. That call and the
  // zeroing are virtual, so a derived class can substitute its own storage.
  setBlockSize(blockSizeVolumique);
  setTaille(nn, nn);
  setIndiceSecondaire(0);
  alloue_a_b_loc();
  initialise_a_b_loc();
  regleFace = TablesP1::regle(d - 1, 2, nom);
  nbPointsFace = regleFace->donneNbPoints();
  // Face node i's shape function at face point q is its barycentric
  // coordinate there.
  phiFace.assign(static_cast<std::size_t>((nn - 1) * nbPointsFace), 0.0);
  TablesP1::valeursBase(nn - 1, *regleFace, phiFace.data());
  poidsFace.assign(static_cast<std::size_t>(nn), 0.0);
}

// Returns a buffer that the next call overwrites, so copy the values to keep two points at once.
// On a triangle's edge, shape values 0.25 and 0.75 give {0.25, 0.75, 0}.
const double* SolveurFrontiereLocal::poidsPointFace(int q)
{
  const int nf = nbNoeudsLigne - 1;
  for (int i = 0; i < nf; ++i) poidsFace[static_cast<std::size_t>(i)] = phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
  poidsFace[static_cast<std::size_t>(nf)] = 0.0;
  return poidsFace.data();
}

bool SolveurFrontiereLocal::estImpose(int i, int k) const
{
  // Without a condition table, or with a null entry for the node, the component counts as free.
  if (conditions == nullptr) return false;
  ConditionLimite* cl = *conditions->donneCL(i);
  return cl != nullptr && cl->get_est_cl(k) != 0;
}
