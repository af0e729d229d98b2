// The tabulated functions and the table lookup built on them: the input is
// the text of a function (its class name first), read from a stream or as
// the value of a key of a data file. A table read without error is written
// (17 digits) and read again: it must write the same text, else the target
// aborts. It is then evaluated; a multi-input table is also laid out as a
// lookup grid (which refuses a table that is not one) and queried.
#include "OutilsFuzz.h"

#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/ZoneTableMulti.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string imprime(const Fonction& f)
{
  std::ostringstream texte;
  texte.precision(17);
  f.ecrire(texte);
  return texte.str();
}

void interroge(const Fonction& f, double x)
{
  std::vector<double> sortie(static_cast<std::size_t>(std::max(1, f.donneNbColonnes()) + f.donneNbSorties()) + 1);
  (void)f.evalue(x);
  f.evalueTout(x, sortie.data());
  auto* multi = dynamic_cast<const CourbeTabuleeMulti*>(&f);
  if (!multi) return;
  Tabulation table(f.donneNbPoints(), f.donneNbEntrees(), f.donneNbSorties());
  table.setValeurs(f.donneAbscisses(), f.donneValeurs());
  std::unique_ptr<EspaceTravailTabulation> travail = table.creeEspaceTravail();
  for (double& p : travail->parametres) p = x;
  table.localise(*travail);
  table.interpole(x, *travail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::filesystem::current_path(fuzz::dossier());
  enregistreExemplaires();
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const bool parCle = octets[0] & 1;
  const double x = (static_cast<int>(octets[1]) - 64) / 16.0;
  const std::string texte(reinterpret_cast<const char*>(octets + 2), taille - 2);
  fuzz::executeProtege([&] {
    std::unique_ptr<Fonction> f;
    if (parCle) {
      const std::string donnees = "{ T= " + texte + " }\n";
      fuzz::ecrit("t.kwd", reinterpret_cast<const std::uint8_t*>(donnees.data()), donnees.size());
      ManagerDeFichier fichier("t.kwd");
      f.reset(creeFonctionTabulee(fichier, "T"));
    } else {
      std::istringstream flux(texte);
      std::string nom;
      flux >> nom;
      f.reset(Fonction::creeFonction(nom));
      if (!f) return;
      std::istringstream depuisLeDebut(texte);
      if (f->lire(depuisLeDebut) < 0) return;
    }
    const std::string ecrit = imprime(*f);
    std::istringstream flux(ecrit);
    std::string nom;
    std::istringstream(ecrit) >> nom;
    std::unique_ptr<Fonction> relu(Fonction::creeFonction(nom));
    if (!relu || relu->lire(flux) < 0 || imprime(*relu) != ecrit) {
      std::fprintf(stderr, "table written as\n%s\ndoes not read back: %s\n", ecrit.c_str(),
                   relu ? relu->donneMotifRefus().c_str() : "no class");
      std::abort();
    }
    interroge(*f, x);
    interroge(*f, std::nan(""));
  });
  return 0;
}
