/*
 * Supplies the fallback behaviour of cell data, where asking for a type, state or structure number
 * that a class does not define stops the run, and the single liquid and air objects that cells
 * share. Those objects are built on first use and answer with fixed grain numbers, -1 and -10.
 */
#include "automate/DonneesCellulaire.h"

#include "automate/DCMultiple.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

DonneesCellulaire* DonneesCellulaire::Copy()
{
  // Cell data one process alone may hold: that process says why and ends
  // the job.
  ErreurFatale("Copy non implementee dans DC\n");
}

int DonneesCellulaire::donneType() const { ErreurFatale("TYPE non defini\n"); }

bool DonneesCellulaire::estEvolutif() const { ErreurFatale("EVOLUTIF non defini\n"); }

bool DonneesCellulaire::estActif() const { ErreurFatale("ACTIF non defini \n"); }

int DonneesCellulaire::donneStructureId(int i) const
{
  ErreurFatale("STRUCTUREID non defini%d---\n", donneType());
}

bool DonneesCellulaire::peutCapturer(const DonneesCellulaire* cellule) const
{
  return cellule->donneType() == CodeCellule::liquide;
}

DonneesCellulaire* DonneesCellulaire::ajouteStructure(DonneesCellulaire* autre)
{
  return new DCMultiple(this, autre);
}

DCLiquide* DCLiquide::instance()
{
  static DCLiquide liquide;
  return &liquide;
}

const int* DCLiquide::donneNumeroGrain(int i) const
{
  // Static because the caller gets its address, which must stay valid after the return.
  static const int aucun = -1;
  return &aucun;
}

DCAir* DCAir::instance()
{
  static DCAir air;
  return &air;
}

const int* DCAir::donneNumeroGrain(int i) const
{
  static const int numeroAir = -10;
  return &numeroAir;
}
