/*
 * Sorts the distributed fields it is handed into three lists by kind, then prints each list as one
 * tab-separated table. ecrireChampPar only stores pointers; ecrireDonnees later passes the lists
 * one by one to ecrireSection, where every process joins the gathers and the master alone prints.
 * The lists are the shared state: ouvrir and fermer both empty them, so a field has to be recorded
 * after ouvrir and before ecrireDonnees to reach the file.
 */
#include "entreesortie/SortieTable.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "entreesortie/TypeChampFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdio>
#include <memory>
#include <ostream>

const std::string SortieTable::type = "SortieTable";
const std::string SortieTable::extension = ".txt";

SortieTable::SortieTable(Exemplaire e) : Sortie(e)
{
  // Printed only by this constructor; the default one, used by creeSiNom, adds no such line for
  // each writer created.
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieTable::SortieTable() = default;

SortieTable::~SortieTable() = default;

// Returns a new object that the caller has to own, or null when the name is another type's, so a
// caller can go on to try the next prototype.
Sortie* SortieTable::creeSiNom(const std::string& nom) const { return nom == type ? new SortieTable : nullptr; }
const std::string& SortieTable::donneExtension() const { return extension; }
const std::string& SortieTable::donneType() const { return type; }

int SortieTable::ouvrir(const std::string& base)
{
  Sortie::ouvrir(base);
  // Pointers left from an earlier output would be gathered again by the next ecrireDonnees,
  // perhaps after their fields are gone.
  champsElements.clear();
  champsNoeuds.clear();
  champsConstants.clear();
  return 0;
}

int SortieTable::fermer()
{
  champsElements.clear();
  champsNoeuds.clear();
  champsConstants.clear();
  Sortie::fermer();
  return 0;
}

// The literal is split after \xE9 because a hex escape takes in every hex digit that follows:
// joined, the e would become part of the escape.
int SortieTable::ecrireEntete()
{
  // 0xE9 is the Latin-1 e acute of the format's header, kept as one byte.
  if (std::ostream* flux = donneFlux()) *flux << "# Sortie Tabul\xE9" "e\n\n";
  return 0;
}

int SortieTable::ecrirePartition(Partitionnement*, int, int)
{
  std::printf("\n!!!!!!!Attention : Pas d'ecriture du partitionnement pour cette sortie !\n");
  return 1;
}

int SortieTable::ecrireMaillage(Maillage*)
{
  std::printf("\n!!!!!!!Attention : Pas d'ecriture du Maillage pour cette sortie !\n");
  return 0;
}

// Values are read at ecrireDonnees, not here: a field changed in between is written with its later
// values. A kind without a file form is dropped silently.
int SortieTable::ecrireChampPar(Champ_Par* champ)
{
  if (!champ) return 0;
  // The tensor prefixes take the symmetric tensors too, with their own
  // component count.
  switch (typeChampFichier(champ->getType())) {
    case TypeChampFichier::P0Scalaire: retientP0Scalaire(champ); break;
    case TypeChampFichier::P0Vecteur: retientP0Vecteur(champ); break;
    case TypeChampFichier::P0Tenseur:
    case TypeChampFichier::P0TenseurSym: retientP0Tenseur(champ); break;
    case TypeChampFichier::P1Scalaire: retientP1Scalaire(champ); break;
    case TypeChampFichier::P1Vecteur: retientP1Vecteur(champ); break;
    case TypeChampFichier::P1Tenseur:
    case TypeChampFichier::P1TenseurSym: retientP1Tenseur(champ); break;
    case TypeChampFichier::P0CScalaire: retientP0CScalaire(champ); break;
    case TypeChampFichier::P0CVecteur: retientP0CVecteur(champ); break;
    case TypeChampFichier::Aucun: break;
  }
  return 0;
}

int SortieTable::ecrireDonnees()
{
  ecrireSection(Section::P1, champsNoeuds);
  ecrireSection(Section::P0, champsElements);
  ecrireSection(Section::P0C, champsConstants);
  return 0;
}

void SortieTable::ecrireSection(Section section, const std::vector<Champ_Par*>& champs)
{
  if (champs.empty()) return;
  // Every process takes part in each gather, in list order; the master holds
  // the section's gathered fields.
  std::vector<std::unique_ptr<Champ>> rassembles;
  // The gathers come before the master test below: a process that returned earlier would be
  // missing from a collective call. Each list must therefore hold the same fields in the same
  // order on every process.
  for (Champ_Par* champ : champs) rassembles.emplace_back(champ->versChampSequentiel());
  std::ostream* flux = donneFlux();
  if (!flux || !estProcesseurMaitre()) return;
  std::ostream& f = *flux;

  // The rows follow the section's first field: its nodes, or its elements
  // (not the boundary-face rows a mesh stores after them). A field of
  // another count would shift its columns against the others.
  auto entites = [section](const Champ& c) {
    return section == Section::P0 ? c.getNbEntitesMaillage() : c.getNbEntites();
  };
  const int n = rassembles.front() ? entites(*rassembles.front()) : 0;
  std::vector<const Champ*> colonnes;
  for (const auto& c : rassembles) {
    if (!c) continue;
    if (entites(*c) == n) {
      colonnes.push_back(c.get());
      continue;
    }
    std::printf("Attention : le champ %s (%d entites) est omis de %s%s : sa section en compte %d\n", c->getNom(),
                entites(*c), nomFichier.c_str(), extension.c_str(), n);
  }

  static const char* const titres[] = {"# ***** Champs P1 *****\n", "\n\n\n# ***** Champs P0 *****\n",
                                       "\n\n# ***** Champs P0C *****\n"};
  // titres is indexed by the enum value, so its entries must stay in the order of Section: P1, P0,
  // P0C.
  f << titres[static_cast<int>(section)] << "# ";
  // A field U of three components gives the titles U(0), U(1) and U(2); a single component gives
  // the bare name.
  for (const Champ* c : colonnes) {
    const int C = c->getTailleBloc();
    if (C == 1) f << c->getNom() << '\t';
    else
      for (int i = 0; i < C; ++i) f << c->getNom() << '(' << i << ")\t";
  }
  f << '\n';
  // Nodes 1 .. n, elements 0 .. n-1, the single block of the constants.
  int premier = 0, fin = 1;
  // With n = 4, P1 prints rows 1 to 4 and P0 rows 0 to 3. P0C keeps the one row 0: there n only
  // serves to filter the columns.
  if (section == Section::P1) premier = 1, fin = n + 1;
  else if (section == Section::P0) fin = n;
  for (int j = premier; j < fin; ++j) {
    for (const Champ* c : colonnes) {
      const int C = c->getTailleBloc();
      // Values are stored entity by entity: with C = 3, component 1 of node 2 is value 7. The cast
      // comes before the product so that a large field does not overflow an int.
      for (int i = 0; i < C; ++i) f << c->getValeur(static_cast<long long>(C) * j + i) << '\t';
    }
    f << '\n';
  }
  if (section == Section::P0C) f << "# *****           *****\n# ";
}

void enregistreSortieTable()
{
  // Built at the first call, and once only, however often the function is called.
  static SortieTable prototype(exemplaire);
}
