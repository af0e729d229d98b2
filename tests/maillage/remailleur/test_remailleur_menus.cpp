// The mesher's scripted dialogue: answers, settings, transcripts, and the
// reads that go to the terminal.
#include "EssaiRemailleur.h"

#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the main menu until it answers 0 (at most `max` times); returns the
// answers.
std::vector<int> dialogue(ExecutionRemailleur& run, int max = 20)
{
  std::vector<int> reponses;
  for (int i = 0; i < max; ++i) {
    reponses.push_back(run.menuPrincipal());
    if (reponses.back() == 0) break;
  }
  return reponses;
}

}  // namespace

TEST(RemailleurMenus, ReponsesEtReglages)
{
  struct Cas {
    const char* script;
    std::vector<int> reponses;  // main-menu answers, up to the final 0
    int nbIterations;           // after the last answer but 0
    int creationNoeuds, controleTaille, tailleImposee, frontiereImposee, adaptation;
    double hmax, cmin, precisionFrontiere;
  };
  const Cas cas[] = {
    // 3 alone runs 12 iterations of action 11; with a count, that count.
    {"3\n0\n", {11, 0}, 12, 1, 0, 0, 0, 0, 100, 1, 0.001},
    {"3 2\n0 1\n", {11, 0}, 2, 1, 0, 0, 0, 0, 100, 1, 0.001},
    // Mode 5 given on the answer line or on the next line.
    {"5 5\n0\n", {5, 0}, 5, 1, 3, 0, 0, 1, 100, 1, 0.001},
    {"5\n5\n0\n", {5, 0}, 0, 1, 3, 0, 0, 1, 100, 1, 0.001},
    // Blank lines and spaces between answers are skipped.
    {"\n\n  5\n\n 5\n0\n", {5, 0}, 0, 1, 3, 0, 0, 1, 100, 1, 0.001},
    // Parameter 2 toggles node creation, twice on one line.
    {"4\n2\n0\n", {4, 0}, 1, 0, 0, 0, 0, 0, 100, 1, 0.001},
    {"4\n2,2\n0\n", {4, 0}, 1, 1, 0, 0, 0, 0, 100, 1, 0.001},
    {"4\n2 , 2,2\n0\n", {4, 0}, 1, 0, 0, 0, 0, 0, 100, 1, 0.001},
    // Parameter 1 reads the bounds from the next tokens; given again, it
    // switches size control off without reading.
    {"4\n1\n0.5 0.1\n0\n", {4, 0}, 1, 1, 1, 1, 0, 0, 0.5, 1, 0.001},
    {"4\n1\n0.5 0.1\n4\n1\n0\n", {4, 4, 0}, 1, 1, 0, 0, 0, 0, 0.5, 1, 0.001},
    // The mesh model's scripts.
    {"4\n2\n3\n0 1\nf\n", {4, 11, 0}, 12, 0, 0, 0, 0, 0, 100, 1, 0.001},
    {"5\n5\n4\n5\n3\n0 1\nf\n", {5, 4, 11, 0}, 12, 1, 3, 0, 1, 1, 100, 1, 0.001},
    {"4\n5\n4\n5\n0.05\n5\n5\n3\n0 1\nf\n", {4, 4, 5, 11, 0}, 12, 1, 3, 0, 0, 1, 100, 1, 0.05},
    // A main line without a number asks the previous action again.
    {"1 3\nabc\n0\n", {1, 1, 0}, 1, 1, 0, 0, 0, 0, 100, 1, 0.001},
    // A value that is not a number leaves its setting; its token is used up.
    {"4\n13\nabc\n3\n0\n", {4, 11, 0}, 12, 1, 0, 0, 0, 0, 100, 1, 0.001},
    {"4\n13\n0.75\n0\n", {4, 0}, 1, 1, 0, 0, 0, 0, 100, 0.75, 0.001},
    // An entry that is not a number ends the dialogue; the rest of its line
    // waits for the next time.
    {"4\nx 2\n0\n", {4, 0}, 1, 1, 0, 0, 0, 0, 100, 1, 0.001},
    {"4\nx 2\n4\n0\n", {4, 4, 0}, 1, 0, 0, 0, 0, 0, 100, 1, 0.001},
    // "+" ends the dialogue the same way.
    {"4\n+ 2\n4\n0\n", {4, 4, 0}, 1, 0, 0, 0, 0, 0, 100, 1, 0.001},
    // Mode 4 takes 0.99 of the smallest quality of the last statistics
    // (100 before any).
    {"5 4\n0\n", {5, 0}, 4, 1, 0, 0, 0, 0, 100, 99, 0.001},
    // Parameters 9, 12 and 19.
    {"4\n9\n0\n", {4, 0}, 1, 1, 1, 0, 0, 1, 100, 1, 0.001},
    {"4\n12 9\n0\n", {4, 0}, 1, 1, 0, 0, 0, 0, 100, 1, 0.001},
    {"4\n19\n0\n", {4, 0}, 1, 1, 2, 0, 0, 0, 100, 1, 0.001},
  };
  for (const Cas& c : cas) {
    EssaiRemailleur e(carreDeuxTriangles(), 1);
    e.run.fixeScript(c.script);
    std::vector<int> reponses = dialogue(e.run);
    const ReglagesRemailleur& r = e.run.reglages;
    const std::string nom = std::string("script \"") + c.script + "\"";
    EXPECT_EQ(reponses, c.reponses) << nom;
    EXPECT_EQ(r.creationNoeuds, c.creationNoeuds) << nom;
    EXPECT_EQ(r.controleTaille, c.controleTaille) << nom;
    EXPECT_EQ(r.tailleImposee, c.tailleImposee) << nom;
    EXPECT_EQ(r.frontiereImposee, c.frontiereImposee) << nom;
    EXPECT_EQ(r.adaptation, c.adaptation) << nom;
    EXPECT_DOUBLE_EQ(r.hmax, c.hmax) << nom;
    EXPECT_DOUBLE_EQ(r.cmin, c.cmin) << nom;
    EXPECT_DOUBLE_EQ(r.precisionFrontiere, c.precisionFrontiere) << nom;
    EXPECT_EQ(e.capture.texte().find("Attention"), std::string::npos) << nom;
    // The count of the last answer but 0: run the dialogue again up to it.
    EssaiRemailleur f(carreDeuxTriangles(), 1);
    f.run.fixeScript(c.script);
    for (std::size_t i = 0; i + 1 < c.reponses.size(); ++i) f.run.menuPrincipal();
    EXPECT_EQ(f.run.reglages.nbIterations, c.nbIterations) << nom;
  }
}

TEST(RemailleurMenus, ParametresSimples)
{
  EssaiRemailleur e(carreDeuxTriangles(), 1);
  e.run.fixeScript("4\n4 8 11 16 17 18 14\n0.3 2\n7\n25\n500\n0\n1e-5\n3.5\n4\n6\n0.5\n4\n10 20\n0\n");
  EXPECT_EQ(dialogue(e.run), (std::vector<int>{4, 4, 4, 0}));
  const ReglagesRemailleur& r = e.run.reglages;
  EXPECT_DOUBLE_EQ(r.seuil, 0.3);
  EXPECT_EQ(r.profondeur, 2);
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(r.degreMax[d], 7) << d;
  EXPECT_EQ(r.nbElementsOrdonnes, 25);
  EXPECT_EQ(r.tailleMaxSousDomaines, 500);
  EXPECT_EQ(r.surfaceMinimale, 0);
  EXPECT_DOUBLE_EQ(r.toleranceNullite, 1e-5);
  EXPECT_DOUBLE_EQ(r.omegaRef, 3.5);
  // Parameter 6: the reduction factor, and sizes from the element diameters.
  EXPECT_DOUBLE_EQ(r.facteurReduction, 0.5);
  EXPECT_EQ(r.modeReduction, 1);
  EXPECT_EQ(r.moyenneTailles, 1);
  EXPECT_EQ(r.controleTaille, 1);
  EXPECT_EQ(r.modeExtraction, 0);
  EXPECT_EQ(r.conservation, 1);
}

TEST(RemailleurMenus, NiveauDAffichageParLeMenu)
{
  EssaiRemailleur e(carreDeuxTriangles(), 1);
  e.run.fixeScript("4\n3\n0\n0\n");
  EXPECT_EQ(dialogue(e.run), (std::vector<int>{4, 0}));
  EXPECT_EQ(remailleurNiveauAffichage(), 0);
  // The last menu was asked silently.
  const std::string texte = e.capture.texte();
  EXPECT_EQ(texte.substr(texte.size() - 7), " Kwd_> ");
}

namespace {

const std::string menu =
  "\n\t\t0 : sortie (0, 1, 2, 3)\n\t\t1 : noeuds\n\t\t2 : aretes  \n\t\t3 : automatique\n\t\t4 : parametres\n"
  "\t\t5 : mode\n\t\t9 : x_impose_x\n\t\t10: noeuds/aretes\n\t\t11: stratageme\n\t\t\n"
  "\t\tchoix et nombre d'iterations >> ";
const std::string etat =
  "\t\t\t  \n***************** Etat |\t\t\t  \n"
  "  Controle de taille : 0 |\t\t\t  \n"
  "  Creation de Noeuds : 1 |\t\t\t  \n"
  "      Mode affichage : 2 |\t\t\t  \n"
  "Frontiere modifiable : 1 |\t\t\t  \n"
  "          Adaptation : 0 |\t\t\t  \n"
  "     mode extraction : 1 |\t\t\t  \n"
  "  zoneur geometrique : 0 |\t\t\t  \n"
  "    surface minimale : 1 |\t\t\t  \n"
  "        conservation : 0 |\t\t\t  \n"
  "************************\n";
const std::string valeurs =
  "\t\t\t  \n***************** Valeurs |\t\t\t  \n"
  " seuil                    : 100.000000 \t\t\t  \n"
  " profondeur               : 0 \t\t\t  \n"
  " facteur reduction        : 1.000000 \t\t\t  \n"
  " degre max                : 1 \t\t\t  \n"
  " hmin et hmax             : 100.000000, 0.000000 \t\t\t  \n"
  " nb elements ordonnes     : 100 \t\t\t  \n"
  " critere de forme minimal : 1.000000 \t\t\t  \n"
  " taille max cavite        : 10000 \t\t\t  \n"
  " tolerance                : 0.001000 \t\t\t  \n"
  "************************\n\n";
const std::string menuParametres =
  "   (1) : taille de maille \n"
  "   (2) : bascule ajout de noeuds autorise\n"
  "   (3) : niveau d'affichage\n"
  "   (4) : seuil et profondeur (critere de forme) \n"
  "   (5) : frontiere imposee ou tolerance \n"
  "   (6) : facteur de reduction\n"
  "   (8) : degre max\n"
  "   (9) : utiliser plutot le menu 5 5\n"
  "   (10): bascule mode extraction\n"
  "   (11): nombre d'elements ordonnes\n"
  "   (12): utiliser plutot le menu 5 5\n"
  "   (13): critere de forme minimal\n"
  "   (14): Omega_ref (adaptation) (obsolete)\n"
  "   (15): zoneur geometrique\n"
  "   (16): taille maximale des sous domaines\n"
  "   (17): surface minimale\n"
  "   (18): tolerance sur la nullite des flottants\n"
  "   (19): champ de transformation (anisotropie) utiliser plutot le menu 5 5\n"
  "   (20): conservation ou minimisation du volume\n";
const std::string menuMode =
  "1 : generation \n2 : +frontiere \n3 : amelioration (cmin)+ \n4 amelioration (degre)\n"
  "\t5 adaptation de maillage\n\t>> ";
const std::string listeCourte =
  "\n(15) : GeoZone(8): Degre \n(10): mode extrait\n(9): Adaptatif\n(11) KwduMax\n(13) KwdMin\n"
  "(16) Taille des cavités\n(17) Surface minimale\n(18) Precision\n(20) Conservation du volume\n";

}  // namespace

TEST(RemailleurMenus, TranscriptionsDeReference)
{
  struct Cas {
    const char* script;
    int niveau;
    std::string attendu;
  };
  std::string etatFrontiereImposee = etat;
  const std::string modifiable = "Frontiere modifiable : 1";
  etatFrontiereImposee.replace(etatFrontiereImposee.find(modifiable), modifiable.size(), "Frontiere modifiable : 0");
  const std::string fin = "\nAttention : remailleur : les reponses s'arretent avant la reponse 0, fin du remaillage\n";
  const Cas cas[] = {
    // The values block is printed even when the mesher is silent.
    {"4\n2\n5\n5\n0\n", 0, " Kwd_> " + valeurs + " Kwd_> " + " Kwd_> "},
    {"4\n2\n5\n5\n0\n", 1, menu + etat + valeurs + menuParametres + menu + menuMode + menu},
    {"4\n+\n4\n0\n", 1, menu + etat + valeurs + menuParametres + listeCourte + menu + etat + valeurs + menu},
    {"4\n5\n4\n5\n0.01\n0\n", 1,
     menu + etat + valeurs + menuParametres + menu + etatFrontiereImposee + valeurs + menuParametres +
       " Precision Frontiere : " + " Precision: 0.010000 " + menu},
    {"4\n1\n0.5 0.25\n0\n", 1, menu + etat + valeurs + menuParametres + " h_Maximum > h_Minimum <-- " + menu},
    // A script that stops before its answer 0 ends the dialogue, with one
    // warning when the mesher speaks.
    {"4\n2\n", 1, menu + etat + valeurs + menuParametres + menu + fin},
    {"4\n2\n", 0, " Kwd_> " + valeurs + " Kwd_> "},
    {"", 1, menu + fin},
  };
  for (const Cas& c : cas) {
    EssaiRemailleur e(carreDeuxTriangles(), c.niveau);
    e.run.fixeScript(c.script);
    dialogue(e.run);
    const std::string nom = std::string("script \"") + c.script + "\" niveau " + std::to_string(c.niveau);
    EXPECT_EQ(e.capture.texte(), c.attendu) << nom;
  }
}

TEST(RemailleurMenus, LecturesDuTerminal)
{
  // Answer 9 reads its point from the terminal, never from the script.
  {
    SourceEntreeChaine terminal("1.5 -2\n3e1\n");
    EssaiRemailleur e(carreDeuxTriangles(), 1, &terminal);
    e.run.fixeScript("9\n4\n0\n");
    EXPECT_EQ(dialogue(e.run), (std::vector<int>{9, 4, 0}));
    EXPECT_DOUBLE_EQ(e.run.point()[0], 1.5);
    EXPECT_DOUBLE_EQ(e.run.point()[1], -2.0);
    EXPECT_DOUBLE_EQ(e.run.point()[2], 30.0);
  }
  // At the end of the input the point stays as it was.
  {
    EssaiRemailleur e(carreDeuxTriangles(), 0);
    e.run.fixeScript("9\n0\n");
    EXPECT_EQ(dialogue(e.run), (std::vector<int>{9, 0}));
    EXPECT_EQ(e.run.point()[0], 0.0);
  }
  // The zoner's sphere: three numbers make a disc in the plane, four a ball;
  // no word leaves the zoner off.
  struct Cas {
    const char* terminal;
    int zoneur, dimension;
    double centre0, centre1, rayon2;
    const char* message;
  };
  const Cas cas[] = {
    {"0.5,0.25,0.5\n", 1, 2, 0.5, 0.25, 0.25, " Centre et Rayon : \ndim = 2\n"},
    {"1,2,3,2\n", 1, 3, 1, 2, 4, " Centre et Rayon : \ndim = 3\n"},
    {"", 0, 3, 0, 0, 0, " Centre et Rayon : \n"},
  };
  for (const Cas& c : cas) {
    memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
    SourceEntreeChaine terminal(c.terminal);
    EssaiRemailleur e(carreDeuxTriangles(), 1, &terminal);
    e.run.fixeScript("4\n15\n0\n");
    dialogue(e.run);
    const MemoireProcessusRemailleur& z = memoireProcessusRemailleur();
    EXPECT_EQ(e.run.reglages.zoneurGeometrique, c.zoneur) << c.terminal;
    EXPECT_EQ(z.dimensionZone, c.dimension) << c.terminal;
    EXPECT_DOUBLE_EQ(z.centreZone[0], c.centre0) << c.terminal;
    EXPECT_DOUBLE_EQ(z.centreZone[1], c.centre1) << c.terminal;
    EXPECT_DOUBLE_EQ(z.rayonZone2, c.rayon2) << c.terminal;
    EXPECT_NE(e.capture.texte().find(std::string(menuParametres) + c.message + menu), std::string::npos)
      << c.terminal;
  }
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
}

TEST(RemailleurMenus, SourcesDuTerminal)
{
  // A C stream and a text give the same lines and words; a line keeps at most
  // 200 characters, and a word leaves the blank after it unread.
  const std::string texte = "4 2\n\n  x,y  z\n" + std::string(230, 'a') + "\nfin";
  FILE* flux = fmemopen(const_cast<char*>(texte.data()), texte.size(), "r");
  ASSERT_NE(flux, nullptr);
  SourceEntreeFlux deFlux(flux);
  SourceEntreeChaine deChaine(texte);
  for (SourceEntreeRemailleur* source : {static_cast<SourceEntreeRemailleur*>(&deFlux),
                                         static_cast<SourceEntreeRemailleur*>(&deChaine)}) {
    std::string l1, l2, m1, m2, l3, l4, m3, fin;
    EXPECT_TRUE(source->lisLigne(l1));
    EXPECT_TRUE(source->lisLigne(l2));
    EXPECT_TRUE(source->lisMot(m1));
    EXPECT_TRUE(source->lisMot(m2));
    EXPECT_TRUE(source->lisLigne(l3));
    EXPECT_TRUE(source->lisLigne(l4));
    EXPECT_TRUE(source->lisMot(m3));
    EXPECT_FALSE(source->lisMot(fin));
    EXPECT_FALSE(source->lisLigne(fin));
    EXPECT_EQ(l1, "4 2");
    EXPECT_EQ(l2, "");
    EXPECT_EQ(m1, "x,y");
    EXPECT_EQ(m2, "z");
    EXPECT_EQ(l3, "");
    EXPECT_EQ(l4, std::string(200, 'a'));
    EXPECT_EQ(m3, "fin");
  }
  std::fclose(flux);
}

TEST(RemailleurMenus, SessionSansScript)
{
  // Without a script every answer comes from the terminal; the end of the
  // input ends the dialogue.
  SourceEntreeChaine terminal("4\n20\n5 5\n");
  EssaiRemailleur e(carreDeuxTriangles(), 1, &terminal);
  e.run.fixeScript(nullptr);
  EXPECT_EQ(dialogue(e.run), (std::vector<int>{4, 5, 0}));
  EXPECT_EQ(e.run.reglages.conservation, 1);
  EXPECT_EQ(e.run.reglages.adaptation, 1);
}
