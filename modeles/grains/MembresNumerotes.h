#pragma once

// The grain models treat one field or a numbered family of them: a name N
// that names a parameter field of the model is that field alone; otherwise
// the members N_0, N_1 ... up to the first index without a parameter field,
// where a switch field C_k (C the "Data.ChoixMultiple" name) holding 0 at
// entity 0 leaves member k out without ending the list.

#include <string>
#include <vector>

class Champ_Par;
class ModeleDeChamps;
namespace KvPartitionnement {
class MaillageT;
}

struct MembresNumerotes {
  bool seul = false;        // N itself names a parameter field: no numbering
  std::vector<int> indices; // otherwise the retained k, ascending
};

// Collective when a switch field is read: the master's value decides for
// every process, so that all of them run the same members.
MembresNumerotes membresRetenus(const ModeleDeChamps& modele, const std::string& nom, const std::string& choix);

// "nom_k", or nom itself for k < 0.
std::string nomMembre(const std::string& nom, int k);

// A one-component node field of the mesh: entity i is node i, own nodes
// first, so that an element's local vertex indices read it directly.
bool estChampNoeuds(const Champ_Par& champ, const KvPartitionnement::MaillageT& maillage);

// Own nodes summed over the processes (collective). Every grain holds a
// node, so a grain count above it is no count.
long long nbNoeudsGlobal(const KvPartitionnement::MaillageT& maillage);
