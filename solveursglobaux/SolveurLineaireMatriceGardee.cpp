// What the matrix of the system kept from the last solve was made of: the
// print that decides whether a solve may keep that matrix (the collective
// comparison stands beside the decision to keep the system itself, in
// SolveurLineaireResolution.cpp). The matrix is kept only when everything it
// was made of is, byte for byte, what it was at its assembly, and the PETSc
// matrix itself has not been touched since (same object, same state: every
// PETSc operation that writes a matrix moves its state). Anything the print
// does not cover makes the matrix be assembled again.

#include "solveursglobaux/SolveurLineaire.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/ChampCL_Par.h"
#include "parallele/MaillageT.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Messages.h"

#include <petscsys.h>
#include <petscmat.h>
// The state of an object, which every write through PETSc moves, is declared
// with PETSc's object internals only.
#include <petsc/private/petscimpl.h>

#include <cstdint>
#include <cstring>
#include <vector>

using KvPartitionnement::NOEUDS;

namespace {

// Appends the bytes of trivially copyable values.
class OctetsEmpreinte {
public:
  explicit OctetsEmpreinte(std::vector<unsigned char>& cible) : v(cible) {}
  template <class T>
  void ajoute(const T& x)
  {
    ajouteOctets(&x, sizeof x);
  }
  void ajouteOctets(const void* p, std::size_t n)
  {
    if (n == 0) return;
    const auto* o = static_cast<const unsigned char*>(p);
    v.insert(v.end(), o, o + n);
  }

private:
  std::vector<unsigned char>& v;
};

template <class T>
std::uintptr_t adresseEmpreinte(const T* p)
{
  return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

std::vector<unsigned char> SolveurLineaire::empreinteMatrice() const
{
  std::vector<unsigned char> empreinte;
  // Only the distributed nodal assembly of one local solver, into a PETSc
  // system, with nothing between the elements that could write a field.
  if (!solveurLocal || !champCL || !maillageT || !systeme || modeNumerotation != 1 ||
      solveurLocal->getEntite() != NOEUDS || modeleLocal || nbSolveursFrontiere > 0 || nbSolveurs > 1 ||
      maillageFictif || !etatsCorrections.empty())
    return empreinte;
  std::vector<int> positions;
  if (!solveurLocal->champsLusParMatrice(positions)) return empreinte;
  const int nbChamps = static_cast<int>(champsParametres.size());
  const int nbLocaux = nbChampsParSolveur ? nbChampsParSolveur[0] : nbChamps;
  for (const int p : positions)
    if (p < 0 || p >= nbLocaux || p >= nbChamps || !champsParametres[static_cast<std::size_t>(p)]) return empreinte;
  auto* petsc = dynamic_cast<NuvSystemeLineaire::SLNuvPetscDefault*>(systeme);
  const NuvSystemeLineaire::ContextePetsc* c = petsc ? petsc->donneContextePetsc() : nullptr;
  if (!c || !c->A) return empreinte;
  PetscObjectId id = 0;
  PetscObjectState etat = 0;
  if (PetscObjectGetId(reinterpret_cast<PetscObject>(c->A), &id) != 0 ||
      PetscObjectStateGet(reinterpret_cast<PetscObject>(c->A), &etat) != 0)
    return empreinte;

  OctetsEmpreinte o(empreinte);
  o.ajoute(id);
  o.ajoute(etat);
  o.ajoute(adresseEmpreinte(systeme));
  // The element and its settings.
  o.ajoute(adresseEmpreinte(solveurLocal));
  o.ajoute(solveurLocal->estSymetrique());
  o.ajoute(solveurLocal->nbInconnuesLocales());
  o.ajoute(nbChamps);
  o.ajoute(nbLocaux);
  for (int j = 0; j < nbLocaux && j < nbChamps; ++j) o.ajoute(solveurLocal->getOptionChamp(j));
  for (const Champ_Par* champ : champsParametres) o.ajoute(adresseEmpreinte(champ));
  // The values the matrix reads, ghosts included.
  for (const int p : positions) {
    const Champ_Par* champ = champsParametres[static_cast<std::size_t>(p)];
    const long long blocs = champ->estConstant() ? 1 : champ->getNbTotal();
    const long long n = champ->getTableauValeurs() && blocs > 0 ? blocs * champ->getNbComposantes() : 0;
    o.ajoute(p);
    o.ajoute(static_cast<int>(champ->getSupport()));
    o.ajoute(champ->getNbComposantes());
    o.ajoute(champ->getIndiceDebut());
    o.ajoute(champ->getIndiceFin());
    o.ajoute(n);
    o.ajouteOctets(champ->getTableauValeurs(), static_cast<std::size_t>(n) * sizeof(double));
  }
  // The geometry: own nodes (from the sentinel row), then the ghosts'.
  const int d = maillageT->donneDimension();
  const long long propres = maillageT->donneNbNoeuds(), fantomes = maillageT->nbNoeudsRecouvrement();
  o.ajoute(adresseEmpreinte(maillageT));
  o.ajoute(d);
  o.ajoute(propres);
  o.ajoute(fantomes);
  if (const double* x = maillageT->donneCoordonnees(); x && d > 0)
    o.ajouteOctets(x, static_cast<std::size_t>((propres + 1) * d) * sizeof(double));
  if (const double* x = maillageT->donneCoordonneesExternes(); x && d > 0)
    o.ajouteOctets(x, static_cast<std::size_t>(fantomes * d) * sizeof(double));
  // The conditions: each one's class and packed content (a condition model
  // may build a new table, of new objects, at every run: only what they hold
  // counts). The nodal loop copies the owners' conditions to the ghosts
  // before it reads them, so that the own entries decide; a table on another
  // support is read as it stands, ghosts included.
  const bool propresSeules = champCL->getSupport() == 0;
  const int nbConditions = propresSeules ? champCL->getIndiceFin() : champCL->getNbTotal();
  // The entries are read without adresseCL's check (which would move the
  // stamps): the same stop for a table shorter than its own part.
  if (nbConditions > champCL->getNbTotal())
    ErreurFatale("Erreur : ChampCL_Par::adresseCL : entite %d hors de 0 .. %d\n", champCL->getNbTotal(),
                 champCL->getNbTotal() - 1);
  o.ajoute(champCL->getSupport());
  o.ajoute(champCL->getIndiceDebut());
  o.ajoute(champCL->getIndiceFin());
  o.ajoute(nbConditions);
  // The table's stamps of the entries read: unchanged, so are the bytes
  // packed last time.
  const std::uint64_t etats[2] = {champCL->donneEtatPropres(), propresSeules ? 0 : champCL->donneEtatExternes()};
  if (champCL != champOctetsConditions || etats[0] != etatsOctetsConditions[0] ||
      etats[1] != etatsOctetsConditions[1]) {
    octetsConditions.clear();
    OctetsEmpreinte c(octetsConditions);
    std::vector<char> paquet;
    for (int i = 0; i < nbConditions; ++i) {
      const ConditionLimite* cl = champCL->donneCL(i);
      if (!cl) {
        c.ajoute(-1);
        continue;
      }
      const int taille = cl->size_pack();
      c.ajoute(cl->getIndiceType());
      c.ajoute(taille);
      if (taille <= 0) continue;
      paquet.assign(static_cast<std::size_t>(taille), 0);
      cl->pack(paquet.data());
      c.ajouteOctets(paquet.data(), paquet.size());
    }
    champOctetsConditions = champCL;
    etatsOctetsConditions[0] = etats[0];
    etatsOctetsConditions[1] = etats[1];
  }
  o.ajouteOctets(octetsConditions.data(), octetsConditions.size());
  return empreinte;
}

void SolveurLineaire::noteMatriceAssemblee()
{
  // Only a system this solver keeps for the next solve.
  if (empreinteCourante.empty())
    empreinteMatriceGardee.clear();
  else
    empreinteMatriceGardee = empreinteMatrice();
}
