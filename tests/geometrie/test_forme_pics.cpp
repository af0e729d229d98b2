// The picture shape on images made here: BMP padding, 32-bit pixels and
// row order, binary and text PPM with comment lines, the voxel image's
// header, histogram and phases, the debug files, the palette, the inside
// test and the refusals of unreadable images.
#include "commun/BlocsEssai.h"
#include "commun/CroissanceMemoire.h"
#include "commun/EnregistrementEssai.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/formes/FormeNewPics.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rvb {
  int r, g, b;
};

// The colour of pixel (i, j) of the made images, j counted in file order.
Rvb couleurDe(int i, int j) { return {10 * i + j, 100 + i, 200 + j}; }

void ajoute(std::string& s, std::uint32_t v, int n)
{
  for (int k = 0; k < n; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

// A BMP of w x h pixels of `bits` bits, rows padded to four bytes; `coupe`
// bytes are dropped from its end.
std::string bmp(int w, int h, int bits, std::size_t coupe = 0)
{
  const int b = bits / 8;
  const int remplissage = (4 - (b * w) % 4) % 4;
  std::string s = "BM";
  ajoute(s, 0, 4);
  ajoute(s, 0, 4);
  ajoute(s, 54, 4);
  ajoute(s, 40, 4);
  ajoute(s, static_cast<std::uint32_t>(w), 4);
  ajoute(s, static_cast<std::uint32_t>(h), 4);
  ajoute(s, 1, 2);
  ajoute(s, static_cast<std::uint32_t>(bits), 2);
  s.resize(54, '\0');
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const Rvb c = couleurDe(i, j);
      s.push_back(static_cast<char>(c.b));
      s.push_back(static_cast<char>(c.g));
      s.push_back(static_cast<char>(c.r));
      if (b == 4) s.push_back(static_cast<char>(0x77));
    }
    s.append(remplissage, static_cast<char>(0x55));
  }
  s.resize(s.size() - coupe);
  return s;
}

class ImagesPics : public testing::Test, public BlocsEssai
{
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ancien = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
  }
  void TearDown() override { std::filesystem::current_path(ancien); }

  std::string ecrit(const std::string& nom, const std::string& contenu)
  {
    const std::string chemin = (dossier.chemin / nom).string();
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin;
  }
  // The shape of the file with lengths `longueurs`, and what it printed.
  std::unique_ptr<FormeNewPics> forme(const std::string& chemin, const std::string& longueurs, std::string* sortie = nullptr)
  {
    auto b = bloc("{ Type= Pics } { Data= { Fichier= " + chemin + " } { Dimension= " + longueurs + " } }");
    testing::internal::CaptureStdout();
    FormeNewDefaut* f = FormeNewDefaut::creeForme(b.get());
    const std::string texte = testing::internal::GetCapturedStdout();
    if (sortie) *sortie = texte;
    return std::unique_ptr<FormeNewPics>(dynamic_cast<FormeNewPics*>(f));
  }
  // The same without capturing its output (refusals: the message must reach
  // the error stream).
  void construit(const std::string& chemin, const std::string& longueurs)
  {
    auto b = bloc("{ Type= Pics } { Data= { Fichier= " + chemin + " } { Dimension= " + longueurs + " } }");
    delete FormeNewDefaut::creeForme(b.get());
  }
  static std::string lit(const std::string& nom)
  {
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::filesystem::path ancien;
};

TEST_F(ImagesPics, bmpPaddingDepthAndRows)
{
  struct Cas {
    int w, h, bits, remplissage;
  };
  const Cas cas[] = {{3, 2, 24, 3}, {5, 2, 24, 1}, {4, 3, 24, 0}, {3, 2, 32, 0}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.bits << " bits");
    std::string sortie;
    // Lengths W - 1 and H - 1: the pixel column of x is floor(x).
    auto f = forme(ecrit("image.bmp", bmp(c.w, c.h, c.bits)),
                   std::to_string(c.w - 1) + " " + std::to_string(c.h - 1), &sortie);
    ASSERT_TRUE(f);
    EXPECT_NE(sortie.find("extension du fichier : .bmp\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("FNBmp::Padding = " + std::to_string(c.remplissage) + "\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("Data-length = " + std::to_string(c.bits) + "\n"), std::string::npos);
    EXPECT_EQ(f->dimension(), 2);
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) {
        const double x[2] = {i + 0.25, j + 0.25};
        const std::unique_ptr<double[]> rvb(f->couleur(x));
        const Rvb attendu = couleurDe(i, j);
        // Row 0 of the file is the bottom of the picture: y = 0 reads it.
        EXPECT_DOUBLE_EQ(rvb[0], attendu.r / 255.0) << i << "," << j;
        EXPECT_DOUBLE_EQ(rvb[1], attendu.g / 255.0) << i << "," << j;
        EXPECT_DOUBLE_EQ(rvb[2], attendu.b / 255.0) << i << "," << j;
        const int gris = static_cast<int>(0.299 * attendu.r + 0.587 * attendu.g + 0.114 * attendu.b);
        EXPECT_DOUBLE_EQ(f->distanceSignee(x), gris / 255.0);
      }
  }
  // The debug picture of the last one: one line "r g b" a pixel, a blank
  // line after each row.
  std::ostringstream attendu;
  attendu << "P2\n3\t2\t\n255\n";
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) attendu << couleurDe(i, j).r << " " << couleurDe(i, j).g << " " << couleurDe(i, j).b << "\n";
    attendu << "\n";
  }
  EXPECT_EQ(lit("Image.txt"), attendu.str());
  for (const auto& f : std::filesystem::directory_iterator("."))
    EXPECT_EQ(f.path().filename().string().find(".tmp~"), std::string::npos) << f.path();
}

TEST_F(ImagesPics, ppmBinaryAndTextWithComments)
{
  // 2 x 2: top row white, black; bottom row red, blue.
  const Rvb pixels[4] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  std::string binaire, texte;
  for (const Rvb& p : pixels) {
    binaire += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    texte += std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + "\n";
  }
  struct Cas {
    const char* quoi;
    std::string contenu;
  };
  const Cas cas[] = {
      {"binary, one comment", "P6\n# fait main\n2 2\n255\n" + binaire},
      {"binary, no comment, a trailing byte", "P6\n2 2\n255\n" + binaire + "\n"},
      {"binary, two comments", "P6\n# un\n# deux\n2 2\n255\n" + binaire},
      {"text", "P3\n# texte\n2 2\n255\n" + texte},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::string sortie;
    auto f = forme(ecrit("image.ppm", c.contenu), "1 1", &sortie);
    ASSERT_TRUE(f);
    EXPECT_NE(sortie.find("FNPpm::Longueur= 2\nFNPpm::Hauteur= 2\n"), std::string::npos) << sortie;
    EXPECT_EQ(f->seuil, 127);
    // y = 0 reads the top row (the first of the file); with W - 1 = 1 the
    // column of x is floor(x).
    const double blanc[2] = {0.2, 0.2}, noir[2] = {1.0, 0.2}, rouge[2] = {0.2, 1.0}, bleu[2] = {1.0, 1.0};
    EXPECT_DOUBLE_EQ(f->distanceSignee(blanc), 255 / 255.0);
    EXPECT_DOUBLE_EQ(f->distanceSignee(noir), 0.0);
    EXPECT_DOUBLE_EQ(f->distanceSignee(rouge), static_cast<int>(0.299 * 255) / 255.0);
    EXPECT_DOUBLE_EQ(f->distanceSignee(bleu), static_cast<int>(0.114 * 255) / 255.0);
    EXPECT_EQ(lit("Image.txt"), "P2\n2\t2\t\n255\n255 0 \n76 29 \n");
  }
}

TEST_F(ImagesPics, paletteAndInsideTest)
{
  // One row, four pixels: white, blue, (200, 30, 30), black (file order).
  std::string s = "P6\n#\n4 1\n255\n";
  for (int v : {255, 255, 255, 0, 0, 255, 200, 30, 30, 0, 0, 0}) s.push_back(static_cast<char>(v));
  auto f = forme(ecrit("palette.ppm", s), "4 1");
  ASSERT_TRUE(f);
  struct Cas {
    double x;
    std::vector<double> attendu;
    bool diagnostic;
    bool dedans;
  };
  // Lx = 4 and W - 1 = 3: column floor(0.75 x) for the colours, floor(x)
  // for the inside test.
  const Cas cas[] = {{0.5, {1, 0, 0, 0, 0}, false, false},
                     {1.5, {0, 0, 0, 1, 0}, false, true},
                     {2.9, {0, 0, 1, 0, 0}, true, true},
                     {3.99, {0, 0, 1, 0, 0}, true, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.x);
    const double p[2] = {c.x, 0.0};
    testing::internal::CaptureStdout();
    const std::unique_ptr<double[]> v(f->DistanceE(p));
    const std::string texte = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<double>(v.get(), v.get() + 5), c.attendu);
    EXPECT_EQ(texte.find("FNPics::DistanceE color pal : 255 0 0\n") != std::string::npos, c.diagnostic) << texte;
    testing::internal::CaptureStdout();
    EXPECT_EQ(f->estDedans(p, 0.0), c.dedans);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.dedans ? "1\n" : "0\n");
  }
  // Outside: the message, distance 0, colours of pixel 0, not inside.
  const double dehors[2] = {-1.0, 0.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(f->distanceSignee(dehors), 0.0);
  const std::unique_ptr<double[]> rvb(f->couleur(dehors));
  EXPECT_FALSE(f->estDedans(dehors, 0.0));
  const std::string texte = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rvb[0], 1.0);
  EXPECT_EQ(texte, "FNPix::Access sort de l'image\nFNPix::Access sort de l'image\n0\n");
}

TEST_F(ImagesPics, rawVoxelsHistogramAndPhases)
{
  // 4 x 2 x 2 voxels, half 0 and half 255.
  std::string voxels(16, '\0');
  for (int k = 8; k < 16; ++k) voxels[k] = static_cast<char>(255);
  const std::string chemin = ecrit("grain.raw", voxels);
  ecrit("grain.rpl", "key value\nwidth 4\nheight 2\ndepth 2\ndata-length 1\n");
  std::string sortie;
  auto f = forme(chemin, "4 2 2", &sortie);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->dimension(), 3);
  EXPECT_EQ(f->nbPhases, 2);
  EXPECT_NE(sortie.find("FNRaw:: NbPhase = 2\n"), std::string::npos) << sortie;
  // Voxel (x, y, z) with x fastest: plane z = 1 is bright.
  const double bas[3] = {0.5, 0.5, 0.2}, haut[3] = {0.5, 0.5, 2.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(f->distanceSignee(bas), 0.0);
  EXPECT_EQ(f->distanceSignee(haut), 1.0);
  EXPECT_EQ(f->couleur(bas), nullptr);
  testing::internal::GetCapturedStdout();
  // The histogram: 256 lines "bin;percent", the two peaks smoothed over
  // three bins each (8 of 48 counts a bin).
  const std::string csv = lit("histogramme.csv");
  std::istringstream lignes(csv);
  std::string ligne;
  int n = 0;
  while (std::getline(lignes, ligne)) ++n;
  EXPECT_EQ(n, 256);
  EXPECT_EQ(csv.substr(0, 10), "0;16.6667\n");
  EXPECT_NE(csv.find("\n3;0\n"), std::string::npos);

  // A flat image in two dimensions: one phase.
  ecrit("plat.raw", std::string(6, static_cast<char>(40)));
  ecrit("plat.rpl", "width 3 height 2\n");
  auto p = forme((dossier.chemin / "plat.raw").string(), "1 1", &sortie);
  EXPECT_EQ(p->dimension(), 2);
  EXPECT_EQ(p->nbPhases, 1);
}

TEST_F(ImagesPics, refusals)
{
  struct Cas {
    const char* quoi;
    std::string nom, contenu;
    const char* message;
  };
  std::string grand = bmp(2, 2, 24);
  grand[18] = grand[19] = grand[20] = static_cast<char>(0xff);
  grand[21] = 0x7f;
  const Cas cas[] = {
      {"truncated raster", "a.bmp", bmp(3, 2, 24, 1), "Erreur : Impossible de lire l'image .*a.bmp"},
      {"16 bits", "b.bmp", bmp(2, 2, 16), "Erreur : Impossible de lire l'image .*b.bmp"},
      {"height 0", "c.bmp", bmp(2, 0, 24), "Erreur : Impossible de lire l'image .*c.bmp"},
      {"huge width", "d.bmp", grand, "Erreur : Impossible de lire l'image .*d.bmp"},
      {"short header", "e.bmp", "BM12", "Erreur : Impossible de lire l'image .*e.bmp"},
      {"text raster short", "f.ppm", "P3\n#\n2 2\n255\n1 2 3 4 5 6 7 8\n", "Erreur : Impossible de lire l'image .*f.ppm"},
      {"width 0", "g.ppm", "P6\n#\n0 2\n255\n", "Erreur : Impossible de lire l'image .*g.ppm"},
      {"product past the cap", "h.ppm", "P6\n#\n100000 100000\n255\n", "Erreur : Impossible de lire l'image .*h.ppm"},
      {"no header", "i.raw", "abcd", "Impossible d'ouvrir le fichier .*i.rpl"},
      {"other format", "j.png", "x", "Les images au format .png n'ont pas de lecteur implémenté."},
      {"missing file", "", "", "Impossible d'ouvrir le fichier .*absent.bmp"},
      {"grey-level magic", "m.ppm", "P5\n#\n2 2\n255\n" + std::string(12, 'a'), "Erreur : Impossible de lire l'image .*m.ppm"},
      {"no magic", "n.ppm", "2 2\n#\n2 2\n255\n" + std::string(12, 'a'), "Erreur : Impossible de lire l'image .*n.ppm"},
      {"two-byte samples", "o.ppm", "P6\n#\n2 2\n65535\n" + std::string(12, 'a'), "Erreur : Impossible de lire l'image .*o.ppm"},
      {"text sample above the maximum", "p.ppm", "P3\n#\n1 2\n255\n1 2 3\n4 256 6\n", "Erreur : Impossible de lire l'image .*p.ppm"},
      {"negative text sample", "q.ppm", "P3\n#\n1 1\n255\n1 -2 3\n", "Erreur : Impossible de lire l'image .*q.ppm"},
      {"binary sample above the maximum", "r.ppm", "P6\n#\n1 1\n100\n" + std::string("\x10\x65\x10"), "Erreur : Impossible de lire l'image .*r.ppm"},
      // 3072 x 1024 x depth wraps to under the cap in 64 bits.
      {"depth whose product wraps", "s.raw", std::string(1 << 20, 'a'), "Erreur : Impossible de lire l'image .*s.raw"},
      {"depth past the cap", "t.raw", std::string(64, 'a'), "Erreur : Impossible de lire l'image .*t.raw"},
      {"two-byte voxels", "u.raw", std::string(64, 'a'), "Erreur : Impossible de lire l'image .*u.raw"},
  };
  ecrit("s.rpl", "width 3072\nheight 1024\ndepth 11728124029611\ndata-length 1\n");
  ecrit("t.rpl", "width 1\nheight 1\ndepth 268435457\n");
  ecrit("u.rpl", "width 4\nheight 4\ndepth 4\ndata-length 2\n");
  ecrit("k.rpl", "width 4\nheight 4\ndepth 4\n");
  const std::string court = ecrit("k.raw", std::string(63, 'a'));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const std::string chemin = c.nom.empty() ? (dossier.chemin / "absent.bmp").string() : ecrit(c.nom, c.contenu);
    EXPECT_EXIT((dup2(2, 1), construit(chemin, "1 1")), testing::ExitedWithCode(1), c.message);
  }
  EXPECT_EXIT((dup2(2, 1), construit(court, "1 1 1")), testing::ExitedWithCode(1),
              "Erreur : Impossible de lire l'image .*k.raw");
  const std::string bon = ecrit("bon.bmp", bmp(2, 2, 24));
  EXPECT_EXIT((dup2(2, 1), construit(bon, "1 0")), testing::ExitedWithCode(1), "doivent etre positives");
  EXPECT_EXIT((dup2(2, 1), construit(bon, "1")), testing::ExitedWithCode(1), "Data.Dimension");
  // With a dimension digit the picture shape is not found.
  auto b = bloc("{ Type= Pics } { Dimension= 2 } { Data= { Fichier= " + bon + " } }");
  EXPECT_EXIT((dup2(2, 1), FormeNewDefaut::creeForme(b.get())), testing::ExitedWithCode(1),
              "Forme de type Pics2 n'est pas repertoriee");
}

TEST_F(ImagesPics, headerSizesTheFileCannotHoldAreRefusedBeforeTheRasterIsSized)
{
  // 16384 x 16384 pixels announced by a header of a few bytes: four arrays
  // of 2^28 bytes if the sizes were trusted.
  const struct {
    const char* quoi;
    std::string contenu;
  } cas[] = {
      {"text, no raster", "P3\n16384 16384\n255\n"},
      {"binary, a few bytes", "P6\n16384 16384\n255\n" + std::string(30, 'a')},
      {"text, one pixel", "P3\n#\n16384 16384\n255\n1 2 3\n"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    const std::string chemin = ecrit("gros.ppm", c.contenu);
    EXPECT_EXIT((dup2(2, 1), signaleCroissanceMemoire(256), construit(chemin, "1 1")), testing::ExitedWithCode(1),
                "Erreur : Impossible de lire l'image .*gros.ppm(.|\n)*croissance memoire : petite");
  }
  // The shortest text raster of its sizes is read.
  const auto f = forme(ecrit("juste.ppm", "P3\n2 1\n9\n1 2 3 4 5 6"), "1 1");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->bleu[1], 6);
}

TEST_F(ImagesPics, factoryWarnsOfTheMissingDimension)
{
  std::string sortie;
  auto f = forme(ecrit("image.bmp", bmp(2, 2, 24)), "1 1", &sortie);
  ASSERT_TRUE(f);
  EXPECT_EQ(sortie.rfind("Attention : Forme sans dimension declaree !\n", 0), 0u) << sortie;
  EXPECT_STREQ(f->nomType(), "Pics");
  EXPECT_NE(listingEnregistrement.find("FormeNewDefaut : Pics Pics\n"), std::string::npos);
}

} // namespace
