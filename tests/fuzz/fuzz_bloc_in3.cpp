// The block files under the ".in3" results: the index scan of the file, then
// every block's header items and data through each decoder, with and without
// a skip, and the lookups by name and item.
#include "OutilsFuzz.h"

#include "entreesortie/in3/ZelResultFile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille == 0) return 0;
  const int saut = octets[0] % 5;
  const std::string chemin = fuzz::ecrit("b.in3", octets + 1, taille - 1);
  fuzz::executeProtege([&] {
    ZelResultFile fichier(chemin, octets[0] & 0x80 ? ZelResultFile::lectureBis : ZelResultFile::lecture);
    if (!fichier.isOpen()) return;
    std::vector<std::string> noms;
    for (ZelResultBlock* bloc = fichier.firstBlock(); bloc; bloc = fichier.nextBlock()) {
      noms.push_back(bloc->name);
      std::vector<unsigned char> contenu;
      bloc->readHeader(contenu);
      bloc->readData(contenu);
      (void)bloc->headerText();
      for (int t : {1, 4, 8}) (void)bloc->nombreValeurs(t, saut);
      std::vector<double> reels;
      std::vector<std::int32_t> entiers;
      bloc->readDoubles(reels, saut);
      bloc->readInts(entiers, saut);
      std::vector<double> petit(3);
      std::vector<std::int32_t> petits(3);
      bloc->readDoubles(petit.data(), 3, saut);
      bloc->readInts(petits.data(), 3, saut);
      for (const char* cle : {"TEMPS", "DT", "INC", "NAME", "TYPE"})
        if (const ZelHeaderItem* item = bloc->findItem(cle)) {
          (void)item->asInt();
          (void)item->asDouble();
        }
    }
    for (const std::string& nom : noms) {
      const int n = fichier.countBlocks(nom);
      fichier.findBlock(nom, n - 1);
      fichier.findBlock(nom, n);
      fichier.findLatestBlock(nom);
      fichier.findBlockWithItem(nom, "NAME", "T", 1);
      fichier.findItem(nom, "TEMPS", 0);
    }
    fichier.close();
  });
  return 0;
}
