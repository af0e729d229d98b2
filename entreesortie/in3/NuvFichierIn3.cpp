/*
 * Builds and decodes the blocks of an ".in3" file on top of ZelResultFile. The write side fills
 * header items and passes packed rows to a ZelResultBlock, with symmetric tensors put in file
 * order first. The read side finds a block, checks its value count against the receiving table and
 * only then decodes it. Both sides share ordreFichier, so a change to a permutation affects files
 * written and files read alike. Read faults go through refuse, which keeps one message for the
 * caller to fetch with donneErreur.
 */
#include "entreesortie/in3/NuvFichierIn3.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/TypeChampFichier.h"
#include "maillage/Maillage.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

const std::string NuvFichierIn3::blocDimensions = ".DIMENSIONS";
const std::string NuvFichierIn3::blocDescription = ".DESCRIPTION_ELT";
const std::string NuvFichierIn3::blocInfo = ".INFO";
const std::string NuvFichierIn3::blocPositions = ".POSITIONS";
const std::string NuvFichierIn3::blocConnexions = ".CONNECTIONS";
const std::string NuvFichierIn3::blocValNoe = ".VALNOE";
const std::string NuvFichierIn3::blocValElt = ".VALELTVOL";
const std::string NuvFichierIn3::blocSymetries = ".SYMETRIES";
const std::string NuvFichierIn3::blocReprise = ".RESTART";
const std::string NuvFichierIn3::blocCommentaire = ".COMMENT";

namespace {

// Symmetric tensors go to the file as xx, yy, zz, xy, yz, xz (xx, yy, xy in
// two dimensions). Entry k: the component that file value k comes from, in
// the full d x d tensor or in the symmetric storage (xx, xy, xz, yy, yz, zz).
const int ordreDepuisComplet9[6] = {0, 4, 8, 1, 5, 2};
// A full 2 x 2 tensor is stored as xx, xy, yx, yy, so the file's xx, yy, xy come from entries 0, 3
// and 1; yx is dropped as the twin of xy.
const int ordreDepuisComplet4[3] = {0, 3, 1};
// File value 1 is yy, which the symmetric storage keeps at entry 3; file value 2 is zz, at entry
// 5.
const int ordreDepuisSymetrique6[6] = {0, 3, 5, 1, 4, 2};
const int ordreDepuisSymetrique3[3] = {0, 2, 1};

// The file order of a field's components, with their count, or null when the
// field keeps its own order.
const int* ordreFichier(const Champ& champ, bool symetrique, int& nbComposantes)
{
  const int c = champ.getNbComposantes();
  const TypeChampFichier type = typeChampFichier(champ.getType());
  // The ten-character prefix also matches "P0_Tenseur_Sym", so both type names reach this case
  // when they carry 9 or 4 components. It is the one case where the file holds fewer components
  // than the field: 9 become 6, and 4 become 3.
  if (symetrique && std::strncmp(champ.getType(), "P0_Tenseur", 10) == 0 && (c == 9 || c == 4)) {
    nbComposantes = c == 9 ? 6 : 3;
    return c == 9 ? ordreDepuisComplet9 : ordreDepuisComplet4;
  }
  if ((type == TypeChampFichier::P0TenseurSym || type == TypeChampFichier::P1TenseurSym) && (c == 6 || c == 3)) {
    nbComposantes = c;
    return c == 6 ? ordreDepuisSymetrique6 : ordreDepuisSymetrique3;
  }
  nbComposantes = c;
  return nullptr;
}

}  // namespace

bool NuvFichierIn3::ecrireDimensions(int n, int e, int f)
{
  ZelResultBlock dimensions(*this, blocDimensions);
  dimensions.setItem("NBNOE", n);
  dimensions.setItem("NBELT", e);
  dimensions.setItem("NBFAC", f);
  if (!dimensions.write()) return false;
  // The volume description must be written before the face one: lireDimensions takes NEL and DIM
  // from the first ".DESCRIPTION_ELT" and would otherwise see 3 and 2 and refuse the mesh.
  ZelResultBlock volumes(*this, blocDescription);
  volumes.setItem("NEL", 4);
  volumes.setItem("DIM", 3);
  if (!volumes.write()) return false;
  ZelResultBlock faces(*this, blocDescription);
  faces.setItem("NEL", 3);
  faces.setItem("DIM", 2);
  return faces.write();
}

bool NuvFichierIn3::ecrireInfo()
{
  ZelResultBlock info(*this, blocInfo);
  info.setItem("REMESHING", 1);
  return info.write();
}

bool NuvFichierIn3::ecrirePositions(int n, const double* x)
{
  ZelResultBlock positions(*this, blocPositions);
  positions.setItem("DIM", 3);
  positions.setItem("NBVAL", n);
  positions.setItem("TYPE", std::string("RE8"));
  return positions.writeDoubles(n, 3, x);
}

bool NuvFichierIn3::ecrireElements(int e, const std::int32_t* sommets)
{
  ZelResultBlock connexions(*this, blocConnexions);
  // DIM counts the leading 1 of each row as well as the four nodes. lireMaillage tells the two
  // ".CONNECTIONS" blocks apart by this item alone, 5 for elements and 4 for faces.
  connexions.setItem("DIM", 5);
  connexions.setItem("NBVAL", e);
  connexions.setItem("TYPE", std::string("3D"));
  return connexions.writeInts(e, 4, sommets, 1);
}

bool NuvFichierIn3::ecrireFaces(int f, const std::int32_t* sommets)
{
  ZelResultBlock connexions(*this, blocConnexions);
  connexions.setItem("DIM", 4);
  connexions.setItem("NBVAL", f);
  connexions.setItem("TYPE", std::string("2D"));
  return connexions.writeInts(f, 3, sommets, 1);
}

bool NuvFichierIn3::ecrireChamp(Champ* champ, bool symetrique)
{
  if (!champ->getTableauValeurs()) {
    Avertissement("Erreur a l'ecriture du champ %s, pas de valeurs\n", champ->getNom());
    return false;
  }
  const std::string nomChamp = champ->getNom();
  if (nomChamp.compare(0, 8, "Symetrie") == 0) {
    // The plane of symmetry: four reals, nothing else.
    if (champ->getNbValeurs() < 4) {
      Avertissement("Attention : le champ %s a moins de quatre valeurs, il n'est pas ecrit\n", champ->getNom());
      return false;
    }
    ZelResultBlock bloc(*this, blocSymetries);
    const std::string entete = blocSymetries;
    return bloc.writeDoubles(1, 4, champ->getTableauValeurs(), 0.0, &entete);
  }
  const int entite = champ->getEntite();
  if (entite != 0 && entite != 1) return false;
  const bool noeuds = entite == 0;
  const int n = champ->getNbEntitesMaillage();
  const int c = champ->getNbComposantes();
  int nbComposantes = c;
  const int* ordre = ordreFichier(*champ, symetrique, nbComposantes);
  // Nodes are numbered from 1 and elements from 0, so this is the address of the first entity's
  // values in either case.
  const double* source = champ->getValeursEntite(noeuds ? 1 : 0);
  std::vector<double> copie;
  // The copy has rows of nbComposantes values while the source keeps rows of c. With 9 components
  // written as 6, entity 2 and k = 3 (xy) give copie[15] = source[18 + 1]. The vector is declared
  // outside this test because source points into it until the final write.
  if (ordre) {
    copie.resize(static_cast<std::size_t>(n) * nbComposantes);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < nbComposantes; ++k)
        copie[static_cast<std::size_t>(i) * nbComposantes + k] = source[static_cast<std::size_t>(i) * c + ordre[k]];
    source = copie.data();
  }
  // A field named "V@m/s" gives NOM "V" and UNITS "m/s". Without an "@", find returns npos, the
  // units stay empty and substr(0, npos) keeps the whole name.
  const auto arobase = nomChamp.find('@');
  const std::string unites = arobase == std::string::npos ? std::string() : nomChamp.substr(arobase + 1);
  ZelResultBlock bloc(*this, noeuds ? blocValNoe : blocValElt);
  bloc.setItem("DIM", nbComposantes);
  // The count of the values the block holds, prefixes included.
  bloc.setItem("NBVAL", noeuds ? n : (nbComposantes + 1) * n);
  bloc.setItem("TYPE", std::string("RE8"));
  bloc.setItem("NOM", nomChamp.substr(0, arobase));
  bloc.setItem("NOM_F3", champ->getNomMajuscule());
  if (champ->getEtat()) bloc.setItem("VETAT", std::string());
  if (champ->getCache()) bloc.setItem("CACHE", std::string());
  if (!unites.empty()) bloc.setItem("UNITS", unites);
  // Element rows start with 1.0, and NBVAL counts it: 10 elements of 6 components announce 70
  // values. Node rows have no prefix, so their NBVAL is just the number of nodes.
  return bloc.writeDoubles(n, nbComposantes, source, noeuds ? 0.0 : 1.0);
}

bool NuvFichierIn3::refuse(const std::string& message)
{
  // The first fault is kept, since later ones are often its consequences. The constant false lets
  // callers write "return refuse(...)".
  if (erreur.empty()) erreur = message;
  return false;
}

bool NuvFichierIn3::compteInvalide(const ZelResultBlock& bloc, std::int64_t lu, std::int64_t attendu)
{
  return refuse("Erreur : bloc " + bloc.name + " de " + donneNomFichier() + " : " + std::to_string(lu) +
                " valeurs au lieu de " + std::to_string(attendu) + "\n");
}

bool NuvFichierIn3::decodeReels(const ZelResultBlock* bloc, double* cible, std::int64_t attendu, int saut)
{
  // saut is the length of a file row with its prefix, or 0 when rows have none; attendu leaves
  // prefixes out. For 10 elements of 6 components, saut is 7 and attendu is 60, although the block
  // holds 70 reals.
  const std::int64_t lu = bloc->nombreValeurs(8, saut);
  // The count is compared before anything is decoded, because cible has room for exactly attendu
  // values.
  if (lu != attendu) return compteInvalide(*bloc, lu, attendu);
  if (!bloc->readDoubles(cible, attendu, saut))
    return refuse("Erreur : bloc " + bloc->name + " de " + donneNomFichier() + " : donnees incompletes\n");
  return true;
}

bool NuvFichierIn3::decodeEntiers(const ZelResultBlock* bloc, std::int32_t* cible, std::int64_t attendu, int saut)
{
  const std::int64_t lu = bloc->nombreValeurs(4, saut);
  if (lu != attendu) return compteInvalide(*bloc, lu, attendu);
  if (!bloc->readInts(cible, attendu, saut))
    return refuse("Erreur : bloc " + bloc->name + " de " + donneNomFichier() + " : donnees incompletes\n");
  return true;
}

bool NuvFichierIn3::lireDimensions(int& n, int& e, int& f, int& v, int& d)
{
  // The three arrays run in parallel: entry i gives the target, the block and the key. A new item
  // needs an entry at the same position in each, and the loop bound raised. The order also decides
  // which counts are already set when an item is missing.
  int* cibles[] = {&n, &e, &f, &v, &d};
  const std::string* blocs[] = {&blocDimensions, &blocDimensions, &blocDimensions, &blocDescription, &blocDescription};
  const char* cles[] = {"NBNOE", "NBELT", "NBFAC", "NEL", "DIM"};
  for (int i = 0; i < 5; ++i) {
    const ZelResultBlock* bloc = findBlock(*blocs[i], 0);
    const ZelHeaderItem* item = bloc ? bloc->findItem(cles[i]) : nullptr;
    if (!item) return false;
    *cibles[i] = item->asInt();
  }
  return true;
}

std::string NuvFichierIn3::refusComptes(std::int64_t n, std::int64_t e, std::int64_t f) const
{
  // Each count sizes a table: the file must hold its values (3 reals per
  // node, 5 integers per element, 4 per face).
  const std::int64_t octets = donneTaille();
  // The parameters are 64-bit, so the products and e + f cannot overflow for counts read as int. A
  // count of 1000 nodes needs a file of at least 24000 bytes. The limit on e + f matters because
  // lireMaillage adds them as int to size the connectivity.
  if (n >= 0 && e >= 0 && f >= 0 && 24 * n <= octets && 20 * e <= octets && 16 * f <= octets &&
      e + f <= std::numeric_limits<std::int32_t>::max())
    return {};
  return "Erreur : " + donneNomFichier() + " : " + std::to_string(n) + " noeuds, " + std::to_string(e) +
         " elements et " + std::to_string(f) + " faces annonces, plus que le fichier n'en contient\n";
}

std::string NuvFichierIn3::refusForme(int v, int d) const
{
  if (d == 3 && v == 4) return {};
  return "Erreur : " + donneNomFichier() + " : maillage de dimension " + std::to_string(d) + " a " +
         std::to_string(v) + " sommets, seuls les tetraedres sont lus\n";
}

bool NuvFichierIn3::lireMaillage(Maillage* maillage)
{
  const std::string& fichier = donneNomFichier();
  int n = 0, e = 0, f = 0, v = 0, d = 0;
  if (!lireDimensions(n, e, f, v, d))
    return refuse("Erreur : " + fichier + " : pas de maillage (bloc " + blocDimensions + " ou " + blocDescription +
                  " incomplet)\n");
  const std::string forme = refusForme(v, d);
  if (!forme.empty()) return refuse(forme);
  // The receiving mesh must have rows of 3 coordinates and 4 vertices, because the loops below
  // write that many values per row.
  if (maillage->donneDimension() != 3 || maillage->donneNbSommets() != 4)
    return refuse("Erreur : " + fichier + " : le maillage a remplir n'est pas de tetraedres\n");
  const std::string comptes = refusComptes(n, e, f);
  if (!comptes.empty()) return refuse(comptes);
  const ZelResultBlock* positions = findBlock(blocPositions, 0);
  // A mesh without elements or without faces needs no matching block: the pointer stays null and
  // the group loop skips it through nombre == 0.
  const ZelResultBlock* elements = e > 0 ? findBlockWithItem(blocConnexions, "DIM", "5", 0) : nullptr;
  const ZelResultBlock* faces = f > 0 ? findBlockWithItem(blocConnexions, "DIM", "4", 0) : nullptr;
  if (!positions || (e > 0 && !elements) || (f > 0 && !faces))
    return refuse("Erreur : " + fichier + " : bloc " + (positions ? blocConnexions : blocPositions) + " absent\n");

  // The resizing sets the counts itself (it keeps what fits of the old
  // tables, all overwritten below).
  maillage->redimensionneNoeuds(n);
  // Elements and faces share one connectivity table, faces last. The sizes are set before donneX
  // and donneT give addresses into the tables. A refusal after this point leaves the mesh resized
  // and only partly filled.
  maillage->redimensionneElements(e + f);
  maillage->fixeNbFacesFrontiere(f);
  if (!decodeReels(positions, maillage->donneX(1), 3LL * n, 0)) return false;
  std::vector<std::int32_t> sommets;
  const struct {
    const ZelResultBlock* bloc;
    // Elements take rows 0 to e - 1 and faces rows e to e + f - 1. With e = 100 and f = 20, the
    // first face goes to row 100.
    int premier, nombre, parLigne;
  } groupes[] = {{elements, 0, e, 4}, {faces, e, f, 3}};
  for (const auto& g : groupes) {
    if (g.nombre == 0) continue;
    sommets.assign(static_cast<std::size_t>(g.nombre) * g.parLigne, 0);
    // The row length includes the leading 1: 5 integers for an element, 4 for a face. The prefixes
    // do not reach sommets.
    if (!decodeEntiers(g.bloc, sommets.data(), static_cast<std::int64_t>(sommets.size()), g.parLigne + 1))
      return false;
    for (int i = 0; i < g.nombre; ++i) {
      int* ligne = maillage->donneT(g.premier + i);
      for (int k = 0; k < 4; ++k) {
        const std::int32_t s = k < g.parLigne ? sommets[static_cast<std::size_t>(i) * g.parLigne + k] : 0;
        // Vertices from the file index the node table from 1, so with 10 nodes both 0 and 11 are
        // refused. The 0 that fills a face's fourth column is supplied here and is not subject to
        // the test.
        if (k < g.parLigne && (s < 1 || s > n))
          return refuse("Erreur : " + fichier + " : la ligne " + std::to_string(g.premier + i) +
                        " de la connectivite a le sommet " + std::to_string(s) + " hors des " +
                        std::to_string(n) + " noeuds\n");
        ligne[k] = s;
      }
    }
  }
  return true;
}

bool NuvFichierIn3::lireChamp(Champ* champ)
{
  const int entite = champ->getEntite();
  if (entite != 0 && entite != 1) return false;
  const bool noeuds = entite == 0;
  const std::string& nomBloc = noeuds ? blocValNoe : blocValElt;
  const ZelResultBlock* bloc = nullptr;
  // The search stops at the first block whose name matches, so when a file repeats a field, the
  // earliest block is the one read.
  for (int i = 0; !bloc && i < countBlocks(nomBloc); ++i) {
    const ZelResultBlock* b = findBlock(nomBloc, i);
    const ZelHeaderItem* nom = b->findItem("NOM");
    const ZelHeaderItem* nomF3 = b->findItem("NOM_F3");
    if ((nom && nom->value == champ->getNomMajuscule()) || (nomF3 && nomF3->value == champ->getNomMajuscule()))
      bloc = b;
  }
  if (!bloc) return false;
  const int c = champ->getNbComposantes();
  const std::int64_t nombre = champ->getNbEntitesMaillage();
  int nbComposantes = c;
  // With symetrique false, the count stays equal to c, which the sizes nombre * c below rely on.
  const int* ordre = ordreFichier(*champ, false, nbComposantes);
  double* cible = champ->getValeursEntite(noeuds ? 1 : 0);
  const int saut = noeuds ? 0 : c + 1;
  if (!ordre) return decodeReels(bloc, cible, nombre * c, saut);
  // Symmetric tensors: back from the file order to the field's storage.
  std::vector<double> lu(static_cast<std::size_t>(nombre * c));
  if (!decodeReels(bloc, lu.data(), nombre * c, saut)) return false;
  // This undoes the permutation of ecrireChamp: there ordre[k] indexed the source, here it indexes
  // the target. With six components, file value 1 (yy) goes back to entry 3.
  for (std::int64_t i = 0; i < nombre; ++i)
    for (int k = 0; k < c; ++k) cible[i * c + ordre[k]] = lu[static_cast<std::size_t>(i * c + k)];
  return true;
}
