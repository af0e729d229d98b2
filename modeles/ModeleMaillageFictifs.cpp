// The mesh model's fictitious elements: extra elements on the mesh's own
// nodes, appended so that a repartitioning balances the parts with them
// counted, and taken out again afterwards by the removal of flagged elements.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <sstream>
#include <string>

using KvPartitionnement::MaillageT;

int ModeleMaillage::ajouteElementsFictifs(const MaillageT& maillageFictif)
{
  if (!partitionnement || !partitionnement->donneMaillage())
    ErreurFatale("Erreur : le modele %s n'a pas de maillage auquel ajouter des elements fictifs\n", nom.c_str());

  // 1-2. The enlarged copy: the current rows, then the fictitious ones.
  maillageCourant = partitionnement->donneMaillage();
  const int E0 = maillageCourant->nbElementsLocaux();
  const int Nf = maillageFictif.nbElementsLocaux();
  const int rang = maillageCourant->donneRang();
  {
    std::ostringstream erreur;
    if (Nf > 0 && maillageFictif.donneNbSommets() != maillageCourant->donneNbSommets())
      erreur << "Erreur : ajouteElementsFictifs : processus " << rang << " : elements fictifs de "
             << maillageFictif.donneNbSommets() << " sommets pour un maillage de " << maillageCourant->donneNbSommets()
             << " sommets (modele " << nom << ")\n";
    ErreurFataleCollective(erreur.str());
  }
  maillageNouveau = maillageCourant->duplique();
  MaillageT& m = *maillageNouveau;
  m.ajouteElements(maillageFictif);

  // 3. Topology, boundary faces appended once.
  reconstruitVoisinages(m, 1, 0, 0, 0);
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  reconstruitVoisinages(m, 1, 0, 0, 0);

  // 4. The new partitioning keeps the distribution.
  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  m.calculeVoisinagePar(1);
  m.calculeNbElementsParNoeud();
  partitionnementNouveau->setNumerotationConcatenee(1);
  partitionnementNouveau->setAPartitionner(0);
  partitionnementNouveau->effectue();

  // 6. The fields move while the old partitioning still exists: element
  // fields keep the first E0 values and take 0 on the fictitious elements;
  // node fields keep their own values (the nodes do not change), and are
  // made again too, since their ghosts follow the new mesh's ghost list and
  // the old partitioning is deleted next.
  ++nbTransferts;
  remplaceChamps(
      partitionnement, partitionnementNouveau, [](const Champ_Par&) { return true; },
      [&](Champ_Par& F, Champ_Par& N) {
        const int c = F.getNbComposantes();
        const bool noeuds = F.getEntite() == 0;
        const int premier = noeuds ? F.getIndiceDebut() : 0;
        const int fin = noeuds ? F.getIndiceFin() : E0;
        std::ostringstream erreur;
        if (N.getNbComposantes() != c || !F.getValeurs() || !N.getValeurs() || F.getIndiceFin() < fin ||
            N.getIndiceFin() < (noeuds ? fin : E0 + Nf) || N.getIndiceDebut() > premier)
          erreur << "Erreur : ajouteElementsFictifs : processus " << rang << " : le champ " << F.donneNom()
                 << " couvre les entites " << F.getIndiceDebut() << ".." << F.getIndiceFin() << " avant et "
                 << N.getIndiceDebut() << ".." << N.getIndiceFin() << " apres, pour " << E0 << " elements et " << Nf
                 << " elements fictifs\n";
        ErreurFataleCollective(erreur.str());
        for (int i = premier; i < fin; ++i) std::copy(F.donneValeurs(i), F.donneValeurs(i) + c, N.donneValeurs(i));
        if (!noeuds)
          for (int i = E0; i < E0 + Nf; ++i) std::fill(N.donneValeurs(i), N.donneValeurs(i) + c, 0.0);
      });

  // 5. The enlarged mesh becomes the model's.
  installePartitionnementNouveau();

  // 7. The flag field, found by every process alike.
  Champ_Par* drapeau = donneChampLocal(champDrapeauFictifs.c_str());
  if (!drapeau)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ %s (cle Data.ElementsFictifs.FlagElementsFictifs) n'est pas un champ du "
                         "modele %s\n",
                         champDrapeauFictifs.c_str(), nom.c_str());
  {
    std::ostringstream erreur;
    if (drapeau->getEntite() != 1 || drapeau->estConstant() || !drapeau->getValeurs() ||
        drapeau->getIndiceFin() < E0 + Nf || drapeau->getNbComposantes() < 1)
      erreur << "Erreur : ajouteElementsFictifs : processus " << rang << " : le champ " << drapeau->donneNom()
             << " du modele " << nom << " n'a pas une valeur par element (" << E0 + Nf << " elements)\n";
    ErreurFataleCollective(erreur.str());
  }
  for (int e = 0; e < E0 + Nf; ++e) *drapeau->getAdresseValeur(e, 0) = e < E0 ? 0.0 : 1.0;
  drapeau->miseAJourRecouvrement();

  // 8.
  return Nf;
}
