/*
 * Moves a local frame by one step per call of resoudre, writing its origin and axes in place or
 * through its setters. Each kind picks its parameter fields by position, and helpers give the same
 * values to all processes. For a field that is not constant this can be an MPI collective, so all
 * processes must call resoudre in the same order. Axes changed in place need their matrices
 * refreshed afterwards. The motion's dimension indexes the frame's arrays and must equal the
 * frame's own.
 */
#include "geometrie/formes/SolveursMouvement.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/RepereDefaut.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// The first n components of the field at the entity every process reads
// alike (see the header).
std::vector<double> valeursCommunes(const Champ_Par& champ, int n, const char* type)
{
  if (champ.getNbComposantes() < n)
    ErreurFatale("Erreur : %s : le champ parametre %s a %d composantes, le mouvement en lit %d\n", type,
                 champ.donneNom(), champ.getNbComposantes(), n);
  std::vector<double> v(static_cast<std::size_t>(n), 0.0);
  const MPI_Comm comm = communicateurProcessus();
  // No exchange takes place here: a constant field is read at index 0, and without a communicator
  // the process reads its own first entity.
  if (champ.estConstant() || comm == MPI_COMM_NULL) {
    const int i = champ.estConstant() ? 0 : champ.getIndiceDebut();
    if (!champ.getValeurs() || (!champ.estConstant() && champ.getNbLocal() < 1))
      ErreurFatale("Erreur : %s : le champ parametre %s n'a pas de valeur\n", type, champ.donneNom());
    for (int j = 0; j < n; ++j) v[j] = champ.getValeur(i, j);
    return v;
  }
  int rang = 0, taille = 1;
  MPI_Comm_rank(comm, &rang);
  MPI_Comm_size(comm, &taille);
  const int maitre = rangProcessusMaitre();
  const bool aValeur = champ.getValeurs() && champ.getNbLocal() >= 1;
  // -1 stands for the master, so that the minimum prefers it.
  int source = !aValeur ? taille : (rang == maitre ? -1 : rang);
  ++statistiquesEchanges().collectives;
  // With four processes, an empty master 0 and values on 2 and 3, the sources are 4, 4, 2, 3 and
  // the minimum elects 2. A master with values submits -1 and wins. A minimum of 4 would mean that
  // no process has a value.
  MPI_Allreduce(MPI_IN_PLACE, &source, 1, MPI_INT, MPI_MIN, comm);
  if (source == taille)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : le champ parametre %s n'a de valeur sur aucun processus\n", type,
                         champ.donneNom());
  const int racine = source < 0 ? maitre : source;
  if (rang == racine)
    for (int j = 0; j < n; ++j) v[j] = champ.getValeur(champ.getIndiceDebut(), j);
  ++statistiquesEchanges().collectives;
  MPI_Bcast(v.data(), n, MPI_DOUBLE, racine, comm);
  return v;
}

// The axes matrices after the axes values changed.
void rafraichit(RepereDefaut& repere) { repere.calculeMatrices(); }

} // namespace

template <class Kind>
SolveurMouvementNomme<Kind>::SolveurMouvementNomme(Exemplaire e) : SolveurMouvement(e, Kind::type)
{
  if (modeVerbeux) std::printf("%s\n", Kind::type);
}

// k counts from 0 in the order the fields were added; the list must exist and hold more than k of
// them.
template <class Kind>
std::vector<double> SolveurMouvementNomme<Kind>::valeurs(int k, int n) const
{
  // The owning model gives every kind at least the fields it reads.
  auto it = champsParametres->begin();
  std::advance(it, k);
  return valeursCommunes(**it, n, Kind::type);
}

// Multiplies fields 0 and 1. With f0 = (2) and f1 = (3, 4) the result is (6, 8); with f0 = (2, 5)
// it is (6, 20).
template <class Kind>
std::vector<double> SolveurMouvementNomme<Kind>::produit(int n) const
{
  auto it = champsParametres->begin();
  const Champ_Par& f0 = **it++;
  const Champ_Par& f1 = **it;
  std::vector<double> p = valeursCommunes(f1, n, Kind::type);
  // Component by component when the counts agree, else by f0's first.
  const bool meme = f0.getNbComposantes() == f1.getNbComposantes();
  const std::vector<double> facteur = valeursCommunes(f0, meme ? n : 1, Kind::type);
  for (int j = 0; j < n; ++j) p[j] *= facteur[meme ? j : 0];
  return p;
}

// An optional field that was not given leaves the motion on. A value of 0.9 is off, 1 or -2 is on.
template <class Kind>
bool SolveurMouvementNomme<Kind>::interrupteur(int k) const
{
  if (static_cast<int>(champsParametres->size()) <= k) return true;
  // Truncated towards zero, the switch is on from |v| >= 1; a value that is
  // not a number is on, as any non-zero integer (and no undefined cast).
  const double v = valeurs(k, 1)[0];
  return !(std::fabs(v) < 1.0);
}

SMRotation::SMRotation(ManagerDeFichier* bloc) : SolveurMouvementNomme(bloc)
{
  lireSiPresente(*bloc, "Data.Axe", axe);
}

// Turns the axis vectors about a coordinate axis by the product of fields 0 and 1; the origin
// stays put. The angle adds to the current orientation, so successive steps accumulate.
void SMRotation::resoudre()
{
  const int d = dimension;
  if (d < 2) return;
  const double theta = produit(1)[0];
  // In 2-D the plane is the only one: the axis number is the normal's.
  const int n = (d == 2 || axe < 0 || axe > 2) ? 2 : axe;
  // i and j are the two coordinates other than n: (1, 2) for 0, (0, 2) for 1, (0, 1) for 2.
  const int i = n == 0 ? 1 : 0;
  const int j = (i + 1 == n) ? i + 2 : i + 1;
  // For axis 1 the direct order is (2, 0), the reverse of (i, j), so the sine changes sign: a
  // quarter turn takes (0, 0, 1) to (1, 0, 0).
  const double s = n == 1 ? -1.0 : 1.0;
  const double c = std::cos(theta), sn = std::sin(theta);
  double* a = repere->donneAxes();
  for (int k = 0; k < d; ++k) {
    const double ai = a[k * d + i], aj = a[k * d + j];
    a[k * d + i] = ai * c - s * aj * sn;
    a[k * d + j] = s * ai * sn + aj * c;
  }
  rafraichit(*repere);
}

// Field 0 is the ratio and field 1 the fixed centre: ratio 2, centre 1 and origin 3 give 1 + 2 * 2
// = 5. The axes are scaled too, so local lengths are divided by the ratio.
void SMHomothetie::resoudre()
{
  const int d = dimension;
  if (d < 2) return;
  const double lambda = valeurs(0, 1)[0];
  const std::vector<double> c = valeurs(1, d);
  double* a = repere->donneAxes();
  for (int k = 0; k < d * d; ++k) a[k] *= lambda;
  double* o = repere->donneOrigine();
  for (int i = 0; i < d; ++i) o[i] = c[i] + lambda * (o[i] - c[i]);
  rafraichit(*repere);
}

// Field 2 is the optional switch. The matrices hold the axes only, so moving the origin needs no
// refresh.
void SMTranslation::resoudre()
{
  if (!interrupteur(2)) return;
  const std::vector<double> p = produit(dimension);
  double* o = repere->donneOrigine();
  for (int i = 0; i < dimension; ++i) o[i] += p[i];
}

// The other axes are rebuilt from the normal alone, so an earlier turn about it is lost.
// setNormale also refreshes the matrices.
void SMChampNormale::resoudre() { repere->setNormale(valeurs(0, dimension).data()); }

void SMChampOrigine::resoudre()
{
  if (interrupteur(1)) repere->setOrigine(valeurs(0, dimension).data());
}

// Field 1 holds the axes one after the other, 9 components in 3-D, taken without normalisation.
void SMChampOrigineAxes::resoudre()
{
  repere->setOrigine(valeurs(0, dimension).data());
  repere->setAxes(valeurs(1, dimension * dimension).data());
}

void SMChampAxes::resoudre() { repere->setAxes(valeurs(0, dimension * dimension).data()); }

void SMCorpsRigide::resoudre()
{
  const int d = dimension;
  const int nbChamps = champsParametres ? static_cast<int>(champsParametres->size()) : 0;
  if (nbChamps < 2) ErreurFatale("Mauvais nombre de paramètres dans le Solveur de Mouvement Corps Rigide\n");
  if (d != 2 && d != 3) return;
  const int nbOmega = d == 2 ? 1 : 3;
  const double dt = valeurs(0, 1)[0];
  // With two fields the angular velocity follows the linear one in field 1: 3 components in 2-D, 6
  // in 3-D. With a third field it comes from there, and field 1 needs only d.
  const std::vector<double> vitesse = valeurs(1, nbChamps >= 3 ? d : d + nbOmega);
  const std::vector<double> omega =
      nbChamps >= 3 ? valeurs(2, nbOmega) : std::vector<double>(vitesse.begin() + d, vitesse.end());
  const double* v = vitesse.data();
  const double* w = omega.data();
  double* o = repere->donneOrigine();
  double* a = repere->donneAxes();
  if (d == 2) {
    // o[1] must advance from the old o[0]: with dt = 0.1, w = 1 and v = 0, the origin (1, 0) goes
    // to (1, 0.1).
    const double o0 = o[0];
    o[0] = o[0] + dt * (v[0] - w[0] * o[1]);
    o[1] = o[1] + dt * (v[1] + w[0] * o0);
    for (int k = 0; k < 2; ++k) {
      const double x = a[2 * k], y = a[2 * k + 1];
      double nx = x - dt * w[0] * y, ny = y + dt * w[0] * x;
      // The straight step lengthens a unit axis, to about 1.005 when dt * w = 0.1; the division
      // brings it back to 1. Axes of another length become unit too.
      const double l = std::sqrt(nx * nx + ny * ny);
      a[2 * k] = nx / l;
      a[2 * k + 1] = ny / l;
    }
  } else {
    const double x[3] = {o[0], o[1], o[2]};
    const double ox[3] = {x[1] * w[2] - x[2] * w[1], x[2] * w[0] - x[0] * w[2], x[0] * w[1] - x[1] * w[0]};
    for (int i = 0; i < 3; ++i) o[i] = x[i] + dt * (ox[i] + v[i]);
    for (int k = 0; k < 3; ++k) {
      double* e = a + 3 * k;
      const double ex[3] = {e[1] * w[2] - e[2] * w[1], e[2] * w[0] - e[0] * w[2], e[0] * w[1] - e[1] * w[0]};
      double l = 0.0;
      for (int i = 0; i < 3; ++i) {
        e[i] += dt * ex[i];
        l += e[i] * e[i];
      }
      l = std::sqrt(l);
      for (int i = 0; i < 3; ++i) e[i] /= l;
    }
  }
  rafraichit(*repere);
}

// "Data.Fichier" leads to a second file, whose block "Trajectoires" holds the curves
// "Trajectoire1", "Trajectoire2" and so on; without a block "MultiTrajectoires" only the first is
// read.
SMTrajectoire::SMTrajectoire(ManagerDeFichier* bloc) : SolveurMouvementNomme(bloc)
{
  // Every process reads the same files: all stop together on a fault.
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> entree(bloc->creeManagerCle(std::string("Data.Fichier")));
  if (!entree) ErreurFatalePartagee(maitre, "Erreur : SMTrajectoire : pas de cle \"Data.Fichier\"\n");
  const std::string fichier = entree->getNomFichier();
  ManagerDeFichier trajectoire(fichier);
  nbTrajectoires = 1;
  if (trajectoire.existeCle(std::string("MultiTrajectoires"))) {
    if (!trajectoire.existeCle(std::string("MultiTrajectoires.NbTrajectoires")))
      ErreurFatalePartagee(maitre, "Erreur : SMTrajectoire : le bloc \"MultiTrajectoires\" de %s n'a pas de cle "
                                   "\"NbTrajectoires\"\n",
                           fichier.c_str());
    trajectoire.lireCleFormatee(nbTrajectoires, std::string("MultiTrajectoires.NbTrajectoires"));
  }
  if (!trajectoire.existeCle(std::string("Trajectoires"))) {
    // Every process says it in the file's own words, then the run ends
    // with an error rather than as a success.
    std::printf("rofkrofkrokokogkotk\n");
    std::fflush(stdout);
    ErreurFatalePartagee(maitre, "Erreur : SMTrajectoire : le fichier %s n'a pas de bloc \"Trajectoires\"\n",
                         fichier.c_str());
  }
  std::unique_ptr<ManagerDeFichier> bloc_(trajectoire.creeManagerCle(std::string("Trajectoires")));
  // The count sizes nothing: each trajectory must be there before it is kept.
  if (nbTrajectoires < 1)
    ErreurFatalePartagee(maitre, "Erreur : SMTrajectoire : \"NbTrajectoires\" vaut %d\n", nbTrajectoires);
  for (int i = 1; i <= nbTrajectoires; ++i) {
    const std::string cle = "Trajectoire" + std::to_string(i);
    if (!bloc_->existeCle(cle))
      ErreurFatalePartagee(maitre, "Erreur : SMTrajectoire : le bloc \"Trajectoires\" de %s n'a pas de cle %s\n",
                           fichier.c_str(), cle.c_str());
    // resoudre lets the curve write straight into the frame's origin, hence one value per
    // dimension; choisit reads the first and last abscissa, hence at least one point.
    std::unique_ptr<Fonction> f(creeFonctionTabulee(*bloc_, cle));
    // A one-valued curve writes no row: the origin would never move.
    if (!dynamic_cast<CourbeTabN*>(f.get()) || f->donneNbColonnes() != dimension || f->donneNbPoints() < 1)
      ErreurFatalePartagee(maitre,
                           "Erreur : SMTrajectoire : %s de %s doit etre une courbe CourbeTabN de %d valeurs par "
                           "abscisse\n",
                           cle.c_str(), fichier.c_str(), dimension);
    trajectoires.push_back(std::move(f));
  }
}

SMTrajectoire::~SMTrajectoire() = default;

// The first curve whose range holds t wins, bounds included; outside every range the first curve
// is used. With [0, 10] and [10, 20], t = 10 takes the first, 15 the second and 25 the first
// again.
const Fonction* SMTrajectoire::choisit(double t) const
{
  for (const auto& f : trajectoires)
    if (f->donneAbscisse(0) <= t && t <= f->donneAbscisse(f->donneNbPoints() - 1)) return f.get();
  return trajectoires.empty() ? nullptr : trajectoires.front().get();
}

// Field 0 is the abscissa itself, not a step, so the origin is replaced rather than shifted.
void SMTrajectoire::resoudre()
{
  const double t = valeurs(0, 1)[0];
  const Fonction* f = choisit(t);
  if (f) f->evalueTout(t, repere->donneOrigine());
}

template class SolveurMouvementNomme<SMRotation>;
template class SolveurMouvementNomme<SMHomothetie>;
template class SolveurMouvementNomme<SMTranslation>;
template class SolveurMouvementNomme<SMChampNormale>;
template class SolveurMouvementNomme<SMChampOrigine>;
template class SolveurMouvementNomme<SMChampOrigineAxes>;
template class SolveurMouvementNomme<SMChampAxes>;
template class SolveurMouvementNomme<SMCorpsRigide>;
template class SolveurMouvementNomme<SMTrajectoire>;

// Local statics: the first call builds the prototypes and later calls do nothing. A new kind needs
// a line here and an explicit instantiation above.
void enregistreSolveursMouvement()
{
  static SMRotation rotation(exemplaire);
  static SMHomothetie homothetie(exemplaire);
  static SMTranslation translation(exemplaire);
  static SMChampNormale normale(exemplaire);
  static SMChampOrigine origine(exemplaire);
  static SMChampOrigineAxes origineAxes(exemplaire);
  static SMChampAxes axes(exemplaire);
  static SMCorpsRigide corpsRigide(exemplaire);
  static SMTrajectoire trajectoire(exemplaire);
}
