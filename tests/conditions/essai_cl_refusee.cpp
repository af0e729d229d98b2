// The keyword-block form of the condition field on a block it must refuse,
// one scenario per run (first argument); each must end the job with a
// message starting "Erreur :" and status 1 on every process. A process that
// gets past the refusal says so, which fails the test.
//
//   code     a "set" whose type and cl name no condition class
//   support  no "support" key
#include <petscsys.h>

#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitializeNoArguments() != 0) return 1;
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();
  const std::string scenario = argc > 1 ? argv[1] : "";

  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
  MaillageT* m = partie.maillage.release();
  essai::construitTopologieComplete(*m);
  Partitionnement p(m->duplique(), m, 0);
  p.setNumerotationConcatenee(1);
  p.metAJourTables();

  std::unique_ptr<ManagerDeFichier> donnees, bloc;
  std::filesystem::path dossier;
  if (r == contexte.donneMaitre()) {
    // The values are read from the file when asked for, after the stop: the
    // folder is made under the one given (the case's scratch folder) and stays
    // there.
    const std::filesystem::path racine = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    std::string modele = (racine / "nuv_cl_XXXXXX").string();
    dossier = mkdtemp(modele.data());
    const std::string fichier = (dossier / "cl.kwd").string();
    if (scenario == "code")
      std::ofstream(fichier) << "{ CL= { support= noeuds } { set= { type= vitesse 2 } { cl= xy } "
                                "{ position= 2 1-2 } { donnees= 1 2 3 4 } } }\n";
    else
      std::ofstream(fichier) << "{ CL= { set= { type= dirichlet } } }\n";
    donnees = std::make_unique<ManagerDeFichier>(fichier);
    bloc.reset(donnees->creeManagerCle("CL"));
  }
  ChampCL_Par champ(&p, bloc.get());
  if (!dossier.empty()) std::filesystem::remove_all(dossier);
  // Said only once every process got past the block.
  MPI_Barrier(contexte.donneCommunicateur());
  std::printf("scenario %s termine sans erreur\n", scenario.c_str());
  PetscFinalize();
  return 0;
}
