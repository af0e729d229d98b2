// Boundary-condition generators: lookup by name and the start-up listing,
// TIME_DEPENDENCE, the condition each generator answers for nodes (2-D and
// 3-D) and elements, the list consumed over calls, the rotation and the
// parabola against independent formulas, blocks that hold less than they
// announce, clones and the printed texts.
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "champs/sequentiel/Champ.h"
#include "conditions/CLDefault.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/CLvitesse.h"
#include "conditions/GenCL.h"
#include "conditions/GenCLRotationParabole.h"
#include "conditions/GenCLVitesse.h"
#include "donnees/ManagerDeFichier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The position of a name is its registration index: the registry test compares entry i with
// prototype i and with the listing line "GenCL[i]". A new generator has to be inserted at the
// place where it registers, and the count of 9 asserted in that test has to follow. The loops over
// this list also run the time flag and the stream operator on the new class.
const std::vector<std::string> nomsGenerateurs = {
    "GenCLDefault",          "GenCLvitesseDDL",       "GenCLvitesseImposee",
    "GenCLvitesseNulle",     "GenCLvitesseRotation",  "GenCLvitesseChamp",
    "GenCLStokesMini",       "GenCLVecteurDirichlet", "GenCLDebitParabole"};

// Copies into a standard vector so that gtest can compare whole vectors and print both sides on
// failure. A vector of size 0 gives an empty result, which tests use to recognise a velocity
// without components.
std::vector<double> valeursDe(const Vecteur<double>& v)
{
  std::vector<double> r;
  for (std::uint32_t i = 0; i < v.taille(); ++i) r.push_back(v[i]);
  return r;
}

// Splits on newlines and drops them. A text that ends with a newline yields no extra empty entry,
// and a last line without one is still kept.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// A generator made by name, given the zone's step 0, that read the block
// `{ G= <texte> }`; `erreurs` holds what the reading wrote to stderr.
struct Lu {
  // Null when the name is not registered. The tests dereference it unchecked, so they may pass
  // only registered names to lit().
  std::unique_ptr<GenCL> g;
  std::string erreurs;
};

class Generateurs : public testing::Test {
protected:
  // Runs the real reading path: the text goes to a file, the file is parsed, and sub-block G is
  // handed to a generator made by name. Both the parser and the block are destroyed on return, so
  // whatever the generator needs later it must hold itself.
  Lu lit(const std::string& nom, const std::string& texte)
  {
    // A fresh file name per reading, so that a test which reads several blocks never overwrites an
    // earlier one in its folder. The counter restarts with each test, because gtest builds a new
    // fixture object for each.
    const std::string fichier = dossier / ("g" + std::to_string(numero++) + ".kwd");
    // The stream is a temporary destroyed at the end of this statement, which flushes and closes
    // the file before the parser opens it on the next line.
    std::ofstream(fichier) << "{ G= " << texte << " }\n";
    ManagerDeFichier racine(fichier);
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("G"));
    Lu lu;
    lu.g.reset(GenCL::creeGenCL(nom));
    if (!lu.g) return lu;
    // The step is set before the reading, while neither flag nor plane is known yet. A step set
    // afterwards can act on them: for a time-dependent rotation with a two-component normal it
    // ends the process, as a test below expects. Tests that need a non-zero step call set_de_temps
    // again on the result.
    lu.g->set_de_temps(0.0);
    // Only the reading is captured, so erreurs holds nothing from the creation or the step. gtest
    // allows a single stderr capture at a time, hence it must be closed before a test starts the
    // next one.
    testing::internal::CaptureStderr();
    lu.g->Lire_MDF(bloc.get());
    lu.erreurs = testing::internal::GetCapturedStderr();
    return lu;
  }

  DossierTemporaire dossier;
  int numero = 0;
};

// The answer of a generator and what it wrote to stderr.
struct Reponse {
  std::unique_ptr<ConditionLimite> cl;
  std::string erreurs;
};

// Asks for the condition at a node; the number of coordinates tells the generator whether the mesh
// is 2-D or 3-D. The vector is taken by value so that a non-const pointer can be passed without
// exposing the caller's data. The returned raw pointer is owned by the answer from here on.
Reponse noeud(GenCL& g, std::vector<double> x)
{
  testing::internal::CaptureStderr();
  Reponse r;
  r.cl.reset(g.calculeCL(x.data(), static_cast<unsigned>(x.size())));
  r.erreurs = testing::internal::GetCapturedStderr();
  return r;
}

// An element is asked for with a null pointer and dimension 0, so a generator that sizes its
// answer by the dimension gives an empty one.
Reponse element(GenCL& g)
{
  testing::internal::CaptureStderr();
  Reponse r;
  r.cl.reset(g.calculeCL(nullptr, 0));
  r.erreurs = testing::internal::GetCapturedStderr();
  return r;
}

// A null condition and a condition of another type both fail the cast and record a failure. That
// check matters where an empty vector is the expected value: without it, a missing condition would
// pass for a velocity with no components.
std::vector<double> vitesse(const Reponse& r)
{
  auto* v = dynamic_cast<CLvitesseImposee*>(r.cl.get());
  EXPECT_NE(v, nullptr) << "expected a CLvitesseImposee";
  return v ? valeursDe(v->donneVitesse()) : std::vector<double>{};
}

void attendProche(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance,
                  const std::string& cas)
{
  // A size mismatch stops this helper before it indexes past the shorter vector. The ASSERT leaves
  // only this function, so the calling test goes on to its next case. A tolerance of 0 demands the
  // exact value.
  ASSERT_EQ(obtenu.size(), attendu.size()) << cas;
  for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_NEAR(obtenu[i], attendu[i], tolerance) << cas << " [" << i << "]";
}

// ---------------------------------------------------------------------------
// Lookup and registration

TEST(GenCLRegistre, NamesAreExactAndListedInTheirFixedOrder)
{
  // Fatal, since the loop below indexes the prototypes by position and would run past the end if
  // fewer were registered.
  ASSERT_EQ(prototypesGenCL().nombre(), 9);
  std::vector<std::string> listees;
  // Keeps only lines that begin with "GenCL[", because rfind with position 0 is a prefix test.
  // Other lines of the listing are ignored, and the order of the kept ones is compared as well as
  // their text.
  for (const std::string& l : lignes(listingEnregistrement))
    if (l.rfind("GenCL[", 0) == 0) listees.push_back(l);
  std::vector<std::string> attendues;
  for (std::size_t i = 0; i < nomsGenerateurs.size(); ++i) {
    attendues.push_back("GenCL[" + std::to_string(i) + "] : " + nomsGenerateurs[i]);
    EXPECT_EQ(prototypesGenCL()[static_cast<int>(i)]->getType(), nomsGenerateurs[i]);
    std::unique_ptr<GenCL> parChaine(GenCL::creeGenCL(nomsGenerateurs[i]));
    std::unique_ptr<GenCL> parTexte(GenCL::creeGenCL(nomsGenerateurs[i].c_str()));
    ASSERT_TRUE(parChaine && parTexte) << nomsGenerateurs[i];
    EXPECT_EQ(parChaine->getType(), nomsGenerateurs[i]);
    EXPECT_EQ(parTexte->getType(), nomsGenerateurs[i]);
    // The lookup has to return a new object and not the registered prototype. The unique_ptr above
    // would otherwise delete the prototype, and later lookups would use freed memory.
    EXPECT_NE(parChaine.get(), prototypesGenCL()[static_cast<int>(i)]);
  }
  EXPECT_EQ(listees, attendues);

  // Near misses of a valid name: wrong case, a shortened name, a space before or after, the empty
  // text, the name of a condition class and a valid name with one letter added. They are tried
  // through both overloads, so neither may trim, fold case or match a prefix.
  for (const char* nom : {"gencldefault", "GenCLvitesseimposee", "GENCLSTOKESMINI", "GenCL", "GenCLDefault ",
                          " GenCLDefault", "", "CLDefault", "GenCLDebitParaboleX"}) {
    EXPECT_EQ(std::unique_ptr<GenCL>(GenCL::creeGenCL(std::string(nom))).get(), nullptr) << '"' << nom << '"';
    EXPECT_EQ(std::unique_ptr<GenCL>(GenCL::creeGenCL(nom)).get(), nullptr) << '"' << nom << '"';
  }
  // The cast names the text overload explicitly. A null text is answered with null, like an
  // unknown name, and must not be read.
  EXPECT_EQ(GenCL::creeGenCL(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(Generateurs, TimeDependenceIsYesOrNoExactly)
{
  const std::string deuxLignes =
      "le TIME_DEPENDENCE n'est pas reconnu dans le bloc GenCL\n---> par defaut : TIME_DEPENDENCE == NUV_FALSE\n";
  struct Cas {
    std::string bloc;
    bool attendu;
    std::string erreurs;
  };
  // A missing key is silent and means false, whereas a key whose value is neither YES nor NO, an
  // empty value included, also means false but writes both lines. The match is exact: YESS is not
  // accepted for its first three letters.
  const std::vector<Cas> table = {
      {"", false, ""},
      {"{ TIME_DEPENDENCE= YES }", true, ""},
      {"{ TIME_DEPENDENCE= NO }", false, ""},
      {"{ TIME_DEPENDENCE= yes }", false, deuxLignes},
      {"{ TIME_DEPENDENCE= YESS }", false, deuxLignes},
      {"{ TIME_DEPENDENCE= }", false, deuxLignes},
  };
  // Every class reads the flag first; the keys each one needs are there so
  // that only the flag's lines can appear.
  const std::map<std::string, std::string> cles = {
      {"GenCLvitesseDDL", "{ dimension= 1 } { DegDeLib= 1 }"},
      {"GenCLvitesseImposee", "{ liste= 1 1 5 }"},
      {"GenCLvitesseRotation", "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 0 0 1 } } { vitesse_rotation= 1 }"},
      {"GenCLvitesseChamp", "{ nom_Champ= V }"},
      {"GenCLStokesMini", "{ dimension= 1 } { DegDeLib= 1 } { valeur= 1 }"},
      {"GenCLVecteurDirichlet", "{ ordre= 0 } { DegDeLib= 1 } { valeur= 1 }"},
      {"GenCLDebitParabole",
       "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 0 1 1 } { normale= 1 0 0 } { taille_plan= 0 2 4 } { debit= 8 }"}};
  for (const std::string& nom : nomsGenerateurs)
    for (const Cas& c : table) {
      const auto cle = cles.find(nom);
      // GenCLDefault and GenCLvitesseNulle have no entry in the map and are read with the flag
      // alone. The flag is put in front of the other keys, and the comparison of the whole error
      // text shows that those keys were accepted without a message.
      Lu lu = lit(nom, c.bloc + " " + (cle == cles.end() ? "" : cle->second));
      EXPECT_EQ(lu.g->donneTimeDependence(), c.attendu) << nom << " " << c.bloc;
      EXPECT_EQ(lu.erreurs, c.erreurs) << nom << " " << c.bloc;
    }
}

// ---------------------------------------------------------------------------
// What each generator answers

TEST_F(Generateurs, DefaultNullAndMaskOnNodesAndElements)
{
  Lu defaut = lit("GenCLDefault", "");
  // Reponse owns its condition and can only be moved, so the answers are built directly inside the
  // braced list. The three calls run from left to right, and all of them are made before the loop
  // body starts; that matters for a generator that changes from call to call.
  for (const Reponse& r : {noeud(*defaut.g, {1, 2}), noeud(*defaut.g, {1, 2, 3}), element(*defaut.g)}) {
    ASSERT_NE(dynamic_cast<CLDefault*>(r.cl.get()), nullptr);
    EXPECT_EQ(r.cl->getIndiceType(), 7);
  }

  Lu nulle = lit("GenCLvitesseNulle", "");
  // The zero vector takes its size from the node, so one generator serves 2-D and 3-D meshes. For
  // an element the size is 0: the condition still exists, with its usual type index 4, but its
  // velocity is empty.
  EXPECT_EQ(vitesse(noeud(*nulle.g, {4, 5})), (std::vector<double>{0, 0}));
  EXPECT_EQ(vitesse(noeud(*nulle.g, {4, 5, 6})), (std::vector<double>{0, 0, 0}));
  const Reponse vide = element(*nulle.g);
  EXPECT_EQ(vitesse(vide), std::vector<double>{});
  EXPECT_EQ(vide.cl->getIndiceType(), 4);

  // The mask answers on a mesh of its own dimension only.
  Lu ddl = lit("GenCLvitesseDDL", "{ dimension= 3 } { DegDeLib= 1 0 1 }");
  EXPECT_EQ(ddl.erreurs, "");
  const Reponse r3 = noeud(*ddl.g, {1, 2, 3});
  auto* masque = dynamic_cast<CLvitesseDDL*>(r3.cl.get());
  ASSERT_NE(masque, nullptr);
  EXPECT_EQ(masque->getIndiceType(), 5);
  EXPECT_EQ(valeursDe(masque->donneDegres()), (std::vector<double>{1, 0, 1}));
  // The mask has 3 entries, so a 2-D node and an element, whose dimension is 0, both differ from
  // it and get null rather than a shortened mask.
  EXPECT_EQ(noeud(*ddl.g, {1, 2}).cl.get(), nullptr);
  EXPECT_EQ(element(*ddl.g).cl.get(), nullptr);

  // Without its keys it keeps its (empty) mask, which elements match.
  Lu sansCles = lit("GenCLvitesseDDL", "{ dimension= 2 }");
  // Only the missing key is reported. The mask stays at size 0 even though the dimension was read
  // as 2, so the 2-D node is refused and the element, with dimension 0, is the one that fits.
  EXPECT_EQ(sansCles.erreurs, "la cle DegDeLib du plan n'a pas ete detectee\n");
  EXPECT_EQ(noeud(*sansCles.g, {1, 2}).cl.get(), nullptr);
  const Reponse e = element(*sansCles.g);
  ASSERT_NE(dynamic_cast<CLvitesseDDL*>(e.cl.get()), nullptr);
  EXPECT_EQ(valeursDe(static_cast<CLvitesseDDL*>(e.cl.get())->donneDegres()), std::vector<double>{});
  EXPECT_EQ(lit("GenCLvitesseDDL", "").erreurs,
            "la cle dimension du plan n'a pas ete detectee\nla cle DegDeLib du plan n'a pas ete detectee\n");
}

TEST_F(Generateurs, ImposedVelocityFromAListIsConsumedOnePerCall)
{
  const std::string pasDeCalcul = "Pas de calcul de CL ( GenCLvitesseImposee ), il n'y a pas de vecteur ds la liste "
                                  "ou il n'y a pas de vitesse_constante\n";
  // The list starts with its two counts, here 2 vectors of 3 components, followed by the values
  // vector after vector: (1, 2, 3), then (4, 5, 6).
  Lu lu = lit("GenCLvitesseImposee", "{ liste= 2 3 1 2 3 4 5 6 }");
  EXPECT_EQ(lu.erreurs, "");
  auto& g = static_cast<GenCLvitesseImposee&>(*lu.g);
  // Nodes or elements, 2-D or 3-D: the arguments play no part.
  const Reponse r0 = noeud(g, {9, 9});
  EXPECT_EQ(vitesse(r0), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(r0.cl->getIndiceType(), 4);
  // The index moves as part of the call that answers, so asking for a condition changes the
  // generator. An extra call made only to look at the answer would shift the vectors given to
  // later entities.
  EXPECT_EQ(g.donneIndiceCourant(), 1);
  EXPECT_EQ(vitesse(element(g)), (std::vector<double>{4, 5, 6}));
  // The list is used up with its last vector.
  EXPECT_EQ(g.donneNombreVecteurs(), 0u);
  EXPECT_EQ(g.donneDimensionVecteurs(), 0u);
  EXPECT_TRUE(g.donneListe().empty());
  // Once the list is empty and there is no constant velocity, a call gives null and writes its
  // message, instead of repeating the last vector.
  const Reponse fin = noeud(g, {1, 2, 3});
  EXPECT_EQ(fin.cl.get(), nullptr);
  EXPECT_EQ(fin.erreurs, pasDeCalcul);

  // Read again, the list starts over.
  Lu relu = lit("GenCLvitesseImposee", "{ liste= 1 2 7 8 }");
  EXPECT_EQ(vitesse(noeud(*relu.g, {0, 0})), (std::vector<double>{7, 8}));
  EXPECT_EQ(noeud(*relu.g, {0, 0}).cl.get(), nullptr);

  struct Cas {
    std::string bloc;
    std::vector<double> attendu;  // every call; empty: null
    std::string lecture;
    std::string calcul;
  };
  // A list with a zero count, either of vectors or of components, is read without a message, and
  // the complaint comes at the calls. With an incomplete or unknown block, one line appears at
  // reading and the same call message follows.
  const std::vector<Cas> table = {
      {"{ vitesse_constante= { dimension= 2 } { vitesse= 0.5 -1 } }", {0.5, -1}, "", ""},
      // The list wins over the constant.
      {"{ liste= 1 1 3 } { vitesse_constante= { dimension= 2 } { vitesse= 0.5 -1 } }", {}, "", ""},
      {"{ liste= 0 3 }", {}, "", pasDeCalcul},
      {"{ liste= 2 0 }", {}, "", pasDeCalcul},
      {"{ vitesse_constante= { dimension= 2 } }", {},
       "Le cle dimension ou vitesse n'est pas detectee dans le bloc GenCLvitesseImposee\n", pasDeCalcul},
      {"{ autre= 1 }", {}, "Aucune cle valide n'est detectee dans le bloc GenCLvitesseImposee\n", pasDeCalcul},
  };
  for (const Cas& c : table) {
    Lu l = lit("GenCLvitesseImposee", c.bloc);
    EXPECT_EQ(l.erreurs, c.lecture) << c.bloc;
    // The row with both a list and a constant is checked apart, because its first answer differs
    // from what the table can express. The first call must give 3, the list's only vector, and not
    // (0.5, -1). The row's empty expected vector is not used, and later calls are not checked.
    if (c.bloc.rfind("{ liste= 1 1 3 }", 0) == 0) {
      EXPECT_EQ(vitesse(noeud(*l.g, {0, 0, 0})), std::vector<double>{3}) << c.bloc;
      continue;
    }
    // Three calls on one generator show that the constant velocity is not used up the way a list
    // is, and that a generator with nothing to give repeats its message at each call.
    for (int appel = 0; appel < 3; ++appel) {
      const Reponse r = noeud(*l.g, {0, 0, 0});
      if (c.attendu.empty())
        EXPECT_EQ(r.cl.get(), nullptr) << c.bloc;
      else
        EXPECT_EQ(vitesse(r), c.attendu) << c.bloc;
      EXPECT_EQ(r.erreurs, c.calcul) << c.bloc;
    }
  }
}

TEST_F(Generateurs, FlagsAndValuesForEveryEntity)
{
  struct Cas {
    std::string nom, bloc;
    int indice;
    std::vector<int> drapeaux;
    std::vector<double> valeurs;
    std::string lecture;
  };
  // The Stokes generator announces its component count directly, while the Dirichlet one announces
  // an order, which gives one component more: order 0 has 1 flag and 1 value, order 2 has 3 of
  // each. Keys that are missing after a valid count leave zeros and are reported at reading.
  const std::vector<Cas> table = {
      {"GenCLStokesMini", "{ dimension= 3 } { DegDeLib= 1 1 0 } { valeur= 1.5 -2 0 }", 6, {1, 1, 0}, {1.5, -2, 0}, ""},
      {"GenCLStokesMini", "{ dimension= 2 }", 6, {0, 0}, {0, 0},
       "Le cle DegDeLib n'est pas detectee dans le bloc GenCLStokesMini\n"
       "Le cle valeur n'est pas detectee dans le bloc GenCLStokesMini\n"},
      {"GenCLVecteurDirichlet", "{ ordre= 0 } { DegDeLib= 1 } { valeur= 4 }", 1, {1}, {4}, ""},
      {"GenCLVecteurDirichlet", "{ ordre= 2 } { DegDeLib= 1 0 1 } { valeur= 1 2 3 }", 1, {1, 0, 1}, {1, 2, 3}, ""},
      {"GenCLVecteurDirichlet", "{ ordre= 1 } { DegDeLib= 0 1 }", 1, {0, 1}, {0, 0},
       "Le cle valeur n'est pas detectee dans le bloc GenCLVecteurDirichlet\n"},
  };
  for (const Cas& c : table) {
    Lu l = lit(c.nom, c.bloc);
    EXPECT_EQ(l.erreurs, c.lecture) << c.nom << c.bloc;
    // The same generator answers three entities of different dimension with the same number of
    // components. The size comes from the block alone, never from the entity.
    for (const Reponse& r : {noeud(*l.g, {1, 2}), noeud(*l.g, {1, 2, 3}), element(*l.g)}) {
      ASSERT_NE(r.cl.get(), nullptr) << c.nom << c.bloc;
      EXPECT_EQ(r.cl->getIndiceType(), c.indice) << c.nom;
      // Fatal, because the loop below reads flags and values by index and a shorter condition
      // would be read past its end. The values are then compared exactly, which is sound since
      // they are small numbers with an exact binary form.
      ASSERT_EQ(r.cl->nbComp(), static_cast<int>(c.drapeaux.size())) << c.nom << c.bloc;
      for (std::size_t k = 0; k < c.drapeaux.size(); ++k) {
        EXPECT_EQ(r.cl->get_est_cl(static_cast<int>(k)), c.drapeaux[k]) << c.nom << c.bloc << k;
        EXPECT_EQ(r.cl->get_valeurs()[k], c.valeurs[k]) << c.nom << c.bloc << k;
      }
    }
  }

  // No valid count: a line at reading, and one per call.
  struct Invalide {
    std::string nom, bloc, lecture;
  };
  for (const Invalide& c : std::vector<Invalide>{
           {"GenCLStokesMini", "{ dimension= 0 }", "GenCLStokesMini :: Lire_MDF, la dimension n'est pas valide !!!\n"},
           {"GenCLStokesMini", "", "Le cle dimension n'est pas detectee dans le bloc GenCLStokesMini\n"},
           {"GenCLVecteurDirichlet", "{ ordre= -1 }",
            "GenCLVecteurDirichlet :: Lire_MDF, la dimension n'est pas valide !!!\n"},
           {"GenCLVecteurDirichlet", "", "Le cle ordre n'est pas detectee dans le bloc GenCLVecteurDirichlet\n"}}) {
    Lu l = lit(c.nom, c.bloc);
    EXPECT_EQ(l.erreurs, c.lecture) << c.nom << c.bloc;
    // An invalid count is not reported once and forgotten: the message comes back at each call.
    // This differs from a half-read block, which is silent after its reading line.
    for (int appel = 0; appel < 2; ++appel) {
      const Reponse r = noeud(*l.g, {0, 0, 0});
      EXPECT_EQ(r.cl.get(), nullptr);
      EXPECT_EQ(r.erreurs, "Pas de calcul de CL ( " + c.nom + " ),la dimension des tableaux n'est pas valide !!!\n");
    }
  }
}

TEST_F(Generateurs, FieldValuesByEntityNumber)
{
  Lu l = lit("GenCLvitesseChamp", "{ nom_Champ= Vitesse }");
  auto& g = static_cast<GenCLvitesseChamp&>(*l.g);
  EXPECT_EQ(g.donneNomChamp(), "Vitesse");
  // Without a field: nothing.
  EXPECT_EQ(g.calculeCLEntite(nullptr, 1, "numero_entite"), nullptr);

  // A node field of 3 components on nodes 1..4 (block 0 belongs to no node).
  ChampDefaut champ(4, 4, 3, 1, "Vitesse", 0, "P1_Vecteur");
  // Fifteen values make 5 blocks of 3 components. The integer division k / 3 is the block and k %
  // 3 the component, so entity n holds 10n + c. For k = 14 that is block 4, component 2, value 42;
  // entity 1 reads k = 3 to 5 and gets 10, 11, 12.
  for (int k = 0; k < 15; ++k) champ.getTableauValeurs()[k] = 10.0 * (k / 3) + k % 3;
  // The field is a local object passed by address, so the generator must neither delete it nor be
  // asked for a condition after it has gone.
  g.associeChamp(&champ);
  for (unsigned numero : {1u, 4u}) {
    std::unique_ptr<ConditionLimite> cl(g.calculeCLEntite(nullptr, numero, "numero_entite"));
    ASSERT_NE(cl.get(), nullptr);
    EXPECT_EQ(cl->getIndiceType(), 6);
    // The condition has one component more than the field. The first three are flagged and carry
    // the field's values; the fourth has flag 0 and value 0, so it imposes nothing.
    ASSERT_EQ(cl->nbComp(), 4);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(cl->get_est_cl(c), 1);
      EXPECT_EQ(cl->get_valeurs()[c], 10.0 * numero + c);
    }
    EXPECT_EQ(cl->get_est_cl(3), 0);
    EXPECT_EQ(cl->get_valeurs()[3], 0.0);
  }
  // Past the field's values, and through the coordinate road: nothing.
  EXPECT_EQ(g.calculeCLEntite(nullptr, 5, "numero_entite"), nullptr);
  EXPECT_EQ(noeud(g, {1, 2, 3}).cl.get(), nullptr);
  EXPECT_EQ(element(g).cl.get(), nullptr);

  // A reading without the name empties it and keeps the field.
  Lu sans = lit("GenCLvitesseChamp", "");
  EXPECT_EQ(sans.erreurs, "Le cle nom_Champ n'est pas detectee dans le bloc GenCLvitesseChamp\n");
  EXPECT_EQ(static_cast<GenCLvitesseChamp&>(*sans.g).donneNomChamp(), "");
}

// ---------------------------------------------------------------------------
// Rotation

std::vector<double> produitVectoriel(const std::vector<double>& a, const std::vector<double>& b)
{
  // Right-handed product a x b, written out here so that the expected values do not depend on the
  // vector code under test. For a = (0, 0, 1) and b = (1, 0, 0) it gives (0, 1, 0).
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::string blocRotation(const std::vector<double>& c, const std::vector<double>& n, double w, bool temps)
{
  std::ostringstream b;
  // Seventeen significant digits let a double survive the trip through text unchanged. With the
  // default of 6, the generator would read slightly different numbers from those used for the
  // expected values, and the 1e-12 tolerance would fail.
  b.precision(17);
  b << (temps ? "{ TIME_DEPENDENCE= YES } " : "") << "{ plan= { dimension= 3 } { point= " << c[0] << " " << c[1]
    << " " << c[2] << " } { normale= " << n[0] << " " << n[1] << " " << n[2] << " } } { vitesse_rotation= " << w
    << " }";
  return b.str();
}

TEST_F(Generateurs, RotationSteadyIsOmegaNCrossXMinusC)
{
  struct Cas {
    std::vector<double> c, n;
    double w;
    std::vector<double> x, attendu;
  };
  // The normal gives only a direction: (0, 0, 2) counts as (0, 0, 1), so with speed 1 the node (1,
  // 0, 0) moves at (0, 1, 0) and not at twice that. In the last row the node (2, 1) lies at (1, 0)
  // from the centre; turning about z at speed -1 gives (0, -1).
  const std::vector<Cas> table = {
      {{0, 0, 0}, {0, 0, 2}, 1, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 2}, 1, {0, 1, 5}, {-1, 0, 0}},
      {{0, 0, 0}, {0, 0, -1}, 1, {1, 0, 0}, {0, -1, 0}},
      // 2-D: the axis is z whatever the normal.
      {{0, 0, 0}, {1, 0, 0}, 2, {1, 0}, {0, 2}},
      {{1, 1, 0}, {0, 3, 0}, -1, {2, 1}, {0, -1}},
  };
  for (const Cas& c : table) {
    Lu l = lit("GenCLvitesseRotation", blocRotation(c.c, c.n, c.w, false));
    EXPECT_EQ(l.erreurs, "");
    const Reponse r = noeud(*l.g, c.x);
    attendProche(vitesse(r), c.attendu, 1e-12, "node " + std::to_string(c.x[0]));
    EXPECT_EQ(r.erreurs, "");
    // Elements: one line each, no condition.
    const Reponse e = element(*l.g);
    EXPECT_EQ(e.cl.get(), nullptr);
    // The element's message is written at the call, while the reading and the node answer were
    // both silent. Here the plane itself is usable, so only the dimension 0 is refused.
    EXPECT_EQ(e.erreurs, "la dimension du maillage est intraitable pour le moment\n");
  }

  // A fixed seed draws the same cases at each run, so the case number in a failure message is
  // enough to find it again. The braced lists below evaluate from left to right, which keeps the
  // order of the draws defined.
  std::mt19937 alea(12345);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int essai = 0; essai < 20; ++essai) {
    const std::vector<double> c = {u(alea), u(alea), u(alea)}, n = {u(alea), u(alea), u(alea)};
    const double w = u(alea);
    Lu l = lit("GenCLvitesseRotation", blocRotation(c, n, w, false));
    const double longueur = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const std::vector<double> a = {n[0] / longueur, n[1] / longueur, n[2] / longueur};
    // Several nodes are asked of one generator, which also shows that a steady rotation keeps
    // nothing from one call to the next.
    for (int k = 0; k < 5; ++k) {
      const std::vector<double> x = {u(alea), u(alea), u(alea)};
      std::vector<double> attendu = produitVectoriel(a, {x[0] - c[0], x[1] - c[1], x[2] - c[2]});
      for (double& v : attendu) v *= w;
      attendProche(vitesse(noeud(*l.g, x)), attendu, 1e-12, "random case " + std::to_string(essai));
    }
  }
}

// Rodrigues' rotation of r about the unit axis a by the angle t.
std::vector<double> tourne(const std::vector<double>& r, const std::vector<double>& a, double t)
{
  const std::vector<double> axr = produitVectoriel(a, r);
  const double ar = a[0] * r[0] + a[1] * r[1] + a[2] * r[2];
  std::vector<double> s(3);
  // The part across the axis turns through cos and sin, and the last term restores the part along
  // the axis. The formula holds only for an axis of length 1. For r = (1, 0, 0), a = (0, 0, 1) and
  // a quarter turn, a x r = (0, 1, 0) and the result is (0, 1, 0).
  for (int i = 0; i < 3; ++i) s[i] = r[i] * std::cos(t) + axr[i] * std::sin(t) + a[i] * ar * (1 - std::cos(t));
  return s;
}

TEST_F(Generateurs, RotationOverOneStepIsTheDisplacementOverTheStep)
{
  const double pi = std::acos(-1.0);
  // A quarter turn over one step.
  Lu quart = lit("GenCLvitesseRotation", blocRotation({0, 0, 0}, {0, 0, 1}, pi, true));
  // The angle is pi x 0.5, so (1, 0, 0) goes to (0, 1, 0). The displacement (-1, 1, 0) divided by
  // the step 0.5 gives (-2, 2, 0), whereas the steady formula would give (0, pi, 0). The step is
  // set after the reading because it needs the speed and the plane.
  quart.g->set_de_temps(0.5);
  attendProche(vitesse(noeud(*quart.g, {1, 0, 0})), {-2, 2, 0}, 1e-12, "quarter turn");

  std::mt19937 alea(777);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int essai = 0; essai < 20; ++essai) {
    const std::vector<double> c = {u(alea), u(alea), u(alea)}, n = {u(alea), u(alea), u(alea)};
    // The step lies between 0.1 and about 2.1. It is kept away from zero because the expected
    // velocity divides by it, and small steps magnify rounding errors.
    const double w = u(alea), pas = 0.1 + std::fabs(u(alea));
    Lu l = lit("GenCLvitesseRotation", blocRotation(c, n, w, true));
    l.g->set_de_temps(pas);
    const double longueur = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const std::vector<double> a = {n[0] / longueur, n[1] / longueur, n[2] / longueur};
    const std::vector<double> x = {u(alea), u(alea), u(alea)};
    const std::vector<double> r = tourne({x[0] - c[0], x[1] - c[1], x[2] - c[2]}, a, w * pas);
    std::vector<double> attendu(3);
    // The turned node is the centre plus the turned arm, and the velocity is the chord from the
    // old position to the new one over the step. The wider tolerance of 1e-10 leaves room for the
    // subtraction and for the division by a small step.
    for (int i = 0; i < 3; ++i) attendu[i] = (c[i] + r[i] - x[i]) / pas;
    attendProche(vitesse(noeud(*l.g, x)), attendu, 1e-10, "step case " + std::to_string(essai));
  }

  // A zero step keeps the steady formula.
  Lu zero = lit("GenCLvitesseRotation", blocRotation({0, 0, 0}, {0, 0, 1}, 1, true));
  zero.g->set_de_temps(0.0);
  // With a step of 0 the displacement formula would divide zero by zero. The expected (0, 1, 0) is
  // speed 1 times the axis z crossed with the node.
  attendProche(vitesse(noeud(*zero.g, {1, 0, 0})), {0, 1, 0}, 1e-12, "zero step");

  // On a 2-D mesh a normal off z gives a third component, dropped with a
  // warning.
  Lu plan2d = lit("GenCLvitesseRotation", blocRotation({0, 0, 0}, {1, 0, 0}, pi, true));
  plan2d.g->set_de_temps(0.5);
  const Reponse r = noeud(*plan2d.g, {0, 1});
  // The quarter turn about x sends (0, 1, 0) to (0, 0, 1). The displacement over 0.5 is (0, -2,
  // 2), and a 2-D mesh keeps (0, -2). Unlike the steady case on a 2-D mesh, the normal that was
  // read is really used here.
  attendProche(vitesse(r), {0, -2}, 1e-12, "2-D truncated");
  EXPECT_EQ(r.erreurs, "Attention, le vecteur de rotation a ete tronque\n");
}

TEST_F(Generateurs, RotationWithoutAUsablePlane)
{
  struct Cas {
    std::string bloc, lecture;
  };
  // A plane of dimension 2 is read without a complaint and still gives no condition. In the last
  // row, the plane without its dimension is reported together with the missing speed.
  for (const Cas& c : std::vector<Cas>{
           {"", "Le cle plan n'est pas detectee dans le bloc GenCLvitesseRotation\n"},
           {"{ plan= { dimension= 2 } { point= 0 0 } { normale= 0 1 } } { vitesse_rotation= 1 }", ""},
           {"{ plan= { point= 0 0 0 } { normale= 0 0 1 } }",
            "la cle dimension du plan n'a pas ete detectee\npas de lecture de vitesse_rotation\n"}}) {
    Lu l = lit("GenCLvitesseRotation", c.bloc);
    EXPECT_EQ(l.erreurs, c.lecture) << c.bloc;
    // No condition and no message, even for the element: the missing plane is noticed before the
    // mesh dimension, which would otherwise write its own line.
    for (const Reponse& r : {noeud(*l.g, {1, 0, 0}), noeud(*l.g, {1, 0}), element(*l.g)}) {
      EXPECT_EQ(r.cl.get(), nullptr) << c.bloc;
      EXPECT_EQ(r.erreurs, "") << c.bloc;
    }
  }
}

TEST_F(Generateurs, RotationStepWithANormalOfTwoComponentsEndsTheRun)
{
  Lu l = lit("GenCLvitesseRotation",
             "{ TIME_DEPENDENCE= YES } { plan= { dimension= 2 } { point= 0 0 } { normale= 0 1 } } "
             "{ vitesse_rotation= 1 }");
  // gtest runs the statement in a child process and checks its exit code and its error text, so
  // the test program survives. The block is read in the parent, outside the macro, which means
  // that reading alone must not end the run.
  EXPECT_EXIT(l.g->set_de_temps(0.1), testing::ExitedWithCode(1), "Matrice<T>::Rotation_R3, erreur de dimension");
}

// ---------------------------------------------------------------------------
// Parabola

const std::string blocParabole =
    "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 0 1 1 } { normale= 1 0 0 } { taille_plan= 0 2 4 } { debit= 8 }";

TEST_F(Generateurs, ParabolaProfile)
{
  Lu l = lit("GenCLDebitParabole", blocParabole);
  EXPECT_EQ(l.erreurs, "");
  struct Cas {
    std::vector<double> x, attendu;
  };
  // S = 2 x 4 = 8, so the centre gets the normal itself; m = 0.5 gives 0.75;
  // the edge of a weight-1 direction 0; beyond it the flow reverses; the
  // weight-0 direction plays no part.
  for (const Cas& c : std::vector<Cas>{{{0, 0, 0}, {1, 0, 0}},
                                       {{0, 0.5, 1}, {0.75, 0, 0}},
                                       {{0, 1, 0}, {0, 0, 0}},
                                       {{0, 0, -2}, {0, 0, 0}},
                                       {{0, 2, 0}, {-3, 0, 0}},
                                       {{5, 0.5, 0}, {0.75, 0, 0}}}) {
    // The factor is 1 - m². At (0, 0.5, 1) the offsets are 0.5 of the half size 1 and 1 of the
    // half size 2, both 0.5, and the result is 0.75; multiplying one parabola per direction would
    // give 0.5625. At (0, 2, 0), m = 2 gives 1 - 4 = -3.
    const Reponse r = noeud(*l.g, c.x);
    attendProche(vitesse(r), c.attendu, 1e-14, "node (" + std::to_string(c.x[1]) + ", " + std::to_string(c.x[2]) + ")");
    EXPECT_EQ(r.erreurs, "");
  }
  const Reponse e = element(*l.g);
  EXPECT_EQ(e.cl.get(), nullptr);
  EXPECT_EQ(e.erreurs, "la dimension du maillage est intraitable pour le moment\n");

  // 2-D: the third weight is switched off for good, and a flow along z is
  // dropped with a warning.
  Lu plan = lit("GenCLDebitParabole", "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 1 1 1 } { normale= 1 0 0 } "
                                      "{ taille_plan= 2 2 0 } { debit= 4 }");
  // The area is 2 x 2 = 4, so the flow rate 4 gives 1 at the centre. The node lies at half of the
  // half size 1, hence 0.75.
  attendProche(vitesse(noeud(*plan.g, {0.5, 0})), {0.75, 0}, 1e-14, "2-D");
  // Read after the 2-D call on purpose: the block set this weight to 1, and it is the call that
  // cleared it. Answering a 2-D node therefore changes what the generator holds.
  EXPECT_EQ(static_cast<GenCLDebitParabole&>(*plan.g).donneDegDeLib()[2], 0.0);
  Lu selonZ = lit("GenCLDebitParabole", "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 1 1 0 } { normale= 0 0 1 } "
                                        "{ taille_plan= 2 2 0 } { debit= 4 }");
  const Reponse tronquee = noeud(*selonZ.g, {0, 0});
  // The velocity is (0, 0, 1) at the centre, and its only non-zero component is the one a 2-D mesh
  // cannot carry. The condition still exists and imposes exactly zero, hence the tolerance of 0.
  attendProche(vitesse(tronquee), {0, 0}, 0.0, "2-D along z");
  EXPECT_EQ(tronquee.erreurs, "Attention, les conditions limites ont ete tronquees\n");

  // With a time step the velocity is zero.
  Lu temps = lit("GenCLDebitParabole", "{ TIME_DEPENDENCE= YES } " + blocParabole);
  // Without the flag, the same block and node give (1, 0, 0). Only the flag together with a
  // non-zero step makes the difference.
  temps.g->set_de_temps(0.1);
  attendProche(vitesse(noeud(*temps.g, {0, 0, 0})), {0, 0, 0}, 0.0, "time step");
}

TEST_F(Generateurs, ParabolaWithoutAUsableRectangle)
{
  struct Cas {
    std::string bloc, lecture;
  };
  // One zero size is accepted, as in the sizes 0 2 4 and 2 2 0 used above. With 0 2 0 only one
  // size is left, so the area is zero and the flow rate cannot be divided by it.
  for (const Cas& c : std::vector<Cas>{
           {"{ dimension= 2 } { centre= 0 0 } { DegDeLib= 1 1 } { normale= 1 0 } { taille_plan= 2 2 } { debit= 1 }", ""},
           {"{ debit= 1 }", "la cle dimension du plan n'a pas ete detectee\n"},
           {"{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 1 1 1 } { normale= 1 0 0 } { taille_plan= 0 2 0 } "
            "{ debit= 1 }",
            "Attention : GenCLDebitParabole : la cle taille_plan donne un rectangle d'aire nulle, aucune condition "
            "n'est donnee\n"}}) {
    Lu l = lit("GenCLDebitParabole", c.bloc);
    EXPECT_EQ(l.erreurs, c.lecture) << c.bloc;
    for (const Reponse& r : {noeud(*l.g, {0, 0, 0}), noeud(*l.g, {0, 0})}) {
      EXPECT_EQ(r.cl.get(), nullptr) << c.bloc;
      EXPECT_EQ(r.erreurs, "") << c.bloc;
    }
  }
}

// ---------------------------------------------------------------------------
// Blocks that hold less than they announce: one line, then no condition and
// no further message, whatever the entity.

TEST_F(Generateurs, HalfReadBlockGivesOneLineAndNoCondition)
{
  struct Cas {
    std::string nom, bloc, cle, raison;
  };
  const std::string court = "ne contient pas ce qu'elle annonce";
  // The third field is the key as the message names it, with a dotted path for a key inside a
  // sub-block. An order of -5 is reported as too many components and not as negative, while an
  // order of -1, which makes a count of 0, belongs to the invalid counts tested above.
  const std::vector<Cas> table = {
      {"GenCLvitesseDDL", "{ dimension= 3 } { DegDeLib= 1 0 }", "DegDeLib", court},
      {"GenCLvitesseDDL", "{ dimension= trois } { DegDeLib= 1 0 1 }", "dimension", court},
      {"GenCLvitesseDDL", "{ dimension= -2 } { DegDeLib= 1 0 1 }", "dimension", "est negative"},
      {"GenCLvitesseImposee", "{ liste= 2 3 1 2 3 4 5 }", "liste", court},
      // A count far beyond the value sizes nothing.
      {"GenCLvitesseImposee", "{ liste= 4000000000 4000000000 1 2 3 }", "liste", court},
      {"GenCLvitesseImposee", "{ liste= -1 3 }", "liste", court},
      {"GenCLvitesseImposee", "{ vitesse_constante= { dimension= 3 } { vitesse= 1 2 } }",
       "vitesse_constante.vitesse", court},
      {"GenCLStokesMini", "{ dimension= 2 } { DegDeLib= 1 } { valeur= 1 2 }", "DegDeLib", court},
      {"GenCLStokesMini", "{ dimension= 2 } { DegDeLib= 1 1 } { valeur= 1 x }", "valeur", court},
      {"GenCLStokesMini", "{ dimension= 1000000000 }", "dimension", "annonce plus de 16000 composantes"},
      {"GenCLVecteurDirichlet", "{ ordre= -5 }", "ordre", "annonce plus de 16000 composantes"},
      {"GenCLvitesseRotation",
       "{ plan= { dimension= 3 } { point= 0 0 } { normale= 0 0 1 } } { vitesse_rotation= 1 }", "plan.point", court},
      {"GenCLvitesseRotation",
       "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 0 0 1 } } { vitesse_rotation= vite }",
       "vitesse_rotation", court},
      {"GenCLDebitParabole",
       "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 0 1 1 } { normale= 1 0 } { taille_plan= 0 2 4 } { debit= 8 }",
       "normale", court},
      {"GenCLDebitParabole", "{ dimension= 3 } { centre= 0 0 0 } { DegDeLib= 0 1 1 } { normale= 1 0 0 } { debit= 8 }",
       "taille_plan", "est absente"},
  };
  for (const Cas& c : table) {
    Lu l = lit(c.nom, c.bloc);
    EXPECT_EQ(l.erreurs, "Attention : " + c.nom + " : la cle " + c.cle + " " + c.raison +
                             ", aucune condition n'est donnee\n")
        << c.nom << " " << c.bloc;
    // The generator remembers that its reading failed. This is what keeps the calls below silent,
    // where an empty list, an invalid count or an element would otherwise write a message.
    EXPECT_TRUE(l.g->estIncomplet());
    for (const Reponse& r : {noeud(*l.g, {0, 0, 0}), noeud(*l.g, {0, 0}), element(*l.g)}) {
      EXPECT_EQ(r.cl.get(), nullptr) << c.nom << " " << c.bloc;
      EXPECT_EQ(r.erreurs, "") << c.nom << " " << c.bloc;
    }
    // A clone answers as its source.
    std::unique_ptr<GenCL> clone(l.g->Clone());
    EXPECT_EQ(noeud(*clone, {0, 0, 0}).cl.get(), nullptr) << c.nom;
  }

  // A half-read parabola keeps the rectangle it had: read again without
  // "dimension", it answers from the earlier complete block.
  Lu l = lit("GenCLDebitParabole", blocParabole);
  const std::string fichier = dossier / "relu.kwd";
  // Block A announces three components but gives the centre only two, so its reading fails midway.
  // Block B holds nothing but the flow rate.
  std::ofstream(fichier) << "{ A= { dimension= 3 } { centre= 9 9 } { debit= 8 } } { B= { debit= 8 } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> a(racine.creeManagerCle("A")), b(racine.creeManagerCle("B"));
  testing::internal::CaptureStderr();
  // The messages of both readings are captured only to keep them off the console; their text is
  // not checked here.
  l.g->Lire_MDF(a.get());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(noeud(*l.g, {0, 0, 0}).cl.get(), nullptr);
  testing::internal::CaptureStderr();
  l.g->Lire_MDF(b.get());
  testing::internal::GetCapturedStderr();
  // Reading B lifts the refusal left by A. The centre must still be the origin of the first block:
  // with a centre at 9 in the second direction the offset would be 9 half sizes, and the factor 1
  // - 81 = -80 instead of 1.
  attendProche(vitesse(noeud(*l.g, {0, 0, 0})), {1, 0, 0}, 1e-14, "read again");
}

// ---------------------------------------------------------------------------
// Clones and texts

TEST_F(Generateurs, CloneOutlivesItsSource)
{
  struct Cas {
    std::string nom, bloc;
    std::vector<double> x;
  };
  // These blocks can be asked several times with the same result, so source and clone can be
  // compared call for call. The list and the field need their own checks and are treated after the
  // loop.
  for (const Cas& c : std::vector<Cas>{
           {"GenCLvitesseDDL", "{ dimension= 2 } { DegDeLib= 1 0 }", {1, 2}},
           {"GenCLvitesseImposee", "{ vitesse_constante= { dimension= 2 } { vitesse= 3 4 } }", {1, 2}},
           {"GenCLStokesMini", "{ dimension= 2 } { DegDeLib= 1 0 } { valeur= 5 6 }", {1, 2}},
           {"GenCLVecteurDirichlet", "{ ordre= 1 } { DegDeLib= 1 0 } { valeur= 5 6 }", {1, 2}},
           {"GenCLvitesseRotation", blocRotation({1, 0, 0}, {0, 0, 1}, 2, false), {1, 2, 3}},
           {"GenCLDebitParabole", blocParabole, {0, 0.5, 1}}}) {
    Lu l = lit(c.nom, c.bloc);
    std::ostringstream avant;
    // The step is changed after the reading so that the clone also has to carry it; it appears in
    // the printed text. None of these blocks sets the time flag, so the formulas stay steady.
    l.g->set_de_temps(0.25);
    l.g->affiche(avant);
    std::unique_ptr<GenCL> clone(l.g->Clone());
    const Reponse attendue = noeud(*l.g, c.x);
    // The source is destroyed before the clone is used. If the clone shared an array with it, it
    // would now print or answer from freed memory.
    l.g.reset();
    std::ostringstream apres;
    clone->affiche(apres);
    EXPECT_EQ(apres.str(), avant.str()) << c.nom;
    const Reponse r = noeud(*clone, c.x);
    ASSERT_NE(r.cl.get(), nullptr) << c.nom;
    EXPECT_EQ(r.cl->getIndiceType(), attendue.cl->getIndiceType()) << c.nom;
    std::ostringstream ta, tb;
    attendue.cl->affiche(ta);
    r.cl->affiche(tb);
    // Comparing the printed forms lets one check serve different condition classes without a cast
    // for each.
    EXPECT_EQ(tb.str(), ta.str()) << c.nom;
  }

  // The list of a clone is its own: consuming one leaves the other whole.
  Lu liste = lit("GenCLvitesseImposee", "{ liste= 2 1 7 8 }");
  std::unique_ptr<GenCL> clone(liste.g->Clone());
  // The clone uses up both of its vectors first. The source must then still start at 7, which
  // would fail if the list or the current index were shared.
  EXPECT_EQ(vitesse(noeud(*clone, {0, 0})), std::vector<double>{7});
  EXPECT_EQ(vitesse(noeud(*clone, {0, 0})), std::vector<double>{8});
  EXPECT_EQ(vitesse(noeud(*liste.g, {0, 0})), std::vector<double>{7});

  // The field is shared, not copied.
  Lu champ = lit("GenCLvitesseChamp", "{ nom_Champ= V }");
  ChampDefaut v(2, 2, 1, 1, "V", 0, "P1_Scalaire");
  static_cast<GenCLvitesseChamp&>(*champ.g).associeChamp(&v);
  std::unique_ptr<GenCL> copie(champ.g->Clone());
  champ.g.reset();
  // The source generator is already gone, so this also shows that destroying it leaves the field
  // in place.
  EXPECT_EQ(static_cast<GenCLvitesseChamp&>(*copie).donneChamp(), &v);
  // Written after the cloning, so the value 42 can only be seen through the shared field. The
  // field has one component, hence index 2 is entity 2, with index 0 belonging to no node.
  v.getTableauValeurs()[2] = 42.0;
  std::unique_ptr<ConditionLimite> cl(copie->calculeCLEntite(nullptr, 2, "numero_entite"));
  ASSERT_NE(cl.get(), nullptr);
  EXPECT_EQ(cl->get_valeurs()[0], 42.0);
}

TEST_F(Generateurs, PrintedTexts)
{
  const std::string base = "TIME_DEPENDENCE : NO\npas_de_temps : 0\n";
  struct Cas {
    std::string nom, bloc, texte;
  };
  // The base text carries the step 0 that lit() sets. List entries are printed as
  // [vector,component], and absent data appears as NULL rather than being left out.
  const std::vector<Cas> table = {
      {"GenCLDefault", "", base},
      {"GenCLvitesseNulle", "{ TIME_DEPENDENCE= YES }", "TIME_DEPENDENCE : YES\npas_de_temps : 0\n"},
      {"GenCLvitesseDDL", "{ dimension= 2 } { DegDeLib= 1 0 }", base + "DegDeLib : \n( 1 )\n( 0 )\n\n"},
      {"GenCLvitesseImposee", "{ liste= 2 2 1 2 3 4 }",
       base + "nbre de vecteur vitesse : 2\ndimension des vecteurs vitesse : 2\nindice_courant : 0\n"
              "tab_liste[0,0] : 1\ntab_liste[0,1] : 2\ntab_liste[1,0] : 3\ntab_liste[1,1] : 4\n"
              "vitesse_constante : NULL\n"},
      {"GenCLvitesseImposee", "{ vitesse_constante= { dimension= 1 } { vitesse= 2.5 } }",
       base + "nbre de vecteur vitesse : 0\ndimension des vecteurs vitesse : 0\nindice_courant : 0\n"
              "tab_liste : NULL\nvitesse_constante : ( 2.5 )\n\n"},
      {"GenCLvitesseChamp", "{ nom_Champ= V }", base + "nom_Champ : V\nle_Champ : NULL\n"},
      {"GenCLStokesMini", "{ dimension= 2 } { DegDeLib= 1 0 } { valeur= 1.5 0 }",
       base + "Dimension du vecteur : 2\nDegree De Liberte : [ 1 0 ]\nValeur : [ 1.5 0 ]\n"},
      {"GenCLVecteurDirichlet", "", base + "Dimension du vecteur : 0\nDegree De Liberte : NULL\nValeur : NULL\n"},
      {"GenCLvitesseRotation", blocRotation({0, 0, 0}, {0, 0, 1}, 2, false),
       base + "Plan de la rotation : \n" + "@plan" + "\nVitesse de la rotation : 2\n"},
      {"GenCLDebitParabole", blocParabole,
       base + "Centre : \n( 0 )\n( 0 )\n( 0 )\n\nNormale : \n( 1 )\n( 0 )\n( 0 )\n\n"
              "Degre de liberte bloques : \n( 0 )\n( 1 )\n( 1 )\n\nTaille du plan : \n( 0 )\n( 2 )\n( 4 )\n\n"
              "Debit impose : 8\n"},
  };
  for (const Cas& c : table) {
    Lu l = lit(c.nom, c.bloc);
    std::ostringstream o;
    o << *l.g;
    std::string attendu = c.texte;
    // The marker stands for the plane's own output, which is inserted here, so this test does not
    // fix how a plane is printed. The length 5 is that of "@plan" and has to change with it.
    if (const auto p = attendu.find("@plan"); p != std::string::npos) {
      std::ostringstream plan;
      plan << static_cast<GenCLvitesseRotation&>(*l.g).donnePlan();
      attendu.replace(p, 5, plan.str());
    }
    EXPECT_EQ(o.str(), attendu) << c.nom;
  }

  // With the time flag the rotation also prints its matrix.
  Lu rotation = lit("GenCLvitesseRotation", blocRotation({0, 0, 0}, {0, 0, 1}, 0, true));
  // The matrix is read back from the generator for the expected text, so what is tested is that
  // the line appears and where, not the matrix values.
  rotation.g->set_de_temps(1.0);
  std::ostringstream o, plan, matrice;
  rotation.g->affiche(o);
  const auto& g = static_cast<GenCLvitesseRotation&>(*rotation.g);
  plan << g.donnePlan();
  matrice << g.donneMatriceRotation();
  EXPECT_EQ(o.str(), "TIME_DEPENDENCE : YES\npas_de_temps : 1\nPlan de la rotation : \n" + plan.str() +
                         "\nVitesse de la rotation : 0\nmatrice de la rotation : " + matrice.str() + "\n");

  // The unwritten operations say so on the error stream.
  for (const std::string& nom : nomsGenerateurs) {
    std::unique_ptr<GenCL> g(GenCL::creeGenCL(nom));
    std::istringstream entree("1 2 3");
    testing::internal::CaptureStderr();
    entree >> *g;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              nom + " :: Lecture , A FAIRE" + (nom == "GenCLDefault" ? " !!!" : "") + "\n");
    // The stream must still be at its start. tellg returns -1 on a failed stream, so this also
    // shows that the call left no error state behind.
    EXPECT_EQ(entree.tellg(), 0) << nom << " read something";
  }
  GenCLDefault a, b;
  GenCLDebitParabole p, q;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(a == b);
  // The inequality goes through operator==, as the second expected line shows: it names operator==
  // although != was called.
  EXPECT_FALSE(p != q);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "GenCLDefault :: operator==, A FAIRE\nGenCLDebitParabole :: operator==, A FAIRE\n");
}

}  // namespace
