// The parallel tree locator: every process holds every process's box, the
// distance to another process's part, and the gathering of the boundary
// faces near a point with its skip rules.

#include <petscsys.h>

#include "EnregistrementEssai.h"
#include "LocalisationEssai.h"
#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "maillage/Simplex.h"
#include "parallele/localisation/Arbre.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/LocalisationLogarithmiquePar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;
using Par3 = lot::LocalisationLogarithmiquePar<3, lot::Boite<3>>;

namespace {

// A 4 x 3 x 3 box of tetrahedra cut in slices, each part with its boundary
// faces and ghost coordinates.
PartieEssai partieBoite()
{
  const MaillageGenere g = generateur::boiteTetraedres(4, 3, 3, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes(), nbProcsEssai()), rangEssai());
  construitTopologieComplete(*partie.maillage);
  partie.maillage->echangeCoordonneesExternes();
  return partie;
}

Par3& construit(MaillageT& m, const char* region)
{
  testing::internal::CaptureStdout();
  m.creeLocalisation("LogarithmiquePar", "Boite", region, 8, 0.001);
  const std::string ligne = testing::internal::GetCapturedStdout();
  Par3& l = dynamic_cast<Par3&>(*m.donneLocalisation());
  EXPECT_EQ(ligne, "8 Localisation par arbre : " + std::to_string(l.donneRacine().profondeur()) + " " +
                       std::to_string(l.donneRacine().nombreNoeuds()) + "\n")
      << "one build line on every process";
  return l;
}

} // namespace

// Every process holds the same boxes, its own at its rank; the distances are
// the squared distances to them.
TEST(LocalisationPar, BoitesEtDistances)
{
  PartieEssai partie = partieBoite();
  MaillageT& m = *partie.maillage;
  Par3& l = construit(m, "Volume");
  const int P = nbProcsEssai(), r = rangEssai();
  const std::vector<lot::Boite<3>>& boites = l.donneBoites();
  ASSERT_EQ(static_cast<int>(boites.size()), P);
  EXPECT_EQ(boites[r].ci, l.donneEnglobant().ci);
  EXPECT_EQ(boites[r].cs, l.donneEnglobant().cs);
  std::vector<double> mini, maxi;
  for (const auto& b : boites) {
    mini.insert(mini.end(), b.ci.begin(), b.ci.end());
    mini.insert(mini.end(), b.cs.begin(), b.cs.end());
  }
  maxi = mini;
  MPI_Allreduce(MPI_IN_PLACE, mini.data(), static_cast<int>(mini.size()), MPI_DOUBLE, MPI_MIN, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, maxi.data(), static_cast<int>(maxi.size()), MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_EQ(mini, maxi) << "the same boxes on every process";

  // A point of the mesh lies in the box of the process whose element holds
  // it; every distance is the squared distance to that process's box.
  const std::vector<double> points = pointsAleatoires(50, 3, -1.0, 5.0, 5);
  for (std::size_t i = 0; i < points.size(); i += 3) {
    const double* p = &points[i];
    for (int q = 0; q < P; ++q) {
      double attendu = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double e = std::max({boites[q].ci[k] - p[k], 0.0, p[k] - boites[q].cs[k]});
        attendu += e * e;
      }
      EXPECT_DOUBLE_EQ(l.Distance(p, q), attendu);
    }
    double critere, lambda[4];
    int trouve = l.Localise(p, &critere, lambda, 0) >= 0 ? 1 : 0;
    if (trouve) {
      EXPECT_EQ(l.Distance(p, r), 0.0);
    }
    MPI_Allreduce(MPI_IN_PLACE, &trouve, 1, MPI_INT, MPI_MAX, communicateur());
    const bool dansLeMaillage = p[0] >= 0 && p[0] <= 4 && p[1] >= 0 && p[1] <= 3 && p[2] >= 0 && p[2] <= 3;
    EXPECT_EQ(trouve == 1, dansLeMaillage) << "some process holds every point of the mesh, none any other";
  }
  // A rank that names no process: the largest distance.
  const double o[3] = {0, 0, 0};
  EXPECT_EQ(l.Distance(o, P), DBL_MAX);
  EXPECT_EQ(l.Distance(o, -1), DBL_MAX);
}

// The faces within a radius: the boxes within reach, less the rows whose
// value is the excluded one and the faces whose vertices all carry -1
// (ghosts read at their local numbers); the nearest entry is chosen, earlier
// entries of the list included.
TEST(LocalisationPar, LocaliseTousRegles)
{
  PartieEssai partie = partieBoite();
  MaillageT& m = *partie.maillage;
  Par3& l = construit(m, "Frontiere");
  const int debut = m.nbElementsLocaux(), fin = m.donneNbEntites(ELEMENTS);
  const int nbLocaux = m.donnePremierIndice() + m.donneNbNoeuds() + m.nbNoeudsRecouvrement();
  std::vector<double> parRangee(fin), parNoeud(nbLocaux, 0.0);
  for (int k = 0; k < fin; ++k) parRangee[k] = k % 3;
  // -1 on every node with x < 1.5, own or ghost.
  for (int k = 1; k < nbLocaux; ++k) {
    const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonneesNoeud(k)
                                             : m.donneCoordonneesExternes() + 3 * (k - m.donneNbNoeuds() - 1);
    if (x[0] < 1.5) parNoeud[k] = -1.0;
  }
  std::unique_ptr<Simplex> s(m.creeSimplex());
  const double rayon = 0.8;
  const std::vector<double> points = pointsAleatoires(40, 3, -0.5, 4.5, 9);
  int vus = 0;
  for (std::size_t i = 0; i < points.size(); i += 3) {
    const double* p = &points[i];
    std::set<int> attendus;
    for (int k = debut; k < fin; ++k) {
      m.remplitSimplex(k, s.get());
      const lot::Boite<3> b(*s, 0.001, 1);
      if (b.distanceMin(p) > rayon * rayon || parRangee[k] == 1.0) continue;
      bool tousMoinsUn = true;
      for (int j = 0; j < 3; ++j) tousMoinsUn = tousMoinsUn && s->donneNoeud(j)[0] < 1.5;
      if (!tousMoinsUn) attendus.insert(k);
    }
    lot::ListeFacesProches liste;
    const std::size_t choix = l.LocaliseTous(p, 0.0, 1.0, rayon, nullptr, parRangee.data(), parNoeud.data(), liste);
    std::set<int> obtenus;
    for (const auto& f : liste) obtenus.insert(f.ligne);
    EXPECT_EQ(obtenus, attendus);
    EXPECT_EQ(obtenus.size(), liste.size()) << "each face once";
    if (liste.empty()) {
      EXPECT_EQ(choix, 0u);
      continue;
    }
    ++vus;
    ASSERT_LT(choix, liste.size());
    double plusPetite = DBL_MAX;
    for (const auto& f : liste) plusPetite = std::min(plusPetite, std::fabs(f.distance));
    EXPECT_NEAR(std::fabs(liste[choix].distance), plusPetite, 1e-12);

    // An entry already in the list competes with the new ones.
    lot::ListeFacesProches avecAncienne{{-7, 1e-9, 1.0}};
    EXPECT_EQ(l.LocaliseTous(p, 0.0, 1.0, rayon, nullptr, parRangee.data(), parNoeud.data(), avecAncienne), 0u);
    EXPECT_EQ(avecAncienne.size(), liste.size() + 1);
  }
  EXPECT_GT(somme(vus), 0) << "some point has faces within reach";

  // Radius 0: only the faces whose boxes contain the point.
  const double surFace[3] = {2.3, 1.7, 0.0};
  lot::ListeFacesProches contact;
  l.LocaliseTous(surFace, 0.0, -5.0, 0.0, nullptr, parRangee.data(), nullptr, contact);
  double plusPetite = DBL_MAX;
  for (const auto& f : contact) {
    m.remplitSimplex(f.ligne, s.get());
    EXPECT_TRUE(lot::Boite<3>(*s, 0.001, 1).contient(surFace));
    plusPetite = std::min(plusPetite, std::fabs(f.distance));
  }
  if (!contact.empty()) {
    EXPECT_NEAR(plusPetite, 0.0, 1e-12) << "the face under the point is among them";
  }
  EXPECT_GT(somme(contact.empty() ? 0 : 1), 0);

  // The nearest-face search skips the faces whose vertices all carry 2 in an
  // exclusion array, ghosts read at their local numbers too.
  std::vector<double> marques(nbLocaux);
  for (int k = 0; k < nbLocaux; ++k) marques[k] = parNoeud[k] == -1.0 ? 2.0 : 0.0;
  const lot::ChampsExclusion exclusion = {{marques.data(), nbLocaux}};
  l.fixeChampsExclusion(&exclusion);
  l.fixeValeurExclusion(2);
  for (std::size_t i = 0; i < points.size(); i += 3) {
    const double* p = &points[i];
    // The tree passes over a face seen edge-on (cosine below 1e-4) for a
    // farther one seen face-on: only points whose nearest kept face is seen
    // face-on compare distances.
    double plusPetite = DBL_MAX, cosinusPlusProche = 0.0;
    for (int k = debut; k < fin; ++k) {
      m.remplitSimplex(k, s.get());
      bool exclue = true;
      for (int j = 0; j < 3; ++j) exclue = exclue && s->donneNoeud(j)[0] < 1.5;
      double c = 0.0;
      const double dk = exclue ? DBL_MAX : std::fabs(s->distanceSigneeFace(p, &c, nullptr));
      if (dk < plusPetite) {
        plusPetite = dk;
        cosinusPlusProche = c;
      }
    }
    double cosinus = 0.0, distance = 0.0;
    const int ligne = l.PlusProche(p, &cosinus, &distance);
    if (plusPetite == DBL_MAX) {
      EXPECT_EQ(ligne, -1);
      continue;
    }
    ASSERT_GE(ligne, debut);
    m.remplitSimplex(ligne, s.get());
    EXPECT_FALSE(s->donneNoeud(0)[0] < 1.5 && s->donneNoeud(1)[0] < 1.5 && s->donneNoeud(2)[0] < 1.5);
    if (cosinusPlusProche > 1e-4) {
      EXPECT_NEAR(std::fabs(distance), plusPetite, 1e-12);
    }
  }
  m.detruitLocalisation();
}

namespace {

// Each process locates in a mesh of its own, shifted by 100 x its rank along
// x: the centre of process q's first cube lies in q's box only.
template <int d>
void verifiePar(const MaillageGenere& g)
{
  SCOPED_TRACE(testing::Message() << d << "D");
  auto m = maillageLocal(g, rangEssai());
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneCoordonneesNoeud(k)[0] += 100.0 * rangEssai();
  testing::internal::CaptureStdout();
  std::unique_ptr<lot::Localisation> l(m->fabriqueLocalisation("LogarithmiquePar", "Boite", "Volume", 8, 0.001));
  testing::internal::GetCapturedStdout();
  auto* par = dynamic_cast<lot::LocalisationLogarithmiquePar<d, lot::Boite<d>>*>(l.get());
  ASSERT_NE(par, nullptr);
  for (int q = 0; q < nbProcsEssai(); ++q) {
    const double centre[3] = {100.0 * q + 0.5, 0.5, 0.5};
    EXPECT_EQ(par->Distance(centre, q), 0.0) << q;
    if (q != rangEssai()) {
      EXPECT_GT(par->Distance(centre, rangEssai()), 90.0 * 90.0) << q;
    }
  }
}

} // namespace

TEST(LocalisationPar, ChaqueDimension)
{
  verifiePar<1>(segments(4));
  verifiePar<2>(generateur::rectangleTriangles(2, 2, false));
  verifiePar<3>(generateur::boiteTetraedres(2, 2, 2, false));
}
