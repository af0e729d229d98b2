// Inputs the migration strategies refuse with "Erreur :" and status 1: a
// capacity of 0 in the capacity-weighted refinement (argument "affinage") and
// in the capacity affinity variant ("amitie"), a "QualiteE" entry shorter than
// its count ("qualitee"), a factor of 0 in the factor-weighted choice
// ("facteurs"), a capacity of 0 in the factor-weighted refinement
// ("raffinement") and a negative one in the max-load re-split ("couchesmax").
// CTest checks the message, the status and that no process gets past them.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/KwdObj.h"
#include "parallele/migration/Affinites.h"
#include "parallele/migration/PoidsQualite.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();

  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
  MaillageT& m = *partie.maillage;
  essai::construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();

  const int p = P > 1 ? (r + 1) % P : 0;
  if (argc > 1 && std::strcmp(argv[1], "affinage") == 0) {
    std::vector<int> E(static_cast<std::size_t>(m.nbElementsLocaux()), r);
    std::vector<int> N(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, r);
    m.affineParGainsCapacites(1.0, 1.0, p, 0, 0, E.data(), N.data(), 4.0, 4.0, 1.0, 1, 1, 0.0, 1.0);
  } else if (argc > 1 && std::strcmp(argv[1], "facteurs") == 0) {
    std::vector<int> E(static_cast<std::size_t>(m.nbElementsLocaux()), -1);
    std::vector<int> N(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, -1);
    std::vector<double> R1(static_cast<std::size_t>(P), 1.0), R2(static_cast<std::size_t>(P), 1.0);
    R2[0] = 0.0;
    int nbE = 0, nbN = 0;
    m.choixParGainsFacteurs(p, nbE, nbN, E.data(), N.data(), R1.data(), R2.data());
  } else if (argc > 1 && std::strcmp(argv[1], "raffinement") == 0) {
    std::vector<int> E(static_cast<std::size_t>(m.nbElementsLocaux()), r);
    std::vector<int> N(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, r);
    std::vector<double> R(static_cast<std::size_t>(P), 1.0);
    m.raffinementFacteurs(1.0, 1.0, p, 1, 1, 0.0, R.data(), 1.0, R.data(), E.data(), N.data());
  } else if (argc > 1 && std::strcmp(argv[1], "couchesmax") == 0) {
    std::vector<int> E(static_cast<std::size_t>(m.nbElementsLocaux()), r);
    std::vector<int> N(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, r);
    m.redecoupeParCouchesMax(p, E.data(), N.data(), 1, 1, 1.0, -1.0);
  } else if (argc > 1 && std::strcmp(argv[1], "qualitee") == 0) {
    // One value less than announced, in a folder of this process's own under
    // the working folder (the case's scratch folder, which keeps it when the
    // job stops, as it should, and is emptied before the next run).
    std::string modele = (std::filesystem::current_path() / "nuv_XXXXXX").string();
    const std::filesystem::path dossier = mkdtemp(modele.data());
    {
      std::ofstream f(dossier / "q.kwd");
      f << "{ QualiteE= " << m.nbElementsLocaux();
      for (int e = 1; e < m.nbElementsLocaux(); ++e) f << " 1";
      f << " }\n";
    }
    KwdObj objet("KWD:", (dossier / "q.kwd").string());
    poidsElementsParQualiteE(m, objet, 1.0, 1.0);
    std::filesystem::remove_all(dossier);
  } else {
    std::vector<int> candidats;
    if (P > 1) candidats.push_back(p);
    std::vector<double> table(static_cast<std::size_t>(P), 1.0);
    table[0] = 0.0;
    int *elements = nullptr, *noeuds = nullptr;
    double *capacites = nullptr, *tables = nullptr;
    delete[] amitieCapacites(1.0, table.data(), 1.0, 1.0, static_cast<int>(candidats.size()), candidats.data(),
                             elements, noeuds, capacites, tables, m);
  }
  MPI_Barrier(contexte.donneCommunicateur());
  std::printf("termine sans erreur\n");
  contexteParallele = nullptr;
  PetscFinalize();
  return 0;
}
