// Data files with links, writes and saves.
//
// The input is up to four files separated by the byte sequence "@@@": the
// data file "cas.kwd" and the files "i.kwd", "j.kwd" and "m.t" that its links
// may name. The tree is loaded, walked, read through every kind of lookup and
// printed; then values and a link are written, the tree is saved, and a fresh
// load of the saved files must read what the tree says (else the target
// aborts: a save that loses or corrupts data is a finding).
#include "OutilsFuzz.h"

#include "commun/ContenuArbre.h"

#include "donnees/Chargeur.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using essai::contenuArbre;
using essai::liensLocaux;

void lectures(ManagerDeFichier& m)
{
  NoeudCle* racine = m.donneNoeudCle();
  std::ostringstream dump;
  afficheArbreCle(dump, racine);
  for (int i = 0; i < racine->nombreEnfants() && i < 8; ++i) {
    const std::string nom = racine->donneEnfant(i)->donneNom();
    int entier = 0;
    std::string mot;
    char tampon[8];
    double valeurs[3] = {0, 0, 0};
    double* tableau = valeurs;
    m.lireCleFormatee(entier, nom);
    m.lireCleFormatee(mot, nom + "[1]");
    m.lireCleFormatee(tampon, sizeof tampon, nom);
    m.lireTableauxCleFormatee(&tableau, 3, nom);
    m.nombreCles(nom);
    m.donneFichierCle(nom + ".x");
    if (m.existeCle(nom)) {
      std::istream* flux = m.ouvreFluxCle(nom);
      *flux >> mot >> mot;
      m.fermeFlux(nom.c_str(), flux);
      std::unique_ptr<ManagerDeFichier> sous(m.creeManagerCle(nom));
      if (sous && sous->donneNoeudCle()->nombreEnfants() > 0) {
        const std::string enfant = sous->donneNoeudCle()->donneEnfant(0)->donneNom();
        sous->lireCleFormatee(entier, enfant);
      }
    }
  }
}

void ecrituresEtSauvegarde(ManagerDeFichier& m)
{
  NoeudCle* racine = m.donneNoeudCle();
  if (!liensLocaux(racine)) return;
  // One value under the first key (or a new one), a new key, a link.
  const std::string premier = racine->nombreEnfants() > 0 ? racine->donneEnfant(0)->donneNom() : "Z";
  if (std::ofstream* flux = m.ouvreEcritureCle((premier + ".Nouveau").c_str())) {
    *flux << "42";
    m.fermeEcritureCle(flux, (premier + ".Nouveau").c_str());
  }
  if (std::ofstream* flux = m.ouvreEcritureCle("Ecrit")) {
    *flux << "7 8";
    m.fermeEcritureCle(flux, "Ecrit");
  }
  m.ecritLienCle("m.t", "Lien");
  {
    ManagerDeFichier autre("cas.kwd");
    autre.relitTemporaire();
  }
  if (!m.sauve()) return;
  const std::string arbre = contenuArbre(m);
  ManagerDeFichier relu("cas.kwd");
  if (contenuArbre(relu) != arbre) {
    std::fprintf(stderr, "save lost or changed data:\n--- tree\n%s--- reloaded\n%s", arbre.c_str(),
                 contenuArbre(relu).c_str());
    std::abort();
  }
  m.sauve();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // Links are relative to the working folder: the private one.
  std::filesystem::current_path(fuzz::dossier());
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  fuzz::vide();
  videSyntaxes();
  const std::string texte(reinterpret_cast<const char*>(octets), taille);
  const char* noms[] = {"cas.kwd", "i.kwd", "j.kwd", "m.t"};
  std::size_t debut = 0;
  for (const char* nom : noms) {
    if (debut > texte.size()) break;
    const std::size_t fin = std::min(texte.find("@@@", debut), texte.size());
    const std::string partie = texte.substr(debut, fin - debut);
    fuzz::ecrit(nom, reinterpret_cast<const std::uint8_t*>(partie.data()), partie.size());
    debut = fin + 3;
  }
  fuzz::executeProtege([] {
    ManagerDeFichier m("cas.kwd");
    lectures(m);
    ecrituresEtSauvegarde(m);
  });
  videSyntaxes();
  return 0;
}
