// Migration steps on unbalanced splits: every (affinity, choice) pair the
// drivers use and every choice with its own affinity, several steps in a row,
// each followed by the consistency checks of a distributed mesh; at the end
// the old mesh learns where everything went, the moved nodes fetch their
// coordinates and the face neighbours are matched, and every vertex of every
// element must sit where the global mesh puts it.

#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/ParametresAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Everything on process 0 (the master read the mesh), or 60 % on process 0 and
// the rest in slices over the others.
std::vector<int> toutSurZero(int E, int) { return std::vector<int>(E, 0); }
std::vector<int> desequilibre(int E, int P)
{
  std::vector<int> procs(E, 0);
  const int premier = (3 * E) / 5;
  for (int e = premier; e < E && P > 1; ++e)
    procs[e] = 1 + static_cast<int>(static_cast<long long>(e - premier) * (P - 1) / (E - premier));
  return procs;
}

// Weights and qualities that differ from entity to entity, so that one
// carried to the wrong entity shows.
PartieEssai prepare(const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageTEssai& m = *partie.maillage;
  for (std::size_t e = 0; e < partie.elementsGlobaux.size(); ++e) m.donnePoidE()[e] = 1 + partie.elementsGlobaux[e] % 3;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    m.donnePoidN()[k] = 1 + partie.noeudsGlobaux[k] % 2;
    m.donneQualiteN()[k] = 1 + (partie.noeudsGlobaux[k] % 3 == 0 ? 1 : 0);
  }
  construitTopologieNoeuds(m);
  return partie;
}

double charge(const MaillageT& m) { return m.donneNbNoeuds() + m.donneNbEntites(ELEMENTS); }

// Largest minus smallest load.
double ecartCharges(const MaillageT& m)
{
  double x[2] = {charge(m), -charge(m)};
  MPI_Allreduce(MPI_IN_PLACE, x, 2, MPI_DOUBLE, MPI_MAX, communicateur());
  return x[0] + x[1];
}

// The end of a migration: the old mesh (the split as it was) learns where
// every entity went, the nodes fetch their coordinates from it, the ghosts
// theirs from their owners; then every vertex of every element must have the
// coordinates of the global mesh's node, the element being found through its
// origin. Collective.
std::string verifieCoordonnees(MaillageT& m, const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai ancienne = partieDe(g, procs, rangEssai());
  MaillageTEssai& ancien = *ancienne.maillage;
  construitTopologieNoeuds(ancien);
  ancien.calculeAncienNouveau(m);
  m.recupereCoordonnees(ancien);
  m.echangeCoordonneesExternes();

  const int P = nbProcsEssai(), V = m.donneNbSommets(), d = m.donneDimension();
  std::vector<std::vector<int>> elementsDe(P);
  for (int e = 0; e < static_cast<int>(procs.size()); ++e) elementsDe[procs[e]].push_back(e);
  std::ostringstream probleme;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const Paire o = m.donneOrigine(ELEMENTS)[e];
    if (o.proc < 0 || o.proc >= P || o.numero < 0 || o.numero >= static_cast<int>(elementsDe[o.proc].size())) {
      probleme << "element " << e << " : origine " << o << "\n";
      continue;
    }
    const int ge = elementsDe[o.proc][o.numero];
    for (int v = 0; v < V; ++v) {
      const Paire s = m.connectivite()[e * V + v];
      const double* x = nullptr;
      if (s.proc == m.donneRang()) {
        x = m.donneCoordonneesNoeud(s.numero);
      } else {
        const int k = rechercheDichotomiquePaire(s, m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
        if (k < 0) {
          probleme << "element " << e << " : sommet " << s << " sans fantome\n";
          continue;
        }
        x = m.donneCoordonneesExternes() + static_cast<std::size_t>(k) * d;
      }
      const int gn = g.lignes[ge * V + v];
      for (int j = 0; j < d; ++j)
        if (x[j] != g.coordonnees[(gn - 1) * d + j])
          probleme << "element " << e << " (global " << ge << ") sommet " << v << " : coordonnee " << j << " "
                   << x[j] << " au lieu de " << g.coordonnees[(gn - 1) * d + j] << "\n";
    }
  }
  return probleme.str();
}

// Face neighbours of the migrated mesh, matched across processes: local ones
// mutual, external ones reciprocal. Collective.
std::string verifieVoisins(MaillageT& m)
{
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  return verification::verifieVoisinsLocaux(m) + verification::verifieVoisinsExternes(m);
}

struct CasEtape
{
  int amitie, choix;
  double a, b;
  enum Parametres { aucun, profondeur, uneSeuleFois } parametres = aucun;
  bool equilibre = false; // from one full process, the spread must fall
};

// The first cases are the pairs the drivers use.
constexpr std::size_t nbPairesPilotes = 8;

std::unique_ptr<ParametresAction> parametresDe(const CasEtape& c)
{
  switch (c.parametres) {
  case CasEtape::profondeur: return std::make_unique<ParametresAction15>(15, 2);
  case CasEtape::uneSeuleFois: return std::make_unique<ParametresAction18>(18, nbProcsEssai());
  default: return nullptr;
  }
}

std::string nom(const CasEtape& c)
{
  std::ostringstream s;
  s << "(" << c.amitie << ", " << c.choix << ")"
    << (c.parametres == CasEtape::profondeur ? " profondeur 2" : c.parametres == CasEtape::uneSeuleFois ? " une fois" : "");
  return s.str();
}

// Pairs of the drivers, then each choice with its own affinity (0 for the
// choices whose number has no affinity).
const std::vector<CasEtape>& casEtapes()
{
  static const std::vector<CasEtape> cas = {
      {1, 2, 0.0, 1.0},
      {0, 5, 1.0, 0.001, CasEtape::aucun, true},
      {12, 12, 1.0, 0.001, CasEtape::aucun, true},
      {7, 7, 1.0, 1.0},
      {9, 9, 1.0, 1.0},
      {13, 13, 1.0, 1.0},
      {17, 17, 1.0, 1.0},
      {14, 14, 1.0, 1.0},
      {1, 1, 1.0, 0.5},
      {2, 2, 1.0, 0.5},
      {3, 3, 1.0, 0.5},
      {0, 4, 1.0, 0.5},
      {0, 5, 1.0, 0.5},
      {5, 5, 1.0, 0.5},
      {6, 6, 1.0, 0.5},
      {8, 8, 1.0, 0.5},
      {10, 10, 1.0, 0.5},
      {11, 11, 1.0, 0.5},
      {15, 15, 1.0, 0.5, CasEtape::profondeur},
      {0, 16, 1.0, 0.5},
      {18, 18, 1.0, 0.5, CasEtape::uneSeuleFois},
      {18, 18, 1.0, 0.5},
  };
  return cas;
}

std::vector<std::pair<std::string, MaillageGenere>> maillages()
{
  return {{"triangles", generateur::rectangleTriangles(6, 3, false)},
          {"tetraedres", generateur::boiteTetraedres(2, 2, 1, false)}};
}

using Decoupe = std::vector<int> (*)(int, int);

// Two steps of one pair from one split, the checks after each; then the
// end of the migration and its checks.
void lanceCas(const std::string& nomMaillage, const MaillageGenere& g, const char* nomDecoupe, Decoupe decoupe,
              const CasEtape& c)
{
  SCOPED_TRACE(nomMaillage + " / " + nomDecoupe + " / " + nom(c));
  const int P = nbProcsEssai();
  const std::vector<int> procs = decoupe(g.nbLignes(), P);
  PartieEssai partie = prepare(g, procs);
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  std::unique_ptr<ParametresAction> parametres = parametresDe(c);
  const double ecartInitial = ecartCharges(m);
  for (int etape = 0; etape < 2; ++etape) {
    int precedent = -1;
    const int deplaces = etapeMigration(m, c.a, c.b, c.amitie, c.choix, precedent, 0, 0.2, parametres.get());
    EXPECT_GE(deplaces, 0) << "step " << etape;
    if (P == 1) {
      EXPECT_EQ(deplaces, 0);
    }
    ASSERT_EQ(verification::verifiePasse(m, reference), "") << "after step " << etape;
  }
  const double ecartFinal = ecartCharges(m);
  if (c.equilibre && P > 1 && decoupe == toutSurZero) {
    EXPECT_LT(ecartFinal, ecartInitial);
  }
  EXPECT_EQ(verifieCoordonnees(m, g, procs), "");
  EXPECT_EQ(verifieVoisins(m), "");
}

} // namespace

class PaireEtape : public testing::TestWithParam<std::size_t>
{
};

TEST_P(PaireEtape, SurDecoupesDesequilibrees)
{
  const CasEtape& c = casEtapes()[GetParam()];
  // The drivers' pairs in two and three dimensions, the others in two.
  for (const auto& [nomMaillage, g] : maillages()) {
    if (GetParam() >= nbPairesPilotes && g.dimension == 3) continue;
    lanceCas(nomMaillage, g, "tout sur 0", toutSurZero, c);
    lanceCas(nomMaillage, g, "desequilibre", desequilibre, c);
  }
}

INSTANTIATE_TEST_SUITE_P(EtapeMigration, PaireEtape, testing::Range<std::size_t>(0, casEtapes().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           const CasEtape& c = casEtapes()[info.param];
                           return std::string(info.param < nbPairesPilotes ? "pilote" : info.param < 15 ? "choixA" : "choixB") + "_amitie" +
                                  std::to_string(c.amitie) + "_choix" + std::to_string(c.choix) + "_" +
                                  std::to_string(info.param);
                         });
