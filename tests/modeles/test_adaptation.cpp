// The mesh model's run at every process count: the switch fields (their
// integer part, the same decision on every process), the boundary tolerance
// taken from a field once, the order of the scripted adaptation pass at one
// process and at several (a stand-in mesh model records the operations), the
// interactive loop fed by the master's answers, the node moves, the
// heterogeneous weights, and the fictitious and damaged elements steps.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/PorteurEssai.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Exemplaire.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// What the run asked for, in order, on this process.
std::vector<std::string>& journal()
{
  static std::vector<std::string> j;
  return j;
}

// A mesh model whose remeshings and repartitionings are recorded: a script
// file by its content (read from where the stream stands), another stream by
// the operation's name alone. With `reel`, the operation then runs.
class EssaiMaillageJournal : public ModeleMaillage {
public:
  static constexpr const char* nomType = "EssaiMaillageJournal";
  explicit EssaiMaillageJournal(Exemplaire e) : ModeleMaillage(e, nomType) {}
  explicit EssaiMaillageJournal(ManagerDeFichier* b) : ModeleMaillage(b) {}
  EssaiMaillageJournal() = default;
  const char* getType() const override { return nomType; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiMaillageJournal(b); }
  Modele* Clone() const override { return new EssaiMaillageJournal(); }

  void remaille(double* temps, std::istream& s) override
  {
    note("remaille", s);
    if (reel) ModeleMaillage::remaille(temps, s);
  }
  void remailleEtPermute(double* temps, std::istream& s) override
  {
    note("permute", s);
    if (reel) ModeleMaillage::remailleEtPermute(temps, s);
  }
  void repartitionne(std::istream& s) override
  {
    note("repartitionne", s);
    if (reel) ModeleMaillage::repartitionne(s);
  }
  static bool reel;

private:
  static void note(const std::string& operation, std::istream& s)
  {
    auto* fichier = dynamic_cast<std::ifstream*>(&s);
    if (!fichier) {
      journal().push_back(operation);
      return;
    }
    if (!fichier->is_open()) {
      journal().push_back(operation + " (ferme)");
      return;
    }
    std::string contenu{std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>()};
    while (!contenu.empty() && contenu.back() == '\n') contenu.pop_back();
    journal().push_back(operation + " " + contenu);
  }
};
bool EssaiMaillageJournal::reel = false;

// The model run between two remeshings: records its name.
class EssaiEtape : public ModeleDeChamps {
public:
  explicit EssaiEtape(Exemplaire e) : ModeleDeChamps(e, "EssaiEtape") {}
  explicit EssaiEtape(ManagerDeFichier* b) : ModeleDeChamps(b) {}
  EssaiEtape() = default;
  const char* getType() const override { return "EssaiEtape"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiEtape(b); }
  Modele* Clone() const override { return new EssaiEtape(); }
  void Resoudre() override { journal().push_back("modele " + nom); }
};

void enregistreEssais()
{
  static const bool fait = (new EssaiMaillageJournal(exemplaire), new EssaiEtape(exemplaire), true);
  (void)fait;
  enregistreEssaiPorteur();
}

std::string capture(const std::function<void()>& f)
{
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The rectangle's mesh model of type `type`, its parameter fields
// `parametres` (names), its settings `data` (blocks of its "Data"), and the
// owner "Porteur" of the fields `champs`; the model "Entre" runs between two
// remeshings when `data` names it.
std::string donneesAdaptation(const DossierPartage& dossier, const std::string& type, const std::string& parametres,
                              const std::string& data, const std::string& champs)
{
  std::string texte = blocMaillage(dossier);
  texte.replace(texte.find("Type= ModeleMaillage"), 20, "Type= " + type);
  std::string dependance;
  for (std::istringstream noms(parametres); noms;) {
    std::string n;
    if (noms >> n) dependance += "{ Champ= " + n + " } ";
  }
  texte.replace(texte.find("{ Data= "), 8,
                "{ Dependance= { Maillage= Maillage } " + dependance + "}\n  { Data= " + data +
                    "\n          ");
  return texte + "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs +
         " } }\n{ Entre= { Type= EssaiEtape } { Dependance= { Maillage= Maillage } } }\n";
}

std::string champConstant(const std::string& nom, double valeur)
{
  std::ostringstream texte;
  texte << "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " << nom << " } { Data= ValeurItem 1 " << valeur << " } } ";
  return texte.str();
}

// Script files of one line each in the test's folder, written by the master.
std::string ecritScript(const DossierPartage& dossier, const std::string& nom, const std::string& contenu)
{
  const std::string chemin = (dossier.chemin / nom).string();
  if (rangEssai() == 0) std::ofstream(chemin) << contenu;
  MPI_Barrier(communicateur());
  return chemin;
}

} // namespace

// The fifty classes by hand: between 1 and 50 the class width is 1, class 1
// (up to 2) weighs 1000 and class 49 (up to 50) 49.5 / 1.5 x 1000; values
// not above 0 fall in class 0 (weight 1), values above the last limit in
// class 49. Bounds 1 and 1 (no positive value anywhere) put every positive
// value in class 1.
TEST(Adaptation, ClassesDePoids)
{
  struct Cas {
    double lo, hi, v;
    int poids;
  };
  const Cas cas[] = {
      {1, 50, 1, 1000},  {1, 50, 2, 1000},    {1, 50, 3, 1666},  {1, 50, 30, 19666}, {1, 50, 50, 33000},
      {1, 50, 0, 1},     {1, 50, -4, 1},      {1, 50, 80, 33000}, {1, 1, 1, 1000},    {1, 1, 0.5, 1000},
      {1, 1, 0, 1},      {1, 1, -1, 1},       {1, 1, 7, 1000},   {2, 2, 2, 1000},
  };
  for (const Cas& c : cas) {
    const ModeleMaillage::ClassesPoids classes = ModeleMaillage::classesPoids(c.lo, c.hi);
    EXPECT_EQ(ModeleMaillage::poidsDeClasse(classes, c.v), c.poids) << "bounds " << c.lo << ", " << c.hi << ", value " << c.v;
  }
  // The weights never decrease with the value.
  const ModeleMaillage::ClassesPoids classes = ModeleMaillage::classesPoids(0.001, 1e4);
  for (int c = 1; c < 50; ++c) EXPECT_LE(classes.valeurs[c - 1], classes.valeurs[c]) << "class " << c;
  EXPECT_EQ(classes.valeurs[1], 1000);
}

// The weights of the migration from the weight fields. Node values 1 + (its
// grid position) on every process, element values 0 except 50 on the two
// triangles of the top right square, which only the last process holds:
// the bounds 1 and 50 come from different processes. Without any positive
// value, every weight is 1. Node weight entry 0 is 0.
TEST(Adaptation, PoidsHeterogenes)
{
  enregistreEssais();
  Bavard silence;
  struct Cas {
    const char* nom;
    std::function<double(const double*)> noeud;
    std::function<double(double, double)> element;
    std::function<int(double)> attendu;
  };
  auto parValeur = [](double v) {
    const int tableau[] = {0, 1000, 1000, 1666};
    if (v <= 0) return 1;
    if (v <= 3) return tableau[static_cast<int>(v)];
    if (v == 30) return 19666;
    if (v == 50) return 33000;
    return -1; // not checked
  };
  const Cas cas[] = {
      {"values 1 to 50", [](const double* x) { return 1.0 + x[0] + 6 * x[1]; },
       [](double x, double y) { return x > 4 && y > 3 ? 50.0 : 0.0; }, parValeur},
      {"no positive value", [](const double* x) { return -(x[0] + 6 * x[1]); }, [](double, double) { return 0.0; },
       [](double) { return 1; }},
  };
  for (const Cas& c : cas) {
    DossierPartage dossier;
    const std::string data = "{ Partitionnement= { Heterogene= { PoidsN= WN } { PoidsE= WE } } }";
    const std::string champs = "{ Champ= { Type= P1_Scalaire_Par } { Nom= WN } } "
                               "{ Champ= { Type= P0_Scalaire_Par } { Nom= WE } }";
    lanceCas(dossier, donneesAdaptation(dossier, "ModeleMaillage", "WN WE", data, champs), [&] {
      ModeleMaillage& mod = modeleMaillageEssai();
      MaillageT& m = maillageEssai();
      Champ_Par* wn = champ("WN");
      Champ_Par* we = champ("WE");
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) wn->donneValeurs(k)[0] = c.noeud(m.donneCoordonneesNoeud(k));
      for (int e = 0; e < m.nbElementsLocaux(); ++e)
        we->donneValeurs(e)[0] = c.element(essai::centreEssai(m, e, 0), essai::centreEssai(m, e, 1));
      mod.calculePoidsHeterogenes();
      EXPECT_EQ(m.donnePoidN()[0], 0) << c.nom;
      int verifies = 0;
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
        const int attendu = c.attendu(wn->getValeur(k, 0));
        if (attendu < 0) continue;
        ++verifies;
        EXPECT_EQ(m.donnePoidN()[k], attendu) << c.nom << ": node " << k << " value " << wn->getValeur(k, 0)
                                              << " on " << rangEssai();
      }
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        ++verifies;
        EXPECT_EQ(m.donnePoidE()[e], c.attendu(we->getValeur(e, 0)))
            << c.nom << ": element " << e << " value " << we->getValeur(e, 0) << " on " << rangEssai();
      }
      EXPECT_GT(somme(verifies), 40) << c.nom;
    });
  }
}

// A switch field's integer part turns its operation on or off at each run:
// 0.9 and -0.5 off, 1.7 on; a value read again later changes it again. A
// field that differs between processes gives every process the first
// process's decision, so that none waits in an operation the others skip.
TEST(Adaptation, InterrupteurParPartieEntiere)
{
  enregistreEssais();
  Bavard silence;
  EssaiMaillageJournal::reel = false;
  DossierPartage dossier;
  const std::string r = ecritScript(dossier, "r.txt", "R\n");
  const std::string data = "{ HAdaptation= { Effectue= Faire } } { Partitionnement= { Scripts= { Remaillage= " + r +
                           " } } }";
  const std::string champs = champConstant("Faire", 0.9) + "{ Champ= { Type= P0_Scalaire_Par } { Nom= FaireLocal } }";
  lanceCas(dossier, donneesAdaptation(dossier, "EssaiMaillageJournal", "Faire FaireLocal", data, champs), [&] {
    ModeleMaillage& mod = modeleMaillageEssai();
    struct Cas {
      double valeur;
      bool passe;
    };
    const Cas cas[] = {{0.9, false}, {1.7, true}, {-0.5, false}, {1.0, true}, {0.0, false}};
    // Several processes remesh twice, the interfaces shifted in between.
    const std::vector<std::string> passe(nbProcsEssai() == 1 ? 1 : 2, "remaille R");
    for (const Cas& c : cas) {
      champ("Faire")->donneValeurs(0)[0] = c.valeur;
      journal().clear();
      capture([&] { mod.Resoudre(); });
      EXPECT_EQ(journal(), c.passe ? passe : std::vector<std::string>{})
          << "switch " << c.valeur << " on " << rangEssai();
    }
  });

  // The same switch from an element field: 1 on the first process's
  // elements, 0 elsewhere.
  std::string texte = donneesAdaptation(dossier, "EssaiMaillageJournal", "Faire FaireLocal",
                                        "{ HAdaptation= { Effectue= FaireLocal } } { Partitionnement= { Scripts= { "
                                        "Remaillage= " + r + " } } }",
                                        champs);
  lanceCas(dossier, texte, [&] {
    Champ_Par* local = champ("FaireLocal");
    for (int e = 0; e < local->getIndiceFin(); ++e) local->donneValeurs(e)[0] = rangEssai() == 0 ? 1.0 : 0.0;
    journal().clear();
    capture([&] { modeleMaillageEssai().Resoudre(); });
    EXPECT_EQ(journal(), std::vector<std::string>(nbProcsEssai() == 1 ? 1 : 2, "remaille R")) << "on " << rangEssai();
  });
}

// A tolerance that names a field: the first run prints it on every process
// and keeps its text, which the remeshing script then holds; a later change
// of the field changes nothing.
TEST(Adaptation, PrecisionFrontiereDuChamp)
{
  enregistreEssais();
  Bavard silence;
  EssaiMaillageJournal::reel = false;
  DossierPartage dossier;
  const std::string r = ecritScript(dossier, "r.txt", "R\n");
  const std::string data =
      "{ HAdaptation= { PrecisionFrontiere= Tol } } { Partitionnement= { Scripts= { Remaillage= " + r + " } } }";
  lanceCas(dossier, donneesAdaptation(dossier, "EssaiMaillageJournal", "Tol", data, champConstant("Tol", 0.00025)),
           [&] {
             ModeleMaillage& mod = modeleMaillageEssai();
             const std::string premiere = capture([&] { mod.Resoudre(); });
             EXPECT_NE(premiere.find(" **** PrecisionFrontiere = 0.00025\n"), std::string::npos)
                 << "on " << rangEssai() << ":\n"
                 << premiere;
             EXPECT_EQ(mod.donnePrecisionFrontiere(), "0.00025");
             EXPECT_EQ(mod.construitScriptRemaillage(1), "4\n5\n4\n5\n0.00025\n5\n5\n3\n0 1\nf\n");
             champ("Tol")->donneValeurs(0)[0] = 0.5;
             const std::string seconde = capture([&] { mod.Resoudre(); });
             EXPECT_EQ(seconde.find("PrecisionFrontiere"), std::string::npos) << seconde;
             EXPECT_EQ(mod.donnePrecisionFrontiere(), "0.00025");
           });
}

// The operations of one scripted pass, in order, at one process and at
// several: each script file recorded by its content. At one process the
// shift script is opened and not used; at several it moves the interfaces
// between the two remeshings, the model "Entre" running after the first.
// A repartitioning file that does not open is skipped, except around a zone
// remeshing, which always repartitions; the active script field chooses
// among several repartitioning scripts; a script used twice is read whole
// both times.
TEST(Adaptation, OrdreDeLaPasseScriptee)
{
  enregistreEssais();
  Bavard silence;
  EssaiMaillageJournal::reel = false;
  DossierPartage dossier;
  const std::string r = ecritScript(dossier, "r.txt", "R\n");
  const std::string d = ecritScript(dossier, "d.txt", "D\n");
  const std::string p0 = ecritScript(dossier, "p0.txt", "P0\n");
  const std::string p1 = ecritScript(dossier, "p1.txt", "P1\n");
  const std::string p2 = ecritScript(dossier, "p2.txt", "P2\n");
  const std::string absent = (dossier.chemin / "absent.txt").string();
  using Journal = std::vector<std::string>;
  struct Cas {
    const char* nom;
    std::string adaptation;
    std::string scripts;
    Journal un, plusieurs;
  };
  const std::string h = "{ HAdaptation= { ExecuteModele= Entre } } ";
  const std::string ho = h + "{ HOAdaptation= { PermutationElements= Zone } } ";
  const Cas cas[] = {
      {"remeshing, shift and repartitioning", h,
       "{ Remaillage= " + r + " } { Decale= " + d + " } { Repartitionne= " + p0 + " }",
       {"remaille R", "repartitionne P0"},
       {"remaille R", "modele Entre", "repartitionne D", "remaille R", "repartitionne P0"}},
      {"shift only", h, "{ Decale= " + d + " }", {}, {"repartitionne D"}},
      {"remeshing and shift", h, "{ Remaillage= " + r + " } { Decale= " + d + " }",
       {"remaille R"},
       {"remaille R", "modele Entre", "repartitionne D", "remaille R"}},
      {"remeshing read from its file, and shift", h, "{ RemaillageKWD= " + r + " } { Decale= " + d + " }",
       {"remaille R"},
       {"remaille R", "modele Entre", "repartitionne D", "remaille R"}},
      {"repartitioning file missing", h, "{ Remaillage= " + r + " } { Repartitionne= " + absent + " }",
       {"remaille R"},
       {"remaille R", "modele Entre", "remaille R"}},
      {"third of three repartitioning scripts", h,
       "{ Repartitionne= " + p0 + " " + p1 + " " + p2 + " } { RepartitionneNbScripts= 3 } "
       "{ RepartitionneScriptActif= Actif }",
       {"repartitionne P2"},
       {"repartitionne P2"}},
      {"zone remeshing", ho, "{ Remaillage= " + r + " } { Decale= " + d + " } { Repartitionne= " + p0 + " }",
       {"permute R"},
       {"permute R", "modele Entre", "repartitionne D", "permute R", "repartitionne P0"}},
      {"zone remeshing without shift nor repartitioning", ho, "{ Remaillage= " + r + " }",
       {"permute R"},
       {"permute R", "modele Entre", "repartitionne (ferme)", "permute R", "repartitionne (ferme)"}},
  };
  const std::string champs = champConstant("Actif", 2.7) + "{ Champ= { Type= P0_Scalaire_Par } { Nom= Zone } }";
  for (const Cas& c : cas) {
    const std::string data = c.adaptation + "{ Partitionnement= { Scripts= " + c.scripts + " } }";
    lanceCas(dossier, donneesAdaptation(dossier, "EssaiMaillageJournal", "Actif Zone", data, champs), [&] {
      journal().clear();
      const std::string sortie = capture([&] { modeleMaillageEssai().Resoudre(); });
      EXPECT_EQ(journal(), nbProcsEssai() == 1 ? c.un : c.plusieurs) << c.nom << " on " << rangEssai();
      if (rangEssai() == 0) {
        EXPECT_NE(sortie.find("Temps : remaillage= "), std::string::npos) << c.nom << ":\n" << sortie;
      }
    });
  }
}

// The interactive loop: the master reads the options from its stream and
// every process does what it read: 7 nothing, 2 one remeshing (run for real,
// so that every process meets the others in it), 1 a repartitioning whose
// answers follow in the same stream, 0 the end; the end of the stream or an
// answer that is not a number ends the loop. The master asks before every
// option it reads.
TEST(Adaptation, BoucleInteractive)
{
  enregistreEssais();
  Bavard silence;
  struct Cas {
    const char* reponses;
    std::vector<std::string> operations;
    int questions;
  };
  const Cas cas[] = {
      {"7 2 0", {"remaille"}, 3},
      {"", {}, 1},
      {"2 x 2", {"remaille"}, 2},
      {"1 1 0.001 0 5 30 0 0 0", {"repartitionne"}, 2},
  };
  for (const Cas& c : cas) {
    DossierPartage dossier;
    const std::string data = "{ HAdaptation= { Transport= { Methode= Logarithmique } { Brique= Boite } } }";
    lanceCas(dossier, donneesAdaptation(dossier, "EssaiMaillageJournal", "", data, "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } }"), [&] {
      EssaiMaillageJournal::reel = true;
      ModeleMaillage& mod = modeleMaillageEssai();
      Partitionnement* avant = mod.donnePartitionnementPropre();
      const int elements = somme(avant->donneMaillage()->nbElementsLocaux());
      journal().clear();
      std::istringstream reponses(rangEssai() == 0 ? c.reponses : "");
      const std::string sortie = capture([&] { mod.boucleAdaptation(reponses); });
      EssaiMaillageJournal::reel = false;
      EXPECT_EQ(journal(), c.operations) << "answers \"" << c.reponses << "\" on " << rangEssai();
      const std::string question = "Option (0 terminer, 1 repartitionner, 2 remailler, 3 permuter ) :  ";
      int questions = 0;
      for (std::size_t i = sortie.find(question); i != std::string::npos; i = sortie.find(question, i + 1)) ++questions;
      EXPECT_EQ(questions, rangEssai() == 0 ? c.questions : 0) << "answers \"" << c.reponses << "\":\n" << sortie;
      EXPECT_EQ(sortie.find("Temps : remaillage= ") != std::string::npos, rangEssai() == 0) << sortie;
      auto* porteur = dynamic_cast<EssaiPorteur*>(trouveModele("Porteur"));
      const bool change = !c.operations.empty();
      EXPECT_EQ(mod.donnePartitionnementPropre() != avant, change) << "answers \"" << c.reponses << "\"";
      EXPECT_EQ(porteur->avisRemaillage, c.operations == std::vector<std::string>{"remaille"} ? 1 : 0);
      EXPECT_EQ(porteur->avisRepartitionnement, c.operations == std::vector<std::string>{"repartitionne"} ? 1 : 0);
      if (c.operations == std::vector<std::string>{"repartitionne"}) {
        EXPECT_EQ(somme(mod.donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux()), elements);
      }
    });
  }
}

// R-adaptation: the own positions of the new-position field, whose ghost
// entries here hold nothing sensible, become the own nodes' coordinates; the
// ghost coordinates take the owners' new positions, so the parts still fit.
TEST(Adaptation, DeplaceNoeuds)
{
  enregistreEssais();
  Bavard silence;
  DossierPartage dossier;
  const std::string data = "{ RAdaptation= { Old= Coord } { New= Cible } }";
  const std::string champs = "{ Champ= { Type= P1_Vecteur_Par } { Nom= Cible } { Data= ValeurItem 2 0 0 } }";
  lanceCas(dossier, donneesAdaptation(dossier, "ModeleMaillage", "Cible", data, champs), [&] {
    ModeleMaillage& mod = modeleMaillageEssai();
    MaillageT& m = maillageEssai();
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
    auto f = [](const double* x, int j) { return j == 0 ? x[0] + 0.25 * x[1] : 1.5 * x[1]; };
    std::vector<double> propres, fantomes;
    for (int k = 1; k <= n; ++k)
      for (int j = 0; j < 2; ++j) propres.push_back(f(m.donneCoordonneesNoeud(k), j));
    for (int g = 0; g < G; ++g)
      for (int j = 0; j < 2; ++j) fantomes.push_back(f(m.donneCoordonneesExternes() + 2 * g, j));
    if (nbProcsEssai() > 1) {
      EXPECT_GT(somme(G), 0) << "the fixture has no ghost";
    }
    Champ_Par* cible = champ("Cible");
    for (int k = 1; k <= n; ++k)
      for (int j = 0; j < 2; ++j) cible->donneValeurs(k)[j] = f(m.donneCoordonneesNoeud(k), j);
    for (int g = 0; g < G; ++g)
      for (int j = 0; j < 2; ++j) cible->donneValeurs(n + 1 + g)[j] = 999.0;

    mod.deplaceNoeuds();

    Champ_Par* coord = champ("Coord");
    for (int k = 1; k <= n; ++k)
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(m.donneCoordonneesNoeud(k)[j], propres[static_cast<std::size_t>(2 * (k - 1) + j)])
            << "node " << k << " on " << rangEssai();
        EXPECT_EQ(coord->getValeur(k, j), propres[static_cast<std::size_t>(2 * (k - 1) + j)]) << "node " << k;
      }
    for (int g = 0; g < G; ++g)
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(m.donneCoordonneesExternes()[2 * g + j], fantomes[static_cast<std::size_t>(2 * g + j)])
            << "ghost " << g << " on " << rangEssai();
        EXPECT_EQ(coord->getValeur(n + 1 + g, j), fantomes[static_cast<std::size_t>(2 * g + j)]) << "ghost " << g;
      }
  });
}

// The damaged elements step of a run: the elements right of x = 4 and the
// nodes on x = 5 go when the switch's integer part is not 0, and the
// published boundary-face flag follows the reduced mesh.
TEST(Adaptation, ElementsEndommages)
{
  enregistreEssais();
  Bavard silence;
  struct Cas {
    double interrupteur;
    bool retire;
  };
  for (const Cas c : {Cas{1.0, true}, Cas{0.9, false}}) {
    DossierPartage dossier;
    const std::string data = "{ KillElts= { DamagedElts= DE } { DamagedNodes= DN } { Effectue= Tuer } }";
    const std::string champs = "{ Champ= { Type= P0_Scalaire_Par } { Nom= DE } } "
                               "{ Champ= { Type= P1_Scalaire_Par } { Nom= DN } } " +
                               champConstant("Tuer", c.interrupteur);
    lanceCas(dossier, donneesAdaptation(dossier, "ModeleMaillage", "DE DN Tuer", data, champs), [&] {
      ModeleMaillage& mod = modeleMaillageEssai();
      const MaillageT& avant = maillageEssai();
      const int elements = somme(avant.nbElementsLocaux()), noeuds = somme(avant.donneNbNoeuds());
      for (int e = 0; e < avant.nbElementsLocaux(); ++e) champ("DE")->donneValeurs(e)[0] = essai::centreEssai(avant, e, 0) > 4 ? 1 : 0;
      for (int k = 1; k <= avant.donneNbNoeuds(); ++k)
        champ("DN")->donneValeurs(k)[0] = avant.donneCoordonneesNoeud(k)[0] == 5.0 ? 1 : 0;
      mod.Resoudre();
      const MaillageT& m = maillageEssai();
      EXPECT_EQ(somme(m.nbElementsLocaux()), elements - (c.retire ? 8 : 0)) << "switch " << c.interrupteur;
      EXPECT_EQ(somme(m.donneNbNoeuds()), noeuds - (c.retire ? 5 : 0)) << "switch " << c.interrupteur;
      Champ_Par* faces = champ("Faces");
      ASSERT_EQ(faces->getPartitionnement(), mod.donnePartitionnementPropre());
      for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
        EXPECT_EQ(faces->getValeur(e, 0), e < m.nbElementsLocaux() ? 0.0 : 1.0) << "row " << e << " on " << rangEssai();
    });
  }
}

// The fictitious elements step of a run: one triangle per part from the
// source (a stand-in for the fictitious-element model), a repartitioning by
// the script file, then the flagged elements taken out again: the element
// count is back, every flag is 0, and three field transfers were made.
TEST(Adaptation, ElementsFictifs)
{
  enregistreEssais();
  Bavard silence;
  DossierPartage dossier;
  const std::string p0 = ecritScript(dossier, "p0.txt", "1 0.001\n0 5 30\n0 0\n");
  const std::string data = "{ ElementsFictifs= { ModeleElementsFictifs= Fictifs } { FlagElementsFictifs= Drapeau } } "
                           "{ Partitionnement= { Scripts= { Repartitionne= " + p0 + " } } } "
                           "{ Champ= { Type= P0_Scalaire_Par } { Nom= Drapeau } }";
  lanceCas(dossier, donneesAdaptation(dossier, "ModeleMaillage", "", data, "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } }"), [&] {
    ModeleMaillage& mod = modeleMaillageEssai();
    const int elements = somme(maillageEssai().nbElementsLocaux());
    int appels = 0;
    mod.fixeSourceElementsFictifs([&appels](const ModeleMaillage& modele) {
      ++appels;
      const MaillageT& courant = *modele.donnePartitionnementPropre()->donneMaillage();
      const auto [numeros, proprietaires] = essai::pairesParPositionEssai(courant);
      // A copy reduced to its first element, whose vertices become
      // (r, 0), (r + 2, 0), (r, 2): no side of it is a side of the mesh.
      std::unique_ptr<MaillageT> fictif(courant.duplique());
      fictif->compteFacesFrontiere();
      fictif->retireFacesFrontiere(0);
      fictif->libereFacesFrontiere();
      fictif->prepareMigration(0, nullptr);
      std::vector<double> garde(static_cast<std::size_t>(fictif->nbElementsLocaux()), 1.0);
      garde[0] = 0.0;
      fictif->supprimeMarques(garde.data(), nullptr, nullptr, nullptr);
      const int r = rangEssai();
      const int positions[3][2] = {{r, 0}, {r + 2, 0}, {r, 2}};
      for (int v = 0; v < 3; ++v) {
        const std::size_t i = static_cast<std::size_t>(positions[v][0] + 6 * positions[v][1]);
        fictif->donneSommetsElement(0)[v] = PairOO<int, int>(numeros[i], proprietaires[i]);
      }
      return fictif;
    });
    const int transferts = mod.donneNbTransferts();
    mod.Resoudre();
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(mod.donneNbTransferts(), transferts + 3);
    const MaillageT& m = maillageEssai();
    EXPECT_EQ(somme(m.nbElementsLocaux()), elements);
    Champ_Par* drapeau = champ("Drapeau");
    ASSERT_EQ(drapeau->getPartitionnement(), mod.donnePartitionnementPropre());
    for (int e = 0; e < m.nbElementsLocaux(); ++e) EXPECT_EQ(drapeau->getValeur(e, 0), 0.0) << "element " << e;
  });
}
