/*
 * Looks up an arithmetic operator by its text and applies it to a target field in place, with a
 * few whole-field helpers and mesh integrals beside it. Elementary names go first to the field's
 * own arithmetic, then to a table of scalar functions of the old target value t and the operand
 * value s; the value-by-value names have a chain of their own. Both integrals check their vertices
 * through indiceNoeud and end in sommeProcessus, so every process has to call them, even one whose
 * part of the mesh is empty.
 */
#include "modeles/arithmetique/OperateursArithmetiques.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace arithmetique {

namespace {

using Fonction = double (*)(double t, double s);

// x truncated toward zero, when it is a number that fits a 32-bit integer.
bool versEntier32(double x, int& n)
{
  // The bounds are open and one unit wider below, because truncation comes after the test:
  // -2147483648.5 is accepted and becomes -2147483648. A NaN fails both comparisons, so the
  // negated test rejects it too; converting such values to int would be undefined.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
  n = static_cast<int>(x);
  return true;
}

double modulo(double t, double s)
{
  int a = 0, b = 0;
  // A divisor that truncates to 0, or a value no integer holds, leaves T.
  if (!versEntier32(t, a) || !versEntier32(s, b) || b == 0) return t;
  // INT_MIN % -1 overflows; the remainder is 0.
  return b == -1 ? 0.0 : static_cast<double>(a % b);
}

// Truncates toward zero, so -2.7 gives -2 where the "floor" row gives -3. An s outside the int
// range leaves the target as it was.
double partieEntiere(double t, double s)
{
  int n = 0;
  return versEntier32(s, n) ? static_cast<double>(n) : t;
}

double moduloReel(double t, double s)
{
  // Thanks to floor, the remainder follows the sign of the divisor: t = -1, s = 3 gives -1 + 3 =
  // 2. Rounding can leave almost a whole divisor: 0.3 / 0.1 falls just below 3, floor gives 2 and
  // m is about 0.1, which the next test turns into 0.
  double m = t - s * std::floor(t / s);
  // A remainder within rounding of the divisor or of 0 is 0.
  if (std::fabs(s - m) < 1e-7) m = 0.0;
  // The tolerance is absolute, not relative to s: a divisor smaller than 1e-7 in size therefore
  // gives 0 for ordinary finite values.
  if (std::fabs(m) < 1e-7) m = 0.0;
  return m;
}

double vrai(bool b) { return b ? 1.0 : 0.0; }

// One table row. The lambdas capture nothing, which is what lets them convert to the plain
// function pointer f.
struct Elementaire {
  const char* nom;
  Fonction f;
};

// The rows that Champ_Par does not provide with the operand's component rule
// of this model. A NaN compares false everywhere: the comparisons give 0
// ("!=" 1), "<" and ">" keep T.
const Elementaire elementaires[] = {
  {"**=", [](double t, double s) { return t != 0.0 ? std::pow(t, s) : 0.0; }},
  {"EXP", [](double, double s) { return std::exp(s); }},
  {"OU", [](double t, double s) { return vrai(s != 0.0 || t != 0.0); }},
  {"ET", [](double t, double s) { return vrai(s != 0.0 && t != 0.0); }},
  {"NON", [](double, double s) { return vrai(s == 0.0); }},
  {"<", [](double t, double s) { return s < t ? s : t; }},
  {">", [](double t, double s) { return s > t ? s : t; }},
  {"abs", [](double, double s) { return s > 0.0 ? s : -s; }},
  {"%=", modulo},
  {"int", partieEntiere},
  {"floor", [](double, double s) { return std::floor(s); }},
  {"==", [](double t, double s) { return vrai(t == s); }},
  {"!=", [](double t, double s) { return vrai(t != s); }},
  {"<?", [](double t, double s) { return vrai(t < s); }},
  {"<=?", [](double t, double s) { return vrai(t <= s); }},
  {">?", [](double t, double s) { return vrai(t > s); }},
  {">=?", [](double t, double s) { return vrai(t >= s); }},
  {"ModuloReel", moduloReel},
  {"log=", [](double, double s) { return std::log(s); }},
  {"log10=", [](double, double s) { return std::log10(s); }},
  {"PartieEntiere=", [](double, double s) { return std::floor(s); }},
  {"Cos", [](double, double s) { return std::cos(s); }},
  {"Sin", [](double, double s) { return std::sin(s); }},
  {"aTan", [](double, double s) { return std::atan(s); }},
  {"Tanh", [](double, double s) { return std::tanh(s); }},
  {"aTanh", [](double, double s) { return 0.5 * std::log((1.0 + s) / (1.0 - s)); }},
  {"abs=", [](double, double s) { return std::fabs(s); }},
  {"Ent", [](double, double s) { return std::floor(s); }},
};

// The match is exact, case included, so "abs" and "abs=" are separate rows. The null result for an
// unknown name must be tested before any call.
Fonction trouveElementaire(const std::string& operateur)
{
  for (const Elementaire& e : elementaires)
    if (operateur == e.nom) return e.f;
  return nullptr;
}

// The arithmetic of the field itself, which follows the same component rule.
bool appliqueChamp(const std::string& operateur, Champ_Par& T, const Champ_Par& S)
{
  // "-=" has no method of its own here: it adds S scaled by -1. An unknown name falls through to
  // false before T is touched, which lets the caller go on to the table.
  if (operateur == "=")
    T.affecte(&S);
  else if (operateur == "+=")
    T.ajoute(&S);
  else if (operateur == "-=")
    T.ajouteFois(-1.0, &S);
  else if (operateur == "*=")
    T.multiplie(&S);
  else if (operateur == "/=")
    T.divise(&S);
  else
    return false;
  return true;
}

bool estOperateurChamp(const std::string& operateur)
{
  // These names must stay the same as those of the chain in appliqueChamp; otherwise
  // estElementaire and appliqueElementaire would disagree about an operator.
  return operateur == "=" || operateur == "+=" || operateur == "-=" || operateur == "*=" || operateur == "/=";
}

// The local index of a vertex of a mesh row, checked against the node field.
int indiceNoeud(const MaillageT& m, const PairOO<int, int>& sommet, const Champ_Par& S)
{
  // A vertex is a pair of process and number. The number serves directly when this process owns
  // the vertex; otherwise it has to be translated to the local index of the ghost copy.
  const int v = sommet.proc == m.donneRang() ? sommet.numero : m.numeroLocalNoeud(sommet.numero, sommet.proc);
  // The upper bound is the total count, not the end of the own entities, since an element may
  // touch ghost nodes.
  if (v < S.getIndiceDebut() || v >= S.getNbTotal())
    ErreurFatale("Erreur : le sommet <%d %d> du maillage n'est pas un noeud du champ %s\n", sommet.numero,
                 sommet.proc, S.donneNom());
  return v;
}

double sommeProcessus(double local)
{
  // With a null communicator the local value is returned as it is. Otherwise the call waits for
  // all processes of the communicator, so no caller may skip it.
  MPI_Comm c = communicateurProcessus();
  if (c != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &local, 1, MPI_DOUBLE, MPI_SUM, c);
  return local;
}

} // namespace

bool estElementaire(const std::string& operateur)
{
  return estOperateurChamp(operateur) || trouveElementaire(operateur) != nullptr;
}

bool appliqueElementaire(const std::string& operateur, Champ_Par& T, const Champ_Par& S)
{
  // Once the field has done the operation the table must not be tried, or the target would be
  // changed twice.
  if (appliqueChamp(operateur, T, S)) return true;
  const Fonction f = trouveElementaire(operateur);
  if (!f) return false;
  const int c = T.getNbComposantes();
  // With 3 components in T and 2 in S the counts differ, so all three components of T read
  // component 0 of S.
  const bool memeComposantes = S.getNbComposantes() == c;
  for (int i = T.getIndiceDebut(); i < T.getIndiceFin(); ++i)
    for (int j = 0; j < c; ++j) {
      // The address is taken once, and f receives the old value through it before the result
      // overwrites it: "<?" with T = 2 and S = 3 stores 1.
      double* t = T.getAdresseValeur(i, j);
      *t = f(*t, S.getValeur(i, memeComposantes ? j : 0));
    }
  return true;
}

bool estBrut(const std::string& operateur)
{
  // Has to list the same names as the chain in appliqueBrut.
  return operateur == "=min" || operateur == "=max" || operateur == "=normalisation[0_1]";
}

bool appliqueBrut(const std::string& operateur, Champ_Par& T, const Champ_Par& S)
{
  // The form of the comparisons decides what a NaN does: for "=min" and "=max" a NaN on either
  // side makes the result S's value, and the normalisation passes a NaN of S through.
  Fonction f = nullptr;
  if (operateur == "=min")
    f = [](double t, double s) { return s >= t ? t : s; };
  else if (operateur == "=max")
    f = [](double t, double s) { return s < t ? t : s; };
  else if (operateur == "=normalisation[0_1]")
    f = [](double, double s) { return s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s); };
  else
    return false;
  // The loop counts positions up to the end of the own entities, so it covers one value per
  // entity; this is why the fields need a single component.
  for (long long p = T.getIndiceDebut(); p < T.getIndiceFin(); ++p)
    *T.getAdresseIndice(p) = f(T.getValeurIndice(p), S.getValeurIndice(p));
  return true;
}

double surfacePositive(const MaillageT& m, const Champ_Par& S)
{
  // Rows of the connectivity have n entries, for faces too, but a face uses only its first n - 1.
  // The test n > 1 keeps the division by n - 1 valid.
  const int n = m.donneNbSommets();
  double local = 0.0;
  if (n > 1 && m.donneNbEntites(ELEMENTS) > m.nbElementsLocaux()) {
    std::unique_ptr<Simplex> face(m.creeSimplexFace());
    if (!face) ErreurFatale("Erreur : FindSurface : pas de geometrie pour les faces du maillage\n");
    const PairOO<int, int>* t = m.connectivite();
    // Faces are stored after the local volume elements, so their row numbers start at
    // nbElementsLocaux().
    for (int f = m.nbElementsLocaux(); f < m.donneNbEntites(ELEMENTS); ++f) {
      m.remplitSimplexFace(f, n - 1, face.get());
      const double aire = face->calculMesure(nullptr);
      double positif = 0.0;
      // Negative values count as 0. A face of area 6 with values 1, 2 and -3 adds 6 * (1 + 2 + 0)
      // / 3 = 6. The row offset is computed in ptrdiff_t so that f * n cannot overflow an int on a
      // large mesh.
      for (int k = 0; k < n - 1; ++k)
        positif += std::max(S.getValeur(indiceNoeud(m, t[static_cast<std::ptrdiff_t>(f) * n + k], S), 0), 0.0);
      local += aire * positif / (n - 1);
    }
  }
  return sommeProcessus(local);
}

double volumePositif(const MaillageT& m, const Champ_Par& S)
{
  const int n = m.donneNbSommets();
  double local = 0.0;
  // A process without elements needs no geometry object; it goes straight to the sum with 0.
  if (m.nbElementsLocaux() > 0) {
    std::unique_ptr<Simplex> element(m.creeSimplex());
    if (!element) ErreurFatale("Erreur : FindVolume : pas de geometrie pour les elements du maillage\n");
    const PairOO<int, int>* t = m.connectivite();
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      double positif = 0.0, total = 0.0;
      for (int k = 0; k < n; ++k) {
        // Only component 0 of S is read, whatever its component count.
        const double s = S.getValeur(indiceNoeud(m, t[static_cast<std::ptrdiff_t>(e) * n + k], S), 0);
        positif += std::max(s, 0.0);
        total += std::fabs(s);
      }
      // The element counts with the positive share of its nodal weight; one
      // whose values are all 0 adds nothing.
      if (total == 0.0) continue;
      // The geometry is filled only for elements that count. An element of volume 6 with values 3,
      // -1, 2 and 0 has positif = 5 and total = 6, and adds 6 * 5 / 6 = 5.
      m.remplitSimplex(e, element.get());
      local += element->calculMesure(nullptr) * positif / total;
    }
  }
  return sommeProcessus(local);
}

bool P1versP0C(Champ_Par& T, const Champ_Par& S)
{
  const int nS = S.getNbComposantes();
  // The product is formed in long long, so a large field cannot overflow and match T's component
  // count by accident.
  const long long n = static_cast<long long>(S.getIndiceFin() - S.getIndiceDebut()) * nS;
  if (!T.estConstant() || T.getNbComposantes() != n) return false;
  // The first index is subtracted so that the components of T start at 0: with nS = 2, component 1
  // of the fourth entity goes to 3 * 2 + 1 = 7.
  for (int i = S.getIndiceDebut(); i < S.getIndiceFin(); ++i)
    for (int c = 0; c < nS; ++c) *T.getAdresseValeur(0, (i - S.getIndiceDebut()) * nS + c) = S.getValeur(i, c);
  return true;
}

void index(Champ_Par& T)
{
  // Other components of T, if it has them, keep their values.
  for (int i = T.getIndiceDebut(); i < T.getIndiceFin(); ++i) *T.getAdresseValeur(i, 0) = i - 1;
}

void sommeVecteur(Champ_Par& T, const Champ_Par& S)
{
  // The sum is complete before T is written, so the result holds even when S is T. The old value
  // stays in it: T = 1 with S = (2, 3) becomes 6.
  double somme = 0.0;
  for (int c = 0; c < S.getNbComposantes(); ++c) somme += S.getValeur(0, c);
  *T.getAdresseValeur(0, 0) += somme;
}

} // namespace arithmetique
