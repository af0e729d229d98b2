#pragma once

// Condition models built the way a run builds them: each process writes the
// domain file of its part of a generated mesh (elements spread by a map) into
// a folder of the test's own, a mesh model "Maillage" reads them, and the
// models of a data file are created, linked, activated, checked and released.

#include <petscsys.h>

#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "conditions/ChampCL_Par.h"
#include "conditions/ModeleConditionsLimites.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/ConditionLimite.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace essai {

// One folder for every process (made by the master), removed at the end.
struct DossierPartage {
  std::filesystem::path chemin;
  DossierPartage()
  {
    std::string texte;
    if (rangEssai() == 0) {
      std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_cl_XXXXXX").string();
      texte = mkdtemp(modele.data());
    }
    int n = static_cast<int>(texte.size());
    MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
    texte.resize(n);
    MPI_Bcast(texte.data(), n, MPI_CHAR, 0, communicateur());
    chemin = texte;
  }
  ~DossierPartage()
  {
    MPI_Barrier(communicateur());
    std::error_code e;
    if (rangEssai() == 0) std::filesystem::remove_all(chemin, e);
  }
};

// Element e to process e mod P: most nodes of the boundary, corners and
// plane meetings included, are shared by several processes.
inline std::vector<int> tourniquet(int nbElements, int P)
{
  std::vector<int> procs(nbElements);
  for (int e = 0; e < nbElements; ++e) procs[e] = e % P;
  return procs;
}

// The mesh block reading this process's part of `global` under the map.
inline std::string blocMaillage(const DossierPartage& dossier, const MaillageGenere& global,
                                const std::vector<int>& procs, const std::string& nom = "domaine")
{
  PartieEssai partie = partieDe(global, procs, rangEssai());
  const std::string base = (dossier.chemin / nom).string();
  EXPECT_EQ(partie.maillage->ecrireDomaine(base + "_" + std::to_string(rangEssai())), 1);
  MPI_Barrier(communicateur());
  return "{ Maillage= { Type= ModeleMaillage } { Mpar= " + base + " } }\n";
}

// Writes the data file (master), then builds, links and activates its models
// on every process, hands over to `verifie` and releases the models.
inline void lanceCas(const DossierPartage& dossier, const std::string& texte, const std::function<void()>& verifie)
{
  // A fresh name for every data file: a file read once may stay in the
  // reader's cache under its name.
  static int numero = 0;
  const std::string fichier = (dossier.chemin / ("cas_" + std::to_string(++numero) + ".kwd")).string();
  if (rangEssai() == 0) std::ofstream(fichier) << texte;
  MPI_Barrier(communicateur());
  {
    ManagerDeFichier donnees(fichier);
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    verifie();
    detruitModeles();
  }
  MPI_Barrier(communicateur());
}

inline ModeleConditionsLimites* modeleCL(const char* nom) { return dynamic_cast<ModeleConditionsLimites*>(trouveModele(nom)); }

inline KvPartitionnement::MaillageT& maillageDe(ModeleConditionsLimites* modele)
{
  return *modele->donnePartitionnement()->donneMaillage();
}

// What a condition imposes, read through the condition interface.
struct Lu {
  std::string type;
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
  bool operator==(const Lu& o) const { return type == o.type && drapeaux == o.drapeaux && valeurs == o.valeurs; }
};

inline Lu lis(ConditionLimite* c)
{
  Lu l{c->getType(), {}, {}};
  if (l.type == "CLDefault") return l;
  for (int k = 0; k < c->nbComp(); ++k) {
    l.drapeaux.push_back(c->get_est_cl(k));
    l.valeurs.push_back(c->get_valeurs()[k]);
  }
  return l;
}

inline std::ostream& operator<<(std::ostream& s, const Lu& l)
{
  s << l.type << " (";
  for (int f : l.drapeaux) s << f << ' ';
  s << ") (";
  for (double v : l.valeurs) s << v << ' ';
  return s << ')';
}

// The coordinates of local node k (own, or ghost after the own ones).
inline std::vector<double> coordonnees(const KvPartitionnement::MaillageT& m, int k)
{
  const int d = m.donneDimension();
  const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonnees() + static_cast<std::ptrdiff_t>(k) * d
                                           : m.donneCoordonneesExternes() + (k - m.donneNbNoeuds() - 1) * d;
  return std::vector<double>(x, x + d);
}

} // namespace essai
