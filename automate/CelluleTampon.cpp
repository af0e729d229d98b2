#include "automate/CelluleTampon.h"

#include "automate/DonneesCellulaire.h"

void CelluleTampon::libere()
{
  donnees->libere();
  donnees = nullptr;
  numeroCellule = 0;
  numeroElement = 0;
  drapeau1 = false;
  drapeau2 = false;
}

void videCellulesTampon(std::list<CelluleTampon>& liste)
{
  for (CelluleTampon& c : liste) c.libere();
  liste.clear();
}
