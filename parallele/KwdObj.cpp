#include "parallele/KwdObj.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <system_error>

namespace KvPartitionnement {

namespace {

// A revision name ends in ".r", and that is its first ".r".
bool estNomRevision(const std::string& nom)
{
  return nom.size() >= 2 && nom.find(".r") == nom.size() - 2;
}

// An entry whose name ends in ":" names the file that holds its value.
bool estInclusion(const Objet& objet)
{
  const std::string& nom = objet.donneNom();
  return !nom.empty() && nom.back() == ':';
}

} // namespace

// ---------------------------------------------------------------------------
// Objet

Objet::Objet(const std::string& nomObjet, const std::string& fichier, std::streamoff debutObjet,
             std::streamoff finObjet)
  : debut(debutObjet), fin(finObjet), nomFichier(fichier), nom(nomObjet)
{
}

void Objet::libere()
{
  nom.clear();
  nomFichier.clear();
}

// ---------------------------------------------------------------------------
// KwdObj

KwdObj::KwdObj(const std::string& etiquette, const std::string& fichier) : Objet(etiquette, fichier, 0, 0)
{
  std::ifstream flux(fichier, std::ios::binary);
  analyse(flux);
}

KwdObj::~KwdObj()
{
  for (Objet& objet : objets) objet.libere();
  objets.clear();
  libere();
}

void KwdObj::analyse(std::istream& flux)
{
  separateurOuvrant = '{';
  separateurFermant = '}';
  // Header, only at the first character: "s=" then two words whose first
  // characters are the separators; the character after them is consumed.
  const std::streampos depart = flux.tellg();
  if (flux.get() == 's' && flux.get() == '=') {
    std::string ouvrant, fermant;
    if (flux >> ouvrant >> fermant) {
      separateurOuvrant = ouvrant[0];
      separateurFermant = fermant[0];
      flux.get();
    }
  } else {
    flux.clear();
    if (depart >= 0) flux.seekg(depart);
  }
  std::printf("les separateurs sont : %c %c \n\n", separateurOuvrant, separateurFermant);

  int ajoutees = 0;
  while (flux) {
    int c = 0;
    do c = flux.get();
    while (c != EOF && c != static_cast<unsigned char>(separateurOuvrant));
    if (c == EOF) break;
    std::string nomLu;
    if (!(flux >> nomLu)) break;
    const std::streampos debutLu = flux.tellg();
    if (debutLu < 0) break;
    std::string fichierLu;
    if (nomLu.back() == ':' && !(flux >> fichierLu)) break;
    do c = flux.get();
    while (c != EOF && c != static_cast<unsigned char>(separateurFermant));
    // A block that the end of the file interrupts is not recorded.
    if (c == EOF) break;
    const std::streampos finLu = flux.tellg();
    if (finLu < 0) break;

    bool remplace = false;
    for (Objet& objet : objets)
      if (objet.nom == nomLu) {
        objet.nomFichier = fichierLu;
        objet.debut = debutLu;
        objet.fin = finLu;
        remplace = true;
        break;
      }
    if (remplace) continue;
    objets.emplace_back(nomLu, fichierLu, debutLu, finLu);
    nbObjets = static_cast<int>(objets.size());
    ++ajoutees;
    std::printf(" cle %d: %s\n", ajoutees, nomLu.c_str());
  }
  std::printf("\n%d cles trouvees !\n", ajoutees);
}

const Objet* KwdObj::cherche(const std::string& cle) const
{
  for (const Objet& objet : objets)
    if (objet.nom.compare(0, cle.size(), cle) == 0 && objet.nom.size() >= cle.size()) return &objet;
  return nullptr;
}

bool KwdObj::existe(const std::string& cle) const
{
  return cherche(cle) != nullptr;
}

std::string KwdObj::cheminInclus(const std::string& fichier) const
{
  const std::filesystem::path chemin(fichier);
  bool refuse = fichier.empty() || chemin.has_root_path();
  for (const std::filesystem::path& composant : chemin)
    if (composant == "..") refuse = true;
  if (refuse) {
    std::printf("Erreur : le fichier %s nomme dans le fichier %s est refuse : seul un chemin relatif au "
                "dossier de ce fichier, sans composant .., est accepte\n",
                fichier.c_str(), nomFichier.c_str());
    return "";
  }
  return (std::filesystem::path(nomFichier).parent_path() / chemin).string();
}

std::istream* KwdObj::ouvreLecture(const std::string& cle)
{
  const Objet* objet = cherche(cle);
  if (!objet) {
    std::printf("un tel fichier n'existe pas dans le fichier : %s\n", nomFichier.c_str());
    return nullptr;
  }
  if (estInclusion(*objet)) {
    const std::string chemin = cheminInclus(objet->nomFichier);
    if (chemin.empty()) return nullptr;
    auto* flux = new std::ifstream(chemin, std::ios::binary);
    if (!*flux) {
      std::printf("Erreur : impossible de lire le fichier %s de la cle %s du fichier %s\n", chemin.c_str(),
                  objet->nom.c_str(), nomFichier.c_str());
      delete flux;
      return nullptr;
    }
    return flux;
  }
  if (nomFichier.empty()) return nullptr;
  auto* flux = new std::ifstream(nomFichier, std::ios::binary);
  if (!*flux) {
    std::printf("Erreur : impossible de lire le fichier %s\n", nomFichier.c_str());
    delete flux;
    return nullptr;
  }
  flux->seekg(objet->debut);
  return flux;
}

void KwdObj::fermeLecture(const std::string& /*cle*/, std::istream* flux)
{
  delete flux;
}

std::ostream* KwdObj::ouvreEcriture(const std::string& cle)
{
  const Objet* objet = cherche(cle);
  if (!objet) {
    std::cerr << "un tel fichier n'existe pas dans le fichier : " << nomFichier << std::endl;
    return nullptr;
  }
  if (nomFichier.empty()) return nullptr;
  const bool inclusion = estInclusion(*objet);
  // The referenced file's revision, checked before anything is written.
  std::string fichierRevise, cheminRevise;
  if (inclusion) {
    fichierRevise = estNomRevision(objet->nomFichier) ? objet->nomFichier : objet->nomFichier + ".r";
    cheminRevise = cheminInclus(fichierRevise);
    if (cheminRevise.empty()) return nullptr;
  }

  auto revision = std::make_unique<std::ofstream>();
  std::string nomRevision = nomFichier;
  if (estNomRevision(nomFichier)) {
    revision->open(nomRevision, std::ios::binary | std::ios::app);
  } else {
    nomRevision += ".r";
    if (std::ifstream(nomRevision, std::ios::binary)) {
      revision->open(nomRevision, std::ios::binary | std::ios::app);
    } else {
      // First revision: a copy of the scanned file, then the new blocks.
      std::ifstream source(nomFichier, std::ios::binary);
      revision->open(nomRevision, std::ios::binary | std::ios::trunc);
      if (*revision && source) {
        char c = 0;
        while (source.get(c)) revision->put(c);
      }
    }
  }
  if (!*revision) {
    std::printf("Erreur : impossible d'ecrire le fichier de revision %s\n", nomRevision.c_str());
    return nullptr;
  }

  if (inclusion) {
    *revision << separateurOuvrant << " " << objet->nom << " " << fichierRevise << " " << separateurFermant
              << "\n";
    revision->close();
    if (!*revision) {
      std::printf("Erreur : impossible d'ecrire le fichier de revision %s\n", nomRevision.c_str());
      return nullptr;
    }
    auto* flux = new std::ofstream(cheminRevise, std::ios::binary | std::ios::trunc);
    if (!*flux) {
      std::printf("Erreur : impossible d'ecrire le fichier %s de la cle %s\n", cheminRevise.c_str(),
                  objet->nom.c_str());
      delete flux;
      return nullptr;
    }
    return flux;
  }
  *revision << separateurOuvrant << " " << objet->nom << " ";
  return revision.release();
}

void KwdObj::fermeEcriture(const std::string& cle, std::ostream* flux)
{
  const Objet* objet = cherche(cle);
  // An inline value ends its block whatever part of the name the key gave;
  // a block left open would swallow the blocks appended after it.
  if (objet && flux && !estInclusion(*objet)) *flux << " " << separateurFermant << "\n";
  delete flux;
}

void KwdObj::compacte(const std::string& sortie)
{
  // The whole source is read first, and the copy is written beside the
  // output and renamed over it: compacting a file onto itself loses nothing.
  std::ifstream entree(nomFichier, std::ios::binary);
  if (!entree) {
    std::printf("Erreur : impossible de lire le fichier %s a compacter\n", nomFichier.c_str());
    return;
  }
  const std::string contenu((std::istreambuf_iterator<char>(entree)), std::istreambuf_iterator<char>());
  entree.close();
  std::printf("compactage de : %s en %s\n", nomFichier.c_str(), sortie.c_str());

  const std::string temporaire = sortie + ".tmp";
  std::ofstream sortieFlux(temporaire, std::ios::binary | std::ios::trunc);
  // The header names the separators the blocks are written with.
  sortieFlux << "s=" << separateurOuvrant << " " << separateurFermant;
  for (const Objet& objet : objets) {
    sortieFlux << "\n\n" << separateurOuvrant << " " << objet.nom << " ";
    const std::streamoff taille = static_cast<std::streamoff>(contenu.size());
    if (objet.debut >= 0 && objet.debut <= objet.fin && objet.fin <= taille)
      sortieFlux.write(contenu.data() + objet.debut, objet.fin - objet.debut);
  }
  sortieFlux.close();
  std::error_code erreur;
  if (sortieFlux) std::filesystem::rename(temporaire, sortie, erreur);
  if (!sortieFlux || erreur) {
    std::printf("Erreur : impossible d'ecrire le fichier compacte %s\n", sortie.c_str());
    std::filesystem::remove(temporaire, erreur);
  }
}

} // namespace KvPartitionnement
