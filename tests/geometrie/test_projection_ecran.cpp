// Each process's screen over its part of the mesh, filled with a zone, a
// solid or a mesh object, projected into "Fncar": exact values away from
// the object's boundary, the covered volume within a pixel band of the
// exact one on every process and summed, and the ghost copies of the
// element field, at every process count.
#include <petscsys.h>

#include "champs/parallele/ChampsPar.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/ecrans/ProjectionEcran.h"
#include "geometrie/zones/ZonesGeometriques.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

double sommeGlobale(double x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return x;
}

// The box [0, 6] x [0, 6] x [0, 4] in unit cubes, each split in six
// tetrahedra; process p holds the layers of cubes 4p/P <= z < 4(p+1)/P.
struct Decoupe {
  MaillageGenere global = generateur::boiteTetraedres(6, 6, 4, false);
  std::vector<int> procs;
  std::vector<PartieEssai> parties;  // every process's, for the ghost copies
  std::unique_ptr<Partitionnement> partitionnement;

  Decoupe()
  {
    const int P = nbProcsEssai();
    const int nbVolumes = global.nbLignes();
    for (int e = 0; e < nbVolumes; ++e) procs.push_back((e / (6 * 6 * 6)) * P / 4);
    for (int r = 0; r < P; ++r) parties.push_back(partieDe(global, procs, r));
    MaillageT* m = partieDe(global, procs, rangEssai()).maillage.release();
    construitTopologieComplete(*m);
    m->echangeCoordonneesExternes();
    partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    partitionnement->setNumerotationConcatenee(1);
    EXPECT_EQ(partitionnement->metAJourTables(), 0);
  }
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  // The layers of this process.
  double epaisseur() const { return 4.0 / nbProcsEssai(); }
};

// The half-space x <= seuil as a box of six planes, the five others far.
std::unique_ptr<ZoneCube> demiEspace(const DossierTemporaire& dossier, double seuil)
{
  const std::string fichier = dossier / "zone.kwd";
  std::ofstream(fichier) << "{ Z= "
                         << "{ plan_1= { dimension= 3 } { point= -100 0 0 } { normale= -1 0 0 } } "
                         << "{ plan_2= { dimension= 3 } { point= " << seuil << " 0 0 } { normale= 1 0 0 } } "
                         << "{ plan_3= { dimension= 3 } { point= 0 -100 0 } { normale= 0 -1 0 } } "
                         << "{ plan_4= { dimension= 3 } { point= 0 100 0 } { normale= 0 1 0 } } "
                         << "{ plan_5= { dimension= 3 } { point= 0 0 -100 } { normale= 0 0 -1 } } "
                         << "{ plan_6= { dimension= 3 } { point= 0 0 100 } { normale= 0 0 1 } } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("Z"));
  auto z = std::make_unique<ZoneCube>();
  testing::internal::CaptureStderr();
  z->Lire_MDF(bloc.get());
  testing::internal::GetCapturedStderr();
  return z;
}

std::unique_ptr<Ecran> ecranDe(const MaillageT& m, unsigned n)
{
  testing::internal::CaptureStdout();
  auto e = std::make_unique<Ecran>(n, m);
  testing::internal::GetCapturedStdout();
  return e;
}

void enregistre()
{
  modeVerbeux = false;
  enregistreExemplaires();
}

TEST(ProjectionEcran, HalfSpaceZoneGivesItsVolumeWithinAPixelBand)
{
  enregistre();
  DossierTemporaire dossier;
  Decoupe d;
  const MaillageT& m = d.maillage();
  const std::unique_ptr<Ecran> ecran = ecranDe(m, 48);
  const double seuil = 2.45;
  ecran->imprimer(*demiEspace(dossier, seuil), false);
  const double pas = *std::max_element(ecran->getPas(), ecran->getPas() + 3);

  ProjectionEcran projection(ecran.get(), d.partitionnement.get(), nullptr);
  std::unique_ptr<P0_Scalaire_Par> fncar(projection.remplitFncar());
  ASSERT_TRUE(fncar);
  EXPECT_STREQ(fncar->donneNom(), "Fncar");
  EXPECT_EQ(fncar->getPartitionnement(), d.partitionnement.get());

  std::unique_ptr<Simplex> s(m.creeSimplex());
  double volume = 0.0;
  int uns = 0, zeros = 0;
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
    const double f = fncar->getValeur(e, 0);
    ASSERT_GE(f, 0.0) << e;
    ASSERT_LE(f, 1.0) << e;
    m.remplitSimplex(e, s.get());
    // A boundary-face row: its face's vertices only.
    const int n = e < m.nbElementsLocaux() ? 4 : 3;
    double xmin = 1e300, xmax = -1e300;
    for (int v = 0; v < n; ++v) {
      xmin = std::min(xmin, s->donneNoeud(v)[0]);
      xmax = std::max(xmax, s->donneNoeud(v)[0]);
    }
    if (xmax <= seuil - 2 * pas) {
      EXPECT_EQ(f, 1.0) << "row " << e << " rank " << rangEssai();
      ++uns;
    }
    if (xmin >= seuil + 2 * pas) {
      EXPECT_EQ(f, 0.0) << "row " << e << " rank " << rangEssai();
      ++zeros;
    }
    if (e < m.nbElementsLocaux()) volume += f * std::fabs(s->calculMesure(nullptr));
  }
  EXPECT_GT(uns, 0);
  EXPECT_GT(zeros, 0);
  // The part's own exact volume, and the pixel band along the plane.
  const double aire = 6.0 * d.epaisseur();
  EXPECT_NEAR(volume, seuil * aire, pas * aire) << "rank " << rangEssai();
  EXPECT_NEAR(sommeGlobale(volume), seuil * 24.0, pas * 24.0);

  // The ghost copies hold their owners' values: the table of every global
  // element, from its owner.
  std::vector<double> parGlobal(static_cast<std::size_t>(d.global.nbLignes()), 0.0);
  const std::vector<int>& globaux = d.parties[rangEssai()].elementsGlobaux;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) parGlobal[globaux[e]] = fncar->getValeur(e, 0);
  MPI_Allreduce(MPI_IN_PLACE, parGlobal.data(), static_cast<int>(parGlobal.size()), MPI_DOUBLE, MPI_SUM,
                communicateur());
  for (int x = 0; x < m.donneNbElementsExternes(); ++x) {
    const Paire o = *m.donneElementExterne(x);
    ASSERT_LT(o.numero, static_cast<int>(d.parties[o.proc].elementsGlobaux.size()));
    EXPECT_EQ(fncar->getValeur(fncar->getIndiceFin() + x, 0), parGlobal[d.parties[o.proc].elementsGlobaux[o.numero]])
        << "rank " << rangEssai() << " ghost " << x;
  }
  if (nbProcsEssai() > 1) {
    EXPECT_GT(m.donneNbElementsExternes(), 0);
  }
}

TEST(ProjectionEcran, SolidAndMeshObjectOnEveryProcessScreen)
{
  enregistre();
  Decoupe d;
  const MaillageT& m = d.maillage();
  std::unique_ptr<Simplex> s(m.creeSimplex());
  // A sphere across the layers, and a mesh object: the box [1, 5] x
  // [1, 4] x [0.5, 3.5] in tetrahedra.
  const double centre[3] = {3, 3, 2}, R = 2.2;
  MaillageGenere boite = generateur::boiteTetraedres(2, 1, 3, false);
  for (std::size_t k = 0; k < boite.coordonnees.size(); ++k) {
    const double x = boite.coordonnees[k];
    boite.coordonnees[k] = k % 3 == 0 ? 1 + 2 * x : (k % 3 == 1 ? 1 + 3 * x : 0.5 + x);
  }
  std::vector<int> lignes(4, 0);
  lignes.insert(lignes.end(), boite.lignes.begin(), boite.lignes.end());
  const ModifMaillage objet(Maillage(boite.nbNoeuds, 3, boite.nbLignes(), 4, 0, lignes.data(), boite.coordonnees.data()));

  struct Cas {
    const char* quoi;
    bool sphere;
  };
  for (const Cas& c : {Cas{"sphere", true}, Cas{"mesh", false}}) {
    const std::unique_ptr<Ecran> ecran = ecranDe(m, 40);
    const double pas = *std::max_element(ecran->getPas(), ecran->getPas() + 3);
    const int dessine = c.sphere ? ecran->imprimer(Sphere(3, centre, R), true) : ecran->imprimer(objet, true);
    EXPECT_EQ(dessine, 1) << c.quoi;
    // Given a field, the projection fills that one.
    P0_Scalaire_Par champ(d.partitionnement.get(), "F", 0);
    EXPECT_EQ(ProjectionEcran(ecran.get(), d.partitionnement.get(), &champ).remplitFncar(), &champ);
    int dedans = 0;
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      m.remplitSimplex(e, s.get());
      // Inside by two pixels: every vertex; outside: the element's box.
      bool interieur = true;
      double bas[3], haut[3];
      s->boiteEnglobante(bas, haut);
      double eloignement = 0.0;
      for (int v = 0; v < 4; ++v) {
        const double* x = s->donneNoeud(v);
        if (c.sphere) {
          const double r = std::sqrt(std::pow(x[0] - centre[0], 2) + std::pow(x[1] - centre[1], 2) +
                                     std::pow(x[2] - centre[2], 2));
          interieur = interieur && r <= R - 2 * pas;
        } else {
          interieur = interieur && x[0] >= 1 + 2 * pas && x[0] <= 5 - 2 * pas && x[1] >= 1 + 2 * pas &&
                      x[1] <= 4 - 2 * pas && x[2] >= 0.5 + 2 * pas && x[2] <= 3.5 - 2 * pas;
        }
      }
      if (c.sphere) {
        for (int l = 0; l < 3; ++l) {
          const double ecart = std::max({bas[l] - centre[l], centre[l] - haut[l], 0.0});
          eloignement += ecart * ecart;
        }
        eloignement = std::sqrt(eloignement) - R;
      } else {
        const double lo[3] = {1, 1, 0.5}, hi[3] = {5, 4, 3.5};
        eloignement = 0.0;
        for (int l = 0; l < 3; ++l) eloignement = std::max({eloignement, lo[l] - haut[l], bas[l] - hi[l]});
      }
      const double f = champ.getValeur(e, 0);
      if (interieur) {
        EXPECT_EQ(f, 1.0) << c.quoi << " element " << e << " rank " << rangEssai();
        ++dedans;
      }
      if (eloignement >= 2 * pas) {
        EXPECT_EQ(f, 0.0) << c.quoi << " element " << e << " rank " << rangEssai();
      }
    }
    EXPECT_GT(sommeGlobale(dedans), 0) << c.quoi;
  }
  // Without a screen or a partitioning nothing is made.
  EXPECT_EQ(ProjectionEcran(nullptr, d.partitionnement.get(), nullptr).remplitFncar(), nullptr);
}

TEST(ProjectionEcran, EveryProcessDrawsTheSameRandomSpheres)
{
  // The seed is the master's clock: whatever each process's own clock says.
  const double lo[3] = {0, 0, 0}, hi[3] = {2, 1, 1};
  MultiSpheres s(3, 6);
  s.placeAleatoirement(hi, lo);
  std::vector<double> mien;
  for (int k = 0; k < 6; ++k) {
    mien.push_back(s.donneRayon(k));
    mien.insert(mien.end(), s.donneCentre(k), s.donneCentre(k) + 3);
  }
  std::vector<double> maitre(mien);
  MPI_Bcast(maitre.data(), static_cast<int>(maitre.size()), MPI_DOUBLE, 0, communicateur());
  EXPECT_EQ(mien, maitre) << "rank " << rangEssai();
}

} // namespace
