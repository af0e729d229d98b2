#pragma once

// What the two patch models (ModeleOperationSurPatch, ModeleLissageP0P1)
// share: their field-name keys, the lookup of their fields, the boundary
// nodes, the exchange that adds at each owner the rows other processes formed
// at their ghost copies of its nodes, and the timing report.

#include <functional>
#include <string>
#include <vector>

class Champ_Par;
class ManagerDeFichier;
class ModeleDeChamps;
namespace KvPartitionnement {
class MaillageT;
}

namespace KvPartitionnement {

// A count key of a patch block: when missing, the master prints "Attention :
// la cle <cle> n'existe pas!!!" and the count stays 0, or every process stops
// with status 1 when `requise`. A negative count ends the run.
int lireNombreChampsPatch(ManagerDeFichier& bloc, const char* cle, bool requise, const char* nomModele);
// Exactly `nombre` blank-separated names of the key; a missing key gives an
// empty list after the master's "Attention : la cle <cle> n'existe pas!!!".
std::vector<std::string> lireNomsChampsPatch(ManagerDeFichier& bloc, const char* cle, int nombre,
                                             const char* nomModele);

// The parameter fields of those names ("Probleme : le champ parametre <nom>
// n'existe pas!!!"), and the model's own, modifiable or inherited fields
// ("Probleme : le champ variable <nom> n'existe pas!!!"); a missing one
// stops every process with status 1 after the master's message.
std::vector<Champ_Par*> trouveChampsParametres(const ModeleDeChamps& modele, const std::vector<std::string>& noms);
std::vector<Champ_Par*> trouveChampsVariables(const ModeleDeChamps& modele, const std::vector<std::string>& noms);

// The mesh the patches are formed on: that of the first parameter field,
// which must be the model's mesh; the written fields must be node fields on
// it. Every process stops with status 1 otherwise.
MaillageT& maillagePatchs(const ModeleDeChamps& modele, const std::vector<Champ_Par*>& parametres,
                          const std::vector<Champ_Par*>& solutions);

// Own nodes that are vertices of the boundary faces appended to the mesh,
// ascending without repeats; empty when the mesh has no node adjacency
// (VoisinagePar) or no appended face.
std::vector<int> noeudsFrontierePatchs(const MaillageT& m);

// Collective over the node neighbours: row i of the send blocks is
// `remplit`(ghost node N + 1 + i) (tailleLigne values), and every row a
// neighbour sent for an own node k is handed to `ajoute`(k, row), once per
// process of k's sharing list, in the list's order. The received counts must
// match the mesh's listings (the job stops otherwise).
void ajouteLignesRecouvrement(const MaillageT& m, int tailleLigne, const std::function<void(int, double*)>& remplit,
                              const std::function<void(int, const double*)>& ajoute, const char* operation);

// The master's four timing lines.
void afficheTempsPatchs(double formationPatch, double formationMatrices, double formationPatchPar,
                        double formationMatricesPar, double transfert);

} // namespace KvPartitionnement
