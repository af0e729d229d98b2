#include "parallele/KwdObj.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/LectureFlux.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>
#include <unordered_map>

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

// What one pass over a container finds.
struct Balayage
{
  char ouvrant = '{';
  char fermant = '}';
  std::vector<Objet> objets;      // in order of first appearance
  std::vector<std::string> ajouts; // the names that added an entry, in order
  bool interrompu = false;        // the text ends inside a block
};

Balayage balaye(std::istream& flux)
{
  Balayage b;
  // Header, only at the first character: "s=" then two words whose first
  // characters are the separators; the character after them is consumed.
  const std::streampos depart = flux.tellg();
  if (flux.get() == 's' && flux.get() == '=') {
    std::string ouvrant, fermant;
    if (flux >> ouvrant >> fermant) {
      b.ouvrant = ouvrant[0];
      b.fermant = fermant[0];
      flux.get();
    }
  } else {
    flux.clear();
    if (depart >= 0) flux.seekg(depart);
  }

  std::unordered_map<std::string, std::size_t> places;
  while (flux) {
    int c = 0;
    do c = flux.get();
    while (c != EOF && c != static_cast<unsigned char>(b.ouvrant));
    if (c == EOF) break;
    // From here on, the end of the text leaves the block open.
    b.interrompu = true;
    std::string nomLu;
    if (!(flux >> nomLu)) break;
    const std::streampos debutLu = flux.tellg();
    if (debutLu < 0) break;
    std::string fichierLu;
    if (nomLu.back() == ':' && !(flux >> fichierLu)) break;
    do c = flux.get();
    while (c != EOF && c != static_cast<unsigned char>(b.fermant));
    if (c == EOF) break;
    const std::streampos finLu = flux.tellg();
    if (finLu < 0) break;
    b.interrompu = false;

    const auto [place, nouveau] = places.emplace(nomLu, b.objets.size());
    if (nouveau) {
      b.objets.emplace_back(nomLu, fichierLu, debutLu, finLu);
      b.ajouts.push_back(nomLu);
    } else {
      b.objets[place->second] = Objet(nomLu, fichierLu, debutLu, finLu);
    }
  }
  return b;
}

// The file a path leads to: symbolic links followed even when their target
// does not exist yet (a write would create it).
std::filesystem::path cheminReel(const std::string& chemin)
{
  namespace fs = std::filesystem;
  std::error_code erreur;
  fs::path p = chemin;
  for (int saut = 0; saut < 40 && fs::is_symlink(fs::symlink_status(p, erreur)); ++saut) {
    const fs::path suivant = fs::read_symlink(p, erreur);
    if (erreur) break;
    p = suivant.is_absolute() ? suivant : p.parent_path() / suivant;
  }
  const fs::path canonique = fs::weakly_canonical(p, erreur);
  return erreur ? p.lexically_normal() : canonique;
}

// Whether two paths name one file (either may not exist yet).
bool memeFichier(const std::string& a, const std::string& b)
{
  namespace fs = std::filesystem;
  std::error_code erreur;
  if (fs::exists(a, erreur) && fs::exists(b, erreur) && fs::equivalent(a, b, erreur) && !erreur) return true;
  return cheminReel(a) == cheminReel(b);
}

// The whole file into `contenu`; false when it cannot be read.
bool litFichier(const std::string& nom, std::string& contenu)
{
  std::ifstream entree(nom, std::ios::binary);
  if (!entree) return false;
  contenu.assign(std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>());
  return !entree.bad();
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

// A value handed out by ouvreEcriture and not yet put in place.
struct KwdObj::Ecriture
{
  std::string nom;                          // the entry's name
  std::string fichierRevise;                // reference: the new file's name, as the block gives it
  std::string chemin;                       // reference: its path
  std::unique_ptr<FichierAtomique> fichier; // reference: its new content
  std::ostringstream texte;                 // inline: the value
  std::ostream& flux() { return fichier ? static_cast<std::ostream&>(fichier->flux()) : texte; }
};

KwdObj::KwdObj(const std::string& etiquette, const std::string& fichier) : Objet(etiquette, fichier, 0, 0)
{
  refuseFichierNonOrdinaire(fichier);
  std::ifstream flux(fichier, std::ios::binary);
  analyse(flux);
}

KwdObj::~KwdObj()
{
  ecritures.clear(); // unfinished values are dropped, their files untouched
  for (Objet& objet : objets) objet.libere();
  objets.clear();
  libere();
}

void KwdObj::analyse(std::istream& flux)
{
  Balayage b = balaye(flux);
  separateurOuvrant = b.ouvrant;
  separateurFermant = b.fermant;
  std::printf("les separateurs sont : %c %c \n\n", separateurOuvrant, separateurFermant);
  if (b.interrompu) {
    std::printf("Erreur : le fichier %s se termine dans un bloc qui n'est pas ferme par %c : il est refuse\n",
                nomFichier.c_str(), separateurFermant);
    b.objets.clear();
    b.ajouts.clear();
  }
  for (std::size_t i = 0; i < b.ajouts.size(); ++i)
    std::printf(" cle %d: %s\n", static_cast<int>(i + 1), b.ajouts[i].c_str());
  std::printf("\n%d cles trouvees !\n", static_cast<int>(b.ajouts.size()));
  for (Objet& objet : objets) objet.libere();
  objets = std::move(b.objets);
  nbObjets = static_cast<int>(objets.size());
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

std::string KwdObj::nomRevision() const
{
  return estNomRevision(nomFichier) ? nomFichier : nomFichier + ".r";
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
    refuseFichierNonOrdinaire(chemin);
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
  auto ecriture = std::make_unique<Ecriture>();
  ecriture->nom = objet->nom;
  if (estInclusion(*objet)) {
    ecriture->fichierRevise = estNomRevision(objet->nomFichier) ? objet->nomFichier : objet->nomFichier + ".r";
    ecriture->chemin = cheminInclus(ecriture->fichierRevise);
    if (ecriture->chemin.empty()) return nullptr;
    // Writing the value there would empty the container itself.
    if (memeFichier(ecriture->chemin, nomFichier) || memeFichier(ecriture->chemin, nomRevision())) {
      std::printf("Erreur : le fichier %s de la cle %s est le fichier %s ou son fichier de revision : il est "
                  "refuse\n",
                  ecriture->fichierRevise.c_str(), objet->nom.c_str(), nomFichier.c_str());
      return nullptr;
    }
    for (const auto& autre : ecritures)
      if (autre->fichier && memeFichier(autre->chemin, ecriture->chemin)) {
        std::printf("Erreur : le fichier %s de la cle %s est deja en cours d'ecriture\n", ecriture->chemin.c_str(),
                    objet->nom.c_str());
        return nullptr;
      }
    ecriture->fichier = std::make_unique<FichierAtomique>(ecriture->chemin);
    if (!ecriture->fichier->ouvert()) {
      std::printf("Erreur : impossible d'ecrire le fichier %s de la cle %s\n", ecriture->chemin.c_str(),
                  objet->nom.c_str());
      ecritureImpossible(*ecriture->fichier);
    }
  }
  std::ostream* flux = &ecriture->flux();
  ecritures.push_back(std::move(ecriture));
  return flux;
}

bool KwdObj::fermeEcriture(const std::string& /*cle*/, std::ostream* flux)
{
  if (!flux) return false;
  std::unique_ptr<Ecriture> ecriture;
  for (auto it = ecritures.begin(); it != ecritures.end(); ++it)
    if (&(*it)->flux() == flux) {
      ecriture = std::move(*it);
      ecritures.erase(it);
      break;
    }
  if (!ecriture) {
    std::printf("Erreur : ce flux n'a pas ete ouvert en ecriture sur le fichier %s\n", nomFichier.c_str());
    return false;
  }
  std::string bloc;
  bloc += separateurOuvrant;
  bloc += " " + ecriture->nom + " ";
  if (ecriture->fichier) {
    // The value first: the block that names it is added only once it is there.
    if (!ecriture->fichier->valide()) {
      std::printf("Erreur : impossible d'ecrire le fichier %s de la cle %s\n", ecriture->chemin.c_str(),
                  ecriture->nom.c_str());
      ecritureImpossible(*ecriture->fichier);
    }
    bloc += ecriture->fichierRevise + " ";
  } else {
    if (!ecriture->texte) {
      std::printf("Erreur : la valeur de la cle %s n'a pas pu etre formee\n", ecriture->nom.c_str());
      return false;
    }
    bloc += ecriture->texte.str() + " ";
  }
  bloc += separateurFermant;
  bloc += "\n";
  return ajouteBloc(bloc);
}

bool KwdObj::ajouteBloc(const std::string& bloc)
{
  // The revision file once it exists, else a copy of the scanned file.
  const std::string revision = nomRevision();
  std::string source = revision, contenu;
  if (!litFichier(revision, contenu)) {
    source = nomFichier;
    std::error_code erreur;
    if (revision == nomFichier || std::filesystem::exists(revision, erreur) || !litFichier(nomFichier, contenu)) {
      std::printf("Erreur : impossible de lire le fichier %s pour en ecrire la revision\n", source.c_str());
      return false;
    }
  }
  std::istringstream texte(contenu);
  if (balaye(texte).interrompu) {
    std::printf("Erreur : le fichier %s se termine dans un bloc qui n'est pas ferme : la revision est refusee\n",
                source.c_str());
    return false;
  }
  FichierAtomique fichier(revision);
  fichier.flux() << contenu << bloc;
  if (!fichier.valide()) {
    std::printf("Erreur : impossible d'ecrire le fichier de revision %s\n", revision.c_str());
    ecritureImpossible(fichier);
  }
  return true;
}

bool KwdObj::compacte(const std::string& sortie)
{
  // Compacting onto the revision file compacts the revision file: the scanned
  // file lacks the revisions.
  const std::string revision = nomRevision();
  std::string source = nomFichier;
  std::string contenu;
  if (revision != nomFichier && memeFichier(sortie, revision) && litFichier(revision, contenu))
    source = revision;
  else if (!litFichier(nomFichier, contenu)) {
    std::printf("Erreur : impossible de lire le fichier %s a compacter\n", nomFichier.c_str());
    return false;
  }
  std::printf("compactage de : %s en %s\n", nomFichier.c_str(), sortie.c_str());
  // The entries of the text as it is now, not as it was scanned.
  std::istringstream texte(contenu);
  const Balayage b = balaye(texte);
  if (b.interrompu) {
    std::printf("Erreur : le fichier %s se termine dans un bloc qui n'est pas ferme : il n'est pas compacte\n",
                source.c_str());
    return false;
  }

  FichierAtomique fichier(sortie);
  std::ostream& flux = fichier.flux();
  // The header names the separators the blocks are written with.
  flux << "s=" << b.ouvrant << " " << b.fermant;
  for (const Objet& objet : b.objets) {
    flux << "\n\n" << b.ouvrant << " " << objet.donneNom() << " ";
    flux.write(contenu.data() + objet.donneDebut(), objet.donneFin() - objet.donneDebut());
  }
  if (!fichier.valide()) {
    std::printf("Erreur : impossible d'ecrire le fichier compacte %s\n", sortie.c_str());
    ecritureImpossible(fichier);
  }
  return true;
}

} // namespace KvPartitionnement
