/*
 * Reads a reference shape and its options from a parameter block, then draws one turned and moved
 * copy per fibre into a raster screen and projects that screen onto an element field. Construction
 * only reads keys; the screen needs the mesh, so it is built at activation, or by the next solve
 * after a mesh change has dropped it. Resoudre reads centres, then vectors, derives the angles,
 * draws and projects, each step using the members filled by the one before. Fibre sizes and values
 * are broadcast from the master, so the processes must enter a solve together and reach the same
 * checks.
 */
#include <petscsys.h>

#include "geometrie/ecrans/ModeleEcran.h"

#include "champs/parallele/ChampsPar.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ProjectionEcran.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <string>

namespace {

// The most fibres a solve reads: a count from the master's fields is
// checked before it sizes the broadcast arrays.
constexpr long long nbFibresMaximum = 1LL << 26;

// Reads the keys of one solid block; every missing or short key ends the run
// (the same on every process, which all read the same block).
class LecteurForme
{
public:
  // The block is held by reference and must outlive the reader. Keys are formed by plain
  // concatenation, so the prefix carries its final dot.
  LecteurForme(ManagerDeFichier& bloc, std::string prefixe) : bloc(bloc), prefixe(std::move(prefixe)) {}

  // Callers depend on this not returning: entier and reels go straight on to read the key.
  [[noreturn]] void manque(const std::string& cle) const
  {
    ErreurFatalePartagee(estProcesseurMaitre(), "%s  manque\n", (prefixe + cle).c_str());
  }
  bool existe(const char* cle) const { return bloc.existeCle(prefixe + cle); }
  int entier(const char* cle) const
  {
    if (!existe(cle)) manque(cle);
    int v = 0;
    bloc.lireCleFormatee(v, prefixe + cle);
    return v;
  }
  // Reads at most n numbers, stopping early at the first text that is not one; further values are
  // left unread.
  std::vector<double> reels(const char* cle, int n) const
  {
    if (!existe(cle)) manque(cle);
    std::vector<double> v;
    std::istream* flux = bloc.ouvreFluxCle(prefixe + cle);
    double x = 0.0;
    while (static_cast<int>(v.size()) < n && *flux >> x) v.push_back(x);
    bloc.fermeFlux((prefixe + cle).c_str(), flux);
    if (static_cast<int>(v.size()) < n)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran : la cle \"%s\" attend %d reels\n",
                           (prefixe + cle).c_str(), n);
    // A 2-D point gets a zero third coordinate, and a lone radius stays at index 0. The resize
    // would also cut a longer list, so n must not exceed 3.
    v.resize(3, 0.0);
    return v;
  }
  // "Dimension", 2 or 3 (3 only when `seulement3`).
  int dimension(bool seulement3 = false) const
  {
    const int d = entier("Dimension");
    if (d != 3 && (seulement3 || d != 2))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran : \"%sDimension\" vaut %d, il faut %s\n",
                           prefixe.c_str(), d, seulement3 ? "3" : "2 ou 3");
    return d;
  }

private:
  ManagerDeFichier& bloc;
  std::string prefixe;
};

// Keeps the argument of acos and asin in [-1, 1]: rounding can give 1.0000000000000002, for which
// they return NaN.
double borne(double v) { return std::max(-1.0, std::min(1.0, v)); }

} // namespace

ModeleEcran::ModeleEcran(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// These are defined here, where Ecran and ZoneGeometrique are complete: the header only declares
// them, and unique_ptr needs the full type to delete its object.
ModeleEcran::ModeleEcran() = default;
ModeleEcran::~ModeleEcran() = default;

ModeleEcran::ModeleEcran(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // Comes first because the axis check below calls forme, which is non-null once this returns.
  lisFormes();
  // The presence of the key is what turns periodicity on; its value is the excluded axis, so 0 is
  // a real choice and not "off".
  if (bloc->existeCle(std::string("Data.Periodique"))) {
    bloc->lireCleFormatee(axeExclu, std::string("Data.Periodique"));
    periodique = 1;
    decalage = 0.0;
    if (bloc->existeCle(std::string("Data.Shift"))) bloc->lireCleFormatee(decalage, std::string("Data.Shift"));
    if (axeExclu < 0 || axeExclu >= forme->donneDimension())
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : \"Data.Periodique\" vaut %d, il faut un axe de 0 a %d\n",
                           nom.c_str(), axeExclu, forme->donneDimension() - 1);
  }
  resolution = 100;
  if (bloc->existeCle(std::string("Data.Resolution"))) bloc->lireCleFormatee(resolution, std::string("Data.Resolution"));
  // construitEcran casts this to unsigned, where a negative value would become a huge pixel count.
  if (resolution <= 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : \"Data.Resolution\" doit etre positive\n", nom.c_str());
  if (!bloc->existeCle(std::string("DependanceModifiable.Champ")))
    ErreurFatalePartagee(estProcesseurMaitre(), "DependanceModifiable.Champ  manque\n");
  // Only the name is kept; the field itself is looked up and checked at every solve.
  bloc->lireCleFormatee(nomChamp, std::string("DependanceModifiable.Champ"));
}

// Leaves forme set and dimension equal to its own, or ends the run. When both "Data.Sphere" and
// "Data.Cylindre" are present, both are read and checked, but the cylinder is kept.
void ModeleEcran::lisFormes()
{
  // Each block present replaces the solid of the one before.
  if (bloc->existeCle(std::string("Data.Parallelogramme"))) {
    const LecteurForme l(*bloc, "Data.Parallelogramme.");
    const int d = l.dimension();
    const std::vector<double> c = l.reels("Centre", d), v1 = l.reels("Vecteur1", d), v2 = l.reels("Vecteur2", d);
    // Vecteur3 is required only in 3-D; a 2-D shape is given a zero vector in its place.
    const std::vector<double> v3 = d == 3 ? l.reels("Vecteur3", d) : std::vector<double>(3, 0.0);
    forme = std::make_unique<Parallelogramme>(d, c.data(), v1.data(), v2.data(), v3.data());
  }
  if (bloc->existeCle(std::string("Data.Sphere"))) {
    const LecteurForme l(*bloc, "Data.Sphere.");
    const int d = l.dimension();
    const std::vector<double> c = l.reels("Centre", d);
    forme = std::make_unique<Sphere>(d, c.data(), l.reels("Rayon", 1)[0]);
  }
  if (bloc->existeCle(std::string("Data.EnsembleSpheres"))) {
    const LecteurForme l(*bloc, "Data.EnsembleSpheres.");
    const int d = l.dimension();
    const int n = l.existe("NombreSpheres") ? l.entier("NombreSpheres") : 1;
    // The count is bounded before it sizes anything; the largest list is then 3000000 reals.
    if (n <= 0 || n > 1000000)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran : \"Data.EnsembleSpheres.NombreSpheres\" vaut %d\n", n);
    if (l.existe("Aleatoire")) {
      // One draw broadcast from the master: every process holds the same
      // spheres.
      MultiSpheres aleatoire(d, n);
      const double haut[3] = {2.0, 1.0, 1.0}, bas[3] = {0.0, 0.0, 0.0};
      aleatoire.placeAleatoirement(haut, bas);
      if (estProcesseurMaitre()) std::printf("sortie de la methode aleatoire\n");
      // The local object dies with this block, so forme takes ownership of a heap copy.
      forme.reset(aleatoire.clone());
    } else {
      // Lists of n values: read whole, beyond the three of one point.
      std::vector<double> centres, rayons;
      // Unlike reels, this keeps all m values: two spheres in 3-D need 6 reals under "Centre" and
      // 2 under "Rayon". A shorter list ends the run.
      auto liste = [&](const char* cle, long long m, std::vector<double>& v) {
        if (!l.existe(cle)) l.manque(cle);
        const std::string chemin = std::string("Data.EnsembleSpheres.") + cle;
        std::istream* flux = bloc->ouvreFluxCle(chemin);
        double x = 0.0;
        while (static_cast<long long>(v.size()) < m && *flux >> x) v.push_back(x);
        bloc->fermeFlux(chemin.c_str(), flux);
        if (static_cast<long long>(v.size()) < m)
          ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran : la cle \"%s\" attend %lld reels\n",
                               chemin.c_str(), m);
      };
      liste("Centre", static_cast<long long>(n) * d, centres);
      liste("Rayon", n, rayons);
      forme = std::make_unique<MultiSpheres>(d, n, centres.data(), rayons.data());
    }
  }
  if (bloc->existeCle(std::string("Data.Cylindre"))) {
    const LecteurForme l(*bloc, "Data.Cylindre.");
    // Called for its check alone: any dimension other than 3 ends the run.
    l.dimension(true);
    const std::vector<double> c = l.reels("Centre", 3), a = l.reels("Axe", 3);
    forme = std::make_unique<Cylindre>(c.data(), a.data(), l.reels("Rayon", 1)[0]);
  }
  if (bloc->existeCle(std::string("Data.Ellipsoide"))) {
    const LecteurForme l(*bloc, "Data.Ellipsoide.");
    const int d = l.dimension();
    const std::vector<double> c = l.reels("Centre", d), a = l.reels("Axe", d);
    forme = std::make_unique<Ellipsoide>(d, c.data(), a.data(), l.reels("a", 1)[0], l.reels("b", 1)[0]);
  }
  if (!forme)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleEcran %s : aucune forme de reference (Data.Parallelogramme, Data.Sphere, "
                         "Data.EnsembleSpheres, Data.Cylindre ou Data.Ellipsoide)\n",
                         nom.c_str());
  dimension = forme->donneDimension();
}

void ModeleEcran::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // Only the partitioning is required at this stage; construitEcran tests the mesh it holds.
  if (donnePartitionnement() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : pas de maillage (\"Dependance.Maillage\")\n",
                         nom.c_str());
}

void ModeleEcran::Activation()
{
  ModeleDeChamps::Activation();
  construitEcran();
}

// The screen was built from the old mesh. Dropping it makes Resoudre call construitEcran, which
// also refreshes the periodic box.
void ModeleEcran::ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) { ecran.reset(); }

void ModeleEcran::ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) { ecran.reset(); }

void ModeleEcran::construitEcran()
{
  Partitionnement* p = donnePartitionnement();
  if (p == nullptr || p->donneMaillage() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : pas de maillage (\"Dependance.Maillage\")\n",
                         nom.c_str());
  ecran = std::make_unique<Ecran>(static_cast<unsigned>(resolution), *p->donneMaillage());
  if (periodique) {
    // The box is written through raw pointers, so both corners need their three entries
    // beforehand; dessineFibres reads them when periodique is set.
    coinMin.assign(3, 0.0);
    coinMax.assign(3, 0.0);
    p->donneMaillage()->calculeBoiteGlobale(coinMin.data(), coinMax.data());
  }
}

// Overwrites dimension and nbFibres at each call, so a caller reading two fields must save the
// first sizes to compare them.
void ModeleEcran::lisFibres(const char* nomFibres, std::vector<double>& valeurs)
{
  Champ_Par* champ = donneChampParametre(nomFibres);
  if (champ == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : pas de champ parametre %s\n", nom.c_str(),
                         nomFibres);
  std::unique_ptr<ChampDefaut> sequentiel(champ->versChampSequentiel());
  // The master's sizes, checked there and shared before anything is sized.
  long long tailles[2] = {0, 0};
  // If the master has no gathered field, the sizes stay at 0 and the check below ends the run on
  // every process, since 0 components is neither 2 nor 3.
  if (estProcesseurMaitre() && sequentiel) {
    tailles[0] = sequentiel->getNbComposantes();
    tailles[1] = sequentiel->getNbEntites();
  }
  const MPI_Comm communicateur = communicateurProcessus();
  // The sizes must travel before the values, because the other processes allocate their receive
  // buffer from them.
  if (communicateur != MPI_COMM_NULL) MPI_Bcast(tailles, 2, MPI_LONG_LONG, rangProcessusMaitre(), communicateur);
  if ((tailles[0] != 2 && tailles[0] != 3) || tailles[1] < 0 || tailles[1] > nbFibresMaximum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : le champ %s a %lld composantes et %lld entites\n",
                         nom.c_str(), nomFibres, tailles[0], tailles[1]);
  // The fibres turn the shape in its own space: a 2-D shape by 3-D
  // directions, or a 3-D one by 2-D directions, would be drawn wrong.
  if (tailles[0] != forme->donneDimension())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : le champ %s a %lld composantes, la forme est en dimension %d\n",
                         nom.c_str(), nomFibres, tailles[0], forme->donneDimension());
  dimension = static_cast<int>(tailles[0]);
  nbFibres = static_cast<int>(tailles[1]);
  // Every process allocates the same length, as the broadcast below requires; the master then
  // fills its own copy.
  valeurs.assign(static_cast<std::size_t>(nbFibres) * dimension, 0.0);
  if (estProcesseurMaitre() && sequentiel) {
    // Fibre i is entity i of the field's own numbering (nodes from 1).
    const long long debut = champ->getIndiceDebut();
    // The offset applies to the source only: with debut = 1 and dimension = 3, component 2 of
    // fibre 0 is read at index 5 and stored at index 2.
    for (long long i = 0; i < nbFibres; ++i)
      for (int j = 0; j < dimension; ++j)
        valeurs[i * dimension + j] = *sequentiel->getAdresseValeur((i + debut) * dimension + j);
  }
  // The limit on fibres keeps this count within int: 2^26 fibres of 3 components make 201326592
  // values. With no fibre, every process skips the call alike.
  if (communicateur != MPI_COMM_NULL && !valeurs.empty())
    MPI_Bcast(valeurs.data(), static_cast<int>(valeurs.size()), MPI_DOUBLE, rangProcessusMaitre(), communicateur);
}

void ModeleEcran::calculeAngles()
{
  // One angle per fibre in 2-D, two in 3-D.
  const int a = dimension - 1;
  angles.assign(static_cast<std::size_t>(nbFibres) * a, 0.0);
  for (int i = 0; i < nbFibres; ++i) {
    // The direction only: a fibre vector of any length gives the angles of
    // its unit vector; a zero vector has none (the same on every process,
    // which all hold the master's vectors).
    double v[3] = {0.0, 0.0, 0.0};
    double norme = 0.0;
    for (int j = 0; j < dimension; ++j) {
      v[j] = vecteurs[static_cast<std::size_t>(i) * dimension + j];
      norme += v[j] * v[j];
    }
    norme = std::sqrt(norme);
    // The negated test catches a NaN norm as well as a zero one, and isfinite rejects a sum of
    // squares that overflowed.
    if (!(norme > 0.0) || !std::isfinite(norme))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : la fibre %d n'a pas de direction (VecteursFibre)\n",
                           nom.c_str(), i);
    for (int j = 0; j < dimension; ++j) v[j] /= norme;
    double* angle = &angles[static_cast<std::size_t>(i) * a];
    if (dimension == 2) {
      // Near the y axis the angle comes from asin: (0, -1) gives -pi/2.
      angle[0] = std::fabs(v[0]) > 1e-5 ? std::atan2(v[1], v[0]) : std::asin(borne(v[1]));
      continue;
    }
    // Clamped against rounding of the unit vector.
    const double phi = std::acos(borne(v[2]));
    // For a unit vector this is the length of its projection on the xy plane, by which v[0] and
    // v[1] are divided to get theta.
    const double s = std::sin(phi);
    double theta = 0.0;
    // Close to the z axis the projection vanishes and theta has no meaning, so it stays 0, which
    // avoids dividing by almost nothing. For (0, 1, 0), phi is pi/2 and s is 1, and the asin
    // branch gives theta = pi/2.
    if (std::fabs(s) > 1e-5)
      theta = std::fabs(v[0] / s) > 1e-5 ? std::atan2(v[1] / s, v[0] / s) : std::asin(borne(v[1] / s));
    angle[0] = theta;
    angle[1] = phi;
  }
}

// Needs the screen, the centres and the angles of the same nbFibres and dimension; Resoudre
// prepares them in that order.
void ModeleEcran::dessineFibres()
{
  double point[3] = {0.0, 0.0, 0.0};
  const double* position = forme->position();
  // The pivot is the position of the reference shape, so the turns leave that point in place; in
  // 2-D its third coordinate stays 0.
  std::copy(position, position + std::min(3, forme->donneDimension()), point);
  const double axeY[3] = {0.0, 1.0, 0.0}, axeZ[3] = {0.0, 0.0, 1.0};
  const double demiPi = 2.0 * std::atan(1.0);
  // Without this, the fibres of the previous solve would still be on the screen and would count in
  // the projection.
  ecran->efface();
  for (int i = 0; i < nbFibres; ++i) {
    // Each fibre starts from a fresh clone, since turning and moving the reference itself would
    // accumulate from one fibre to the next.
    std::unique_ptr<ZoneGeometrique> copie(forme->clone());
    const double* angle = &angles[static_cast<std::size_t>(i) * (dimension - 1)];
    // The tilt about y must precede the turn about z, as rotations do not commute. A fibre along x
    // has phi = pi/2 and theta = 0, so both turns are null: the reference solid has to be
    // described as lying along x.
    if (dimension == 3) copie->tourner(point, axeY, demiPi - angle[1]);
    copie->tourner(point, axeZ, angle[0]);
    double translation[3] = {0.0, 0.0, 0.0};
    std::copy(&centres[static_cast<std::size_t>(i) * dimension], &centres[static_cast<std::size_t>(i) * dimension] + dimension,
              translation);
    // The centre is a displacement added to the shape's own position: a reference at (1, 0) with a
    // fibre centre of (2, 0) ends at (3, 0). Copies sit on the fibre centres only when the
    // reference is at the origin.
    copie->translater(translation);
    ecran->imprimer(*copie, true);
    if (periodique)
      Ecran::imprimePeriodique(coinMin.data(), coinMax.data(), *copie, static_cast<unsigned>(axeExclu), *ecran, decalage);
  }
}

void ModeleEcran::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  Champ_Par* cible = donneChampLocal(nomChamp.c_str());
  // The cast gives null both for a field that was not found and for one of another type, so one
  // test below covers the two cases.
  auto* fncar = dynamic_cast<P0_Scalaire_Par*>(cible);
  // Written by this mesh's element numbers: a field of another mesh would be
  // written past its end.
  if (fncar == nullptr || fncar->getPartitionnement() != donnePartitionnement())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : le champ %s n'est pas un P0_Scalaire_Par du modele\n",
                         nom.c_str(), nomChamp.c_str());
  // Must come before dessineFibres, which uses the screen and the periodic box without testing
  // them.
  if (!ecran) construitEcran();
  lisFibres("CentresFibre", centres);
  // The next lisFibres replaces both sizes. Unequal counts would make dessineFibres index centres
  // with the size of vecteurs.
  const int nCentres = nbFibres, dCentres = dimension;
  lisFibres("VecteursFibre", vecteurs);
  if (nbFibres != nCentres || dimension != dCentres)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleEcran %s : CentresFibre et VecteursFibre n'ont pas les memes tailles\n",
                         nom.c_str());
  calculeAngles();

  dessineFibres();
  // Runs after the last fibre is drawn, because the field is filled from the finished screen.
  ProjectionEcran(ecran.get(), donnePartitionnement(), fncar).remplitFncar();
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void enregistreModeleEcran() { new ModeleEcran(exemplaire); }
