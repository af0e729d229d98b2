/*
 * Builds the P1 element system of a least-squares Poisson problem and runs the distributed solve
 * that turns a plane velocity into its stream function. Sizing fills the reference tables once;
 * set_parametres then brings the gradients, the measure and the field to the current element, and
 * the matrix and right-hand side routines read what it left, so it must come before them. The
 * solve rotates the velocity, pins one node in each connected part of the mesh, then passes this
 * same object to the linear solver as its element.
 */
#include <petscsys.h>

#include "solveursglobaux/LignesCourant.h"

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChamp.h"
#include "conditions/CLDirichlet.h"
#include "conditions/ChampCL_Par.h"
#include "maillage/IntegSimplex.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/TablesP1.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

const std::string LignesCourant::nomType = "LignesCourant";

namespace {

using KvPartitionnement::MaillageT;

// Union-find over the local node indices, with path halving.
int racine(std::vector<int>& parent, int i)
{
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// Pins psi = 0 at the node of lowest global number of every connected part
// of the mesh. Each process joins the nodes of its elements (own and ghost
// nodes alike), then the parts' smallest numbers travel through the shared
// nodes until no process sees a smaller one: one round per process a part
// crosses, each linear in the local mesh.
void epingleComposantes(Partitionnement* partition, ChampCL_Par& conditions)
{
  MaillageT& m = *partition->donneMaillage();
  std::unique_ptr<Champ_Par> etiquette(creeChamp_ParVide(partition, "P1_Scalaire_Par", "Composante", 0, 0));
  const int debut = etiquette->getIndiceDebut(), fin = etiquette->getIndiceFin();
  const int total = etiquette->getNbTotal();
  // Labels are global node numbers held as doubles, which represent every int exactly; the
  // equality test at the end relies on that.
  for (int k = debut; k < fin; ++k) *etiquette->getAdresseValeur(k, 0) = m.donneOrigineNoeuds()[k].numero;
  etiquette->miseAJourRecouvrement();

  std::vector<int> parent(static_cast<std::size_t>(total));
  std::iota(parent.begin(), parent.end(), 0);
  std::unique_ptr<ListeIndices> liste(m.creeNumerosLocaux(KvPartitionnement::NOEUDS));
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    m.numerosLocaux(KvPartitionnement::NOEUDS, e, liste.get());
    // The root found here stays a root through the inner loop, since other roots are only hung
    // under it. Nodes 4, 7, 9 give parent[7] = parent[9] = 4; a later element with 9 and 12 finds
    // 4 again and hangs 12 there.
    const int premier = racine(parent, (*liste)[0]);
    for (int v = 1; v < liste->donneNombre(); ++v) {
      const int r = racine(parent, (*liste)[v]);
      if (r != premier) parent[r] = premier;
    }
  }

  MPI_Comm c = contexteParallele->donneCommunicateur();
  const nuv::Minimise<double> minimum;
  std::vector<double> plusPetit(static_cast<std::size_t>(total));
  for (;;) {
    // A full pass of its own: resetting inside the next loop would wipe a minimum already gathered
    // from another node of the same part.
    for (int k = debut; k < total; ++k) plusPetit[racine(parent, k)] = HUGE_VAL;
    for (int k = debut; k < total; ++k) {
      double& p = plusPetit[racine(parent, k)];
      p = std::min(p, *etiquette->getAdresseValeur(k, 0));
    }
    int change = 0;
    for (int k = debut; k < total; ++k) {
      double* v = etiquette->getAdresseValeur(k, 0);
      const double p = plusPetit[racine(parent, k)];
      // Strict comparison: labels can only go down, so the rounds end.
      if (p < *v) {
        *v = p;
        change = 1;
      }
    }
    // The maximum makes all processes leave in the same round; one that left early would be
    // missing from the next reduction.
    MPI_Allreduce(MPI_IN_PLACE, &change, 1, MPI_INT, MPI_MAX, c);
    if (!change) break;
    // Lowered ghost labels must reach the other copies before the refresh. If process A finds 3
    // and B finds 5 for one part, the node they share gets 3, B lowers its other nodes to 3 in the
    // second round, and the third finds nothing to change.
    etiquette->combineRecouvrement(minimum);
    etiquette->miseAJourRecouvrement();
  }

  const int drapeau = 1;
  const double zero = 0.0;
  // Global numbers being unique, one node per part still carries its own number, and only the
  // process that owns it pins it. A node that belongs to no element is a part by itself and is
  // pinned too. Without a pin, psi would be fixed only up to a constant on the part.
  for (int k = debut; k < fin; ++k)
    if (*etiquette->getAdresseValeur(k, 0) == m.donneOrigineNoeuds()[k].numero) {
      // The slot owns its condition, so the old one is freed before being replaced.
      ConditionLimite** place = conditions.adresseCL(k);
      delete *place;
      *place = new CLDirichlet(1, &drapeau, &zero, nullptr, false);
    }
}

}  // namespace

LignesCourant::LignesCourant(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LignesCourant::LignesCourant() = default;

LignesCourant::LignesCourant(ManagerDeFichier* bloc_) : SolveurMultiChamp(bloc_) {}

LignesCourant::LignesCourant(int dimension, int nbSommets, int parametres)
{
  initialise(dimension, nbSommets, parametres);
}

LignesCourant::~LignesCourant() = default;

const std::string& LignesCourant::donneNom() const
{
  return nomType;
}

SolveurLocal* LignesCourant::CloneMDF(ManagerDeFichier* bloc_)
{
  return new LignesCourant(bloc_);
}

// The copy takes neither sizes nor tables: it must go through initialise before it is given an
// element.
SolveurLocal* LignesCourant::Clone()
{
  return new LignesCourant();
}

int LignesCourant::lireParametres(int, int, ManagerDeFichier*)
{
  // Every process reads the same block, so every one stops here.
  ErreurFatalePartagee(estProcesseurMaitre(),
                       "Erreur : %s : ce solveur local ne se lit pas d'un fichier de donnees (il n'a pas de "
                       "parametres) ; la fonction de courant se calcule par calculLignesCourant\n",
                       nomType.c_str());
}

void LignesCourant::initialise(int dimension, int nbSommets, int)
{
  // Simplices only: 3 vertices in dimension 2, 4 in dimension 3.
  if (dimension < 1 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatale("Erreur : %s : %d sommets par element en dimension %d\n", nomType.c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  const int une = 1;
  setChamps(1, &une);
  setSymetrique(1);
  setBlockSize(1);
  setTaille(n, n);
  alloue_a_b_loc();
  setEntite(0);
  setResolution(9, 1);
  const int zero = 0;
  setOptionsChamps(1, &zero);

  const int degre = 1, genre = 1;
  R1.reset(nuv::IntegSimplex::creeIntegSimplex(d, &degre, &genre));
  if (!R1) ErreurFatale("Erreur : %s : pas de regle d'integration de dimension %d\n", nomType.c_str(), d);
  nbPointsR1 = R1->donneNbPoints();
  N1.assign(static_cast<std::size_t>(n) * nbPointsR1, 0.0);
  Gref.assign(static_cast<std::size_t>(n) * d * nbPointsR1, 0.0);
  G.assign(Gref.size(), 0.0);
  TablesP1::valeursBase(n, *R1, N1.data());
  TablesP1::gradientsReference(d, *R1, Gref.data());
}

int LignesCourant::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  if (d == 0) ErreurFatale("Erreur : %s : element demande avant que le solveur soit dimensionne\n", nomType.c_str());
  if (nbChamps < 1 || !valeurs || !valeurs[0] || valeurs[0]->getNbComposantes() < d)
    ErreurFatale("Erreur : %s : il faut un champ parametre de %d composantes\n", nomType.c_str(), d);
  element = simplex;
  // The absolute value keeps the matrix positive whatever the orientation of the vertices.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  simplex->calculJacobienInverse();
  TablesP1::gradientsReels(*simplex, nbPointsR1, Gref.data(), G.data());
  // Valid only as long as the caller keeps this element's field alive.
  champ = valeurs[0];
  return 0;
}

// P1 gradients are constant on the element, so the values at point 0 suffice and the integral is
// the measure times a dot product. With measure 0.5 and gradients (-1,-1), (1,0), (0,1), the first
// row is 1, -0.5, -0.5. Each row sums to zero, which is why a constant must be fixed elsewhere.
void LignesCourant::calculMatrice(double* K) const
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < d; ++k)
        s += G[(static_cast<std::size_t>(i) * d + k) * nbPointsR1] * G[(static_cast<std::size_t>(j) * d + k) * nbPointsR1];
      K[i * n + j] = mesure * s;
    }
}

void LignesCourant::calculSecondMembre(double* b) const
{
  std::fill_n(b, n, 0.0);
  if (d != 2 && d != 3) return;
  // Room for all the components of the field, though only the first d are used.
  std::vector<double> a(static_cast<std::size_t>(std::max(champ->getNbComposantes(), d)));
  for (int q = 0; q < nbPointsR1; ++q) {
    champ->combinaison(R1->donnePoint(q), a.data());
    const double w = R1->donnePoids(q);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) b[i] += mesure * w * a[k] * G[(static_cast<std::size_t>(i) * d + k) * nbPointsR1 + q];
  }
}

void LignesCourant::calcul_a_loc()
{
  // Cleared first because the block is added to what the array holds.
  std::fill_n(a_loc, tailleA(), 0.0);
  travail.assign(static_cast<std::size_t>(n) * n, 0.0);
  calculMatrice(travail.data());
  ajoute_bloc_a_loc(0, 0, travail.data(), 0, 0);
}

void LignesCourant::calcul_b_loc()
{
  std::fill_n(b_loc, tailleB(), 0.0);
  travail.assign(static_cast<std::size_t>(n), 0.0);
  calculSecondMembre(travail.data());
  ajoute_bloc_b_loc(0, travail.data());
}

int LignesCourant::calcul_b_loc_neumann()
{
  // The element loop adds a boundary entry's matrix too: both must be
  // empty, not the last element's.
  initialise_a_b_loc();
  return 0;
}

int LignesCourant::calculLignesCourant(Partitionnement* partition, Champ_Par* vitesse, Champ_Par* psi,
                                       const std::string& option)
{
  const bool maitre = estProcesseurMaitre();
  if (d == 0)
    ErreurFatalePartagee(maitre, "Erreur : %s : fonction de courant demandee a un solveur non dimensionne\n",
                         nomType.c_str());
  if (maitre) std::printf("\n\nCalcul des Lignes de Courant ... \n");
  // psi is left untouched on this return.
  if (d != 2) {
    if (maitre)
      std::printf("Attention : %s : la fonction de courant n'est definie qu'en dimension 2 (dimension %d), rien "
                  "n'est calcule\n",
                  nomType.c_str(), d);
    return 0;
  }
  if (!partition || !partition->donneMaillage() || partition->donneMaillage()->donneDimension() != d || !vitesse ||
      !psi || vitesse->getNbComposantes() < d || psi->getNbComposantes() != 1)
    ErreurFatalePartagee(maitre,
                         "Erreur : %s : il faut un maillage de dimension %d, une vitesse de %d composantes et un "
                         "champ scalaire\n",
                         nomType.c_str(), d, d);

  // The rotated field a = (v, -u), divided by |u| with "norme".
  std::unique_ptr<Champ_Par> U(creeChamp_ParVide(partition, "P1_Vecteur_Par", "U", 0, 0));
  const bool norme = option == "norme";
  for (int k = U->getIndiceDebut(); k < U->getIndiceFin(); ++k) {
    // For velocity (3, 4), a is (4, -3); with "norme" the modulus 5 gives (0.8, -0.6).
    const double u = vitesse->getValeur(k, 0), v = vitesse->getValeur(k, 1);
    double facteur = 1.0;
    if (norme) {
      const double module = std::sqrt(u * u + v * v);
      facteur = module != 0.0 ? 1.0 / module : 0.0;
    }
    *U->getAdresseValeur(k, 0) = facteur * v;
    *U->getAdresseValeur(k, 1) = -facteur * u;
  }
  // Elements also touch ghost nodes, whose values the loop above did not set.
  U->miseAJourRecouvrement();

  ChampCL_Par conditions(partition, 0);
  epingleComposantes(partition, conditions);
  psi->initialise(0.0);

  SolveurLineaire solveur(this);
  solveur.setMaillageT(partition->donneMaillage());
  solveur.setChampCL(&conditions);
  Champ_Par* parametres[] = {U.get()};
  solveur.setChampsParametres(1, parametres);
  double temps[2] = {0.0, 0.0};
  if (solveur.Resoudre(temps, 1, &psi, 1e-8, 1, 1) != 0)
    ErreurFatalePartagee(maitre, "Erreur : %s : la resolution de la fonction de courant a echoue : %s\n",
                         nomType.c_str(), solveur.donneMessageEchec().c_str());
  // Only a warning: psi is kept as the solver left it, unlike the failure above, which stops the
  // run.
  if (solveur.getCodeDeConvergence() <= 0 && maitre)
    std::printf("Attention : %s : le solveur lineaire n'a pas converge (code %d, residu %g)\n", nomType.c_str(),
                solveur.getCodeDeConvergence(), solveur.getNormeDuResidu());

  // For example, 10 becomes 2.30, -10 becomes -2.30 and 0.5 becomes -0.69; pinned nodes at 0 stay
  // at 0.
  if (option == "log") {
    for (int k = psi->getIndiceDebut(); k < psi->getIndiceFin(); ++k) {
      double* p = psi->getAdresseValeur(k, 0);
      *p = *p > 0.0 ? std::log(*p) : (*p < 0.0 ? -std::log(-*p) : 0.0);
    }
    psi->miseAJourRecouvrement();
  }
  if (maitre) std::printf("Calcul des lignes de courant effectue.\n");
  return 0;
}

// The static is initialised on the first call only, so calling again creates no second prototype.
void enregistreLignesCourant()
{
  // On the heap and never freed: the registry keeps the prototype.
  static LignesCourant* prototype = new LignesCourant(exemplaire);
  (void)prototype;
}
