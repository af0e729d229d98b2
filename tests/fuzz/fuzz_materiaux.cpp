// The rheology laws' blocks and the material files they include: every
// registered law reads the input, then answers its coefficients, stress and
// elastic constants at a state value.
//
// The first byte chooses the law, the second the state value; the rest is
// the law block's content after its "Type", then optionally a line "%%" and
// the content of the material file "m.kwd" (which the block includes with
// "{ Data= { Fichier: m.kwd } }").
#include "OutilsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "materiaux/LoiRheologique.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <cmath>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2 || registreLoisRheologiques().taille() == 0) return 0;
  const std::string type = fuzz::nomParIndice(registreLoisRheologiques(), octets[0]);
  const double theta = (static_cast<int>(octets[1]) - 64) * 8.0;
  const std::string reste =
      fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 2), taille - 2), "m.kwd");
  const std::string texte = "{ Loi= { Type= " + type + " } " + reste + " }\n";
  fuzz::ecrit("loi.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("loi.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Loi"));
    if (!bloc) return;
    std::unique_ptr<LoiRheologique> loi(creeLoiRheologique(bloc.get()));
    bloc.reset();
    const double pas = 0.5;
    loi->setParametres(&pas);
    for (double t : {theta, -1e300, 1e300, std::nan("")}) {
      loi->evalueCoefficients(t);
      double sigma = 0, dsigma = 0, mu, lambda, E, nu, c, K, m, n, e0, Kvp, mvp, r0;
      loi->contrainte(t, 1.0, 0.1, sigma, dsigma);
      loi->contrainte(t, 0.0, 0.0, sigma, dsigma);
      loi->donneElasticiteCompressible(t, mu, lambda, E, nu, c);
      loi->donneElasticite(t, mu, lambda, E, nu);
      loi->donneParametresViscoplastiques(t, K, m, n, e0, Kvp, mvp, r0);
    }
  });
  return 0;
}
