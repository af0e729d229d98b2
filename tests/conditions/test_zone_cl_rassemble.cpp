// Boundary-condition zones on the mesh the master gathers from a partitioned
// mesh (its own numbering, the boundary faces appended by the processes):
// every zone selects the same nodes, faces and elements, compared by their
// coordinates, at 1, 2 and 3 processes, and the same as on the sequential
// mesh they were cut from; a mesh zone's characteristic function gives every
// element the same value.
#include <petscsys.h>

#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "champs/sequentiel/Champ.h"
#include "conditions/ZoneCL.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

bool estMaitre() { return rangEssai() == contexteParallele->donneMaitre(); }

// A point, a row as the sorted points of its vertices.
using Point = std::array<double, 3>;
using Signature = std::vector<Point>;

Point point(const Maillage& m, int n)
{
  Point p{0, 0, 0};
  for (int k = 0; k < m.donneDimension(); ++k) p[k] = m.donneX(n)[k];
  return p;
}

// What one zone selected, numbering aside.
struct Selection {
  std::vector<Point> noeuds;
  std::vector<Signature> elements;
  double surface = 0.0;
  // The characteristic function on the volume elements, when the zone has one.
  std::vector<std::pair<Signature, double>> fncar;
  bool operator==(const Selection& a) const
  {
    return noeuds == a.noeuds && elements == a.elements && std::abs(surface - a.surface) < 1e-12 && fncar == a.fncar;
  }
};

std::vector<Selection> assemble(Maillage& m, const std::string& fichier, const std::vector<std::string>& noms)
{
  modeVerbeuxDonnees = 0;
  ManagerDeFichier racine(fichier);
  std::vector<ZoneCL> zones(noms.size());
  std::vector<Selection> r(noms.size());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (std::size_t i = 0; i < noms.size(); ++i) {
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(noms[i]));
    zones[i].Set_nom(noms[i]);
    zones[i].Set_maillage(&m);
    zones[i].Lire_MDF(bloc.get());
  }
  for (std::size_t i = 0; i < noms.size(); ++i) {
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(noms[i]));
    zones[i].Set_maillage(&m);
    zones[i].Compute(bloc.get());
    for (unsigned n : zones[i].Get_tab_noe_zone()) r[i].noeuds.push_back(point(m, static_cast<int>(n)));
    const auto signature = [&](int e) {
      Signature s;
      for (int k = 0; k < m.donneNbColonnes(); ++k)
        if (const int n = m.donneT(e)[k]) s.push_back(point(m, n));
      std::sort(s.begin(), s.end());
      return s;
    };
    for (unsigned e : zones[i].Get_tab_elmt_zone()) r[i].elements.push_back(signature(static_cast<int>(e)));
    if (const Champ* f = zones[i].Get_la_fncar())
      for (int e = 0; e < m.donneNbElementsVolumiques(); ++e) r[i].fncar.emplace_back(signature(e), f->getValeur(e));
    std::sort(r[i].noeuds.begin(), r[i].noeuds.end());
    std::sort(r[i].elements.begin(), r[i].elements.end());
    std::sort(r[i].fncar.begin(), r[i].fncar.end());
    r[i].surface = zones[i].Get_surface();
  }
  ZoneCL::Libere_Complementaires();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return r;
}

std::string plan(int k, double px, double py, double pz, int nx, int ny, int nz)
{
  std::ostringstream s;
  s << "{ plan_" << k << "= { dimension= 3 } { point= " << px << " " << py << " " << pz << " } { normale= " << nx
    << " " << ny << " " << nz << " } } ";
  return s.str();
}

TEST(ZoneCLRassemblee, SameSelectionAtEveryProcessCount)
{
  modeVerbeux = false;
  enregistreExemplaires();
  const int P = nbProcsEssai();
  const std::string nulle = "{ typeGenCL= GenCLvitesseNulle } { GenCLvitesseNulle= } ";
  // The square [0, 4] x [0, 3]: its left side (low priority), its bottom,
  // then the rest of its boundary. The box [0, 3]^2 x [0, 2]: the slab
  // x <= 1 as a volume, then its boundary within x <= 2.
  const std::string carre =
      "{ gauche= { typeZone= ZonePlan } { ZonePlan= { plan= { dimension= 2 } { point= 0 0 } { normale= 1 0 } } } "
      "{ type_priorite= basse } " + nulle + "} "
      "{ bas= { typeZone= ZonePlan } { ZonePlan= { plan= { dimension= 2 } { point= 0 0 } { normale= 0 1 } } } " +
      nulle + "} { reste= { typeZone= ZoneComplementaire } { ZoneComplementaire= } " + nulle + "} ";
  const auto boite = [&](double x1) {
    return "{ typeZone= ZoneCube } { ZoneCube= " + plan(1, 0, 0, 0, -1, 0, 0) + plan(2, x1, 0, 0, 1, 0, 0) +
           plan(3, 0, 0, 0, 0, -1, 0) + plan(4, 0, 3, 0, 0, 1, 0) + plan(5, 0, 0, 0, 0, 0, -1) +
           plan(6, 0, 0, 2, 0, 0, 1) + "} ";
  };
  const std::string cube = "{ tranche= " + boite(1) + "{ FRONTIERE= NO } " + nulle + "} { bord= " + boite(2) + nulle +
                           "} ";
  struct Cas {
    CasMaillage maillage;
    std::string zones;
    std::vector<std::string> noms;
  };
  const MaillageGenere g2 = generateur::rectangleTriangles(4, 3, false);
  const MaillageGenere g3 = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> tourniquet(g3.nbLignes());
  for (int e = 0; e < g3.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  DossierTemporaire dossier;
  // The box [0, 2] x [0, 1] x [0, 1] in two cubes of six tetrahedra, drawn
  // on the box's screen attached at (0.5, 1, 0): over the cube of the cells
  // [1, 2] x [1, 2] x [0, 1] and half of both its neighbours along x.
  const std::string objet = dossier / "objet.t";
  ASSERT_TRUE(generateur::ecrisMaillageTexte(generateur::boiteTetraedres(2, 1, 1, false), objet));
  const std::string ecran = "{ dessin= { typeZone= ZoneMaillage } { ZoneMaillage= { nom_fich_maillage= " + objet +
                            " } { point_attach= { dimension= 3 } { point= 0.5 1 0 } } { resolution= 12 } } "
                            "{ FRONTIERE= NO } { ExportFncar= { seuil_remplissage_elmt= 0.5 } } " + nulle + "} ";
  const std::vector<Cas> cas = {{{"carre en tranches", g2, tranches(g2.nbLignes(), P)}, carre, {"gauche", "bas", "reste"}},
                                {{"cube en tourniquet", g3, tourniquet}, cube, {"tranche", "bord"}},
                                {{"cube dessine", g3, tourniquet}, ecran, {"dessin"}}};

  for (const Cas& c : cas) {
    SCOPED_TRACE(c.maillage.nom);
    PartieEssai partie = partieDe(c.maillage.global, c.maillage.procs, rangEssai());
    MaillageT* m = partie.maillage.release();
    construitTopologieComplete(*m);
    Partitionnement p(m->duplique(), m, 0);
    p.setNumerotationConcatenee(1);
    ASSERT_EQ(p.metAJourTables(), 0);
    std::unique_ptr<Maillage> rassemble(p.rassembleMaillage());
    EXPECT_EQ(rassemble != nullptr, estMaitre());
    if (!rassemble) continue;

    const std::string fichier = dossier / (c.noms[0] + ".kwd");
    std::ofstream(fichier) << c.zones << "\n";
    // The sequential mesh the parts were cut from, faces appended.
    MaillageGenere seq = c.maillage.global;
    generateur::ajouteFacesFrontiere(seq);
    std::vector<int> lignes(static_cast<std::size_t>(seq.nbSommets), 0);
    lignes.insert(lignes.end(), seq.lignes.begin(), seq.lignes.end());
    Maillage origine(seq.nbNoeuds, seq.dimension, seq.nbLignes(), seq.nbSommets, seq.nbFaces, lignes.data(),
                     seq.coordonnees.data());

    const std::vector<Selection> attendu = assemble(origine, fichier, c.noms);
    const std::vector<Selection> obtenu = assemble(*rassemble, fichier, c.noms);
    for (std::size_t i = 0; i < c.noms.size(); ++i) {
      EXPECT_FALSE(attendu[i].noeuds.empty()) << c.noms[i];
      if (c.noms[i] == "dessin") {
        // Some elements covered, some not, some in part.
        const auto dans = [&](double a, double b) {
          return std::count_if(attendu[i].fncar.begin(), attendu[i].fncar.end(),
                               [&](const auto& v) { return v.second > a && v.second < b; });
        };
        EXPECT_GT(dans(0.99, 1.01), 0);
        EXPECT_GT(dans(-0.01, 0.01), 0);
        EXPECT_GT(dans(0.05, 0.95), 0);
      }
      EXPECT_TRUE(obtenu[i] == attendu[i]) << c.noms[i] << " a " << P << " processus";
    }
  }
}

}  // namespace
