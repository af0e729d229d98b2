// Plane border conditions at every process count. The elements are spread in
// slices or round robin, so that the corners and edges where planes meet are
// nodes shared by several processes. A boundary node's expected condition
// depends only on which sides of the box it lies on, so the answer is the
// same at 1, 2, 3 and 4 processes.
#include "ModelesCLEssai.h"

#include "conditions/CLDefault.h"
#include "conditions/CLDirichlet.h"
#include "conditions/ModeleCLSurBorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// The sides of a box [0, taille] touched by a point: "x0", "x1", "y0"...
std::set<std::string> cotes(const std::vector<double>& x, const std::vector<int>& taille)
{
  std::set<std::string> s;
  const char* axes = "xyz";
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0) s.insert(std::string(1, axes[i]) + "0");
    if (x[i] == taille[i]) s.insert(std::string(1, axes[i]) + "1");
  }
  return s;
}

// A case: the "Data" block of the model, the condition expected on each set
// of sides (by the text of the set, sides sorted and joined by blanks; a set
// absent from the table expects the default condition) and the default.
struct Cas {
  std::string nom;
  std::string data;
  std::map<std::string, Lu> parCotes;
  Lu defaut;
};

std::string cle(const std::set<std::string>& s)
{
  std::string t;
  for (const std::string& c : s) t += (t.empty() ? "" : " ") + c;
  return t;
}

struct Boite {
  std::string nom;
  MaillageGenere global;
  std::vector<int> taille;
};

std::vector<Boite> maillages()
{
  return {{"rectangle", generateur::rectangleTriangles(5, 4, false), {5, 4}},
          {"cube", generateur::boiteTetraedres(2, 2, 2, false), {2, 2, 2}}};
}

// 2D: plane 1 is y = 0 (components 0 and 1, values 0 and 5), plane 2 is
// x = 0 (component 0, value -1); x = 5 and y = 4 lie on no plane and take the
// default (component 1, value 7).
std::vector<Cas> cas2D()
{
  const std::string plans = "{ Plan0= 0 0 0 1 1 1 0 5 } { Plan1= 0 0 1 0 1 0 -1 0 } { Defaut= 0 1 0 7 }";
  const Lu defaut{"CLDirichlet", {0, 1}, {0, 7}};
  const Lu plan1{"CLDirichlet", {1, 1}, {0, 5}}, plan2{"CLDirichlet", {1, 0}, {-1, 0}};
  return {
      // Equal priorities: the corner unites the components, the smaller
      // value wins; a corner with a face on no plane takes the default.
      {"priorites egales", "{ Data= { Plan= { Nombres= 2 2 } " + plans + " } }",
       {{"y0", plan1}, {"x0", plan2}, {"x0 y0", {"CLDirichlet", {1, 1}, {-1, 5}}}},
       defaut},
      // Plane 2 above everything: it alone at its corners.
      {"plan 2 prioritaire", "{ Data= { Dimension= 2 } { Plan= { Nombres= 2 2 } { Priorite= 1 3 } " + plans + " } }",
       {{"y0", plan1}, {"x0", plan2}, {"x0 y0", plan2}, {"x0 y1", plan2}},
       defaut},
      // Plane 2 moved by 0.00005: within the default precision 0.0001 ...
      {"precision large",
       "{ Data= { Plan= { Nombres= 2 2 } { Plan0= 0 0 0 1 1 1 0 5 } { Plan1= 0.00005 0 1 0 1 0 -1 0 } "
       "{ Defaut= 0 1 0 7 } } }",
       {{"y0", plan1}, {"x0", plan2}, {"x0 y0", {"CLDirichlet", {1, 1}, {-1, 5}}}},
       defaut},
      // ... but not within a precision of exactly that distance, nor with a
      // normal ten times longer: the left side is on no plane.
      {"precision stricte",
       "{ Data= { Plan= { Precision= 0.00005 } { Nombres= 2 2 } { Plan0= 0 0 0 1 1 1 0 5 } "
       "{ Plan1= 0.00005 0 1 0 1 0 -1 0 } { Defaut= 0 1 0 7 } } }",
       {{"y0", plan1}},
       defaut},
      {"normale longue",
       "{ Data= { Plan= { Nombres= 2 2 } { Plan0= 0 0 0 1 1 1 0 5 } { Plan1= 0.00005 0 10 0 1 0 -1 0 } "
       "{ Defaut= 0 1 0 7 } } }",
       {{"y0", plan1}},
       defaut},
      // No plane: the whole boundary takes the default.
      {"sans plan", "{ Data= { Plan= { Nombres= 0 2 } { Defaut= 0 1 0 7 } } }", {}, defaut},
      // Flags other than 1 take no part in the union.
      {"drapeau 2", "{ Data= { Plan= { Nombres= 2 2 } { Plan0= 0 0 0 1 2 1 9 5 } { Plan1= 0 0 1 0 1 0 -1 0 } } }",
       {{"y0", {"CLDirichlet", {2, 1}, {9, 5}}},
        {"x0", plan2},
        {"x0 y0", {"CLDirichlet", {2, 1}, {9, 5}}}},
       {"CLDirichlet", {0, 0}, {0, 0}}},
  };
}

// 3D: plane 1 z = 0 (all three components, 0), plane 2 x = 0 (component 0,
// -2); the four other sides take the default (component 2, value 3).
std::vector<Cas> cas3D()
{
  const Lu plan1{"CLDirichlet", {1, 1, 1}, {0, 0, 0}}, plan2{"CLDirichlet", {1, 0, 0}, {-2, 0, 0}};
  return {{"cube", "{ Data= { Dimension= 3 } { Plan= { Nombres= 2 3 } { Plan0= 0 0 0 0 0 1 1 1 1 0 0 0 } "
                   "{ Plan1= 0 0 0 1 0 0 1 0 0 -2 0 0 } { Defaut= 0 0 1 0 0 3 } } }",
           {{"z0", plan1}, {"x0", plan2}, {"x0 z0", {"CLDirichlet", {1, 1, 1}, {-2, 0, 0}}}},
           {"CLDirichlet", {0, 0, 1}, {0, 0, 3}}}};
}

// The model's block; `entite`, when given, goes into the "Data" block
// (made for it when `data` has none).
std::string blocBorder(const std::string& entite, std::string data)
{
  if (!entite.empty()) {
    const std::string debut = "{ Data= ";
    if (data.rfind(debut, 0) == 0)
      data.insert(debut.size(), "{ Entite= " + entite + " } ");
    else
      data += " { Data= { Entite= " + entite + " } }";
  }
  return "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } } " + data + " }\n";
}

}  // namespace

TEST(BorderPlan, SurLePlanStrictementDansLaPrecision)
{
  struct CasPlan {
    const char* texte;  // point, normal, 1 flag, 1 value
    std::vector<double> x;
    double precision;
    bool attendu;
  };
  const CasPlan cas[] = {
      {"0.00005 0 1 0 1 0", {0, 0}, 0.0001, true},
      {"0.0001 0 1 0 1 0", {0, 0}, 0.0001, false},   // at exactly the precision
      {"-0.0001 0 1 0 1 0", {0, 0}, 0.0001, false},  // on either side
      {"0.00005 0 10 0 1 0", {0, 0}, 0.0001, false}, // a longer normal is stricter
      {"0.000005 0 10 0 1 0", {0, 0}, 0.0001, true},
      {"3 -1 0 2 1 0", {-7, -1}, 1e-12, true},       // the whole plane, far from the point
      {"0 0 1 1 1 0", {1, -1}, 1e-12, true},
      {"0 0 1 1 1 0", {1, -0.99}, 0.01, false},
  };
  for (const CasPlan& c : cas) {
    BorderPlan p;
    p.dimensionne(2, 1);
    std::istringstream flux(c.texte);
    p.lire(flux);
    EXPECT_EQ(p.estSurPlan(c.precision, c.x.data()), c.attendu) << c.texte;
  }
  // Three coordinates, flags and values read back.
  BorderPlan p;
  p.dimensionne(3, 2);
  std::istringstream flux("1 2 3 0 0 2 1 0 -1 4");
  p.lire(flux);
  EXPECT_DOUBLE_EQ(p.distance(std::vector<double>{5, 5, 1}.data()), 4.0);
  int drapeaux[2];
  double valeurs[2];
  p.donneCL(drapeaux, valeurs);
  EXPECT_EQ(drapeaux[0], 1);
  EXPECT_EQ(drapeaux[1], 0);
  EXPECT_EQ(valeurs[0], -1.0);
  EXPECT_EQ(valeurs[1], 4.0);
  EXPECT_EQ(p.donneDimension(), 3);
  EXPECT_EQ(p.donneNbComposantes(), 2);
}

// Node-wise: every own node of a boundary face gets the merged condition of
// its sides, interior nodes stay free; after synchronisation the ghosts hold
// their owners' conditions.
TEST(ModeleCLSurBorder, ConditionsDesNoeuds)
{
  for (const Boite& maillage : maillages())
    for (const bool enTourniquet : {false, true}) {
      DossierPartage dossier;
      const int nbLignes = maillage.global.nbLignes();
      const std::string texteMaillage =
          blocMaillage(dossier, maillage.global,
                       enTourniquet ? tourniquet(nbLignes, nbProcsEssai()) : tranches(nbLignes, nbProcsEssai()));
      for (const Cas& c : maillage.global.dimension == 2 ? cas2D() : cas3D()) {
        const std::string quoi = maillage.nom + (enTourniquet ? " en tourniquet, " : " en tranches, ") + c.nom;
        lanceCas(dossier, texteMaillage + blocBorder("", c.data), [&] {
          ModeleConditionsLimites* cl = modeleCL("CL");
          ASSERT_NE(cl, nullptr);
          testing::internal::CaptureStdout();
          cl->ResoudreSiActif();
          const std::string sortie = testing::internal::GetCapturedStdout();
          if (rangEssai() == 0) {
            EXPECT_NE(sortie.find("Construction des Conditions Limites Plan ... effectuee.\n"), std::string::npos)
                << sortie;
          } else {
            EXPECT_EQ(sortie.find("Construction"), std::string::npos);
          }
          const MaillageT& m = maillageDe(cl);
          ChampCL_Par* champ = cl->donneChampCL();
          ASSERT_EQ(champ->getNbTotal(), 1 + m.donneNbNoeuds() + m.nbNoeudsRecouvrement());
          champ->synchronise();
          int bord = 0;
          for (int k = 1; k < champ->getNbTotal(); ++k) {
            const std::set<std::string> s = cotes(coordonnees(m, k), maillage.taille);
            const Lu l = lis(*champ->adresseCL(k));
            if (s.empty()) {
              EXPECT_EQ(l.type, "CLDefault") << quoi << ", noeud " << k;
              continue;
            }
            const auto trouve = c.parCotes.find(cle(s));
            EXPECT_EQ(l, trouve == c.parCotes.end() ? c.defaut : trouve->second) << quoi << ", cotes " << cle(s);
            if (k <= m.donneNbNoeuds()) ++bord;
          }
          // Every boundary node was met once over the processes.
          EXPECT_EQ(somme(bord), maillage.global.dimension == 2 ? 18 : 26) << quoi;
        });
      }
    }
}

// Element-wise: every appended boundary face takes the condition of its
// plane, or the default; volume elements stay free.
TEST(ModeleCLSurBorder, ConditionsDesFaces)
{
  for (const Boite& maillage : maillages()) {
    DossierPartage dossier;
    const std::string texteMaillage =
        blocMaillage(dossier, maillage.global, tourniquet(maillage.global.nbLignes(), nbProcsEssai()));
    for (const std::string entite : {"ELEMENTS", "1"})
      for (const Cas& c : maillage.global.dimension == 2 ? cas2D() : cas3D()) {
        const std::string quoi = maillage.nom + ", " + entite + ", " + c.nom;
        lanceCas(dossier, texteMaillage + blocBorder(entite, c.data), [&] {
          ModeleConditionsLimites* cl = modeleCL("CL");
          ASSERT_NE(cl, nullptr);
          testing::internal::CaptureStdout();
          cl->ResoudreSiActif();
          const std::string sortie = testing::internal::GetCapturedStdout();
          if (rangEssai() == 0) {
            EXPECT_NE(sortie.find("Construction des Conditions Limites Plan sur les Faces ... effectuee.\n"),
                      std::string::npos);
          }
          const MaillageT& m = maillageDe(cl);
          ChampCL_Par* champ = cl->donneChampCL();
          EXPECT_EQ(champ->getSupport(), 1);
          const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
          std::vector<double> centre(static_cast<std::size_t>(m.donneDimension()));
          for (int e = 0; e < champ->getNbTotal(); ++e) {
            const Lu l = lis(*champ->adresseCL(e));
            if (e < L || e >= E) {
              EXPECT_EQ(l.type, "CLDefault") << quoi << ", element " << e;
              continue;
            }
            // A face lies on one side: the one its centre touches.
            m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
            const std::set<std::string> s = cotes(centre, maillage.taille);
            ASSERT_EQ(s.size(), 1u) << quoi;
            const auto trouve = c.parCotes.find(cle(s));
            Lu attendu = trouve == c.parCotes.end() ? c.defaut : trouve->second;
            attendu.type = "CLVecteurDirichlet";
            EXPECT_EQ(l, attendu) << quoi << ", face sur " << cle(s);
          }
          EXPECT_EQ(somme(E - L), maillage.global.dimension == 2 ? 18 : 48) << quoi;
        });
      }
  }
}

// No "Data" or no "Plan": nothing imposed, nothing said; a second run gives a
// fresh field again.
TEST(ModeleCLSurBorder, SansDataNiPlan)
{
  DossierPartage dossier;
  const MaillageGenere g = maillages()[0].global;
  const std::string texteMaillage = blocMaillage(dossier, g, tranches(g.nbLignes(), nbProcsEssai()));
  for (const std::string data : {"", "{ Data= { Dimension= 3 } }"})
    lanceCas(dossier, texteMaillage + blocBorder("", data), [&] {
      ModeleConditionsLimites* cl = modeleCL("CL");
      ASSERT_NE(cl, nullptr);
      for (int passe = 0; passe < 2; ++passe) {
        testing::internal::CaptureStdout();
        cl->ResoudreSiActif();
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sortie.find("Construction"), std::string::npos) << data;
        ChampCL_Par* champ = cl->donneChampCL();
        for (int k = 0; k < champ->getNbTotal(); ++k) {
          EXPECT_EQ(lis(*champ->adresseCL(k)).type, "CLDefault") << data << " " << k;
          // Marks a condition that the next run must not keep.
          if (passe == 0 && k == 1) {
            delete *champ->adresseCL(k);
            *champ->adresseCL(k) = new CLDirichlet(1, std::vector<int>{1}.data(), std::vector<double>{2}.data(),
                                                   nullptr, false);
          }
        }
      }
    });
}

// A run after a run: whatever changed in between (nothing, the ghosts' copies
// of their owners' conditions, an entry rewritten or freed by someone else, a
// node moved off its plane or along it on one process only), the field holds
// exactly what a new field given the same planes on the mesh as it now
// stands holds, ghosts included, and the master says what the first run said.
TEST(ModeleCLSurBorder, DeuxiemeExecutionCommeUnChampNeuf)
{
  struct Changement {
    std::string nom;
    std::function<void(ChampCL_Par&, MaillageT&)> fait;
  };
  // The first entry of the own part whose condition is not free, or -1.
  const auto premiereImposee = [](ChampCL_Par& champ) {
    for (int i = 0; i < champ.getIndiceFin(); ++i)
      if (std::string(champ.donneCL(i)->getType()) != "CLDefault") return i;
    return -1;
  };
  // On one process only (the last that owns one): its first own node on
  // the side x = 0 and off y = 0 moves by dx; its ghost copies elsewhere
  // keep their old coordinates.
  const auto deplace = [](double dx) {
    return [dx](ChampCL_Par&, MaillageT& m) {
      int k = 1;
      for (; k <= m.donneNbNoeuds(); ++k) {
        const double* x = m.donneCoordonneesNoeud(k);
        if (x[0] == 0.0 && x[1] != 0.0) break;
      }
      int qui = k <= m.donneNbNoeuds() ? rangEssai() : -1;
      MPI_Allreduce(MPI_IN_PLACE, &qui, 1, MPI_INT, MPI_MAX, communicateur());
      ASSERT_GE(qui, 0);
      if (qui == rangEssai()) m.donneCoordonneesNoeud(k)[0] += dx;
    };
  };
  const std::vector<Changement> changements = {
      {"rien", [](ChampCL_Par&, MaillageT&) {}},
      {"fantomes synchronises", [](ChampCL_Par& champ, MaillageT&) { champ.synchronise(); }},
      {"valeur ecrasee",
       [&](ChampCL_Par& champ, MaillageT&) {
         const int i = premiereImposee(champ);
         if (i < 0) return;
         ConditionLimite* c = champ.donneCL(i)->Copie();
         // Every component imposed at 42: a value no plane gives.
         for (int k = 0; k < c->nbComp(); ++k) {
           if (int* drapeau = c->set_est_cl(k)) *drapeau = 1;
           if (double* v = c->set_valeurs()) v[k] = 42.0;
         }
         delete *champ.adresseCL(i);
         *champ.adresseCL(i) = c;
       }},
      {"condition liberee",
       [&](ChampCL_Par& champ, MaillageT&) {
         const int i = premiereImposee(champ);
         if (i < 0) return;
         delete *champ.adresseCL(i);
         *champ.adresseCL(i) = new CLDefault();
       }},
      {"noeud hors du plan", deplace(0.5)},
  };
  const std::string data = cas2D()[0].data;
  for (const Boite& maillage : maillages())
    for (const std::string entite : {"", "ELEMENTS"})
      for (const Changement& changement : changements) {
        const std::string quoi = maillage.nom + " " + (entite.empty() ? "NOEUDS" : entite) + ", " + changement.nom;
        DossierPartage dossier;
        const std::string texteMaillage =
            blocMaillage(dossier, maillage.global, tourniquet(maillage.global.nbLignes(), nbProcsEssai()));
        // The planes of the 2D case hold in 3D too (z left free).
        std::string planes = data;
        if (maillage.global.dimension == 3)
          planes = "{ Data= { Dimension= 3 } { Plan= { Nombres= 2 2 } { Plan0= 0 0 0 0 1 0 1 1 0 5 } "
                   "{ Plan1= 0 0 0 1 0 0 1 0 -1 0 } { Defaut= 0 1 0 7 } } }";
        const std::string fichierPlans = (dossier.chemin / "plans.kwd").string();
        if (rangEssai() == 0) std::ofstream(fichierPlans) << planes << "\n";
        lanceCas(dossier, texteMaillage + blocBorder(entite, planes), [&] {
          ModeleConditionsLimites* cl = modeleCL("CL");
          ASSERT_NE(cl, nullptr);
          Partitionnement* p = cl->donnePartitionnement();
          MaillageT& m = *p->donneMaillage();
          std::string sorties[2];
          for (int passe = 0; passe < 2; ++passe) {
            if (passe == 1) changement.fait(*cl->donneChampCL(), m);
            testing::internal::CaptureStdout();
            cl->ResoudreSiActif();
            sorties[passe] = testing::internal::GetCapturedStdout();
          }
          EXPECT_EQ(sorties[1], sorties[0]) << quoi;
          // The oracle: a new field and the planes applied once.
          ManagerDeFichier donnees(fichierPlans);
          std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Data"));
          ChampCL_Par neuf(p, entite.empty() ? 0 : 1);
          Border border(bloc.get(), "CL");
          testing::internal::CaptureStdout();
          if (entite.empty())
            border.appliqueSurNoeuds(p, &neuf);
          else
            border.appliqueSurFaces(p, &neuf);
          testing::internal::GetCapturedStdout();
          const ChampCL_Par& champ = *cl->donneChampCL();
          ASSERT_EQ(champ.getNbTotal(), neuf.getNbTotal()) << quoi;
          EXPECT_EQ(champ.getIndiceDebut(), neuf.getIndiceDebut()) << quoi;
          EXPECT_EQ(champ.getIndiceFin(), neuf.getIndiceFin()) << quoi;
          int differentes = 0;
          for (int i = 0; i < champ.getNbTotal(); ++i) {
            const Lu a = lis(const_cast<ConditionLimite*>(champ.donneCL(i)));
            const Lu b = lis(const_cast<ConditionLimite*>(neuf.donneCL(i)));
            if (a == b) continue;
            if (++differentes <= 3)
              ADD_FAILURE() << quoi << ", processus " << rangEssai() << ", entree " << i << " : " << a << " au lieu de "
                            << b;
          }
          EXPECT_EQ(differentes, 0) << quoi << ", processus " << rangEssai();
        });
      }
}
