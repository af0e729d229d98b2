#pragma once

// The operators of the arithmetic model on a target field T and an operand
// field S. They write T's own entities only and leave T's ghost update to
// the caller; the integrals end with a sum over every process (collective).

#include <string>

class Champ_Par;
namespace KvPartitionnement {
class MaillageT;
}

namespace arithmetique {

// The entity-by-entity operators ("=", "+=", "<?", "Cos", ...): T(i, c)
// from T(i, c) and S(i, c), for every own entity i and component c of T. S's
// component c is read when S has T's component count, else its component 0;
// a one-value S gives its value at every entity. False, with T unchanged,
// when the name is no such operator.
bool appliqueElementaire(const std::string& operateur, Champ_Par& T, const Champ_Par& S);
bool estElementaire(const std::string& operateur);

// The value-by-value operators "=min", "=max", "=normalisation[0_1]" on two
// one-component fields of the same entities (positions from T's first index).
bool appliqueBrut(const std::string& operateur, Champ_Par& T, const Champ_Par& S);
bool estBrut(const std::string& operateur);

// The measure of the part of the appended boundary faces (FindSurface) or of
// the volume elements (FindVolume) where the node field S is positive, summed
// over every process. S must hold the mesh's own and ghost nodes, ghosts up
// to date.
double surfacePositive(const KvPartitionnement::MaillageT& maillage, const Champ_Par& S);
double volumePositif(const KvPartitionnement::MaillageT& maillage, const Champ_Par& S);

// T's component (i - first) * nS + c of its single value takes S(i, c).
// False, T unchanged, when T's component count is not S's own entity count
// times its component count.
bool P1versP0C(Champ_Par& T, const Champ_Par& S);
// T(i, 0) = i - 1 for every own entity i.
void index(Champ_Par& T);
// T(0, 0) += the sum of S's components at its first entity.
void sommeVecteur(Champ_Par& T, const Champ_Par& S);

} // namespace arithmetique
