// Write, save and re-read operations of ManagerDeFichier. New values go to the
// temporary file of their backing file (its name followed by ".tmp"); a save
// copies them into the data file.
//
// Every process of a run calls these with the same arguments (as every
// model's code runs): the master alone writes, and the offsets it gets are
// given to all, so that every process reads the same values afterwards.

#include "donnees/ManagerDeFichier.h"

#include "donnees/Chargeur.h"
#include "donnees/Collectif.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Processus.h"

#include <filesystem>
#include <iostream>
#include <vector>

namespace {

void signale(const std::string& message)
{
  if (estProcesseurMaitre()) std::cout << message << std::endl;
}

// The stream the other processes give their caller: it accepts the value
// and writes it nowhere. A failed write on the master gives everyone a
// stream in a failed state.
std::ofstream* fluxSansEffet(bool ok)
{
  auto flux = std::make_unique<std::ofstream>();
  if (ok) flux->open("/dev/null", std::ios::out | std::ios::binary);
  if (!ok || !*flux) flux->setstate(std::ios::failbit);
  return flux.release();
}

}  // namespace

// A key below a link to a file that no syntax parsed (a mesh file) would be
// dropped by the save, which never rewrites such a file: refused.
bool ManagerDeFichier::refuseSousLienExterne(const Marche& existant, const std::string& chemin)
{
  if (!existant.sousLienExterne) return true;
  signale("Erreur : la cle '" + chemin + "' serait sous le lien '" + existant.lienExterneTraverse +
          "' vers un fichier qui n'est pas lu comme donnees : elle ne peut pas etre ecrite");
  return false;
}

std::ofstream* ManagerDeFichier::ouvreEcriture(const std::string& chemin)
{
  if (!noeud) return fluxSansEffet(false);
  // A key with children is refused before anything changes: its new text
  // would be saved from the old children and lost.
  Marche existant = marche(chemin, false);
  if (existant.noeud && existant.noeud->nombreEnfants() > 0) {
    signale("Erreur : la cle '" + chemin + "' a des sous-cles : sa valeur ne peut pas etre ecrite d'un bloc");
    return fluxSansEffet(false);
  }
  if (!refuseSousLienExterne(existant, chemin)) return fluxSansEffet(false);
  Marche cle = marche(chemin, true);
  NoeudCle* n = cle.noeud;
  const bool lien = !n->donneFichier().empty();
  const std::string cible = cle.fichier + ".tmp";

  std::unique_ptr<std::ofstream> flux;
  std::vector<std::int64_t> etat{0, 0};  // written, offset of the value
  if (estProcesseurMaitre()) {
    flux = std::make_unique<std::ofstream>();
    if (!lien) {
      // One entry "{path= value}" appended to the temporary file; the path
      // is the key's path from the root of that file, which relitTemporaire
      // resolves from there.
      flux->open(cible, std::ios::out | std::ios::binary | std::ios::app);
      flux->seekp(0, std::ios::end);
      *flux << '{' << cle.chemin << "= ";
      flux->flush();
    } else {
      // A link: the whole new text of the linked file.
      flux->open(cible, std::ios::out | std::ios::binary | std::ios::trunc);
    }
    if (*flux) etat = {1, static_cast<std::int64_t>(flux->tellp())};
  }
  collectif::diffuseDuMaitre(etat);
  if (!etat[0]) {
    signale("Erreur : impossible d'ecrire la cle '" + chemin + "' dans '" + cible + "'");
    if (flux) flux->setstate(std::ios::failbit);
    return flux ? flux.release() : fluxSansEffet(false);
  }
  n->setDebut(static_cast<std::int32_t>(etat[1]));
  n->setDansTemporaire(true);
  // The linked file's content is now what the caller writes, not what the
  // children say: a later save must leave it to this text.
  if (lien) n->setContenuLu(false);
  return flux ? flux.release() : fluxSansEffet(true);
}

bool ManagerDeFichier::fermeEcritureCle(const char* chemin, std::ofstream* flux)
{
  return fermeEcriture(chemin ? chemin : "", flux);
}

bool ManagerDeFichier::fermeEcriture(const std::string& chemin, std::ofstream* flux)
{
  std::unique_ptr<std::ofstream> possede(flux);
  // A stream that never opened (a refused key, a temporary file that could
  // not be opened) was reported by ouvreEcritureCle, on every process alike.
  if (!possede || !possede->is_open()) return false;
  Marche cle = marche(chemin, false);
  const bool valeur = cle.noeud && cle.noeud->donneFichier().empty();
  std::vector<std::int64_t> etat{0, 0};  // written, end of the value
  if (estProcesseurMaitre() && *possede && cle.noeud) {
    std::int64_t fin = 0;
    if (valeur) {
      fin = static_cast<std::int64_t>(possede->tellp());
      *possede << "}\n";
    }
    possede->close();
    if (!possede->fail()) etat = {1, fin};
  } else {
    possede->close();
  }
  collectif::diffuseDuMaitre(etat);
  if (!etat[0]) {
    signale("Erreur : la valeur de la cle '" + chemin + "' n'a pas pu etre ecrite");
    return false;
  }
  if (valeur) cle.noeud->setFin(static_cast<std::int32_t>(etat[1]));
  return true;
}

bool ManagerDeFichier::ecritLien(const std::string& fichierLien, const std::string& chemin)
{
  if (!noeud) return false;
  if (!nomLienRelisible(fichierLien)) {
    signale("Erreur : le nom de fichier '" + fichierLien + "' ne peut pas etre ecrit comme lien de la cle '" +
            chemin + "'");
    return false;
  }
  Marche existant = marche(chemin, false);
  if (existant.noeud && existant.noeud->nombreEnfants() > 0) {
    signale("Erreur : la cle '" + chemin + "' a des sous-cles : elle ne peut pas devenir un lien");
    return false;
  }
  if (!refuseSousLienExterne(existant, chemin)) return false;
  Marche cle = marche(chemin, true);
  NoeudCle* n = cle.noeud;
  // The entry "{path:file}" goes to the temporary file of the file that holds
  // the key's tag (for a key that is already a link, the file around it: the
  // linked file itself keeps its content and its own temporary file).
  const std::string cible = cle.fichierBalise + ".tmp";
  std::vector<std::int64_t> etat{0, 0, 0};  // written, start, end
  if (estProcesseurMaitre()) {
    std::ofstream flux(cible, std::ios::out | std::ios::binary | std::ios::app);
    flux.seekp(0, std::ios::end);
    flux << '{' << cle.cheminBalise << ':';
    const std::int64_t debut = static_cast<std::int64_t>(flux.tellp());
    flux << fichierLien;
    const std::int64_t fin = static_cast<std::int64_t>(flux.tellp());
    flux << "}\n";
    flux.close();
    if (!flux.fail()) etat = {1, debut, fin};
  }
  collectif::diffuseDuMaitre(etat);
  if (!etat[0]) {
    signale("Erreur : impossible d'ecrire la cle '" + chemin + "' dans '" + cible + "'");
    return false;
  }
  n->setDebut(static_cast<std::int32_t>(etat[1]));
  n->setFin(static_cast<std::int32_t>(etat[2]));
  n->setDansTemporaire(false);
  // The key now links to a file that was never parsed: a save must leave
  // that file as it is.
  n->setFichier(fichierLien);
  n->setSyntaxeLien(std::string());
  n->setContenuLu(false);
  return true;
}

bool ManagerDeFichier::sauve()
{
  return sauveVers(nomFichier, false);
}

bool ManagerDeFichier::sauveSous(const char* nouveauNom)
{
  if (!nouveauNom || !*nouveauNom) {
    signale("Erreur : sauvegarde sous un nom vide refusee");
    return false;
  }
  return sauveVers(nouveauNom, true);
}

bool ManagerDeFichier::sauveVers(const std::string& cible, bool nouveauNom)
{
  if (!noeud) return false;
  // Only a node that stands for a whole file (the root, a link) may be saved
  // as that file's content; a block saved alone would replace the whole file.
  if (!proprietaire && noeud->donneFichier().empty()) {
    signale("Erreur : la cle '" + noeud->donneNom() + "' n'est pas un fichier et ne peut pas etre sauvee seule");
    return false;
  }
  // A file that no syntax parsed (a mesh file, a file of unknown type) has no
  // tree that could stand for its content: it is never replaced. One that
  // does not exist yet may be created.
  std::error_code erreur;
  if (!nouveauNom && !noeud->estContenuLu() && std::filesystem::exists(cible, erreur)) {
    signale("Erreur : le fichier '" + cible + "' n'a pas ete lu comme fichier de donnees : il n'est pas remplace");
    return false;
  }
  if (nouveauNom && !nomLienRelisible(cible)) {
    signale("Erreur : le nom de fichier '" + cible + "' ne peut pas etre celui d'un fichier de donnees");
    return false;
  }
  if (!sauveArbre(cible, noeud)) return false;
  if (nouveauNom) {
    nomFichier = cible;
    noeud->setFichier(cible);
    noeud->setContenuLu(true);
  }
  return true;
}

void ManagerDeFichier::relitTemporaire()
{
  if (!noeud) return;
  std::unique_ptr<NoeudCle> temporaire = creeArbreCle(nomFichier + ".tmp", "kwd", false);
  // Entries in file order; each entry's name is a whole dotted path from the
  // root of the file, taken as written (never expanded). A manager on a block
  // takes the entries below its own path.
  const std::string prefixe = cheminDansFichier.empty() ? std::string() : cheminDansFichier + ".";
  for (int i = 0; i < temporaire->nombreEnfants(); ++i) {
    const NoeudCle* entree = temporaire->donneEnfant(i);
    const std::string& nom = entree->donneNom();
    if (nom.compare(0, prefixe.size(), prefixe) != 0 || nom.size() == prefixe.size()) continue;
    NoeudCle* n = marche(nom.substr(prefixe.size()), true).noeud;
    if (!entree->donneFichier().empty()) {
      // "{path:file}": the key is a link to that file, which is not loaded.
      if (n->nombreEnfants() > 0) continue;
      n->setFichier(entree->donneFichier());
      n->setContenuLu(false);
      n->setDansTemporaire(false);
      n->setDebut(entree->donneDebut());
      n->setFin(entree->donneFin());
      continue;
    }
    if (n->nombreEnfants() > 0) continue;
    n->setDansTemporaire(true);
    n->setDebut(entree->donneDebut());
    n->setFin(entree->donneFin());
  }
}

// ---------------------------------------------------------------------------
// Paths and file names given as a Chaine: the text is used as it is.

std::ofstream* ManagerDeFichier::ouvreEcritureCle(const Chaine& chemin)
{
  return ouvreEcriture(chemin.getTexte());
}

bool ManagerDeFichier::fermeEcritureCle(std::ofstream* flux, const Chaine& chemin)
{
  return fermeEcriture(chemin.getTexte(), flux);
}

bool ManagerDeFichier::ecritLienCle(const Chaine& fichierLien, const Chaine& chemin)
{
  return ecritLien(fichierLien.getTexte(), chemin.getTexte());
}
