/*
 * Turns the lists of field names read at construction into field pointers and a range of case
 * numbers, and stops the run when a name, a size or a range does not fit. resoutChamps comes first
 * in a solve: it fills both lists and sets nbCas, from which calculePlageCas then derives the
 * range. The two accessors check a position against those lists before use. The pointers serve
 * until libereListes, while the names and the case count stay for the next solve.
 */
#include "modeles/etudes/ModeleEtude.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>

ModeleEtude::ModeleEtude(ManagerDeFichier* b, const std::string& prefixe, bool solutionRequise) : ModeleDeChamps(b)
{
  noms = lireListesNomsChamps(*bloc, nom.c_str(), false, prefixe);
  // The warning is already out.
  if (solutionRequise && !bloc->existeCle(prefixe + "NbChampSolution")) ErreurFatalePartagee(false, "%s", "");
}

std::string ModeleEtude::lireMotRequis(const std::string& cle, const char* nomCle)
{
  // Every process makes this test and enters the stop; the first argument only selects the one
  // that prints.
  if (!bloc->existeCle(cle))
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : la cle %s n'existe pas!!!\n", nomCle);
  std::string mot;
  bloc->lireCleFormatee(mot, cle);
  return mot;
}

void ModeleEtude::resoutChamps()
{
  // absent is the position of a name that gave no field, negative when all were found, so it can
  // index the name list in the message.
  const Familles p = developpeFamilles(noms.parametres, true);
  if (p.absent >= 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ parametre %s n'existe pas!!!\n",
                         noms.parametres[p.absent].c_str());
  const Familles s = developpeFamilles(noms.solutions, false);
  if (s.absent >= 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ variable %s n'existe pas!!!\n",
                         noms.solutions[s.absent].c_str());
  // With the names c, first and last, where c stands for c_0 to c_3, parametres holds six fields
  // and nbCas becomes 4.
  parametres = p.champs;
  solutions = s.champs;
  // The count keeps its previous value when no parameter name is a family.
  if (p.nbInstances > 0) nbCas = p.nbInstances;

  for (const Champ_Par* c : parametres)
    if (c->getValeurs() == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ %s du modele %s n'a pas de valeurs\n",
                           c->donneNom(), nom.c_str());
  for (const Champ_Par* c : solutions)
    if (c->getValeurs() == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ %s du modele %s n'a pas de valeurs\n",
                           c->donneNom(), nom.c_str());

  // Without a solution field there is no reference size.
  if (solutions.empty()) return;
  const Champ_Par* premier = solutions.front();
  const int m = premier->getNbLocal();
  // A single value fits any size, on either side. If the first solution field has one value, m is
  // 1 and fields of 5 and 7 values both pass, since fields are compared with the first one and not
  // with each other.
  auto verifie = [&](const Champ_Par* c, const char* genre) {
    const int taille = c->getNbLocal();
    if (taille == m || taille == 1 || m == 1) return;
    // Local counts: only the process that sees the mismatch knows of it.
    std::fprintf(stderr,
                 "\nLe champ %s ( %s ) a un nombre de valeurs= %d\ncelui ci est different du premier champ solution "
                 "( %s ) qui en a %d\nSurement un probleme d'interpolation P0 P1 !!!\n",
                 genre, c->donneNom(), taille, premier->donneNom(), m);
    std::fflush(stderr);
    ErreurFatale("Erreur : les champs du modele %s n'ont pas le meme nombre de valeurs\n", nom.c_str());
  };
  for (std::size_t k = 1; k < solutions.size(); ++k) verifie(solutions[k], "solution");
  for (const Champ_Par* c : parametres) verifie(c, "parametre");
}

void ModeleEtude::calculePlageCas()
{
  // The names as written are counted, not the expanded fields. With one name and nbCas at 0 the
  // range is 0 to -1, which is empty.
  if (noms.parametres.size() == 1) {
    premierCas = 0;
    dernierCas = nbCas - 1;
  } else if (noms.parametres.size() == 3) {
    // Truncated toward zero; a value no int holds cannot name a case.
    auto numero = [&](std::size_t k) {
      const double v = std::trunc(parametre(k, "numero de cas")->getValeur(0, 0));
      // Written as a negation so that a NaN, which fails both comparisons, is refused too. The
      // test must precede the cast, which is undefined for a value outside the int range.
      if (!(v >= -2147483648.0 && v <= 2147483647.0))
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ %s du modele %s ne donne pas un numero de cas\n",
                             parametres[k]->donneNom(), nom.c_str());
      return static_cast<int>(v);
    };
    // The family fills positions 0 to nbCas-1, so the bounds follow it: with 4 cases they are read
    // at positions 4 and 5.
    premierCas = numero(static_cast<std::size_t>(nbCas));
    dernierCas = numero(static_cast<std::size_t>(nbCas) + 1);
  } else {
    std::fprintf(stderr, "Le nombre de champs paramètres n'est pas valide (1 ou 3)\n");
    std::fflush(stderr);
    ErreurFatalePartagee(false, "%s", "");
  }
  // An empty range passes whatever its bounds. With 4 cases, 1 to 4 is refused because the last
  // case is 3, while 7 to 6 is accepted and names no case.
  if (dernierCas >= premierCas && (premierCas < 0 || dernierCas >= nbCas))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : les cas %d a %d du modele %s sortent de la famille de %d cas (0 a %d)\n", premierCas,
                         dernierCas, nom.c_str(), nbCas, nbCas - 1);
}

void ModeleEtude::libereListes()
{
  // Only the pointers are dropped; no field is deleted here.
  parametres.clear();
  solutions.clear();
}

Champ_Par* ModeleEtude::parametre(std::size_t k, const char* role) const
{
  // Callers compute positions from the case count, so a short list is caught here before it is
  // indexed.
  if (k >= parametres.size())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s n'a que %zu champs parametres, il en faut un en position %zu (%s)\n",
                         nom.c_str(), parametres.size(), k, role);
  return parametres[k];
}

Champ_Par* ModeleEtude::solution(std::size_t k, const char* role) const
{
  if (k >= solutions.size())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s n'a que %zu champs solutions, il en faut un en position %zu (%s)\n",
                         nom.c_str(), solutions.size(), k, role);
  return solutions[k];
}
