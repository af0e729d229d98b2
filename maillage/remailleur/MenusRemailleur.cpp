// The mesher's dialogue: the main, parameter and mode menus, read from a
// script of answers exactly as from a terminal. Three readers share the
// script position: the main-menu line, the parameter line, and the values a
// menu entry asks for (litScript), which come from the tokens after the line
// that asked for them.
#include "maillage/remailleur/Remailleur.h"

#include "maillage/remailleur/LectureNombres.h"
#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {

using remailleur::lisEntier;
using remailleur::lisFlottant;
using remailleur::lisReel;

constexpr const char* texteMenuPrincipal =
    "\n\t\t0 : sortie (0, 1, 2, 3)\n\t\t1 : noeuds\n\t\t2 : aretes  \n\t\t3 : automatique\n\t\t4 : parametres\n\t\t5 : "
    "mode\n\t\t9 : x_impose_x\n\t\t10: noeuds/aretes\n\t\t11: stratageme\n\t\t\n\t\tchoix et nombre d'iterations >> ";

constexpr const char* texteMenuParametres =
    "   (1) : taille de maille \n   (2) : bascule ajout de noeuds autorise\n   (3) : niveau d'affichage\n   (4) : "
    "seuil et profondeur (critere de forme) \n   (5) : frontiere imposee ou tolerance \n   (6) : facteur de "
    "reduction\n   (8) : degre max\n   (9) : utiliser plutot le menu 5 5\n   (10): bascule mode extraction\n   "
    "(11): nombre d'elements ordonnes\n   (12): utiliser plutot le menu 5 5\n   (13): critere de forme minimal\n   "
    "(14): Omega_ref (adaptation) (obsolete)\n   (15): zoneur geometrique\n   (16): taille maximale des sous "
    "domaines\n   (17): surface minimale\n   (18): tolerance sur la nullite des flottants\n   (19): champ de "
    "transformation (anisotropie) utiliser plutot le menu 5 5\n   (20): conservation ou minimisation du volume\n";

constexpr const char* texteListeCourte =
    "\n(15) : GeoZone(8): Degre \n(10): mode extrait\n(9): Adaptatif\n(11) KwduMax\n(13) KwdMin\n(16) Taille des "
    "cavités\n(17) Surface minimale\n(18) Precision\n(20) Conservation du volume\n";

constexpr const char* texteMenuMode =
    "1 : generation \n2 : +frontiere \n3 : amelioration (cmin)+ \n4 amelioration (degre)\n\t5 adaptation de "
    "maillage\n\t>> ";

constexpr std::size_t longueurLigne = SourceEntreeRemailleur::longueurMax;

}  // namespace

// A null text means answers come from the terminal through entree, while "" is a script that ends
// at once. Both leave script empty, so avecScript keeps them apart. The parameter line is reset
// too: a rest of line left waiting by a '+' would otherwise be read as part of the new script.
void ExecutionRemailleur::fixeScript(const char* texte)
{
  avecScript = texte != nullptr;
  script = texte ? texte : "";
  position = 0;
  finScriptSignalee = false;
  ligneParametres.clear();
  positionParametres = 0;
  nouvelleLigneParametres = true;
}

// Hands over the next non-blank line, from the script or the terminal, and returns false when
// there is none. ligne is cleared first because lisParametre ignores the result and relies on an
// empty line in that case.
bool ExecutionRemailleur::lisLigneMenu(std::string& ligne)
{
  ligne.clear();
  if (!avecScript) return entree && entree->lisLigne(ligne);
  auto saute = [&] {
    while (position < script.size() && (script[position] == '\n' || script[position] == ' ')) ++position;
  };
  // Empty lines are skipped.
  saute();
  if (position >= script.size()) return false;
  std::size_t fin = script.find('\n', position);
  if (fin == std::string::npos) fin = script.size();
  // A line keeps at most its first 200 characters; the rest is dropped.
  ligne = script.substr(position, std::min(fin - position, longueurLigne));
  // The position goes to the real end of the line even when the copy was cut, so the dropped
  // characters are not read as another line.
  position = fin;
  // litScript does not skip leading blanks: left on the newline, it would take an empty word as
  // its first value.
  saute();
  return true;
}

bool ExecutionRemailleur::lisMotEntree(std::string& mot)
{
  mot.clear();
  return entree && entree->lisMot(mot);
}

// Reads "choice count" into the settings, where executeAction finds them, and runs the
// sub-dialogues of 4, 5 and 9 on the spot. The returned choice is the one after rewriting, so an
// answer 3 returns 11.
int ExecutionRemailleur::menuPrincipal()
{
  const int niveau = remailleurNiveauAffichage();
  ReglagesRemailleur& r = reglages;
  if (niveau > 2) ecrit(" auto_mat %d \n", 0);
  if (niveau != 0)
    ecrit("%s", texteMenuPrincipal);
  else
    ecrit(" Kwd_> ");
  std::string ligne;
  if (!lisLigneMenu(ligne)) {
    // Every script ends with an answer 0; one that stops before it ends the
    // run as if it had, rather than asking its last action again for ever.
    if (niveau >= 1 && !finScriptSignalee)
      ecrit("\nAttention : remailleur : les reponses s'arretent avant la reponse 0, fin du remaillage\n");
    // Set even when the display level kept the message quiet; only fixeScript clears it, so the
    // warning comes at most once per script.
    finScriptSignalee = true;
    r.choix = 0;
    r.nbIterations = 1;
    return 0;
  }
  const char* p = ligne.c_str();
  int lus = 0;
  // A line that starts with no number leaves the previous choice in place, with a count of 1:
  // after "2 5", a line "abc" runs choice 2 once.
  if (lisEntier(p, r.choix)) {
    lus = 1;
    if (lisEntier(p, r.nbIterations)) lus = 2;
  }
  if (lus < 2) r.nbIterations = 1;
  switch (r.choix) {
    case 4: menuParametres(); break;
    case 3:
      // 3 is a short form of 11, the alternation of node and edge passes: "3" becomes 11 with 12
      // iterations, "3 4" becomes 11 with 4.
      r.choix = 11;
      if (lus < 2) r.nbIterations = 12;
      break;
    case 5:
      // Here the count is a mode number. "5 3" applies mode 3 directly; a bare "5" passes 0, which
      // makes menuMode ask.
      if (lus < 2) r.nbIterations = 0;
      menuMode(r.nbIterations);
      break;
    case 9: {
      // The point always comes from the terminal, never from the script.
      if (niveau != 0) ecrit(" entrez 1 point : ");
      std::string mot;
      // One word per coordinate. A word that is not a number leaves its coordinate as it was, and
      // the end of the input leaves the remaining ones.
      for (int i = 0; i < 3 && lisMotEntree(mot); ++i) {
        const char* q = mot.c_str();
        lisReel(q, pointEntre[i]);
      }
      break;
    }
    default: break;
  }
  // After 4, 5 or 9 the choice stays as typed; executeAction has no pass for these numbers and
  // returns 0 changes.
  return r.choix;
}

// Returns the next entry number of the current parameter line, or 0 to leave the dialogue. The
// line is kept between calls because an entry may read its values from the script in between: "1
// 4,8" gives 1, 4, 8, then 0.
int ExecutionRemailleur::lisParametre()
{
  if (nouvelleLigneParametres) {
    // Set again only at the end of the line. With "1 + 8" the first dialogue handles 1 and stops
    // at '+'; the next one gets 8 without reading a new line.
    nouvelleLigneParametres = false;
    if (remailleurNiveauAffichage() != 0) ecrit("%s", texteMenuParametres);
    std::string ligne;
    lisLigneMenu(ligne);
    // The line ends with a newline, which ends the dialogue.
    ligneParametres = ligne + '\n';
    positionParametres = 0;
  }
  const std::string& l = ligneParametres;
  std::size_t& i = positionParametres;
  while (i < l.size() && (l[i] == ' ' || l[i] == ',')) ++i;
  if (i >= l.size() || l[i] == '\n') {
    nouvelleLigneParametres = true;
    return 0;
  }
  if (l[i] == '+') {
    // The rest of the line waits for the next time the dialogue is entered.
    if (remailleurNiveauAffichage() != 0) ecrit("%s", texteListeCourte);
    ++i;
    return 0;
  }
  const char* p = l.c_str() + i;
  int numero = 0;
  // A word without a number gives 0 and so ends the dialogue, the words after it waiting for the
  // next one. lisEntier moves p, not i, hence the separate skip of the whole word below: "4abc"
  // counts as 4.
  lisEntier(p, numero);
  while (i < l.size() && l[i] != ' ' && l[i] != ',' && l[i] != '\n') ++i;
  return numero;
}

// Reads one word per conversion and returns how many values were stored. "%d" needs an int* and
// "%lf" a double*. Unlike scanf, a failed conversion does not stop the following ones, and its
// target keeps its value, which lets callers pass current settings as defaults.
int ExecutionRemailleur::litScript(const char* format, ...)
{
  int stockes = 0;
  va_list adresses;
  va_start(adresses, format);
  for (const char* f = format; *f; ++f) {
    if (*f != '%') continue;
    ++f;
    const bool entier = *f == 'd';
    const bool reel = f[0] == 'l' && f[1] == 'f';
    if (reel) ++f;
    std::string mot;
    if (avecScript) {
      // One token: up to a space or a newline, then the blanks after it.
      if (position < script.size()) {
        // Only a space or a newline ends a word, so "1,2" is one word: "%d" stores 1 and the rest
        // is dropped.
        const std::size_t debut = position;
        while (position < script.size() && script[position] != ' ' && script[position] != '\n') ++position;
        mot = script.substr(debut, position - debut);
        while (position < script.size() && (script[position] == ' ' || script[position] == '\n')) ++position;
      }
    } else {
      lisMotEntree(mot);
    }
    const char* p = mot.c_str();
    // va_arg runs whether or not a number is found, which keeps the later addresses matched to
    // their conversions.
    if (entier)
      stockes += lisEntier(p, *va_arg(adresses, int*));
    else if (reel)
      stockes += lisReel(p, *va_arg(adresses, double*));
    // A format ending in a lone '%' leaves f on the terminator; the loop's ++f would step past it.
    if (!*f) break;
  }
  va_end(adresses);
  return stockes;
}

// Shows the settings, then applies entries until lisParametre returns 0. Values come after the
// whole entry line: with "1", then "2.0 0.5", entry 1 stores hmax = 2.0 and hmin = 0.5, and the
// next call finds the end of the line "1".
void ExecutionRemailleur::menuParametres()
{
  ReglagesRemailleur& r = reglages;
  if (remailleurNiveauAffichage() != 0)
    ecrit("\t\t\t  \n***************** Etat |\t\t\t  \n  Controle de taille : %d |\t\t\t  \n  Creation de Noeuds : %d "
          "|\t\t\t  \n      Mode affichage : %d |\t\t\t  \nFrontiere modifiable : %d |\t\t\t  \n          "
          "Adaptation : %d |\t\t\t  \n     mode extraction : %d |\t\t\t  \n  zoneur geometrique : %d |\t\t\t  \n    "
          "surface minimale : %d |\t\t\t  \n        conservation : %d |\t\t\t  \n************************\n",
          r.controleTaille, r.creationNoeuds, r.modeAffichage, 1 - r.frontiereImposee, r.adaptation,
          r.modeExtraction, r.zoneurGeometrique, r.surfaceMinimale, r.conservation);
  ecrit("\t\t\t  \n***************** Valeurs |\t\t\t  \n seuil                    : %f \t\t\t  \n profondeur      "
        "         : %d \t\t\t  \n facteur reduction        : %f \t\t\t  \n degre max                : %d \t\t\t  \n "
        "hmin et hmax             : %f, %f \t\t\t  \n nb elements ordonnes     : %d \t\t\t  \n critere de forme "
        "minimal : %lf \t\t\t  \n taille max cavite        : %d \t\t\t  \n tolerance                : %f "
        "\t\t\t  \n************************\n\n",
        r.seuil, r.profondeur, r.facteurReduction, r.degreMax[1], r.hmax, r.hmin, r.nbElementsOrdonnes, r.cmin,
        r.tailleMaxSousDomaines, r.toleranceNullite);

  for (int numero = lisParametre(); numero != 0; numero = lisParametre()) {
    // Read again at each turn, since entry 3 can change the display level within the dialogue.
    const bool parle = remailleurNiveauAffichage() != 0;
    switch (numero) {
      case 1:
        if (r.tailleImposee) {
          r.tailleImposee = 0;
          r.controleTaille = 0;
        } else {
          if (parle) ecrit(" h_Maximum > h_Minimum <-- ");
          litScript("%lf %lf", &r.hmax, &r.hmin);
          if (r.hmax > 0) {
            r.tailleImposee = 1;
            r.controleTaille = 1;
          } else {
            // tailleImposee is 0 in this branch, so a maximum of zero or less also cancels a size
            // control set by another entry or mode.
            r.controleTaille = r.tailleImposee;
          }
        }
        break;
      case 2: r.creationNoeuds = !r.creationNoeuds; break;
      case 3: {
        if (parle) ecrit("niveau d'affichage (0-2) :\n");
        // Starting from the current level makes a missing number change nothing.
        int niveau = remailleurNiveauAffichage();
        litScript("%d", &niveau);
        remailleurFixeNiveauAffichage(niveau);
        break;
      }
      case 4:
        if (parle) ecrit(" Seuil d'amelioration et profondeur : ");
        litScript("%lf %d", &r.seuil, &r.profondeur);
        break;
      case 5:
        if (r.frontiereImposee) {
          if (parle) ecrit(" Precision Frontiere : ");
          litScript("%lf", &r.precisionFrontiere);
          r.frontiereImposee = 0;
          if (parle) ecrit(" Precision: %lf ", r.precisionFrontiere);
          // With extraction off, construitCavite builds empty cavities, so a freed boundary would
          // never be remeshed.
          r.modeExtraction = 1;
        } else {
          r.frontiereImposee = 1;
        }
        break;
      case 6:
        if (r.modeReduction) {
          r.modeReduction = 0;
          r.controleTaille = 0;
        } else {
          if (parle) ecrit(" facteur de reduction : ");
          litScript("%lf", &r.facteurReduction);
          r.modeReduction = 1;
          r.moyenneTailles = 1;
          r.controleTaille = 1;
        }
        break;
      case 8: {
        if (parle) ecrit(" Degre maximum <-- ");
        int degre = 0;
        // The degree goes through a local so that a missing number leaves slots 1 to 5 alone; the
        // table above shows slot 1.
        if (litScript("%d", &degre) == 1)
          for (int d = 1; d <= 5; ++d) r.degreMax[d] = degre;
        break;
      }
      case 9:
        // Turns 0 into 1, and 1 or 2 into 0, with the size control following. Entry 12 switches
        // between 2 and 0 and leaves the size control alone.
        r.adaptation = r.adaptation == 0 ? 1 : 0;
        r.controleTaille = r.adaptation;
        break;
      case 10: r.modeExtraction = !r.modeExtraction; break;
      case 11:
        if (parle) ecrit(" KwduMax= ");
        litScript("%d", &r.nbElementsOrdonnes);
        break;
      case 12: r.adaptation = r.adaptation == 2 ? 0 : 2; break;
      case 13:
        if (parle) ecrit("KwdCmin= ");
        litScript("%lf", &r.cmin);
        break;
      case 14:
        if (parle) ecrit("Omega_ref= ");
        litScript("%lf", &r.omegaRef);
        break;
      case 15:
        if (r.zoneurGeometrique) {
          r.zoneurGeometrique = 0;
        } else {
          if (parle) ecrit(" Centre et Rayon : \n");
          litSphere();
        }
        break;
      case 16:
        if (parle) ecrit("taille maximale des sous domaines= ");
        // noeudSelectionnable passes over nodes that belong to more elements than this.
        litScript("%d", &r.tailleMaxSousDomaines);
        break;
      case 17:
        if (parle) ecrit("Surface minimale (0/1): ");
        litScript("%d", &r.surfaceMinimale);
        break;
      case 18:
        if (parle) ecrit("Precision : ");
        litScript("%lf", &r.toleranceNullite);
        break;
      case 19: r.controleTaille = 2; break;
      case 20: r.conservation = !r.conservation; break;
      default: break;
    }
  }
}

void ExecutionRemailleur::litSphere()
{
  // One word "x,y,z,r" (or "x,y,r" for a zoner in the plane) from the
  // terminal. Without one the zoner stays off: it would otherwise freeze every
  // node outside a sphere nobody gave.
  std::string mot;
  if (!lisMotEntree(mot)) return;
  reglages.zoneurGeometrique = 1;
  MemoireProcessusRemailleur& z = memoireProcessusRemailleur();
  // Starting from the stored sphere lets a short word change only its first values: "1,2" moves x
  // and y and keeps z and the radius. The radius is stored squared, as dansZone compares squared
  // distances, hence the root here and the squares below.
  double valeurs[4] = {z.centreZone[0], z.centreZone[1], z.centreZone[2], std::sqrt(z.rayonZone2)};
  int lus = 0;
  const char* p = mot.c_str();
  while (lus < 4 && lisFlottant(p, valeurs[lus])) {
    ++lus;
    // Numbers must be joined by commas. For "1,2,0.5" the end of the word stops the loop with lus
    // at 3: a disc centred on (1, 2) with a squared radius of 0.25.
    if (lus < 4 && *p++ != ',') break;
  }
  if (lus == 3) {
    // dansZone then measures the distance on x and y alone, whatever the third coordinate.
    z.dimensionZone = 2;
    z.centreZone[0] = valeurs[0];
    z.centreZone[1] = valeurs[1];
    z.rayonZone2 = valeurs[2] * valeurs[2];
  } else {
    // A sphere after a disc is a sphere again.
    if (lus == 4) z.dimensionZone = 3;
    for (int i = 0; i < 3; ++i) z.centreZone[i] = valeurs[i];
    z.rayonZone2 = valeurs[3] * valeurs[3];
  }
  if (remailleurNiveauAffichage() != 0) ecrit("dim = %d\n", z.dimensionZone);
}

// Applies a preset of settings; those a mode does not name keep their values. Action 0 asks for
// the mode, and an answer without a number leaves it at 0, which changes nothing.
void ExecutionRemailleur::menuMode(int action)
{
  ReglagesRemailleur& r = reglages;
  if (action == 0) {
    if (remailleurNiveauAffichage() != 0) ecrit("%s", texteMenuMode);
    litScript("%d", &action);
  }
  switch (action) {
    case 1:
      r.frontiereImposee = 1;
      r.creationNoeuds = 0;
      r.modeExtraction = 0;
      r.tailleImposee = 0;
      r.adaptation = 0;
      break;
    case 2:
      r.modeExtraction = 1;
      r.frontiereImposee = 0;
      break;
    case 3:
      r.modeExtraction = 1;
      r.creationNoeuds = 1;
      r.cmin = 1.0;
      break;
    case 4: r.cmin = 0.99 * qualiteMin; break;
    case 5:
      r.creationNoeuds = 1;
      r.modeExtraction = 1;
      r.adaptation = 1;
      r.controleTaille = 3;
      r.cmin = 1.0;
      r.frontiereImposee = 0;
      break;
    default: break;
  }
}
