// The boundary-face functionals in the functional model's boundary loop over
// the faces appended to a 2D and a 3D mesh, at every process count: each
// face's measure, normal, centroid, contact traction and vertex count, found
// by its vertices' coordinates, against the whole mesh's faces; the element
// minimum combined at the boundary nodes, ghost copies included.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/ListeIndices.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// Sets the global modeVerbeux for the lifetime of the object and puts the earlier value back on
// destruction, so a failed ASSERT that leaves the test early restores it too.
struct Bavard {
  // Initialised before the constructor's body runs, so it holds the value from before the
  // overwrite.
  bool avant = modeVerbeux;
  explicit Bavard(bool v) { modeVerbeux = v; }
  ~Bavard() { modeVerbeux = avant; }
};

using Point = std::array<double, 3>;
using Cle = std::array<long long, 3>;

// Turns a position into an integer key by rounding each coordinate to a millionth, 0.25 giving
// 250000. Tiny rounding differences between the generated mesh and the Coord field then still lead
// to the same map entry. In 2D the third entry stays 0, as only d coordinates are read.
Cle cle(const double* x, int d)
{
  Cle c{0, 0, 0};
  for (int k = 0; k < d; ++k) c[k] = std::llround(x[k] * 1e6);
  return c;
}

// The scalar node fields the test fills: an indicator of the nodes on the
// plane x = 0 and a value that varies over the boundary.
double gauche(const double* x) { return std::fabs(x[0]) < 1e-9 ? 1.0 : 0.0; }
// The point (1, 1) gives 4 in 2D. The third coordinate is read in 3D only, since a 2D point has
// just two values.
double valeur(const double* x, int d) { return x[0] + 2 * x[1] + (d == 3 ? 4 * x[2] : 0.0) + 1; }

// What the whole mesh says of each boundary face, by its sorted vertex keys.
struct Face {
  // The minimum starts above any value of the test, so the first vertex replaces it.
  double mesure = 0, gauches = 0, minimum = 1e300;
  Point centre{0, 0, 0}, normale{0, 0, 0};
};

// Computes the reference values directly from the generated mesh, without the functionals. The
// faces are the last nbFaces rows of g.lignes, with the same s entries per row as the elements.
std::map<std::vector<Cle>, Face> facesDe(const MaillageGenere& g)
{
  std::map<std::vector<Cle>, Face> faces;
  const int s = g.nbSommets, d = g.dimension;
  for (int r = g.nbLignes() - g.nbFaces; r < g.nbLignes(); ++r) {
    std::vector<const double*> x;
    std::vector<Cle> cles;
    // The last entry of a face row is the placeholder, so only s - 1 vertices are read.
    for (int v = 0; v < s - 1; ++v) {
      // Node numbers in the rows start at 1: in 2D, node 3 has its coordinates at indices 4 and 5.
      x.push_back(&g.coordonnees[(g.lignes[r * s + v] - 1) * d]);
      cles.push_back(cle(x.back(), d));
    }
    // Sorting makes the key independent of the vertex order. Only the keys are sorted: x keeps the
    // row's order, which decides the sign of the normal below.
    std::sort(cles.begin(), cles.end());
    Face f;
    for (const double* p : x) {
      for (int k = 0; k < d; ++k) f.centre[k] += p[k] / (s - 1);
      f.gauches += gauche(p);
      f.minimum = std::min(f.minimum, valeur(p, d));
    }
    if (d == 2) {
      const double u[2] = {x[1][0] - x[0][0], x[1][1] - x[0][1]};
      f.mesure = std::hypot(u[0], u[1]);
      // The edge turned by a quarter turn clockwise: from (0,0) to (2,0), u = (2, 0) gives the
      // normal (0, -1).
      f.normale = {u[1] / f.mesure, -u[0] / f.mesure, 0};
    } else {
      double u[3], v[3];
      for (int k = 0; k < 3; ++k) u[k] = x[1][k] - x[0][k], v[k] = x[2][k] - x[0][k];
      // The cross product of two edges is normal to the triangle and its length is twice the area,
      // hence the factor 0.5 for the measure and the division by l for the unit normal.
      const Point n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      f.mesure = 0.5 * l;
      f.normale = {n[0] / l, n[1] / l, n[2] / l};
    }
    faces[cles] = f;
  }
  return faces;
}

// Builds the text of one ModeleFonctionnel block that runs a single functional in the boundary
// loop. An empty dependances leaves the mesh as the only dependency.
std::string modele(const char* nom, const std::string& champs, const std::string& fonctionnel,
                   const std::string& dependances)
{
  return "{ " + std::string(nom) + "= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } " +
         dependances + " }\n  { Data= { Boucle= Frontiere } " + champs + "\n    { SimplexSolveurFonctionnel= " +
         fonctionnel + " } } }\n";
}

// Sum over the processes of the communicator. The call is collective: each process has to reach
// it, in the same order, even one that holds no face.
double somme(double x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return x;
}

} // namespace

TEST(FonctionnelsFrontiere, MemesFacesAChaqueNombreDeProcessus)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, true);
  const MaillageGenere boite = generateur::boiteTetraedres(3, 3, 2, true);
  for (const MaillageGenere* g : {&carre, &boite}) {
    const int d = g->dimension;
    SCOPED_TRACE("dimension " + std::to_string(d));
    const auto faces = facesDe(*g);
    // A diagonal stress: the normal traction is the measure times
    // sum_k sigma_kk nu_k^2, whichever way the normal points.
    const std::string vecteur = d == 2 ? "2 0 0" : "3 0 0 0";
    const std::string sigma = d == 2 ? "1 4 1 0 0 2" : "1 9 1 0 0 0 2 0 0 0 3";
    // The starting values matter to the checks. A starts at -1, which no measure can equal, so an
    // unwritten row shows. G starts at 0.5 because the vertex count is added to what the field
    // holds: a face with two vertices on x = 0 ends at 2.5. Mn starts at 0, but Initialise resets
    // it to 1e30, the value expected away from the boundary.
    const std::string texte =
      blocMaillage(dossier, *g) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Gauche } { Data= ValeurItem 1 0 } }\n"
      "          { Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= 1 1 1 } }\n"
      "          { Champ= { Type= P0C_Tenseur_Par } { Nom= Sigma } { Data= " + sigma + " } } } }\n" +
      modele("Mesures",
             "{ Champ= { Type= P0_Scalaire_Par } { Nom= A } { Data= ValeurItem 1 -1 } }",
             "{ Type= SsfSurfaceFaceFrontiere } { NbChampParametre= 0 } { NbChampSolution= 1 } { ChampSolution= A }",
             "") +
      modele("Normales", "{ Champ= { Type= P0_Vecteur_Par } { Nom= N } { Data= ValeurItem " + vecteur + " } }",
             "{ Type= SsfNormale } { NbChampParametre= 0 } { NbChampSolution= 1 } { ChampSolution= N }",
             "") +
      modele("Centres", "{ Champ= { Type= P0_Vecteur_Par } { Nom= C } { Data= ValeurItem " + vecteur + " } }",
             "{ Type= SsfP1P0Surface } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } "
             "{ ChampSolution= C }",
             "{ Champ= Coord }") +
      modele("Gauches", "{ Champ= { Type= P0_Scalaire_Par } { Nom= G } { Data= ValeurItem 1 0.5 } }",
             "{ Type= SsfNombreSommetDsGeo } { NbChampParametre= 1 } { ChampParametre= Gauche } "
             "{ NbChampSolution= 1 } { ChampSolution= G }",
             "{ Champ= Gauche }") +
      modele("Contact", "{ Champ= { Type= P0_Scalaire_Par } { Nom= F } { Data= ValeurItem 1 0 } }",
             "{ Type= SsfForceDeContact } { NbChampParametre= 2 } { ChampParametre= Un Sigma } "
             "{ NbChampSolution= 1 } { ChampSolution= F }",
             "{ Champ= Un } { Champ= Sigma }") +
      modele("Minimum", "{ Champ= { Type= P1_Scalaire_Par } { Nom= Mn } { Data= ValeurItem 1 0 } }",
             "{ Type= SsfMinEltP1 } { NbChampParametre= 1 } { ChampParametre= X } { NbChampSolution= 1 } "
             "{ ChampSolution= Mn } { OperationsP1= { Operateur= min= } { Initialise= 1e30 } }",
             "{ Champ= X }");
    lanceCas(dossier, texte, [&] {
      // Gauche and X must be filled before the models are solved, as Gauches and Minimum read
      // them.
      remplitNoeuds("Gauche", gauche);
      remplitNoeuds("X", [d](const double* x) { return valeur(x, d); });
      for (const char* m : {"Mesures", "Normales", "Centres", "Gauches", "Contact", "Minimum"})
        trouveModele(m)->Resoudre();
      const Champ_Par* A = champ("A");
      const Champ_Par* N = champ("N");
      const Champ_Par* C = champ("C");
      const Champ_Par* G = champ("G");
      const Champ_Par* F = champ("F");
      const Champ_Par* coord = champ("Coord");
      const MaillageT& m = *A->getPartitionnement()->donneMaillage();
      // The boundary faces are the rows from L up to T, after the local elements.
      const int L = m.nbElementsLocaux(), T = m.donneNbEntites(KvPartitionnement::ELEMENTS);
      ListeIndices sommets(m.donneNbSommets());
      // The same diagonal as in the text of Sigma; in 2D only the first two entries are used. A
      // face normal to the z axis thus has a traction of 3 per unit area.
      const double sigmas[3] = {1, 2, 3};
      // The centre of the box or rectangle: every normal points the same way
      // relative to it (all outward or all inward).
      Point centreDomaine{0, 0, 0};
      // Coordinates are stored node by node, so i % d is the axis: in 2D, index 5 is the y of the
      // third node.
      for (std::size_t i = 0; i < g->coordonnees.size(); ++i)
        centreDomaine[i % d] += g->coordonnees[i] / g->nbNoeuds;
      double mesureLocale = 0;
      int sortantes = 0, rentrantes = 0;
      for (int e = L; e < T; ++e) {
        m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
        std::vector<Cle> cles;
        for (int v = 0; v < m.donneNbSommets() - 1; ++v) cles.push_back(cle(coord->donneValeurs(sommets[v]), d));
        std::sort(cles.begin(), cles.end());
        // Faces are matched by position, because local node numbers depend on how the mesh is
        // split.
        const auto it = faces.find(cles);
        ASSERT_NE(it, faces.end()) << "row " << e << " is no boundary face of the whole mesh";
        const Face& f = it->second;
        EXPECT_NEAR(A->getValeur(e, 0), f.mesure, 1e-12) << "row " << e;
        mesureLocale += A->getValeur(e, 0);
        double cosinus = 0, vers = 0, traction = 0;
        for (int k = 0; k < d; ++k) {
          EXPECT_NEAR(C->getValeur(e, k), f.centre[k], 1e-12) << "row " << e << " axis " << k;
          cosinus += N->getValeur(e, k) * f.normale[k];
          vers += N->getValeur(e, k) * (f.centre[k] - centreDomaine[k]);
          traction += sigmas[k] * f.normale[k] * f.normale[k];
        }
        // Only the direction is compared here, since the reference sign comes from the row's
        // vertex order. The sign is checked through vers and the two counters.
        EXPECT_NEAR(std::fabs(cosinus), 1.0, 1e-12) << "row " << e;
        (vers > 0 ? sortantes : rentrantes) += 1;
        // Exact comparison is possible: 0.5 and the small whole counts have exact double
        // representations.
        EXPECT_EQ(G->getValeur(e, 0), 0.5 + f.gauches) << "row " << e;
        EXPECT_NEAR(F->getValeur(e, 0), f.mesure * traction, 1e-12) << "row " << e;
      }
      // One orientation for every face of the run.
      const double s = somme(sortantes), r = somme(rentrantes);
      EXPECT_TRUE(s == 0 || r == 0) << s << " outward, " << r << " inward";
      double total = 0;
      for (const auto& f : faces) total += f.second.mesure;
      EXPECT_NEAR(somme(mesureLocale), total, 1e-9);
      // Together with the lookup above, this shows that no face is lost or held by two processes.
      EXPECT_EQ(somme(T - L), static_cast<double>(faces.size()));

      // A boundary node holds the smallest value over the faces around it;
      // any other keeps its start.
      std::map<Cle, double> minima;
      for (const auto& f : faces)
        for (const Cle& k : f.first) {
          // emplace inserts only when the key is new; otherwise p points to the existing entry,
          // which keeps the smaller value. A node shared by faces of minima 3 and 2 ends with 2.
          auto [p, nouveau] = minima.emplace(k, f.second.minimum);
          if (!nouveau) p->second = std::min(p->second, f.second.minimum);
        }
      const Champ_Par* Mn = champ("Mn");
      // The range runs past getIndiceFin to cover the ghost copies, which must hold the combined
      // minimum even when the face that gives it belongs to another process.
      for (int i = Mn->getIndiceDebut(); i < Mn->getNbTotal(); ++i) {
        const auto it = minima.find(cle(coord->donneValeurs(i), d));
        // Compared exactly, because a minimum picks one of the nodal values and adds no rounding.
        EXPECT_EQ(Mn->getValeur(i, 0), it == minima.end() ? 1e30 : it->second)
          << "node " << i << (i < Mn->getIndiceFin() ? " (own)" : " (ghost)");
      }
    });
  }
}
