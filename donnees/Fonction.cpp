/*
 * Creates tabulated functions by class name: prototype constructors fill one shared list,
 * creeFonction() asks its entries in turn, and creeFonctionTabulee() adds the reading of the table
 * from a key. The prototypes must be registered before the first creation.
 */
#include "donnees/Fonction.h"

#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <istream>
#include <memory>

SequencePrototypes<Fonction>& listeFonctions()
{
  static SequencePrototypes<Fonction> liste;
  return liste;
}

Fonction::Fonction(Exemplaire)
{
  listeFonctions().ajoute(this);
  if (modeVerbeux) std::printf("Fonction : ");
}

Fonction* Fonction::creeFonction(const std::string& nom)
{
  for (const Fonction* prototype : listeFonctions())
    if (Fonction* f = prototype->creeSiNom(nom)) return f;
  return nullptr;
}

Fonction* creeFonctionTabulee(ManagerDeFichier& M, const std::string& cle)
{
  std::string type;
  if (M.existeCle(cle)) M.lireCleFormatee(type, cle);
  std::unique_ptr<Fonction> f(Fonction::creeFonction(type));
  if (!f) ErreurFatale("Erreur : creation de la fonction tabulee %s\n", cle.c_str());

  // The class reads the whole value, its type name included, from the file
  // that holds it (an included file when the key lives there).
  std::istream* flux = M.ouvreFluxCle(cle);
  const int n = f->lire(*flux);
  // Closed before the count is tested, so a refused table has its stream closed too.
  M.fermeFlux(cle.c_str(), flux);
  if (n < 0)
    ErreurFatale("Erreur : la fonction tabulee de la cle %s est illisible : %s\n", cle.c_str(),
                 f->donneMotifRefus().c_str());
  return f.release();
}

std::istream& operator>>(std::istream& flux, Fonction& f)
{
  // The count is dropped here; a caller learns of a refused table from donneMotifRefus().
  f.lire(flux);
  return flux;
}
