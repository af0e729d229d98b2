// The enthalpy-temperature items of an alloy from microsegregation files of
// their own: the reading (phases, model, kelvin bounds, refused files), the
// lever-rule inversion on each side of the mushy zone and inside it, points
// of pure air and tables held past their ends, the domain indicator, the
// temperature-to-enthalpy companion, the conversion the thermal solvers
// build from a file name, and the searches and files that cannot give a
// temperature.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/ItemsEnthalpie.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

constexpr double K = 273.15;

struct Fichier {
  DossierTemporaire dossier;
  std::string nom;
  explicit Fichier(const std::string& texte) : nom((dossier.chemin / "microseg.kwd").string())
  {
    std::ofstream(nom) << texte;
  }
  std::string bloc(const char* type, const std::string& cles = "") const
  {
    return std::string("{ Type= ") + type + " } { Fichier: " + nom + " } " + cles;
  }
};

// One liquid phase of constant heat capacity 4, latent heat 100, solid at
// 100 C and liquid at 200 C along a linear path: H = 4T below TS, 5T - TS
// between, 4T + 100 above TL.
const std::string alliage =
    "{ PhasesPrimaires= { NbPhasesPrimaires= 1 } { NomPhasesPrimaires= Alu } { Type= Liquide } }\n"
    "{ ConductiviteThermique= { Alu= CourbeTabulee 1  0 2 } }\n"
    "{ ChaleurMassique= { Alu= CourbeTabulee 1  0 4 } }\n"
    "{ MasseSpecifique= { Alu= CourbeTabulee 1  0 7800 } }\n"
    "{ FractionSolide= { Alu= CourbeTabulee 2  100 1  200 0 } }\n"
    "{ ChaleurLatente= { Alu= CourbeTabulee 1  0 100 } }\n";
constexpr double TS = 100 + K, TL = 200 + K, HS = 4 * TS, HL = 4 * TL + 100;

// The same alloy and air (heat capacity 2); the alloy's heat capacity now
// rises from 4 at 0 C to 6 at 400 C, so the properties are not constant.
const std::string avecAir =
    "{ DomaineLimite= 1 }\n"
    "{ PhasesPrimaires= { NbPhasesPrimaires= 2 } { NomPhasesPrimaires= Alu Gaz } { Type= Liquide Air } }\n"
    "{ ConductiviteThermique= { Alu= CourbeTabulee 1  0 2 } { Gaz= CourbeTabulee 1  0 0.1 } }\n"
    "{ ChaleurMassique= { Alu= CourbeTabulee 2  0 4  400 6 } { Gaz= CourbeTabulee 1  0 2 } }\n"
    "{ MasseSpecifique= { Alu= CourbeTabulee 1  0 1 } { Gaz= CourbeTabulee 1  0 1 } }\n"
    "{ FractionSolide= { Alu= CourbeTabulee 2  100 1  200 0 } }\n"
    "{ ChaleurLatente= { Alu= CourbeTabulee 1  0 100 } }\n";

// A binary alloy on a linear diagram: melting at 660 C, liquidus slope -3,
// partition 0.2, eutectic at 577 C, initial composition 5; heat capacity 4
// in both states, latent heat 100. So wE = 83/3, wmax = 0.2 wE,
// TL = 645 C and TS = 585 C.
const std::string diagramme =
    "{ PhasesPrimaires= { NbPhasesPrimaires= 1 } { NomPhasesPrimaires= Alu } { Type= Liquide } }\n"
    "{ TemperatureFusion= 660 } { PenteLiquidus= -3 } { CoefficientPartition= 0.2 }\n"
    "{ TemperatureEutectique= 577 } { ConcentrationInitiale= 5 }\n"
    "{ ConductiviteThermique= { Alu= CourbeTabulee 1  0 2 } }\n"
    "{ ChaleurMassique= { Alu= CourbeTabulee 1  0 4 } }\n"
    "{ MasseSpecifique= { Alu= CourbeTabulee 1  0 1 } }\n"
    "{ FractionSolide= { Alu= CourbeTabulee 2  585 1  645 0 } }\n"
    "{ ChaleurLatente= { Alu= CourbeTabulee 1  0 100 } }\n";
constexpr double Tf = 660 + K, mL = -3, kp = 0.2, TE = 577 + K, wE = (577.0 - 660.0) / -3, wmax = kp * wE;
constexpr double TLd = 645 + K, TSd = 585 + K;

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}
std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }

}  // namespace

TEST(ItemsEnthalpie, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISFulcher", "ISEnthalpieTemperature", "ISTemperatureEnthalpie", "ISMelangeCorpsSolides"});
  // Each prototype prints one line, under its own name.
  ASSERT_NE(listingEnregistrement.find("ItemSolveur : ISEnthalpieTemperature\n"), std::string::npos);
  EXPECT_EQ(listingEnregistrement.find("ItemSolveur : ISEnthalpieTemperature\n"),
            listingEnregistrement.rfind("ItemSolveur : ISEnthalpieTemperature\n"));
}

TEST(ItemsEnthalpie, LectureDuFichier)
{
  const Fichier f(alliage);
  std::unique_ptr<ItemSolveur> it = item(f.bloc("ISEnthalpieTemperature"));
  auto* e = dynamic_cast<nuv::ISEnthalpieTemperature*>(it.get());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->donneModele(), 0);
  EXPECT_EQ(e->donneIndicePhaseLiquide(), 0);
  EXPECT_EQ(e->donneIndicePhaseAir(), -1);
  EXPECT_DOUBLE_EQ(e->donneTS(), TS);
  EXPECT_DOUBLE_EQ(e->donneTL(), TL);
  EXPECT_TRUE(e->proprietesConstantes());
  // The density of 7800 has no effect: H uses the heat capacity alone.
  const double v[1] = {1.0};
  EXPECT_DOUBLE_EQ(e->enthalpieTabulee(TS, v), HS);
  EXPECT_DOUBLE_EQ(e->enthalpieTabulee(TL + 10, v), HL + 40);

  const Fichier air(avecAir);
  std::unique_ptr<ItemSolveur> a = item(air.bloc("ISEnthalpieTemperature"));
  auto* ea = dynamic_cast<nuv::ISEnthalpieTemperature*>(a.get());
  ASSERT_TRUE(ea);
  EXPECT_EQ(ea->donneIndicePhaseAir(), 1);
  EXPECT_EQ(ea->donneNbPhasesPrimaires(), 2);
  EXPECT_FALSE(ea->proprietesConstantes());
}

TEST(ItemsEnthalpie, InversionParLesLeviers)
{
  const Fichier f(alliage);
  const std::string c = f.bloc("ISEnthalpieTemperature");
  verifieTable({
      // Solid side, constant properties: T = TS + (H - HS)/c.
      {c, scalaires({HS - 40}), sorties(3), {TS - 10, 1, 0.25}},
      // Mushy zone: 5T - TS = H, gs on the path, dT/dH the slope 1/5.
      {c, scalaires({HS + 250}), sorties(3), {TS + 50, 0.5, 0.2}},
      {c, scalaires({HS + 5 * 90}), sorties(3), {TS + 90, 0.1, 0.2}},
      // Liquid side.
      {c, scalaires({HL + 40}), sorties(3), {TL + 10, 0, 0.25}},
  }, 1e-6);
}

TEST(ItemsEnthalpie, AirEtTablesNonConstantes)
{
  const Fichier f(avecAir);
  const std::string b = f.bloc("ISEnthalpieTemperature");
  // cp(T) = 4 + (T - K)/200 over [K, 400 + K], held at 4 below and 6 above.
  const auto I0 = [](double T) {
    const double a = std::min(T, K), t = std::min(std::max(T, K), 400 + K) - K;
    return 4 * a + 4 * t + t * t / 400 + 6 * std::max(T - 400 - K, 0.0);
  };
  const double Hhaut = I0(400 + K) + 100;
  verifieTable({
      // Pure air: T = H/cA, solid fraction -1.
      {b, scalaires({1000, 1, 1}), sorties(3), {500, -1, 0.5}},
      // Beyond the common range of the tabulated phases: the heat capacity
      // at its upper end.
      {b, scalaires({Hhaut + 60, 0, 1}), sorties(3), {400 + K + 10, 0, 1.0 / 6}},
      // Inside it, on the liquid side: the root of H(T) = h.
      {b, scalaires({I0(300 + K) + 100, 0, 1}), sorties(3), {300 + K, 0, 1.0 / (4 + 300.0 / 200)}},
      // Outside the domain nothing is computed and the outputs are 0.
      {b, scalaires({1000, 1, 0}), sorties(3), {0, 0, 0}},
  }, 2e-3);
  // Half alloy, half air, in the mushy zone: the two heat capacities mixed.
  std::unique_ptr<ItemSolveur> it = item(b);
  auto* e = dynamic_cast<nuv::ISEnthalpieTemperature*>(it.get());
  ASSERT_TRUE(e);
  const double v[2] = {0.5, 0.5};
  const double T0 = 150 + K;
  const double h = 0.5 * I0(T0) + 0.5 * 2 * T0 + 0.5 * 0.5 * 100;
  double T = 0, gs = 0, dTdH = 0;
  e->calculeLevierTabule(h, v, T, gs, dTdH);
  EXPECT_NEAR(T, T0, 1e-4);
  EXPECT_NEAR(gs, 0.25, 1e-6);
  EXPECT_GT(T, e->donneTS());
  EXPECT_LT(T, e->donneTL());
}

TEST(ItemsEnthalpie, TemperatureEnthalpie)
{
  const Fichier f(alliage);
  const std::string b = f.bloc("ISTemperatureEnthalpie", "{ CalculdHdT= 1 }");
  verifieTable({
      // Below TS: H the integral of c, dH/dT = c.
      {b, scalaires({TS - 10}), sorties(2), {HS - 40, 4}},
      // In the mushy zone dH/dT exceeds c by L times the path's slope.
      {b, scalaires({TS + 50}), sorties(2), {HS + 250, 5}},
      // Above TL the path releases nothing more: dH/dT is c again.
      {b, scalaires({TL + 10}), sorties(2), {HL + 40, 4}},
      // Only H without the key.
      {f.bloc("ISTemperatureEnthalpie"), scalaires({TS + 50}), sorties(1), {HS + 250}},
  }, 1e-9);
  // The two items are inverse to each other.
  std::unique_ptr<ItemSolveur> aller = item(f.bloc("ISEnthalpieTemperature"));
  std::unique_ptr<ItemSolveur> retour = item(f.bloc("ISTemperatureEnthalpie"));
  for (double T : {TS - 50, TS + 1, TS + 70, TL + 30}) {
    const double H = valeurs(calcule(*retour, scalaires({T}), sorties(1)))[0];
    EXPECT_NEAR(valeurs(calcule(*aller, scalaires({H}), sorties(3)))[0], T, 1e-5) << T;
  }
  const Fichier air(avecAir);
  verifieTable({{air.bloc("ISTemperatureEnthalpie", "{ CalculdHdT= 1 }"), scalaires({400, 0.5, 0}), sorties(2),
                 {0, 0}}});
}

TEST(ItemsEnthalpie, ConversionDesSolveursThermiques)
{
  const Fichier f(alliage), air(avecAir);
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi =
      nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi->donneNbPhases(), 1);
  ASSERT_EQ(loi->donneEntrees()->g.size(), 1u);
  // One primary phase: the first value is a placeholder.
  const double fractions[1] = {0.0};
  double T = 0, gs = 0, dTdH = 0;
  loi->calculeLevierTabule(HS + 250, fractions, &T, &gs, &dTdH);
  EXPECT_NEAR(T, TS + 50, 1e-6);
  EXPECT_NEAR(gs, 0.5, 1e-6);
  EXPECT_NEAR(dTdH, 0.2, 1e-6);
  // The records the solvers fill run the same model.
  nuv::EtatEnthalpie* E = loi->donneEntrees();
  E->H = HL + 40;
  E->g[0] = 1;
  loi->calculeMicrosegregation(E, loi->donneSorties());
  EXPECT_NEAR(loi->donneSorties()->T, TL + 10, 1e-9);
  // Two primary phases: the first value is phase 0's fraction.
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> deux =
      nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(air.nom);
  const double aucunAlliage[1] = {0.0};
  deux->calculeLevierTabule(1000, aucunAlliage, &T, &gs, &dTdH);
  EXPECT_NEAR(T, 500, 1e-9);
  EXPECT_EQ(gs, -1);
}

// A process that cannot read the file stops the job itself (every process
// reads it, and an unreadable file would otherwise be an empty tree).
TEST(ItemsEnthalpie, FichierIllisibleArreteLeCalcul)
{
  DossierTemporaire dossier;
  const std::string absent = (dossier.chemin / "absent.kwd").string();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        nuv::ISEnthalpieTemperature item(absent);
      },
      testing::ExitedWithCode(1), "Erreur : ISEnthalpieTemperature : le fichier de microsegregation .*absent.kwd ne peut "
                                  "etre lu sur ce processus");
}

TEST(ItemsEnthalpie, FichiersRefuses)
{
  const auto remplace = [](const std::string& a, const std::string& b) {
    std::string t = alliage;
    t.replace(t.find(a), a.size(), b);
    return t;
  };
  const std::string ph = "{ PhasesPrimaires= { NbPhasesPrimaires= 1 } { NomPhasesPrimaires= Alu } { Type= Liquide } }\n";
  const Fichier sansPhases(remplace(ph, ""));
  const Fichier zero(remplace("NbPhasesPrimaires= 1", "NbPhasesPrimaires= 0"));
  const Fichier trop(remplace("NbPhasesPrimaires= 1", "NbPhasesPrimaires= 2000000000"));
  const Fichier sansNoms(remplace("{ NomPhasesPrimaires= Alu } ", ""));
  const Fichier scheil(alliage + "{ Microsegregation= scheil }\n{ Segregation= 0.5 }\n");
  const Fichier inconnu(alliage + "{ Microsegregation= Autre }\n");
  const Fichier wb(alliage + "{ Microsegregation= WB }\n");
  const Fichier wbSansLambda2(alliage + "{ Microsegregation= WB }\n{ Lambda1= 1e-3 }\n");
  const Fichier arrhenius(alliage + "{ Diffusion_Dl0= 1e-7 }\n");
  const Fichier cafe(remplace("Type= Liquide", "Type= Solide") + "{ CouplageCAFE= 1 }\n");
  const Fichier sansChemin(remplace("{ FractionSolide= { Alu= CourbeTabulee 2  100 1  200 0 } }\n", ""));
  const Fichier ttt(alliage + "{ TTT= { NbPhasesSecondaires= 3 } { NomPhasesSecondaires= A B } }\n");
  const std::vector<Vue> e = scalaires({1000});
  verifieRefus({
      {"{ Type= ISEnthalpieTemperature }", e, sorties(3), "Erreur : ISEnthalpieTemperature : la cle Fichier"},
      {sansPhases.bloc("ISEnthalpieTemperature"), e, sorties(3), "La cle PhasesPrimaires est introuvable"},
      {zero.bloc("ISEnthalpieTemperature"), e, sorties(3), "NbPhasesPrimaires .* n'est pas un nombre au moins egal a 1"},
      {trop.bloc("ISEnthalpieTemperature"), e, sorties(3), "NbPhasesPrimaires vaut 2000000000 mais .* n'a que 1 noms"},
      {sansNoms.bloc("ISEnthalpieTemperature"), e, sorties(3), "Erreur: la cle NomPhasesPrimaires n'existe pas"},
      {scheil.bloc("ISEnthalpieTemperature"), e, sorties(3),
       "impossible de faire de la macrosegregation avec Gulliver-Scheil\nUtiliser a la place WB"},
      {inconnu.bloc("ISEnthalpieTemperature"), e, sorties(3), "le modele de microsegregation Autre n'est pas reconnu"},
      {wb.bloc("ISEnthalpieTemperature"), e, sorties(3), "Erreur: Lambda1 est requis avec le modele Wang-Beckermann"},
      {wbSansLambda2.bloc("ISEnthalpieTemperature"), e, sorties(3),
       "Erreur: Lambda2 est requis avec le modele Wang-Beckermann"},
      {arrhenius.bloc("ISEnthalpieTemperature"), e, sorties(3),
       "Erreur: le mot cle Diffusion_Ql n'est pas defini pour la phase"},
      {cafe.bloc("ISEnthalpieTemperature"), e, sorties(3), "Erreur: aucune phase liquide definie"},
      {sansChemin.bloc("ISTemperatureEnthalpie"), e, sorties(1), "pas de courbe FractionSolide.Alu"},
      {ttt.bloc("ISEnthalpieTemperature"), e, sorties(3), "NbPhasesSecondaires vaut 3 mais .* n'a que 2 noms"},
  });
}

TEST(ItemsEnthalpie, LevierAvecSegregation)
{
  const Fichier f(diagramme + "{ Segregation= 1 }\n");
  const std::string b = f.bloc("ISEnthalpieTemperature");
  std::unique_ptr<ItemSolveur> it = item(b);
  auto* e = dynamic_cast<nuv::ISEnthalpieTemperature*>(it.get());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->donneModele(), 1);
  EXPECT_DOUBLE_EQ(e->donneTL(), TLd);
  EXPECT_DOUBLE_EQ(e->donneTS(), TSd);
  const double HL = 100 + 4 * TLd;
  // A richer point (W0 = 10) reaches the eutectic with liquid left.
  const double fE = (10 - wmax) / (wE - wmax), HE = 4 * TE + fE * 100;
  verifieTable({
      // Liquid: T = Tlev(H, 1), composition unchanged.
      {b, scalaires({HL + 40, 5, 0, 0}), sorties(4), {TLd + 10, 0, 0.25, 5}},
      // Solid at the previous step: T = H/cs, the previous composition.
      {b, scalaires({3000, 5, 1, 7}), sorties(4), {750, 1, 0.25, 7}},
      // Below HE: the eutectic plateau, its fraction growing as H falls.
      {b, scalaires({HE - 10, 10, 0, 0}), sorties(4),
       {TE, 1.1 - fE, 0.025, std::min(10 / (0.8 * (fE - 0.1) + 0.2), wE)}},
  }, 1e-9);
  // In the mushy zone the lever rule holds on the liquidus.
  for (double H : {HL - 1, HL - 50, 4 * TSd + 20}) {
    const std::vector<double> r = valeurs(calcule(*it, scalaires({H, 5, 0, 0}), sorties(4)));
    const double gl = 1 - r[1];
    EXPECT_GT(gl, 0) << H;
    EXPECT_LT(gl, 1) << H;
    EXPECT_NEAR(r[0], Tf + (TLd - Tf) / (kp + (1 - kp) * gl), 1e-6) << H;
    EXPECT_NEAR(H, 4 * r[0] + gl * 100, 1e-6) << H;
    EXPECT_DOUBLE_EQ(r[2], 0.05);
    EXPECT_NEAR(r[3], 5 / ((1 - kp) * gl + kp), 1e-9);
  }
  // Just below HL the liquid fraction is close to 1 and T close to TL.
  const std::vector<double> r = valeurs(calcule(*it, scalaires({HL - 1e-3, 5, 0, 0}), sorties(4)));
  EXPECT_NEAR(r[0], TLd, 1e-3);
  EXPECT_LT(r[1], 1e-4);
  verifieRefus({{b, scalaires({HL, 30, 0, 0}), sorties(4), "alliage hyper-eutectique\nH=.* w=30"}});
}

// Outside the domain (indicator 0) the model does not run, and no output
// comes from the point computed before, which a process meets in an order
// of its own: the composition output is 0 there, as the others.
TEST(ItemsEnthalpie, HorsDomaineRienDuPointPrecedent)
{
  const Fichier f(diagramme + "{ Segregation= 1 } { DomaineLimite= 1 }\n");
  const std::string b = f.bloc("ISEnthalpieTemperature");
  const double HL = 100 + 4 * TLd;
  // H, W0, GS-, WF-, then the indicator; outputs T, gs, dT/dH, Wf.
  const std::vector<Vue> hors = scalaires({HL - 50, 5, 0, 0, 0});
  std::unique_ptr<ItemSolveur> seul = item(b), apres = item(b);
  const std::vector<double> attendu = valeurs(calcule(*seul, hors, sorties(4)));
  const std::vector<double> dedans = valeurs(calcule(*apres, scalaires({HL - 50, 5, 0, 0, 1}), sorties(4)));
  ASSERT_GT(dedans[3], 5);
  EXPECT_EQ(valeurs(calcule(*apres, hors, sorties(4))), attendu);
  EXPECT_EQ(attendu, (std::vector<double>{0, 0, 0, 0}));
}

TEST(ItemsEnthalpie, Scheil)
{
  const Fichier f(diagramme + "{ Microsegregation= Scheil }\n");
  const std::string b = f.bloc("ISEnthalpieTemperature");
  // Without the automaton the point has no previous temperature: the
  // eutectic plateau, T = TE, Wf = wE, dT/dH = 1/(10 cs).
  verifieTable({{b, scalaires({4 * TE + 30}), sorties(3), {TE, 0.7, 0.025}}}, 1e-9);
  // From the records the solvers fill, above TE: Newton on the liquid
  // fraction gives a point of Scheil's law.
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi->donneModele(), 2);
  nuv::EtatEnthalpie* E = loi->donneEntrees();
  nuv::ResultatEnthalpie* R = loi->donneSorties();
  for (double H : {4 * TLd + 60, 4 * TLd + 20, 4 * TSd + 50}) {
    E->H = H;
    E->Tmoins = TLd;
    E->g[0] = 1;
    loi->calculeMicrosegregation(E, R);
    const double gl = 1 - R->gs;
    ASSERT_GT(gl, 0) << H;
    EXPECT_NEAR(R->T, (H - gl * 100) / 4, 1e-9);
    EXPECT_NEAR(gl, std::pow((Tf - R->T) / (Tf - TLd), 1 / (kp - 1)), 1e-3) << H;
    EXPECT_NEAR(R->Wf, (R->T - Tf) / mL, 1e-9);
    EXPECT_DOUBLE_EQ(R->dTdH, 1.0 / 20);
  }
  // The tabulated law the solvers may ask for needs the path the diagram's
  // models do without.
  std::string texte = diagramme + "{ Microsegregation= Scheil }\n";
  texte.erase(texte.find("{ FractionSolide="), std::string("{ FractionSolide= { Alu= CourbeTabulee 2  585 1  645 0 } }\n").size());
  const Fichier sansChemin(texte);
  const auto convertit = [&] {
    dup2(2, 1);
    auto l = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(sansChemin.nom);
    const double fractions[1] = {0};
    double t = 0, g = 0, d = 0;
    l->calculeLevierTabule(1000, fractions, &t, &g, &d);
  };
  EXPECT_EXIT(convertit(), testing::ExitedWithCode(1), "la loi tabulee demande la courbe FractionSolide de la phase Alu");
  // Below TE the eutectic takes the rest.
  E->H = 4 * TE + 10;
  E->Tmoins = TE - 1;
  loi->calculeMicrosegregation(E, R);
  EXPECT_DOUBLE_EQ(R->T, TE);
  EXPECT_DOUBLE_EQ(R->Wf, wE);
  EXPECT_DOUBLE_EQ(R->dTdH, 1.0 / 40);
}

TEST(ItemsEnthalpie, TemperatureEnthalpieAvecSegregation)
{
  const Fichier f(diagramme + "{ Segregation= 1 }\n");
  const std::string b = f.bloc("ISTemperatureEnthalpie", "{ CalculWl= 1 }");
  verifieTable({
      // H = cs T + (1 - GS) L; the liquid composition on the liquidus when
      // there is solid, the mean one without, the eutectic at TE.
      {b, scalaires({900, 5, 0.5}), sorties(2), {3650, (900 - Tf) / mL}},
      {b, scalaires({900, 5, 0}), sorties(2), {3700, 5}},
      {b, scalaires({TE, 5, 0}), sorties(2), {4 * TE + 100, wE}},
  }, 1e-9);
}

// A solid phase on its own path (solid at 100 C, gone at 200 C) and the
// liquid, heat capacity 4 each, latent heat 100: the balance is the lever
// fixture's, H = 5T - TS in the mushy zone (model 10).
const std::string cheminTabule =
    "{ Microsegregation= Tabule }\n"
    "{ PhasesPrimaires= { NbPhasesPrimaires= 2 } { NomPhasesPrimaires= Sol Liq } { Type= Solide Liquide } }\n"
    "{ ConductiviteThermique= { Sol= CourbeTabulee 1  0 2 } { Liq= CourbeTabulee 1  0 2 } }\n"
    "{ ChaleurMassique= { Sol= CourbeTabulee 1  0 4 } { Liq= CourbeTabulee 1  0 4 } }\n"
    "{ MasseSpecifique= { Sol= CourbeTabulee 1  0 1 } { Liq= CourbeTabulee 1  0 1 } }\n"
    "{ FractionSolide= { Sol= CourbeTabulee 2  100 1  200 0 } }\n"
    "{ ChaleurLatente= { Liq= CourbeTabulee 1  0 100 } }\n";

TEST(ItemsEnthalpie, CheminsTabules)
{
  const std::string& texte = cheminTabule;
  const Fichier f(texte);
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi->donneModele(), 10);
  EXPECT_EQ(loi->donneIndicePhaseLiquide(), 1);
  nuv::EtatEnthalpie* E = loi->donneEntrees();
  nuv::ResultatEnthalpie* R = loi->donneSorties();
  E->H = HS + 250;
  E->Tmoins = TS + 48;
  E->Hmoins = HS + 240;
  E->dHdT = 8;
  E->g = {0, 1};
  E->gm = {1, 1};
  E->W0 = 3;
  loi->calculeMicrosegregation(E, R);
  EXPECT_NEAR(R->T, TS + 50, 1e-6);
  EXPECT_NEAR(R->gs, 0.5, 1e-6);
  EXPECT_NEAR(R->g[0], 0.5, 1e-6);
  EXPECT_NEAR(R->g[1], 0.5, 1e-6);
  EXPECT_NEAR(R->dTdH, 0.2, 1e-6);
  EXPECT_EQ(R->Wf, 3);
  // The same enthalpy as the previous step: dT/dH = 1/dHdT.
  E->Hmoins = E->H;
  loi->calculeMicrosegregation(E, R);
  EXPECT_DOUBLE_EQ(R->dTdH, 1.0 / 8);
  // A phase without an envelope keeps its previous fraction.
  E->gm = {0, 1};
  E->g = {0.2, 0.8};
  loi->calculeMicrosegregation(E, R);
  EXPECT_DOUBLE_EQ(R->g[0], 0.2);
  EXPECT_NEAR(R->T, (E->H - 0.8 * 100) / 4, 1e-6);

  std::string sansChemin = texte;
  sansChemin.erase(sansChemin.find("{ FractionSolide="), std::string("{ FractionSolide= { Sol= CourbeTabulee 2  100 1  200 0 } }\n").size());
  const Fichier g(sansChemin);
  verifieRefus({{g.bloc("ISEnthalpieTemperature"), scalaires({1000, 0}), sorties(3),
                 "Erreur \\[ISEnthalpieTemperature\\] : chemin de solidification tabule manquant pour la phase Sol"}});
}

TEST(ItemsEnthalpie, WangBeckermann)
{
  const Fichier f(diagramme + "{ Microsegregation= WB } { Lambda1= 1e-3 } { Lambda2= 1e-4 } { Dimension= 3 }\n"
                              "{ CoefficientDiffusionLiquide= 1e-9 } { CoefficientDiffusionSolide= 1e-12 }\n");
  const std::string b = f.bloc("ISEnthalpieTemperature");
  std::unique_ptr<ItemSolveur> it = item(b);
  auto* e = dynamic_cast<nuv::ISEnthalpieTemperature*>(it.get());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->donneModele(), 4);
  // Inputs: H, W0, GS-, WF-, T-, W0-, WS-, WL-, (unread), gm-, dt, Vl;
  // outputs T, gs, dT/dH, Wf, gsm, Wd, Ws, Wl.
  const auto point = [&](double H, double GSmoins, double Tmoins, double WSmoins) {
    return valeurs(calcule(*it, scalaires({H, 5, GSmoins, 5, Tmoins, 5, WSmoins, 5, 0, 1, 0.1, 0}), sorties(8)));
  };
  const double HL = 4 * TLd + 100;
  // Liquid: T = (H - L)/c; a zero slope against T- gives 1/c.
  const double Tliq = (HL + 40 - 100) / 4;
  const std::vector<double> liquide = point(HL + 40, 0, Tliq, 0);
  const std::vector<double> attendu = {Tliq, 0, 0.25, 5, 0, (Tliq - Tf) / mL, 0, 5};
  for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_NEAR(liquide[i], attendu[i], 1e-9) << i;
  // Solid at the previous step: T = H/c, the previous solid composition.
  const std::vector<double> solide = point(3600, 1, 900, 2);
  EXPECT_DOUBLE_EQ(solide[0], 900);
  EXPECT_DOUBLE_EQ(solide[1], 1);
  EXPECT_DOUBLE_EQ(solide[6], 2);
  EXPECT_NEAR(solide[5], std::min((900 - Tf) / mL, wE), 1e-12);
  // Onset with full envelopes: the lever rule's liquid fraction.
  const double H = HL - 60;
  const std::vector<double> debut = point(H, 0, TLd, 0);
  const double gl = 1 - debut[1];
  EXPECT_NEAR(debut[0], Tf + (TLd - Tf) / (kp + (1 - kp) * gl), 1e-6);
  EXPECT_NEAR(debut[0], (H - gl * 100) / 4, 1e-9);
  EXPECT_NEAR(debut[6], kp * debut[5], 1e-12);
  // Growth: the interdendritic fraction balances the solute.
  const std::vector<double> croissance = point(H - 40, 0.3, debut[0], 2);
  const double gs = croissance[1];
  EXPECT_GT(gs, 0);
  EXPECT_LT(gs, 1);
  EXPECT_NEAR(5 - gs * croissance[6] - (1 - gs) * croissance[5], 0, 1e-5);
  // (the outputs are those of the search's last trial, next to its result)
  EXPECT_NEAR(croissance[3], croissance[5], 1e-5);
  // dT/dH never below 1/(10 c).
  for (const auto& r : {liquide, solide, debut, croissance}) EXPECT_GE(r[2], 1.0 / 40 - 1e-15);

  // The diffusion length: at wne = 0 the small-Peclet form; else finite
  // and positive.
  const double f2 = 2, e3 = 0.25 / (1 - 0.25);
  EXPECT_NEAR(nuv::ISEnthalpieTemperature::longueurDiffusion(0, 0.5, 1, 1e-9),
              0.5 * e3 * (f2 + f2 * f2 * (std::log(f2) - 1)), 1e-12);
  const double Lld = nuv::ISEnthalpieTemperature::longueurDiffusion(1e-6, 0.5, 1, 1e-6);
  EXPECT_TRUE(std::isfinite(Lld));
  EXPECT_GT(Lld, 0);
}

// --- Conversions that cannot end well stop the job -------------------------------

namespace {

// Runs f in a death test whose matcher reads standard error, where the
// messages printed on standard output go too.
template <class F>
void surErreur(F f)
{
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

std::string remplaceDans(std::string texte, const std::string& a, const std::string& b)
{
  texte.replace(texte.find(a), a.size(), b);
  return texte;
}

}  // namespace

// The lever-rule search in the mushy zone on steep paths. A latent heat of
// 1e6 released in the last thousandth of a degree would keep one end of a
// plain regula falsi fixed, each step taking 4e-4 of the residual; there the
// enthalpy rises by 1e9 per degree, so neighbouring temperatures are 5e-5
// apart in H and no T meets the 1e-5 tolerance either: halving the kept
// end's residual closes the bracket onto the temperature, which is the
// answer. A latent heat of 1e14 over the whole range likewise.
TEST(ItemsEnthalpie, FaussePositionSurUnCheminRaide)
{
  const double fractions[1] = {0.0};
  double T = 0, gs = 0, dTdH = 0;
  {
    const Fichier f(remplaceDans(remplaceDans(alliage, "CourbeTabulee 2  100 1  200 0", "CourbeTabulee 3  100 1  199.999 1  200 0"),
                                 "CourbeTabulee 1  0 100", "CourbeTabulee 1  0 1e6"));
    std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
    ASSERT_TRUE(loi);
    loi->calculeLevierTabule(HS + 1e-6, fractions, &T, &gs, &dTdH);
    EXPECT_NEAR(T, TS, 1e-6);
    // H = 4 T + 1e6 (1 - gs), gs falling from 1 to 0 over [TL - 0.001, TL].
    for (const double h : {HS + 400 + 40, HS + 400 + 5e5, HL - 1}) {
      loi->calculeLevierTabule(h, fractions, &T, &gs, &dTdH);
      EXPECT_NEAR(4 * T + 1e6 * (1 - gs), h, 1e-3) << h;
      EXPECT_GE(T, TL - 0.001) << h;
      EXPECT_LE(T, TL) << h;
    }
  }
  const Fichier f(remplaceDans(alliage, "CourbeTabulee 1  0 100", "CourbeTabulee 1  0 1e14"));
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
  ASSERT_TRUE(loi);
  const double h = HS + 0.3e14;
  loi->calculeLevierTabule(h, fractions, &T, &gs, &dTdH);
  // gs = (TL - T) / 100, so H = 4 T + 1e14 (T - TS) / 100.
  EXPECT_NEAR(T, TS + 30, 1e-9);
  EXPECT_NEAR(gs, 0.7, 1e-10);
}

// Model 10 with no slope (H = Hmoins) and no dH/dT handed in: dT/dH is the
// inverse of the phases' heat capacity, 1/4, not infinite.
TEST(ItemsEnthalpie, CheminTabuleSansPente)
{
  const Fichier f(cheminTabule);
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
  ASSERT_TRUE(loi);
  nuv::EtatEnthalpie* E = loi->donneEntrees();
  nuv::ResultatEnthalpie* R = loi->donneSorties();
  E->H = E->Hmoins = HS + 250;
  E->Tmoins = TS + 48;
  E->dHdT = 0;
  E->g = {0, 1};
  E->gm = {1, 1};
  loi->calculeMicrosegregation(E, R);
  EXPECT_NEAR(R->T, TS + 50, 1e-6);
  EXPECT_DOUBLE_EQ(R->dTdH, 0.25);
}

// What the Newton thermal solver's lever-rule conversion cannot take is
// refused when that solver builds the item from its file, before any point:
// three primary phases, and a file without the solidification path of phase
// 0 (a diagram's model reads without it).
TEST(ItemsEnthalpie, ConversionDesSolveursRefusee)
{
  const std::string trois =
      "{ PhasesPrimaires= { NbPhasesPrimaires= 3 } { NomPhasesPrimaires= A B C } { Type= Liquide } }\n"
      "{ ChaleurMassique= { A= CourbeTabulee 1  0 4 } { B= CourbeTabulee 1  0 4 } { C= CourbeTabulee 1  0 4 } }\n"
      "{ FractionSolide= { A= CourbeTabulee 2  100 1  200 0 } }\n"
      "{ ChaleurLatente= { A= CourbeTabulee 1  0 100 } }\n";
  const std::string sansChemin =
      remplaceDans(diagramme, "{ FractionSolide= { Alu= CourbeTabulee 2  585 1  645 0 } }\n", "") + "{ Segregation= 1 }\n";
  struct Cas {
    std::string texte;
    const char* message;
  };
  const Cas cas[] = {
      {trois, "Erreur : ISEnthalpieTemperature : le fichier .* a 3 phases primaires : la conversion des solveurs "
              "thermiques n'en prend que une ou deux"},
      {sansChemin, "Erreur : ISEnthalpieTemperature : la loi tabulee demande la courbe FractionSolide de la phase Alu"},
  };
  for (const Cas& c : cas) {
    const Fichier f(c.texte);
    // The factory the increment solver also uses builds it (that solver
    // converts every model); the Newton solver's check refuses it.
    std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi =
        nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(f.nom);
    ASSERT_TRUE(loi);
    const auto* item = dynamic_cast<const nuv::ISEnthalpieTemperature*>(loi.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EXIT(surErreur([&] { item->verifieConversionSolveurs(); }), testing::ExitedWithCode(1), c.message);
  }
}

// With the CAFE coupling and no enthalpy curves, every primary phase needs
// a one-point heat capacity.
TEST(ItemsEnthalpie, CouplageCAFECpConstants)
{
  const std::string cafe = diagramme + "{ CouplageCAFE= 1 }\n";
  const Fichier variable(remplaceDans(cafe, "{ Alu= CourbeTabulee 1  0 4 }", "{ Alu= CourbeTabulee 2  0 4  400 6 }"));
  EXPECT_EXIT(surErreur([&] { nuv::ISEnthalpieTemperature item(variable.nom); }), testing::ExitedWithCode(1),
              "Erreur: ISEnthalpieTemperature doit avoir des Cp constants par phase, ou une tabulation H\\(T\\)");
  const Fichier constant(cafe);
  nuv::ISEnthalpieTemperature item(constant.nom);
  EXPECT_EQ(item.donneModele(), 1);
}

// With temperature-dependent diffusion, a growth point gives the same
// results whatever point the item computed before it: a process meets its
// nodes in an order of its own, so anything carried from one point to the
// next would make the fields depend on the partition.
TEST(ItemsEnthalpie, WangBeckermannSansMemoireDesPointsPrecedents)
{
  const Fichier f(diagramme + "{ Microsegregation= WB } { Lambda1= 1e-3 } { Lambda2= 1e-4 } { Dimension= 3 }\n"
                              "{ Diffusion_Dl0= 1e-5 } { Diffusion_Ql= 5e4 } { Diffusion_Ds0= 1e-4 } "
                              "{ Diffusion_Qs= 1.2e5 }\n");
  const std::string b = f.bloc("ISEnthalpieTemperature");
  const double H = 4 * TLd + 100 - 100;
  // H, GS-, T-, WS-; the other inputs as in the test above.
  const auto point = [](ItemSolveur& it, const std::vector<double>& p) {
    return valeurs(calcule(it, scalaires({p[0], 5, p[1], 5, p[2], 5, p[3], 5, 0, 1, 0.1, 0}), sorties(8)));
  };
  const std::vector<double> cible = {H, 0.3, 880, 2};
  std::unique_ptr<ItemSolveur> seul = item(b);
  const std::vector<double> attendu = point(*seul, cible);
  ASSERT_GT(attendu[1], 0);
  ASSERT_LT(attendu[1], 1);
  // Growth points further on, and back (colder and hotter previous steps).
  for (const std::vector<double>& avant : {std::vector<double>{H - 260, 0.6, 700, 1},
                                           std::vector<double>{H + 20, 0.1, 905, 3}}) {
    SCOPED_TRACE(avant[2]);
    std::unique_ptr<ItemSolveur> it = item(b);
    const std::vector<double> r0 = point(*it, avant);
    ASSERT_GT(r0[1], 0);
    ASSERT_LT(r0[1], 1);
    const std::vector<double> r = point(*it, cible);
    for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_EQ(r[i], attendu[i]) << i;
  }
}
