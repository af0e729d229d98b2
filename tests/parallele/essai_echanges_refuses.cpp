// Exchanges run on inputs that no longer agree, one scenario per run (the
// first argument); each must end the job with a message starting "Erreur :"
// and status 1, never overrun a buffer or hang. CTest checks the message, the
// status and that no process gets past the refusal.
//
//   recouvrement  the ghost list rebuilt after the node sets
//   listes        the node sets rebuilt after the sharing lists
//   taille        a receive posted for more values than its sender sends
//   numero        a process holds a node number its owner does not have
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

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
  const std::string scenario = argc > 1 ? argv[1] : "";

  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
  MaillageT& m = *partie.maillage;
  std::vector<double> valeurs(static_cast<std::size_t>(carre.nbNoeuds) + 2, 1.0);

  if (scenario == "recouvrement") {
    essai::construitTopologieNoeuds(m);
    m.prepareMigration(0, nullptr); // same nodes, new list: the sets are of the old one
    m.ExporteVersMaillage(valeurs.data(), 1, MPI_DOUBLE);
  } else if (scenario == "listes") {
    essai::construitTopologieNoeuds(m);
    m.construitVoisNoeuds();
    m.calculeCorrespondances();
  } else if (scenario == "taille") {
    // Each process sends 2 ints to the next one, which waits for 3.
    const int suivant = (r + 1) % P, precedent = (r + P - 1) % P;
    const int deux = 2, trois = 3;
    Vois envoi(1, &suivant, &deux), reception(1, &precedent, &trois);
    TamponEchange<int> aEnvoyer(1, envoi), recus(1, reception);
    RequetesEchange requetesRecues = recus.recevoir();
    aEnvoyer.donneValeurs()[0] = aEnvoyer.donneValeurs()[1] = 7;
    RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();
    recus.attendre(requetesRecues);
    aEnvoyer.attendre(requetesEnvoyees);
  } else if (scenario == "numero") {
    // Process 1 names node 99 of process 0, which owns far fewer.
    const std::vector<Paire> t = {{1, r}, {2, r}, {99, 0}};
    const std::vector<double> x(8, 0.0);
    MaillageTEssai faux(1, r, r == 1 ? 2 : 3, 2, r <= 1 ? 1 : 0, 3, 0, x.data(),
                        r == 0 ? std::vector<Paire>{{1, 0}, {2, 0}, {3, 0}}.data() : t.data(), nullptr, nullptr);
    essai::construitTopologieNoeuds(faux);
  }
  // A process that meets no fault itself waits for the others: it says it
  // got past only when every process did.
  MPI_Barrier(contexte.donneCommunicateur());
  std::printf("scenario %s termine sans erreur\n", scenario.c_str());
  contexteParallele = nullptr;
  PetscFinalize();
  return 0;
}
