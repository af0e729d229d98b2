#pragma once

// The cell storage of a process, column by column. The grid is cut into
// columns along its last axis (y in 2-D, z in 3-D); the columns that meet the
// active box are numbered, and each stores one contiguous range of entries
// along the last axis:
//   2-D: column c holds the cells of x index debutI + c, N = active x count;
//   3-D: column c = (y - debutJ) * nx + (x - debutI), nx the active x count,
//        N = nx * active y count.
// Column c stores the last-axis indices [indexProfil[2c], indexProfil[2c+1])
// (grid indices) in LCP[c]; an empty column has (0, 0) and no array. The
// pair 2N is (0, 0) and LCP[N] is the shared end marker, which ends every
// search and iteration.
//
// The active box and the column ranges keep a margin set by the growth
// factor f, so that small changes of the active elements need no rebuild; a
// rebuild moves the column arrays that still fit instead of copying them.

#include "automate/GestionCellules.h"

#include <cstdint>
#include <functional>
#include <vector>

class VoisinageCellulaire;

class GestionCellulesProfile final : public GestionCellules {
public:
  GestionCellulesProfile(bool creationAuto, bool allocationAuto);
  ~GestionCellulesProfile() override;

  void Copy(const GestionCellules& source) override;
  // When the storage changed since the snapshot (cells created, columns
  // grown or moved), every record goes back to no cell and each snapshot
  // record is placed again by its cell number.
  void restaure(const GestionCellules& instantane) override;
  void CopyClean() override;

  // A neighbour outside the stored columns or ranges is the one read-only
  // entry donneEntreeAbsente() (element -1, no data): never write to it.
  void setVoisins(std::uint32_t k, EntreeCellule** voisins) override;
  // Gives the capture neighbourhood k's centre and, per stencil position,
  // the address of the neighbour's data pointer in the storage (null for a
  // neighbour the storage does not hold). k must be stored. `trace` is not
  // used.
  void remplitVoisinage(std::uint32_t k, VoisinageCellulaire& voisinage, bool trace);
  bool estCelluleValide(std::uint32_t k) const override { return true; }
  bool estDansDomaine(const double* x) const override { return true; }
  void initialiseBoiteActive() override;

  std::int32_t donneElement(std::uint32_t k) const override { return adresse(k)->element; }
  DonneesCellulaire* donneDonnees(std::uint32_t k) const override { return adresse(k)->donnees; }
  std::size_t nbCellulesStockees() const override;
  void placeCellule(std::uint32_t k, const EntreeCellule& e) override;
  bool testeCellule(std::uint32_t k) const override { return true; }
  EntreeCellule* trouveCellule(std::uint32_t k) override;
  EntreeCellule* trouveCelluleOuRecue(std::uint32_t k) override;
  EntreeCellule* trouveEntree(std::uint32_t k) override;
  EntreeCellule* entree(std::uint32_t k) override { return adresse(k); }
  void videCellule(std::uint32_t k) override;
  EntreeCellule* courante() const override { return courant; }
  EntreeCellule* premiere() override;
  EntreeCellule* fin() const override { return LCP[N]; }
  EntreeCellule* suivante() override;
  std::uint32_t numeroCourante() const override;
  void positionne(std::uint32_t k) override;
  void videCourante() override;
  void ajouteElements(const std::vector<int>& elements) override;
  void ajouteElement(int element, const double* boiteElement) override;
  int alloueProfil(const Champ_Par* actifs, bool aLaFrontiere) override;
  int affiche() override;

  static EntreeCellule* donneEntreeAbsente();
  std::uint32_t nbColonnes() const { return N; }
  std::uint32_t donneDebutI() const { return debutI; }
  std::uint32_t donneDebutJ() const { return debutJ; }
  // Asks the processor to load, ahead of use, the stored entries of cell k
  // and of its neighbours on either side along the last axis: a hint, k
  // need not be stored. A walk over cells in an order the storage does not
  // follow calls it a few cells ahead.
  void prepareLecture(std::uint32_t k) const
  {
    std::uint32_t c = 0, z = 0;
    if (!localise(k, c, z)) return;
    const std::uint32_t debut = indexProfil[2 * c], fin = indexProfil[2 * c + 1];
    __builtin_prefetch(LCP[c] + (z > debut ? z - 1 - debut : 0), 1);
    __builtin_prefetch(LCP[c] + (z + 1 < fin ? z + 1 - debut : z - debut), 1);
  }
  // Column c's stored range [debut, fin) along the last axis.
  std::uint32_t debutColonne(std::uint32_t c) const { return indexProfil[2 * c]; }
  std::uint32_t finColonne(std::uint32_t c) const { return indexProfil[2 * c + 1]; }
  // Where the walk's current record is stored: its column, and its
  // position in the column (0 for the first stored last-axis index).
  void indicesStockageCourants(std::uint32_t& colonne, std::uint32_t& position) const
  {
    colonne = colonneCourante;
    position = colonneCourante < N ? indiceCourant - indexProfil[2 * colonneCourante] : 0;
  }

private:
  // A layout of the storage being built: box, counts and steps of the active
  // box, first column indices, columns, and the index whose pairs hold
  // (begin, highest last-axis index touched) while extents are gathered.
  struct Disposition {
    std::vector<double> boite;
    std::vector<int> nb;
    std::vector<int> deplacements;
    std::uint32_t debutI = 0, debutJ = 0, N = 0;
    std::vector<std::uint32_t> index;
    std::vector<EntreeCellule*> colonnes;
  };

  // The neighbour columns of the cell setVoisins answered last, kept so
  // that the next cell up the same column steps them instead of searching:
  // per column (x - 1 .. x + 1, then y - 1 .. y + 1 in 3-D) its entries, the
  // position in it of the neighbour below k, and its stored length (0 for a
  // column the storage does not hold). Forgotten whenever the columns change.
  struct VoisinageRetenu {
    bool valide = false;
    std::uint64_t k = 0;
    EntreeCellule* base[9] = {};
    long long j[9] = {};
    unsigned long long longueur[9] = {};
  };
  void chercheColonnesVoisines(std::uint32_t k);

  // Lookup of k: its column and last-axis index; false when k is not stored.
  bool localise(std::uint32_t k, std::uint32_t& colonne, std::uint32_t& z) const;
  EntreeCellule* adresse(std::uint32_t k) const;

  void boiteElement(int e, double* b) const;
  bool boiteDesElementsActifs(double* b, const Champ_Par* actifs);
  void agranditBoite(double* b) const;
  Disposition dispositionDepuis(const double* b) const;
  Disposition dispositionActuelle() const;
  void indexFrais(Disposition& p) const;
  void etendColonnes(Disposition& p, const double* boiteE) const;
  void calculeEtendues(Disposition& p, const Champ_Par* actifs) const;
  void marges(double debut, double haut, std::uint32_t& b, std::uint32_t& e) const;
  void reprofile(const Champ_Par* actifs, bool aLaFrontiere);
  // Lays the storage out again: over the box `nouvelle` grown (a rebuild),
  // or without it over the present active box; `etendues` gathers the
  // extents of the elements to hold, then the columns move into the layout.
  void redispose(double* nouvelle, const std::function<void(Disposition&)>& etendues, bool libereRecues,
                 bool croissanceSeule);
  void transfereColonnes(Disposition& p, bool libereRecues, bool croissanceSeule);
  void installe(Disposition& p);
  void libereColonnes();
  // restaure into a storage other than the snapshot's.
  void restaureParNumeros(const GestionCellulesProfile& instantane);
  void videStockage() override;
  std::uint32_t dernier() const { return nbCellules[dimension - 1]; }

  std::vector<std::uint32_t> indexProfil; // 2N + 2
  std::vector<EntreeCellule*> LCP;        // N + 1, LCP[N] the end marker
  std::vector<std::uint32_t> longueurs;   // a snapshot's column lengths
  EntreeCellule* courant = nullptr;
  std::uint32_t colonneCourante = 0;
  std::uint32_t indiceCourant = 0;
  std::uint32_t debutI = 0;
  std::uint32_t debutJ = 0;
  std::uint32_t N = 0;
  VoisinageRetenu voisinageRetenu;
};
