/*
 * Picks, reduces or rearranges the components of the input fields at each entry: extraction,
 * smallest component, norm, trace, concatenation and a frame built from a direction. The
 * constructors only read options from the item block; the checks against the actual component
 * counts are made in the calculation, before the copies that depend on them. ISExtraire gathers
 * several modes and runs the first one whose options match, through its helpers composante() and
 * copieChamps().
 */
#include "modeles/particulaire/ItemsGeneraux.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

ISExtraire::ISExtraire(ManagerDeFichier* bloc)
{
  // -1 means that no component was asked for, since 0 is a valid index; calcule() tests for >= 0.
  composanteExtraite = lireEntier(*bloc, "Composante", -1);
  composanteChampP0C = lireEntier(*bloc, "ComposanteChampP0C", 0);
  nbChampParametre = lireEntier(*bloc, "NbChampParametre", 0);
  equivalent = lireMot(*bloc, "Equivalent", "");
  demultiplexage = lireEntier(*bloc, "Demultiplexage", 0);
  nbChampSolution = lireEntier(*bloc, "NbChampSolution", 0);
  champMultiple = lireEntier(*bloc, "ChampMultiple", 0);
}

// The sign is tested before the conversion to unsigned, so a negative index is reported as such
// and not compared as a huge number.
void ISExtraire::composante(int k) const
{
  const ItemChamp& e = entree(0);
  if (k < 0 || static_cast<unsigned>(k) >= e.getNbComposantes())
    ErreurFatale("Erreur : ISExtraire : la composante %d n'existe pas dans un champ de %u composantes\n", k,
                 e.getNbComposantes());
  sortie(0).getValeurs()[0] = e.getValeurs()[k];
}

void ISExtraire::copieChamps() const
{
  const unsigned c0 = sortie(0).getNbComposantes();
  if (c0 != entree(0).getNbComposantes())
    ErreurFatale("Probleme : le nombre de composantes des champs resultats est : %u au lieu de : %u\n", c0,
                 entree(0).getNbComposantes());
  // Inputs and outputs are paired by index, so an unequal number of them would leave a field
  // without its partner.
  if (nbSorties() != nbEntrees())
    ErreurFatale("Probleme : l'ensemble du nombre de champ des champs resultats est : %zu au lieu de : %zu\n",
                 nbSorties(), nbEntrees());
  for (std::size_t i = 0; i < nbSorties(); ++i) {
    // Every pair is copied over the first output's count: each must hold it.
    exigeComposantes(sortie(i), c0, "solution", i);
    exigeComposantes(entree(i), c0, "parametre", i);
    for (unsigned j = 0; j < c0; ++j) sortie(i).getValeurs()[j] = entree(i).getValeurs()[j];
  }
}

// The order of the tests is the priority of the options: a fixed component wins over one read from
// a field, which wins over the equivalent stresses, and so on. When none applies, the outputs are
// left untouched.
void ISExtraire::calcule()
{
  if (composanteExtraite >= 0) {
    composante(composanteExtraite);
  } else if (composanteChampP0C == 1 && nbChampParametre == 2) {
    // The index comes from the first component of input 1, so it can differ from one entry to the
    // next.
    const double k = entree(1).getValeurs()[0];
    // A value no int holds is outside every field.
    composante(entierTronque(k, -1));
  } else if (equivalent == "VonMises") {
    sortie(0).getValeurs()[0] = entree(0).vonMises();
  } else if (equivalent == "Tresca") {
    sortie(0).getValeurs()[0] = entree(0).tresca();
  } else if (demultiplexage == 1) {
    const ItemChamp& e = entree(0);
    // The bound at 0 keeps a negative count from turning into a huge unsigned one; the loop then
    // does nothing. With a count of 3, components 0, 1 and 2 go to component 0 of outputs 0, 1 and
    // 2.
    exigeComposantes(e, static_cast<unsigned>(std::max(nbChampSolution, 0)), "parametre", 0);
    for (int i = 0; i < nbChampSolution; ++i) sortie(static_cast<std::size_t>(i)).getValeurs()[0] = e.getValeurs()[i];
  } else if (champMultiple == 1) {
    copieChamps();
  }
}

void ISComposanteMin::calcule()
{
  const ItemChamp& e = entree(0);
  exigeComposantes(e, 1, "parametre", 0);
  // The search starts from a real component, not from a large constant, which is why at least one
  // is demanded above.
  double m = e.getValeurs()[0];
  for (unsigned j = 1; j < e.getNbComposantes(); ++j)
    if (e.getValeurs()[j] < m) m = e.getValeurs()[j];
  sortie(0).getValeurs()[0] = m;
}

ISNorme::ISNorme(ManagerDeFichier* bloc)
{
  // Only the exact word NORME_MAX selects type 2; any other word gives type 1.
  typeNorme = lireMot(*bloc, "TypeDeNorme", "") == "NORME_MAX" ? 2 : 1;
}

void ISNorme::calcule()
{
  ItemChamp& e = entree(0);
  // The type is chosen on the input field itself, hence the non-const reference, and must be set
  // before norme() is asked for.
  e.choixNorme(typeNorme);
  sortie(0).getValeurs()[0] = e.norme();
}

void ISTrace::calcule() { sortie(0).getValeurs()[0] = entree(0).trace(); }

ISConcatenation::ISConcatenation(ManagerDeFichier* bloc)
{
  // A missing key does not stop the job: the master prints the message and nbChampParametre keeps
  // its initial value.
  if (bloc->existeCle(std::string("NbChampParametre")))
    bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
  else if (estProcesseurMaitre())
    std::printf("Probleme : pas de clef NbChampParametre dans ItemSolveurConcatenation \n");
}

void ISConcatenation::calcule()
{
  // The counts are added up and compared before anything is written, because v then advances
  // through the output with no bound of its own. Inputs of 3, 1 and 2 components need an output of
  // exactly 6, filled in input order.
  unsigned total = 0;
  for (int i = 0; i < nbChampParametre; ++i) total += entree(static_cast<std::size_t>(i)).getNbComposantes();
  ItemChamp& s = sortie(0);
  if (total != s.getNbComposantes())
    ErreurFatale("Probleme : le nombre de composantes du champ resultat est : %u au lieu de : %u\n",
                 s.getNbComposantes(), total);
  double* v = s.getValeurs();
  for (int i = 0; i < nbChampParametre; ++i) {
    const ItemChamp& e = entree(static_cast<std::size_t>(i));
    for (unsigned j = 0; j < e.getNbComposantes(); ++j) *v++ = e.getValeurs()[j];
  }
}

void ISConstructionRepere::calcule()
{
  const ItemChamp& e = entree(0);
  // Any other count leaves the output as it was.
  if (e.getNbComposantes() != 3) return;
  ItemChamp& s = sortie(0);
  exigeComposantes(s, 16, "solution", 0);
  double* r = s.getValeurs();
  double a = e.getValeurs()[0], b = e.getValeurs()[1], c = e.getValeurs()[2];
  const double n = std::pow(a * a + b * b + c * c, 0.5);
  // The branches below set only their non-zero terms of this 4 x 4 matrix, stored row by row, and
  // rely on the rest being 0.
  for (int k = 0; k < 16; ++k) r[k] = 0.0;
  // A zero vector has no direction: the frame is the identity, and the divisions by n are avoided.
  if (n == 0.0) {
    r[0] = r[5] = r[10] = r[15] = 1.0;
    return;
  }
  a /= n;
  b /= n;
  c /= n;
  r[15] = 1.0;
  if (a * a + b * b == 0.0) {
    // The direction is the third axis: a rotation about the second one.
    r[2] = c;
    r[5] = 1.0;
    r[8] = -c;
    return;
  }
  // Both m and p are non-zero here, since a direction along the third axis has already returned.
  const double m = std::pow(b * b + a * a, 0.5);
  const double p = std::pow((a * c) * (a * c) + (b * c) * (b * c) + (a * a + b * b) * (a * a + b * b), 0.5);
  // Row 0 is the unit direction, row 1 is perpendicular to it in the plane of the first two axes,
  // and row 2 is row 0 x row 1. The vector (3, 4, 0) gives rows (0.6, 0.8, 0), (-0.8, 0.6, 0) and
  // (0, 0, 1).
  r[0] = a;
  r[1] = b;
  r[2] = c;
  r[4] = -b / m;
  r[5] = a / m;
  r[8] = -a * c / p;
  r[9] = -b * c / p;
  r[10] = (a * a + b * b) / p;
}

} // namespace nuv
