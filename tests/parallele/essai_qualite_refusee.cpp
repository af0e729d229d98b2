// Quality entries the node classes refuse with "Erreur :" and status 1. Only
// the last process gets the faulty entry, the others a sound one: every
// process must stop, none waiting in the pass's exchange. The argument names
// the fault:
//   sans_qualitee   no "QualiteE" entry        (mesureParQualite, container form)
//   compte          a count other than the element count ("QualiteE")
//   court           fewer values than the count ("QualiteE")
//   sans_qualite    no "Qualite" entry         (mesureParQualite, file form)
//   sans_ouvrante   no "(" in "Qualite"
//   sans_fermante   no ")" in "Qualite"
//   qualite_courte  fewer values than the count ("Qualite")
// CTest checks the message.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/KwdObj.h"
#include "parallele/MaillageT.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();
    const std::string cas = argc > 1 ? argv[1] : "";
    const bool fautif = r == P - 1;

    const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
    PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.nbElementsLocaux();

    // A folder of this process's own under the working folder (the case's
    // scratch folder, which keeps it when the job stops, as it should, and is
    // emptied before the next run).
    std::string modele = (std::filesystem::current_path() / "nuv_XXXXXX").string();
    const std::filesystem::path dossier = mkdtemp(modele.data());
    const std::string fichier = (dossier / "q.kwd").string();
    {
      std::ofstream f(fichier);
      f << "s={ }\n";
      const bool formeE = cas == "sans_qualitee" || cas == "compte" || cas == "court";
      if (formeE) {
        if (!(fautif && cas == "sans_qualitee")) {
          const int annonce = fautif && cas == "compte" ? n + 1 : n;
          const int ecrits = fautif && cas == "court" ? n - 1 : annonce;
          f << "{ QualiteE= " << annonce;
          for (int e = 0; e < ecrits; ++e) f << " 0.5";
          f << " }\n";
        }
      } else if (!(fautif && cas == "sans_qualite")) {
        f << "{ Qualite= ";
        if (!(fautif && cas == "sans_ouvrante")) f << "( ";
        f << n;
        if (!(fautif && cas == "sans_fermante")) f << " )";
        for (int e = 0; e < (fautif && cas == "qualite_courte" ? n - 1 : n); ++e) f << " 0.5";
        f << " }\n";
      }
    }
    if (cas == "sans_qualitee" || cas == "compte" || cas == "court") {
      KwdObj objet("KWD:", fichier);
      m.mesureParQualite(objet, 1.0, 1.0);
    } else {
      m.mesureParQualite(fichier, 1.0, 1.0);
    }
    std::filesystem::remove_all(dossier);
    MPI_Barrier(contexte.donneCommunicateur());
    std::printf("termine sans erreur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
