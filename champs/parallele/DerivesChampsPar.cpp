/*
 * Backs the norms, traces and gradients of the parallel fields with common checks and two block
 * loops. A failed check stops through ErreurFatale instead of returning a status, so the loops
 * that follow index the blocks without testing again. The norm loop can make its own target, while
 * the trace division rewrites the field in place from a trace computed beforehand.
 */
#include "champs/parallele/DerivesChampsPar.h"

#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <memory>

using KvPartitionnement::MaillageT;

namespace derivesPar {

const MaillageT& maillage(const Champ_Par& champ, const char* operation)
{
  const Partitionnement* p = champ.getPartitionnement();
  const MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : %s : le champ %s n'a pas de maillage partitionne\n", operation, champ.donneNom());
  return *m;
}

void verifieValeurs(const Champ_Par& champ, const char* operation)
{
  // A field with no entities may lack a value array, so a process that holds none passes.
  if (!champ.getValeurs() && champ.getNbTotal() > 0)
    ErreurFatale("Erreur : %s : le champ %s n'a pas de valeurs\n", operation, champ.donneNom());
}

void verifieCible(const Champ_Par& cible, const char* operation, int fin, int cMin, int cMax)
{
  verifieValeurs(cible, operation);
  const int c = cible.getNbComposantes();
  if (cible.getNbTotal() < fin || (fin > 0 && !cible.getValeurs()) || c < cMin || c > cMax)
    ErreurFatale("Erreur : %s : le champ cible %s (%d entites de %d composantes) ne peut pas recevoir %d entites de "
                 "%d composantes\n", operation, cible.donneNom(), cible.getNbTotal(), c, fin, cMin);
}

void verifieComposantes(const Champ_Par& champ, const char* operation, int attendues)
{
  verifieValeurs(champ, operation);
  if (champ.getNbComposantes() != attendues)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", operation, champ.donneNom(),
                 champ.getNbComposantes(), attendues);
}

Champ_Par* normeParBloc(Champ_Par& champ, Champ_Par* source, Champ_Par* cible, const char* typeCible, double facteur)
{
  const Champ_Par& s = source ? *source : champ;
  verifieValeurs(s, "norme");
  std::unique_ptr<Champ_Par> nouvelle;
  if (!cible) {
    nouvelle.reset(creeChamp_ParVide(champ.getPartitionnement(), typeCible, "Norme", 0, 0));
    if (!nouvelle)
      ErreurFatale("Erreur : norme : le type %s n'est pas enregistre (champ %s)\n", typeCible, champ.donneNom());
    cible = nouvelle.get();
  }
  // The upper bound is the target's own count, so a width of 1 or more passes; only component 0 is
  // written.
  verifieCible(*cible, "norme", s.getIndiceFin(), 1, cible->getNbComposantes());
  const int c = s.getNbComposantes();
  for (int i = s.getIndiceDebut(); i < s.getIndiceFin(); ++i) {
    const double* b = s.donneValeurs(i);
    double somme = 0.0;
    // The block (3, 0, 0, 4) sums to 25: sqrt(25) = 5 with facteur 1, sqrt(12.5), about 3.54, with
    // 0.5.
    for (int j = 0; j < c; ++j) somme += b[j] * b[j];
    *cible->getAdresseValeur(i, 0) = std::sqrt(facteur * somme);
  }
  // Ownership passes to the caller here; when the caller gave the target, nouvelle is empty and
  // this does nothing.
  nouvelle.release();
  return cible;
}

void diviseParTrace(Champ_Par& champ, const Champ_Par& trace, int composantes)
{
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double t = trace.getValeur(i, 0);
    // With diagonal entries 1 and 3 the trace is 4, and they become 0.25 and 0.75.
    if (t == 0.0) continue;
    double* b = champ.donneValeurs(i);
    for (int j = 0; j < composantes; ++j) b[j] /= t;
  }
}

} // namespace derivesPar
