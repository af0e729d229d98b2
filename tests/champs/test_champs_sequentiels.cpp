// The sequential scalar, vector and tensor field classes on whole triangle
// and tetrahedron meshes: sizes, keyword reading, values at a point, element
// value sets, the differential operators on linear fields, the changes of
// support and the tensor operations.
#include "champs/sequentiel/ChampsSequentiels.h"
#include "OutilsSimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ChampPtr = std::unique_ptr<Champ>;
using Jeu = std::unique_ptr<SimplexChampDefaut>;

// The generated mesh as a Maillage; `isoles` nodes are appended that no row
// uses.
std::unique_ptr<Maillage> construit(const MaillageGenere& g, int isoles = 0)
{
  std::vector<int> t(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  t.insert(t.end(), g.lignes.begin(), g.lignes.end());
  std::vector<double> x = g.coordonnees;
  for (int i = 0; i < isoles * g.dimension; ++i) x.push_back(5.0 + i);
  return std::make_unique<Maillage>(g.nbNoeuds + isoles, g.dimension, g.nbLignes(), g.nbSommets, g.nbFaces,
                                    t.data(), x.data());
}

std::unique_ptr<Maillage> carre(int n, bool faces) { return construit(generateur::rectangleTriangles(n, n, faces)); }
std::unique_ptr<Maillage> boite(int n, bool faces) { return construit(generateur::boiteTetraedres(n, 1, 1, faces)); }

ChampPtr vide(Maillage& m, const char* type, const char* nom = "C")
{
  ChampPtr c(creeChampVide(&m, type, nom, false));
  EXPECT_NE(c, nullptr) << type;
  return c;
}

// Node field with block n = f(coordinates of node n).
ChampPtr champNoeuds(Maillage& m, const char* type, const std::function<std::vector<double>(const double*)>& f)
{
  ChampPtr c = vide(m, type);
  for (int n = 1; n <= m.donneNbNoeuds(); ++n) {
    const std::vector<double> v = f(m.donneX(n));
    std::copy(v.begin(), v.end(), c->getValeursEntite(n));
  }
  return c;
}

// Every row of an element field holding the same block.
void remplitLignes(Champ& c, const std::vector<double>& bloc)
{
  for (int r = 0; r < c.getNbEntites(); ++r) std::copy(bloc.begin(), bloc.end(), c.getValeursEntite(r));
}

std::vector<double> bloc(const Champ& c, int k)
{
  return std::vector<double>(c.getValeursEntite(k), c.getValeursEntite(k) + c.getNbComposantes());
}

void procheBloc(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance,
                const std::string& cas)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << cas;
  for (std::size_t k = 0; k < attendu.size(); ++k) EXPECT_NEAR(obtenu[k], attendu[k], tolerance) << cas << " [" << k << "]";
}

// The linear maps of the tests: phi = 1 + a . x and v = A x + b.
const double a3[3] = {2.0, -3.0, 0.5};
const double A3[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};

} // namespace

// Counts, first index and array size of each class on a 2D and a 3D mesh.
TEST(ChampsSequentiels, TaillesSurLeMaillage)
{
  for (int d = 2; d <= 3; ++d) {
    std::unique_ptr<Maillage> m = d == 2 ? carre(2, true) : boite(1, true);
    const int noeuds = m->donneNbNoeuds(), lignes = m->donneNbElements(), volumes = m->donneNbElementsVolumiques();
    ASSERT_LT(volumes, lignes);
    struct Cas
    {
      const char* type;
      int entites, maillage, composantes, premier;
    } cas[] = {
        {"P1_Scalaire", noeuds, noeuds, 1, 1},        {"P1_Vecteur", noeuds, noeuds, d, 1},
        {"P0_Scalaire", lignes, volumes, 1, 0},       {"P0_Vecteur", lignes, volumes, d, 0},
        {"P0_Tenseur", lignes, volumes, d * d, 0},    {"P0_Tenseur_Sym", lignes, volumes, d * (d + 1) / 2, 0},
    };
    for (const Cas& c : cas) {
      const std::string nom = std::string(c.type) + " d=" + std::to_string(d);
      ChampPtr f = vide(*m, c.type, "Nom");
      ASSERT_NE(f, nullptr) << nom;
      EXPECT_STREQ(f->getType(), c.type) << nom;
      EXPECT_STREQ(f->getTypeChaine().getTexte(), c.type) << nom;
      EXPECT_EQ(f->getNbEntites(), c.entites) << nom;
      EXPECT_EQ(f->getNbEntitesMaillage(), c.maillage) << nom;
      EXPECT_EQ(f->getNbComposantes(), c.composantes) << nom;
      EXPECT_EQ(f->getPremierIndice(), c.premier) << nom;
      EXPECT_EQ(f->getEntite(), 1 - c.premier) << nom;
      EXPECT_EQ(f->getNbValeurs(), (c.entites + c.premier) * c.composantes) << nom;
      EXPECT_EQ(f->getMax(), 0.0) << nom;
      // Without storage there is no array, except for the symmetric tensor.
      ChampPtr s(creeChampVide(m.get(), c.type, "S", true));
      EXPECT_EQ(s->getTableauValeurs() != nullptr, std::string(c.type) == "P0_Tenseur_Sym") << nom;
    }
    P0_Vecteur v(m.get(), "V", 5);
    EXPECT_EQ(v.getNbComposantes(), 5);
    EXPECT_EQ(v.getNbEntitesSupport(), volumes);
    EXPECT_EQ(P1_Vecteur(m.get(), "V", false).getNbEntitesSupport(), noeuds);
  }
}

// Derivatives, gradients and divergence of linear node fields are exact on
// the volume elements; face rows stay 0 and an axis >= d gives null.
TEST(ChampsSequentiels, OperateursExactsSurChampsLineaires)
{
  for (int d = 2; d <= 3; ++d) {
    std::unique_ptr<Maillage> m = d == 2 ? carre(2, true) : boite(2, true);
    const int volumes = m->donneNbElementsVolumiques(), lignes = m->donneNbElements();
    const std::string cas = "d=" + std::to_string(d);
    ChampPtr phi = champNoeuds(*m, "P1_Scalaire", [&](const double* x) {
      double s = 1.0;
      for (int k = 0; k < d; ++k) s += a3[k] * x[k];
      return std::vector<double>{s};
    });
    ChampPtr v = champNoeuds(*m, "P1_Vecteur", [&](const double* x) {
      std::vector<double> r(static_cast<std::size_t>(d));
      for (int j = 0; j < d; ++j) {
        r[j] = 0.5 * j;
        for (int i = 0; i < d; ++i) r[j] += A3[j][i] * x[i];
      }
      return r;
    });

    for (int a = 0; a < d; ++a) {
      ChampPtr ds(phi->derivee(a));
      ChampPtr dv(v->derivee(a));
      ASSERT_NE(ds, nullptr);
      ASSERT_NE(dv, nullptr);
      EXPECT_STREQ(ds->getType(), "P0_Scalaire");
      EXPECT_STREQ(dv->getType(), "P0_Vecteur");
      EXPECT_STREQ(ds->getNom(), "");
      for (int e = 0; e < lignes; ++e) {
        const bool volume = e < volumes;
        EXPECT_NEAR(ds->getValeursEntite(e)[0], volume ? a3[a] : 0.0, 1e-12) << cas << " e=" << e;
        for (int j = 0; j < d; ++j)
          EXPECT_NEAR(dv->getValeursEntite(e)[j], volume ? A3[j][a] : 0.0, 1e-12) << cas << " e=" << e;
      }
    }
    EXPECT_EQ(phi->derivee(d), nullptr);
    EXPECT_EQ(v->derivee(d), nullptr);

    ChampPtr g(phi->grad(nullptr, nullptr));
    ChampPtr G(v->grad(nullptr, nullptr));
    ChampPtr D(v->div(nullptr));
    EXPECT_STREQ(g->getType(), "P0_Vecteur");
    EXPECT_STREQ(G->getType(), "P0_Tenseur");
    EXPECT_STREQ(D->getType(), "P0_Scalaire");
    double trace = 0.0;
    for (int i = 0; i < d; ++i) trace += A3[i][i];
    for (int e = 0; e < volumes; ++e) {
      for (int k = 0; k < d; ++k) EXPECT_NEAR(g->getValeursEntite(e)[k], a3[k], 1e-12) << cas;
      // Row j, column i: d v_j / d x_i.
      for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) EXPECT_NEAR(G->getValeursEntite(e)[j * d + i], A3[j][i], 1e-12) << cas;
      EXPECT_NEAR(D->getValeursEntite(e)[0], trace, 1e-12) << cas;
    }
    for (int e = volumes; e < lignes; ++e) EXPECT_EQ(D->getValeursEntite(e)[0], 0.0) << cas;

    // A given result is filled and returned.
    P0_Vecteur donne(m.get(), "G", false);
    EXPECT_EQ(phi->grad(&donne, nullptr), &donne);
    EXPECT_NEAR(donne.getValeursEntite(volumes - 1)[d - 1], a3[d - 1], 1e-12);
    EXPECT_EQ(sortieDe([&] { EXPECT_EQ(v->rot(), nullptr); }), "");
  }
}

// Derivatives of element fields are null for every axis.
TEST(ChampsSequentiels, DeriveesDesChampsElements)
{
  std::unique_ptr<Maillage> m = carre(1, true);
  for (const char* type : {"P0_Scalaire", "P0_Vecteur", "P0_Tenseur", "P0_Tenseur_Sym"}) {
    ChampPtr c = vide(*m, type);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(c->derivee(a), nullptr) << type;
  }
}

// The finite-volume gradient of a constant is 0 on a mesh whose boundary
// faces are rows; a given weight field keeps 1e308 in its face rows.
TEST(ChampsSequentiels, GradientVolumesFinis)
{
  for (int d = 2; d <= 3; ++d) {
    std::unique_ptr<Maillage> m = d == 2 ? carre(3, true) : boite(2, true);
    const int volumes = m->donneNbElementsVolumiques(), lignes = m->donneNbElements();
    P0_Scalaire phi(m.get(), "Phi", false);
    for (int e = 0; e < volumes; ++e) phi.getValeursEntite(e)[0] = 2.5;
    ChampPtr g(phi.grad(nullptr, nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->getType(), "P0_Vecteur");
    for (int e = 0; e < volumes; ++e)
      for (int k = 0; k < d; ++k) EXPECT_NEAR(g->getValeursEntite(e)[k], 0.0, 1e-12) << "d=" << d << " e=" << e;

    P0_Scalaire poids(m.get(), "Poids", false);
    remplitLignes(poids, {1.0});
    P0_Vecteur resultat(m.get(), "R", false);
    remplitLignes(resultat, std::vector<double>(static_cast<std::size_t>(d), 7.0));
    EXPECT_EQ(phi.grad(&resultat, &poids), &resultat);
    for (int r = 0; r < lignes; ++r) EXPECT_EQ(poids.getValeursEntite(r)[0], r < volumes ? 1.0 : 1e308) << r;
    for (int e = 0; e < volumes; ++e) EXPECT_NEAR(resultat.getValeursEntite(e)[0], 0.0, 1e-12);
    // Held values the operator does not compute are reset.
    EXPECT_EQ(resultat.getValeursEntite(lignes - 1)[0], 0.0);
  }

  // Without face rows, a missing neighbour counts with weight and value 0:
  // element 0 of the unit square (area 1/2) sees phi - 0 across its right
  // and bottom edges: -(1 x (1, 0) + 1 x (0, -1)) / (1/2).
  std::unique_ptr<Maillage> m = carre(1, false);
  P0_Scalaire phi(m.get(), "Phi", false);
  remplitLignes(phi, {1.0});
  ChampPtr g(phi.grad(nullptr, nullptr));
  procheBloc(bloc(*g, 0), {-2.0, 2.0}, 1e-12, "sans faces");
}

// Upwind convection: a constant gives 0; on two triangles the inflow face
// counts, with face rows as neighbours for the tensor only.
TEST(ChampsSequentiels, Convection)
{
  for (int d = 2; d <= 3; ++d) {
    std::unique_ptr<Maillage> m = d == 2 ? carre(2, true) : boite(2, true);
    ChampPtr u = champNoeuds(*m, "P1_Vecteur", [&](const double* x) {
      std::vector<double> r{1.0 + x[1], -2.0 + x[0]};
      if (d == 3) r.push_back(0.5);
      return r;
    });
    P0_Scalaire phi(m.get(), "Phi", false);
    remplitLignes(phi, {3.0});
    P0_Tenseur t(m.get(), "T", false);
    std::vector<double> constant(static_cast<std::size_t>(d * d));
    for (std::size_t k = 0; k < constant.size(); ++k) constant[k] = 1.0 + k;
    remplitLignes(t, constant);
    ChampPtr cs(phi.convection(u.get()));
    ChampPtr ct(t.convection(u.get()));
    EXPECT_STREQ(cs->getType(), "P0_Scalaire");
    EXPECT_STREQ(ct->getType(), "P0_Tenseur");
    for (int e = 0; e < m->donneNbElements(); ++e) {
      EXPECT_NEAR(cs->getValeursEntite(e)[0], 0.0, 1e-12) << e;
      for (int k = 0; k < d * d; ++k) EXPECT_NEAR(ct->getValeursEntite(e)[k], 0.0, 1e-12) << e;
    }
  }

  // Unit square, elements (1,2,4) below and (1,4,3) above the diagonal, u =
  // (1, 0): element 0 takes in through the diagonal (flux -1, area 1/2),
  // element 1 through the left edge, whose face row holds 0.
  std::unique_ptr<Maillage> m = carre(1, true);
  ChampPtr u = champNoeuds(*m, "P1_Vecteur", [](const double*) { return std::vector<double>{1.0, 0.0}; });
  P0_Scalaire phi(m.get(), "Phi", false);
  phi.getValeursEntite(0)[0] = 1.0;
  phi.getValeursEntite(1)[0] = 3.0;
  ChampPtr cs(phi.convection(u.get()));
  EXPECT_NEAR(cs->getValeursEntite(0)[0], 2.0 * (1.0 - 3.0), 1e-12);
  EXPECT_NEAR(cs->getValeursEntite(1)[0], 0.0, 1e-12);
  P0_Tenseur t(m.get(), "T", false);
  std::fill(t.getValeursEntite(0), t.getValeursEntite(0) + 4, 1.0);
  std::fill(t.getValeursEntite(1), t.getValeursEntite(1) + 4, 3.0);
  ChampPtr ct(t.convection(u.get()));
  procheBloc(bloc(*ct, 0), std::vector<double>(4, -4.0), 1e-12, "tenseur 0");
  procheBloc(bloc(*ct, 1), std::vector<double>(4, 6.0), 1e-12, "tenseur 1");
  for (int r = 2; r < m->donneNbElements(); ++r) procheBloc(bloc(*ct, r), std::vector<double>(4, 0.0), 0.0, "face");
}

// Node <-> element means; a node in no element gets 0.
TEST(ChampsSequentiels, ChangementDeSupport)
{
  for (int d = 2; d <= 3; ++d) {
    MaillageGenere g = d == 2 ? generateur::rectangleTriangles(2, 1, true) : generateur::boiteTetraedres(1, 1, 1, true);
    std::unique_ptr<Maillage> m = construit(g, 1);
    const int isole = m->donneNbNoeuds(), volumes = m->donneNbElementsVolumiques();

    P0_Scalaire deux(m.get(), "Deux", false);
    remplitLignes(deux, {2.0});
    ChampPtr n(deux.changeSupport(nullptr));
    EXPECT_STREQ(n->getType(), "P1_Scalaire");
    EXPECT_STREQ(n->getNom(), "new_Champ");
    for (int k = 1; k < isole; ++k) EXPECT_DOUBLE_EQ(n->getValeursEntite(k)[0], 2.0) << k;
    EXPECT_EQ(n->getValeursEntite(isole)[0], 0.0);

    // Element values e + 1: each node gets the mean over its elements.
    P0_Vecteur v(m.get(), "V", false);
    for (int e = 0; e < volumes; ++e)
      for (int k = 0; k < d; ++k) v.getValeursEntite(e)[k] = (e + 1.0) * (k + 1);
    ChampPtr nv(v.changeSupport(nullptr));
    EXPECT_STREQ(nv->getType(), "P1_Vecteur");
    std::vector<double> somme(static_cast<std::size_t>(isole) + 1), nombre(somme.size());
    for (int e = 0; e < volumes; ++e)
      for (int j = 0; j < m->donneNbSommets(); ++j) {
        somme[m->donneT(e)[j]] += e + 1.0;
        nombre[m->donneT(e)[j]] += 1.0;
      }
    for (int k = 1; k < isole; ++k)
      for (int c = 0; c < d; ++c) EXPECT_DOUBLE_EQ(nv->getValeursEntite(k)[c], somme[k] / nombre[k] * (c + 1));
    for (int c = 0; c < d; ++c) EXPECT_EQ(nv->getValeursEntite(isole)[c], 0.0);

    // Node values back to elements: the mean of the vertices.
    ChampPtr x = champNoeuds(*m, "P1_Scalaire", [](const double* p) { return std::vector<double>{p[0]}; });
    ChampPtr xv = champNoeuds(*m, "P1_Vecteur", [&](const double* p) { return std::vector<double>(p, p + d); });
    ChampPtr e0(x->changeSupport(nullptr));
    ChampPtr ev(xv->changeSupport(nullptr));
    EXPECT_STREQ(e0->getType(), "P0_Scalaire");
    EXPECT_STREQ(ev->getType(), "P0_Vecteur");
    for (int e = 0; e < volumes; ++e) {
      std::vector<double> centre(static_cast<std::size_t>(d));
      for (int j = 0; j < m->donneNbSommets(); ++j)
        for (int c = 0; c < d; ++c) centre[c] += m->donneX(m->donneT(e)[j])[c] / m->donneNbSommets();
      EXPECT_NEAR(e0->getValeursEntite(e)[0], centre[0], 1e-12);
      procheBloc(bloc(*ev, e), centre, 1e-12, "centre");
    }
  }
}

// Values at a point: interpolation, element values, a point outside.
TEST(ChampsSequentiels, ValeurAuPoint)
{
  std::unique_ptr<Maillage> m = carre(2, true);
  ChampPtr phi = champNoeuds(*m, "P1_Scalaire", [](const double* x) { return std::vector<double>{1 + 2 * x[0] - 3 * x[1]}; });
  ChampPtr v = champNoeuds(*m, "P1_Vecteur", [](const double* x) { return std::vector<double>{x[0], x[1] + 1}; });
  double s = -1.0;
  // At a vertex: its value.
  const double sommet[] = {1.0, 1.0};
  EXPECT_EQ(phi->valeurAuPoint(sommet, &s), &s);
  EXPECT_DOUBLE_EQ(s, 0.0);
  const double p[] = {0.3, 1.6};
  ASSERT_EQ(phi->valeurAuPoint(p, &s), &s);
  EXPECT_NEAR(s, 1 + 0.6 - 4.8, 1e-12);
  double w[2] = {-1, -1};
  ASSERT_EQ(v->valeurAuPoint(p, w), w);
  EXPECT_NEAR(w[0], 0.3, 1e-12);
  EXPECT_NEAR(w[1], 2.6, 1e-12);
  EXPECT_EQ(sortieDe([&] { EXPECT_EQ(v->valeurAuPoint(p, nullptr), nullptr); }), " LaValeur doit etre allouee !! \n");

  // Outside the mesh: null, nothing written.
  const double dehors[] = {5.0, 0.5};
  s = -1.0;
  w[0] = -1.0;
  EXPECT_EQ(phi->valeurAuPoint(dehors, &s), nullptr);
  EXPECT_EQ(v->valeurAuPoint(dehors, w), nullptr);
  EXPECT_EQ(s, -1.0);
  EXPECT_EQ(w[0], -1.0);

  // Element fields: the block of the element strictly holding the point; the
  // symmetric tensor writes its first component only.
  const int e = m->chercheElementStrict(p);
  ASSERT_GE(e, 0);
  for (const char* type : {"P0_Scalaire", "P0_Vecteur", "P0_Tenseur", "P0_Tenseur_Sym"}) {
    ChampPtr c = vide(*m, type);
    for (int k = 0; k < c->getNbComposantes(); ++k) c->getValeursEntite(e)[k] = 10.0 + k;
    const int ecrits = std::string(type) == "P0_Tenseur_Sym" ? 1 : c->getNbComposantes();
    std::vector<double> sortie(8, -1.0);
    ASSERT_EQ(c->valeurAuPoint(p, sortie.data()), sortie.data()) << type;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(sortie[k], k < ecrits ? 10.0 + k : -1.0) << type << " " << k;
    EXPECT_EQ(c->valeurAuPoint(dehors, sortie.data()), nullptr) << type;
    EXPECT_EQ(c->valeurAuPoint(p, nullptr), nullptr) << type;
  }
}

// Element value sets: plain, extended across present and missing
// neighbours, and additions into a set.
TEST(ChampsSequentiels, JeuxDeValeurs)
{
  // Unit square: element 0 = (1,2,4); its faces (opposite vertices 0, 1, 2)
  // are the right edge, the diagonal (element 1) and the bottom edge.
  {
    std::unique_ptr<Maillage> sans = carre(1, false);
    P0_Scalaire phi(sans.get(), "Phi", false);
    phi.getValeursEntite(0)[0] = 10.0;
    phi.getValeursEntite(1)[0] = 20.0;
    Jeu j(phi.extraitSimplexChampEtendu(0, nullptr));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(valeursDe(*j, 4), (std::vector<double>{10, 0, 20, 0}));
  }
  {
    // With face rows 2..5 (right, bottom, top, left) the neighbours are rows.
    std::unique_ptr<Maillage> avec = carre(1, true);
    P0_Scalaire phi(avec.get(), "Phi", false);
    for (int r = 0; r < 6; ++r) phi.getValeursEntite(r)[0] = 10.0 * (r + 1);
    Jeu j(phi.extraitSimplexChampEtendu(0, nullptr));
    EXPECT_EQ(valeursDe(*j, 4), (std::vector<double>{10, 30, 20, 40}));
    // A given set is refilled.
    EXPECT_EQ(phi.extraitSimplexChampEtendu(1, j.get()), j.get());
    EXPECT_EQ(valeursDe(*j, 1)[0], 20.0);
    // No extended set has two components on triangles.
    P0_Vecteur v(avec.get(), "V", false);
    EXPECT_EQ(v.extraitSimplexChampEtendu(0, nullptr), nullptr);
  }
  {
    // Tetrahedra: each position is the block across that face, or zeros.
    std::unique_ptr<Maillage> m = boite(1, false);
    P0_Vecteur v(m.get(), "V", false);
    for (int e = 0; e < v.getNbEntites(); ++e)
      for (int k = 0; k < 3; ++k) v.getValeursEntite(e)[k] = 10.0 * e + k + 1;
    for (int e = 0; e < m->donneNbElements(); ++e) {
      Jeu j(v.extraitSimplexChampEtendu(e, nullptr));
      ASSERT_NE(j, nullptr);
      const std::vector<double> vu = valeursDe(*j, 15);
      std::vector<double> attendu = bloc(v, e);
      int manquants = 0;
      for (int f = 0; f < 4; ++f) {
        const int r = m->donneTdeT(e)[f];
        manquants += r < 0;
        const std::vector<double> b = r >= 0 ? bloc(v, r) : std::vector<double>(3, 0.0);
        attendu.insert(attendu.end(), b.begin(), b.end());
      }
      EXPECT_GT(manquants, 0) << e;
      EXPECT_EQ(vu, attendu) << e;
    }
  }

  // Plain sets: the vertices' blocks, or the element's block.
  std::unique_ptr<Maillage> m = carre(1, true);
  ChampPtr x = champNoeuds(*m, "P1_Vecteur", [](const double* p) { return std::vector<double>(p, p + 2); });
  Jeu jn(x->extraitSimplexChamp(1, nullptr));
  ASSERT_NE(jn, nullptr);
  EXPECT_EQ(jn->getDegre(), 1);
  EXPECT_EQ(valeursDe(*jn, 6), (std::vector<double>{0, 0, 1, 1, 0, 1}));
  P0_Tenseur t(m.get(), "T", false);
  std::iota(t.getValeursEntite(1), t.getValeursEntite(1) + 4, 1.0);
  Jeu je(t.extraitSimplexChamp(1, nullptr));
  EXPECT_EQ(je->getDegre(), 0);
  EXPECT_EQ(valeursDe(*je, 4), (std::vector<double>{1, 2, 3, 4}));
  Jeu nouveau(t.nouveauSimplexChamp());
  EXPECT_EQ(nouveau->getNbComposantes(), 4);
  EXPECT_EQ(Jeu(x->nouveauSimplexChamp())->getNbNoeuds(), 3);

  // Additions into a P1 set of 3 positions holding 100: b = max(1, n / c).
  struct Cas
  {
    const char* type;
    int composantesJeu, n;
    std::vector<double> attendu;  // the set after adding element 1
  };
  const Cas cas[] = {
      // Element block (1, 2) at the first position only.
      {"P0_Vecteur", 2, 2, {101, 102, 100, 100, 100, 100}},
      // n < c: b = 1, entry 0 gets component 0.
      {"P0_Vecteur", 2, 1, {101, 100, 100, 100, 100, 100}},
      // A scalar (5) fills every entry of every position.
      {"P0_Scalaire", 2, 2, {105, 105, 105, 105, 105, 105}},
      // Element 1 is (1, 4, 3); node n holds n.
      {"P1_Scalaire", 1, 1, {101, 104, 103}},
      // A tensor (1, 2, 3, 4) spread over 2 entries: b = 1.
      {"P0_Tenseur", 2, 2, {101, 102, 101, 102, 101, 102}},
  };
  for (const Cas& c : cas) {
    ChampPtr f = vide(*m, c.type);
    for (int k = 0; k < f->getNbComposantes(); ++k) f->getValeursEntite(1)[k] = k + 1.0;
    if (std::string(c.type) == "P0_Scalaire") f->getValeursEntite(1)[0] = 5.0;
    if (std::string(c.type) == "P1_Scalaire")
      for (int n = 1; n <= 4; ++n) f->getValeursEntite(n)[0] = n;
    Jeu j(creeSimplexChamp(1, c.composantesJeu, 3));
    std::fill(j->getValeursNoeud(0), j->getValeursNoeud(0) + 3 * c.composantesJeu, 100.0);
    EXPECT_EQ(f->ajouteAuSimplexChamp(1, c.n, j.get()), j.get()) << c.type;
    EXPECT_EQ(valeursDe(*j, 3 * c.composantesJeu), c.attendu) << c.type << " n=" << c.n;
  }
}

// The tensor table in 2D and 3D: storage conversions, traces and the
// normalisation, on every row of the mesh.
TEST(ChampsSequentiels, TableDesTenseurs)
{
  struct Cas
  {
    int d;
    bool symetrique;
    std::vector<double> bloc, converti;
    double trace;
  };
  const Cas cas[] = {
      {3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 5, 6, 9}, 15},
      {3, true, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 2, 4, 5, 3, 5, 6}, 11},
      {2, false, {1, 2, 3, 4}, {1, 2, 4}, 5},
      {2, true, {7, 8, 9}, {7, 8, 8, 9}, 16},
      {2, false, {0, 1, 1, 0}, {0, 1, 0}, 0},
  };
  for (const Cas& c : cas) {
    const std::string nom = "d=" + std::to_string(c.d) + (c.symetrique ? " sym " : " ") + std::to_string(c.trace);
    std::unique_ptr<Maillage> m = c.d == 2 ? carre(1, true) : boite(1, true);
    ChampPtr t = vide(*m, c.symetrique ? "P0_Tenseur_Sym" : "P0_Tenseur", "Sigma");
    remplitLignes(*t, c.bloc);
    ChampPtr tr(t->trace(nullptr));
    ASSERT_NE(tr, nullptr) << nom;
    EXPECT_STREQ(tr->getNom(), "Trace");
    EXPECT_STREQ(tr->getType(), "P0_Scalaire");
    std::string sortie;
    ChampPtr conv;
    if (c.symetrique) sortie = sortieDe([&] { conv.reset(t->setTenseurNonSymetrique(nullptr)); });
    else conv.reset(t->setTenseurSymetrique(nullptr));
    ASSERT_NE(conv, nullptr) << nom;
    if (c.symetrique) {
      EXPECT_EQ(sortie, " ++++++++++++++++  setTenseurNonSymetrique  +++++++\n") << nom;
    }
    EXPECT_STREQ(conv->getNom(), c.symetrique ? "SigmaNonSym" : "TensSym") << nom;
    EXPECT_STREQ(conv->getType(), c.symetrique ? "P0_Tenseur" : "P0_Tenseur_Sym") << nom;
    for (int r = 0; r < t->getNbEntites(); ++r) {
      EXPECT_EQ(tr->getValeursEntite(r)[0], c.trace) << nom << " r=" << r;
      EXPECT_EQ(bloc(*conv, r), c.converti) << nom << " r=" << r;
    }
    // Normalised rows: divided by the trace, unchanged for a zero trace.
    EXPECT_EQ(t->normalise(), 0);
    std::vector<double> attendu = c.bloc;
    if (c.trace != 0.0)
      for (double& x : attendu) x /= c.trace;
    for (int r = 0; r < t->getNbEntites(); ++r) procheBloc(bloc(*t, r), attendu, 1e-15, nom);
    // Converting back gives a trace equal to the first one.
    ChampPtr retour;
    if (c.symetrique) retour.reset(conv->setTenseurSymetrique(nullptr));
    else sortieDe([&] { retour.reset(conv->setTenseurNonSymetrique(nullptr)); });
    ASSERT_NE(retour, nullptr);
    ChampPtr tr2(retour->trace(nullptr));
    EXPECT_EQ(tr2->getValeursEntite(0)[0], c.trace) << nom;
  }

  // The diagonal (2, 2) in 2D becomes (0.5, 0, 0, 0.5).
  std::unique_ptr<Maillage> m = carre(1, true);
  P0_Tenseur t(m.get(), "T", false);
  remplitLignes(t, {2, 0, 0, 2});
  t.normalise();
  EXPECT_EQ(bloc(t, 0), (std::vector<double>{0.5, 0, 0, 0.5}));
}

// The banner of setTenseurNonSymetrique comes first, on every call.
TEST(ChampsSequentiels, BanniereDeSetTenseurNonSymetrique)
{
  std::unique_ptr<Maillage> m = carre(1, true);
  P0_Tenseur_Sym s(m.get(), "S", false);
  P0_Tenseur donne(m.get(), "D", false);
  const std::string banniere = " ++++++++++++++++  setTenseurNonSymetrique  +++++++\n";
  const std::string sortie = sortieDe([&] {
    EXPECT_EQ(s.setTenseurNonSymetrique(&donne), &donne);
    EXPECT_EQ(s.setTenseurNonSymetrique(&donne), &donne);
  });
  EXPECT_EQ(sortie, banniere + banniere);
}

// Principal values (ascending) and directions (rows of the vectors' block).
TEST(ChampsSequentiels, DirectionsPrincipales)
{
  struct Cas
  {
    int d;
    std::vector<double> bloc, valeurs, vecteurs;  // vectors up to their sign
  };
  const double r = 1.0 / std::sqrt(2.0);
  const Cas cas[] = {
      {3, {3, 0, 0, 0, 1, 0, 0, 0, 2}, {1, 2, 3}, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      {2, {2, 1, 1, 2}, {1, 3}, {r, -r, r, r}},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<Maillage> m = c.d == 2 ? carre(1, true) : boite(1, true);
    const int volumes = m->donneNbElementsVolumiques();
    P0_Tenseur t(m.get(), "T", false);
    remplitLignes(t, c.bloc);
    P0_Tenseur vecteurs(m.get(), "VecPrinc", false);
    P0_Vecteur valeurs(m.get(), "DirPrinc", false);
    remplitLignes(vecteurs, std::vector<double>(static_cast<std::size_t>(c.d * c.d), -7.0));
    EXPECT_EQ(sortieDe([&] { EXPECT_EQ(t.calculDirectionPrincipal(&vecteurs, &valeurs), 0); }), "");
    for (int e = 0; e < volumes; ++e) {
      procheBloc(bloc(valeurs, e), c.valeurs, 1e-12, "valeurs");
      const std::vector<double> v = bloc(vecteurs, e);
      for (int k = 0; k < c.d; ++k) {
        double produit = 0.0;
        for (int l = 0; l < c.d; ++l) produit += v[k * c.d + l] * c.vecteurs[k * c.d + l];
        const double signe = produit < 0.0 ? -1.0 : 1.0;
        for (int l = 0; l < c.d; ++l)
          EXPECT_NEAR(v[k * c.d + l], signe * c.vecteurs[k * c.d + l], 1e-12) << "d=" << c.d << " k=" << k;
      }
    }
    // Face rows are not written.
    EXPECT_EQ(vecteurs.getValeursEntite(volumes)[0], -7.0);
  }

  std::unique_ptr<Maillage> m = boite(1, true);
  P0_Tenseur t(m.get(), "T", false);
  P0_Tenseur vecteurs(m.get(), "VecPrinc", false);
  P0_Vecteur valeurs(m.get(), "DirPrinc", false);
  // Both fields are required.
  EXPECT_EQ(sortieDe([&] { EXPECT_EQ(t.calculDirectionPrincipal(nullptr, &valeurs), 1); }).rfind("Erreur :", 0), 0u);
  EXPECT_EQ(sortieDe([&] { EXPECT_EQ(t.calculDirectionPrincipal(&vecteurs, nullptr), 1); }).rfind("Erreur :", 0), 0u);
  // A block of NaN (which LAPACK fails to converge on): NaN in both results,
  // one warning line for the call.
  remplitLignes(t, std::vector<double>(9, std::nan("")));
  const std::string sortie = sortieDe([&] { EXPECT_EQ(t.calculDirectionPrincipal(&vecteurs, &valeurs), 0); });
  for (int e = 0; e < m->donneNbElementsVolumiques(); ++e) {
    for (double x : bloc(valeurs, e)) EXPECT_TRUE(std::isnan(x));
    for (double x : bloc(vecteurs, e)) EXPECT_TRUE(std::isnan(x));
  }
  EXPECT_EQ(sortie.rfind("Attention :", 0), 0u) << sortie;
  EXPECT_EQ(std::count(sortie.begin(), sortie.end(), '\n'), 1) << sortie;
}

// What a class does not provide prints its line and gives null or 0.
TEST(ChampsSequentiels, OperationsNonFournies)
{
  std::unique_ptr<Maillage> m = carre(1, true);
  ChampPtr s = vide(*m, "P1_Scalaire"), v = vide(*m, "P0_Vecteur"), t = vide(*m, "P0_Tenseur"),
           ts = vide(*m, "P0_Tenseur_Sym");
  const std::string generique = "Cette fonction de champ n'est pas implemente\n";
  struct Cas
  {
    const char* nom;
    std::function<bool()> appel;  // true when the result is null or 0
    std::string message;
  };
  const Cas cas[] = {
      {"trace", [&] { return s->trace(nullptr) == nullptr; }, "La fonction trace de champ n'est pas implemente\n"},
      {"determinant", [&] { return t->determinant() == nullptr; },
       "La fonction determinant de champ n'est pas implemente\n"},
      {"setTenseurNonSymetrique", [&] { return t->setTenseurNonSymetrique(nullptr) == nullptr; },
       "La fonction setTenseur NonSym de champ n'est pas implemente\n"},
      {"setTenseurSymetrique", [&] { return ts->setTenseurSymetrique(nullptr) == nullptr; },
       "La fonction setTenseur Sym de champ n'est pas implemente\n"},
      {"calculDirectionPrincipal", [&] { return ts->calculDirectionPrincipal(nullptr, nullptr) == 0; },
       "La fonction calculDirectionPrincipal de champ n'est pas implemente\n"},
      {"normalise", [&] { return v->normalise() == 0; }, "La fonction normalise de champ n'est pas implemente\n"},
      {"convection", [&] { return ts->convection(nullptr) == nullptr; }, generique},
      {"grad", [&] { return t->grad(nullptr, nullptr) == nullptr; }, generique},
      {"div", [&] { return s->div(nullptr) == nullptr; }, generique},
      {"rot", [&] { return s->rot() == nullptr; }, generique},
      {"changeSupport", [&] { return t->changeSupport(nullptr) == nullptr; }, generique},
      {"extraitSimplexChampEtendu", [&] { return s->extraitSimplexChampEtendu(0, nullptr) == nullptr; }, generique},
  };
  for (const Cas& c : cas) {
    bool nul = false;
    EXPECT_EQ(sortieDe([&] { nul = c.appel(); }), c.message) << c.nom;
    EXPECT_TRUE(nul) << c.nom;
  }
}

namespace {

// A keyword file beside a unit-square mesh (4 nodes, 2 elements, 4 faces).
struct Donnees
{
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> maillage = carre(1, true);
  std::unique_ptr<ManagerDeFichier> bloc;
  explicit Donnees(const std::string& texte)
  {
    std::ofstream(dossier / "donnees.kwd") << texte;
    bloc = std::make_unique<ManagerDeFichier>(dossier / "donnees.kwd");
  }
  ChampPtr cree(const char* type, const char* cle) { return ChampPtr(creeChamp(maillage.get(), type, *bloc, cle)); }
};

} // namespace

// Keyword constructors: the count is the mesh's; element fields may give
// their volume elements only (face rows then 0).
TEST(ChampsSequentiels, LectureDesCles)
{
  Donnees d("{ N= 4 1 1 2 3 4 }\n"
            "{ V= 4 2 1 2 3 4 5 6 7 8 }\n"
            "{ E= 2 1 5 6 }\n"
            "{ F= 6 1 1 2 3 4 5 6 }\n"
            "{ S= 2 3 1 2 3 4 5 6 }\n"
            "{ T= 6 4 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5 6 6 6 6 }\n");
  struct Cas
  {
    const char* type;
    const char* cle;
    int entites;
    std::vector<double> valeurs;  // the whole array
  };
  const Cas cas[] = {
      {"P1_Scalaire", "N", 4, {0, 1, 2, 3, 4}},
      {"P1_Vecteur", "V", 4, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"P0_Scalaire", "E", 6, {5, 6, 0, 0, 0, 0}},
      {"P0_Scalaire", "F", 6, {1, 2, 3, 4, 5, 6}},
      {"P0_Tenseur_Sym", "S", 6, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Cas& c : cas) {
    ChampPtr f = d.cree(c.type, c.cle);
    ASSERT_NE(f, nullptr) << c.cle;
    EXPECT_STREQ(f->getNom(), c.cle);
    EXPECT_STREQ(f->getType(), c.type);
    EXPECT_EQ(f->getNbEntites(), c.entites) << c.cle;
    ASSERT_EQ(f->getNbValeurs(), static_cast<int>(c.valeurs.size())) << c.cle;
    for (std::size_t k = f->getPremierIndice() * f->getNbComposantes(); k < c.valeurs.size(); ++k)
      EXPECT_EQ(f->getValeur(static_cast<long long>(k)), c.valeurs[k]) << c.cle << " " << k;
  }
  ChampPtr t = d.cree("P0_Tenseur", "T");
  EXPECT_EQ(bloc(*t, 5), (std::vector<double>{6, 6, 6, 6}));
  EXPECT_EQ(d.cree("P0_tenseur", "T"), nullptr);

  // A missing key: the class's message (two lines for P1_Vecteur) and null.
  EXPECT_EQ(sortieDe([&] { EXPECT_EQ(d.cree("P0_Scalaire", "Absent"), nullptr); }),
            "Probleme le champ Absent: n'existe pas !!!");
  EXPECT_EQ(sortieDe([&] { EXPECT_EQ(d.cree("P1_Vecteur", "Absent"), nullptr); }),
            "Probleme le champ Absent: n'existe pas !!!Probleme le champ : Absent n'existe pas !!!\n");
}

// Counts that do not match the mesh end the run, naming the key.
TEST(ChampsSequentiels, LectureRefusee)
{
  struct Cas
  {
    const char* texte;
    const char* type;
    const char* message;
  };
  const Cas cas[] = {
      {"{ X= 3 1 1 2 3 }", "P1_Scalaire", "Erreur : champ X : 3 entites lues pour 4 noeuds"},
      {"{ X= 5 1 1 2 3 4 5 }", "P0_Scalaire", "Erreur : champ X : 5 entites lues pour 6 lignes \\(2 elements\\)"},
      {"{ X= 3 3 1 2 3 4 5 6 7 8 9 }", "P0_Tenseur_Sym", "Erreur : champ X : 3 entites lues pour 6 lignes"},
      {"{ X= 2 2 1 2 3 4 }", "P0_Scalaire", "Erreur : champ X : 2 composantes lues pour 1 attendues"},
      {"{ X= 4 3 1 2 3 4 5 6 7 8 9 10 11 12 }", "P1_Vecteur", "Erreur : champ X : 3 composantes lues pour 2"},
      {"{ X= 4 1 1 2 }", "P1_Scalaire", "Erreur : champ X : lecture des 4 valeurs"},
      {"{ X= }", "P0_Vecteur", "Erreur : champ X : nombre d'entites et de composantes illisible"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Donnees d(c.texte);
          d.cree(c.type, "X");
        },
        testing::ExitedWithCode(1), c.message)
        << c.texte;
}

// Operations refuse fields of the wrong shape instead of overrunning them.
TEST(ChampsSequentiels, ChampsArgumentsRefuses)
{
  std::unique_ptr<Maillage> m = carre(1, true);
  std::unique_ptr<Maillage> grand = carre(2, true);
  P1_Scalaire s(m.get(), "S", false);
  P0_Scalaire e(m.get(), "E", false);
  P0_Tenseur t(grand.get(), "T", false);
  P1_Scalaire vitesse(m.get(), "U", false);
  P0_Scalaire sansValeurs(m.get(), "Vide", true);
  Jeu jeu(creeSimplexChamp(1, 2, 3));
  EXPECT_EXIT({ dup2(2, 1); s.grad(&e, nullptr); }, testing::ExitedWithCode(1), "Erreur : grad du champ S : le champ resultat E");
  EXPECT_EXIT({ dup2(2, 1); e.grad(nullptr, &s); }, testing::ExitedWithCode(1), "Erreur : grad du champ E : le champ poids S");
  EXPECT_EXIT({ dup2(2, 1); e.convection(&vitesse); }, testing::ExitedWithCode(1), "Erreur : convection du champ E : le champ vitesse U");
  EXPECT_EXIT({ dup2(2, 1); e.convection(nullptr); }, testing::ExitedWithCode(1), "Erreur : convection du champ E : pas de champ vitesse");
  EXPECT_EXIT({ dup2(2, 1); t.trace(&e); }, testing::ExitedWithCode(1), "Erreur : trace du champ T");
  EXPECT_EXIT({ dup2(2, 1); sansValeurs.grad(nullptr, nullptr); }, testing::ExitedWithCode(1), "Erreur : grad du champ Vide : pas de valeurs");
  EXPECT_EXIT({ dup2(2, 1); e.extraitSimplexChamp(6, nullptr); }, testing::ExitedWithCode(1), "Erreur : extraitSimplexChamp du champ E : element 6 hors de 0..5");
  // Three entries cannot hold two components spread evenly.
  EXPECT_EXIT({ dup2(2, 1); P0_Vecteur v(m.get(), "V", 2); Jeu j(creeSimplexChamp(1, 3, 3)); v.ajouteAuSimplexChamp(0, 3, j.get()); },
              testing::ExitedWithCode(1), "Erreur : ajouteAuSimplexChamp du champ V : largeur 3 incompatible avec 2 composantes");
  EXPECT_EXIT({ dup2(2, 1); e.ajouteAuSimplexChamp(0, 3, jeu.get()); }, testing::ExitedWithCode(1), "largeur 3 pour un jeu de 2 composantes");
}

// The text form read from a stream: counts from the stream size nothing
// before the values are there (the mesh's count when the field has a mesh,
// else a buffer that grows with what is read).
TEST(ChampsSequentiels, LectureDuTexteSansConfianceDansLesNombres)
{
  std::unique_ptr<Maillage> m = carre(1, true);
  ChampDefaut libre(0, 0, 1, 0, "L", 1, "P0_Scalaire");
  std::istringstream bon("3 2 1 2 3 4 5 6");
  libre.lire(bon);
  EXPECT_EQ(libre.getNbEntites(), 3);
  EXPECT_EQ(libre.getNbComposantes(), 2);
  EXPECT_EQ(bloc(libre, 2), (std::vector<double>{5, 6}));

  struct Cas {
    const char* texte;
    bool surMaillage;
    const char* message;
  };
  const Cas cas[] = {
      {"1000000000 1 1.0 2.0", true, "Erreur : champ C : 1000000000 entites lues pour 4 dans le maillage"},
      {"1 2000000000 1.0 2.0", false, "Erreur : champ L : lecture des 2000000000 valeurs"},
      {"1000000 1000 1.0", false, "Erreur : champ L : lecture des 1000000000 valeurs"},
      // A component count whose product with the rows (and node 0) overflows.
      {"2 3333333333333333333 1.0", true, "Erreur : champ C : 2 entites de 3333333333333333333 composantes"},
      {"4 1 1.0 2.0", true, "Erreur : champ C : lecture des 4 valeurs"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          std::istringstream flux(c.texte);
          if (c.surMaillage)
            vide(*m, "P1_Scalaire")->lire(flux);
          else
            ChampDefaut(0, 0, 1, 0, "L", 1, "P0_Scalaire").lire(flux);
        },
        testing::ExitedWithCode(1), c.message)
        << c.texte;
}
