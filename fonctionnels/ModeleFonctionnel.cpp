/*
 * Builds one element functional from the data file and runs it over a chosen range of mesh
 * entities. The constructor reads the keys once and ties boucleElements to the functional by a raw
 * pointer. Each Resoudre looks up the fields by name and sets the range, option and partition,
 * then calls lance once, or once per instance in multiple mode. Those settings must precede lance,
 * which supplies only the fields and starts the loop.
 */
#include <petscsys.h>

#include "fonctionnels/ModeleFonctionnel.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "fonctionnels/SolveurFonctionnel.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

// Every refusal below depends on the data file or on values every process
// shares: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

// Stops at the first missing requirement, so a returned block always has a functional. The caller
// takes ownership of it by moving it out of the result.
BlocFonctionnel lireBlocFonctionnel(ManagerDeFichier& blocModele, const char* nomModele)
{
  BlocFonctionnel r;
  if (!blocModele.existeCle(std::string("Data.SimplexSolveurFonctionnel")))
    ARRET("Erreur : la cle Data.SimplexSolveurFonctionnel n'existe pas (modele %s)\n", nomModele);
  // The functional reads its keys in its constructor: the block goes at the end.
  std::unique_ptr<ManagerDeFichier> bloc(blocModele.creeManagerCle(std::string("Data.SimplexSolveurFonctionnel")));
  if (!bloc->existeCle(std::string("NbChampSolution"))) {
    if (estProcesseurMaitre() && !bloc->existeCle(std::string("NbChampParametre")))
      std::printf("Attention : la cle NbChampParametre n'existe pas!!!\n");
    ARRET("Probleme : la cle NbChampSolution n'existe pas!!!\n");
  }
  r.listes = lireListesNomsChamps(*bloc, nomModele, false, "");
  r.optionResoudre = nuv::SimplexSolveurFonctionnel::lireOptionResoudre(*bloc);
  r.fonctionnel.reset(nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
  if (!r.fonctionnel) {
    // The type is read again only for the message; it stays empty when the key is absent.
    std::string type;
    if (bloc->existeCle(std::string("Type"))) bloc->lireCleFormatee(type, std::string("Type"));
    ARRET("Probleme : le SimplexSolveurFonctionnel : %s n'existe pas!!!\n", type.c_str());
  }
  return r;
}

// Neither this constructor nor the default one creates the functional or its loop, so Resoudre
// must not be called on such an object.
ModeleFonctionnel::ModeleFonctionnel(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleFonctionnel::ModeleFonctionnel() = default;

ModeleFonctionnel::~ModeleFonctionnel() = default;

ModeleFonctionnel::ModeleFonctionnel(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // Without the key, boucle keeps its initial "Volume".
  if (bloc->existeCle(std::string("Data.Boucle"))) bloc->lireCleFormatee(boucle, std::string("Data.Boucle"));
  multiple.lit(*bloc);
  BlocFonctionnel lu = lireBlocFonctionnel(*bloc, nom.c_str());
  nbChampParametre = lu.listes.nbParametres;
  nbChampSolution = lu.listes.nbSolutions;
  nomsParametres = std::move(lu.listes.parametres);
  nomsSolutions = std::move(lu.listes.solutions);
  optionResoudre = lu.optionResoudre;
  fonctionnel = std::move(lu.fonctionnel);
  // The loop receives the functional's address, so it is built after ownership has reached the
  // member. Replacing fonctionnel later would require rebuilding the loop.
  boucleElements = std::make_unique<SolveurFonctionnel>(fonctionnel.get());
}

// The field lists are set again before every loop because they differ between instances.
// tempsCumule adds up all the loops, while tempsDernier holds only the latest.
void ModeleFonctionnel::lance(std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions)
{
  boucleElements->setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
  boucleElements->setChampsSolution(static_cast<int>(solutions.size()), solutions.data());
  boucleElements->resoudre(tempsDernier);
  tempsCumule += tempsDernier;
}

void ModeleFonctionnel::Resoudre()
{
  Modele::Resoudre();
  Familles parametres, solutions;
  resoutFamilles(*this, nomsParametres, parametres, nomsSolutions, solutions);

  Partitionnement* p = donnePartitionnement();
  // A missing partition and a partition without a mesh both give null here and share one refusal.
  KvPartitionnement::MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : le modele %s n'a pas de maillage (Dependance.Maillage)\n", nom.c_str());
  // Volume elements first, then the boundary faces once they are appended.
  const int L = m->nbElementsLocaux();
  const int T = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  // The bounds are a start and an end. With L = 100 and T = 120, "Frontiere" runs from 100 to 120,
  // "Total" from 0 to 120 and the default from 0 to 100. Before the faces are appended T equals L,
  // so "Frontiere" has nothing to visit.
  if (boucle == "Frontiere") {
    boucleElements->setBornes(L, T);
    boucleElements->setTypeBoucle(SolveurFonctionnel::FacesFrontiere);
  } else if (boucle == "Total") {
    boucleElements->setBornes(0, T);
    boucleElements->setTypeBoucle(SolveurFonctionnel::ElementsEtFaces);
  } else {
    // A misspelt word also ends up here, without a message.
    boucleElements->setBornes(0, L);
    boucleElements->setTypeBoucle(SolveurFonctionnel::ElementsVolume);
  }
  boucleElements->setOptionResoudre(optionResoudre);
  boucleElements->setPartitionnement(p);

  // Without multiple mode the resolved fields go straight to a single loop; otherwise
  // lanceInstances receives lance as a callback, so both paths share the same timing.
  if (!multiple.estActif())
    lance(parametres.champs, solutions.champs);
  else
    multiple.lanceInstances(*this, nomsParametres, parametres, nomsSolutions, solutions,
                            [this](std::vector<Champ_Par*>& pr, std::vector<Champ_Par*>& sr) { lance(pr, sr); });
  // In multiple mode the first figure is therefore the last instance's time, not the total for
  // this call.
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", tempsDernier, tempsCumule);
}

void enregistreModeleFonctionnel() { new ModeleFonctionnel(exemplaire); }
