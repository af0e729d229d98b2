// Write, save and re-read operations of ManagerDeFichier. New values go to the
// temporary file of their backing file (its name followed by ".tmp"); a save
// copies them into the data file.

#include "donnees/ManagerDeFichier.h"

#include "donnees/Chargeur.h"
#include "utilitaires/Processus.h"

#include <filesystem>
#include <iostream>

std::ofstream* ManagerDeFichier::ouvreEcritureCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return ouvreEcriture(chemin);
}

std::ofstream* ManagerDeFichier::ouvreEcriture(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> cle(trouveOuCreeCle(chemin.c_str()));
  NoeudCle* n = cle->noeud;
  const std::string cible = cle->nomFichier + ".tmp";
  auto flux = std::make_unique<std::ofstream>();
  if (n->donneFichier().empty()) {
    // One entry "{path= value}" appended to the temporary file.
    flux->open(cible, std::ios::out | std::ios::binary | std::ios::app);
    flux->seekp(0, std::ios::end);
    *flux << '{' << chemin << "= ";
    flux->flush();
  } else {
    // A link: the whole new text of the linked file.
    flux->open(cible, std::ios::out | std::ios::binary | std::ios::trunc);
  }
  if (!*flux) {
    if (estProcesseurMaitre())
      std::cout << "Erreur : impossible d'ecrire la cle '" << chemin << "' dans '" << cible << "'" << std::endl;
    return flux.release();
  }
  n->setDebut(static_cast<std::int32_t>(flux->tellp()));
  n->setDansTemporaire(true);
  return flux.release();
}

void ManagerDeFichier::fermeEcritureCle(std::ofstream* flux, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  fermeEcritureCle(chemin.c_str(), flux);
}

void ManagerDeFichier::fermeEcritureCle(const char* chemin, std::ofstream* flux)
{
  std::unique_ptr<std::ofstream> possede(flux);
  std::unique_ptr<ManagerDeFichier> cle(trouveCle(chemin));
  if (possede && *possede && cle && cle->noeud->donneFichier().empty()) {
    cle->noeud->setFin(static_cast<std::int32_t>(possede->tellp()));
    *possede << "}\n";
  }
  if (possede) possede->close();
}

void ManagerDeFichier::ecritLienCle(const char* fichierLien, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  ecritLien(fichierLien ? fichierLien : "", chemin);
}

void ManagerDeFichier::ecritLien(const std::string& fichierLien, const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> cle(trouveOuCreeCle(chemin.c_str()));
  NoeudCle* n = cle->noeud;
  const std::string cible = cle->nomFichier + ".tmp";
  const bool lien = !n->donneFichier().empty();
  std::ofstream flux;
  if (!lien) {
    flux.open(cible, std::ios::out | std::ios::binary | std::ios::app);
    flux.seekp(0, std::ios::end);
    flux << '{' << chemin << ':';
    flux.flush();
  } else {
    flux.open(cible, std::ios::out | std::ios::binary | std::ios::trunc);
  }
  if (!flux) {
    if (estProcesseurMaitre())
      std::cout << "Erreur : impossible d'ecrire la cle '" << chemin << "' dans '" << cible << "'" << std::endl;
    return;
  }
  n->setDebut(static_cast<std::int32_t>(flux.tellp()));
  n->setDansTemporaire(false);
  flux << fichierLien;
  if (!lien) {
    n->setFin(static_cast<std::int32_t>(flux.tellp()));
    flux << "}\n";
  }
  // The key now links to a file that was never parsed: a save must leave
  // that file as it is.
  n->setFichier(fichierLien);
  n->setContenuLu(false);
  flux.flush();
}

void ManagerDeFichier::sauve()
{
  if (!noeud) return;
  // Only a node that stands for a whole file (the root, a link) may be saved
  // as that file's content; a block saved alone would replace the whole file.
  if (!proprietaire && noeud->donneFichier().empty()) {
    if (estProcesseurMaitre())
      std::cout << "Erreur : la cle '" << noeud->donneNom() << "' n'est pas un fichier et ne peut pas etre sauvee seule"
                << std::endl;
    return;
  }
  if (sauveArbre(nomFichier, noeud)) {
    std::error_code erreur;
    std::filesystem::remove(nomFichier + ".tmp", erreur);
  }
}

void ManagerDeFichier::sauveSous(const char* nouveauNom)
{
  if (!noeud || !nouveauNom) return;
  if (!proprietaire && noeud->donneFichier().empty()) {
    if (estProcesseurMaitre())
      std::cout << "Erreur : la cle '" << noeud->donneNom() << "' n'est pas un fichier et ne peut pas etre sauvee seule"
                << std::endl;
    return;
  }
  if (sauveArbre(nouveauNom, noeud)) {
    nomFichier = nouveauNom;
    noeud->setFichier(nouveauNom);
  }
}

void ManagerDeFichier::relitTemporaire()
{
  std::unique_ptr<NoeudCle> temporaire = creeArbreCle(nomFichier + ".tmp", "kwd");
  // Entries in file order; each entry's name is a whole dotted path, taken as
  // written (never expanded).
  for (int i = 0; i < temporaire->nombreEnfants(); ++i) {
    const NoeudCle* entree = temporaire->donneEnfant(i);
    std::unique_ptr<ManagerDeFichier> cle(trouveOuCreeCle(entree->donneNom().c_str()));
    cle->noeud->setDansTemporaire(true);
    cle->noeud->setDebut(entree->donneDebut());
    cle->noeud->setFin(entree->donneFin());
  }
}
