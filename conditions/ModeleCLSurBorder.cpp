#include <petscsys.h>

#include "conditions/ModeleCLSurBorder.h"

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/ChampsPar.h"
#include "conditions/CLDirichlet.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using KvPartitionnement::MaillageT;
using Paire = KvPartitionnement::PairOO<int, int>;

// ---------------------------------------------------------------------------
// BorderPlan

void BorderPlan::dimensionne(int d, int c)
{
  if (d < 0 || d > dimensionMax || c > composantesMax)
    ErreurFatale("Erreur : BorderPlan : dimension %d ou %d composantes hors des limites (%d, %d)\n", d, c,
                 dimensionMax, composantesMax);
  dimension = d;
  nbComposantes = c;
}

void BorderPlan::lire(std::istream& flux)
{
  for (int i = 0; i < dimension; ++i) flux >> point[i];
  for (int i = 0; i < dimension; ++i) flux >> normale[i];
  for (int c = 0; c < nbComposantes; ++c) flux >> drapeaux[c];
  for (int c = 0; c < nbComposantes; ++c) flux >> valeurs[c];
}

double BorderPlan::distance(const double* X) const
{
  double s = 0.0;
  for (int i = 0; i < dimension; ++i) s += (point[i] - X[i]) * normale[i];
  return s;
}

bool BorderPlan::aNormale() const
{
  double somme = 0.0;
  for (int i = 0; i < dimension; ++i) somme += std::fabs(normale[i]);
  return std::isfinite(somme) && (dimension == 0 || somme > 0.0);
}

bool BorderPlan::estSurPlan(double precision, const double* X) const { return precision > std::fabs(distance(X)); }

void BorderPlan::donneCL(int* drapeauxSortie, double* valeursSortie) const
{
  for (int c = 0; c < nbComposantes; ++c) {
    drapeauxSortie[c] = drapeaux[c];
    valeursSortie[c] = valeurs[c];
  }
}

// ---------------------------------------------------------------------------
// Border

namespace {

// Opens the value of `cle` in `data`, lets `lit` read it and checks that the
// reads worked and stayed inside the value (a value stream is not bounded by
// its end). The data are the same on every process: so is the decision.
template <class Lecture>
void litValeur(ManagerDeFichier* data, const std::string& cle, const std::string& nomModele, Lecture lit)
{
  std::istream* flux = data->ouvreFluxCle(cle);
  lit(*flux);
  const bool lu = static_cast<bool>(*flux);
  const int depassement = data->fermeFlux(cle.c_str(), flux);
  if (!lu || depassement > 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurBorder %s : la cle %s ne contient pas ce "
                         "qu'elle annonce\n", nomModele.c_str(), cle.c_str());
}
// Local index of a vertex: its number when own, 1 + own count + its ghost
// position otherwise; -1 when it is no ghost of this mesh.
int indiceLocal(const MaillageT& m, const Paire& sommet)
{
  if (sommet.proc == m.donneRang()) return sommet.numero;
  return m.numeroLocalNoeud(sommet.numero, sommet.proc);
}

} // namespace

Border::Border(ManagerDeFichier* data, const std::string& nom) : nomModele(nom)
{
  if (data->existeCle("Dimension")) data->lireCleFormatee(dimension, "Dimension");
  if (dimension > BorderPlan::dimensionMax)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurBorder %s : Dimension %d superieure a %d\n",
                         nomModele.c_str(), dimension, BorderPlan::dimensionMax);
  if (!data->existeCle("Plan")) return;
  avecPlan = true;
  if (data->existeCle("Plan.Precision"))
    litValeur(data, "Plan.Precision", nomModele, [&](std::istream& f) { f >> precision; });
  if (data->existeCle("Plan.Nombres"))
    litValeur(data, "Plan.Nombres", nomModele, [&](std::istream& f) { f >> nbPlans >> nbComposantes; });
  if (nbPlans < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurBorder %s : nombre de plans %d negatif\n",
                         nomModele.c_str(), nbPlans);
  if (nbComposantes < 0 || nbComposantes > BorderPlan::composantesMax)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurBorder %s : %d composantes, hors de 0 .. %d\n",
                         nomModele.c_str(), nbComposantes, BorderPlan::composantesMax);

  // Planes are kept as they are read: a count beyond the planes given costs
  // nothing before the first missing one throws "Cle introuvable" from the
  // value stream.
  for (int k = 0; k < nbPlans; ++k) {
    BorderPlan plan;
    plan.dimensionne(std::max(dimension, 0), nbComposantes);
    const std::string cle = "Plan.Plan" + std::to_string(k);
    if (!data->existeCle(cle))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : ModeleCLSurBorder %s : Plan.Nombres annonce %d plan(s) mais la cle %s manque\n",
                           nomModele.c_str(), nbPlans, cle.c_str());
    litValeur(data, cle, nomModele, [&](std::istream& f) { plan.lire(f); });
    // A zero normal puts every boundary face on the plane.
    if (!plan.aNormale())
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : ModeleCLSurBorder %s : la normale du plan Plan%d est nulle ou n'est pas un "
                           "nombre fini : donnez un vecteur non nul\n",
                           nomModele.c_str(), k);
    plans.push_back(plan);
  }

  priorites.assign(static_cast<std::size_t>(nbPlans) + 1, 1);
  priorites[0] = 2;
  if (data->existeCle("Plan.Priorite"))
    litValeur(data, "Plan.Priorite", nomModele, [&](std::istream& f) {
      for (int k = 1; k <= nbPlans; ++k) f >> priorites[k];
    });

  drapeauxDefaut.assign(static_cast<std::size_t>(nbComposantes), 0);
  valeursDefaut.assign(static_cast<std::size_t>(nbComposantes), 0.0);
  if (data->existeCle("Plan.Defaut"))
    litValeur(data, "Plan.Defaut", nomModele, [&](std::istream& f) {
      for (int& x : drapeauxDefaut) f >> x;
      for (double& x : valeursDefaut) f >> x;
    });
}

Champ_Par* Border::marqueNoeuds(Partitionnement* partitionnement) const
{
  const MaillageT& m = *partitionnement->donneMaillage();
  const bool faux = nbPlans > 0 && dimension != m.donneDimension();
  ErreurFataleCollective(faux ? "Erreur dans le nombre de dimensions!!!\nErreur : ModeleCLSurBorder " + nomModele +
                                    " : Dimension= " + std::to_string(dimension) + " mais le maillage est de dimension " +
                                    std::to_string(m.donneDimension()) + "\n"
                              : std::string());
  // Components 0..n of a node: on no plane's face, on plane 1, ... plane n.
  auto* marques = new P1_Vecteur_Par(partitionnement, "planN", nbPlans + 1);
  // Every own node is tested, not only the boundary ones: only the marks of
  // face vertices are read, and those need no adjacency to be found.
  const int d = m.donneDimension();
  const double* coordonnees = m.donneCoordonnees();
  // Node v's marks are the nbPlans + 1 values from v (nbPlans + 1).
  const std::ptrdiff_t c = nbPlans + 1;
  double* valeurs = marques->getValeurs();
  for (int v = 1; v <= m.donneNbNoeuds(); ++v) {
    const double* x = coordonnees + static_cast<std::ptrdiff_t>(v) * d;
    double* marque = valeurs + v * c;
    for (int k = 1; k <= nbPlans; ++k) marque[k] = plans[k - 1].estSurPlan(precision, x) ? 1.0 : 0.0;
  }
  marques->miseAJourRecouvrement();
  return marques;
}

std::vector<int> Border::facesSurPlans(Partitionnement* partitionnement, Champ_Par& marques) const
{
  const MaillageT& m = *partitionnement->donneMaillage();
  const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  const int s = m.donneNbSommets();
  // The face's own vertices: every entry of the row but the closing 0.
  const int nbSommetsFace = s - 1;
  std::vector<int> planF(static_cast<std::size_t>(E - L), 0);
  std::vector<int> sommets(static_cast<std::size_t>(std::max(nbSommetsFace, 0)));
  std::string erreur;
  for (int f = L; f < E && erreur.empty(); ++f) {
    const Paire* ligne = m.connectivite() + static_cast<std::ptrdiff_t>(f) * s;
    for (int i = 0; i < nbSommetsFace; ++i) {
      sommets[i] = indiceLocal(m, ligne[i]);
      if (sommets[i] < 1 || sommets[i] >= marques.getNbTotal())
        erreur = "Erreur : ModeleCLSurBorder " + nomModele + " : un sommet d'une face frontiere n'est pas un noeud de "
                 "ce processus\n";
    }
    for (int k = 1; k <= nbPlans && erreur.empty(); ++k) {
      bool surPlan = true;
      for (int i = 0; i < nbSommetsFace && surPlan; ++i) surPlan = marques.getValeur(sommets[i], k) == 1.0;
      if (surPlan) planF[f - L] = k;
    }
  }
  ErreurFataleCollective(erreur);
  return planF;
}

void Border::signalePlansVides(const std::vector<int>& planF)
{
  if (plansVidesSignales || nbPlans == 0) return;
  plansVidesSignales = true;
  std::vector<int> nbFaces(static_cast<std::size_t>(nbPlans) + 1, 0);
  for (int k : planF) ++nbFaces[k];
  MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL)
    MPI_Allreduce(MPI_IN_PLACE, nbFaces.data(), nbPlans + 1, MPI_INT, MPI_SUM, communicateur);
  nbFacesParPlan = std::move(nbFaces);
  avertitPlansVides();
}

void Border::avertitPlansVides() const
{
  if (!estProcesseurMaitre()) return;
  for (int k = 1; k < static_cast<int>(nbFacesParPlan.size()); ++k)
    if (nbFacesParPlan[k] == 0)
      Avertissement("Attention : ModeleCLSurBorder %s : aucune face frontiere sur le plan Plan%d : il n'impose "
                    "rien\n", nomModele.c_str(), k - 1);
}

void Border::rappelle(bool surFaces) const
{
  if (estProcesseurMaitre()) {
    std::printf(surFaces ? "Construction des Conditions Limites Plan sur les Faces ... "
                         : "Construction des Conditions Limites Plan ... ");
    marqueLigneOuverte(true);
    std::printf("effectuee.\n");
  }
  marqueLigneOuverte(false);
  avertitPlansVides();
}

void Border::appliqueSurFaces(Partitionnement* partitionnement, ChampCL_Par* champ)
{
  if (estProcesseurMaitre()) {
    std::printf("Construction des Conditions Limites Plan sur les Faces ... ");
    marqueLigneOuverte(true);
  }
  std::unique_ptr<Champ_Par> marques(marqueNoeuds(partitionnement));
  const std::vector<int> planF = facesSurPlans(partitionnement, *marques);
  const int L = partitionnement->donneMaillage()->nbElementsLocaux();
  for (std::size_t i = 0; i < planF.size(); ++i) {
    const int k = planF[i];
    const int* drapeaux = k > 0 && nbPlans > 0 ? plans[k - 1].donneDrapeaux() : drapeauxDefaut.data();
    const double* valeurs = k > 0 && nbPlans > 0 ? plans[k - 1].donneValeurs() : valeursDefaut.data();
    ConditionLimite** entree = champ->adresseCL(L + static_cast<int>(i));
    delete *entree;
    *entree = nullptr;
    *entree = new CLVecteurDirichlet(nbComposantes, drapeaux, valeurs);
  }
  if (estProcesseurMaitre()) std::printf("effectuee.\n");
  marqueLigneOuverte(false);
  signalePlansVides(planF);
}

void Border::appliqueSurNoeuds(Partitionnement* partitionnement, ChampCL_Par* champ)
{
  if (estProcesseurMaitre()) {
    std::printf("Construction des Conditions Limites Plan ... ");
    marqueLigneOuverte(true);
  }
  std::unique_ptr<Champ_Par> marques(marqueNoeuds(partitionnement));
  const std::vector<int> planF = facesSurPlans(partitionnement, *marques);
  const MaillageT& m = *partitionnement->donneMaillage();
  const int L = m.nbElementsLocaux(), s = m.donneNbSommets();

  // From now on a node's group g is marked when one of its faces here lies
  // on plane g (group 0: on none); the holders' marks meet at the owner.
  marques->initialise(0.0);
  for (std::size_t i = 0; i < planF.size(); ++i) {
    const Paire* ligne = m.connectivite() + static_cast<std::ptrdiff_t>(L + i) * s;
    for (int j = 0; j < s - 1; ++j) *marques->getAdresseValeur(indiceLocal(m, ligne[j]), planF[i]) = 1.0;
  }
  marques->combineRecouvrement(nuv::Maximise<double>());

  std::vector<int> R(static_cast<std::size_t>(nbComposantes) + 1);
  std::vector<double> W(static_cast<std::size_t>(nbComposantes) + 1);
  // Node v's groups are the nbPlans + 1 values from v (nbPlans + 1).
  const std::ptrdiff_t c = nbPlans + 1;
  const double* groupes = marques->getValeurs();
  for (int v = 1; v <= m.donneNbNoeuds(); ++v) {
    int meilleure = -1;
    const double* groupe = groupes + v * c;
    for (int g = 0; g <= nbPlans; ++g) {
      if (groupe[g] != 1.0 || priorites[g] < meilleure) continue;
      const int* F = g == 0 ? drapeauxDefaut.data() : plans[g - 1].donneDrapeaux();
      const double* V = g == 0 ? valeursDefaut.data() : plans[g - 1].donneValeurs();
      if (priorites[g] > meilleure) {
        std::copy(F, F + nbComposantes, R.begin());
        std::copy(V, V + nbComposantes, W.begin());
        meilleure = priorites[g];
      }
      for (int c = 0; c < nbComposantes; ++c) {
        if (F[c] != 1) continue;
        if (R[c] == 0) {
          R[c] = 1;
          W[c] = V[c];
        } else if (R[c] == 1) {
          W[c] = std::min(W[c], V[c]);
        }
      }
    }
    if (meilleure == -1) continue;
    ConditionLimite** entree = champ->adresseCL(v);
    delete *entree;
    *entree = nullptr;
    *entree = new CLDirichlet(nbComposantes, R.data(), W.data(), nullptr, false);
  }
  if (estProcesseurMaitre()) std::printf("effectuee.\n");
  marqueLigneOuverte(false);
  signalePlansVides(planF);
}

// ---------------------------------------------------------------------------
// ModeleCLSurBorder

// Everything the planes' conditions are computed from, besides the "Data"
// block (which a run does not change): a node's marks come from its owner's
// coordinates, a face's plane from the marks of its vertices found through
// the ghost list, a node's condition from the planes of its faces on every
// process that holds one. Equal on every process, bit for bit: the same
// conditions.
struct ModeleCLSurBorder::Apercu {
  std::unique_ptr<Border> border;
  const Partitionnement* partitionnement = nullptr;
  const MaillageT* maillage = nullptr;
  std::vector<long long> tailles;
  std::vector<double> coordonnees;       // own nodes 1 .. nbNoeuds
  std::vector<Paire> faces;              // rows of the appended boundary faces
  std::vector<Paire> fantomes;           // the ghost list
  std::uint64_t etatPropres = 0;         // the condition field's stamps after the build
  std::uint64_t etatExternes = 0;

  // The mesh's pieces, in place.
  struct Vue {
    std::vector<long long> tailles;
    const double* coordonnees;
    std::size_t nbCoordonnees;
    const Paire* faces;
    std::size_t nbFaces;
    const Paire* fantomes;
    std::size_t nbFantomes;
  };

  static Vue vue(const MaillageT& m, int support)
  {
    const int d = m.donneDimension(), s = m.donneNbSommets();
    const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
    const double* x = m.donneCoordonnees();
    Vue v;
    v.tailles = {d, s, m.donneRang(), m.donnePremierIndice(KvPartitionnement::NOEUDS), m.donneNbNoeuds(),
                 m.nbNoeudsRecouvrement(), L, E, m.donneIndiceFin(support), m.donneNbExternes(support),
                 m.donneGenerationRecouvrement(), m.donneGenerationVoisNoeuds()};
    v.coordonnees = x && d > 0 ? x + d : nullptr;
    v.nbCoordonnees = v.coordonnees ? static_cast<std::size_t>(m.donneNbNoeuds()) * d : 0;
    v.faces = E > L && s > 0 ? m.connectivite() + static_cast<std::ptrdiff_t>(L) * s : nullptr;
    v.nbFaces = v.faces ? static_cast<std::size_t>(E - L) * s : 0;
    v.fantomes = m.noeudsRecouvrement();
    v.nbFantomes = v.fantomes ? static_cast<std::size_t>(m.nbNoeudsRecouvrement()) : 0;
    return v;
  }

  template <class T>
  static bool memes(const std::vector<T>& garde, const T* p, std::size_t n)
  {
    return garde.size() == n && (n == 0 || std::memcmp(garde.data(), p, n * sizeof(T)) == 0);
  }

  void note(const Partitionnement* p, const MaillageT& m, int support)
  {
    const Vue v = vue(m, support);
    partitionnement = p;
    maillage = &m;
    tailles = v.tailles;
    coordonnees.assign(v.coordonnees, v.coordonnees + v.nbCoordonnees);
    faces.assign(v.faces, v.faces + v.nbFaces);
    fantomes.assign(v.fantomes, v.fantomes + v.nbFantomes);
  }

  bool inchange(const Partitionnement* p, const MaillageT& m, int support) const
  {
    if (p != partitionnement || &m != maillage) return false;
    const Vue v = vue(m, support);
    return v.tailles == tailles && memes(coordonnees, v.coordonnees, v.nbCoordonnees) &&
           memes(faces, v.faces, v.nbFaces) && memes(fantomes, v.fantomes, v.nbFantomes);
  }
};

ModeleCLSurBorder::ModeleCLSurBorder(Exemplaire e) : ModeleConditionsLimites(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleCLSurBorder::ModeleCLSurBorder(ManagerDeFichier* b) : ModeleConditionsLimites(b)
{
  std::unique_ptr<ManagerDeFichier> data(bloc ? bloc->creeManagerCle("Data") : nullptr);
  if (data) Border verifie(data.get(), nom);
}

ModeleCLSurBorder::ModeleCLSurBorder() = default;

ModeleCLSurBorder::~ModeleCLSurBorder() = default;

void ModeleCLSurBorder::Resoudre()
{
  Modele::Resoudre();
  Partitionnement* partitionnement = donnePartitionnement();
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  // Kept only when every process keeps: a node moved on its owner changes
  // the conditions of its ghost copies' faces elsewhere. Every process has
  // a last build or none (builds are collective).
  int garde = 0;
  if (apercu) {
    garde = m && champCL->donneEtatPropres() == apercu->etatPropres &&
                    (entite == 0 || champCL->donneEtatExternes() == apercu->etatExternes) &&
                    apercu->inchange(partitionnement, *m, entite)
                ? 1
                : 0;
    MPI_Comm communicateur = communicateurProcessus();
    if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &garde, 1, MPI_INT, MPI_MIN, communicateur);
  }
  if (garde) {
    // The build leaves the ghosts free; a solve may have copied the owners'
    // conditions onto them since.
    champCL->libereExternes();
    apercu->border->rappelle(entite == 1);
    return;
  }
  apercu.reset();
  remetConditionsLibres();
  std::unique_ptr<ManagerDeFichier> data(bloc ? bloc->creeManagerCle("Data") : nullptr);
  if (!data) return;
  auto border = std::make_unique<Border>(data.get(), nom);
  if (!border->aDesPlans()) return;
  if (entite == 1)
    border->appliqueSurFaces(partitionnement, champCL.get());
  else
    border->appliqueSurNoeuds(partitionnement, champCL.get());
  apercu = std::make_unique<Apercu>();
  apercu->border = std::move(border);
  apercu->note(partitionnement, *partitionnement->donneMaillage(), entite);
  apercu->etatPropres = champCL->donneEtatPropres();
  apercu->etatExternes = champCL->donneEtatExternes();
}

void enregistreModeleCLSurBorder() { new ModeleCLSurBorder(exemplaire); }
