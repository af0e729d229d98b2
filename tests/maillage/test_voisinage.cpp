#include "GenerateurBoite.h"
#include "commun/DossierTemporaire.h"
#include "maillage/Maillage.h"
#include "maillage/Voisinage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Listes = std::vector<std::vector<int>>;

Listes listes(const Voisinage& v)
{
  Listes l;
  for (int i = 0; i <= v.donneNbNoeuds(); ++i)
    l.emplace_back(v.donneVoisins(i), v.donneVoisins(i) + v.donneNbVoisins(i));
  return l;
}

// Adjacency by brute force over the rows of the view: every pair of distinct
// columns of a row makes both nodes neighbours; 0 is never listed.
Listes listesDeReference(const Maillage& m)
{
  std::vector<std::set<int>> ensembles(static_cast<std::size_t>(m.donneNbNoeuds()) + 1);
  for (int e = 0; e < m.donneNbElementsVue(); ++e) {
    const int* ligne = m.donneT(e);
    for (int a = 0; a < m.donneNbSommets(); ++a)
      for (int b = 0; b < m.donneNbSommets(); ++b)
        if (a != b && ligne[b] != 0) ensembles[ligne[a]].insert(ligne[b]);
  }
  Listes l;
  for (const auto& s : ensembles) l.emplace_back(s.begin(), s.end());
  return l;
}

int total(const Listes& l)
{
  int n = 0;
  for (const auto& v : l) n += static_cast<int>(v.size());
  return n;
}

// The mesh as a text file in the test's own folder.
std::string ecris(const DossierTemporaire& dossier, const MaillageGenere& g, const std::string& nom)
{
  const std::string chemin = dossier / nom;
  EXPECT_TRUE(generateur::ecrisMaillageTexte(g, chemin));
  return chemin;
}

} // namespace

TEST(Voisinage, ListesParVue)
{
  struct Cas
  {
    const char* fichier;
    int etat;
    Listes attendu; // nodes 0..n
  };
  const Listes carre = {{}, {2, 3, 4}, {1, 3}, {1, 2, 4}, {1, 3}};
  const Listes tetraedres = {{}, {2, 3, 4}, {1, 3, 4, 5}, {1, 2, 4, 5}, {1, 2, 3, 5}, {2, 3, 4}};
  Listes carreComplet = carre;
  carreComplet[0] = {1, 2, 3, 4};
  Listes tetraedresComplets = tetraedres;
  tetraedresComplets[0] = {1, 2, 3, 4, 5};
  const Cas cas[] = {
      {"data/carre.t", 1, carre},
      // Node 0 lists the boundary nodes in the whole-table view.
      {"data/carre.t", 0, carreComplet},
      // Boundary view: the four edges of the square, without their closing 0.
      {"data/carre.t", -1, {{}, {2, 4}, {1, 3}, {2, 4}, {1, 3}}},
      {"data/deux_tetraedres.t", 1, tetraedres},
      {"data/deux_tetraedres_faces.t", 1, tetraedres},
      {"data/deux_tetraedres_faces.t", 0, tetraedresComplets},
      {"data/deux_tetraedres_faces.t", -1, tetraedres},
  };
  for (const Cas& c : cas) {
    const std::string nom = std::string(c.fichier) + " vue " + std::to_string(c.etat);
    Maillage m(c.fichier, 0);
    m.changeEtat(c.etat);
    ASSERT_EQ(m.donneEtat(), c.etat) << nom;
    EXPECT_FALSE(m.aVoisinage()) << nom;
    m.construitVoisinage();
    ASSERT_TRUE(m.aVoisinage()) << nom;
    const Voisinage& v = *m.donneVoisinage();
    EXPECT_EQ(listes(v), c.attendu) << nom;
    EXPECT_EQ(v.donneNbTotal(), total(c.attendu)) << nom;
    EXPECT_EQ(v.donneNbSommets(), m.donneNbSommets()) << nom;
    // The lists lie end to end in one array.
    for (int i = 0; i < v.donneNbNoeuds(); ++i)
      EXPECT_EQ(v.donneVoisins(i + 1), v.donneVoisins(i) + v.donneNbVoisins(i)) << nom << " noeud " << i;
    if (c.etat == 0) { EXPECT_EQ(v.donneNbVoisins(0), m.donneNbNoeudsFrontiere()) << nom; }
    m.detruitVoisinage();
    EXPECT_FALSE(m.aVoisinage()) << nom;
    EXPECT_EQ(m.donneVoisinage(), nullptr) << nom;
  }
}

TEST(Voisinage, NonZerosParLigneDeNoeud)
{
  Maillage m("data/carre.t", 0);
  m.changeEtat(0);
  m.construitVoisinage();
  const std::unique_ptr<int[]> nb = m.nbVoisinsNoeuds();
  EXPECT_EQ(std::vector<int>(nb.get(), nb.get() + 5), (std::vector<int>{0, 4, 3, 4, 3}));
}

TEST(Voisinage, NonZerosSansVoisinageArreteLeCalcul)
{
  Maillage m("data/carre.t", 0);
  EXPECT_EXIT(
      {
        dup2(2, 1); // the message goes to standard output
        m.nbVoisinsNoeuds();
      },
      ::testing::ExitedWithCode(1), "Erreur : Maillage::nbVoisinsNoeuds");
}

TEST(Voisinage, UnNoeudRepeteDansUneLigneSeVoitLuiMeme)
{
  // Row 0 of the array is skipped; then a tetrahedron and a row holding node 2
  // twice.
  const int connectivite[] = {0, 0, 0, 0, 1, 2, 3, 4, 2, 2, 5, 4};
  const double coordonnees[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  Maillage m(5, 3, 2, 4, 0, connectivite, coordonnees);
  m.construitVoisinage();
  EXPECT_EQ(listes(*m.donneVoisinage()),
            (Listes{{}, {2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 4}, {1, 2, 3, 5}, {2, 4}}));
}

TEST(Voisinage, NoeudHorsDuMaillageArreteLeCalcul)
{
  Maillage m(3, 2, 1, 3);
  int* ligne = m.donneT(0);
  ligne[0] = 1;
  ligne[1] = 2;
  ligne[2] = 7;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        m.construitVoisinage();
      },
      ::testing::ExitedWithCode(1), "Erreur : Voisinage::Calcul.*noeud 7");
}

TEST(Voisinage, AffichageEtFlux)
{
  Maillage m("data/carre.t", 0);
  m.changeEtat(1);
  m.construitVoisinage();
  std::ostringstream flux;
  flux << static_cast<const Voisinage*>(m.donneVoisinage());
  EXPECT_EQ(flux.str(), "4 3\n"
                        "noeud 0 : \n"
                        "noeud 1 : 2 3 4 \n"
                        "noeud 2 : 1 3 \n"
                        "noeud 3 : 1 2 4 \n"
                        "noeud 4 : 1 3 \n");
  m.detruitVoisinage();
  std::ostringstream absent;
  absent << m.donneVoisinage();
  EXPECT_EQ(absent.str(), "Le Voisinage n'existe pas !\n");
}

TEST(Voisinage, CopieIndependante)
{
  Maillage m("data/deux_tetraedres_faces.t", 0);
  m.changeEtat(0);
  m.construitVoisinage();
  const Voisinage copie(*m.donneVoisinage());
  const Listes attendu = listes(*m.donneVoisinage());
  m.detruitVoisinage();
  EXPECT_EQ(listes(copie), attendu);
  EXPECT_EQ(copie.donneNbTotal(), total(attendu));
  EXPECT_EQ(copie.donneNbSommets(), 4);
}

// Generated boxes against the brute-force adjacency, in the whole-table and
// the volume views, with both builders.
TEST(Voisinage, BoitesContreForceBrute)
{
  struct Cas
  {
    const char* nom;
    MaillageGenere maillage;
  };
  const Cas cas[] = {
      {"boite_3x2x4.t", generateur::boiteTetraedres(3, 2, 4, true)},
      {"rectangle_5x3.t", generateur::rectangleTriangles(5, 3, true)},
  };
  DossierTemporaire dossier;
  for (const Cas& c : cas) {
    Maillage m(ecris(dossier, c.maillage, c.nom), 0);
    for (int etat : {0, 1}) {
      const std::string nom = std::string(c.nom) + " vue " + std::to_string(etat);
      m.changeEtat(etat);
      ASSERT_EQ(m.donneEtat(), etat) << nom;
      m.construitVoisinage();
      const Listes reference = listesDeReference(m);
      EXPECT_EQ(listes(*m.donneVoisinage()), reference) << nom;
      EXPECT_EQ(m.donneVoisinage()->donneNbTotal(), total(reference)) << nom;
      const std::unique_ptr<int[]> nb = m.nbVoisinsNoeuds();
      for (int i = 1; i <= m.donneNbNoeuds(); ++i)
        ASSERT_EQ(nb[i], static_cast<int>(reference[i].size()) + 1) << nom << " noeud " << i;

      // The list builder gives the same lists for nodes 1..n; node 0's list
      // keeps its repeats.
      Voisinage parListes(*m.donneVoisinage());
      ASSERT_EQ(parListes.CalculParListes(m), 0) << nom;
      Listes l = listes(parListes);
      std::sort(l[0].begin(), l[0].end());
      l[0].erase(std::unique(l[0].begin(), l[0].end()), l[0].end());
      EXPECT_EQ(l, reference) << nom;
    }
  }
}

// The temporary lists of a mesh above 179 million tetrahedra hold more
// entries than an int counts: the size is taken in 64 bits.
TEST(Voisinage, EntreesAvecDoublonsAuDelaDesEntiers)
{
  struct Cas
  {
    int nbLignes, nbSommets;
    std::size_t attendu;
  };
  for (const Cas c : {Cas{2, 3, 12}, Cas{200000000, 4, 2400000000ull}, Cas{2147483647, 4, 25769803764ull},
                      Cas{5, 1, 0}, Cas{0, 4, 0}})
    EXPECT_EQ(Voisinage::entreesAvecDoublons(c.nbLignes, c.nbSommets), c.attendu) << c.nbLignes;
}
