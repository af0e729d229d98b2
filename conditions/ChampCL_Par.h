#pragma once

// The boundary condition of every node, or of every element, of the part of
// a distributed mesh that this process holds: one condition object per own
// and ghost entity, owned by the field. The element loops read an element's
// conditions through a TabCL that points into the table.
//
// Table layout (support 0, nodes): entry 0 stands for no node (the closing 0
// of an appended boundary face) and holds a default; own node k is entry k;
// ghost g (position in the mesh's ghost list, sorted by owner then number on
// the owner) is entry indiceFin + g. Support 1, elements: own element e is
// entry e, external element x is entry indiceFin + x (kept at the default).
//
// Conditions travel between processes as the index of their class in the
// condition prototype array (the same on every process) and their packed
// bytes; an owner's condition is final and its ghost copies follow it.
//
// The keyword-block form (a partitioning and a "support"/"set" block) fills
// a master array indexed by global entity and hands it to distribue.
//
// Two stamps name the table's content, one for the own entries (0 ..
// indiceFin - 1) and one for the others (ghosts, external elements): every
// operation of this class that may change an entry of a part gives that part
// a new stamp, never given before in this process to any field. Equal stamps
// of one field: the part holds the same objects with the same content. A
// writer goes through adresseCL for every change (the stamp moves at the
// call), never through an address or an object kept from before.

#include <cstdint>
#include <iosfwd>
#include <vector>

class ConditionLimite;
class ManagerDeFichier;
class Partitionnement;
class TabCL;
namespace KvPartitionnement {
class MaillageT;
}

class ChampCL_Par {
public:
  // No partitioning, no table.
  explicit ChampCL_Par(int support);
  // The partitioning set, then alloue().
  ChampCL_Par(Partitionnement* partitionnement, int support);
  // Collective; the master alone reads the block: "support" ('e' elements,
  // 'n' nodes); when present, the sub-block "set" gives a
  // condition class by code ("type", "cl") and the entities of "position"
  // ("N a-b", or N numbers) take clones read from "donnees". A class that no
  // prototype answers, a bad support or a bad entity ends every process.
  ChampCL_Par(Partitionnement* partitionnement, ManagerDeFichier* bloc);
  ChampCL_Par(const ChampCL_Par&) = delete;
  ChampCL_Par& operator=(const ChampCL_Par&) = delete;
  // Deletes every condition of the table.
  virtual ~ChampCL_Par();

  void setPartitionnement(Partitionnement* p) { partitionnement = p; }
  Partitionnement* getPartitionnement() const { return partitionnement; }
  int getSupport() const { return support; }
  int getIndiceDebut() const { return indiceDebut; }
  int getIndiceFin() const { return indiceFin; }
  int getNbTotal() const { return static_cast<int>(table.size()); }

  // (Re)builds the table from the partitioning's mesh with a new CLDefault in
  // every entry; returns the entry count.
  int alloue();
  // Back to a free condition in every entry, as a new field on `p` would
  // be: the table's CLDefault objects stay, the other entries get new ones;
  // a table sized for another mesh is built again (alloue). A part changes
  // its stamp only when one of its entries changed.
  void remetLibre(Partitionnement* p);
  // The ghost and external entries alone back to a free condition (the own
  // ones untouched), with the same economy.
  void libereExternes();
  // Address of entry i. A condition model deletes the object found there and
  // stores a new one, which the field then owns. Gives entry i's part a new
  // stamp.
  ConditionLimite** adresseCL(int i);
  // Entry i for reading (no stamp moves); i must be in the table.
  const ConditionLimite* donneCL(int i) const { return table[static_cast<std::size_t>(i)]; }
  std::uint64_t donneEtatPropres() const { return etatPropres; }
  std::uint64_t donneEtatExternes() const { return etatExternes; }
  // A new TabCL sized for one element of the support (the caller's); an
  // unknown support prints " e ou n \n" and gives null.
  TabCL* creeValeurCL() const;
  // The conditions of element a in `tab` (a new one when null), returned.
  // Allocates nothing when a table is given.
  TabCL* donneValeurCL(int a, TabCL* tab) const;
  // An element loop that has its elements' local vertex numbers (those
  // MaillageT::numerosLocaux gives) reads their conditions through them.
  // litParSommets: this is a node table of mesh m whose entries are those
  // numbers (own nodes, then ghosts). donneValeurCLSommets: the conditions
  // of the s vertices numbered numeros[k] + decalage, into tab; false, with
  // tab unchanged, when one is outside the table (donneValeurCL then says
  // which).
  bool litParSommets(const KvPartitionnement::MaillageT* m) const;
  bool donneValeurCLSommets(int s, const int* numeros, int decalage, TabCL* tab) const;
  // Collective: the master's array, indexed by global entity of the
  // partitioning's whole mesh (nodes from 1, elements from 0), reaches the
  // owners: each own entity gets a copy of its condition (same class, same
  // packed content). With no array on the master every condition stays as it
  // is, on every process. Ghosts are left for synchronise. Returns 0.
  int distribue(ConditionLimite** tableau);
  // Collective among neighbours, node support only: every ghost node takes a
  // copy of its owner's condition. Returns 0.
  int synchronise();
  // Every entry from the first index on: the condition's text and a blank.
  void affiche(std::ostream& flux) const;
  // Not provided: a message, 0.
  int rassembler(ConditionLimite** tableau);
  int rassembler(ChampCL_Par* cible);

private:
  void libere();
  // Entries [debut, fin) to free conditions; true when one changed.
  bool remetLibreEntre(std::size_t debut, std::size_t fin);
  void changePropres();
  void changeExternes();

  int support;
  int indiceDebut = 0;
  int indiceFin = 0;
  // Own entities, then ghosts; every entry owned.
  std::vector<ConditionLimite*> table;
  Partitionnement* partitionnement = nullptr;
  std::uint64_t etatPropres = 0;
  std::uint64_t etatExternes = 0;
};
