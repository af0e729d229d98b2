// The automaton model read from its keyword block, on one process: one
// table of block snippets and the settings, pieces, structures and restart
// entries they give, with the lines printed; one table of faulty blocks and
// the message each stops with (status 1); the nucleation-file reader.
#include "automate/DCGrain.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/ModeleCellules.h"
#include "commun/EnregistrementEssai.h"
#include "ModeleCellulesEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace essai_cellules;

namespace {

TEST_F(CellulesCles, CleEtReglages)
{
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // model reads it. The comment hides its own 1 2 3, and abc is there to be read as a number.
  std::ofstream("germes3.txt") << "# un commentaire: 1 2 3\n1.5 2e3 abc\n";
  using Verifie = std::function<void(const ModeleCellules&, const std::string&)>;
  // One row is a block text and the checks to run on the model it gives; the second argument of
  // verifie is all that was printed during construction.
  struct Cas {
    const char* quoi;
    std::string texte;
    Verifie verifie;
  };
  // The Sortie block is left open so that each row adds its own keys and the closing brace.
  const std::string sortie = "{ Sortie= ";
  const Cas cas[] = {
    {"defaults", blocCellules(""),
     [](const ModeleCellules& m, const std::string& s) {
       // Without PasCellule the model does not stop: it prints one warning and takes 0.01.
       EXPECT_EQ(compte(s, "Attention : la cle PasCellule n'existe pas!!!\n"), 1);
       EXPECT_EQ(m.pasCellule, 0.01);
       // The buffer size follows the cell size when no Buffer key is given: 10 / 0.01 = 1000 here,
       // 10 / 0.05 = 200 in the next row.
       EXPECT_EQ(m.tailleBuffer, 1000u);
       // The cell manager holds its own copy of the size, so both have to be checked.
       EXPECT_EQ(m.gestionCellules->tailleBuffer, 1000u);
       EXPECT_TRUE(m.gestionCellules->bufferIllimite);
       EXPECT_EQ(m.coeffTailleVecteur, 1.3);
       EXPECT_TRUE(m.creationAuto && m.allocationAuto && m.ecrireDebut);
       EXPECT_TRUE(m.logGermination && m.logVolume && m.logGeneral);
       EXPECT_FALSE(m.enthalpie || m.potts || m.refusion || m.levelSet || m.dGm || m.utiliseMap || m.statique);
       EXPECT_EQ(m.alpha, 1.0);
       EXPECT_EQ(m.methodeSortie, 2);
       EXPECT_EQ(m.frequenceSortie, 1);
       EXPECT_EQ(m.nomChampFrequence, "");
       EXPECT_EQ(m.cheminSortie, "Sorties/cellules");
       EXPECT_EQ(m.nomSortie, "cellules");
       EXPECT_EQ(m.cheminGermination, "Sorties/grains");
       for (bool f : m.champsAEcrire) EXPECT_FALSE(f);
       EXPECT_FALSE(m.frontieresDemandees);
       EXPECT_TRUE(m.domainesSortie.empty());
       EXPECT_TRUE(m.repriseFichiers.empty());
       EXPECT_EQ(m.nbChampsParametres, 6);
       EXPECT_EQ(m.nomsChampsParametres, (std::vector<std::string>{"Dt", "T", "Z", "R", "TF", "TD"}));
       EXPECT_EQ(m.nomsChampsSolutions, (std::vector<std::string>{"P", "M", "E"}));
       // The exchange lists have one entry on this run of one process.
       EXPECT_EQ(m.cellulesRecues.size(), 1u);
       EXPECT_EQ(m.cellulesEnvoyees.size(), 1u);
       EXPECT_EQ(m.candidatsEnvoi.size(), 1u);
       EXPECT_EQ(m.tempsChrono.size(), 400u);
       EXPECT_EQ(m.marquesChrono.size(), 400u);
       EXPECT_EQ(m.numeroIncrement, 1);
       EXPECT_EQ(m.actionPrecedente, 1);
       EXPECT_EQ(m.nbResolutions, 0);
       EXPECT_EQ(m.nbEnregistrementsTraites, 0);
       EXPECT_NE(s.find("Creation ModeleCellules...\n"), std::string::npos);
       EXPECT_NE(s.find(" Lecture fichier "), std::string::npos);
       EXPECT_NE(s.find(" 4 valeurs lues\n"), std::string::npos);
       EXPECT_NE(s.find("Donnees materiau:\nNb structures = 1\n"), std::string::npos);
     }},
    {"vector coefficient below 1", blocCellules("{ PasCellule= 0.05 } { CoeffTailleVecteur= 0.5 } "),
     [](const ModeleCellules& m, const std::string&) {
       // Values under 1 are raised to 1: the vector coefficient can enlarge the storage but never
       // shrink it.
       EXPECT_EQ(m.coeffTailleVecteur, 1.0);
       EXPECT_EQ(m.tailleBuffer, 200u);
     }},
    {"vector coefficient kept", blocCellules("{ PasCellule= 0.05 } { CoeffTailleVecteur= 2 } "),
     [](const ModeleCellules& m, const std::string&) { EXPECT_EQ(m.coeffTailleVecteur, 2.0); }},
    {"static grid", blocCellules("{ PasCellule= 0.05 } { CoeffTailleVecteur= 2 } { Statique= 1 } "),
     [](const ModeleCellules& m, const std::string&) {
       // Statique overrides the coefficient of 2 written in the same block.
       EXPECT_EQ(m.coeffTailleVecteur, 1.0);
       EXPECT_TRUE(m.statique);
     }},
    {"allocation follows creation", blocCellules("{ PasCellule= 0.05 } { CreationAuto= 0 } "),
     [](const ModeleCellules& m, const std::string&) {
       EXPECT_FALSE(m.creationAuto);
       // AllocationAuto is absent and takes the value of CreationAuto, then passes to the cell
       // manager; the next row shows that a key of its own wins.
       EXPECT_FALSE(m.allocationAuto);
       EXPECT_FALSE(m.gestionCellules->allocationAuto);
     }},
    {"allocation of its own", blocCellules("{ PasCellule= 0.05 } { CreationAuto= 0 } { AllocationAuto= 1 } "),
     [](const ModeleCellules& m, const std::string&) {
       EXPECT_FALSE(m.creationAuto);
       EXPECT_TRUE(m.allocationAuto);
     }},
    {"resolution settings",
     blocCellules("{ PasCellule= 0.05 } { PrecisionCoins= 3 } { Dzero= 2 } { qPotts= 4 } { TemperatureMaximale= 1000 } "
                  "{ PoidsWK= 0.5 } { Remelt= 1 } { LS= 1 } { Alpha= 0.25 } { dGm= 1 } { PoidsCellulesActives= 7 } "
                  "{ FacteurElongation= 1 } { Potts= 1 } "),
     [](const ModeleCellules& m, const std::string&) {
       EXPECT_EQ(m.precisionCoins, 3);
       EXPECT_EQ(m.dZero, 2.0);
       EXPECT_EQ(m.qPotts, 4.0);
       EXPECT_EQ(m.temperatureMaximale, 1000.0);
       EXPECT_EQ(m.poidsWK, 0.5);
       // Refusion and Potts may be set together because the default block has one structure; with
       // two, BlocsRefuses shows each of them stopping the run.
       EXPECT_TRUE(m.refusion && m.levelSet && m.dGm && m.potts && m.facteurElongation);
       EXPECT_EQ(m.alpha, 0.25);
       EXPECT_EQ(m.poidsCellulesActives, 7);
     }},
    {"structure kinds",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbStructures= 3 } { Structure= { Type= Liquide } { Numero= 5 } } " +
                    structure("H",
                              "{ LoiCroissance= { Type= Hunt } { TFusion= 933 } { PenteLiquidus= -5 } "
                              "{ CoefficientPartage= 0.2 } { PenteLiquidusSecondaire= 3 } { LongueurEutectique= 0.5 } "
                              "{ FractionPhasePrimaire= 0.25 } { Diffusion= 1e-9 } { GibbsThomson= 1e-7 } "
                              "{ GibbsThomsonSecondaire= 2e-7 } { AngleContactPrimaire= 30 } "
                              "{ AngleContactSecondaire= 90 } { ParametreP= 0.01 } } ") +
                    "{ Structure= { Type= None } } "),
     [](const ModeleCellules& m, const std::string& s) {
       // Three structures are declared but a single growth law is built: Liquide and None leave no
       // entry in structures, while nbStructures keeps counting all three.
       ASSERT_EQ(m.structures.size(), 1u);
       EXPECT_NE(dynamic_cast<CA::StructureHunt*>(m.structures[0]), nullptr);
       EXPECT_EQ(m.numeroLiquide, 5);
       EXPECT_EQ(m.nbStructures, 3);
       ASSERT_EQ(m.grainsReference.size(), 1u);
       // The law and the model point to the same reference grain, and the static table of
       // DCGrainReference gives it back by its identifier.
       EXPECT_EQ(m.structures[0]->donneGrainReference(), m.grainsReference[0]);
       // Identifiers count the laws that are built, not the blocks: this structure is the second
       // block and still gets 0.
       EXPECT_EQ(m.grainsReference[0]->donneStructureId(0), 0);
       EXPECT_EQ(DCGrainReference::reference(0), m.grainsReference[0]);
       // There is one list of nucleation values for each growth law, none for the liquid.
       EXPECT_EQ(m.valeursGermes.size(), 1u);
       EXPECT_FALSE(m.eutectique);
       EXPECT_NE(s.find("Nb structures = 3\n"), std::string::npos);
     }},
    {"every growth law, Dummy replaced",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbStructures= 4 } " + structure("P") +
                    structure("I",
                              "{ LoiCroissance= { Type= Ivantsov } { TFusion= 933 } { PenteLiquidus= -5 } "
                              "{ CoefficientPartage= 0.2 } { Diffusion= 3e-9 } { GibbsThomson= 2.4e-7 } } ") +
                    "{ Structure= { Type= Dendrite } { Nom= B } { Germes: germes.txt } { LoiCroissance= { Type= "
                    "BLC_linear } { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } { Diffusion= "
                    "3e-9 } { GibbsThomson= 2.4e-7 } { Schmidt= 100 } } { NbChampSolution= 1 } { ChampSolution= Fs } "
                    "{ NbChampParametre= 5 } { ChampParametre= TF R R R R } } " +
                    structure("D", "{ LoiCroissance= { Type= Dummy } { TFusion= 933 } { PenteLiquidus= -5 } "
                                   "{ CoefficientPartage= 0.2 } { NbTermes= 1 } { Coefficients= 0.002 } "
                                   "{ Exposants= 1 } } ")),
     [](const ModeleCellules& m, const std::string& s) {
       // Laws stay in the order of their blocks, so the index alone tells which cast to expect.
       ASSERT_EQ(m.structures.size(), 4u);
       EXPECT_NE(dynamic_cast<CA::StructurePuissance*>(m.structures[0]), nullptr);
       EXPECT_NE(dynamic_cast<CA::StructureIvantsov*>(m.structures[1]), nullptr);
       EXPECT_NE(dynamic_cast<CA::StructureBLC_r*>(m.structures[2]), nullptr);
       EXPECT_NE(dynamic_cast<CA::StructurePuissance*>(m.structures[3]), nullptr);
       EXPECT_EQ(m.structures[2]->donneNom(), "B");
       // Dummy is an old word for Puissance: it gives the same class, with the warning repeated
       // 100 times.
       EXPECT_EQ(compte(s, "##### ATTENTION! ##### le mot-cle Dummy a ete remplace par Puissance\n"), 100);
       for (int k = 0; k < 4; ++k) EXPECT_EQ(m.grainsReference[k]->donneStructureId(0), k);
     }},
    {"eutectic with three structures",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbStructures= 3 } " + structure("A") +
                    "{ Structure= { Type= Eutectique } { Nom= E } { Germes: germes.txt } " + puissance +
                    champsStructure + "} { Structure= { Type= Liquide } } "),
     [](const ModeleCellules& m, const std::string&) {
       // The type Eutectique is not enough. Three structures must be declared, and the liquid
       // counts as one of them even though it has no law: the row after this one, with two, leaves
       // the flag off.
       EXPECT_TRUE(m.eutectique);
       EXPECT_EQ(m.structures.size(), 2u);
     }},
    {"eutectic with two structures",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbStructures= 2 } " + structure("A") + "{ Structure= { Type= Eutectique } { Nom= E } "
                                                            "{ Germes: germes.txt } " +
                    puissance + champsStructure + "} "),
     [](const ModeleCellules& m, const std::string&) { EXPECT_FALSE(m.eutectique); }},
    {"phases for structures",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbPhases= 2 } { Phase= { Type= Dendrite } { Nom= A } { Germes: germes.txt } " + puissance +
                    champsStructure + "} { Phase= { Type= Liquide } { Numero= 2 } } "),
     [](const ModeleCellules& m, const std::string& s) {
       EXPECT_EQ(m.nbStructures, 2);
       EXPECT_EQ(m.structures.size(), 1u);
       EXPECT_EQ(m.numeroLiquide, 2);
       // The replacement warning comes once, 100 lines long, for each old key found: one NbPhases
       // gives 100 lines, two Phase blocks give 200.
       EXPECT_EQ(compte(s, "##### ATTENTION! ##### le mot-cle NbPhases a ete remplace par NbStructures\n"), 100);
       EXPECT_EQ(compte(s, "##### ATTENTION! ##### le mot-cle Phase a ete remplace par Structure\n"), 200);
     }},
    {"nucleation file with a comment",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ NbStructures= 1 } { Structure= { Type= Dendrite } { Nom= A } { Germes: germes3.txt } " + puissance +
                    champsStructure + "} "),
     [](const ModeleCellules& m, const std::string& s) {
       ASSERT_EQ(m.valeursGermes.size(), 1u);
       // The comment line yields nothing, 2e3 is read as 2000, and the word abc becomes 0 rather
       // than being skipped, so it still takes a place among the values.
       EXPECT_EQ(m.valeursGermes[0], (std::vector<double>{1.5, 2000.0, 0.0}));
       EXPECT_NE(s.find(" 3 valeurs lues\n"), std::string::npos);
     }},
    {"slash path", blocCellules("{ PasCellule= 0.05 } ", sortie + "{ Chemin= out/run1 } } "),
     [](const ModeleCellules& m, const std::string&) {
       // The last part of the path names the output, and the nucleation path swaps that part for
       // "grains" in the same directory.
       EXPECT_EQ(m.nomSortie, "run1");
       EXPECT_EQ(m.cheminGermination, "out/grains");
     }},
    {"bare path", blocCellules("{ PasCellule= 0.05 } ", sortie + "{ Chemin= run1 } } "),
     [](const ModeleCellules& m, const std::string&) {
       // Without a separator the whole word is the name, and the nucleation path falls back on the
       // default Sorties directory.
       EXPECT_EQ(m.nomSortie, "run1");
       EXPECT_EQ(m.cheminGermination, "Sorties/grains");
     }},
    {"back-slash path", blocCellules("{ PasCellule= 0.05 } ", sortie + "{ Chemin= a\\b\\c } } "),
     [](const ModeleCellules& m, const std::string&) {
       // The path is a\b\c once the literal is read; a back-slash separates directories just as a
       // slash does.
       EXPECT_EQ(m.nomSortie, "c");
       EXPECT_EQ(m.cheminGermination, "a\\b\\grains");
     }},
    {"output settings",
     blocCellules("{ PasCellule= 0.05 } ",
                  sortie + "{ Chemin= out/run1 } { Frequence= F } { MicroFrequence= 3 } { EcrireTout= 1 } "
                           "{ MethodeSortie= 1 } { Binaire= 1 } { EcrireDebut= 0 } { NbChampsAEcrire= 2 } "
                           "{ ChampsAEcrire= Grain FractionSolide } { FractionsEnveloppesCompletes= 1 } "
                           "{ Log= { Germination= 0 } { Volume= 0 } { General= 0 } { GerminationChemin= g/h } } "
                           "{ Buffer= 7 } { BufferIllimite= 0 } } "),
     [](const ModeleCellules& m, const std::string& s) {
       // Frequence given as a word is kept as the name of a field that supplies the frequency; the
       // name is empty by default.
       EXPECT_EQ(m.nomChampFrequence, "F");
       EXPECT_EQ(m.microFrequence, 3);
       EXPECT_TRUE(m.ecrireTout && m.binaire && m.fractionsEnveloppesCompletes);
       EXPECT_EQ(m.methodeSortie, 1);
       EXPECT_FALSE(m.ecrireDebut || m.logGermination || m.logVolume || m.logGeneral);
       // GerminationChemin replaces the out/grains that Chemin alone would give.
       EXPECT_EQ(m.cheminGermination, "g/h");
       EXPECT_EQ(m.nbChampsAEcrire, 2);
       // Going through all the quantities shows that the two asked for are on and that no other
       // was switched on with them. FractionSolide is the old name of FractionEnveloppe and sets
       // the new one.
       for (int q = 0; q < nbQuantitesCellule; ++q)
         EXPECT_EQ(m.champsAEcrire[q], q == static_cast<int>(QuantiteCellule::Grain) ||
                                         q == static_cast<int>(QuantiteCellule::FractionEnveloppe))
           << ModeleCellules::nomsQuantites[q];
       EXPECT_EQ(compte(s, "le mot-cle FractionSolide a ete remplace par FractionEnveloppe\n"), 100);
       // An explicit Buffer wins over the 200 that this cell size would give.
       EXPECT_EQ(m.tailleBuffer, 7u);
       EXPECT_EQ(m.gestionCellules->tailleBuffer, 7u);
       EXPECT_FALSE(m.gestionCellules->bufferIllimite);
     }},
    {"pieces in order",
     blocCellules("{ PasCellule= 0.05 } ",
                  sortie + "{ Boite= { x_min= 0.1 } { Englobante= 1 } } "
                           "{ Tranche= { Orientation= y } { Position= 0.25 } { EcrireLiquide= 1 } { Structure= 0 } } "
                           "{ TranchesRegulieres= { Orientation= x } { Position_min= 2 } { Position_max= 4 } "
                           "{ NbTranches= 3 } } "
                           "{ TranchesRegulieres= { Orientation= z } { Position_min= 2 } { Position_max= 4 } "
                           "{ NbTranches= 1 } } "
                           "{ TranchesRegulieres= { Orientation= w } { NbTranches= 0 } } } "),
     [](const ModeleCellules& m, const std::string&) {
       // Pieces are stored by kind, not as written: single slices first, then regular ones, then
       // boxes, although the box opens the text. The count is 1 + 3 + 1 + 0 + 1 = 6: a set of zero
       // slices adds nothing, and its orientation w is then not refused.
       ASSERT_EQ(m.domainesSortie.size(), 6u);
       const auto* t = dynamic_cast<const TrancheY*>(m.domainesSortie[0].get());
       ASSERT_NE(t, nullptr);
       EXPECT_EQ(t->donnePosition(), 0.25);
       EXPECT_EQ(t->donneStructure(), 0);
       // Three slices include both ends, with a step of (4 - 2) / (3 - 1) = 1.
       const double positions[] = {2, 3, 4};
       for (int j = 0; j < 3; ++j) {
         const auto* r = dynamic_cast<const TrancheX*>(m.domainesSortie[1 + j].get());
         ASSERT_NE(r, nullptr) << j;
         EXPECT_EQ(r->donnePosition(), positions[j]);
         // -1 stands for a piece with no structure given, because 0 is a valid structure, as the
         // first slice shows.
         EXPECT_EQ(r->donneStructure(), -1);
       }
       const auto* z = dynamic_cast<const TrancheZ*>(m.domainesSortie[4].get());
       ASSERT_NE(z, nullptr);
       // A single slice has no step to compute, since the division would be by 1 - 1 = 0; it goes
       // to the middle, (2 + 4) / 2 = 3.
       EXPECT_EQ(z->donnePosition(), 3.0);
       EXPECT_NE(dynamic_cast<const BoiteNew*>(m.domainesSortie[5].get()), nullptr);
       // A piece is buffered unless it says Buffer= 0, as the box of the next row does.
       EXPECT_TRUE(m.domainesSortie[5]->donneBuffer());
       EXPECT_FALSE(m.frontieresDemandees);
     }},
    {"domain boundary asked, even at 0",
     blocCellules("{ PasCellule= 0.05 } ",
                  sortie + "{ Tranche= { Orientation= x } } { Boite= { FrontiereDomaine= 0 } { Buffer= 0 } } } "),
     [](const ModeleCellules& m, const std::string&) {
       // The presence of FrontiereDomaine counts, not its value: 0 still asks for the boundaries.
       EXPECT_TRUE(m.frontieresDemandees);
       ASSERT_EQ(m.domainesSortie.size(), 2u);
       EXPECT_FALSE(m.domainesSortie[1]->donneBuffer());
     }},
    {"structure of a piece from the output block's phase",
     blocCellules("{ PasCellule= 0.05 } ", sortie + "{ Phase= 2 } { Tranche= { Orientation= x } } } "),
     [](const ModeleCellules& m, const std::string& s) {
       ASSERT_EQ(m.domainesSortie.size(), 1u);
       // The slice names no structure, so it takes the one of the enclosing output block, written
       // here with the old key Phase.
       EXPECT_EQ(m.domainesSortie[0]->donneStructure(), 2);
       EXPECT_EQ(compte(s, "le mot-cle Phase a ete remplace par Structure\n"), 100);
     }},
    {"global box indices",
     blocCellules("{ PasCellule= 0.05 } { BoiteGlobal= { NbIndice= 4 } { BoiteGlobal_indice= 0 1 2 3 } } "),
     [](const ModeleCellules& m, const std::string&) {
       // NbIndice tells how many values to read from the list; BlocsRefuses covers a count that is
       // too large and a list that is too short.
       EXPECT_EQ(m.nbIndicesBoiteGlobale, 4);
       EXPECT_EQ(m.indicesBoiteGlobale, (std::vector<double>{0, 1, 2, 3}));
     }},
    {"restart entries repeat the word before",
     blocCellules("{ PasCellule= 0.05 } ",
                  "{ Reprise= { NomFichier= a } } { Reprise= { NomFichier= b } { Compteur= 12 } } "
                  "{ Reprise= { Sortie= 3 } } "),
     [](const ModeleCellules& m, const std::string& s) {
       // Within an entry the words are read in the order file, output, counter, and an absent one
       // repeats the word before it: the first entry gives a, a, a and the second b, b, 12.
       // Nothing passes from one entry to the next, so the third, which starts with no file, has
       // an empty name, not b.
       EXPECT_EQ(m.repriseFichiers, (std::vector<std::string>{"a", "b", ""}));
       EXPECT_EQ(m.repriseSorties, (std::vector<std::string>{"a", "b", "3"}));
       EXPECT_EQ(m.repriseCompteurs, (std::vector<std::string>{"a", "12", "3"}));
       EXPECT_NE(s.find("Reprise sur 3 fichiers.\n"), std::string::npos);
     }},
    {"enthalpy on one process",
     blocCellules("{ PasCellule= 0.05 } { Enthalpie= 1 } ", "",
                  "{ Fichier: materiau.kwd } { NbStructures= 2 } { Structure= { Type= Liquide } { Numero= 0 } } " +
                    structure("A", puissance, "{ Numero= 1 } ")),
     [](const ModeleCellules& m, const std::string&) {
       EXPECT_TRUE(m.enthalpie);
       // The same material file gives 1 in the next row, where Enthalpie is off; with enthalpy on
       // one process the value ends at 0.
       EXPECT_EQ(m.conversionMicroPas, 0);
       // The liquid has no law, so structures[0] is the solid, which keeps the Numero written in
       // its block.
       EXPECT_EQ(m.structures[0]->donneNumero(), 1);
     }},
    {"micro-step conversion from the material file",
     blocCellules("{ PasCellule= 0.05 } ", "",
                  "{ Fichier: materiau.kwd } { NbStructures= 1 } " + structure("A", puissance, "{ Numero= 1 } ")),
     [](const ModeleCellules& m, const std::string&) { EXPECT_EQ(m.conversionMicroPas, 1); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Taking the printed text out of construit lets a row check both the settings and the messages
    // of one construction.
    std::string imprime;
    std::unique_ptr<ModeleCellules> m = construit(c.texte, &imprime);
    EXPECT_STREQ(m->getType(), "ModeleCellules");
    c.verifie(*m, imprime);
    // Each model is released before the next row builds its own, because a process accepts one
    // working model at a time.
    libere(m);
  }
}

TEST_F(CellulesCles, BlocsRefuses)
{
  std::ofstream("materiau0.kwd") << "{ ConversionMicroPas= 0 }\n";
  struct Refus {
    std::string texte;
    const char* message;
  };
  // A valid material block followed by the braces that close Data, so the rows that spoil the
  // field lists fail on those lists and on nothing else.
  const std::string fin = "{ Materiau= { NbStructures= 1 } " + structure("A") + "} }";
  // Complete field lists, for the row whose only fault is to have no Materiau.
  const std::string listes = "{ NbChampParametre= 6 } { ChampParametre= Dt T Z R TF TD } "
                             "{ NbChampSolution= 3 } { ChampSolution= P M E } ";
  // Two valid structures: the options limited to one structure are then the sole reason to stop.
  const std::string deux = "{ NbStructures= 2 } " + structure("A") + structure("B");
  // Each block has one fault, and the message is a regular expression searched in the output, so a
  // fragment is enough. The limit of 1000000 slices holds for one set and for their sum: 1 +
  // 1000000 is refused although each set passes alone. Numero is checked against the material only
  // with Enthalpie on, for solids and liquid alike, from 0 to 1 here.
  const Refus refus[] = {
    {"{ Type= ModeleCellules } { Data= { ChampParametre= A } { NbChampSolution= 0 } { ChampSolution= } " + fin,
     " Erreur : la cle NbChampParametre n'existe pas!!!"},
    {"{ Type= ModeleCellules } { Data= { NbChampParametre= 1 } { NbChampSolution= 0 } { ChampSolution= } " + fin,
     " Erreur : la cle ChampParametre n'existe pas!!!"},
    {"{ Type= ModeleCellules } { Data= { NbChampParametre= 1 } { ChampParametre= A } { NbChampSolution= 1 } " + fin,
     " Erreur : la cle ChampSolution n'existe pas!!!"},
    {"{ Type= ModeleCellules } { Data= { NbChampParametre= 1 } { ChampParametre= A } { ChampSolution= B } " + fin,
     " Erreur : la cle ChampSolution n'existe pas!!!"},
    {"{ Type= ModeleCellules } { Data= { NbChampParametre= 3 } { ChampParametre= A B } { NbChampSolution= 0 } { ChampSolution= } " + fin,
     "ne contient pas les 3 noms annonces"},
    {"{ Type= ModeleCellules } { Data= { NbChampParametre= -1 } { ChampParametre= A } { NbChampSolution= 0 } { ChampSolution= } " + fin,
     "ne peut annoncer -1 noms"},
    {blocCellules("{ PasCellule= 0 } "), "Erreur : ModeleCellules Automate : Data.Resolution.PasCellule doit etre "
                                         "positive"},
    {blocCellules("{ PasCellule= -0.1 } "), "PasCellule doit etre positive"},
    {blocCellules("{ Map= 1 } "), "Erreur : implementation statique uniquement"},
    {blocCellules("{ StartCallgrindAt= 3 } "),
     "Erreur: nuvlib doit etre compile avec l'option CAFE_CALLGRIND=1 \\(dans ModeleCellules\\) pour utiliser "
     "cette fonction"},
    {blocCellules("{ Enthalpie= 1 } "), "Erreur : Le mot-cle Data.Materiau.Fichier n'existe pas!"},
    {blocCellules("{ Enthalpie= 1 } ", "", "{ Fichier: sans_conversion.kwd } { NbStructures= 0 } "),
     "Erreur : La conversion aux micro pas doit etre specifiee en enthalpie\nDans le fichier '.*sans_conversion.kwd', "
     "ajouter \\{ ConversionMicroPas= 1 \\}"},
    {blocCellules("", "", "{ Fichier: absent.kwd } { NbStructures= 1 } " + structure("A")),
     "Erreur : ModeleCellules Automate : le fichier de materiau .*absent.kwd ne peut etre lu sur ce processus"},
    {"{ Type= ModeleCellules } { Data= " + listes + "}", "Erreur: le mot cle Materiau n'existe pas"},
    {blocCellules("", "", "{ Rien= 0 } "), "Erreur: le mot cle NbStructures n'est pas defini"},
    {blocCellules("", "", "{ NbStructures= 2 } " + structure("A")), "Erreur: 1/2 lois de croissance sont definies"},
    {blocCellules("", "", "{ NbStructures= 1 } { Structure= { Nom= A } } "),
     "Erreur: le mot cle Type n'est pas defini pour la structure 0"},
    {blocCellules("{ Enthalpie= 1 } ", "", "{ Fichier: materiau.kwd } { NbStructures= 1 } " + structure("A")),
     "Erreur: le mot cle Numero n'est pas defini pour la structure 0"},
    {blocCellules("", "", "{ NbStructures= 1 } { Structure= { Type= Dendrite } { Nom= A } { Germes: germes.txt } } "),
     "Erreur: le mot cle LoiCroissance Type n'est pas defini pour la structure 0"},
    {blocCellules("", "", "{ NbStructures= 1 } " + structure("A", "{ LoiCroissance= { Type= Foo } } ")),
     "Erreur: loi de croissance 'Foo' inconnue"},
    {blocCellules("", "", "{ NbStructures= 1 } { Structure= { Type= Dendrite } { Nom= A } " + puissance +
                            champsStructure + "} "),
     " Erreur : la cle Germes n'existe pas pour la structure A"},
    {blocCellules("", "", "{ NbStructures= 1 } { Structure= { Type= Dendrite } { Nom= A } { Germes: absent.txt } " +
                            puissance + champsStructure + "} "),
     "\tLecture du fichier impossible! Aucun grain ne sera cree!"},
    {blocCellules("{ Remelt= 1 } { Potts= 1 } ", "", deux),
     "Erreur: refusion compatible avec la croissance d'une seule structure pour l'instant. A faire en "
     "multistructures."},
    {blocCellules("{ Potts= 1 } ", "", deux),
     "Erreur: modele de Potts compatible avec la croissance d'une seule structure pour l'instant. A faire en "
     "multistructures."},
    {blocCellules("{ Enthalpie= 1 } ", "",
                  "{ Fichier: materiau.kwd } { NbStructures= 1 } " + structure("A", puissance, "{ Numero= 2 } ")),
     "Erreur : ModeleCellules Automate : le Numero 2 de la structure A doit etre entre 0 et 1"},
    {blocCellules("{ Enthalpie= 1 } ", "",
                  "{ Fichier: materiau.kwd } { NbStructures= 2 } { Structure= { Type= Liquide } { Numero= -1 } } " +
                    structure("A", puissance, "{ Numero= 1 } ")),
     "Erreur : ModeleCellules Automate : le Numero -1 du liquide doit etre entre 0 et 1"},
    {blocCellules("", "{ Sortie= { NbChampsAEcrire= 2 } { ChampsAEcrire= Grain Temperature } } "),
     "Erreur: le champ 'Temperature' est inconnu\nLes champs reconnus sont:\nEtat Typeaa Element Numero Processeur "
     "Grain Vitesse Orientation FractionEnveloppe Structure Data ijk \n\n"},
    {blocCellules("", "{ Sortie= { Tranche= { Position= 1 } } } "),
     "Erreur: L'orientation n'est pas definie pour la tranche 0"},
    {blocCellules("", "{ Sortie= { Tranche= { Orientation= x } } { Tranche= { Orientation= w } } } "),
     "Erreur: L'orientation de la tranche 1 doit etre x,y ou z"},
    {blocCellules("", "{ Sortie= { TranchesRegulieres= { NbTranches= 2 } } } "),
     "Erreur: L'orientation n'est pas definie pour les tranches regulieres 0"},
    {blocCellules("", "{ Sortie= { TranchesRegulieres= { Orientation= w } { NbTranches= 1 } } } "),
     "Erreur: L'orientation des tranches regulieres 0 doit etre x,y ou z"},
    {blocCellules("", "{ Sortie= { TranchesRegulieres= { Orientation= x } { NbTranches= 2000000000 } } } "),
     "Erreur : ModeleCellules : NbTranches vaut 2000000000 pour les tranches regulieres 0, au plus 1000000"},
    {blocCellules("", "{ Sortie= { TranchesRegulieres= { Orientation= x } { NbTranches= 1 } } "
                      "{ TranchesRegulieres= { Orientation= y } { NbTranches= 1000000 } } } "),
     "Erreur : ModeleCellules : les tranches regulieres 0 a 1 font plus de 1000000 tranches en tout"},
    {blocCellules("{ BoiteGlobal= { NbIndice= 7 } } "), "Data.Resolution.BoiteGlobal.NbIndice vaut 7"},
    {blocCellules("{ BoiteGlobal= { NbIndice= 4 } { BoiteGlobal_indice= 0 1 } } "),
     "ne contient pas les 4 valeurs annoncees"},
  };
  for (const Refus& r : refus) {
    // The block text serves as the trace because the rows have no title.
    SCOPED_TRACE(r.texte);
    // The model is built in a child process, so the exit leaves the parent running and without a
    // model, ready for the next row.
    EXPECT_EXIT(construitEnMourant(r.texte), testing::ExitedWithCode(1), r.message);
  }
}

// The process keeps one working model: a second block stops the run, and
// a model released frees the place.
TEST_F(CellulesCles, UnSeulModeleParProcessus)
{
  // The first model stays alive during the attempt below; it is what makes the second construction
  // fail.
  std::unique_ptr<ModeleCellules> premier = construit(blocCellules());
  EXPECT_EXIT(construitEnMourant(blocCellules()), testing::ExitedWithCode(1), "Erreur : ModeleCellules Automate : un seul modele ModeleCellules par calcul");
  // After the release the same block must be accepted again in the same process.
  libere(premier);
  std::unique_ptr<ModeleCellules> second = construit(blocCellules());
  EXPECT_NE(second, nullptr);
  // A copy made by Clone is never run and takes no place.
  std::unique_ptr<Modele> copie(second->Clone());
  EXPECT_STREQ(copie->getType(), "ModeleCellules");
  // The copy is destroyed while the original still holds the place, so its end must not free that
  // place or close the log.
  copie.reset();
  libere(second);
  // The release closes the log.
  std::ifstream journal("log-cellules.txt");
  // The inner parentheses keep the statement from being read as a function declaration.
  std::string tout((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
  // Two models were released, so the closing text appears twice: the second model adds to the log
  // instead of starting it afresh, and neither the copy nor the refused model writes an ending.
  EXPECT_EQ(compte(tout, "********\nSites detruits (non germes) : 0\nended on "), 2);
}

TEST_F(CellulesCles, LectureGermes)
{
  struct Cas {
    const char* texte;
    std::vector<double> valeurs;
  };
  // 300 digits make a number near 7.8e299, longer than usual fixed buffers yet still within the
  // range of a double.
  const std::string long_(300, '7');
  // A comment runs from # to the end of its line, even after a value. Tabs separate words like
  // blanks do. A word gives the number it starts with, so -4.5x is -4.5, and one that starts with
  // none, like the lone point, gives 0.
  const Cas cas[] = {
    {"", {}},
    {"# seulement un commentaire 1 2 3", {}},
    {"1 #fin de ligne 9 9\n2\t3e-1\n-4.5x .", {1, 2, 0.3, -4.5, 0}},
    {"#\n#  \n5", {5}},
  };
  for (const Cas& c : cas) {
    std::ofstream("g.txt") << c.texte;
    // A fresh vector for each text, so that values of the row before cannot hide a short read.
    std::vector<double> v;
    // The result tells that the file could be opened, not that it held values: an empty file and
    // one with nothing but a comment both give true.
    EXPECT_TRUE(ModeleCellules::lisFichierGermes("g.txt", v)) << c.texte;
    EXPECT_EQ(v, c.valeurs) << c.texte;
  }
  // Words and comments have no length limit.
  std::ofstream("g.txt") << "#" << std::string(400, 'c') << " 1\n" << long_ << "\n2";
  std::vector<double> v;
  EXPECT_TRUE(ModeleCellules::lisFichierGermes("g.txt", v));
  // The size is asserted because the two elements are indexed next. The comment of 400 letters
  // must vanish with the 1 that follows it.
  ASSERT_EQ(v.size(), 2u);
  // Exact equality holds if the long word is converted whole; a word cut in two would also change
  // the count above.
  EXPECT_EQ(v[0], std::stod(long_));
  EXPECT_EQ(v[1], 2.0);
  // An absent file is reported by the result alone, without ending the process; the model turns it
  // into the stop seen in BlocsRefuses.
  EXPECT_FALSE(ModeleCellules::lisFichierGermes("absent.txt", v));
}

} // namespace
