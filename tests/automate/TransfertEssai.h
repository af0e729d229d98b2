#pragma once

// A distributed mesh with the grid, the fields and the structures that the
// cell transfer takes, for the transfer tests and the refusal program.
//
// paireElements(): two triangles sharing the face (1, 0)-(0.3, 1),
//   A = (0, 0) (1, 0) (0.3, 1) and B = (1, 0) (1, 1) (0.3, 1), a tiny
//   triangle T near (0.001, 0.9) that holds no cell centre, all three on the
//   master, and three small filler triangles right of the grid, one for each
//   other process. With h = 0.05 over [0, 1]^2 no cell centre lies on a
//   face of A or B.
#include "automate/DCGrain.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/BlocsEssai.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace essai {

inline MaillageGenere paireElements()
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.coordonnees = {0, 0, 1, 0, 0.3, 1, 1, 1, 0.001, 0.9, 0.002, 0.9, 0.001, 0.901};
  g.lignes = {1, 2, 3, 2, 4, 3, 5, 6, 7};
  for (int r = 1; r <= 3; ++r) {
    const int n = static_cast<int>(g.coordonnees.size()) / 2 + 1;
    g.coordonnees.insert(g.coordonnees.end(), {2.0 + 0.2 * r, 0.0, 2.1 + 0.2 * r, 0.0, 2.0 + 0.2 * r, 0.1});
    g.lignes.insert(g.lignes.end(), {n, n + 1, n + 2});
  }
  g.nbNoeuds = static_cast<int>(g.coordonnees.size()) / 2;
  return g;
}

inline std::vector<int> procsPaire(int P) { return {0, 0, 0, 1 % P, 2 % P, 3 % P}; }

// Is x inside (or on) global triangle or tetrahedron e?
inline bool dansElement(const MaillageGenere& g, int e, const double* x)
{
  const int d = g.dimension;
  const int* s = &g.lignes[static_cast<std::size_t>(e) * g.nbSommets];
  auto X = [&](int v, int i) { return g.coordonnees[static_cast<std::size_t>(s[v] - 1) * d + i]; };
  double a[3][3] = {}, b[3] = {};
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) a[i][j] = X(j + 1, i) - X(0, i);
    b[i] = x[i] - X(0, i);
  }
  auto det = [&](double m[3][3]) {
    return d == 2 ? m[0][0] * m[1][1] - m[0][1] * m[1][0]
                  : m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double D = det(a);
  double somme = 0.0;
  for (int j = 0; j < d; ++j) {
    double m[3][3];
    for (int i = 0; i < d; ++i)
      for (int k = 0; k < d; ++k) m[i][k] = k == j ? b[i] : a[i][k];
    const double l = det(m) / D;
    if (l < 0.0) return false;
    somme += l;
  }
  return somme <= 1.0;
}

struct EnregistreTransfert {
  EnregistreTransfert() { enregistreExemplaires(); }
};

class Transfert {
public:
  // The grid of edge h over `boite` (2d values), creationAuto as given, its
  // storage for every element of `actifs` (global numbers), cells created
  // liquid; `nbStructures` power-law structures, every zone state 0, the
  // release field 1, the domain field 1 everywhere.
  Transfert(const MaillageGenere& g, const std::vector<int>& procs, bool creationAuto, double h,
            const std::vector<double>& boite, const std::vector<int>& actifsGlobaux, int nbStructures = 1)
    : global(g), grille(creationAuto, true)
  {
    static EnregistreTransfert enregistre;
    PartieEssai p = partieDe(g, procs, rangEssai());
    elementsGlobaux = p.elementsGlobaux;
    noeudsGlobaux = p.noeudsGlobaux;
    recouvrementGlobaux = p.recouvrementGlobaux;
    KvPartitionnement::MaillageT* m = p.maillage.release();
    construitTopologieComplete(*m);
    m->echangeCoordonneesExternes();
    partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    partitionnement->setNumerotationConcatenee(1);
    partitionnement->metAJourTables();
    actifs = champP0("actifs", 0.0);
    crees = champP0("crees", 0.0);
    liquides = champP0("liquides", 1.0);
    liberation = champP0("liberation", 1.0);
    domaine = champP0("domaine", 1.0);
    for (int s = 0; s < nbStructures; ++s) {
      zones.push_back(champP0(("zone" + std::to_string(s)).c_str(), 0.0));
      cellules.push_back(champP0(("cellules" + std::to_string(s)).c_str(), 0.0));
      auto b = blocs.bloc("{ Nom= S" + std::to_string(s) +
                          " } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                          "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } { NbChampSolution= 1 } "
                          "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W }");
      possedees.push_back(std::make_unique<CA::StructurePuissance>(*b));
      possedees.back()->setChampZone(zones.back().get());
      possedees.back()->setChampZoneCellules(cellules.back().get());
      structures.push_back(possedees.back().get());
    }
    grille.setMaillage(&maillage());
    testing::internal::CaptureStdout();
    grille.initialise(h, 1.0, boite.data());
    testing::internal::GetCapturedStdout();
    std::vector<int> tous;
    for (int e = 0; e < maillage().nbElementsLocaux(); ++e) {
      tous.push_back(e);
      for (int a : actifsGlobaux)
        if (a == elementsGlobaux[e]) *actifs->getAdresseValeur(e, 0) = 1.0;
    }
    grille.alloueProfil(actifs.get(), false);
    if (!creationAuto) grille.activeNouveauxElements(tous, crees.get(), liquides.get(), actifs.get());
  }

  ~Transfert()
  {
    for (auto& [c, G] : attente)
      for (auto& [seuil, D] : G.germes) D->detruit();
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
      if (e->element >= 0 && e->donnees) e->donnees->libere();
    grille.videCellulesStockees();
    for (auto& [n, G] : grains) delete G;
  }

  KvPartitionnement::MaillageT& maillage() const { return *partitionnement->donneMaillage(); }

  // The local number of global element e, -1 when another process has it.
  int local(int e) const
  {
    for (std::size_t i = 0; i < elementsGlobaux.size(); ++i)
      if (elementsGlobaux[i] == e) return static_cast<int>(i);
    return -1;
  }

  // Zone state of structure s at global element e (on its process).
  void etat(int s, int e, double v)
  {
    const int i = local(e);
    if (i >= 0) *zones[s]->getAdresseValeur(i, 0) = v;
  }

  // The transfer, level-set twin when a level set is given; returns what
  // this process printed (nothing without `capture`: the output goes out as
  // it comes, a fatal message included).
  std::string transfere(const Champ_Par* ls = nullptr)
  {
    if (!capture) {
      appelle(ls);
      return {};
    }
    testing::internal::CaptureStdout();
    appelle(ls);
    return testing::internal::GetCapturedStdout();
  }

  void appelle(const Champ_Par* ls)
  {
    if (ls)
      grille.transfereCellulesLS(structures, grains, attente, domaines, liberation.get(), liquides.get(),
                                 domaine.get(), ls);
    else
      grille.transfereCellules(structures, grains, attente, domaines, liberation.get(), liquides.get(),
                               domaine.get());
  }

  // The cells whose centre lies in global element e, by increasing number,
  // from the global mesh.
  std::vector<std::uint32_t> centreesDans(int e) const
  {
    std::vector<std::uint32_t> r;
    const int d = global.dimension;
    const double h = grille.donnePasCellule();
    const double* o = grille.donneBoite();
    const std::uint32_t* n = grille.donneNbCellules();
    const std::uint32_t* s = grille.donneDeplacements();
    const std::uint32_t total = s[d];
    for (std::uint32_t k = 0; k < total; ++k) {
      double x[3];
      std::uint32_t reste = k;
      for (int i = 0; i < d; ++i) {
        x[i] = o[i] + (reste % n[i] + 0.5) * h;
        reste /= n[i];
      }
      if (dansElement(global, e, x)) r.push_back(k);
    }
    return r;
  }

  // A P1 field of value f(x, y) at every node (own and ghost).
  template <class F>
  std::unique_ptr<Champ_Par> champNodal(const char* nom, F f)
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), "P1_Scalaire_Par", nom, 1, 0));
    const int n = maillage().donneNbNoeuds();
    auto valeur = [&](int g) {
      const double* x = &global.coordonnees[static_cast<std::size_t>(g - 1) * global.dimension];
      return f(x[0], x[1]);
    };
    for (int k = 1; k <= n; ++k) *c->getAdresseValeur(k, 0) = valeur(noeudsGlobaux[k]);
    for (std::size_t q = 0; q < recouvrementGlobaux.size(); ++q)
      *c->getAdresseValeur(n + 1 + static_cast<int>(q), 0) = valeur(recouvrementGlobaux[q]);
    return c;
  }

  MaillageGenere global;
  std::vector<int> elementsGlobaux, noeudsGlobaux, recouvrementGlobaux;
  std::unique_ptr<Partitionnement> partitionnement;
  GestionCellulesProfile grille;
  std::unique_ptr<Champ_Par> actifs, crees, liquides, liberation, domaine;
  std::vector<std::unique_ptr<Champ_Par>> zones, cellules;
  BlocsEssai blocs;
  std::vector<std::unique_ptr<CA::StructurePuissance>> possedees;
  std::vector<CA::Structure*> structures;
  TableGrains grains;
  GermesEnAttente attente;
  std::vector<Domaine*> domaines;
  bool capture = true;

private:
  std::unique_ptr<Champ_Par> champP0(const char* nom, double v)
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), "P0_Scalaire_Par", nom, 1, 0));
    c->initialise(v);
    return c;
  }
};

} // namespace essai
