// A material file that one process alone cannot read: every process works
// in a folder of its own, and the file is missing from rank 1's. Each
// process reads the file itself, so rank 1 alone meets the fault; CTest
// expects that process's message and the end of the whole job (no process
// left waiting for the others). Run one test at a time (--gtest_filter).
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/ItemsThermiques.h"
#include "materiaux/LoiRheologique.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Rank 1's folder lacks the file `nom`; every other one holds it with
// `texte`. The item block `bloc` names the file relative to the folder,
// which becomes the working folder of the process.
struct DossierParRang {
  DossierTemporaire dossier;
  std::string donnees;
  DossierParRang(const std::string& nom, const std::string& texte, const std::string& bloc)
  {
    if (rangEssai() != 1) std::ofstream(dossier / nom) << texte;
    donnees = dossier / "donnees.kwd";
    std::ofstream(donnees) << "{ Bloc= " << bloc << " }\n";
    EXPECT_EQ(chdir(dossier.chemin.c_str()), 0);
  }
};

// What the processes do after the reading: their next exchange.
void echangeSuivant()
{
  MPI_Barrier(PETSC_COMM_WORLD);
  if (rangEssai() == 0) std::printf("lecture terminee sur tous les processus\n");
}

const char* const proprietes =
    "{ Nom= Primaire }\n"
    "{ ConductiviteThermique= { Primaire= CourbeTabulee 1  0 20 } { Data= CourbeTabulee 1  0 20 } }\n"
    "{ ChaleurMassique= { Primaire= CourbeTabulee 1  0 600 } { Data= CourbeTabulee 1  0 600 } }\n"
    "{ MasseSpecifique= { Primaire= CourbeTabulee 1  0 8000 } { Data= CourbeTabulee 1  0 8000 } }\n"
    "{ FractionSolide= { Primaire= CourbeTabulee 1  700 1 } }\n";

// A thermal item of type `type` built from the properties file.
template <class Item>
void litItemThermique(const std::string& type)
{
  DossierParRang d("proprietes.kwd", proprietes, "{ Type= " + type + " } { Fichier: proprietes.kwd }");
  ManagerDeFichier donnees(d.donnees);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Bloc"));
  Item item(bloc.get());
  echangeSuivant();
}

TEST(FichierIllisibleSurUnRang, HomogThermique) { litItemThermique<nuv::ISHomogThermique>("ISHomogThermique"); }

TEST(FichierIllisibleSurUnRang, ConstanteThermique)
{
  litItemThermique<nuv::ISConstanteThermique>("ISConstanteThermique");
}

TEST(FichierIllisibleSurUnRang, LoiRheologique)
{
  std::string materiau;
  for (const char* cle : {"Consistance_EVP", "Sensibilite_EVP", "H", "n", "SeuilPlasticite", "Eb0"})
    materiau += std::string("{ ") + cle + "= { Acier= CourbeTabulee 1  0 1 } }\n";
  DossierParRang d("materiau.kwd", materiau,
                   "{ Type= LoiAdditive } { Data= { Phase= Acier } { Fichier: materiau.kwd } }");
  ManagerDeFichier donnees(d.donnees);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Bloc"));
  std::unique_ptr<LoiRheologique> loi(creeLoiRheologique(bloc.get()));
  echangeSuivant();
}

}  // namespace
