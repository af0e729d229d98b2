// Building a partitioning at every process count: from the keyword block
// ("M", "Mpar", "APartitionner", "Interactif"), every process reading the whole
// mesh, a mesh on the master only, and per-process domain files.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

bool estMaitre() { return rangEssai() == contexteParallele->donneMaitre(); }

// An ASSERT that fails in here ends only this helper, so the calling test carries on with the bad
// file and fails again further down. ASSERT macros also require the function to return void.
void ecrit(const std::string& chemin, const std::string& texte)
{
  std::ofstream f(chemin);
  f << texte;
  ASSERT_TRUE(f.good()) << chemin;
}

// Built on the first call and kept until the program ends, so the references and raw pointers that
// the tests take into its arrays stay valid.
const MaillageGenere& carre()
{
  static const MaillageGenere m = generateur::rectangleTriangles(4, 3, false);
  return m;
}

// Counts and shape of a mesh that a partitioning holds.
void verifieMaillage(const MaillageT* m, int noeuds, int elements, const char* quoi)
{
  // Must come first and be fatal: it leaves the helper before a null mesh is dereferenced below.
  // The calling test still goes on.
  ASSERT_NE(m, nullptr) << quoi;
  EXPECT_EQ(m->donneNbNoeuds(), noeuds) << quoi;
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), elements) << quoi;
  EXPECT_EQ(m->donneDimension(), carre().dimension) << quoi;
  EXPECT_EQ(m->donneNbSommets(), carre().nbSommets) << quoi;
}

// The master holds the whole square, the others empty meshes of its shape.
void verifieSurLeMaitre(const Partitionnement& p)
{
  // Away from the master only the counts drop to 0. The dimension and the number of vertices per
  // row are still compared with the square's, so an empty mesh has to know its shape.
  const int n = estMaitre() ? carre().nbNoeuds : 0, e = estMaitre() ? carre().nbLignes() : 0;
  verifieMaillage(p.donneMaillage(), n, e, "maillage");
  verifieMaillage(p.donneMaillageInitial(), n, e, "maillage initial");
  // Equal counts would also hold for one mesh returned twice, hence the check that they are two
  // distinct objects.
  EXPECT_NE(p.donneMaillage(), p.donneMaillageInitial());
  EXPECT_EQ(p.donneNumerotationConcatenee(), 0);
  EXPECT_EQ(p.donneAPartitionner(), 1);
  EXPECT_EQ(p.estSequentiel(), 0);
}

} // namespace

TEST(ConstructionPartitionnement, CleM)
{
  DossierTemporaire dossier;
  ASSERT_TRUE(generateur::ecrisMaillageTexte(carre(), dossier / "carre.t"));
  ecrit(dossier / "modele.kwd", "{ Interactif= 1 } { M: " + (dossier / "carre.t") + " }\n");
  ManagerDeFichier bloc(dossier / "modele.kwd");
  // The constructor does the reading, so both files must exist by now. The migration is not run
  // here: the checks see the state just after reading, with the whole square on the master and the
  // partition still to do.
  Partitionnement p(bloc);
  verifieSurLeMaitre(p);
  EXPECT_EQ(p.donneInteractif(), 1);
}

// Every process reads the whole mesh, and nothing without the key.
TEST(ConstructionPartitionnement, Sequentiel)
{
  DossierTemporaire dossier;
  ASSERT_TRUE(generateur::ecrisMaillageTexte(carre(), dossier / "carre.t"));
  ecrit(dossier / "avec.kwd", "{ M: " + (dossier / "carre.t") + " }\n");
  ecrit(dossier / "sans.kwd", "{ Autre= 1 }\n");
  {
    ManagerDeFichier bloc(dossier / "avec.kwd");
    // The second argument 1 is what selects the sequential reading; the same key without it leaves
    // the mesh on the master only, as in CleM.
    Partitionnement p(bloc, 1);
    verifieMaillage(p.donneMaillage(), carre().nbNoeuds, carre().nbLignes(), "maillage");
    verifieMaillage(p.donneMaillageInitial(), carre().nbNoeuds, carre().nbLignes(), "maillage initial");
    EXPECT_EQ(p.estSequentiel(), 1);
    EXPECT_EQ(p.donneAPartitionner(), 0);
    // Each copy carries the rank of the process that read it, not the master's.
    EXPECT_EQ(p.donneMaillage()->donneRang(), rangEssai());
  }
  ManagerDeFichier bloc(dossier / "sans.kwd");
  Partitionnement p(bloc, 1);
  // Without the key the meshes are null, not empty ones as on the other processes in CleM.
  EXPECT_EQ(p.donneMaillage(), nullptr);
  EXPECT_EQ(p.donneMaillageInitial(), nullptr);
}

// The same square handed to the master in each of its forms.
TEST(ConstructionPartitionnement, DepuisLeMaitre)
{
  const MaillageGenere& g = carre();
  std::vector<double> x(g.coordonnees);
  // One row of zeros goes before node 1, so node k starts at k * dimension: in 2D node 1 is at
  // index 2, whereas in x it is at index 0.
  std::vector<double> xSentinelle(g.dimension, 0.0);
  xSentinelle.insert(xSentinelle.end(), x.begin(), x.end());
  // Likewise one row of zeros before the first element: with 3 vertices per row, element 0 starts
  // at index 3.
  std::vector<int> lignesDepuisUn(g.nbSommets, 0);
  lignesDepuisUn.insert(lignesDepuisUn.end(), g.lignes.begin(), g.lignes.end());
  // The two inputs shift opposite arrays: this mesh takes shifted rows and plain coordinates, the
  // description below takes plain rows and shifted coordinates. Swapping them would displace every
  // entry by one row.
  const Maillage sequentiel(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, 0, lignesDepuisUn.data(), x.data());
  DescriptionMaillage description;
  description.nbSommets = g.nbSommets;
  description.dimension = g.dimension;
  description.nbNoeuds = g.nbNoeuds;
  description.nbElements = g.nbLignes();
  description.connectivite = g.lignes.data();
  description.coordonnees = xSentinelle.data();

  const int maitre = contexteParallele->donneMaitre();
  struct Cas
  {
    const char* nom;
    std::function<Partitionnement*()> construit;
  };
  // The lambdas delay each construction until its turn in the loop, under its own trace. The
  // arrays are passed on every process, the other two forms give null away from the master, and
  // the outcome must be the same.
  const Cas cas[] = {
      {"tableaux",
       [&] {
         return new Partitionnement(rangEssai(), g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, x.data(),
                                    g.lignes.data());
       }},
      {"maillage sequentiel", [&] { return new Partitionnement(estMaitre() ? &sequentiel : nullptr); }},
      {"description", [&] { return new Partitionnement(estMaitre() ? &description : nullptr); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Partitionnement> p(c.construit());
    verifieSurLeMaitre(*p);
    if (estMaitre()) {
      const MaillageT& m = *p->donneMaillage();
      EXPECT_EQ(m.donneRang(), maitre);
      // Nothing has migrated yet, so each vertex is the pair of its number in the file and the
      // master's rank.
      for (int e = 0; e < g.nbLignes(); ++e)
        for (int j = 0; j < g.nbSommets; ++j)
          ASSERT_EQ(m.connectivite()[e * g.nbSommets + j], Paire(g.lignes[e * g.nbSommets + j], maitre));
      // Nodes count from 1 while x has no leading row: node 1 is compared with the values from
      // x[0].
      for (int k = 1; k <= g.nbNoeuds; ++k)
        for (int j = 0; j < g.dimension; ++j)
          ASSERT_EQ(m.donneCoordonneesNoeud(k)[j], x[(k - 1) * g.dimension + j]);
    }
  }
}

// Per-process domain files: each process reads its own; a missing one (not
// the master's) leaves that process empty and asks for a new partition.
TEST(ConstructionPartitionnement, CleMpar)
{
  const int r = rangEssai(), P = nbProcsEssai();
  struct Cas
  {
    const char* nom;
    const char* cleAPartitionner; // "" for none
    bool dernierManquant;
    int attendu;
  };
  // In the last case the key says 0 but 1 is expected: a missing file overrides the key.
  const Cas cas[] = {{"sans APartitionner", "", false, 0},
                     {"APartitionner= 1", "{ APartitionner= 1 }", false, 1},
                     {"APartitionner= 0, dernier fichier absent", "{ APartitionner= 0 }", true, 1}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A lone process is the master, whose file must exist. P is the same everywhere, so all
    // processes skip the case together.
    if (c.dernierManquant && P == 1) continue;
    DossierTemporaire dossier;
    PartieEssai partie = partieDe(carre(), tranches(carre().nbLignes(), P), r);
    const bool manquant = c.dernierManquant && r == P - 1;
    if (!manquant) {
      // The key gives only the prefix "dom"; the process of rank 2 reads dom_2.
      ASSERT_EQ(partie.maillage->ecrireDomaine(dossier / ("dom_" + std::to_string(r))), 1);
    }
    ecrit(dossier / "modele.kwd", "{ Mpar= " + (dossier / "dom") + " } " + c.cleAPartitionner + "\n");
    ManagerDeFichier bloc(dossier / "modele.kwd");
    Partitionnement p(bloc);

    // Expected on every process, including those that found their file, so the answer has to be
    // agreed between them.
    EXPECT_EQ(p.donneAPartitionner(), c.attendu);
    EXPECT_EQ(p.donneNumerotationConcatenee(), 1);
    const int noeuds = manquant ? 0 : partie.maillage->donneNbNoeuds();
    const int elements = manquant ? 0 : partie.maillage->donneNbEntites(ELEMENTS);
    verifieMaillage(p.donneMaillage(), noeuds, elements, "maillage");
    // The initial mesh also has the local counts here, not the totals over the processes.
    verifieMaillage(p.donneMaillageInitial(), noeuds, elements, "maillage initial");
    EXPECT_EQ(p.donneMaillage()->donneRang(), r);
  }
}

// From the domain files directly: to be partitioned, concatenated numbering.
TEST(ConstructionPartitionnement, FichiersDeDomaine)
{
  const int r = rangEssai();
  DossierTemporaire dossier;
  PartieEssai partie = partieDe(carre(), tranches(carre().nbLignes(), nbProcsEssai()), r);
  ASSERT_EQ(partie.maillage->ecrireDomaine(dossier / ("dom_" + std::to_string(r))), 1);
  Partitionnement p(dossier / "dom");
  // Unlike the "Mpar" key alone, which gives 0 when all the files are present, this constructor
  // asks for a partition by itself.
  EXPECT_EQ(p.donneAPartitionner(), 1);
  EXPECT_EQ(p.donneNumerotationConcatenee(), 1);
  verifieMaillage(p.donneMaillage(), partie.maillage->donneNbNoeuds(), partie.maillage->donneNbEntites(ELEMENTS),
                  "maillage");
  verifieMaillage(p.donneMaillageInitial(), partie.maillage->donneNbNoeuds(),
                  partie.maillage->donneNbEntites(ELEMENTS), "maillage initial");
}

// The caller's meshes stay the caller's.
TEST(ConstructionPartitionnement, MaillagesExternes)
{
  auto initial = std::make_unique<MaillageT>(rangEssai(), 2, 3);
  auto partitionne = std::make_unique<MaillageT>(rangEssai(), 2, 3);
  {
    // The final 1 leaves ownership with the unique_ptrs; if the partitioning deleted the meshes
    // too, they would be freed twice.
    Partitionnement p(initial.get(), partitionne.get(), 1);
    EXPECT_EQ(p.donneAPartitionner(), 1);
    EXPECT_EQ(p.donneMaillage(), partitionne.get());
  }
  {
    Partitionnement p(initial.get(), 1);
    EXPECT_EQ(p.donneMaillage(), nullptr);
    EXPECT_EQ(p.donneMaillageInitial(), initial.get());
  }
  // Read after both partitionings are destroyed, so the mesh must have outlived them.
  EXPECT_EQ(initial->donneNbNoeuds(), 0);
}
