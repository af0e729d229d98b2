// The table lookup model at every process count, on the rectangle of
// CasModeles.h (nodes x = 0..5, y = 0..4, cut in slices): node fields from
// the x coordinate, element fields from a field of varied values and a
// constant one. Every own and ghost entity holds the value the table gives
// for its parameters, and a ghost update changes nothing: each process
// fills its ghosts itself.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

// Every entity of the field, own and ghost, against `attendu` of the
// entity; then the ghost update must leave every value as it was.
void verifieEntites(const char* nomSolution, const std::function<double(int)>& attendu)
{
  Champ_Par* s = champ(nomSolution);
  ASSERT_TRUE(s);
  std::vector<double> avant;
  for (int i = s->getIndiceDebut(); i < s->getNbTotal(); ++i) {
    avant.push_back(s->getValeur(i, 0));
    EXPECT_NEAR(s->getValeur(i, 0), attendu(i), 1e-12) << nomSolution << " entity " << i << " rank " << rangEssai();
  }
  // The slices share entities: some process holds ghosts.
  int fantomes = s->getNbTotal() - s->getIndiceFin();
  MPI_Allreduce(MPI_IN_PLACE, &fantomes, 1, MPI_INT, MPI_SUM, communicateur());
  if (nbProcsEssai() > 1) { EXPECT_GT(fantomes, 0) << nomSolution; }
  s->miseAJourRecouvrement();
  for (int i = s->getIndiceDebut(); i < s->getNbTotal(); ++i)
    EXPECT_EQ(s->getValeur(i, 0), avant[i - s->getIndiceDebut()]) << nomSolution << " ghost " << i << " rank "
                                                                      << rangEssai();
}

// Rows x = 0, 2, 5 of two value columns.
const char* tableNoeuds = "CourbeTabuleeMulti 3 1 2  0 0 100  2 4 80  5 6 0";

double lambda(double x)
{
  x = std::clamp(x, 0.0, 5.0);
  return x <= 2 ? 2 * x : 4 + 2 * (x - 2) / 3;
}
double cp(double x)
{
  x = std::clamp(x, 0.0, 5.0);
  return x <= 2 ? 100 - 10 * x : 80 - 80 * (x - 2) / 3;
}

} // namespace

// Node fields from the x coordinate; the table file included by the key,
// or the data file itself; the primary key given or taken from the last
// solution field (which prints the line); every accepted operation.
TEST(ModeleZoneTableMulti, ChampsAuxNoeuds)
{
  struct Cas {
    const char* description;
    std::string cles;    // more keys of Data
    bool tableIncluse;   // the table in its own file, else in the data file
    bool cleParDefaut;   // the default-key line is printed
  };
  const Cas cas[] = {
    {"default key, included file", "", true, true},
    {"given key", "{ NomClePrimaire= Cp } { NomCleSecondaire= Solide }", true, false},
    {"table in the data file", "", false, true},
    {"Min", "{ Operation= Min }", true, true},
    {"Max", "{ Operation= Max }", true, true},
    {"StepMode", "{ Operation= StepMode }", true, true},
  };
  DossierPartage dossier;
  const std::string fichierTable = (dossier.chemin / "tables.kwd").string();
  if (rangEssai() == 0) std::ofstream(fichierTable) << "{ Cp= { Solide= " << tableNoeuds << " } }\n";
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.description);
    const std::string texte =
      blocMaillage(dossier) + (c.tableIncluse ? "" : "{ Cp= { Solide= " + std::string(tableNoeuds) + " } }\n") +
      "{ Table= { Type= ModeleZoneTableMulti } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Lambda } } { Champ= { Type= P1_Scalaire_Par } { Nom= Cp } }\n"
      "          { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 2 } { ChampSolution= Lambda Cp }\n"
      "          " +
      (c.tableIncluse ? "{ Fichier: " + fichierTable + " }" : std::string("{ Fichier= ici }")) + " " + c.cles +
      " } }\n";
    // What activation prints; the checks' own messages must not be captured.
    std::string sortie;
    testing::internal::CaptureStdout();
    lanceCas(dossier, texte, [&] {
      sortie = testing::internal::GetCapturedStdout();
      trouveModele("Table")->ResoudreSiActif();
      const Champ_Par* coord = champ("Coord");
      verifieEntites("Lambda", [&](int i) { return lambda(coord->getValeur(i, 0)); });
      verifieEntites("Cp", [&](int i) { return cp(coord->getValeur(i, 0)); });
    });
    EXPECT_EQ(sortie.find(" \nCle de recherche par defaut: Cp\n") != std::string::npos, c.cleParDefaut)
      << "rank " << rangEssai();
  }
  modeVerbeux = verbeux;
}

// Element fields: the leading parameter from an element field of varied
// values (below, inside and above its tabulated range), the variable from a
// constant field; g = 10 p + 100 x + p x on p in {0, 1, 2}, x in {0, 1}.
TEST(ModeleZoneTableMulti, ChampsAuxElements)
{
  DossierPartage dossier;
  const std::string fichierTable = (dossier.chemin / "elements.kwd").string();
  auto g = [](double p, double x) { return 10 * p + 100 * x + p * x; };
  if (rangEssai() == 0) {
    std::ofstream table(fichierTable);
    table << "{ Materiau= { Proprietes= CourbeTabuleeMulti 6 2 1\n";
    for (double p : {0, 1, 2})
      for (double x : {0, 1}) table << p << ' ' << x << ' ' << g(p, x) << '\n';
    table << "} }\n";
  }
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  const std::string texte =
    blocMaillage(dossier) +
    "{ Entrees= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= E } } { Champ= { Type= P0C_Scalaire_Par } { Nom= C } "
    "{ Data= 1 1 0.25 } } } }\n"
    "{ Table= { Type= ModeleZoneTableMulti } { Dependance= { Maillage= Maillage } { Champ= E } { Champ= C } }\n"
    "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= K } }\n"
    "          { NbChampParametre= 2 } { ChampParametre= E C } { NbChampSolution= 1 } { ChampSolution= K }\n"
    "          { NomClePrimaire= Materiau } { NomCleSecondaire= Proprietes } { Fichier: " +
    fichierTable + " } } }\n";
  lanceCas(dossier, texte, [&] {
    // Own values differ from process to process; the ghosts take their
    // owners' by the field's own update.
    Champ_Par* e = champ("E");
    for (int i = e->getIndiceDebut(); i < e->getIndiceFin(); ++i)
      e->donneValeurs(i)[0] = ((3 * rangEssai() + i) % 7) * 0.4 - 0.2;
    e->miseAJourRecouvrement();
    trouveModele("Table")->ResoudreSiActif();
    verifieEntites("K", [&](int i) { return g(std::clamp(e->getValeur(i, 0), 0.0, 2.0), 0.25); });
  });
  modeVerbeux = verbeux;
}
