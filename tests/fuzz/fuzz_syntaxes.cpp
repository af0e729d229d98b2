// Data files in the kwd, kwdc and XML syntaxes, with their saves.
//
// The first byte chooses the syntax of the data file; the rest is up to four
// files separated by the byte sequence "@@@": the data file and the files
// "i.kwd", "j.xml" and "k.kwdc" that its links may name. The tree is loaded,
// then saved in each syntax in turn. A save that succeeds must read back to
// the same tree; a refused one must leave the tree as it was. Either failure
// aborts: it is a finding.
#include "OutilsFuzz.h"

#include "commun/ContenuArbre.h"

#include "donnees/Chargeur.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <string>

namespace {

const char* const syntaxes[] = {"kwd", "kwdc", "xml"};

[[noreturn]] void echec(const char* quoi, const std::string& attendu, const std::string& obtenu)
{
  std::fprintf(stderr, "%s:\n--- tree\n%s--- now\n%s", quoi, attendu.c_str(), obtenu.c_str());
  std::abort();
}

void sauveDansChaqueSyntaxe(const std::string& source)
{
  ManagerDeFichier m(source.c_str());
  // Saves may only write in the private folder; an empty root would name
  // its file in the comparison.
  if (!essai::liensLocaux(m.donneNoeudCle()) || m.donneNoeudCle()->nombreEnfants() == 0) return;
  const std::string arbre = essai::contenuArbre(m);
  for (const char* syntaxe : syntaxes) {
    const std::string cible = std::string("sauve.") + syntaxe;
    const bool sauve = m.sauveSous(cible.c_str());
    const std::string apres = essai::contenuArbre(m);
    if (apres != arbre) echec(sauve ? "the save changed the tree" : "a refused save changed the tree", arbre, apres);
    if (!sauve) continue;
    ManagerDeFichier relu(cible.c_str());
    const std::string texteRelu = essai::contenuArbre(relu);
    if (texteRelu != arbre) echec(("the file saved as " + cible + " reads back otherwise").c_str(), arbre, texteRelu);
  }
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
  if (taille == 0) return 0;
  fuzz::vide();
  videSyntaxes();
  const std::string source = std::string("cas.") + syntaxes[octets[0] % 3];
  const std::string texte(reinterpret_cast<const char*>(octets + 1), taille - 1);
  const std::string noms[] = {source, "i.kwd", "j.xml", "k.kwdc"};
  std::size_t debut = 0;
  for (const std::string& nom : noms) {
    if (debut > texte.size()) break;
    const std::size_t fin = std::min(texte.find("@@@", debut), texte.size());
    fuzz::ecrit(nom, reinterpret_cast<const std::uint8_t*>(texte.data() + debut), fin - debut);
    debut = fin + 3;
  }
  fuzz::executeProtege([&] { sauveDansChaqueSyntaxe(source); });
  videSyntaxes();
  return 0;
}
