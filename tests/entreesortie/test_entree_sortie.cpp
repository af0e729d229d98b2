// Writer and reader bases on one process: the factories, the dispatch of a
// field on its type name, the ".pvd" collection, and files that cannot be
// written.
#include "champs/sequentiel/Champ.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/Entree.h"
#include "entreesortie/EntreeVtu.h"
#include "entreesortie/LectureVtu.h"
#include "entreesortie/Sortie.h"
#include "entreesortie/SortieVtu.h"
#include "entreesortie/VerificationVtk.h"
#include "maillage/Maillage.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

TEST(Fabriques, CreationParNomExact)
{
  struct Cas {
    std::string nom;
    bool sortie;  // a writer is expected, else a reader
    bool cree;
  };
  const Cas table[] = {
      {"SortieVtu", true, true},   {"sortievtu", true, false}, {"SortieVtu ", true, false},
      {" SortieVtu", true, false}, {"", true, false},          {"SortieInconnue", true, false},
      {"EntreeVtu", false, true},  {"entreevtu", false, false}, {"EntreeVtu ", false, false},
      {"", false, false},          {"SortieVtu", false, false}, {"EntreeVtu", true, false},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE("'" + c.nom + "' " + (c.sortie ? "Sortie" : "Entree"));
    if (c.sortie) {
      std::unique_ptr<Sortie> s(Sortie::creeSortie(c.nom));
      ASSERT_EQ(s != nullptr, c.cree);
      if (s) {
        EXPECT_NE(dynamic_cast<SortieVtu*>(s.get()), nullptr);
        EXPECT_EQ(s->donneType(), c.nom);
        EXPECT_EQ(s->donneExtension(), ".vtu");
      }
    } else {
      std::unique_ptr<Entree> e(Entree::creeEntree(c.nom));
      ASSERT_EQ(e != nullptr, c.cree);
      if (e) {
        EXPECT_NE(dynamic_cast<EntreeVtu*>(e.get()), nullptr);
        EXPECT_EQ(e->donneType(), c.nom);
        EXPECT_EQ(e->donneExtension(), ".vtu");
      }
    }
  }
}

TEST(Fabriques, LigneDEnregistrementParPosition)
{
  // Each prototype is listed once, at its position in its registry.
  struct Cas {
    std::string prefixe;
    int position;
    std::string nom;
  };
  std::vector<Cas> attendus;
  for (int i = 0; i < registreSorties().nombre(); ++i)
    attendus.push_back({"Sortie", i, registreSorties()[i]->donneType()});
  for (int i = 0; i < registreEntrees().nombre(); ++i)
    attendus.push_back({"Entree", i, registreEntrees()[i]->donneType()});
  ASSERT_GE(attendus.size(), 2u);
  for (const Cas& c : attendus) {
    const std::string ligne = c.prefixe + "[" + std::to_string(c.position) + "] : " + c.nom + "\n";
    EXPECT_NE(listingEnregistrement.find(ligne), std::string::npos) << ligne;
  }
  EXPECT_NE(listingEnregistrement.find("Sortie[" + std::to_string(registreSorties().nombre() - 1) + "] : "),
            std::string::npos);
}

// A writer and a reader that implement nothing: every typed slot is the
// base's, which names itself.
class SortieNue : public Sortie {
public:
  Sortie* creeSiNom(const std::string&) const override { return nullptr; }
  const std::string& donneExtension() const override { return extension; }
  const std::string& donneType() const override { return extension; }
  std::string extension = ".nue";
};

class EntreeNue : public Entree {
public:
  Entree* creeSiNom(const std::string&) const override { return nullptr; }
  const std::string& donneExtension() const override { return extension; }
  const std::string& donneType() const override { return extension; }
  std::string extension = ".nue";
};

TEST(Aiguillage, LeTypeChoisitLOperationParPrefixe)
{
  struct Cas {
    const char* type;
    const char* operation;  // empty: no operation is called
  };
  const Cas table[] = {
      {"P0_Scalaire_Par", "P0_Scalaire"},       {"P0_Vecteur", "P0_Vecteur"},
      {"P0_Tenseur_Sym_Par", "P0_Tenseur_Sym"}, {"P0_Tenseur_Par", "P0_Tenseur"},
      {"P1_Scalaire", "P1_Scalaire"},           {"P1_Vecteur_Par", "P1_Vecteur"},
      {"P1_Tenseur_Sym", "P1_Tenseur_Sym"},     {"P1_Tenseur_Par", "P1_Tenseur"},
      {"P0C_Scalaire_Par", "P0C_Scalaire"},     {"P0C_Vecteur_Par", "P0C_Vecteur"},
      {"P0C_Tenseur_Par", ""},                  {"p0_Scalaire", ""},
      {"P0_Scalair", ""},                       {"", ""},
  };
  SortieNue sortie;
  EntreeNue entree;
  for (const Cas& c : table) {
    SCOPED_TRACE(c.type);
    ChampDefaut champ(2, 2, 1, 0, "F", 1, c.type);
    const std::string operation = c.operation;
    testing::internal::CaptureStdout();
    EXPECT_EQ(sortie.ecrireChamp(&champ), 0);
    const std::string ecrit = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(entree.Lire(&champ), 0);
    const std::string lu = testing::internal::GetCapturedStdout();
    if (operation.empty()) {
      EXPECT_EQ(ecrit, "");
      EXPECT_EQ(lu, "");
    } else {
      EXPECT_EQ(ecrit, "ATT: L'ecriture du " + operation + " n'est pas implemente pour cette sortie\n");
      EXPECT_EQ(lu, "ATT: La lecture du " + operation + " n'est pas implemente pour cette Entree\n");
    }
  }
  EXPECT_EQ(sortie.ecrireChamp(nullptr), 0);
  EXPECT_EQ(entree.Lire(static_cast<Champ*>(nullptr)), 0);
}

// One output of a SortieVtu with a time, in the output models' order: the
// collection entry asked for early goes in only when the file is in place.
void ecritSortieDatee(const std::string& base, const std::string& collection, double temps, int precision = 0)
{
  SortieVtu sortie;
  sortie.ouvrir(base);
  if (precision != 0) sortie.setPrecision(precision);
  sortie.ecrireEntete();
  EXPECT_EQ(sortie.ecrireCollection(collection, temps), 1);
  sortie.ecrireDonnees();
  sortie.fermer();
}

// The files the entries of the collection "<nom>.pvd" name, in its folder.
std::vector<std::string> fichiersListes(const std::string& nom)
{
  std::vector<std::string> fichiers;
  const std::string marque = "file=\"";
  for (const std::string& l : lignes(contenu(nom + ".pvd"))) {
    const std::string::size_type debut = l.find(marque);
    if (debut == std::string::npos) continue;
    const std::string::size_type fin = l.find('"', debut + marque.size());
    fichiers.push_back(l.substr(debut + marque.size(), fin - debut - marque.size()));
  }
  return fichiers;
}

TEST(Collection, ChaqueSortieDateeAjouteUneEntree)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "res";
  const double temps[] = {0.0, 0.123456789, 2.5};
  // A new writer per output, as the output models make them; the real
  // precision of the file does not reach the collection's times.
  for (int i = 0; i < 3; ++i) ecritSortieDatee(dossier / ("res_0000" + std::to_string(i)), nom, temps[i], 12);
  const std::vector<std::string> attendu = {
      "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">",
      "  <Collection>",
      "    <DataSet timestep=\"0\" group=\"\" part=\"0\" file=\"res_00000.vtu\"/>",
      "    <DataSet timestep=\"0.123457\" group=\"\" part=\"0\" file=\"res_00001.vtu\"/>",
      "    <DataSet timestep=\"2.5\" group=\"\" part=\"0\" file=\"res_00002.vtu\"/>",
      "  </Collection>",
      "</VTKFile>",
  };
  EXPECT_EQ(lignes(contenu(nom + ".pvd")), attendu);
  // A later run appends after the entries it finds, the same time included.
  ASSERT_TRUE(vtu::ajouteACollection(nom, 2.5, "res_00003.vtu"));
  const std::vector<std::string> apres = lignes(contenu(nom + ".pvd"));
  ASSERT_EQ(apres.size(), attendu.size() + 1);
  EXPECT_EQ(apres[4], attendu[4]);
  EXPECT_EQ(apres[5], "    <DataSet timestep=\"2.5\" group=\"\" part=\"0\" file=\"res_00003.vtu\"/>");
  EXPECT_EQ(apres.back(), "</VTKFile>");
}

// A file written again at other times (an output whose name holds no
// counter) holds only its last state: the collection lists it once, at its
// last time, and never shows that state at the earlier times.
TEST(Collection, UnFichierReecritNeGardeQueSaDerniereEntree)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "v";
  ASSERT_TRUE(vtu::ajouteACollection(nom, 0.1, "a.vtu"));
  for (const double t : {0.1, 0.2, 0.3}) ASSERT_TRUE(vtu::ajouteACollection(nom, t, "v.vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(nom, 0.4, "av.vtu"));
  const std::vector<std::string> attendu = {
      "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">",
      "  <Collection>",
      "    <DataSet timestep=\"0.1\" group=\"\" part=\"0\" file=\"a.vtu\"/>",
      "    <DataSet timestep=\"0.3\" group=\"\" part=\"0\" file=\"v.vtu\"/>",
      "    <DataSet timestep=\"0.4\" group=\"\" part=\"0\" file=\"av.vtu\"/>",
      "  </Collection>",
      "</VTKFile>",
  };
  EXPECT_EQ(lignes(contenu(nom + ".pvd")), attendu);
}

// A restart writes its first outputs again at the times they are listed
// with: those entries still show what they say, and the new ones are
// appended after them, as after any other.
TEST(Collection, UneSortieReecriteAuMemeTempsSAjouteApresLAncienne)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "p";
  for (const double t : {0.1, 0.2}) ASSERT_TRUE(vtu::ajouteACollection(nom, t, "p_" + std::to_string(t).substr(0, 3) + ".vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(nom, 0.2, "p_0.2.vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(nom, 0.3, "p_0.3.vtu"));
  const std::vector<std::string> attendu = {
      "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">",
      "  <Collection>",
      "    <DataSet timestep=\"0.1\" group=\"\" part=\"0\" file=\"p_0.1.vtu\"/>",
      "    <DataSet timestep=\"0.2\" group=\"\" part=\"0\" file=\"p_0.2.vtu\"/>",
      "    <DataSet timestep=\"0.2\" group=\"\" part=\"0\" file=\"p_0.2.vtu\"/>",
      "    <DataSet timestep=\"0.3\" group=\"\" part=\"0\" file=\"p_0.3.vtu\"/>",
      "  </Collection>",
      "</VTKFile>",
  };
  EXPECT_EQ(lignes(contenu(nom + ".pvd")), attendu);
}

TEST(Collection, UnFichierTropCourtCommenceUneCollection)
{
  DossierTemporaire dossier;
  for (const std::string& ancien : {std::string(""), std::string("<VTKFile>\n")}) {
    SCOPED_TRACE("'" + ancien + "'");
    const std::string nom = dossier / "c";
    std::ofstream(nom + ".pvd") << ancien;
    ASSERT_TRUE(vtu::ajouteACollection(nom, 1.0, "c_1.vtu"));
    const std::vector<std::string> l = lignes(contenu(nom + ".pvd"));
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">");
    EXPECT_EQ(l[2], "    <DataSet timestep=\"1\" group=\"\" part=\"0\" file=\"c_1.vtu\"/>");
  }
}

// The collection grows in place: each output writes its entry over the old
// closing lines of the same file (no new file renamed over it), and after
// every output the file is a whole collection, byte for byte what rewriting
// it whole gives.
TEST(Collection, ChaqueSortieEcritSonEntreeSurPlace)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "s";
  std::string attendu = "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <Collection>\n";
  const std::string fin = "  </Collection>\n</VTKFile>\n";
  ino_t premier = 0;
  for (int k = 0; k < 5; ++k) {
    const std::string fichier = "s_" + std::to_string(k) + ".vtu";
    ASSERT_TRUE(vtu::ajouteACollection(nom, 0.5 * k, fichier));
    attendu += "    <DataSet timestep=\"" + std::string(k == 0 ? "0" : k == 1 ? "0.5" : k == 2 ? "1" : k == 3 ? "1.5" : "2") +
               "\" group=\"\" part=\"0\" file=\"" + fichier + "\"/>\n";
    EXPECT_EQ(contenu(nom + ".pvd"), attendu + fin);
    struct stat etat {};
    ASSERT_EQ(::stat((nom + ".pvd").c_str(), &etat), 0);
    if (k == 0) premier = etat.st_ino;
    EXPECT_EQ(etat.st_ino, premier) << "output " << k << " replaced the file";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin), std::filesystem::directory_iterator()), 1);
}

// Whatever stands in the file when an output comes is what the entry is
// added to: a collection rewritten by someone else between two outputs
// (here with an entry of the next file), one that does not end with its
// closing lines on their own lines, and one whose last line has no line end
// are read again and written whole, as a rewrite at every output does. Blank
// lines after the closing lines (an editor's) close nothing: the entry goes
// before the closing lines, never after them.
TEST(Collection, UnFichierChangeEntreDeuxSortiesEstRelu)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "r";
  const std::string entete = "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <Collection>\n";
  const std::string a = "    <DataSet timestep=\"1\" group=\"\" part=\"0\" file=\"a.vtu\"/>\n";
  const std::string b = "    <DataSet timestep=\"2\" group=\"\" part=\"0\" file=\"b.vtu\"/>\n";
  const std::string fin = "  </Collection>\n</VTKFile>\n";
  const struct {
    const char* cas;
    std::string ancien;
    std::string attendu;
  } cas[] = {
      {"rewritten with the next file's entry", entete + a + "    <DataSet timestep=\"9\" group=\"\" part=\"0\" file=\"b.vtu\"/>\n" + fin,
       entete + a + b + fin},
      {"closing lines on the last entry's line", entete + "    x  </Collection>\n</VTKFile>\n", entete + b + fin},
      {"no final line end", entete + a + "  </Collection>\n</VTKFile>", entete + a + b + fin},
      {"a blank line after the end", entete + a + fin + "\n", entete + a + b + fin},
      {"blank lines and blanks after the end", entete + a + fin + "  \n\t\n\n", entete + a + b + fin},
      {"nothing but blank lines", "\n\n\n", entete + b + fin},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    ASSERT_TRUE(vtu::ajouteACollection(nom, 1, "a.vtu"));
    std::ofstream(nom + ".pvd", std::ios::binary | std::ios::trunc) << c.ancien;
    ASSERT_TRUE(vtu::ajouteACollection(nom, 2, "b.vtu"));
    EXPECT_EQ(contenu(nom + ".pvd"), c.attendu);
    std::filesystem::remove(nom + ".pvd");
  }
}

// An entry that does not fit (the process's file-size limit stops the write
// inside it) leaves the collection as it was, byte for byte, and the next
// output that fits adds its entry to it.
TEST(Collection, UneEntreeQuiNeTientPasLaisseLaCollection)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "p";
  ASSERT_TRUE(vtu::ajouteACollection(nom, 1, "p_1.vtu"));
  const std::string avant = contenu(nom + ".pvd");
  struct rlimit ancienne {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  const auto signalAncien = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = ancienne;
  limite.rlim_cur = avant.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  errno = 0;
  const bool ajoute = vtu::ajouteACollection(nom, 2, "p_2.vtu");
  const int erreur = errno;
  setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, signalAncien);
  EXPECT_FALSE(ajoute);
  EXPECT_EQ(erreur, EFBIG);
  EXPECT_EQ(contenu(nom + ".pvd"), avant);
  ASSERT_TRUE(vtu::ajouteACollection(nom, 3, "p_3.vtu"));
  EXPECT_EQ(contenu(nom + ".pvd"), avant.substr(0, avant.size() - 27) +
                                       "    <DataSet timestep=\"3\" group=\"\" part=\"0\" file=\"p_3.vtu\"/>\n" +
                                       "  </Collection>\n</VTKFile>\n");
}

// A collection that has another name too (a hard link): the entry goes to
// this name's file, written whole, and the other name keeps what it held.
TEST(Collection, UnLienPhysiqueGardeSonContenu)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "h";
  ASSERT_TRUE(vtu::ajouteACollection(nom, 1, "h_1.vtu"));
  const std::string avant = contenu(nom + ".pvd");
  std::filesystem::create_hard_link(nom + ".pvd", dossier / "copie.pvd");
  ASSERT_TRUE(vtu::ajouteACollection(nom, 2, "h_2.vtu"));
  EXPECT_EQ(contenu(dossier / "copie.pvd"), avant);
  EXPECT_EQ(fichiersListes(nom), (std::vector<std::string>{"h_1.vtu", "h_2.vtu"}));
  // Its own file from then on: the next entries go in place again.
  ASSERT_TRUE(vtu::ajouteACollection(nom, 3, "h_3.vtu"));
  EXPECT_EQ(fichiersListes(nom), (std::vector<std::string>{"h_1.vtu", "h_2.vtu", "h_3.vtu"}));
  EXPECT_EQ(contenu(dossier / "copie.pvd"), avant);
}

// A run that finds its collection listing outputs of an earlier run says
// so once, at its first entry, with their count; a collection it starts, or
// one it already added to, says nothing.
TEST(Collection, UneSerieDUnCalculPrecedentEstSignalee)
{
  DossierTemporaire dossier;
  const std::string nom = dossier / "s";
  std::ofstream(nom + ".pvd")
      << "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <Collection>\n"
      << "    <DataSet timestep=\"1\" group=\"\" part=\"0\" file=\"s_1.vtu\"/>\n"
      << "    <DataSet timestep=\"2\" group=\"\" part=\"0\" file=\"s_2.vtu\"/>\n  </Collection>\n</VTKFile>\n";
  testing::internal::CaptureStdout();
  ASSERT_TRUE(vtu::ajouteACollection(nom, 0.5, "s_1.vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(nom, 1, "s_2.vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(dossier / "neuve", 1, "n_1.vtu"));
  ASSERT_TRUE(vtu::ajouteACollection(dossier / "neuve", 2, "n_2.vtu"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Attention : la collection " + nom + ".pvd liste deja 2 sortie(s) d'un calcul precedent : les sorties de "
            "ce calcul s'y ajoutent (effacez-la avant le calcul pour commencer une serie neuve)\n");
}

TEST(Collection, LEntreeNommeLeFichierSansSonDossier)
{
  const struct {
    std::string base;
    std::string fichier;
  } table[] = {
      {"out/res_00010", "res_00010"},  {"out\\res_00010", "res_00010"}, {"res_00010", "res_00010"},
      {"a\\b/res_1", "res_1"},         {"a/b\\res_1", "res_1"},          {"dossier/", ""},
  };
  for (const auto& c : table) EXPECT_EQ(vtu::nomSansDossier(c.base), c.fichier) << c.base;

  // A folder whose name holds a backslash.
  DossierTemporaire dossier;
  std::filesystem::create_directory(dossier / "sorties\\calcul");
  ecritSortieDatee(dossier / "sorties\\calcul/res_00010", dossier / "res", 1.0);
  EXPECT_NE(contenu(dossier / "res.pvd").find("file=\"res_00010.vtu\""), std::string::npos);
}

// An output whose file cannot be put in place (the run then ends with
// status 1) leaves a collection that lists only files that are there: the
// entry goes in after the file, never before.
TEST(Collection, UneSortieRefuseeNEstPasListee)
{
  const struct {
    const char* cas;
    bool temporaire;  // a folder stands where its temporary goes, or where the output goes
  } table[] = {
      {"temporary refused", true},
      {"target is a folder", false},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.cas);
    DossierTemporaire dossier;
    const std::string nom = dossier / "res";
    ecritSortieDatee(dossier / "res_00001", nom, 0.5);
    const std::string cible = dossier / "res_00002.vtu";
    std::filesystem::create_directory(c.temporaire ? temporaireAtomique(cible) : cible);
    testing::internal::CaptureStdout();
    {
      SortieVtu sortie;
      sortie.ouvrir(dossier / "res_00002");
      sortie.ecrireEntete();
      sortie.ecrireCollection(nom, 1.0);
      sortie.ecrireDonnees();
      sortie.fermer();
      EXPECT_FALSE(sortie.fichierEcrit());
      EXPECT_EQ(sortie.donneFichierEchoue(), dossier / "res_00002.vtu");
    }
    const std::string messages = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messages.find(".pvd"), std::string::npos) << messages;
    EXPECT_EQ(fichiersListes(nom), std::vector<std::string>{"res_00001.vtu"});
    for (const std::string& f : fichiersListes(nom))
      EXPECT_TRUE(std::filesystem::is_regular_file(dossier / f)) << f;
    // The next output that can be written is listed after the first.
    ecritSortieDatee(dossier / "res_00003", nom, 1.5);
    EXPECT_EQ(fichiersListes(nom), (std::vector<std::string>{"res_00001.vtu", "res_00003.vtu"}));
  }
}

TEST(FichierImpossible, LAncienFichierResteEtLeCalculContinue)
{
  // The temporaries cannot be created: a folder holds their names (those
  // of this process's writes). The
  // file that could not be written is the one the writer reports; the
  // collection is not touched when the output itself is not in place.
  const struct {
    const char* cas;
    std::vector<std::string> bloques;
    std::string echoue;
    bool vtuEcrit;
  } table[] = {
      {"output refused", {".vtu", ".pvd"}, ".vtu", false},
      {"collection refused", {".pvd"}, ".pvd", true},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.cas);
    DossierTemporaire dossier;
    const std::string base = dossier / "res";
    std::ofstream(base + ".vtu") << "ancien";
    std::ofstream(base + ".pvd") << "ancien";
    for (const std::string& b : c.bloques) std::filesystem::create_directory(temporaireAtomique(base + b));
    SortieVtu sortie;
    testing::internal::CaptureStdout();
    sortie.ouvrir(base);
    sortie.ecrireEntete();
    sortie.ecrireCollection(base, 1.0);
    sortie.ecrireDonnees();
    EXPECT_EQ(sortie.fermer(), 0);
    const std::string messages = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messages, "Attention : impossible d'ecrire le fichier " + base + c.echoue + "\n");
    EXPECT_FALSE(sortie.fichierEcrit());
    EXPECT_EQ(sortie.donneFichierEchoue(), base + c.echoue);
    EXPECT_EQ(contenu(base + ".vtu") == "ancien", !c.vtuEcrit);
    EXPECT_EQ(contenu(base + ".pvd"), "ancien");
  }
}

TEST(Format, PrecisionEtNotation)
{
  // Full precision by default (the file is read back); the output model's
  // precision and notation word win when given, after the opening.
  struct Cas {
    int precision;
    const char* format;
    const char* attendu;
  };
  const Cas table[] = {
      {0, "", "0.33333333333333331"},
      {10, "scientific", "3.3333333333e-01"},
      {0, "fixed", "0.33333333333333331"},
      {3, "fixed", "0.333"},
      {4, "Fixed", "0.3333"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(std::to_string(c.precision) + " " + c.format);
    DossierTemporaire dossier;
    SortieVtu sortie;
    sortie.ouvrir(dossier / "f");
    if (c.precision != 0) sortie.setPrecision(c.precision);
    if (*c.format) sortie.setFormat(c.format);
    ChampDefaut champ(1, 1, 1, 0, "Tiers", 1, "P0C_Scalaire_Par");
    *champ.getAdresseValeur(0) = 1.0 / 3.0;
    sortie.ecrireTableauP0CScalaire(&champ);
    sortie.fermer();
    const std::vector<std::string> l = lignes(contenu(dossier / "f.vtu"));
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1], c.attendu);
  }
}

TEST(LecteurVtu, LeMaillageEcritEstRelu)
{
  // Meshes of every cell kind, a point cloud, and a mesh with as many
  // elements as nodes (its cells are still its elements).
  struct Cas {
    const char* nom;
    int noeuds, dimension, sommets;
    std::vector<double> x;   // nodes 1.., dimension values each
    std::vector<int> lignes; // node numbers from 1
    int type;                // VTK cell type
    int dimensionLue;        // the points of a cloud keep their three values
  };
  const Cas table[] = {
      {"segments", 3, 1, 2, {0.0, 0.5, 1.0 / 3.0}, {1, 2, 2, 3}, 3, 1},
      {"triangles autant que de noeuds", 4, 2, 3, {0, 0, 1, 0, 1, 1, 0.1, 0.9},
       {1, 2, 3, 1, 3, 4, 2, 3, 4, 1, 2, 4}, 5, 2},
      {"tetraedre", 4, 3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1.0 / 7.0}, {1, 2, 3, 4}, 10, 3},
      {"nuage de points", 3, 2, 3, {0, 0, 2, 0, 0, 1e-300}, {}, 1, 3},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.nom);
    const int elements = static_cast<int>(c.lignes.size()) / c.sommets;
    std::vector<int> connectivite(c.sommets, 0);
    connectivite.insert(connectivite.end(), c.lignes.begin(), c.lignes.end());
    Maillage m(c.noeuds, c.dimension, elements, c.sommets, 0, connectivite.data(), c.x.data());
    DossierTemporaire dossier;
    const std::string base = dossier / "m";
    SortieVtu sortie;
    sortie.ouvrir(base);
    sortie.ecrireEntete();
    sortie.ecrireMaillage(&m);
    sortie.ecrireDonnees();
    sortie.fermer();
    const int cellules = elements > 0 ? elements : c.noeuds;
    verifieAvecVtk(base + ".vtu", {"--points", std::to_string(c.noeuds), "--cellules", std::to_string(cellules),
                                   "--types", std::to_string(c.type)});

    EntreeVtu entree;
    entree.setNomFichier(base);
    entree.Parse(1);
    ASSERT_EQ(entree.donneErreur(), "");
    EXPECT_EQ(entree.donneNbNoeuds(), c.noeuds);
    EXPECT_EQ(entree.donneNbElements(), elements);
    EXPECT_EQ(entree.donneDimension(), c.dimensionLue);
    EXPECT_EQ(entree.donneNbComposantesPoints(), 3);
    if (elements > 0) {
      EXPECT_EQ(entree.donneNbSommets(), c.sommets);
    }
    Maillage lu(entree.donneNbNoeuds(), entree.donneDimension(), entree.donneNbElements(), entree.donneNbSommets());
    EXPECT_EQ(entree.Lire(&lu), 1);
    ASSERT_EQ(entree.donneErreur(), "");
    for (int k = 1; k <= c.noeuds; ++k)
      for (int j = 0; j < c.dimensionLue; ++j)
        EXPECT_EQ(lu.donneX(k)[j], j < c.dimension ? c.x[(k - 1) * c.dimension + j] : 0.0) << k << " " << j;
    for (int e = 0; e < elements; ++e)
      for (int j = 0; j < c.sommets; ++j) EXPECT_EQ(lu.donneT(e)[j], c.lignes[e * c.sommets + j]) << e;
  }
}

}  // namespace

// A file is complete when its last word is the closing tag, whatever blanks
// follow it (an editor or a script adds them, beyond any fixed window), and
// only then; the stream is left at its start for the scan.
TEST(LectureVtu, FinitParVTKFileQuelsQueSoientLesBlancsApres)
{
  const std::string debut = "<VTKFile type=\"UnstructuredGrid\">\n<UnstructuredGrid>\n</UnstructuredGrid>\n";
  struct Cas { std::string nom, texte; bool complet; };
  const Cas cas[] = {
      {"sans blanc", debut + "</VTKFile>", true},
      {"une fin de ligne", debut + "</VTKFile>\n", true},
      {"247 blancs", debut + "</VTKFile>\n" + std::string(246, ' ') + "\n", true},
      {"blancs sur plusieurs blocs", debut + "</VTKFile>" + std::string(10000, ' ') + "\r\n\t\n", true},
      {"balise coupee", debut + "</VTKFil", false},
      {"texte apres la balise", debut + "</VTKFile>\n" + std::string(5000, ' ') + "x\n", false},
      {"blancs seuls", std::string(300, ' '), false},
      {"vide", "", false},
  };
  for (const Cas& c : cas) {
    std::istringstream flux(c.texte);
    EXPECT_EQ(vtu::finitParVTKFile(flux), c.complet) << c.nom;
    EXPECT_EQ(flux.tellg(), std::streampos(0)) << c.nom;
  }
}
