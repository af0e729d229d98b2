// The partition a mesh file gets when the master reads it and spreads it by
// migration (the road of the key "M"): the process that owns every element
// and every node, compared with the tables stored in partition/. The tables
// were written by the code before any work on the speed of the spread; a
// faster spread must give the same owners, element for element, since every
// result file and listing of a parallel run depends on them.
//
// With NUV_ECRIS_PROPRIETAIRES=<folder> in the environment, the master writes
// the tables of this process count into that folder instead of comparing.
#include "commun/BlocsEssai.h"
#include "commun/ContexteEssai.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

bool estMaitre() { return rangEssai() == contexteParallele->donneMaitre(); }

MPI_Comm communicateur() { return contexteParallele->donneCommunicateur(); }

// The cube of n^3 cubes of six tetrahedra that bench/chaleur_pair.py --ecris n
// writes: the box generator's Kuhn split (nodes x fastest, cubes x fastest),
// coordinates i / n.
void ecrisCube(int n, const std::string& chemin)
{
  MaillageGenere cube = generateur::boiteTetraedres(n, n, n, false);
  for (double& x : cube.coordonnees) x /= n;
  ASSERT_TRUE(generateur::ecrisMaillageTexte(cube, chemin)) << chemin;
}

// The owner of every element and of every node of the input, in file order,
// gathered on the master (empty elsewhere).
struct Proprietaires
{
  std::vector<int> elements, noeuds;
};

// Gathers on the master the pairs (input number, rank) of `numeros`.
std::vector<int> rassemble(const std::vector<int>& numeros, int total, int base)
{
  const int P = nbProcsEssai(), maitre = contexteParallele->donneMaitre();
  const int n = static_cast<int>(numeros.size());
  std::vector<int> comptes(P), decalages(P, 0);
  MPI_Gather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, maitre, communicateur());
  for (int q = 1; q < P; ++q) decalages[q] = decalages[q - 1] + comptes[q - 1];
  std::vector<int> tous(estMaitre() ? decalages[P - 1] + comptes[P - 1] : 0);
  MPI_Gatherv(numeros.data(), n, MPI_INT, tous.data(), comptes.data(), decalages.data(), MPI_INT, maitre,
              communicateur());
  std::vector<int> proprietaire;
  if (!estMaitre()) return proprietaire;
  proprietaire.assign(total, -1);
  for (int q = 0; q < P; ++q)
    for (int i = decalages[q]; i < decalages[q] + comptes[q]; ++i) {
      const int e = tous[i] - base;
      EXPECT_TRUE(e >= 0 && e < total) << "numero " << tous[i] << " du processus " << q;
      if (e < 0 || e >= total) continue;
      EXPECT_EQ(proprietaire[e], -1) << "numero " << tous[i] << " tenu par " << proprietaire[e] << " et " << q;
      proprietaire[e] = q;
    }
  return proprietaire;
}

// The mesh file `fichier` spread from the master as a run's "M" key spreads
// it.
Proprietaires partitionne(BlocsEssai& blocs, const std::string& fichier)
{
  std::unique_ptr<ManagerDeFichier> bloc = blocs.bloc("{ M: " + fichier + " }");
  Partitionnement p(*bloc);
  EXPECT_EQ(p.effectue(), 0);
  const MaillageT& m = *p.donneMaillage();
  std::vector<int> elements, noeuds;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) elements.push_back(m.donneOrigineElements()[e].numero);
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) noeuds.push_back(m.donneOrigineNoeuds()[k].numero);
  int totaux[2] = {0, 0};
  if (estMaitre()) {
    totaux[0] = p.donneMaillageInitial()->donneNbEntites(ELEMENTS);
    totaux[1] = p.donneMaillageInitial()->donneNbNoeuds();
  }
  MPI_Bcast(totaux, 2, MPI_INT, contexteParallele->donneMaitre(), communicateur());
  // Element origins count from 0, node origins from 1; the initial mesh
  // holds its boundary faces after its volume elements.
  Proprietaires r;
  int volumes = m.nbElementsLocaux();
  MPI_Allreduce(MPI_IN_PLACE, &volumes, 1, MPI_INT, MPI_SUM, communicateur());
  r.elements = rassemble(elements, volumes, 0);
  r.noeuds = rassemble(noeuds, totaux[1], 1);
  return r;
}

// A table as runs "first last rank" of consecutive entries (numbered from 1)
// of one owner, under a line "<quoi> <count>".
std::string enPlages(const std::string& quoi, const std::vector<int>& proprietaire)
{
  std::ostringstream o;
  o << quoi << " " << proprietaire.size() << "\n";
  for (std::size_t i = 0; i < proprietaire.size();) {
    std::size_t j = i;
    while (j + 1 < proprietaire.size() && proprietaire[j + 1] == proprietaire[i]) ++j;
    o << i + 1 << " " << j + 1 << " " << proprietaire[i] << "\n";
    i = j + 1;
  }
  return o.str();
}

// The table under the line "<quoi> <count>" of a stored text; false when it
// is missing or malformed.
bool lisPlages(std::istream& flux, const std::string& quoi, std::vector<int>& proprietaire)
{
  std::string mot;
  std::size_t n = 0;
  if (!(flux >> mot >> n) || mot != quoi) return false;
  proprietaire.assign(n, -1);
  for (std::size_t couvert = 0; couvert < n;) {
    std::size_t premier = 0, dernier = 0;
    int rang = 0;
    if (!(flux >> premier >> dernier >> rang) || premier != couvert + 1 || dernier < premier || dernier > n)
      return false;
    for (std::size_t i = premier; i <= dernier; ++i) proprietaire[i - 1] = rang;
    couvert = dernier;
  }
  return true;
}

// The first differences between a stored table and the one computed, as
// text naming the entries.
std::string ecarts(const char* quoi, const std::vector<int>& attendu, const std::vector<int>& obtenu)
{
  std::ostringstream o;
  if (attendu.size() != obtenu.size()) o << quoi << " : " << obtenu.size() << " au lieu de " << attendu.size() << "\n";
  int vus = 0;
  for (std::size_t i = 0; i < attendu.size() && i < obtenu.size(); ++i)
    if (attendu[i] != obtenu[i] && vus++ < 20)
      o << quoi << " " << i + 1 << " : processus " << obtenu[i] << " au lieu de " << attendu[i] << "\n";
  if (vus > 20) o << "... " << vus << " " << quoi << " en tout\n";
  return o.str();
}

struct CasMaillage
{
  const char* nom; // of the stored tables, partition/<nom>_np<P>.txt
  std::string fichier;
  int cube;        // n of the cube written into the test's folder, 0 for a sample
};

class PartitionIdentite : public ::testing::TestWithParam<CasMaillage>
{
};

TEST_P(PartitionIdentite, ProprietairesCommeLaTable)
{
  const CasMaillage& c = GetParam();
  const int P = nbProcsEssai();
  BlocsEssai blocs;
  std::string fichier = c.fichier;
  if (c.cube > 0) {
    fichier = (blocs.dossier.chemin / ("cube_" + std::to_string(c.cube) + ".t")).string();
    if (estMaitre()) ecrisCube(c.cube, fichier);
  }
  const Proprietaires obtenu = partitionne(blocs, fichier);
  if (!estMaitre()) return;
  const std::string table = std::string(c.nom) + "_np" + std::to_string(P) + ".txt";
  if (const char* dossier = std::getenv("NUV_ECRIS_PROPRIETAIRES")) {
    FichierAtomique sortie((std::filesystem::path(dossier) / table).string());
    sortie.flux() << enPlages("elements", obtenu.elements) << enPlages("noeuds", obtenu.noeuds);
    ASSERT_TRUE(sortie.valide()) << dossier << "/" << table;
    return;
  }
  std::ifstream flux(std::filesystem::path("partition") / table);
  ASSERT_TRUE(flux.is_open()) << "partition/" << table;
  Proprietaires attendu;
  ASSERT_TRUE(lisPlages(flux, "elements", attendu.elements)) << table;
  ASSERT_TRUE(lisPlages(flux, "noeuds", attendu.noeuds)) << table;
  EXPECT_EQ(obtenu.elements, attendu.elements) << ecarts("element", attendu.elements, obtenu.elements);
  EXPECT_EQ(obtenu.noeuds, attendu.noeuds) << ecarts("noeud", attendu.noeuds, obtenu.noeuds);
}

INSTANTIATE_TEST_SUITE_P(Maillages, PartitionIdentite,
                         ::testing::Values(CasMaillage{"carre_fin", NUV_EXEMPLES "/carre_fin.t", 0},
                                           CasMaillage{"cube_exemple", NUV_EXEMPLES "/cube.t", 0},
                                           CasMaillage{"cube_20", "", 20}),
                         [](const ::testing::TestParamInfo<CasMaillage>& i) { return std::string(i.param.nom); });

} // namespace
