#pragma once

namespace KvPartitionnement {

class KwdObj;
class MaillageT;

// Element weights from the qualities q of the entry "QualiteE" of `objet`
// (its element count, then one value per element): 1 / q, 1000 for q = 0,
// 1 everywhere without the entry. PoidE takes trunc(a trunc(b (w - 1))), the
// node classes come from the mean weights (equilibreParPoidsElements), then
// every positive PoidN becomes 0 and every positive PoidE 1. A short entry or
// a count other than the element count ends the job. Neighbour-collective.
void poidsElementsParQualiteE(MaillageT& m, KwdObj& objet, double a, double b);

} // namespace KvPartitionnement
