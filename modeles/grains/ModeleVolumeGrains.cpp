/*
 * Resoudre uses the output field V twice: first it holds the global grain index of every own node,
 * then, once the element shares are summed over the processes, that index is replaced by the
 * grain's volume or radius. The ghosts of V must be refreshed between the numbering and the
 * element loop, because an element's vertices can be ghost nodes. One extra slot at the end of the
 * volume table carries the domain's measure through the same reduction. Sets come from
 * listeEnsembles in a fixed order, which decides both the numbering and the owner of a node
 * claimed twice.
 */
#include <petscsys.h>

#include "modeles/grains/ModeleVolumeGrains.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "modeles/grains/MembresNumerotes.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

// The model's constants, kept as they are: 1/pi to nine decimals and a third
// a little above 1/3.
constexpr double unSurPi = 0.318309886;
// Serves both as a vertex's share of a triangle and as the cube root exponent of the 3D radius, so
// a change here moves 2D volumes and 3D radii alike.
constexpr double unTiers = 0.333333333334;

} // namespace

ModeleVolumeGrains::ModeleVolumeGrains(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleVolumeGrains::ModeleVolumeGrains(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // These four keys are optional: when one is absent its member keeps the default from the class,
  // an empty name or 0.
  lireSiPresente(*bloc, "Data.ChoixMultiple", nomChoix);
  lireSiPresente(*bloc, "Data.CompteurTemps", nomCompteur);
  lireSiPresente(*bloc, "Data.SortieVolumes", sortieVolumes);
  lireSiPresente(*bloc, "Data.RayonEq", rayonEq);
  // A missing key is only announced, by the master, and construction goes on; what the missing
  // names imply is settled when the model is solved.
  auto manque = [](const char* cle) {
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
  };
  if (!lireSiPresente(*bloc, "Data.NbChampParametre", nbChampParametre)) manque("NbChampParametre");
  if (!lireSiPresente(*bloc, "Data.NbChampSolution", nbChampSolution)) manque("NbChampSolution");
  if (bloc->existeCle("Data.ChampParametre")) {
    const auto noms = lireValeursCle<std::string>(*bloc, "Data.ChampParametre", 2, nom.c_str());
    nomNumeros = noms[0];
    nomNombres = noms[1];
  } else {
    manque("ChampParametre");
  }
  if (bloc->existeCle("Data.ChampSolution")) {
    const auto noms = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", 2, nom.c_str());
    nomSortie = noms[0];
    nomMoyenne = noms[1];
  } else {
    manque("ChampSolution");
  }
}

ModeleVolumeGrains::ModeleVolumeGrains() = default;

ModeleVolumeGrains::~ModeleVolumeGrains() = default;

// Pairs each retained number field with its grain count. The order of the result matters: Resoudre
// numbers the grains set after set and lets the earlier set keep a shared node.
std::vector<ModeleVolumeGrains::Ensemble> ModeleVolumeGrains::listeEnsembles() const
{
  std::vector<Ensemble> ensembles;
  // Without a number field there is no set: the run then counts 0 grains, and both V and the mean
  // receive -1.
  if (nomNumeros.empty()) return ensembles;
  const MembresNumerotes membres = membresRetenus(*this, nomNumeros, nomChoix);
  std::vector<int> indices = membres.indices;
  // A single field is handled as a list of one index, -1, so that the loop below serves both
  // cases.
  if (membres.seul) indices = {-1};
  for (int k : indices) {
    Ensemble e;
    e.numeros = donneChampParametre(nomMembre(nomNumeros, k).c_str());
    const std::string n = nomMembre(nomNombres, k);
    const Champ_Par* nombre = donneChampParametre(n.c_str());
    if (!nombre || !nombre->getValeurs() || nombre->getNbTotal() < 1)
      ARRET("Erreur : ModeleVolumeGrains %s : le champ du nombre de grains %s n'existe pas\n", nom.c_str(), n.c_str());
    // The count sizes the volume table: a whole number from 0 on.
    const double x = nombre->getValeur(0, 0);
    // Written as a negated range so that a value that is not a number, which fails every
    // comparison, is refused too. The upper bound keeps the conversion to int defined; it drops
    // any fraction, 4.7 giving 4.
    if (!(x >= 0.0 && x < INT_MAX))
      ARRET("Erreur : ModeleVolumeGrains %s : le champ %s annonce %g grains\n", nom.c_str(), n.c_str(), x);
    e.nbGrains = static_cast<int>(x);
    ensembles.push_back(e);
  }
  return ensembles;
}

void ModeleVolumeGrains::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  const std::vector<Ensemble> ensembles = listeEnsembles();
  const Champ_Par* compteur = nullptr;
  // The counter is optional and only serves to name the file, but a name that leads to no usable
  // field stops the run.
  if (!nomCompteur.empty()) {
    compteur = donneChampParametre(nomCompteur.c_str());
    if (!compteur || !compteur->getValeurs() || compteur->getNbTotal() < 1)
      ARRET("Erreur : ModeleVolumeGrains %s : le champ compteur %s n'existe pas\n", nom.c_str(), nomCompteur.c_str());
  }
  Champ_Par* V = donneChampLocal(nomSortie.c_str());
  Champ_Par* M = donneChampLocal(nomMoyenne.c_str());
  if (!V || !M || !M->getValeurs())
    ARRET("Erreur : ModeleVolumeGrains %s : les champs solutions %s et %s doivent exister\n", nom.c_str(),
          nomSortie.c_str(), nomMoyenne.c_str());
  // The mesh is that of the model's own partition, not one taken from V; the fields are checked
  // against it below.
  KvPartitionnement::MaillageT* m = donnePartitionnement() ? donnePartitionnement()->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : ModeleVolumeGrains %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());
  const int d = m->donneDimension();
  if (d != 2 && d != 3)
    ARRET("Erreur : ModeleVolumeGrains %s : maillage de dimension %d (2 ou 3 attendue)\n", nom.c_str(), d);
  // V and every G_k are node fields of this mesh: entity i is node i, and an
  // element's vertices are read through their local indices.
  const int debutNoeuds = m->donnePremierIndice();
  const int finNoeuds = debutNoeuds + m->donneNbNoeuds();
  auto verifieNoeuds = [&](const Champ_Par* c) {
    if (!estChampNoeuds(*c, *m))
      ARRET("Erreur : ModeleVolumeGrains %s : le champ %s n'est pas un champ aux noeuds du maillage du modele\n",
            nom.c_str(), c->donneNom());
  };
  verifieNoeuds(V);
  for (const Ensemble& e : ensembles) verifieNoeuds(e.numeros);

  // Global grain index of every own node, -1 outside the grains.
  for (int i = debutNoeuds; i < finNoeuds; ++i) V->donneValeurs(i)[0] = -1.0;
  // Offset that turns a local number, from 1, into a global index, from 0. With sets of 3 and 2
  // grains it is -1 for the first set (1..3 become 0..2), then 2 for the second (1..2 become
  // 3..4), and ends at 4, hence Ngr = 5.
  long long o = -1;
  for (const Ensemble& e : ensembles) {
    for (int i = debutNoeuds; i < finNoeuds; ++i) {
      const double g = e.numeros->getValeur(i, 0);
      // A node is written only while it still holds -1, which is how the first set that claims it
      // keeps it.
      if (g > 0.001 && V->getValeur(i, 0) == -1.0) V->donneValeurs(i)[0] = g + static_cast<double>(o);
    }
    o += e.nbGrains;
    // Tested before the conversion below, since Ngr = o + 1 has to fit in an int.
    if (o >= INT_MAX) ARRET("Erreur : ModeleVolumeGrains %s : trop de grains (%lld)\n", nom.c_str(), o + 1);
  }
  const int Ngr = static_cast<int>(o + 1);
  const MPI_Comm communicateur = communicateurProcessus();
  int P = 1;
  if (communicateur != MPI_COMM_NULL) MPI_Comm_size(communicateur, &P);
  // A count above the mesh's nodes would size the table (and every
  // process's reduction) for nothing.
  const long long noeuds = nbNoeudsGlobal(*m);
  if (Ngr > noeuds)
    ARRET("Erreur : ModeleVolumeGrains %s : %d grains annonces pour %lld noeuds\n", nom.c_str(), Ngr, noeuds);
  // The elements on a process boundary read the owners' indices.
  V->miseAJourRecouvrement();
  // A number outside 0 .. Ngr - 1 (a grain number above its set's count in
  // the last set, say) belongs to no grain.
  auto grain = [Ngr](double f) { return f > -0.001 && f < Ngr ? static_cast<int>(f) : -1; };

  // (Ngr volumes, then the total measure of the domain.)
  std::vector<double> volumes(static_cast<std::size_t>(Ngr) + 1, 0.0);
  // One share per vertex, a third for a triangle and a quarter for a tetrahedron: a triangle of
  // area 0.6 gives about 0.2 to each vertex, so an element astride two grains is split between
  // them.
  const double poids = d == 2 ? unTiers : 0.25;
  {
    // One simplex is refilled for each element in turn and freed at the end of this block.
    std::unique_ptr<Simplex> simplex(m->creeSimplex());
    if (!simplex) ErreurFatale("Erreur : ModeleVolumeGrains %s : elements de forme inconnue\n", nom.c_str());
    ListeIndices sommets(m->donneNbSommets());
    const int nbIndices = V->getNbTotal();
    for (int e = 0; e < m->nbElementsLocaux(); ++e) {
      m->remplitSimplex(e, simplex.get());
      const double mesure = simplex->calculMesure(nullptr);
      // Counted whether or not the vertices lie in a grain, so the total is the measure of the
      // domain and can exceed the sum of the grain volumes.
      volumes[Ngr] += mesure;
      m->numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
      for (int v = 0; v < sommets.donneNombre(); ++v) {
        // A process can meet this alone, for one of its own elements, which is why the shared
        // refusal used for the data does not fit here.
        if (sommets[v] < 0 || sommets[v] >= nbIndices)
          ErreurFatale("Erreur : ModeleVolumeGrains %s : un sommet de l'element %d n'est pas un noeud du champ %s\n",
                       nom.c_str(), e, V->donneNom());
        const int g = grain(V->getValeur(sommets[v], 0));
        if (g >= 0) volumes[g] += mesure * poids;
      }
    }
  }
  // One reduction for every grain and the total.
  if (P > 1) {
    // Sums in place, so every process ends with the complete table. The length, Ngr + 1, must be
    // the same on all of them.
    MPI_Allreduce(MPI_IN_PLACE, volumes.data(), static_cast<int>(volumes.size()), MPI_DOUBLE, MPI_SUM,
                  communicateur);
    ++statistiquesEchanges().collectives;
  }
  // The total leaves the table here, so that the radius conversion and the file see grains only.
  const double total = volumes[Ngr];
  volumes.pop_back();
  double moyenne = Ngr >= 1 ? total / Ngr : -1.0;

  const bool affiche = modeVerbeux && estProcesseurMaitre() && affichage == 1;
  if (rayonEq != 0) {
    if (affiche) std::printf("               Affichage en rayon equivalent ! \n");
    // Inverts area = pi r^2 in 2D and volume = 4/3 pi r^3 in 3D: an area of 12.566 or a volume of
    // 33.51 both give a radius of about 2. The mean is converted after averaging, so it is the
    // radius of the mean measure: a mean of 5 pi gives 2.24, where averaging radii 1 and 3 would
    // give 2.
    auto rayon = [d](double x) { return d == 2 ? std::sqrt(unSurPi * x) : std::pow(3 * x * 0.25 * unSurPi, unTiers); };
    for (double& x : volumes) x = rayon(x);
    // Without grain the mean stays -1, not a radius.
    if (Ngr >= 1) moyenne = rayon(moyenne);
  } else if (affiche) {
    std::printf("               Affichage en volume ! \n");
  }

  // V still holds grain indices until this loop, which reads each one before overwriting it. It
  // can only run once the volumes are reduced and converted.
  for (int i = debutNoeuds; i < finNoeuds; ++i) {
    const int g = grain(V->getValeur(i, 0));
    V->donneValeurs(i)[0] = g >= 0 ? volumes[g] : -1.0;
  }
  V->miseAJourRecouvrement();
  M->donneValeurs(0)[0] = moyenne;
  if (affiche) std::printf("               %d grains dans le domaine !\n", Ngr);

  // Every process makes this call; ecritFichier itself returns at once on all but the master.
  if (compteur && sortieVolumes != 0) ecritFichier(volumes, compteur->getValeur(0, 0));

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (affiche) std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

// Line i + 1 holds the value of global grain i, with no index column. The text is built whole in
// memory, then handed over in one write; numbers, the counter in the name included, use the
// stream's default six significant digits.
void ModeleVolumeGrains::ecritFichier(const std::vector<double>& valeurs, double compteur) const
{
  if (!estProcesseurMaitre()) return;
  std::ostringstream nomFichier;
  nomFichier << (rayonEq != 0 ? "RayonGrains_" : "VolumeGrains_") << compteur << ".txt";
  std::ostringstream texte;
  for (double x : valeurs) texte << x << "\n";
  if (ecritFichierAtomique(nomFichier.str(), texte.str())) return;
  // A volume file the user asked for and lost would end the run as a success.
  const int raison = errno;
  // The error code was copied before this message because printf may change errno.
  std::printf("Attention : impossible d'ecrire le fichier %s\n", nomFichier.str().c_str());
  ecritureImpossible(nomFichier.str(), raison);
}

void enregistreModeleVolumeGrains() { new ModeleVolumeGrains(exemplaire); }
