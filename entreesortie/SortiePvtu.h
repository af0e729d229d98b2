#pragma once

// The parallel VTU writer: nothing is gathered. Every process writes its own
// piece "<base>_<rank>.vtu" (its own nodes in local order, then its ghost
// nodes in the mesh's sorted ghost order, its local elements, the values of
// the fields on them); the master writes the index "<base>.pvtu" that lists
// one piece per process, and keeps the collection "<name>.pvd" of every
// output that has a time.
//
// Pieces carry "PartitionN"/"NumeroN" (a ghost node holds its owner's rank
// and its number there) and "PartitionE"/"NumeroE" when asked: EntreePvtu
// rebuilds the distributed mesh from them, with any process count. Reals
// are written with 17 significant digits unless the output model sets a
// precision or a format, so the pieces read back exactly.
//
// Every file goes through the atomic writer; the master renames the index
// only once every process says its piece is in place, so an index never
// names a piece that is not there.

#include "entreesortie/EcritureVtu.h"
#include "entreesortie/Sortie.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SortiePvtu : public Sortie
{
public:
  explicit SortiePvtu(Exemplaire);
  SortiePvtu();
  ~SortiePvtu() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // Every process opens its piece; the master also the index.
  int ouvrir(const std::string& base) override;
  // Collective: closes the pieces, then the master completes the index when
  // every piece was written, and then adds the collection entry asked for.
  int fermer() override;
  int ecrireEntete() override;
  // Master: one entry "<base without folder>.pvtu" at time t in "<nom>.pvd",
  // added by fermer once the index and every piece are in place: after a
  // failed write the collection lists no file that is not there.
  int ecrireCollection(const std::string& nom, double temps) override;
  // A restart point that gives way keeps its index, its pieces and its
  // entry (the base's removal of "<base>.vtu" finds no file): the
  // collection lists only files that are there.
  // Collective (ghost updates): PointData then CellData of the recorded
  // fields, in their order of arrival.
  int ecrireDonnees() override;
  // Records a P0 or P1 field by kind; constants are not written. Null
  // ignored; 0.
  int ecrireChampPar(Champ_Par* champ) override;
  // The piece's points and cells, then the partition and numbering fields
  // asked for, recorded at the head of their sections.
  int ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation) override;

  static const std::string type;
  static const std::string extension;

private:
  // Refreshes the field's ghosts, then writes its array in the piece and
  // declares it in the index.
  void ecrireChampRetenu(Champ_Par* champ, bool surElements);
  // Master: a line of the index.
  void ligneIndex(int niveau, const std::string& texte);

  std::string baseCollective;              // the name given to ouvrir (master)
  std::unique_ptr<FichierAtomique> index;  // the ".pvtu" (master)
  std::vector<Champ_Par*> champsElements;  // not owned
  std::vector<Champ_Par*> champsNoeuds;    // not owned
  std::vector<std::unique_ptr<Champ_Par>> champsPartition;
  // Cells of the piece: the element arrays hold that many values.
  int nbCellules = 0;
  // The entry ecrireCollection asked for (master), added by fermer.
  std::optional<vtu::EntreeCollection> collection;
};

void enregistreSortiePvtu();
