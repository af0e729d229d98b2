// The radiation, mixing and viscosity items swept by the pointwise model from
// a data file over the nodes of a mesh split between the processes: every
// node, own and ghost, holds the value of the item at its coordinates, so the
// entries are the same at one and at three processes.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace essai;

namespace {

// A sweep model "Balayage" over the mesh's coordinates and the constants of
// "Champs", writing its own node field R.
std::string cas(const DossierPartage& dossier, const std::string& constantes, const std::string& item)
{
  return blocMaillage(dossier) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         constantes +
         " } }\n"
         "{ Balayage= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage } { Champ= Coord } "
         "{ Champ= A } { Champ= B } { Champ= C } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= R } { Data= ValeurItem 1 0 } }\n"
         "    { ItemSolveur= " + item + " } } }\n";
}

std::string constante(const std::string& nom, double v)
{
  return "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(v) + " } }\n";
}

// Every node of R, ghosts included, against f(x).
void verifieNoeuds(const std::function<double(const double*)>& f)
{
  trouveModele("Balayage")->Resoudre();
  const Champ_Par* x = champ("Coord");
  const Champ_Par* r = champ("R");
  ASSERT_TRUE(x && r);
  for (int i = x->getIndiceDebut(); i < x->getNbTotal(); ++i) {
    const double* p = x->getAdresseValeur(i, 0);
    EXPECT_NEAR(r->getValeur(i, 0), f(p), 1e-9 * std::max(1.0, std::fabs(f(p)))) << "node " << i << " x " << p[0];
  }
}

TEST(ItemsMateriauxEnCas, MemesEntreesAChaqueNombreDeProcessus)
{
  DossierPartage dossier;
  const std::string constantes = constante("A", 2.0) + constante("B", 7.0) + constante("C", 1.5);
  const double pi = 4.0 * std::atan(1.0);
  // Two phases split at x = 0 by the first coordinate, half-width C.
  lanceCas(dossier,
           cas(dossier, constantes,
               "{ Type= ISRheologieSinusoide } { NbChampParametre= 4 } { ChampParametre= Coord A B C }"
               " { NbChampSolution= 1 } { ChampSolution= R }"),
           [&] {
             verifieNoeuds([&](const double* p) {
               const double phi = p[0], eps = 1.5;
               const double H = phi <= -eps ? 0 : phi >= eps ? 1 : 0.5 * (1 + phi / eps + std::sin(pi * phi / eps) / pi);
               return 7.0 + H * (2.0 - 7.0);
             });
           });
  // A Carreau viscosity whose rate is the first coordinate.
  lanceCas(dossier,
           cas(dossier, constantes,
               "{ Type= ISCarreau } { NbChampParametre= 4 } { ChampParametre= B C Coord A }"
               " { NbChampSolution= 1 } { ChampSolution= R }"),
           [&] {
             verifieNoeuds([](const double* p) {
               return 7.0 * std::pow(1 + std::pow(std::sqrt(2.0) * p[0] * 7.0 / 2.0, 2), (1.5 - 1) / 2);
             });
           });
  // The emission term of a temperature x + 2.
  lanceCas(dossier,
           cas(dossier, constantes,
               "{ Type= ISSourceRadiative } { NbChampParametre= 4 } { ChampParametre= Coord A B C }"
               " { NbChampSolution= 1 } { ChampSolution= R }"),
           [&] {
             verifieNoeuds([](const double* p) {
               const double T = p[0], f = 0.12 + 0.1 * (1 - std::exp(-2.0 * 1.5));
               return f * (2.0 * 7.0 - 4 * 2.0 * 5.6696e-8 * T * T * T * T);
             });
           });
}

} // namespace
