// Heat in enthalpy form from a data file, under the enthalpy-increment
// Newton solver and its test law (H = Cp T in the solid), alike at every
// process count: a uniform source in an insulated rectangle gives
// T0 + n dt Q / (rho Cp) at every node; an imposed flux on the whole
// boundary adds q |dOmega| dt to the integral of rho (H - H0) at each step;
// Fourier exchange on both circles of an annulus gives T = A + B ln r to
// second order in the mesh size.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/LoiEnthalpieEssai.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 4.0 * std::atan(1.0);

// The annulus a < r < b, nr rings of nt triangle pairs, counter-clockwise,
// with its boundary faces.
MaillageGenere anneau(double a, double b, int nr, int nt)
{
  MaillageGenere m;
  m.dimension = 2;
  m.nbSommets = 3;
  m.nbNoeuds = (nr + 1) * nt;
  for (int j = 0; j < nt; ++j)
    for (int i = 0; i <= nr; ++i) {
      const double r = a + (b - a) * i / nr, t = 2.0 * pi * j / nt;
      m.coordonnees.push_back(r * std::cos(t));
      m.coordonnees.push_back(r * std::sin(t));
    }
  auto numero = [&](int i, int j) { return 1 + i + (nr + 1) * (j % nt); };
  for (int j = 0; j < nt; ++j)
    for (int i = 0; i < nr; ++i) {
      const int p = numero(i, j), q = numero(i + 1, j), s = numero(i + 1, j + 1), t = numero(i, j + 1);
      m.lignes.insert(m.lignes.end(), {p, q, s, p, s, t});
    }
  generateur::ajouteFacesFrontiere(m);
  return m;
}

std::string p1(const std::string& nom, double v)
{
  return "{ Champ= { Type= P1_Scalaire_Par } { Nom= " + nom + " } { Data= ValeurItem 1 " + std::to_string(v) + " } }\n";
}
std::string p0c(const std::string& nom, double v)
{
  return "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(v) + " } }\n";
}

struct Materiau {
  double kappa = 1.0, rho = 4.0, cp = 0.5, Q = 0.0, dt = 0.1, T0 = 10.0;
};

// The law file (master), the fields, free conditions, the step's start (H0 := H, T0 := T)
// and the heat model with its face blocks.
std::string donnees(const DossierPartage& dossier, const MaillageGenere& g, const Materiau& m,
                    const std::string& champsFaces, const std::string& faces, const std::string& nomsFaces)
{
  const std::string loi = (dossier.chemin / "loi.kwd").string();
  if (rangEssai() == 0) std::ofstream(loi) << "{ Cp= " << m.cp << " } { Ts= 1e6 } { Tl= 2e6 } { L= 1 }\n";
  MPI_Barrier(communicateur());
  const double H0 = m.cp * m.T0;
  return blocMaillage(dossier, g) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         p0c("Kappa", m.kappa) + p0c("Rho", m.rho) + p0c("Cp", m.cp) + p0c("Q", m.Q) +
         "{ Champ= { Type= P1_Vecteur_Par } { Nom= V } { Data= ValeurItem 2 0 0 } }\n" + p1("HP", H0) + p1("H0", H0) +
         p1("T", m.T0) + p1("T0", m.T0) + p1("DtDh", 1.0 / m.cp) + p0c("Dt", m.dt) + p0c("Kstar", m.kappa) +
         champsFaces + p1("Impose", 0) + p1("ValeurImposee", 0) + " } }\n"
         "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= Impose } { Champ= ValeurImposee } }\n"
         "  { Data= { Dimension= 1 } { ChampsParametres= Impose ValeurImposee } } }\n"
         "{ Debut= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= H , T } }\n"
         "  { DependanceModifiable= { Champ= H0 , T0 } } { Operation= H0 = H , T0 = T } }\n"
         "{ Chaleur= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Kappa , Rho , Cp , Q , V , HP , H0 , T , T0 , DtDh , Dt , "
         "Kstar" + nomsFaces + " } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= dH } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= H } { Data= ValeurItem 1 " + std::to_string(H0) + " } }\n"
         "    { SolveurLocal= { Type= ThermiqueP1Enthalpique_Inc } { NbChampParametre= 12 }\n"
         "      { ChampParametre= Kappa Rho Cp Q V HP H0 T T0 DtDh Dt Kstar }\n"
         "      { NbChampSolution= 2 } { ChampSolution= dH H } { Methode= SUPG } }\n" + faces +
         "    { Solveur= { Type= SolveurNonLineaireThermique_Inc } { Precision= 1e-13 } { Fichier: " + loi + " } } } }\n";
}

void pas(int n)
{
  trouveModele("CL")->ResoudreSiActif();
  for (int k = 0; k < n; ++k) {
    trouveModele("Debut")->ResoudreSiActif();
    trouveModele("Chaleur")->ResoudreSiActif();
  }
}

// The largest |f(x) - value| over the own nodes of all processes.
double ecartMax(const std::string& nom, const std::function<double(const double*)>& f)
{
  Champ_Par* c = champ(nom);
  Champ_Par* coord = champ("Coord");
  // A field gone missing fails the test instead of giving a gap of 0.
  if (!c || !coord) ADD_FAILURE() << "pas de champ " << (c ? "Coord" : nom);
  double e = 0.0;
  if (c && coord)
    for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
      e = std::max(e, std::fabs(c->getValeur(i, 0) - f(coord->getAdresseValeur(i, 0))));
  double total = 0.0;
  MPI_Allreduce(&e, &total, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return total;
}

// The integral of a P1 field over the rectangle of nx x ny unit squares:
// sum of the own nodes' values times their share |K|/3 of each element.
double integraleRectangle(const std::string& nom, int nx, int ny)
{
  Champ_Par* c = champ(nom);
  Champ_Par* coord = champ("Coord");
  double s = 0.0;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) {
    const double* x = coord->getAdresseValeur(i, 0);
    const int a = static_cast<int>(std::lround(x[0])), b = static_cast<int>(std::lround(x[1]));
    // Triangles around node (a, b) of the split (a, b, c) (a, c, d): each of
    // area 1/2; an interior node has six.
    int nombre = 0;
    for (int di = -1; di <= 0; ++di)
      for (int dj = -1; dj <= 0; ++dj) {
        const int ci = a + di, cj = b + dj;
        if (ci < 0 || cj < 0 || ci >= nx || cj >= ny) continue;
        // The square's corner: lower-left and upper-right in both
        // triangles, the other two in one.
        nombre += (di == dj) ? 2 : 1;
      }
    s += c->getValeur(i, 0) * nombre * 0.5 / 3.0;
  }
  double total = 0.0;
  MPI_Allreduce(&s, &total, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return total;
}

}  // namespace

// The enthalpy element of the Newton solver registers after M1 radiation,
// then the elasto-visco-plastic and welding elements, the face laws between it and the
// enthalpy-increment element; surface tension and the Coulomb-Tresca laws
// after that. Other families' lines interleave in the listing: the order is
// read among the local and face solvers' lines alone.
TEST(ThermiqueEnthalpieDonnees, PlaceDansLeCatalogue)
{
  std::istringstream flux(listingEnregistrement);
  std::string solveurs;
  for (std::string ligne; std::getline(flux, ligne);)
    if (ligne.rfind("SolveurLocal : ", 0) == 0 || ligne.rfind("SolveurFrontiereLocal : ", 0) == 0) solveurs += ligne + "\n";
  EXPECT_NE(solveurs.find("SolveurLocal : SolveurRayonnementM1\nSolveurLocal : ThermiqueP1Enthalpique\n"
                          "SolveurLocal : SolveurEVPMini\n"
                          "SolveurLocal : SolveurFermolisEVPMini\n"
                          "SolveurFrontiereLocal : SFLFourier\n"
                          "SolveurFrontiereLocal : SFLFluxThermique\n"
                          "SolveurLocal : ThermiqueP1Enthalpique_Inc\n"
                          "SolveurFrontiereLocal : SFLTensionSurface\n"
                          "SolveurFrontiereLocal : SFLFrottementMultiCorpsCoulombLimiteTresca\n"
                          "SolveurFrontiereLocal : SFLFrottementCoulombLimiteTresca\n"),
            std::string::npos);
}

TEST(ThermiqueEnthalpieDonnees, SourceUniforme)
{
  installeLoiEnthalpieEssai();
  DossierPartage dossier;
  Materiau m;
  m.Q = 2.0;
  const MaillageGenere g = generateur::rectangleTriangles(4, 3, true);
  const int n = 3;
  lanceCas(dossier, donnees(dossier, g, m, "", "", ""), [&] {
    pas(n);
    const double T = m.T0 + n * m.dt * m.Q / (m.rho * m.cp);
    EXPECT_LT(ecartMax("T", [&](const double*) { return T; }), 1e-10);
    EXPECT_LT(ecartMax("H", [&](const double*) { return m.cp * T; }), 1e-10);
  });
}

TEST(ThermiqueEnthalpieDonnees, FluxSurToutLeBord)
{
  installeLoiEnthalpieEssai();
  DossierPartage dossier;
  Materiau m;
  const double q = 3.0;
  const int nx = 4, ny = 3;
  const MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  const std::string face =
      "    { SolveurFrontiereLocal= { Type= SFLFluxThermique } { NbChampParametre= 1 } { ChampParametre= Flux } }\n";
  lanceCas(dossier, donnees(dossier, g, m, p0c("Flux", q), face, " , Flux"), [&] {
    const double bord = 2.0 * (nx + ny);
    for (int k = 0; k < 3; ++k) {
      pas(1);
      const double apport = m.rho * (integraleRectangle("H", nx, ny) - integraleRectangle("H0", nx, ny));
      EXPECT_NEAR(apport, q * bord * m.dt, 1e-9 * q * bord * m.dt) << "pas " << k;
    }
    // Heat comes in through the boundary: the corners are warmest.
    EXPECT_GT(ecartMax("T", [&](const double*) { return m.T0; }), 0.0);
  });
}

TEST(ThermiqueEnthalpieDonnees, FourierSurUnAnneau)
{
  installeLoiEnthalpieEssai();
  const double a = 0.5, b = 1.0, k = 1.0, T1 = 100.0, T2 = 0.0, h1 = 2.0, h2 = 5.0;
  // k dT/dn = h (T_ext - T) on both circles, n outward.
  const double B = h1 * (T1 - T2) / (h1 * std::log(a) - k / a - h1 * k / (b * h2));
  const double A = T2 - k * B / (b * h2);
  const auto exacte = [&](const double* x) { return A + B * std::log(std::hypot(x[0], x[1])); };
  // Both circles' values from the radius: inner a, outer b.
  const auto exterieur = [&](const double* x) { return std::hypot(x[0], x[1]) < 0.75 * b ? T1 : T2; };
  const auto coefficient = [&](const double* x) { return std::hypot(x[0], x[1]) < 0.75 * b ? h1 : h2; };
  Materiau m;
  m.kappa = k;
  m.dt = 1e9;  // one step to the steady state
  m.T0 = 0.0;
  const std::string champs = p1("Text", 0) + p1("Hc", 0);
  const std::string face = "    { SolveurFrontiereLocal= { Type= SFLFourier } { NbChampParametre= 4 }\n"
                           "      { ChampParametre= Text Hc DtDh T } }\n";
  std::vector<double> ecarts;
  for (int raffinement : {1, 2}) {
    DossierPartage dossier;
    const MaillageGenere g = anneau(a, b, 3 * raffinement, 24 * raffinement);
    lanceCas(dossier, donnees(dossier, g, m, champs, face, " , Text , Hc , DtDh , T"), [&] {
      remplitNoeuds("Text", exterieur);
      remplitNoeuds("Hc", coefficient);
      pas(1);
      ecarts.push_back(ecartMax("T", exacte));
    });
  }
  ASSERT_EQ(ecarts.size(), 2u);
  // A profile from 35 to 58 degrees: close on the coarse mesh, four times
  // closer on the fine one.
  EXPECT_LT(ecarts[0], 1.0);
  EXPECT_LT(ecarts[1], ecarts[0] / 3.0) << ecarts[0] << " " << ecarts[1];
}

// --- The enthalpy element under the enthalpy Newton solver --------------------------

namespace {

// Freezing between 10 and 20 degrees: H = Cp T + L (T - 10) / 10 there.
const ParametresLoiEnthalpie loiGel = [] {
  ParametresLoiEnthalpie p;
  p.Cp = 0.5;
  p.Ts = 10.0;
  p.Tl = 20.0;
  p.L = 5.0;
  return p;
}();

// The law file (master), the fields, conditions on the nodes where Impose
// is 1, the step's start (Hn := H, Ts := T) and the heat model; H, T and
// dT/dH are set by the caller.
std::string donneesNewton(const DossierPartage& dossier, const MaillageGenere& g, const Materiau& m)
{
  const std::string loi = (dossier.chemin / "gel.kwd").string();
  if (rangEssai() == 0)
    std::ofstream(loi) << "{ Cp= " << loiGel.Cp << " } { Ts= " << loiGel.Ts << " } { Tl= " << loiGel.Tl
                       << " } { L= " << loiGel.L << " }\n";
  MPI_Barrier(communicateur());
  return blocMaillage(dossier, g) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         p0c("Kappa", m.kappa) + p0c("Rho", m.rho) + p0c("Cp", loiGel.Cp) + p0c("Q", m.Q) +
         "{ Champ= { Type= P1_Vecteur_Par } { Nom= V } { Data= ValeurItem 2 0 0 } }\n" + p1("Hi", 0) + p1("Hn", 0) +
         p1("T", 0) + p1("Ts", 0) + p1("DtDh", 0) + p0c("Dt", m.dt) + p0c("Kstar", m.kappa) + p1("Impose", 0) +
         p1("ValeurImposee", 0) + " } }\n"
         "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= Impose } { Champ= ValeurImposee } }\n"
         "  { Data= { Dimension= 1 } { ChampsParametres= Impose ValeurImposee } } }\n"
         "{ Debut= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= H , T } }\n"
         "  { DependanceModifiable= { Champ= Hn , Ts } } { Operation= Hn = H , Ts = T } }\n"
         "{ Chaleur= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Kappa , Rho , Cp , Q , V , Hi , Hn , T , Ts , DtDh , "
         "Dt , Kstar } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= H } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= ThermiqueP1Enthalpique } { NbChampParametre= 12 }\n"
         "      { ChampParametre= Kappa Rho Cp Q V Hi Hn T Ts DtDh Dt Kstar }\n"
         "      { NbChampSolution= 1 } { ChampSolution= H } { Methode= SUPG } }\n"
         "    { Solveur= { Type= SolveurNonLineaireThermique } { Precision= 1e-13 } { EpsilonT= 1e-10 }\n"
         "      { Fichier: " + loi + " } } } }\n";
}

// H, Hi, T and dT/dH from a temperature profile through the law.
void etatInitial(const std::function<double(const double*)>& T)
{
  const LoiEnthalpieEssai loi(loiGel);
  const auto H = [&](const double* x) { return loi.enthalpie(T(x)); };
  remplitNoeuds("H", H);
  remplitNoeuds("Hi", H);
  remplitNoeuds("T", T);
  remplitNoeuds("DtDh", [&](const double* x) {
    double t = 0.0, dTdH = 0.0;
    loi.inverse(H(x), t, dTdH);
    return dTdH;
  });
}

}  // namespace

// No flux through the boundary and no source: every step keeps the integral
// of rho H while the heat spreads through the mushy zone.
TEST(ThermiqueEnthalpieDonnees, BoiteIsoleeGardeLEnthalpie)
{
  installeLoiEnthalpieEssai();
  DossierPartage dossier;
  Materiau m;
  m.dt = 0.5;
  const int nx = 4, ny = 3;
  const MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  lanceCas(dossier, donneesNewton(dossier, g, m), [&] {
    // From 5 to 25 degrees across the box: solid, mushy and liquid nodes.
    etatInitial([](const double* x) { return 5.0 + 5.0 * x[0]; });
    trouveModele("CL")->ResoudreSiActif();
    const double initiale = m.rho * integraleRectangle("H", nx, ny);
    for (int k = 0; k < 3; ++k) {
      trouveModele("Debut")->ResoudreSiActif();
      trouveModele("Chaleur")->ResoudreSiActif();
      EXPECT_NEAR(m.rho * integraleRectangle("H", nx, ny), initiale, 1e-10 * std::fabs(initiale)) << "pas " << k;
    }
    // The hot side cooled: the profile is no longer the initial one.
    EXPECT_GT(ecartMax("T", [](const double* x) { return 5.0 + 5.0 * x[0]; }), 0.1);
  });
}

// H imposed on the faces x = 0 (solid, 0 degrees) and x = nx (liquid, 45
// degrees), one step of dt 1e14: the steady temperature is linear in x
// although the enthalpy crosses the freezing range.
TEST(ThermiqueEnthalpieDonnees, RegimePermanentLineaire)
{
  installeLoiEnthalpieEssai();
  DossierPartage dossier;
  Materiau m;
  m.dt = 1e14;
  const int nx = 4, ny = 2;
  const double T2 = 45.0;
  const MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  const LoiEnthalpieEssai loi(loiGel);
  lanceCas(dossier, donneesNewton(dossier, g, m), [&] {
    etatInitial([&](const double* x) { return x[0] < 0.5 ? 0.0 : T2; });
    remplitNoeuds("Impose", [&](const double* x) { return x[0] < 0.5 || x[0] > nx - 0.5 ? 1.0 : 0.0; });
    remplitNoeuds("ValeurImposee", [&](const double* x) { return x[0] < 0.5 ? 0.0 : loi.enthalpie(T2); });
    trouveModele("CL")->ResoudreSiActif();
    trouveModele("Debut")->ResoudreSiActif();
    trouveModele("Chaleur")->ResoudreSiActif();
    EXPECT_LT(ecartMax("T", [&](const double* x) { return T2 * x[0] / nx; }), 1e-8);
  });
}
