/*
 * Common base of the result writers: it creates a writer from its type name, manages the output
 * file on the master, gathers distributed meshes and fields, and sends each field to the method
 * for its type. An output runs from ouvrir through the settings and write calls to fermer, which
 * puts the file in place. Every process must make the gathering calls in the same order, but only
 * the master has a stream and writes here. The write methods of this base produce nothing; a
 * concrete writer supplies those its format supports.
 */
#include "entreesortie/Sortie.h"

#include "entreesortie/TypeChampFichier.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

// A static local is built at the first call, so the registry exists whenever a prototype
// registers, whatever the order of initialisation.
SequencePrototypes<Sortie>& registreSorties()
{
  static SequencePrototypes<Sortie> registre;
  return registre;
}

Sortie::Sortie(Exemplaire)
{
  // creeSortie calls through this pointer later, so a prototype must live as long as writers are
  // created by name.
  const int indice = registreSorties().ajoute(this);
  if (modeVerbeux) std::printf("Sortie[%d] : ", indice);
}

Sortie::Sortie() = default;

Sortie::~Sortie() = default;

// Asks each prototype in turn; the first that knows the name returns a new writer, which the
// caller owns. A null result means an unknown type, which ModeleSortieCommun::MiseEnRelation uses
// to stop a run early.
Sortie* Sortie::creeSortie(const std::string& type)
{
  for (Sortie* prototype : registreSorties())
    if (Sortie* s = prototype->creeSiNom(type)) return s;
  return nullptr;
}

void Sortie::attention(const std::string& texte)
{
  if (estProcesseurMaitre()) std::printf("ATT: %s\n", texte.c_str());
}

// This default and the ones that follow report an unsupported field type and write nothing.
// ecrireChamp ignores their 0, so the other fields of the output are still written.
int Sortie::ecrireP0Scalaire(Champ*)
{
  attention("L'ecriture du P0_Scalaire n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP0Vecteur(Champ*)
{
  attention("L'ecriture du P0_Vecteur n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP0Tenseur(Champ*)
{
  attention("L'ecriture du P0_Tenseur n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP0TenseurSym(Champ*)
{
  attention("L'ecriture du P0_Tenseur_Sym n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP1Scalaire(Champ*)
{
  attention("L'ecriture du P1_Scalaire n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP1Vecteur(Champ*)
{
  attention("L'ecriture du P1_Vecteur n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP1Tenseur(Champ*)
{
  attention("L'ecriture du P1_Tenseur n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP1TenseurSym(Champ*)
{
  attention("L'ecriture du P1_Tenseur_Sym n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP0CScalaire(Champ*)
{
  attention("L'ecriture du P0C_Scalaire n'est pas implemente pour cette sortie");
  return 0;
}
int Sortie::ecrireP0CVecteur(Champ*)
{
  attention("L'ecriture du P0C_Vecteur n'est pas implemente pour cette sortie");
  return 0;
}

int Sortie::ouvrir(const std::string& base)
{
  // Other processes keep a null stream, which is why setPrecision and setFormat test it.
  if (!estProcesseurMaitre()) return 0;
  setNomFichier(base);
  ouvreFichier();
  return 0;
}

void Sortie::ouvreFichier()
{
  fichier = std::make_unique<FichierAtomique>(nomFichier + donneExtension());
  // The stream belongs to fichier and is valid only as long as that object lives.
  flux = &fichier->flux();
  // A file that cannot be created: the writes are lost, fermer reports it.
  if (!fichier->ouvert()) flux->setstate(std::ios::badbit);
}

bool Sortie::termineFichier()
{
  // The short circuit matters: after a failed preparation the file object is gone, and
  // installeFichier would take that for nothing to do and return true.
  return prepareFichier() && installeFichier();
}

bool Sortie::prepareFichier()
{
  // No open file counts as success, as on the processes that never opened one.
  if (!fichier) return true;
  if (fichier->prepare()) return true;
  std::printf("Attention : impossible d'ecrire le fichier %s%s\n", nomFichier.c_str(), donneExtension().c_str());
  // The system error is read before abandonneFichier destroys the object that holds it.
  signaleEchecEcriture(nomFichier + donneExtension(), fichier->donneErreurSysteme());
  abandonneFichier();
  return false;
}

bool Sortie::installeFichier()
{
  if (!fichier) return true;
  const bool ecrit = fichier->remplace();
  if (!ecrit) {
    std::printf("Attention : impossible d'ecrire le fichier %s%s\n", nomFichier.c_str(), donneExtension().c_str());
    signaleEchecEcriture(nomFichier + donneExtension(), fichier->donneErreurSysteme());
  }
  // Done on success as well as on failure, so the result is kept in ecrit beforehand.
  abandonneFichier();
  return ecrit;
}

void Sortie::abandonneFichier()
{
  // A file put in place is kept; only a temporary is removed.
  fichier.reset();
  // Cleared with its owner, so that a later setPrecision or setFormat skips the stream instead of
  // using a dangling pointer.
  flux = nullptr;
}

int Sortie::fermer()
{
  // The outcome is not returned: ModeleSortieCommun::ecrit asks fichierEcrit after closing.
  termineFichier();
  return 0;
}

void Sortie::setPrecision(int p)
{
  // ouvreFichier does not apply a stored precision to a new stream, so this is called after ouvrir
  // for each output.
  precision = p;
  if (flux) flux->precision(p);
}

void Sortie::setFormat(const std::string& mot)
{
  format = mot;
  if (!flux) return;
  // Any other word is stored but leaves the stream's notation as it is.
  if (mot == "fixed") flux->setf(std::ios::fixed);
  else if (mot == "scientific") flux->setf(std::ios::scientific);
}

int Sortie::ecrireEntete() { return 1; }
int Sortie::ecrireCollection(const std::string&, double) { return 1; }
int Sortie::ecrireDonnees() { return 1; }
// The 0 tells ModeleSortieCommun::ecrit that no part was written, so its number stays out of the
// list given to ecrireGeometres.
int Sortie::ecrireGeometre(Geometre*, int) { return 0; }
int Sortie::ecrireMaillage(Maillage*) { return 0; }
int Sortie::ecrireGeometres(const std::vector<int>&) { return 1; }

int Sortie::ecrireChamp(Champ* champ)
{
  if (!champ) return 0;
  // In the order of TypeChampFichier.
  static int (Sortie::*const ecrit[nbTypesChampFichier])(Champ*) = {
      &Sortie::ecrireP0Scalaire,   &Sortie::ecrireP0Vecteur, &Sortie::ecrireP0TenseurSym,
      &Sortie::ecrireP0Tenseur,    &Sortie::ecrireP1Scalaire, &Sortie::ecrireP1Vecteur,
      &Sortie::ecrireP1TenseurSym, &Sortie::ecrireP1Tenseur, &Sortie::ecrireP0CScalaire,
      &Sortie::ecrireP0CVecteur,
  };
  // A gathered field keeps its parallel type name ("..._Par").
  const TypeChampFichier type = typeChampFichier(champ->getType());
  // The enum value is the index into the table, so a type added to TypeChampFichier needs its
  // entry at the same position. A field of unknown type is passed over silently.
  if (type != TypeChampFichier::Aucun) (this->*ecrit[static_cast<int>(type)])(champ);
  return 0;
}

Champ* Sortie::rassembleChamp(Champ_Par* champ)
{
  estTenseurSymetrique = 0;
  Partitionnement* p = champ->getPartitionnement();
  // The expansion needs d(d+1)/2 components in the mesh's dimension, the
  // same on every process; a field that does not fit is gathered as it is.
  const bool symetrique =
      typeChampFichier(champ->getType()) == TypeChampFichier::P0TenseurSym && p && p->donneMaillage();
  const int d = symetrique ? p->donneMaillage()->donneDimension() : 0;
  // In dimension 3, 6 components are expanded to 9; in dimension 2, 3 become 4. A field with 4
  // components in dimension 3 fails the test and keeps its 4.
  if (symetrique && champ->getNbComposantes() == d * (d + 1) / 2) {
    std::unique_ptr<Champ_Par> complet(
        creeChamp_ParVide(p, "P0_Tenseur_Par", champ->donneNom(), d * d, champ->getSurfacique()));
    champ->setTenseurNonSymetrique(complet.get());
    Champ* rassemble = complet->versChampSequentiel();
    if (rassemble) estTenseurSymetrique = 1;
    return rassemble;
  }
  return champ->versChampSequentiel();
}

int Sortie::ecrireChampPar(Champ_Par* champ)
{
  estTenseurSymetrique = 0;
  if (!champ) return 1;
  // Every process takes part in the gather, even those that write nothing; testing for the master
  // before this line would leave the others waiting.
  std::unique_ptr<Champ> rassemble(rassembleChamp(champ));
  if (rassemble && estProcesseurMaitre()) ecrireChamp(rassemble.get());
  // The flag describes this field alone and must not reach the next one written.
  estTenseurSymetrique = 0;
  return 1;
}

Maillage* Sortie::maillageSequentiel(Partitionnement* partitionnement)
{
  // A distributed mesh is gathered by all processes. In both cases the caller owns the mesh
  // returned.
  if (!partitionnement->estSequentiel()) return partitionnement->rassembleMaillage();
  if (!estProcesseurMaitre()) return nullptr;
  // Every process holds the whole mesh: the master copies its own. The
  // appended boundary faces stay faces (rows closed by 0), after the
  // elements, so the element count is the mesh's own.
  const Partitionnement::MaillageT* m = partitionnement->donneMaillage();
  const int n = m->donneNbNoeuds(), d = m->donneDimension(), v = m->donneNbSommets();
  const int lignes = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  const KvPartitionnement::PairOO<int, int>* t = m->connectivite();
  // Row 0 stays at zero and the elements start at row 1: with v = 3 and 2 elements the table has 9
  // ints, the first element at indices 3 to 5.
  std::vector<int> connectivite((static_cast<std::size_t>(lignes) + 1) * v, 0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(lignes) * v; ++i) connectivite[v + i] = t[i].numero;
  // Nodes are numbered from 1, so this is the start of the coordinates; an empty mesh has no node
  // 1 to ask for.
  const double* x = n > 0 ? m->donneCoordonneesNoeud(1) : nullptr;
  return new Maillage(n, d, lignes, v, 0, connectivite.data(), x);
}

std::vector<std::unique_ptr<Champ_Par>> Sortie::creeChampsPartition(Partitionnement* partitionnement,
                                                                     int partition, int numerotation)
{
  // Each flag, compared with 1, brings its element field then its node
  // field: the owner's rank, or the local number (elements from 0, nodes
  // from 1).
  struct Cas {
    int drapeau;
    const char* type;
    const char* nom;
    bool rang;
  };
  const Cas table[] = {
      {partition, "P0_Scalaire_Par", "PartitionE", true},
      {partition, "P1_Scalaire_Par", "PartitionN", true},
      {numerotation, "P0_Scalaire_Par", "NumeroE", false},
      {numerotation, "P1_Scalaire_Par", "NumeroN", false},
  };
  const int rang = contexteParallele ? contexteParallele->donneRang() : 0;
  std::vector<std::unique_ptr<Champ_Par>> champs;
  for (const Cas& c : table) {
    if (c.drapeau != 1) continue;
    champs.emplace_back(creeChamp_ParVide(partitionnement, c.type, c.nom, 1, 0));
    Champ_Par& champ = *champs.back();
    // On rank 2 with nodes 1 to 4, PartitionN holds 2 at each node and NumeroN holds 1, 2, 3, 4.
    // The numbers are local, so it takes the rank as well to identify an entity.
    for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) *champ.getAdresseValeur(i, 0) = c.rang ? rang : i;
  }
  return champs;
}

void Sortie::ecrireMaillageDe(Partitionnement* partitionnement)
{
  std::unique_ptr<Maillage> maillage(maillageSequentiel(partitionnement));
  if (maillage && estProcesseurMaitre()) ecrireMaillage(maillage.get());
}

int Sortie::ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation)
{
  ecrireMaillageDe(partitionnement);
  // Each pass gathers one field, so partition and numerotation must be the same on every process
  // for the gathers to match.
  for (auto& champ : creeChampsPartition(partitionnement, partition, numerotation)) ecrireChampPar(champ.get());
  return 1;
}

int Sortie::convertitFichier(const std::string& fichierDonnees, const std::string& base)
{
  ouvrir(base);
  ecrireEntete();
  ManagerDeFichier donnees(fichierDonnees);
  std::unique_ptr<Maillage> maillage(new Maillage(donnees, 0));
  ecrireMaillage(maillage.get());
  NoeudCle* racine = donnees.donneNoeudCle();
  // Fields are written in the sorted order of their keys. Without a root node only the mesh is
  // written.
  if (racine) racine->trie();
  for (int i = 0; racine && i < racine->nombreEnfants(); ++i) {
    const std::string cle = racine->donneEnfant(i)->donneNom();
    // The first word of the block is the field type.
    std::string type;
    donnees.lireCleFormatee(type, cle);
    std::unique_ptr<Champ> champ(type.empty() ? nullptr : creeChamp(maillage.get(), type.c_str(), donnees, cle.c_str()));
    if (!champ) {
      // A block that yields no field is reported and skipped, and the remaining ones are still
      // converted.
      std::printf("Impossible de creer le champ de la cle : %s !!!\n", cle.c_str());
      continue;
    }
    ecrireChamp(champ.get());
  }
  ecrireDonnees();
  // Closing is what puts the written file in place of the temporary.
  fermer();
  return 1;
}

bool Sortie::retireSortie(const std::string& base, const std::string&)
{
  // A file already gone is no error.
  std::error_code ignore;
  // The error_code overload does not throw. This base removes one file and ignores the collection
  // name; a writer with pieces or a collection has more to take away.
  std::filesystem::remove(base + donneExtension(), ignore);
  return true;
}
