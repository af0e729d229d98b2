// What every change of mesh must keep, at every process count: after each
// remeshing, zone remeshing and repartitioning a mesh model makes (alone, or
// inside the scripted adaptation pass of exemples/adaptation.kwd), the
// distributed mesh passes the consistency checks of the partitioner tests,
// the area is the rectangle's, the published coordinates are the new mesh's,
// a quadratic node field equals at every new node, ghosts included, the old
// field interpolated there (a plain scan of the old elements is the oracle),
// and the fields carried over keep their integrals (a linear node field and
// an element field exactly, the quadratic one to the interpolation's
// accuracy); a box of tetrahedra stays consistent too. And a level set
// carried by the P1 transport for one turn of a rotating velocity comes back
// to its start within the scheme's error, with the same values at every
// process count.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/PorteurEssai.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/VerificationMaillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

double lineaire(const double* x) { return 1.5 + 2.0 * x[0] - 3.0 * x[1]; }
double quadratique(const double* x) { return x[0] * x[0] + x[0] * x[1]; }

// Integrals over the whole mesh (every process) of the element measure, of
// the scalar node fields named in `noeuds` (exact for their P1 interpolant:
// the measure times the mean of the vertex values, ghosts as they are held)
// and of the element fields named in `elements`.
struct Integrales {
  double aire = 0.0;
  std::vector<double> valeurs;
};

Integrales integrales(const MaillageT& m, const std::vector<std::string>& noeuds,
                      const std::vector<std::string>& elements)
{
  Integrales r;
  r.valeurs.assign(noeuds.size() + elements.size(), 0.0);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* t = m.donneSommetsElement(e);
    const double *a = sommetEssai(m, t[0]), *b = sommetEssai(m, t[1]), *c = sommetEssai(m, t[2]);
    const double mesure = 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    r.aire += mesure;
    for (std::size_t f = 0; f < noeuds.size(); ++f) {
      const Champ_Par* ch = champ(noeuds[f]);
      double moyenne = 0.0;
      for (int v = 0; v < 3; ++v) moyenne += ch->getValeur(m.numeroLocalNoeud(t[v].numero, t[v].proc), 0) / 3.0;
      r.valeurs[f] += mesure * moyenne;
    }
    for (std::size_t f = 0; f < elements.size(); ++f)
      r.valeurs[noeuds.size() + f] += mesure * champ(elements[f])->getValeur(e, 0);
  }
  MPI_Allreduce(MPI_IN_PLACE, &r.aire, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, r.valeurs.data(), static_cast<int>(r.valeurs.size()), MPI_DOUBLE, MPI_SUM,
                communicateur());
  return r;
}

// The elements whose signed measure is not positive: every mesh the model
// holds, however it was made, has its elements the way the element loops
// assume (counter-clockwise triangles, tetrahedra of positive determinant).
std::string orientation(const MaillageT& m)
{
  std::ostringstream texte;
  const int d = m.donneDimension();
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* t = m.donneSommetsElement(e);
    const double* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int v = 0; v <= d; ++v) p[v] = sommetEssai(m, t[v]);
    double u[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < d; ++j) u[k][j] = p[k + 1][j] - p[0][j];
    const double det = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                       u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                       u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
    if (!(det > 0.0)) texte << "element " << e << ": signed measure " << det << "\n";
  }
  return texte.str();
}

const std::vector<std::string> champsNoeuds = {"Lin", "Quad"};
const std::vector<std::string> champsElements = {"Cst"};

// Every element of the mesh, on every process: its vertices' coordinates
// and the values of the node field Quad there (x0 y0 q0 x1 y1 q1 x2 y2 q2).
std::vector<double> trianglesGlobaux(const MaillageT& m)
{
  std::vector<double> local;
  const Champ_Par* q = champ("Quad");
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* t = m.donneSommetsElement(e);
    for (int v = 0; v < 3; ++v) {
      const double* x = sommetEssai(m, t[v]);
      local.insert(local.end(), {x[0], x[1], q->getValeur(m.numeroLocalNoeud(t[v].numero, t[v].proc), 0)});
    }
  }
  const int P = nbProcsEssai();
  int n = static_cast<int>(local.size());
  std::vector<int> nbs(static_cast<std::size_t>(P)), debuts(static_cast<std::size_t>(P) + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, nbs.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + nbs[p];
  std::vector<double> tous(static_cast<std::size_t>(debuts[P]) + 1);
  MPI_Allgatherv(local.data(), n, MPI_DOUBLE, tous.data(), nbs.data(), debuts.data(), MPI_DOUBLE, communicateur());
  tous.pop_back();
  return tous;
}

// The oracle of the transfer: the old P1 field's value at x, by a plain scan
// of the old elements; NaN when no element holds x.
double interpoleAncien(const std::vector<double>& anciens, const double* x)
{
  for (std::size_t k = 0; k + 9 <= anciens.size(); k += 9) {
    const double* a = &anciens[k];
    const double det = (a[3] - a[0]) * (a[7] - a[1]) - (a[4] - a[1]) * (a[6] - a[0]);
    const double l1 = ((x[0] - a[0]) * (a[7] - a[1]) - (x[1] - a[1]) * (a[6] - a[0])) / det;
    const double l2 = ((a[3] - a[0]) * (x[1] - a[1]) - (a[4] - a[1]) * (x[0] - a[0])) / det;
    const double l0 = 1.0 - l1 - l2;
    if (l0 >= -1e-12 && l1 >= -1e-12 && l2 >= -1e-12) return l0 * a[2] + l1 * a[5] + l2 * a[8];
  }
  return std::nan("");
}

// What the mesh and its fields were after one operation.
struct Bilan {
  std::string operation;
  std::string problemes; // of this process, empty when consistent
  Integrales integrales;
};

// A mesh model that, after every remeshing, zone remeshing and
// repartitioning, checks its mesh (every process together) and records the
// integrals of the carrier's fields.
class EssaiMaillageVerifie : public ModeleMaillage {
public:
  static constexpr const char* nomType = "EssaiMaillageVerifie";
  explicit EssaiMaillageVerifie(Exemplaire e) : ModeleMaillage(e, nomType) {}
  explicit EssaiMaillageVerifie(ManagerDeFichier* b) : ModeleMaillage(b) {}
  EssaiMaillageVerifie() = default;
  const char* getType() const override { return nomType; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiMaillageVerifie(b); }
  Modele* Clone() const override { return new EssaiMaillageVerifie(); }

  void remaille(double* temps, std::istream& s) override
  {
    avant();
    ModeleMaillage::remaille(temps, s);
    note("remaillage");
  }
  void remailleEtPermute(double* temps, std::istream& s) override
  {
    avant();
    ModeleMaillage::remailleEtPermute(temps, s);
    note("remaillage de zone");
  }
  void repartitionne(std::istream& s) override
  {
    avant();
    ModeleMaillage::repartitionne(s);
    note("repartitionnement");
  }

  std::vector<double> anciens; // trianglesGlobaux before the operation

  static std::vector<Bilan>& bilans()
  {
    static std::vector<Bilan> b;
    return b;
  }

private:
  // The triangles and their Quad values: the transfer's oracle (in two
  // dimensions; a mesh of tetrahedra is only checked for consistency).
  void avant()
  {
    const MaillageT& m = *donnePartitionnementPropre()->donneMaillage();
    if (m.donneDimension() == 2) anciens = trianglesGlobaux(m);
  }

  void note(const char* operation)
  {
    const MaillageT& m = *donnePartitionnementPropre()->donneMaillage();
    Bilan b;
    b.operation = operation;
    b.problemes = verification::verifieTout(m) + verification::verifieSommetsExistent(m) + orientation(m);
    if (m.donneDimension() != 2) {
      bilans().push_back(b);
      return;
    }
    b.integrales = integrales(m, champsNoeuds, champsElements);
    // Own nodes and ghosts: the old field's value at the node's place.
    std::ostringstream ecarts;
    const Champ_Par* q = champ("Quad");
    const int G = m.nbNoeudsRecouvrement();
    for (int k = 1; k <= m.donneNbNoeuds() + G; ++k) {
      const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonneesNoeud(k)
                                               : m.donneCoordonneesExternes() + 2 * (k - m.donneNbNoeuds() - 1);
      const double attendu = interpoleAncien(anciens, x);
      if (!(std::fabs(q->getValeur(k, 0) - attendu) <= 1e-10))
        ecarts << "Quad at node entry " << k << " (" << x[0] << ", " << x[1] << "): " << q->getValeur(k, 0)
               << " instead of " << attendu << "\n";
    }
    // The published coordinates describe the new mesh, ghosts included.
    const Champ_Par* coord = champ("Coord");
    for (int k = 1; k <= m.donneNbNoeuds() + G; ++k) {
      const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonneesNoeud(k)
                                               : m.donneCoordonneesExternes() + 2 * (k - m.donneNbNoeuds() - 1);
      if (coord->getValeur(k, 0) != x[0] || coord->getValeur(k, 1) != x[1])
        ecarts << "Coord at node entry " << k << " (" << x[0] << ", " << x[1] << "): (" << coord->getValeur(k, 0)
               << ", " << coord->getValeur(k, 1) << ")\n";
    }
    b.problemes += ecarts.str();
    bilans().push_back(b);
  }
};

void enregistreEssais()
{
  static const bool fait = (new EssaiMaillageVerifie(exemplaire), true);
  (void)fait;
  enregistreEssaiPorteur();
}

// The rectangle's mesh model (of the checking type) with the settings
// `data` in its "Data", the zone field "Zone" as parameter, and the carrier
// "Porteur" of the fields Lin, Quad (node) and Cst (element, 7).
std::string donnees(const DossierPartage& dossier, const std::string& data,
                    const MaillageGenere& g = rectangle())
{
  std::string texte = blocMaillage(dossier, g);
  texte.replace(texte.find("Type= ModeleMaillage"), 20, "Type= EssaiMaillageVerifie");
  texte.replace(texte.find("{ Data= "), 8,
                "{ Dependance= { Maillage= Maillage } { Champ= Zone } { Champ= T } }\n  { Data= " + data + "\n          ");
  return texte +
         "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Lin } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Quad } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= Cst } { Data= ValeurItem 1 7 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 0.6 } } } }\n";
}

// A file of the test's folder, written by the master.
std::string ecrit(const DossierPartage& dossier, const std::string& nom, const std::string& contenu)
{
  const std::string chemin = (dossier.chemin / nom).string();
  if (rangEssai() == 0) std::ofstream(chemin) << contenu;
  MPI_Barrier(communicateur());
  return chemin;
}

// Own node values of Lin and Quad from the coordinates, ghosts refreshed;
// the elements right of x = 2.5 marked for a zone remeshing.
void remplit()
{
  const MaillageT& m = maillageEssai();
  for (const auto& [nom, f] : {std::make_pair("Lin", &lineaire), std::make_pair("Quad", &quadratique)}) {
    Champ_Par* c = champ(nom);
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) c->donneValeurs(k)[0] = f(m.donneCoordonneesNoeud(k));
    c->miseAJourRecouvrement();
  }
  Champ_Par* zone = champ("Zone");
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) zone->donneValeurs(e)[0] = centreEssai(m, e, 0) > 2.5 ? 1.0 : 0.0;
  zone->miseAJourRecouvrement();
}

// The mesher's answers of exemples/adaptation_remaillage.txt and the
// balancing answers of exemples/adaptation_decale.txt.
const char* scriptRemaillage = "3\n0 1\nf\n";
const char* scriptDecale = "1 0.001\n0 5 30\n0 0\n";

} // namespace

// Every operation, alone and in the scripted pass of the adaptation example
// (twice, as the example's loop runs it): after each, the mesh is consistent
// on every process, the area is 20, the linear field and the element field
// keep their integrals exactly and the quadratic one to the interpolation's
// accuracy (its exact integral over the rectangle is 500/3 + 100 = 266.7).
TEST(CoherenceAdaptation, ApresChaqueOperation)
{
  enregistreEssais();
  Bavard silence;
  struct Cas {
    const char* nom;
    std::string data; // of the mesh model, after the scripts are written
    std::function<void(ModeleMaillage&, const DossierPartage&)> lance;
    int nbOperationsMin;
  };
  const Cas cas[] = {
      {"remeshing", "{ HAdaptation= { Compactage= 1 } }",
       [](ModeleMaillage& mod, const DossierPartage&) {
         double temps[2] = {0, 0};
         std::istringstream s(scriptRemaillage);
         mod.remaille(temps, s);
       },
       1},
      {"remeshing to a finer size", "{ HAdaptation= { Taille= T } }",
       [](ModeleMaillage& mod, const DossierPartage&) {
         double temps[2] = {0, 0};
         std::istringstream s;
         mod.remaille(temps, s);
       },
       1},
      {"zone remeshing to a finer size", "{ HAdaptation= { Taille= T } } { HOAdaptation= { PermutationElements= Zone } }",
       [](ModeleMaillage& mod, const DossierPartage&) {
         double temps[2] = {0, 0};
         std::istringstream s;
         mod.remailleEtPermute(temps, s);
       },
       1},
      {"zone remeshing", "{ HAdaptation= { } } { HOAdaptation= { PermutationElements= Zone } }",
       [](ModeleMaillage& mod, const DossierPartage&) {
         double temps[2] = {0, 0};
         std::istringstream s;
         mod.remailleEtPermute(temps, s);
       },
       1},
      {"repartitioning", "",
       [](ModeleMaillage& mod, const DossierPartage&) {
         std::istringstream s(scriptDecale);
         mod.repartitionne(s);
       },
       1},
      {"scripted pass of the example, twice", "@PASSE@",
       [](ModeleMaillage& mod, const DossierPartage&) {
         mod.Resoudre();
         mod.Resoudre();
       },
       2},
      {"scripted pass to a finer size, twice", "@PASSE_T@",
       [](ModeleMaillage& mod, const DossierPartage&) {
         mod.Resoudre();
         mod.Resoudre();
       },
       2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    std::string data = c.data;
    if (data == "@PASSE@" || data == "@PASSE_T@") {
      const bool finer = data == "@PASSE_T@";
      const std::string r = ecrit(dossier, "remaillage.txt", scriptRemaillage);
      const std::string d = ecrit(dossier, "decale.txt", scriptDecale);
      data = std::string("{ HAdaptation= ") + (finer ? "{ Taille= T } " : "") +
             "{ Transport= { Methode= Logarithmique } { Brique= Boite } } }\n"
             "          { Partitionnement= { Scripts= { RemaillageKWD= " + r + " } { Decale= " + d + " } } }";
    }
    lanceCas(dossier, donnees(dossier, data), [&] {
      EssaiMaillageVerifie::bilans().clear();
      remplit();
      const Integrales avant = integrales(maillageEssai(), champsNoeuds, champsElements);
      ASSERT_NEAR(avant.aire, 20.0, 1e-12);
      std::fflush(stdout);
      testing::internal::CaptureStdout();
      c.lance(modeleMaillageEssai(), dossier);
      std::fflush(stdout);
      const std::string sortie = testing::internal::GetCapturedStdout();
      EXPECT_EQ(sortie.find("Danger"), std::string::npos) << sortie;
      const std::vector<Bilan>& bilans = EssaiMaillageVerifie::bilans();
      EXPECT_GE(static_cast<int>(bilans.size()), c.nbOperationsMin);
      for (std::size_t k = 0; k < bilans.size(); ++k) {
        const Bilan& b = bilans[k];
        const std::string ou = "operation " + std::to_string(k) + " (" + b.operation + ") on rank " +
                               std::to_string(rangEssai());
        EXPECT_EQ(b.problemes, "") << ou;
        EXPECT_NEAR(b.integrales.aire, 20.0, 1e-10) << ou;
        EXPECT_NEAR(b.integrales.valeurs[0], avant.valeurs[0], 1e-9) << ou;
        // The quadratic field is the old interpolant at every new node (checked
        // with the mesh); its integral moves by the interpolation error only,
        // which a coarser mesh makes larger: within a tenth of 266.7.
        EXPECT_NEAR(b.integrales.valeurs[1], 800.0 / 3.0, 0.1 * 800.0 / 3.0) << ou;
        EXPECT_NEAR(b.integrales.valeurs[2], 7.0 * 20.0, 1e-9) << ou;
      }
    });
  }
}

// --- A level set carried for one turn -------------------------------------------

namespace {

// The unit square in 16 x 16 squares of two triangles, in slices.
const MaillageGenere& carreUnite()
{
  static const MaillageGenere m = [] {
    MaillageGenere g = generateur::rectangleTriangles(16, 16, false);
    for (double& x : g.coordonnees) x /= 16.0;
    return g;
  }();
  return m;
}

// The signed distance to the circle of radius 0.15 about (0.5, 0.75).
double cercle(const double* x) { return std::hypot(x[0] - 0.5, x[1] - 0.75) - 0.15; }

// The solid rotation about the centre of the square, one turn per unit time.
void rotation(const double* x, double* v)
{
  const double omega = 2.0 * M_PI;
  v[0] = -omega * (x[1] - 0.5);
  v[1] = omega * (x[0] - 0.5);
}

// The velocity, the step and the carried level set (U0, then U after a
// step, copied back into U0); a boundary-condition model that imposes no
// node (its plane lies outside the square), as in tests/cas/convection_p1.
std::string donneesRotation(const DossierPartage& dossier, double pas)
{
  std::ostringstream texte;
  texte << blocMaillage(dossier, carreUnite())
        << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
           "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
           "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 "
        << pas
        << " } }\n"
           "          { Champ= { Type= P1_Scalaire_Par } { Nom= U0 } { Data= ValeurItem 1 0 } } } }\n"
           "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
           "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 1 1 } { Plan0= 5 0  1 0  1  0 }"
           " { Priorite= 3 } } } }\n"
           "{ Transport= { Type= ModeleElementsFinis }\n"
           "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Vitesse } { Champ= U0 } { Champ= Dt } }\n"
           "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= U } }\n"
           "    { SolveurLocal= { Type= ConvectionP1 } { NbChampParametre= 3 } { ChampParametre= Vitesse U0 Dt }\n"
           "      { NbChampSolution= 1 } { ChampSolution= U } { Resolution= 4 }\n"
           "      { Methode= { Type= SUPG } { Implicite= 0.5 } } }\n"
           "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } } } }\n";
  return texte.str();
}

// The fraction of a triangle where the linear function of vertex values f
// is negative.
double fractionNegative(const double* f)
{
  int negatifs = 0;
  for (int v = 0; v < 3; ++v) negatifs += f[v] < 0.0;
  if (negatifs == 0 || negatifs == 3) return negatifs == 3 ? 1.0 : 0.0;
  // The vertex alone on its side cuts a corner of fraction
  // a / (a - b) * a / (a - c).
  const bool seulNegatif = negatifs == 1;
  int s = 0;
  while ((f[s] < 0.0) != seulNegatif) ++s;
  const double a = f[s], b = f[(s + 1) % 3], c = f[(s + 2) % 3];
  const double coin = a / (a - b) * a / (a - c);
  return seulNegatif ? coin : 1.0 - coin;
}

} // namespace

// SUPG with Crank-Nicolson, 64 steps of one turn (a Courant number near 1
// at the corners): every node of the band |phi| < 0.1 comes back within
// 0.6 of a cell of its start, the L1 error over the square is below 0.01,
// the zone phi < 0 keeps its area to 3 per cent, and the figures are the
// same at every process count (those of one process, to the linear
// solver's tolerance).
TEST(TransportLevelSet, UnTourDeRotation)
{
  Bavard silence;
  DossierPartage dossier;
  const int nbPas = 64;
  lanceCas(dossier, donneesRotation(dossier, 1.0 / nbPas), [&] {
    const MaillageT& m = maillageEssai();
    const int n = m.donneNbNoeuds();
    Champ_Par* vitesse = champ("Vitesse");
    Champ_Par* u0 = champ("U0");
    ASSERT_TRUE(vitesse && u0);
    for (int k = 1; k <= n; ++k) {
      rotation(m.donneCoordonneesNoeud(k), vitesse->donneValeurs(k));
      u0->donneValeurs(k)[0] = cercle(m.donneCoordonneesNoeud(k));
    }
    vitesse->miseAJourRecouvrement();
    u0->miseAJourRecouvrement();
    trouveModele("CL")->Resoudre();
    Modele* transport = trouveModele("Transport");
    for (int pas = 0; pas < nbPas; ++pas) {
      transport->Resoudre();
      const Champ_Par* u = champ("U");
      for (int k = 1; k <= n; ++k) u0->donneValeurs(k)[0] = u->getValeur(k, 0);
      u0->miseAJourRecouvrement();
    }
    // L1 error and the areas of phi < 0 of the P1 interpolants.
    double ecartBande = 0.0, l1 = 0.0, aireFin = 0.0, aireDebut = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      if (std::fabs(cercle(x)) < 0.1) ecartBande = std::max(ecartBande, std::fabs(u0->getValeur(k, 0) - cercle(x)));
    }
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      const PairOO<int, int>* t = m.donneSommetsElement(e);
      const double *a = sommetEssai(m, t[0]), *b = sommetEssai(m, t[1]), *c = sommetEssai(m, t[2]);
      const double mesure = 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
      double fin[3], debut[3];
      for (int v = 0; v < 3; ++v) {
        debut[v] = cercle(sommetEssai(m, t[v]));
        fin[v] = u0->getValeur(m.numeroLocalNoeud(t[v].numero, t[v].proc), 0);
        l1 += mesure * std::fabs(fin[v] - debut[v]) / 3.0;
      }
      aireFin += mesure * fractionNegative(fin);
      aireDebut += mesure * fractionNegative(debut);
    }
    MPI_Allreduce(MPI_IN_PLACE, &ecartBande, 1, MPI_DOUBLE, MPI_MAX, communicateur());
    double sommes[3] = {l1, aireFin, aireDebut};
    MPI_Allreduce(MPI_IN_PLACE, sommes, 3, MPI_DOUBLE, MPI_SUM, communicateur());
    l1 = sommes[0];
    aireFin = sommes[1];
    aireDebut = sommes[2];
    // Half a cell at most on the contour, against 0.0304 found.
    EXPECT_LT(ecartBande, 0.6 / 16.0);
    EXPECT_LT(l1, 1e-2);
    EXPECT_NEAR(aireFin, aireDebut, 0.03 * aireDebut);
    // The figures of one process (0.0304159960 and 0.0056978520), at every
    // count: the partition changes nothing but the rounding of the solves.
    EXPECT_NEAR(ecartBande, 0.03041599596, 1e-8);
    EXPECT_NEAR(l1, 0.00569785197, 1e-9);
  });
}

// A box of tetrahedra remeshed (compacted), zone-remeshed and repartitioned:
// after each operation the distributed mesh is consistent on every process.
TEST(CoherenceAdaptation, EnVolume)
{
  enregistreEssais();
  Bavard silence;
  const MaillageGenere boite = generateur::boiteTetraedres(3, 3, 2, false);
  DossierPartage dossier;
  lanceCas(dossier,
           donnees(dossier, "{ HAdaptation= { Compactage= 1 } } { HOAdaptation= { PermutationElements= Zone } }", boite),
           [&] {
             EssaiMaillageVerifie::bilans().clear();
             ModeleMaillage& mod = modeleMaillageEssai();
             const MaillageT& m = maillageEssai();
             Champ_Par* zone = champ("Zone");
             for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
               zone->donneValeurs(e)[0] = centreEssai(m, e, 0) > 1.5 ? 1.0 : 0.0;
             double temps[2] = {0, 0};
             std::fflush(stdout);
             testing::internal::CaptureStdout();
             std::istringstream s1(scriptRemaillage), s2, s3(scriptDecale);
             mod.remaille(temps, s1);
             mod.repartitionne(s3);
             mod.remailleEtPermute(temps, s2);
             std::fflush(stdout);
             const std::string sortie = testing::internal::GetCapturedStdout();
             EXPECT_EQ(sortie.find("Danger"), std::string::npos) << sortie;
             const std::vector<Bilan>& bilans = EssaiMaillageVerifie::bilans();
             ASSERT_EQ(bilans.size(), 3u);
             for (const Bilan& b : bilans) EXPECT_EQ(b.problemes, "") << b.operation << " on rank " << rangEssai();
           });
}
