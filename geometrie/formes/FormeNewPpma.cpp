#include <petscsys.h>

#include "geometrie/formes/FormeNewPpma.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Every process reads the image itself: when any of them could not, all
// stop, with the master's message (or, when the master read it, a word that
// another process could not).
void refuseSiEchec(const std::string& message, const char* nom, const std::string& fichier)
{
  int echec = message.empty() ? 0 : 1;
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &echec, 1, MPI_INT, MPI_MAX, communicateur);
  if (!echec) return;
  if (!message.empty())
    ErreurFatalePartagee(estProcesseurMaitre(), "%s", message.c_str());
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : le fichier %s n'a pu etre lu par un autre processus\n",
                       nom, fichier.c_str());
}

// An unsigned 32-bit number of the file; false on anything else.
bool litNombre(std::istream& flux, std::uint32_t& valeur)
{
  long long x = -1;
  if (!(flux >> x) || x < 0 || x > 4294967295LL) return false;
  valeur = static_cast<std::uint32_t>(x);
  return true;
}

} // namespace

template <int d>
FormeNewPpma<d>::FormeNewPpma(ManagerDeFichier* bloc) : FormeAnalytique<FormeNewPpma, d>(bloc)
{
  const char* nom = this->nomType();
  if (!bloc->existeCle(std::string("Data.Fichier")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : cle \"Data.Fichier\" absente\n", nom);
  bloc->lireCleFormatee(fichier, std::string("Data.Fichier"));
  const std::string absente = std::string("Erreur : Forme ") + nom + " : cle \"Data.Dimension\" absente";
  this->exigeReels("Data.Dimension", longueurs, d, absente.c_str());
  for (double l : longueurs)
    if (!(l > 0.0))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : les longueurs de \"Data.Dimension\" doivent etre positives\n",
                           nom);
  // The pixel index needs an ordinate.
  if (d == 1) ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : une image demande 2 ou 3 dimensions\n", nom);

  // Only a regular file: a pipe or a device could block the open or never
  // end.
  std::error_code e;
  std::ifstream flux;
  if (std::filesystem::is_regular_file(fichier, e)) flux.open(fichier);
  refuseSiEchec(flux.is_open() ? "" : "Erreur : Forme " + std::string(nom) + " : impossible d'ouvrir le fichier " + fichier +
                                          "\n",
                nom, fichier);
  const auto taille = std::filesystem::file_size(fichier, e);
  // The magic and the comment lines, each read as at most 1023 characters
  // (the rest of a longer line is read as what follows).
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 1023; ++k) {
      const int c = flux.get();
      if (c == std::char_traits<char>::eof() || c == '\n') break;
    }
  const std::string court = "Erreur : Forme " + std::string(nom) + " : le fichier " + fichier +
                            " est illisible ou plus court que son en-tete\n";
  const bool entete = flux && litNombre(flux, largeur) && litNombre(flux, hauteur);
  refuseSiEchec(entete ? "" : court, nom, fichier);
  std::printf("Longueur= %u\nHauteur= %u\n", largeur, hauteur);
  const unsigned long long nbPixels = static_cast<unsigned long long>(largeur) * hauteur;
  // Three numbers and their blanks take at least five bytes a pixel: a
  // larger count than the file can hold is refused before it sizes anything.
  std::string message;
  if (nbPixels == 0)
    message = "Erreur : Forme " + std::string(nom) + " : le fichier " + fichier + " annonce une image vide\n";
  else if (e || nbPixels > taille / 5)
    message = court;
  refuseSiEchec(message, nom, fichier);
  bool lu = litNombre(flux, niveauMax);
  seuil = niveauMax / 2;
  niveaux.reserve(nbPixels);
  std::uint32_t rouge = 0, vert = 0, niveau = 0;
  while (lu && niveaux.size() < nbPixels) {
    lu = litNombre(flux, rouge) && litNombre(flux, vert) && litNombre(flux, niveau);
    if (lu) niveaux.push_back(niveau);
  }
  refuseSiEchec(lu ? "" : court, nom, fichier);
}

template <int d>
void FormeNewPpma<d>::indices(const double* x, long long& i, long long& j) const
{
  // Computed in reals and bounded before the conversion: a far point lies
  // one pixel beyond the edge, whatever its distance.
  const auto indice = [](double f, std::uint32_t n) -> long long {
    f = std::trunc(f);
    if (!(f >= 0.0)) return -1;
    if (f >= static_cast<double>(n)) return n;
    return static_cast<long long>(f);
  };
  i = indice(x[0] / longueurs[0] * largeur, largeur);
  j = indice(x[d > 1 ? 1 : 0] / longueurs[d > 1 ? 1 : 0] * hauteur, hauteur);
}

template <int d>
double FormeNewPpma<d>::valeurPixel(long long i, long long j) const
{
  const double niveau = niveaux[static_cast<std::size_t>(i + j * largeur)];
  return (static_cast<double>(seuil) - niveau) * longueurs[0] / largeur;
}

template <int d>
double FormeNewPpma<d>::distanceSignee(const double* x)
{
  // Only a default object has no image (a block never makes a Ppma1):
  // nothing is inside it.
  if (d == 1 || niveaux.empty()) return std::numeric_limits<double>::lowest();
  long long i = 0, j = 0;
  indices(x, i, j);
  const bool dansImage = i >= 0 && i < largeur && j >= 0 && j < hauteur;
  // The overshoot beyond the slab (3-D only).
  double ez = 0.0;
  bool dansTranche = true;
  if (d == 3) {
    const double z = x[d - 1], lz = longueurs[d - 1];
    if (z < 0.0 || z > lz) {
      ez = std::fmax(-z, z - lz);
      dansTranche = false;
    }
  }
  double q = ez * ez;
  if (dansImage) {
    const double v = valeurPixel(i, j);
    if (dansTranche) return v;
    if (v < 0.0) q += v * v;
  } else {
    const int y = d > 1 ? 1 : 0;
    const double ex = i < 0 ? -x[0] : i >= largeur ? x[0] - longueurs[0] : 0.0;
    const double ey = j < 0 ? -x[y] : j >= hauteur ? x[y] - longueurs[y] : 0.0;
    const long long ic = i < 0 ? 0 : i >= largeur ? largeur - 1 : i;
    const long long jc = j < 0 ? 0 : j >= hauteur ? hauteur - 1 : j;
    const double v = valeurPixel(ic, jc);
    q += ex * ex + ey * ey;
    if (v < 0.0) q += v * v;
  }
  return q == 0.0 ? 0.0 : -std::sqrt(q);
}

template <int d>
bool FormeNewPpma<d>::estDedans(const double* x, double)
{
  long long i = 0, j = 0;
  if (d > 1 && !niveaux.empty()) indices(x, i, j);
  bool dedans = d > 1 && !niveaux.empty() && i >= 0 && i < largeur && j >= 0 && j < hauteur;
  if (d == 3 && (x[d - 1] < 0.0 || x[d - 1] > longueurs[d - 1])) dedans = false;
  if (dedans) dedans = niveaux[static_cast<std::size_t>(i + j * largeur)] <= seuil;
  std::printf("%d\n", dedans ? 1 : 0);
  return dedans;
}

template class FormeNewPpma<1>;
template class FormeNewPpma<2>;
template class FormeNewPpma<3>;

void enregistreFormeNewPpma() { enregistreFormeAnalytique<FormeNewPpma>(); }
