/*
 * Finds a reader by type name among registered prototypes, then drives its typed reads on the
 * master and hands the results to every process. Faults do not travel through return values: the
 * first one is stored in the reader, later file work is skipped while it is pending, and a
 * collective step ends the job. Both collective reads follow the same path: master reads, fault
 * shared, result distributed.
 */
#include "entreesortie/Entree.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/Collectif.h"
#include "entreesortie/TypeChampFichier.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdio>
#include <memory>

SequencePrototypes<Entree>& registreEntrees()
{
  // Being local to the function, the registry is built at its first use, so a prototype
  // constructed during static initialisation finds it ready whatever the order of the source
  // files.
  static SequencePrototypes<Entree> registre;
  return registre;
}

Entree::Entree(Exemplaire)
{
  const int indice = registreEntrees().ajoute(this);
  if (modeVerbeux) std::printf("Entree[%d] : ", indice);
}

Entree::Entree() = default;

Entree::~Entree() = default;

Entree* Entree::creeEntree(const std::string& type)
{
  for (Entree* prototype : registreEntrees())
    if (Entree* e = prototype->creeSiNom(type)) return e;
  return nullptr;
}

namespace {

// The "ATT:" lines of the slots a reader lacks come from the master only.
int pasImplemente(const char* quoi)
{
  if (estProcesseurMaitre()) std::printf("ATT: La lecture du %s n'est pas implemente pour cette Entree\n", quoi);
  return 0;
}

}  // namespace

int Entree::lireChampP0Binaire(Champ*) { return pasImplemente("P0_Binaire"); }
int Entree::lireChampP0Scalaire(Champ*) { return pasImplemente("P0_Scalaire"); }
int Entree::lireChampP0Vecteur(Champ*) { return pasImplemente("P0_Vecteur"); }
int Entree::lireChampP0Tenseur(Champ*) { return pasImplemente("P0_Tenseur"); }
int Entree::lireChampP0TenseurSym(Champ*) { return pasImplemente("P0_Tenseur_Sym"); }
int Entree::lireChampP1Binaire(Champ*) { return pasImplemente("P1_Binaire"); }
int Entree::lireChampP1Scalaire(Champ*) { return pasImplemente("P1_Scalaire"); }
int Entree::lireChampP1Vecteur(Champ*) { return pasImplemente("P1_Vecteur"); }
int Entree::lireChampP1Tenseur(Champ*) { return pasImplemente("P1_Tenseur"); }
int Entree::lireChampP1TenseurSym(Champ*) { return pasImplemente("P1_Tenseur_Sym"); }
int Entree::lireChampP0CScalaire(Champ*) { return pasImplemente("P0C_Scalaire"); }
int Entree::lireChampP0CVecteur(Champ*) { return pasImplemente("P0C_Vecteur"); }
int Entree::Lire(Maillage*) { return pasImplemente("maillage"); }

void Entree::Parse(int)
{
  if (estProcesseurMaitre()) std::printf("ATT: La fonction Parse n'est pas implemente pour cette Entree\n");
}

void Entree::signaleErreur(const std::string& message)
{
  if (erreur.empty()) erreur = message;
}

bool Entree::ouvreFichier(std::ifstream& flux)
{
  if (enErreur()) return false;
  // Tested before opening, since opening a FIFO could block the master while the other processes
  // wait for it.
  if (estNonOrdinaire(donneFichier())) {
    signaleErreur(messageNonOrdinaire(donneFichier()));
    return false;
  }
  flux.open(donneFichier(), std::ios::binary);
  if (flux.is_open()) return true;
  signaleErreur("ERREUR lors de l'acces au fichier " + donneFichier() + "\n");
  return false;
}

void Entree::partageErreur() const
{
  // The master's state decides for everyone: the others pass "no fault".
  const bool ok = !estProcesseurMaitre() || erreur.empty();
  // Every process has to reach this agreement, even one with nothing to report. Only the master
  // can pass false, so its message is the one given.
  if (!collectif::accordCommun(ok))
    ErreurFatalePartagee(!ok, "%s", erreur.c_str());
}

int Entree::chercheTableau(const Champ& champ)
{
  // When two arrays share a name, the first one is taken.
  for (std::size_t i = 0; i < nomsTableaux.size(); ++i)
    if (nomsTableaux[i] == champ.getNom()) return static_cast<int>(i);
  signaleErreur("Le champ (" + std::string(champ.getNom()) + ") n'existe pas dans le fichier " + nomFichier + "\n");
  return -1;
}

int Entree::Lire(VChamp* v)
{
  auto* champ = dynamic_cast<Champ_Par*>(v);
  if (!champ) return 1;
  std::unique_ptr<Champ> copie(champ->versChampSequentiel());
  // The typed read's result is ignored here; a failure is seen only through the recorded fault.
  // The steps around this line run on every process, so they must stay outside the master test.
  if (estProcesseurMaitre() && copie && !enErreur()) Lire(copie.get());
  partageErreur();
  champ->depuisChampSequentiel(copie.get());
  return 1;
}

int Entree::Lire(Champ* champ)
{
  // The enum value is used directly as the index, so this table and TypeChampFichier must change
  // together.
  if (!champ) return 0;
  // In the order of TypeChampFichier; the binary reads are never chosen
  // here (a binary reader routes its typed reads to them).
  static int (Entree::*const lit[nbTypesChampFichier])(Champ*) = {
      &Entree::lireChampP0Scalaire,   &Entree::lireChampP0Vecteur, &Entree::lireChampP0TenseurSym,
      &Entree::lireChampP0Tenseur,    &Entree::lireChampP1Scalaire, &Entree::lireChampP1Vecteur,
      &Entree::lireChampP1TenseurSym, &Entree::lireChampP1Tenseur, &Entree::lireChampP0CScalaire,
      &Entree::lireChampP0CVecteur,
  };
  const TypeChampFichier type = typeChampFichier(champ->getType());
  if (type != TypeChampFichier::Aucun) (this->*lit[static_cast<int>(type)])(champ);
  return 0;
}

int Entree::Lire(Partitionnement** partitionnement)
{
  std::unique_ptr<Maillage> maillage;
  if (estProcesseurMaitre() && !enErreur()) {
    // The sizes are members that start at 0, so Parse must have filled them before this call.
    maillage = std::make_unique<Maillage>(nbNoeuds, dimension, nbElements, nbSommets);
    Lire(maillage.get());
  }
  partageErreur();
  // The old partitioning goes only once the processes agree that the read succeeded. The caller's
  // pointer must be null or own an object made with new. Off the master, the new one is built from
  // a null mesh.
  delete *partitionnement;
  *partitionnement = new Partitionnement(maillage.get());
  return 1;
}
