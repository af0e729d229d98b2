/*
 * Keeps the data of each structure in a cell and combines their answers: one evolving or active
 * member is enough for the whole, but peutCapturer needs the consent of all. Calls that change the
 * membership return the pointer the cell must hold from then on, since the multiple may have
 * deleted itself. Pack and Unpack exchange the members one after another, each behind its type
 * code, so a member's place is known only once those before it are read.
 */
#include "automate/DCMultiple.h"

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/OctetsCellule.h"
#include "utilitaires/Messages.h"

void DCMultiple::libere()
{
  // The multiple belongs to its cell alone: nobody uses it once released.
  for (DonneesCellulaire* m : membres) m->libere();
  delete this;
}

void DCMultiple::detruit()
{
  for (DonneesCellulaire* m : membres) m->detruit();
  delete this;
}

// Each member decides what a copy is, so a shared grain appears in both multiples while a private
// grain or a spherulite is duplicated.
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

// A multiple without members gives true here, whereas estEvolutif and estActif give false.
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

// The former member is destroyed first, so donnees must be another object: a spherulite's detruit
// deletes it.
DonneesCellulaire* DCMultiple::remplaceStructure(DonneesCellulaire* donnees, int i)
{
  membres[i]->detruit();
  membres[i] = donnees;
  return this;
}

DonneesCellulaire* DCMultiple::substitueStructure(DonneesCellulaire* donnees, int i)
{
  // The member's own substitution, so that an envelope handing its grain on
  // does not free it.
  membres[i]->substitueStructure(donnees, 0);
  membres[i] = donnees;
  return this;
}

DonneesCellulaire* DCMultiple::retireStructureIndice(int i)
{
  const int n = static_cast<int>(membres.size());
  if (n <= 1) return nullptr;
  if (n == 2) {
    // Read before the delete, as the member list goes with the object.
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

int DCMultiple::SizePack() const
{
  // A 2-D spherulite (40 bytes) and a 3-D grain (28 bytes) make 4 + 44 + 32 = 80.
  int taille = 4;
  for (const DonneesCellulaire* m : membres) taille += 4 + m->SizePack();
  return taille;
}

void DCMultiple::Pack(char* tampon) const
{
  ecritOctets<int>(tampon, static_cast<int>(membres.size()));
  for (const DonneesCellulaire* m : membres) {
    ecritOctets<int>(tampon, m->donneType());
    m->Pack(tampon);
    // The member's Pack took the pointer by value, so it has to be moved past the member's bytes
    // here.
    tampon += m->SizePack();
  }
}

DonneesCellulaire* DCMultiple::Unpack(const char* tampon, const char* fin)
{
  LecteurOctets l(tampon, fin, "DCMultiple::Unpack");
  const int n = l.lit<int>();
  // Every member takes at least its type code: a count beyond that is false.
  if (n < 0) ErreurFatale("Erreur : DCMultiple::Unpack, nombre de membres recu %d\n", n);
  // Checked before reserve, so that a huge count in a short message does not ask for memory.
  l.exige<int>(n);
  membres.clear();
  membres.reserve(static_cast<std::size_t>(n));
  const char* position = l.courant();
  for (int j = 0; j < n; ++j) {
    LecteurOctets code(position, fin, "DCMultiple::Unpack");
    const int type = code.lit<int>();
    position = code.courant();
    DonneesCellulaire* vide = nullptr;
    switch (type) {
    case CodeCellule::liquide:
      vide = DCLiquide::instance();
      break;
    case CodeCellule::octaedre: {
      auto* o = new DCOctaedre(new DCGrain(), 0.0);
      o->prendGrain();
      vide = o;
      break;
    }
    case CodeCellule::grain: {
      // A received grain is the cell's own until the model puts a local
      // grain in its place.
      auto* g = new DCGrain();
      g->rendPrive();
      vide = g;
      break;
    }
    case CodeCellule::spherolite:
      // setDimensionSpherolites has to be called before Unpack when spherulites may arrive, as
      // their bytes carry no coordinate count.
      if (dimensionSpherolites != 2 && dimensionSpherolites != 3)
        ErreurFatale("Erreur : DCMultiple::Unpack, spherolite recue sans dimension d'espace\n");
      vide = new DCSpherolite(dimensionSpherolites, 0.0, false, false);
      break;
    case CodeCellule::eutectique: {
      auto* e = new DCEutectique(new DCGrain(), 0.0);
      e->prendGrain();
      vide = e;
      break;
    }
    default:
      ErreurFatale("Erreur: [DCMultiple::Unpack] switch indefini (%d)\n", type);
    }
    DonneesCellulaire* m = vide->Unpack(position, fin);
    // The size is asked of the member as received: a fresh grain gives 16 bytes, the same grain
    // after reading 3-D data gives 28. A wrong step would misplace the next type code.
    position += m->SizePack();
    membres.push_back(m);
  }
  return this;
}
