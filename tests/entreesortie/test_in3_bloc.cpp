// The block file: its byte layout (checked byte for byte on files written
// here), the header items, the index built by the scan and its lookups, the
// encoders and decoders, and files cut short or corrupt.
#include "commun/DossierTemporaire.h"
#include "entreesortie/in3/ZelResultFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using Octets = std::vector<unsigned char>;

Octets litFichier(const std::string& chemin)
{
  std::ifstream flux(chemin, std::ios::binary);
  return Octets(std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>());
}

void ecritFichier(const std::string& chemin, const Octets& octets)
{
  std::ofstream flux(chemin, std::ios::binary);
  flux.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

// The big-endian count of a record.
Octets compte(std::int32_t n)
{
  const auto u = static_cast<std::uint32_t>(n);
  return {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u)};
}

Octets enregistrement(const Octets& contenu)
{
  Octets r = compte(static_cast<std::int32_t>(contenu.size()));
  r.insert(r.end(), contenu.begin(), contenu.end());
  const Octets fin = compte(static_cast<std::int32_t>(contenu.size()));
  r.insert(r.end(), fin.begin(), fin.end());
  return r;
}

Octets texte(const std::string& t, std::size_t taille = 0)
{
  Octets o(t.begin(), t.end());
  if (taille > o.size()) o.resize(taille, ' ');
  return o;
}

// A whole block: name and header padded to 256 (an empty header stays empty).
Octets bloc(const std::string& nom, const std::string& entete, const Octets& donnees)
{
  Octets b = enregistrement(texte(nom, 256));
  const Octets e = enregistrement(entete.empty() ? Octets() : texte(entete, 256));
  const Octets d = enregistrement(donnees);
  b.insert(b.end(), e.begin(), e.end());
  b.insert(b.end(), d.begin(), d.end());
  return b;
}

Octets concatene(std::initializer_list<Octets> parties)
{
  Octets tout;
  for (const Octets& p : parties) tout.insert(tout.end(), p.begin(), p.end());
  return tout;
}

// The file as written, with a writer given by the caller.
template <class F>
Octets ecrit(const std::string& chemin, int mode, F remplit)
{
  {
    ZelResultFile fichier(chemin, mode);
    EXPECT_TRUE(fichier.isOpen());
    remplit(fichier);
    EXPECT_TRUE(fichier.close());
  }
  return litFichier(chemin);
}

const Octets finFichier = bloc(".FINFICHIER", "", {});

TEST(FichierBlocs, OctetsDesEnregistrements)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  // The smallest block: 4 + 256 + 4, then two empty records.
  Octets o = ecrit(chemin, 0, [](ZelResultFile& f) { EXPECT_TRUE(ZelResultBlock(f, ".X").write()); });
  EXPECT_EQ(o.size(), 280u);
  EXPECT_EQ(o, bloc(".X", "", {}));
  EXPECT_EQ(Octets(o.begin(), o.begin() + 4), Octets({0, 0, 1, 0}));

  // Items in ascending key order, a bare key, the first value of a key kept.
  o = ecrit(chemin, 0, [](ZelResultFile& f) {
    ZelResultBlock b(f, ".H");
    b.setItem("B", 2);
    b.setItem("A", 1);
    b.setItem("C", std::string());
    b.setItem("A", 7);
    b.addHeaderText("  K  =  une valeur  , ,D=");
    EXPECT_EQ(b.headerText(), "A=1,B=2,C,D,K=une valeur");
    EXPECT_TRUE(b.write());
  });
  EXPECT_EQ(o, bloc(".H", "A=1,B=2,C,D,K=une valeur", {}));

  // Header and name longer than 256: cut; an explicit header: as it is.
  const std::string long300(300, 'v');
  o = ecrit(chemin, 0, [&](ZelResultFile& f) {
    ZelResultBlock b(f, "." + long300);
    b.setItem("L", long300);
    EXPECT_TRUE(b.write());
    ZelResultBlock s(f, ".SYMETRIES");
    const std::string entete = ".SYMETRIES";
    EXPECT_TRUE(s.write(nullptr, &entete));
  });
  EXPECT_EQ(o, concatene({enregistrement(texte(("." + long300).substr(0, 256))),
                          enregistrement(texte(("L=" + long300).substr(0, 256))), enregistrement({}),
                          enregistrement(texte(".SYMETRIES", 256)), enregistrement(texte(".SYMETRIES")),
                          enregistrement({})}));

  // Prefixed tuples, big-endian: reals, integers, bytes; no prefix when 0.
  o = ecrit(chemin, 0, [](ZelResultFile& f) {
    const double r[] = {1.5, -2.0, 3.0, 4.0};
    const std::int32_t e[] = {1, 2, 3, -1, 256, 7};
    const unsigned char c[] = {'a', 'b'};
    EXPECT_TRUE(ZelResultBlock(f, ".R").writeDoubles(2, 2, r, 1.0));
    EXPECT_TRUE(ZelResultBlock(f, ".E").writeInts(2, 3, e, 1));
    EXPECT_TRUE(ZelResultBlock(f, ".C").writeBytes(2, 1, c, '#'));
    EXPECT_TRUE(ZelResultBlock(f, ".S").writeDoubles(1, 1, r, 0.0));
  });
  const Octets un = {0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
  const Octets reels = concatene({un, {0x3f, 0xf8, 0, 0, 0, 0, 0, 0}, {0xc0, 0, 0, 0, 0, 0, 0, 0}, un,
                                  {0x40, 0x08, 0, 0, 0, 0, 0, 0}, {0x40, 0x10, 0, 0, 0, 0, 0, 0}});
  const Octets entiers = concatene({compte(1), compte(1), compte(2), compte(3), compte(1), compte(-1), compte(256),
                                    compte(7)});
  EXPECT_EQ(o, concatene({bloc(".R", "", reels), bloc(".E", "", entiers), bloc(".C", "", texte("#a#b")),
                          bloc(".S", "", {0x3f, 0xf8, 0, 0, 0, 0, 0, 0})}));

  // A name that does not begin with "." writes nothing.
  o = ecrit(chemin, 0, [](ZelResultFile& f) {
    EXPECT_FALSE(ZelResultBlock(f, "X").write());
    EXPECT_FALSE(ZelResultBlock(f, "").write());
  });
  EXPECT_TRUE(o.empty());
}

TEST(FichierBlocs, BlocDeFin)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  struct Cas {
    int mode;
    bool finEcrite;
    Octets attendu;
  };
  const Cas table[] = {
      {ZelResultFile::ecritureAvecFin, false, concatene({bloc(".A", "", {}), finFichier})},
      {ZelResultFile::ecritureAvecFin, true, concatene({bloc(".A", "", {}), finFichier})},
      {5, false, bloc(".A", "", {})},
  };
  for (const Cas& c : table) {
    const Octets o = ecrit(chemin, c.mode, [&](ZelResultFile& f) {
      ZelResultBlock(f, ".A").write();
      if (c.finEcrite) ZelResultBlock(f, ".FINFICHIER").write();
    });
    EXPECT_EQ(o, c.attendu) << "mode " << c.mode << (c.finEcrite ? ", fin ecrite" : "");
  }
  EXPECT_EQ(finFichier.size(), 280u);
}

TEST(FichierBlocs, ValeursDesItems)
{
  // "%22.15e" without its leading spaces.
  DossierTemporaire dossier;
  ZelResultFile f(dossier / "f.blc", 0);
  ZelResultBlock b(f, ".R");
  b.setItem("UN", 1.0);
  b.setItem("TIERS", 1.0 / 3.0);
  b.setItem("N", -12);
  EXPECT_EQ(b.findItem("UN")->value, "1.000000000000000e+00");
  EXPECT_EQ(b.findItem("TIERS")->value, "3.333333333333333e-01");
  EXPECT_EQ(b.findItem("N")->value, "-12");
  EXPECT_EQ(b.findItem("X"), nullptr);

  const double grand = std::numeric_limits<double>::max();
  struct Cas {
    const char* valeur;
    int entier;
    double reel;
  };
  const Cas table[] = {
      {"2.5", 2, 2.5},      {"2.5 ", 2, 2.5},       {"2.5x", 2, grand}, {"  12", 12, 12.0},
      {"12abc", 12, grand}, {"", 0, 0.0},           {"abc", 0, grand},  {"-7", -7, -7.0},
      {"1e3", 1, 1000.0},   {"99999999999", 2147483647, 99999999999.0},
  };
  for (const Cas& c : table) {
    const ZelHeaderItem item("K", c.valeur);
    EXPECT_EQ(item.asInt(), c.entier) << "\"" << c.valeur << "\"";
    EXPECT_EQ(item.asDouble(), c.reel) << "\"" << c.valeur << "\"";
  }
}

// .A(I=1) .B .A(I=2) .A .A(I=2), each with its index in one real.
Octets fichierDeRecherche()
{
  auto reel = [](unsigned char premier) { return Octets{premier, 0, 0, 0, 0, 0, 0, 0}; };
  return concatene({bloc(".A", "I=1", reel(0x3f)), bloc(".B", "", {}), bloc(".A", "I=2", reel(0x40)),
                    bloc(".A", "", {}), bloc(".A", "I=2,J", reel(0x41)), finFichier});
}

TEST(FichierBlocs, IndexEtRecherches)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  ecritFichier(chemin, fichierDeRecherche());
  ZelResultFile f(chemin, ZelResultFile::lecture);
  ASSERT_TRUE(f.isOpen());
  EXPECT_EQ(f.countBlocks(".A"), 4);
  EXPECT_EQ(f.countBlocks(".a"), 0);
  ZelResultBlock* a[4];
  for (int i = 0; i < 4; ++i) ASSERT_NE(a[i] = f.findBlock(".A", i), nullptr) << i;
  EXPECT_LT(a[0]->debutDonnees, a[1]->debutDonnees);
  EXPECT_LT(a[2]->debutDonnees, a[3]->debutDonnees);
  EXPECT_EQ(f.findBlock(".A", 4), nullptr);
  EXPECT_EQ(f.findBlock(".A", -1), nullptr);
  EXPECT_EQ(f.findLatestBlock(".A"), a[3]);
  EXPECT_EQ(f.findLatestBlock(".Z"), nullptr);
  EXPECT_EQ(f.findBlockWithItem(".A", "I", "2", 1), a[3]);
  EXPECT_EQ(f.findBlockWithItem(".A", "I", "2", 0), a[1]);
  EXPECT_EQ(f.findBlockWithItem(".A", "I", "3", 0), nullptr);
  EXPECT_EQ(f.findItem(".A", "I", 0)->value, "1");
  EXPECT_EQ(f.findItem(".A", "J", 0), a[3]->findItem("J"));
  EXPECT_EQ(f.findItem(".B", "I", 1), nullptr);
  EXPECT_EQ(a[3]->headerText(), "I=2,J");

  // Ascending names, one name's blocks in file order.
  std::vector<std::string> noms;
  for (ZelResultBlock* b = f.firstBlock(); b; b = f.nextBlock()) noms.push_back(b->name);
  EXPECT_EQ(noms, (std::vector<std::string>{".A", ".A", ".A", ".A", ".B", ".FINFICHIER"}));

  // Data read back in place; the file position does not move.
  std::vector<double> v;
  EXPECT_TRUE(a[1]->readDoubles(v, 0));
  EXPECT_EQ(v, std::vector<double>{2.0});
  EXPECT_TRUE(a[2]->readDoubles(v, 0));
  EXPECT_TRUE(v.empty());
  Octets entete;
  EXPECT_TRUE(a[3]->readHeader(entete));
  EXPECT_EQ(entete, texte("I=2,J", 256));
  EXPECT_EQ(a[3]->headerSize(), 256);
  EXPECT_EQ(f.findBlock(".B", 0)->headerSize(), 0);

  f.close();
  EXPECT_EQ(f.countBlocks(".A"), 0);
  // Opening again scans again.
  EXPECT_TRUE(f.open(ZelResultFile::lecture));
  EXPECT_EQ(f.countBlocks(".A"), 4);
}

TEST(FichierBlocs, Decodage)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  std::vector<double> douze(12);
  for (int i = 0; i < 12; ++i) douze[i] = i;
  const std::int32_t entiers[] = {1, 10, 11, 1, 20, 21, 1, 30};
  const Octets o = ecrit(chemin, 0, [&](ZelResultFile& f) {
    ZelResultBlock(f, ".R").writeDoubles(12, 1, douze.data());
    ZelResultBlock(f, ".E").writeInts(8, 1, entiers);
    const unsigned char douzeOctets[12] = {};
    ZelResultBlock(f, ".O").writeBytes(12, 1, douzeOctets);
  });
  ZelResultFile f(chemin, ZelResultFile::lectureBis);
  ASSERT_TRUE(f.isOpen());
  const ZelResultBlock* r = f.findBlock(".R", 0);
  const ZelResultBlock* e = f.findBlock(".E", 0);
  const ZelResultBlock* octets = f.findBlock(".O", 0);

  // Skip 4 drops positions 0, 4 and 8.
  std::vector<double> v;
  EXPECT_EQ(r->nombreValeurs(8, 4), 9);
  ASSERT_TRUE(r->readDoubles(v, 4));
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
  ASSERT_TRUE(r->readDoubles(v, 0));
  EXPECT_EQ(v, douze);
  // Into a caller's array: its capacity bounds the values.
  double cible[12] = {};
  EXPECT_FALSE(r->readDoubles(cible, 8, 4));
  EXPECT_TRUE(r->readDoubles(cible, 9, 4));
  EXPECT_EQ(cible[8], 11.0);
  // An integer count that does not end on a whole tuple: what is left after
  // the dropped positions.
  std::vector<std::int32_t> n;
  ASSERT_TRUE(e->readInts(n, 3));
  EXPECT_EQ(n, (std::vector<std::int32_t>{10, 11, 20, 21, 30}));
  // 12 bytes are not whole reals.
  EXPECT_EQ(octets->nombreValeurs(8, 0), -1);
  EXPECT_FALSE(octets->readDoubles(v, 0));
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(octets->readInts(n, 0));
  EXPECT_EQ(n.size(), 3u);
  f.close();
  // A closed file has no data.
  ZelResultFile ferme;
  ZelResultBlock orphelin(ferme, ".R");
  EXPECT_FALSE(orphelin.readDoubles(v, 0));
  EXPECT_EQ(o.size(), 3 * 280u + 96 + 32 + 12);
}

// A file cut inside its last records opens with the blocks before the cut; a
// framing error inside the file fails the opening; no count sizes anything
// beyond the file.
TEST(FichierBlocs, FichiersTronquesOuCorrompus)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  const Octets valeurs = {0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0};
  const Octets complet = concatene({bloc(".A", "N=1", valeurs), bloc(".B", "N=2", valeurs)});
  const std::size_t debutB = 280 + 256 + 16;
  auto avecCompte = [&](std::size_t position, std::int32_t n) {
    Octets o = complet;
    const Octets c = compte(n);
    std::copy(c.begin(), c.end(), o.begin() + static_cast<std::ptrdiff_t>(position));
    return o;
  };
  const std::size_t donneesB = debutB + 264 + 264;  // leading data count of .B
  struct Cas {
    const char* quoi;
    Octets contenu;
    bool ouvre;
    int blocs;      // blocks indexed
    bool bLisible;  // .B's data decodes
  };
  const Cas table[] = {
      {"complet", complet, true, 2, true},
      {"coupe dans les donnees de .B", Octets(complet.begin(), complet.end() - 9), true, 2, false},
      {"coupe avant le compte final de .B", Octets(complet.begin(), complet.end() - 4), true, 2, true},
      {"coupe dans le nom de .B", Octets(complet.begin(), complet.begin() + debutB + 100), true, 1, false},
      {"coupe dans le compte de tete de .B", Octets(complet.begin(), complet.begin() + debutB + 2), true, 1, false},
      // The block stays indexed by its name, without header or data.
      {"coupe dans l'entete de .B", Octets(complet.begin(), complet.begin() + debutB + 300), true, 2, false},
      {"fichier vide", Octets(), true, 0, false},
      {"compte final different, dernier enregistrement", avecCompte(complet.size() - 4, 17), false, 0, false},
      {"compte final different, au milieu", avecCompte(debutB - 4, 17), false, 0, false},
      {"compte de donnees negatif", avecCompte(donneesB, -8), false, 0, false},
      {"compte de nom negatif", avecCompte(debutB, -1), false, 0, false},
      {"compte de donnees plus grand que le fichier", avecCompte(donneesB, 0x7fffffff), true, 2, false},
      {"compte d'entete plus grand que le fichier", avecCompte(debutB + 264, 0x7ffffff0), true, 2, false},
  };
  for (const Cas& c : table) {
    ecritFichier(chemin, c.contenu);
    ZelResultFile f(chemin, ZelResultFile::lecture);
    EXPECT_EQ(f.isOpen(), c.ouvre) << c.quoi;
    if (!c.ouvre) continue;
    EXPECT_EQ(f.countBlocks(".A") + f.countBlocks(".B"), c.blocs) << c.quoi;
    std::vector<double> v;
    if (c.blocs >= 1) {
      EXPECT_TRUE(f.findBlock(".A", 0)->readDoubles(v, 0)) << c.quoi;
      EXPECT_EQ(v, (std::vector<double>{1.0, 2.0})) << c.quoi;
    }
    const ZelResultBlock* b = f.findBlock(".B", 0);
    EXPECT_EQ(b && b->readDoubles(v, 0), c.bLisible) << c.quoi;
  }
  // A file that does not exist.
  ZelResultFile absent(dossier / "absent.blc", ZelResultFile::lecture);
  EXPECT_FALSE(absent.isOpen());
  EXPECT_EQ(absent.findLatestBlock(".A"), nullptr);
}

// Writing replaces the file only at close: what was there stays until then.
TEST(FichierBlocs, EcritureRemplaceAuBout)
{
  DossierTemporaire dossier;
  const std::string chemin = dossier / "f.blc";
  const Octets ancien = bloc(".OLD", "", {});
  ecritFichier(chemin, ancien);
  {
    ZelResultFile f(chemin, ZelResultFile::ecritureAvecFin);
    ZelResultBlock(f, ".NEW").write();
    EXPECT_EQ(litFichier(chemin), ancien);
    // Writing to a file open for reading, or closed, fails.
    ZelResultFile lecture(chemin, ZelResultFile::lecture);
    EXPECT_FALSE(ZelResultBlock(lecture, ".X").write());
  }
  EXPECT_EQ(litFichier(chemin), concatene({bloc(".NEW", "", {}), finFichier}));
  ZelResultFile ferme;
  EXPECT_FALSE(ZelResultBlock(ferme, ".X").write());
}

} // namespace
