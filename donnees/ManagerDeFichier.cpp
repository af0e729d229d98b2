#include "donnees/ManagerDeFichier.h"

#include "donnees/Chargeur.h"
#include "donnees/ClesJamaisLues.h"
#include "donnees/FluxValeur.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/LectureFlux.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <type_traits>
#include <cstring>
#include <iostream>
#include <sstream>

std::string expanseChemin(const char* format, const int* arguments, std::size_t nombre)
{
  std::string chemin;
  if (!format) return chemin;
  std::size_t suivant = 0;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') {
      chemin += *c;
    } else if (c[1] == 'd' && suivant < nombre) {
      chemin += std::to_string(arguments[suivant++]);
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

// The walk text read from left to right, one component at a time, without
// copying what is left (a walk stays linear in the length of its path).
class Reste {
public:
  explicit Reste(std::string texte) : texte_(std::move(texte)) {}
  // The component before the next ".", after which the rest starts.
  std::string composanteSuivante()
  {
    const std::size_t point = texte_.find('.', debut_);
    std::string composante = texte_.substr(debut_, point == std::string::npos ? std::string::npos : point - debut_);
    debut_ = point == std::string::npos ? texte_.size() : point + 1;
    return composante;
  }
  // The walk goes on while the rest holds a "." that is not its first
  // character.
  bool continueMarche() const { return debut_ + 1 < texte_.size() && texte_.find('.', debut_ + 1) != std::string::npos; }

private:
  std::string texte_;
  std::size_t debut_ = 0;
};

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

ManagerDeFichier::ManagerDeFichier(std::string fichier, NoeudCle* n, std::string chemin)
  : proprietaire(false), nomFichier(std::move(fichier)), cheminDansFichier(std::move(chemin)), noeud(n)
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

ManagerDeFichier::Marche ManagerDeFichier::marche(const std::string& chemin, bool cree)
{
  Marche m;
  if (!noeud) return m;
  Reste reste(chemin + ".");
  std::string fichier = nomFichier;
  std::string cheminFichier = cheminDansFichier;
  NoeudCle* n = noeud;
  for (;;) {
    if (!n->donneFichier().empty()) {
      fichier = n->donneFichier();
      cheminFichier.clear();
    }
    // The ".tmp" of a node met on the way (never of the final node: that is
    // donneNomFichier's part).
    if (!cree && n->estDansTemporaire()) fichier += ".tmp";
    // (The root of a file not parsed: a save refuses it or creates it whole.)
    if (n->nature() == NoeudCle::Nature::LienExterne && !m.sousLienExterne && !(proprietaire && n == noeud)) {
      m.sousLienExterne = true;
      m.lienExterneTraverse = n->donneNom();
    }
    const std::string composante = reste.composanteSuivante();
    NoeudCle* enfant = n->chercheEnfant(composante);
    if (!enfant) {
      if (!cree) {
        Marche absent;
        absent.sousLienExterne = m.sousLienExterne;
        absent.lienExterneTraverse = m.lienExterneTraverse;
        return absent;
      }
      auto nouveau = std::make_unique<NoeudCle>(composante.substr(0, composante.find('[')));
      enfant = nouveau.get();
      n->ajouteEnfant(std::move(nouveau));
    }
    // Every key a walk meets was looked up, the blocks on the way included.
    enfant->marqueLue();
    n = enfant;
    cheminFichier += (cheminFichier.empty() ? "" : ".") + composante;
    if (!reste.continueMarche()) break;
  }
  m.noeud = n;
  m.fichierBalise = fichier;
  m.cheminBalise = cheminFichier;
  if (!n->donneFichier().empty()) {
    fichier = n->donneFichier();
    cheminFichier.clear();
  }
  m.fichier = fichier;
  m.chemin = cheminFichier;
  return m;
}

ManagerDeFichier* ManagerDeFichier::trouveCle(const char* chemin)
{
  if (!chemin) return nullptr;
  Marche m = marche(chemin, false);
  return m.noeud ? new ManagerDeFichier(m.fichier, m.noeud, m.chemin) : nullptr;
}

ManagerDeFichier* ManagerDeFichier::trouveOuCreeCle(const char* chemin)
{
  if (!chemin || !noeud) return nullptr;
  Marche m = marche(chemin, true);
  return new ManagerDeFichier(m.fichier, m.noeud, m.chemin);
}

ManagerDeFichier* ManagerDeFichier::creeManagerCle(const std::string& chemin)
{
  return trouveCle(chemin.c_str());
}

ManagerDeFichier* ManagerDeFichier::donneManagerCle(const std::string& chemin)
{
  std::cerr << std::endl
            << " *************    " << "Methode confuse : 'donneManagerCle(const char*,...)'" << std::endl
            << " * ATTENTION * -> " << "Utiliser plutot : 'creeManagerCle (const char*,...)'" << std::endl
            << " *************    " << "MERCI" << std::endl;
  return trouveCle(chemin.c_str());
}

bool ManagerDeFichier::existeCle(const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  return sonde != nullptr;
}

const char* ManagerDeFichier::donneFichierCle(const std::string& chemin)
{
  const std::string* fichier = &nomFichier;
  NoeudCle* n = noeud;
  Reste reste(chemin + ".");
  while (n) {
    if (!n->donneFichier().empty()) fichier = &n->donneFichier();
    n = n->chercheEnfant(reste.composanteSuivante());
    if (n) n->marqueLue();
    if (n && !reste.continueMarche()) {
      // A link's file is asked for to be read by another reader, which reads
      // the keys below the link, if any.
      if (!n->donneFichier().empty()) n->marqueLueEnBloc();
      if (!n->donneFichier().empty()) fichier = &n->donneFichier();
      break;
    }
  }
  return fichier->c_str();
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

// Whoever asks where a value lies reads its text itself, the keys inside a
// block included: the key counts as read whole.
std::int32_t ManagerDeFichier::debutValeur() const
{
  marqueLueParSesOffsets();
  return debutValeurNonMarque();
}

void ManagerDeFichier::marqueLueParSesOffsets() const
{
  if (!noeud) return;
  noeud->marqueLueEnBloc();
  // (No word of it is left to the report of the words no reader took.)
  noeud->noteLecture(noeud->donneFin());
}

std::int32_t ManagerDeFichier::debutValeurNonMarque() const
{
  if (!noeud) return 0;
  // An include node's value is its whole file.
  if (!noeud->donneFichier().empty() && !noeud->estDansTemporaire()) return 0;
  return noeud->donneDebut();
}

std::int32_t ManagerDeFichier::finValeur() const
{
  if (!noeud) return 0;
  marqueLueParSesOffsets();
  if (!noeud->donneFichier().empty() && !noeud->estDansTemporaire()) return 0;
  return noeud->donneFin();
}

// ---------------------------------------------------------------------------
// Typed reads

std::unique_ptr<FluxValeur> ManagerDeFichier::ouvreValeur(const ManagerDeFichier* sonde, const std::string& chemin)
{
  if (!sonde) return nullptr;
  // A typed read takes one word: the keys of a block are not read by it.
  auto flux = FluxValeur::surFichier(sonde->donneNomFichier(), sonde->debutValeurNonMarque(), sonde->noeud,
                                     sonde->nomCle(chemin), sonde->valeurPropre());
  if (!*flux) return nullptr;
  return flux;
}

std::string ManagerDeFichier::nomCle(const std::string& chemin) const
{
  return cheminDansFichier.empty() ? chemin : cheminDansFichier;
}

bool ManagerDeFichier::valeurPropre() const
{
  return noeud && (noeud->donneFichier().empty() || noeud->estDansTemporaire()) && noeud->nombreEnfants() == 0;
}

namespace {

// The same for a reader that stopped right at the end of the value, in the
// key's own file (not a linked one): it read up to the comma.
void refuseVirguleDecimaleEnFin(NoeudCle* noeud, std::istream& flux, const std::string& fichier,
                                const std::string& chemin)
{
  // (A stream in a failed state reports -1 as its position.)
  if (noeud && noeud->donneFichier().empty() && flux.tellg() == std::streampos(noeud->donneFin()))
    refuseVirguleDecimale(noeud, fichier, chemin);
}

enum class Entier { pris, horsBornes, pasEntier };

// What an integer key makes of its word: a number that is exactly an integer
// of T's range, however it is written (1e4, 10000.0), is that integer.
template <typename T>
Entier entierExact(const std::string& mot, T& valeur)
{
  using Limites = std::numeric_limits<T>;
  // Plain digits first, exact at any size.
  std::istringstream chiffres(mot);
  long long n = 0;
  if (chiffres >> n && chiffres.peek() == std::char_traits<char>::eof()) {
    if (n < static_cast<long long>(Limites::min()) || n > static_cast<long long>(Limites::max()))
      return Entier::horsBornes;
    valeur = static_cast<T>(n);
    return Entier::pris;
  }
  std::istringstream nombre(mot);
  double x = 0.0;
  if (!(nombre >> x) || nombre.peek() != std::char_traits<char>::eof() || !std::isfinite(x) || x != std::floor(x))
    return Entier::pasEntier;
  const long double l = x;
  if (l < static_cast<long double>(Limites::min()) || l > static_cast<long double>(Limites::max()))
    return Entier::horsBornes;
  valeur = static_cast<T>(x);
  return Entier::pris;
}

}  // namespace

template <typename T>
void ManagerDeFichier::lireValeur(T& cible, const std::string& chemin)
{
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  std::unique_ptr<FluxValeur> flux = ouvreValeur(sonde.get(), chemin);
  if (!flux) return;
  T valeur{};
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, char>) {
    const std::string cle = sonde->nomCle(chemin);
    refuseVirguleDecimale(sonde->noeud, sonde->donneNomFichier(), chemin);
    const std::streampos debut = flux->tellg();
    // An integer key never goes on with the start of its word. (An empty
    // value leaves the target unchanged, said below.)
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      std::string mot;
      *flux >> mot;
      mot = mot.substr(0, mot.find_first_of("}<,"));
      if (!mot.empty()) {
        const Entier lu = entierExact(mot, valeur);
        if (lu == Entier::pris) {
          cible = valeur;
          return;
        }
        std::ostringstream attendu;
        if (lu == Entier::horsBornes)
          attendu << "un entier de " << +std::numeric_limits<T>::min() << " a " << +std::numeric_limits<T>::max()
                  << " est attendu";
        else
          attendu << "un entier est attendu";
        const int ligne = ligneALaPosition(*flux, debut);
        ErreurFataleRequete(
          "%s\n", messageMotRefuse(cle, sonde->donneNomFichier(), ligne, mot, attendu.str()).c_str());
      }
      flux->clear();
      flux->seekg(debut);
    }
    // A word that is not wholly a number stops the run at its extraction
    // (FluxValeur), and so does a word that is no number at all, below. An
    // empty value leaves the value the target had: the master says so, at
    // once for a key it read itself, at the report of the never-read keys
    // for one read on other processes only.
    if (*flux >> valeur) {
      cible = valeur;
      return;
    }
    const char* attendu = std::is_same_v<T, bool> ? "0 ou 1 est attendu" : "un nombre est attendu";
    flux->clear();
    flux->seekg(debut);
    flux->refuseMotSuivant(attendu);
    if (!estProcesseurMaitre() && sonde->noeud->estAverti()) return;
    const int ligne = ligneALaPosition(*flux, debut);
    std::ostringstream pris;
    if constexpr (std::is_same_v<T, bool>)
      pris << (cible ? 1 : 0);
    else
      pris << cible;
    std::ostringstream texte;
    texte << "Attention : la cle " << cle << " (" << sonde->donneNomFichier() << ", ligne " << ligne
          << ") vaut '' : " << attendu << ", la valeur " << pris.str() << " est gardee\n";
    if (estProcesseurMaitre()) Avertissement("%s", texte.str().c_str());
    sonde->noeud->retientAvertissement(texte.str());
    return;
  }
  if (*flux >> valeur) cible = valeur;
}

void ManagerDeFichier::lireCleFormatee(int& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(unsigned int& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(double& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(bool& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(char& cible, const std::string& chemin) { lireValeur(cible, chemin); }
void ManagerDeFichier::lireCleFormatee(std::string& cible, const std::string& chemin) { lireValeur(cible, chemin); }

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

void ManagerDeFichier::lireTableauxCleFormatee(double** tableau, int n, const std::string& chemin)
{
  if (!tableau || !*tableau || n <= 0) return;
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin.c_str()));
  std::unique_ptr<FluxValeur> flux = ouvreValeur(sonde.get(), chemin);
  if (!flux) return;
  double* valeurs = *tableau;
  for (int i = 0; i < n; ++i) {
    double valeur = 0.0;
    if (!(*flux >> valeur)) {
      // A word that is no number stops the run; a value that holds fewer
      // numbers than asked keeps the rest.
      flux->refuseMotSuivant("un nombre est attendu");
      return;
    }
    valeurs[i] = valeur;
  }
  refuseVirguleDecimaleEnFin(sonde->noeud, *flux, sonde->donneNomFichier(), chemin);
}

// ---------------------------------------------------------------------------
// Value streams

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
  // A stream reads the keys inside a block too; how far it read a plain
  // value, the stream notes itself.
  sonde->noeud->marqueLueEnBloc();
  const std::int32_t debut = sonde->debutValeurNonMarque();
  std::unique_ptr<FluxValeur> flux;
  if (texte != cache.end()) {
    flux = FluxValeur::surTexte(texte->second, fichier, debut, sonde->noeud, sonde->nomCle(chemin),
                                sonde->valeurPropre());
  } else {
    // A link may name a folder: no reader of a value takes one.
    refuseFichierNonOrdinaire(fichier);
    flux = FluxValeur::surFichier(fichier, debut, sonde->noeud, sonde->nomCle(chemin), sonde->valeurPropre());
  }
  return flux.release();
}

int ManagerDeFichier::fermeFlux(const char* chemin, std::istream* flux)
{
  std::unique_ptr<std::istream> possede(flux);
  std::unique_ptr<ManagerDeFichier> sonde(trouveCle(chemin));
  if (!sonde || !possede) return -1;
  refuseVirguleDecimaleEnFin(sonde->noeud, *possede, sonde->donneNomFichier(), chemin);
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

void exigeFichierLisible(const std::string& nom, const std::string& qui, const char* quoi)
{
  if (donneFichiersEnMemoire().count(nom) || std::ifstream(nom).is_open()) return;
  ErreurFatale("Erreur : %s : le fichier %s %s ne peut etre lu sur ce processus\n", qui.c_str(), quoi, nom.c_str());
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
