// Extrusion by the mesh model at every process count: the rectangle's
// triangles, read in slices, whole on the master or whole on every process,
// become three layers of tetrahedra that another mesh model takes over on the
// master, with the same global counts, volume and conforming faces
// everywhere; the fields on that model start again at zero, a constant field
// keeps its value, and the switch goes off.
#include <petscsys.h>

#include "ExtrusionEssai.h"
#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/PorteurEssai.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

const int couchesEssai = 3;
const double epaisseurEssai = 0.5;

int sommeProcessus(int valeur)
{
  int total = 0;
  MPI_Allreduce(&valeur, &total, 1, MPI_INT, MPI_SUM, communicateur());
  return total;
}

// Area and boundary-edge count of the rectangle's triangles.
double aireRectangle()
{
  const MaillageGenere& g = rectangle();
  double aire = 0.0;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    const int* s = &g.lignes[3 * e];
    const double* a = &g.coordonnees[2 * (s[0] - 1)];
    const double* b = &g.coordonnees[2 * (s[1] - 1)];
    const double* c = &g.coordonnees[2 * (s[2] - 1)];
    aire += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  }
  return aire;
}

int aretesBordRectangle()
{
  const MaillageGenere& g = rectangle();
  std::map<std::array<int, 2>, int> aretes;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e)
    for (int v = 0; v < 3; ++v) {
      const int a = g.lignes[3 * e + v], b = g.lignes[3 * e + (v + 1) % 3];
      ++aretes[{std::min(a, b), std::max(a, b)}];
    }
  int bord = 0;
  for (const auto& a : aretes) bord += a.second == 1;
  return bord;
}

// How the source mesh is held: in slices, whole on the master then spread,
// or whole on every process.
enum class Source { tranches, texte, sequentiel };

// The source mesh model "Maillage" extruding into "Volume", a box of
// tetrahedra, and a field owner on Volume.
std::string donneesExtrusion(const DossierPartage& dossier, Source forme)
{
  std::string source =
      forme == Source::tranches ? blocMaillage(dossier) : blocMaillageTexte(dossier, rectangle(), "Maillage");
  if (forme == Source::sequentiel) source.replace(source.find("{ M: "), 5, "{ Sequentiel= 1 } { M: ");
  source.replace(source.find("{ Data= "), 8,
                 "{ Data= { Extrusion= { Maillage3D= Volume } { NbrLayers= " + std::to_string(couchesEssai) +
                     " } { EpaisseurExtrusion= 0.5 } }\n    ");
  return source + blocMaillageTexte(dossier, generateur::boiteTetraedres(1, 1, 1, false), "Volume") +
         "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Volume } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Lin } { Data= ValeurItem 1 7 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= E } { Data= ValeurItem 1 9 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 5 } } } }\n";
}

} // namespace

TEST(ExtrusionMaillage, CouchesSurLeMaitreEtChampsRemisAZero)
{
  enregistreEssaiPorteur();
  Bavard silence;
  const MaillageGenere& g = rectangle();
  const int nn = g.nbNoeuds, n = g.nbLignes() - g.nbFaces;
  const std::pair<Source, const char*> formes[] = {
      {Source::tranches, "slices"}, {Source::texte, "whole"}, {Source::sequentiel, "every process"}};
  for (const auto& [forme, nomCas] : formes) {
    DossierPartage dossier;
    lanceCas(dossier, donneesExtrusion(dossier, forme), [&, nomCas = nomCas] {
      auto* source = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
      auto* volume = dynamic_cast<ModeleMaillage*>(trouveModele("Volume"));
      ASSERT_TRUE(source && volume) << nomCas;
      EXPECT_EQ(source->donneExtrusion(), 1) << nomCas;
      const Champ_Par* constant = champ("K");
      const int transferts = volume->donneNbTransferts();

      source->extrusion();

      EXPECT_EQ(source->donneExtrusion(), 0) << nomCas;
      EXPECT_EQ(source->donnePartitionnementPropre()->donneMaillage()->donneDimension(), 2) << nomCas;
      EXPECT_EQ(source->donnePartitionnementPropre()->estSequentiel() != 0, forme == Source::sequentiel) << nomCas;
      EXPECT_EQ(volume->donneNbTransferts(), transferts + 1) << nomCas;
      const MaillageT& m = *volume->donnePartitionnementPropre()->donneMaillage();
      EXPECT_EQ(m.donneDimension(), 3) << nomCas;
      EXPECT_EQ(m.donneNbSommets(), 4) << nomCas;
      EXPECT_EQ(sommeProcessus(m.donneNbNoeuds()), (couchesEssai + 1) * nn) << nomCas;
      EXPECT_EQ(sommeProcessus(m.nbElementsLocaux()), 3 * n * couchesEssai) << nomCas;
      // The whole mesh lies on the master until a repartitioning spreads it.
      if (rangEssai() != 0) {
        EXPECT_EQ(m.donneNbNoeuds(), 0) << nomCas;
        EXPECT_EQ(m.nbElementsLocaux(), 0) << nomCas;
      }

      double volumeLocal = 0.0;
      int negatifs = 0;
      std::vector<int> numeros;
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        const PairOO<int, int>* t = m.donneSommetsElement(e);
        for (int v = 0; v < 4; ++v) numeros.push_back(t[v].numero);
        // Signed: the extruded mesh holds every tetrahedron the right way.
        const double v =
            volumeTetraedre(sommetEssai(m, t[0]), sommetEssai(m, t[1]), sommetEssai(m, t[2]), sommetEssai(m, t[3]));
        negatifs += v > 0.0 ? 0 : 1;
        volumeLocal += v;
      }
      EXPECT_EQ(negatifs, 0) << nomCas;
      double volumeTotal = 0.0;
      MPI_Allreduce(&volumeLocal, &volumeTotal, 1, MPI_DOUBLE, MPI_SUM, communicateur());
      EXPECT_NEAR(volumeTotal, couchesEssai * epaisseurEssai * aireRectangle(), 1e-10) << nomCas;
      if (rangEssai() == 0) {
        EXPECT_EQ(facesExterieures(facesTetraedres(numeros)), 2 * n + 2 * couchesEssai * aretesBordRectangle())
            << nomCas;
      }

      // Re-created fields start at zero on the new mesh; the constant keeps
      // its object and value.
      for (const char* nomChamp : {"Lin", "E"}) {
        const Champ_Par* c = champ(nomChamp);
        ASSERT_NE(c, nullptr) << nomCas << " " << nomChamp;
        const int attendu = std::string(nomChamp) == "Lin" ? m.donneNbNoeuds() : m.donneNbEntites(KvPartitionnement::ELEMENTS);
        EXPECT_EQ(c->getIndiceFin() - c->getIndiceDebut(), attendu) << nomCas << " " << nomChamp;
        int nonNuls = 0;
        for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) nonNuls += c->getValeur(i, 0) != 0.0;
        EXPECT_EQ(nonNuls, 0) << nomCas << " " << nomChamp;
      }
      EXPECT_EQ(champ("K"), constant) << nomCas;
      EXPECT_EQ(champ("K")->getValeur(champ("K")->getIndiceDebut(), 0), 5.0) << nomCas;

      // A mesh of three dimensions is not extruded; only the switch changes.
      const MaillageT* avant = volume->donnePartitionnementPropre()->donneMaillage();
      volume->extrusion();
      EXPECT_EQ(volume->donnePartitionnementPropre()->donneMaillage(), avant) << nomCas;
      EXPECT_EQ(volume->donneExtrusion(), 0) << nomCas;
    });
  }
}
