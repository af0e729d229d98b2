#include "donnees/ManagerDeFichier.h"

#include "donnees/Chargeur.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Chaine.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

std::string expanseChemin(const char* format, va_list arguments)
{
  std::string chemin;
  if (!format) return chemin;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') {
      chemin += *c;
    } else if (c[1] == 'd') {
      chemin += std::to_string(va_arg(arguments, int));
      ++c;
    } else if (c[1] == '\0') {
      chemin += '%';
    } else {
      chemin += c[0];
      chemin += c[1];
      ++c;
    }
  }
  return chemin;
}

namespace {

// Splits the walk text at its first ".": the component before it is
// returned, the rest is left in `reste`.
std::string composanteSuivante(std::string& reste)
{
  const std::size_t point = reste.find('.');
  std::string composante = reste.substr(0, point);
  reste = point == std::string::npos ? std::string() : reste.substr(point + 1);
  return composante;
}

// The walk goes on while the rest holds a "." that is not its first character.
bool continueMarche(const std::string& reste)
{
  return reste.find('.', 1) != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

ManagerDeFichier::ManagerDeFichier(const char* nom) : ManagerDeFichier(std::string(nom ? nom : "")) {}

ManagerDeFichier::ManagerDeFichier(const std::string& nom) : proprietaire(true), nomFichier(nom)
{
  racine = creeArbreCle(nom, std::string());
  noeud = racine.get();
  noeud->trie();
  if (verbeuxDonnees() == 1) afficheArbreCle(std::cout, noeud);
}

ManagerDeFichier::ManagerDeFichier(std::string fichier, NoeudCle* n)
  : proprietaire(false), nomFichier(std::move(fichier)), noeud(n)
{
}

ManagerDeFichier::~ManagerDeFichier()
{
  if (proprietaire) {
    racine.reset();
    noeud = nullptr;
    videSyntaxes();
  }
}

// ---------------------------------------------------------------------------
// Lookup

ManagerDeFichier* ManagerDeFichier::trouveCle(const char* chemin)
{
  if (!noeud || !chemin) return nullptr;
  std::string reste = std::string(chemin) + ".";
  std::string fichier = nomFichier;
  NoeudCle* n = noeud;
  for (;;) {
    if (!n->donneFichier().empty()) fichier = n->donneFichier();
    if (n->estDansTemporaire()) fichier += ".tmp";
    n = n->chercheEnfant(composanteSuivante(reste));
    if (!n || !continueMarche(reste)) break;
  }
  if (!n) return nullptr;
  if (!n->donneFichier().empty()) fichier = n->donneFichier();
  return new ManagerDeFichier(fichier, n);
}

ManagerDeFichier* ManagerDeFichier::trouveOuCreeCle(const char* chemin)
{
  if (!noeud || !chemin) return nullptr;
  std::string reste = std::string(chemin) + ".";
  std::string fichier = nomFichier;
  NoeudCle* n = noeud;
  for (;;) {
    if (!n->donneFichier().empty()) fichier = n->donneFichier();
    const std::string composante = composanteSuivante(reste);
    NoeudCle* enfant = n->chercheEnfant(composante);
    if (!enfant) {
      auto nouveau = std::make_unique<NoeudCle>(composante.substr(0, composante.find('[')));
      enfant = nouveau.get();
      n->ajouteEnfant(std::move(nouveau));
    }
    n = enfant;
    if (!continueMarche(reste)) break;
  }
  if (!n->donneFichier().empty()) fichier = n->donneFichier();
  return new ManagerDeFichier(fichier, n);
}

ManagerDeFichier* ManagerDeFichier::creeManagerCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return creeManagerCle(chemin);
}

ManagerDeFichier* ManagerDeFichier::creeManagerCle(const std::string& chemin)
{
  return trouveCle(chemin.c_str());
}

ManagerDeFichier* ManagerDeFichier::donneManagerCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  std::cerr << std::endl
            << " *************    " << "Methode confuse : 'donneManagerCle(const char*,...)'" << std::endl
            << " * ATTENTION * -> " << "Utiliser plutot : 'creeManagerCle (const char*,...)'" << std::endl
            << " *************    " << "MERCI" << std::endl;
  return trouveCle(chemin.c_str());
}

bool ManagerDeFichier::existeCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return existeCle(chemin);
}

bool ManagerDeFichier::existeCle(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  return sonde != nullptr;
}

bool ManagerDeFichier::existeCleBis(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  // An expanded path holds no "%d" left to expand: the expanded form gives the
  // same answer without reading arguments that do not exist.
  return existeCle(chemin);
}

const char* ManagerDeFichier::donneFichierCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return donneFichierCle(chemin);
}

const char* ManagerDeFichier::donneFichierCle(const std::string& chemin)
{
  const std::string* fichier = &nomFichier;
  NoeudCle* n = noeud;
  std::string reste = chemin + ".";
  while (n) {
    if (!n->donneFichier().empty()) fichier = &n->donneFichier();
    n = n->chercheEnfant(composanteSuivante(reste));
    if (n && !continueMarche(reste)) {
      if (!n->donneFichier().empty()) fichier = &n->donneFichier();
      break;
    }
  }
  return fichier->c_str();
}

int ManagerDeFichier::nombreCles(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return nombreCles(chemin);
}

int ManagerDeFichier::nombreCles(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  if (!sonde) return 0;
  return sonde->noeud->compteEnfantsNommes(sonde->noeud->donneNom());
}

const char* ManagerDeFichier::donneNomCle() const
{
  return noeud ? noeud->donneNom().c_str() : nullptr;
}

std::string ManagerDeFichier::donneNomFichier() const
{
  if (noeud && noeud->estDansTemporaire()) return nomFichier + ".tmp";
  return nomFichier;
}

std::int32_t ManagerDeFichier::debutValeur() const
{
  if (!noeud) return 0;
  // An include node's value is its whole file.
  if (!noeud->donneFichier().empty() && !noeud->estDansTemporaire()) return 0;
  return noeud->donneDebut();
}

std::int32_t ManagerDeFichier::finValeur() const
{
  if (!noeud) return 0;
  if (!noeud->donneFichier().empty() && !noeud->estDansTemporaire()) return 0;
  return noeud->donneFin();
}

// ---------------------------------------------------------------------------
// Typed reads

std::unique_ptr<std::ifstream> ManagerDeFichier::ouvreValeur(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  if (!sonde) return nullptr;
  auto flux = std::make_unique<std::ifstream>(sonde->donneNomFichier(), std::ios::in | std::ios::binary);
  if (!*flux) return nullptr;
  flux->seekg(sonde->debutValeur());
  return flux;
}

template <typename T>
void ManagerDeFichier::lireValeur(T& cible, const std::string& chemin)
{
  std::unique_ptr<std::ifstream> flux = ouvreValeur(chemin);
  if (!flux) return;
  T valeur{};
  if (*flux >> valeur) cible = valeur;
}

void ManagerDeFichier::lireCleFormatee(int& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(unsigned int& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(double& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(bool& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(char& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(std::string& cible, const std::string& chemin) { lireValeur(cible, chemin); }

void ManagerDeFichier::lireCleFormatee(char* tampon, std::size_t capacite, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  lireCleFormatee(tampon, capacite, chemin);
}

void ManagerDeFichier::lireCleFormatee(char* tampon, std::size_t capacite, const std::string& chemin)
{
  if (!tampon || capacite == 0) return;
  // A word read is never empty: an empty one means nothing was read.
  std::string mot;
  lireValeur(mot, chemin);
  if (mot.empty()) return;
  const std::size_t longueur = std::min(mot.size(), capacite - 1);
  std::memcpy(tampon, mot.data(), longueur);
  tampon[longueur] = '\0';
}

void ManagerDeFichier::lireTableauxCleFormatee(double** tableau, int n, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  if (!tableau || !*tableau || n <= 0) return;
  std::unique_ptr<std::ifstream> flux = ouvreValeur(chemin);
  if (!flux) return;
  double* valeurs = *tableau;
  for (int i = 0; i < n; ++i) {
    double valeur = 0.0;
    if (!(*flux >> valeur)) break;
    valeurs[i] = valeur;
  }
}

// ---------------------------------------------------------------------------
// Value streams

std::istream* ManagerDeFichier::ouvreFluxCle(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return ouvreFluxCle(chemin);
}

std::istream* ManagerDeFichier::ouvreFluxCle(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  if (!sonde) {
    std::cerr << "Cle : (" << chemin << ") introuvable : exception levee ..." << std::endl;
    throw "Cle introuvable";
  }
  const std::string fichier = sonde->donneNomFichier();
  const auto& cache = donneFichiersEnMemoire();
  const auto texte = cache.find(fichier);
  std::unique_ptr<std::istream> flux;
  if (texte != cache.end())
    flux = std::make_unique<std::istringstream>(texte->second);
  else
    flux = std::make_unique<std::ifstream>(fichier, std::ios::in | std::ios::binary);
  flux->seekg(sonde->debutValeur());
  return flux.release();
}

int ManagerDeFichier::fermeFluxCle(std::istream* flux, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const std::string chemin = expanseChemin(format, arguments);
  va_end(arguments);
  return fermeFlux(chemin.c_str(), flux);
}

int ManagerDeFichier::fermeFlux(const char* chemin, std::istream* flux)
{
  std::unique_ptr<std::istream> possede(flux);
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin));
  if (!sonde || !possede) return -1;
  return sonde->mesureDepassement(*possede);
}

int ManagerDeFichier::mesureDepassement(std::istream& flux) const
{
  if (flux.eof()) return -1;
  if (!noeud || !noeud->donneFichier().empty()) return 0;
  // A stream in a failed state reports -1 as its position: no overrun.
  const std::streamoff position = flux.tellg();
  const std::streamoff depassement = position - noeud->donneFin();
  return position >= 0 && depassement > 0 ? static_cast<int>(depassement) : 0;
}

// ---------------------------------------------------------------------------
// File cache

std::map<std::string, std::string>& donneFichiersEnMemoire()
{
  static std::map<std::string, std::string> fichiers;
  return fichiers;
}

void chargeFichierEnMemoire(const char* nomFichier)
{
  if (!nomFichier) return;
  auto& fichiers = donneFichiersEnMemoire();
  if (fichiers.count(nomFichier)) return;
  std::ifstream flux(nomFichier, std::ios::in | std::ios::binary);
  if (!flux) return;
  std::string texte, ligne;
  while (std::getline(flux, ligne)) {
    texte += ligne;
    texte += '\n';
  }
  fichiers.emplace(nomFichier, std::move(texte));
}

// ---------------------------------------------------------------------------
// Paths and file names given as a Chaine: the text is used as it is (no "%d"
// is expanded, since no argument comes with it).

ManagerDeFichier::ManagerDeFichier(const Chaine& nom) : ManagerDeFichier(std::string(nom.getTexte())) {}

ManagerDeFichier::ManagerDeFichier(const Chaine& nom, int) : ManagerDeFichier(std::string(nom.getTexte())) {}

ManagerDeFichier* ManagerDeFichier::creeManagerCle(const Chaine& chemin)
{
  return creeManagerCle(std::string(chemin.getTexte()));
}

std::istream* ManagerDeFichier::ouvreFluxCle(const Chaine& chemin)
{
  return ouvreFluxCle(std::string(chemin.getTexte()));
}

int ManagerDeFichier::fermeFluxCle(std::istream* flux, const Chaine& chemin)
{
  return fermeFlux(chemin.getTexte(), flux);
}

int ManagerDeFichier::fermeFlux(const Chaine& chemin, std::istream* flux)
{
  return fermeFlux(chemin.getTexte(), flux);
}
