#include "automate/DCMultiple.h"

#include "utilitaires/Messages.h"

void DCMultiple::libere()
{
  for (DonneesCellulaire* m : membres) m->libere();
}

void DCMultiple::detruit()
{
  for (DonneesCellulaire* m : membres) m->detruit();
  delete this;
}

DonneesCellulaire* DCMultiple::Copy()
{
  auto* copie = new DCMultiple(static_cast<int>(membres.size()));
  for (std::size_t j = 0; j < membres.size(); ++j) copie->membres[j] = membres[j]->Copy();
  return copie;
}

int DCMultiple::donneTypeStructure(int i) const
{
  const int type = membres[i]->donneType();
  if (type == CodeCellule::multiple) ErreurFatale("ERREUR : multiple de multiple.\n");
  return type;
}

bool DCMultiple::estEvolutif() const
{
  for (const DonneesCellulaire* m : membres)
    if (m->estEvolutif()) return true;
  return false;
}

bool DCMultiple::estActif() const
{
  for (const DonneesCellulaire* m : membres)
    if (m->estActif()) return true;
  return false;
}

bool DCMultiple::peutCapturer(const DonneesCellulaire* cellule) const
{
  for (const DonneesCellulaire* m : membres)
    if (!m->peutCapturer(cellule)) return false;
  return true;
}

int DCMultiple::indiceStructure(int id) const
{
  for (std::size_t j = 0; j < membres.size(); ++j)
    if (membres[j]->donneStructureId(0) == id) return static_cast<int>(j);
  return -1;
}

DonneesCellulaire* DCMultiple::ajouteStructure(DonneesCellulaire* autre)
{
  membres.push_back(autre);
  return this;
}

DonneesCellulaire* DCMultiple::remplaceStructure(DonneesCellulaire* donnees, int i)
{
  membres[i]->detruit();
  membres[i] = donnees;
  return this;
}

DonneesCellulaire* DCMultiple::substitueStructure(DonneesCellulaire* donnees, int i)
{
  membres[i]->libere();
  membres[i] = donnees;
  return this;
}

DonneesCellulaire* DCMultiple::retireStructureIndice(int i)
{
  const int n = static_cast<int>(membres.size());
  if (n <= 1) return nullptr;
  if (n == 2) {
    DonneesCellulaire* reste = i == 0 ? membres[1] : i == 1 ? membres[0] : nullptr;
    delete this;
    return reste;
  }
  if (i < 0 || i >= n) ErreurFatale("Erreur : DCMultiple::retireStructureIndice, pas de membre %d sur %d\n", i, n);
  membres.erase(membres.begin() + i);
  return this;
}

DonneesCellulaire* DCMultiple::retireStructure(DonneesCellulaire* donnees)
{
  for (std::size_t j = 0; j < membres.size(); ++j)
    if (membres[j] == donnees) return retireStructureIndice(static_cast<int>(j));
  if (membres.size() == 2) {
    delete this;
    return nullptr;
  }
  if (membres.size() <= 1) return nullptr;
  ErreurFatale("Erreur : DCMultiple::retireStructure, la donnee n'est pas un membre de la cellule\n");
}
