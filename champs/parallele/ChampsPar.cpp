/*
 * Defines the members of the field class template shared by the twelve support and kind pairs,
 * then instantiates and registers them. Registration builds one static prototype per class; a
 * factory passes a type name to the prototypes, and the one whose name matches returns a new
 * field. Building a field sets its component count and partitioning first, since sizing depends on
 * both, and only then fills in values.
 */
#include "champs/parallele/ChampsPar.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <string>

const char* nomTypeChamp_Par(SupportChamp support, GenreChamp genre)
{
  // Rows follow SupportChamp and columns GenreChamp, so the enum values must keep this order:
  // noms[1][2] gives "P1_Tenseur_Par".
  static const char* const noms[3][4] = {
      {"P0_Scalaire_Par", "P0_Vecteur_Par", "P0_Tenseur_Par", "P0_Tenseur_Sym_Par"},
      {"P1_Scalaire_Par", "P1_Vecteur_Par", "P1_Tenseur_Par", "P1_Tenseur_Sym_Par"},
      {"P0C_Scalaire_Par", "P0C_Vecteur_Par", "P0C_Tenseur_Par", "P0C_Tenseur_Sym_Par"}};
  return noms[support][genre];
}

template <SupportChamp S, GenreChamp G>
ChampParClasse<S, G>::ChampParClasse(Exemplaire e) : Champ_Par(e)
{
  // Ends the line begun by the base constructors, as in "VChamp[0] : (Champ_Par) :
  // P0_Scalaire_Par".
  if (modeVerbeux) std::printf("%s\n", nomType());
}

template <SupportChamp S, GenreChamp G>
ChampParClasse<S, G>::ChampParClasse(Partitionnement* p, ManagerDeFichier& bloc)
{
  litNomEtComposantes(bloc);
  setPartitionnement(p);
  dimensionne();
  // Held until the read is done, whatever ends it.
  std::unique_ptr<std::istream> flux(bloc.ouvreFluxCle(std::string("Data")));
  lire(*flux);
  // release() ends the unique_ptr's ownership before the block takes the stream back; if lire
  // throws, the unique_ptr deletes it instead.
  bloc.fermeFluxCle(flux.release(), "Data");
}

template <SupportChamp S, GenreChamp G>
ChampParClasse<S, G>::ChampParClasse(Partitionnement* p, const char* n, int c)
{
  setNom(n);
  setPartitionnement(p);
  nbComposantes = c;
  // Without a partitioning the field waits, unsized, for one.
  if (p) dimensionne();
}

template <SupportChamp S, GenreChamp G>
ChampParClasse<S, G>::ChampParClasse(ManagerDeFichier& bloc) : Champ_Par(bloc)
{
  litNomEtComposantes(bloc);
}

template <SupportChamp S, GenreChamp G>
Champ_Par* ChampParClasse<S, G>::Copie() const
{
  // The copy starts in storage mode 0, so it gets its own array even when this field uses an
  // external one.
  auto* copie = new ChampParClasse(partitionnement, nom.c_str(), nbComposantes);
  // The own blocks (and block 0 of a node field); ghosts stay 0 until the
  // copy's first ghost update.
  const std::size_t n = static_cast<std::size_t>(indiceFin) * nbComposantes;
  // With 10 own nodes and 3 components, indiceFin is 11 and 33 values are copied. An unsized field
  // on either side skips this.
  if (valeurs && copie->valeurs) std::copy(valeurs, valeurs + n, copie->valeurs);
  return copie;
}

template <SupportChamp S, GenreChamp G>
Champ_Par* ChampParClasse<S, G>::virtual_construct3(Partitionnement* p, const char* type, ManagerDeFichier& bloc) const
{
  // Null means "not my type", which lets the caller try another prototype.
  return type && std::strcmp(type, nomType()) == 0 ? new ChampParClasse(p, bloc) : nullptr;
}

template <SupportChamp S, GenreChamp G>
Champ_Par* ChampParClasse<S, G>::virtual_construct4(Partitionnement* p, const char* type, const char* n,
                                                    int c) const
{
  return type && std::strcmp(type, nomType()) == 0 ? new ChampParClasse(p, n, c) : nullptr;
}

template <SupportChamp S, GenreChamp G>
Champ_Par* ChampParClasse<S, G>::virtual_construct5(const char* type, ManagerDeFichier& bloc) const
{
  return type && std::strcmp(type, nomType()) == 0 ? new ChampParClasse(bloc) : nullptr;
}

// The member bodies live in this file, so other files link against these instantiations. Members
// specialised in the header keep their own definitions.
template class ChampParClasse<SupportP0, GenreScalaire>;
template class ChampParClasse<SupportP1, GenreScalaire>;
template class ChampParClasse<SupportP0C, GenreScalaire>;
template class ChampParClasse<SupportP0, GenreVecteur>;
template class ChampParClasse<SupportP1, GenreVecteur>;
template class ChampParClasse<SupportP0C, GenreVecteur>;
template class ChampParClasse<SupportP0, GenreTenseur>;
template class ChampParClasse<SupportP1, GenreTenseur>;
template class ChampParClasse<SupportP0C, GenreTenseur>;
template class ChampParClasse<SupportP0, GenreTenseurSym>;
template class ChampParClasse<SupportP1, GenreTenseurSym>;
template class ChampParClasse<SupportP0C, GenreTenseurSym>;

namespace {

template <class C>
void enregistre()
{
  // One static per class, built on the first call; later calls register nothing more.
  static C prototype(exemplaire);
}

} // namespace

void enregistreChampsPar()
{
  // The call order fixes each prototype's index in the table.
  enregistre<P0_Scalaire_Par>();
  enregistre<P1_Scalaire_Par>();
  enregistre<P0C_Vecteur_Par>();
  enregistre<P0_Vecteur_Par>();
  enregistre<P1_Vecteur_Par>();
  enregistre<P0C_Tenseur_Par>();
  enregistre<P0_Tenseur_Par>();
  enregistre<P1_Tenseur_Par>();
  enregistre<P0C_Tenseur_Sym_Par>();
  enregistre<P0_Tenseur_Sym_Par>();
  enregistre<P1_Tenseur_Sym_Par>();
}

void enregistreChampP0CScalairePar() { enregistre<P0C_Scalaire_Par>(); }
