#pragma once

// Steps shared by the derived quantities of the parallel vector and tensor
// fields (ChampsParVecteurs.cpp, ChampsParTenseurs.cpp).

#include "champs/parallele/Champ_Par.h"

namespace KvPartitionnement {
class MaillageT;
}

namespace derivesPar {

// The partitioned mesh of the field; the job ends ("Erreur :") without one.
const KvPartitionnement::MaillageT& maillage(const Champ_Par& champ, const char* operation);

// A field an operation reads or writes must have its values; a target must
// also hold the entities below `fin` and between cMin and cMax components.
void verifieValeurs(const Champ_Par& champ, const char* operation);
void verifieCible(const Champ_Par& cible, const char* operation, int fin, int cMin, int cMax);

// The operations that read a block as a full or symmetric d x d tensor need
// exactly that many components.
void verifieComposantes(const Champ_Par& champ, const char* operation, int attendues);

// Target value i = sqrt(facteur x the sum of the squares of the source's
// components of block i), over the source's own entities; the target, when
// none is given, is a new zero field of the type named "Norme".
Champ_Par* normeParBloc(Champ_Par& champ, Champ_Par* source, Champ_Par* cible, const char* typeCible,
                        double facteur);

// Divides every component of each own block of the field by the trace of
// that block (a separate field with one value per entity), where the trace
// is not exactly 0; a trace that is not a number makes the block NaN.
void diviseParTrace(Champ_Par& champ, const Champ_Par& trace, int composantes);

} // namespace derivesPar
