// Keyed containers: the scan, the reads of every entry, one revision write,
// the compaction, and a domain read from the container (object Mpar).
//
// The input is up to two files separated by the byte sequence "@@@": the
// container "archive.kwd" and a file "f" that its entries may name.
#include "OutilsFuzz.h"

#include "parallele/KwdObj.h"
#include "parallele/MaillageT.h"

#include <iterator>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  fuzz::vide();
  const std::string texte(reinterpret_cast<const char*>(octets), taille);
  const std::size_t separation = texte.find("@@@");
  const std::string archive = texte.substr(0, separation);
  const std::string autre = separation == std::string::npos ? std::string() : texte.substr(separation + 3);
  const std::string fichier =
      fuzz::ecrit("archive.kwd", reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
  fuzz::ecrit("f", reinterpret_cast<const std::uint8_t*>(autre.data()), autre.size());

  fuzz::executeProtege([&] {
    KvPartitionnement::KwdObj kwd("archive", fichier);
    for (int i = 0; i < kwd.donneNbObjets(); ++i) {
      const std::string cle = kwd.donneObjet(i).donneNom();
      if (!kwd.existe(cle)) continue;
      if (std::istream* flux = kwd.ouvreLecture(cle)) {
        std::string mot;
        for (int k = 0; k < 16 && (*flux >> mot); ++k) {
        }
        kwd.fermeLecture(cle, flux);
      }
    }
    if (kwd.donneNbObjets() > 0) {
      const std::string cle = kwd.donneObjet(0).donneNom();
      if (std::ostream* flux = kwd.ouvreEcriture(cle)) {
        *flux << " 1 2 3 ";
        kwd.fermeEcriture(cle, flux);
      }
    }
    kwd.compacte(fuzz::dossier() + "/compacte.kwd");
    if (kwd.existe("Mpar")) KvPartitionnement::MaillageT maillage(kwd);
  });
  return 0;
}
