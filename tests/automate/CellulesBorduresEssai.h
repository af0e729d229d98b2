#pragma once

// Fixture of the automaton model's exchange and projection tests: a nudged
// rectangle of triangles cut in slices over the processes (no cell centre
// lies on an edge), a ModeleCellules whose grid covers it, and the cells of
// every own element filled by a rule of the global cell number, so that the
// global state is the same at every process count.
#include <petscsys.h>

#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/ModeleCellules.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/BlocsEssai.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace essai_bordures {

using namespace essai;

// nx x ny unit squares of two triangles; every node but the corners moved
// by a few hundredths (boundary nodes along their side) so that no cell
// centre of a grid of step 1/4 lies on an edge.
inline MaillageGenere rectangleDecale(int nx, int ny)
{
  MaillageGenere g = generateur::rectangleTriangles(nx, ny, false);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const int n = i + (nx + 1) * j;
      if (i > 0 && i < nx) g.coordonnees[2 * n] += 0.0311 * std::sin(1.7 * n + 0.3);
      if (j > 0 && j < ny) g.coordonnees[2 * n + 1] += 0.0273 * std::cos(2.3 * n + 0.1);
    }
  return g;
}

// Barycentric coordinates of x in global element e.
inline void barycentriques(const MaillageGenere& g, int e, const double* x, double* l)
{
  const int* s = &g.lignes[static_cast<std::size_t>(e) * 3];
  auto X = [&](int v, int i) { return g.coordonnees[static_cast<std::size_t>(s[v] - 1) * 2 + i]; };
  const double a = X(1, 0) - X(0, 0), b = X(2, 0) - X(0, 0), c = X(1, 1) - X(0, 1), d = X(2, 1) - X(0, 1);
  const double det = a * d - b * c;
  const double px = x[0] - X(0, 0), py = x[1] - X(0, 1);
  l[1] = (d * px - b * py) / det;
  l[2] = (-c * px + a * py) / det;
  l[0] = 1.0 - l[1] - l[2];
}

struct EnregistreExemplaires {
  EnregistreExemplaires() { enregistreExemplaires(); }
};

// The model over this process's part. Cells are placed by remplit; the grid
// is built with step h over the whole mesh.
class ModeleEssai {
public:
  ModeleEssai(const MaillageGenere& g, double h) : global(g)
  {
    static EnregistreExemplaires enregistre;
    procs = tranches(g.nbLignes(), nbProcsEssai());
    PartieEssai p = partieDe(g, procs, rangEssai());
    elementsGlobaux = p.elementsGlobaux;
    noeudsGlobaux = p.noeudsGlobaux;
    recouvrementGlobaux = p.recouvrementGlobaux;
    KvPartitionnement::MaillageT* m = p.maillage.release();
    construitTopologieNoeuds(*m);
    m->echangeCoordonneesExternes();
    partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    partitionnement->setNumerotationConcatenee(1);
    EXPECT_EQ(partitionnement->metAJourTables(), 0);
    actifs.reset(creeChamp_ParVide(partitionnement.get(), "P0_Scalaire_Par", "actifs", 1, 0));
    actifs->initialise(1.0);
    bordures.reset(creeChamp_ParVide(partitionnement.get(), "P0_Scalaire_Par", "bordures", 1, 0));

    const int P = nbProcsEssai();
    modele.candidatsEnvoi.assign(P, {});
    modele.cellulesRecues.assign(P, {});
    modele.cellulesEnvoyees.assign(P, {});
    modele.pasCellule = h;
    modele.gestionCellules = std::make_unique<GestionCellulesProfile>(true, false);
    modele.gestionCellules->setMaillage(&maillage());
    testing::internal::CaptureStdout();
    modele.gestionCellules->initialise(h, 1.3);
    testing::internal::GetCapturedStdout();
    modele.gestionCellules->alloueProfil(actifs.get(), true);
    modele.elementsBordures = bordures.get();
    modele.IdentifieElementsBordure(bordures.get());
  }

  KvPartitionnement::MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  GestionCellulesProfile& grille() { return *modele.gestionCellules; }

  // Structure "S<s>" of the power law (liquidus 933 - 5 C, one term 1e-4
  // of exponent 2) with its zone fields, which the test keeps; its solution
  // and parameter fields are the caller's to set.
  CA::StructurePuissance* structurePuissance(BlocsEssai& blocs, int s)
  {
    auto b = blocs.bloc("{ Nom= S" + std::to_string(s) +
                        " } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                        "{ NbTermes= 1 } { Coefficients= 1e-4 } { Exposants= 2 } } { NbChampSolution= 3 } "
                        "{ ChampSolution= F0 F1 F2 } { NbChampParametre= 4 } { ChampParametre= T A A W }");
    auto* structure = new CA::StructurePuissance(*b);
    structure->creeChampsZone(partitionnement.get());
    for (Champ_Par* c : {structure->donneChampZone(), structure->donneChampZoneLS(), structure->donneChampZoneCellules()})
      champs.emplace_back(c);
    return structure;
  }

  // Gives every stored cell whose centre lies in an own element (all
  // barycentric coordinates >= 0) the data `donnees`(cell number, global
  // element); a null answer leaves the cell empty.
  void remplit(const std::function<DonneesCellulaire*(std::uint32_t, int)>& donnees)
  {
    GestionCellulesProfile& g = grille();
    const double* o = g.donneBoite();
    const double h = modele.pasCellule;
    const std::uint32_t* pas = g.donneDeplacements();
    for (int e = 0; e < maillage().nbElementsLocaux(); ++e) {
      const int E = elementsGlobaux[e];
      const int* s = &global.lignes[static_cast<std::size_t>(E) * 3];
      double mini[2] = {1e300, 1e300}, maxi[2] = {-1e300, -1e300};
      for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 2; ++i) {
          mini[i] = std::min(mini[i], global.coordonnees[static_cast<std::size_t>(s[v] - 1) * 2 + i]);
          maxi[i] = std::max(maxi[i], global.coordonnees[static_cast<std::size_t>(s[v] - 1) * 2 + i]);
        }
      const int i0 = static_cast<int>(std::floor((mini[0] - o[0]) / h)), i1 = static_cast<int>(std::floor((maxi[0] - o[0]) / h));
      const int j0 = static_cast<int>(std::floor((mini[1] - o[1]) / h)), j1 = static_cast<int>(std::floor((maxi[1] - o[1]) / h));
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          const double x[2] = {o[0] + (i + 0.5) * h, o[1] + (j + 0.5) * h};
          double l[3];
          barycentriques(global, E, x, l);
          if (l[0] < 0 || l[1] < 0 || l[2] < 0) continue;
          const std::uint32_t k = static_cast<std::uint32_t>(i) * pas[0] + static_cast<std::uint32_t>(j) * pas[1];
          EntreeCellule* r = g.trouveEntree(k);
          EXPECT_NE(r, g.fin()) << "cellule " << k << " non stockee";
          if (r == g.fin() || r->element >= 0) continue;
          DonneesCellulaire* d = donnees(k, E);
          if (!d) continue;
          r->element = e;
          r->donnees = d;
        }
    }
  }

  // The global element holding the centre of cell k, -1 outside the mesh.
  int elementGlobalDe(std::uint32_t k)
  {
    double x[3];
    grille().centreCellule(k, x);
    for (int E = 0; E < global.nbLignes(); ++E) {
      double l[3];
      barycentriques(global, E, x, l);
      if (l[0] >= 0 && l[1] >= 0 && l[2] >= 0) return E;
    }
    return -1;
  }

  MaillageGenere global;
  std::vector<int> procs;
  std::vector<int> elementsGlobaux, noeudsGlobaux, recouvrementGlobaux;
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> actifs, bordures;
  // Declared before the model: the fields and cell data the test owns
  // outlive it.
  std::vector<std::unique_ptr<Champ_Par>> champs;
  std::vector<std::unique_ptr<DonneesCellulaire>> donneesPossedees;
  ModeleCellules modele;
};

} // namespace essai_bordures
