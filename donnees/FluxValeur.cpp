/*
 * Reads keyword values as whole words. A facet replaces the standard number extraction, and a
 * stream that carries the key, the file and the node lets that facet say where a bad word stands.
 * An extraction gathers the longest numeric start of the word, looks at the byte after it, then
 * converts the text; a refusal names the word when the stream is a FluxValeur and is a plain
 * failbit otherwise. Offsets come straight from the buffer, and lines are counted only once a word
 * is refused. On destruction the stream hands its offset to the node, which must therefore outlive
 * it.
 */
#include "donnees/FluxValeur.h"

#include "donnees/ClesJamaisLues.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

namespace {

// A number ends where its word does: at a blank, at the end of the input or
// at a mark of the syntax.
bool finDeMot(int c)
{
  // c is an int_type, so the end of input stays distinct from a byte, and bytes above 127 reach
  // isspace() as the non-negative values it requires.
  return c == std::char_traits<char>::eof() || std::isspace(c) || c == '}' || c == '{' || c == ',' || c == '<';
}

template <typename T>
std::string attenduPour()
{
  // bool is tested first because it counts as an integral type too.
  if constexpr (std::is_same_v<T, bool>) {
    return "0 ou 1 est attendu";
  } else if constexpr (std::is_integral_v<T>) {
    return "un entier est attendu";
  } else {
    return "un nombre est attendu";
  }
}

template <typename T>
std::string attenduDansBornes()
{
  using L = std::numeric_limits<T>;
  if constexpr (std::is_same_v<T, bool>) {
    return "0 ou 1 est attendu";
  } else if constexpr (std::is_integral_v<T>) {
    // For unsigned short this gives "un entier de 0 a 65535 est attendu".
    return "un entier de " + std::to_string(L::min()) + " a " + std::to_string(L::max()) + " est attendu";
  } else {
    return "un nombre fini est attendu";
  }
}

// The number extraction of every value stream. It takes what the standard
// one takes (blanks are skipped before it is called), then looks at the byte
// that follows: a number whose word goes on is refused as a whole.
class NombresEntiers : public std::num_get<char> {
public:
  using std::num_get<char>::num_get;

protected:
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   bool& v) const override
  {
    // Under boolalpha the value is a name, not a number, so the standard extraction keeps it.
    if (io.flags() & std::ios_base::boolalpha) return std::num_get<char>::do_get(in, fin, io, etat, v);
    return lit(in, fin, io, etat, v);
  }
  // The facet has no overload for short or int: the stream operators of those types read a long
  // through here, then test the narrower range themselves.
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   long& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   long long& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   unsigned short& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   unsigned int& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   unsigned long& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   unsigned long long& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   float& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   double& v) const override
  {
    return lit(in, fin, io, etat, v);
  }
  iter_type do_get(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat,
                   long double& v) const override
  {
    return lit(in, fin, io, etat, v);
  }

private:
  template <typename T>
  iter_type lit(iter_type in, iter_type fin, std::ios_base& io, std::ios_base::iostate& etat, T& v) const
  {
    auto* flux = dynamic_cast<FluxValeur*>(&io);
    // Tested before anything is taken, since the check compares the buffer's offset with the end
    // of the value. If it returns, the comma is no digit and the extraction fails below.
    if (flux && in != fin && *in == ',') refuseApresVirgule(*flux);
    // The longest start of the word that a number can begin with: sign,
    // digits, a point and decimals, an exponent. (An integer is read the
    // same way: "1.0" and "1e4" are integers.)
    std::string texte;
    const auto prend = [&] {
      texte += *in;
      ++in;
    };
    const auto chiffre = [&] { return in != fin && std::isdigit(static_cast<unsigned char>(*in)); };
    if (in != fin && (*in == '+' || *in == '-')) prend();
    // Set by digits on either side of the point, so "5." and ".5" are numbers while "-" and "."
    // are not.
    bool chiffres = false;
    while (chiffre()) prend(), chiffres = true;
    if (in != fin && *in == '.') {
      prend();
      while (chiffre()) prend(), chiffres = true;
    }
    // "1e" keeps its "e" in the text, so the conversion refuses the word instead of reading 1 and
    // leaving the "e" behind.
    if (chiffres && in != fin && (*in == 'e' || *in == 'E')) {
      prend();
      if (in != fin && (*in == '+' || *in == '-')) prend();
      while (chiffre()) prend();
    }
    const auto finit = [&](std::ios_base::iostate e) {
      etat = e;
      // A number that touches the end of the input sets eofbit without failing, as the standard
      // extraction does.
      if (in == fin) etat |= std::ios_base::eofbit;
      return in;
    };
    // No digit: not a number at all, which the reader tells from its failed
    // extraction, as with the standard one.
    if (!chiffres) {
      v = T();
      return finit(std::ios_base::failbit);
    }
    const int suivant = in == fin ? std::char_traits<char>::eof() : std::char_traits<char>::to_int_type(*in);
    // With "2.5x}", texte holds "2.5" on entry; the loop adds the "x" and stops at the brace, so
    // the message shows the whole word. Its start is the buffer's offset less the bytes taken so
    // far.
    const auto refuse = [&](const std::string& attendu) {
      // (Asked of the buffer only here: a number read whole costs no seek.)
      const std::streamoff debutMot =
        flux ? flux->positionTampon() - static_cast<std::streamoff>(texte.size()) : std::streamoff(-1);
      while (in != fin && !finDeMot(std::char_traits<char>::to_int_type(*in))) prend();
      // An ordinary stream has no key or file to name. The word has been taken by now, so the next
      // read starts after it.
      if (!flux) {
        v = T();
        return finit(std::ios_base::failbit);
      }
      ErreurFataleRequete("%s\n", messageMotRefuse(flux->donneCle(), flux->donneFichier(), flux->ligneDe(debutMot),
                                                   texte, attendu)
                                    .c_str());
    };
    if (!finDeMot(suivant)) return refuse(attenduPour<T>());
    if (!convertit(texte, v)) {
      // In range, or not a number of the type at all.
      const bool horsBornes = estNombre(texte) && (!std::is_integral_v<T> || estEntier(texte));
      // For a long, "1e30" is a whole number out of range and gets the bounds; "1.5" and "1e" get
      // "un entier est attendu".
      return refuse(horsBornes ? attenduDansBornes<T>() : attenduPour<T>());
    }
    return finit(std::ios_base::goodbit);
  }

  // A read that starts at the comma that ended its value: the reader wants
  // more than the value holds.
  static void refuseApresVirgule(FluxValeur& flux)
  {
    // The node is null for a link, which skips the check. A comma met anywhere but at the value's
    // end is left to fail as an ordinary non-number.
    NoeudCle* noeud = flux.donneNoeud();
    if (noeud && flux.positionTampon() == noeud->donneFin())
      refuseVirguleDecimale(noeud, flux.donneFichier(), flux.donneCle());
  }

  static bool estNombre(const std::string& texte)
  {
    // True when strtod() uses up the text: it stops at the "e" of "1e", but turns "1e999" into
    // infinity, which still counts as a number.
    char* reste = nullptr;
    std::strtod(texte.c_str(), &reste);
    return reste && *reste == '\0';
  }

  static bool estEntier(const std::string& texte)
  {
    char* reste = nullptr;
    const double x = std::strtod(texte.c_str(), &reste);
    // Infinity is let through so that "1e999" read as an integer is reported as out of range, not
    // as a fraction.
    return reste && *reste == '\0' && (!std::isfinite(x) || x == std::floor(x));
  }

  // The value of the whole word, false when it is not a number of T's kind
  // and range.
  template <typename T>
  static bool convertit(const std::string& texte, T& v)
  {
    using L = std::numeric_limits<T>;
    char* reste = nullptr;
    // The conversions set errno on overflow but never reset it; an old ERANGE would refuse a good
    // number.
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
      // Each type's own conversion, which rounds once.
      T x;
      if constexpr (std::is_same_v<T, float>)
        x = std::strtof(texte.c_str(), &reste);
      else if constexpr (std::is_same_v<T, double>)
        x = std::strtod(texte.c_str(), &reste);
      else
        x = std::strtold(texte.c_str(), &reste);
      if (!reste || *reste != '\0') return false;
      // An underflow is a value still (0 or a subnormal number).
      if (!std::isfinite(x)) return false;
      v = x;
      return true;
    } else {
      // strtoull() accepts a minus sign and wraps, so negative texts take the signed path: for an
      // unsigned type "-1" is below the minimum and refused, while "-0" gives 0.
      const bool negatif = texte[0] == '-';
      if (texte.find_first_of(".eE") == std::string::npos) {
        // Plain digits: exact at any size.
        if (negatif) {
          const long long n = std::strtoll(texte.c_str(), &reste, 10);
          if (!reste || *reste != '\0' || errno == ERANGE) return false;
          if (n < static_cast<long long>(L::min())) return false;
          v = static_cast<T>(n);
          return true;
        }
        const unsigned long long n = std::strtoull(texte.c_str(), &reste, 10);
        if (!reste || *reste != '\0' || errno == ERANGE) return false;
        // Compared before the cast, which would wrap: 70000 would become 4464 in an unsigned short
        // of 16 bits.
        if (n > static_cast<unsigned long long>(L::max())) return false;
        v = static_cast<T>(n);
        return true;
      }
      // "1e4" gives 10000, equal to its floor, and passes; "1.5" has floor 1 and is refused.
      const double x = std::strtod(texte.c_str(), &reste);
      if (!reste || *reste != '\0' || !std::isfinite(x) || x != std::floor(x)) return false;
      const long double l = x;
      // The range is tested before the cast because converting an out-of-range floating value to
      // an integer is undefined.
      if (l < static_cast<long double>(L::min()) || l > static_cast<long double>(L::max())) return false;
      v = static_cast<T>(x);
      return true;
    }
  }
};

}  // namespace

const std::locale& localeNombresEntiers()
{
  // NombresEntiers inherits the id of std::num_get<char>, so it takes that facet's place in the
  // locale, which owns and deletes it. Built once, on the first call.
  static const std::locale locale(std::locale::classic(), new NombresEntiers);
  return locale;
}

std::string messageMotRefuse(const std::string& cle, const std::string& fichier, int ligne, const std::string& mot,
                             const std::string& attendu)
{
  return "Erreur : la cle " + cle + " (" + fichier + ", ligne " + std::to_string(ligne) + ") vaut '" + mot +
         "' : " + attendu;
}

void refuseVirguleDecimale(NoeudCle* noeud, const std::string& fichier, const std::string& cle)
{
  NoeudCle* suite = noeud ? noeud->donneSuiteEntreChiffres() : nullptr;
  if (!suite || suite->estLue()) return;
  // Only the last part of the key is searched for an index: "A.B[2]" returns here, "A[2].B" goes
  // on.
  const std::size_t point = cle.rfind('.');
  if (cle.find('[', point == std::string::npos ? 0 : point) != std::string::npos) return;
  // (Said here, and not again by the report of a run that stops.)
  suite->marqueLue();
  // The next value starts right after the comma, so its start less one is the comma's offset.
  ErreurFataleRequete("%s\n", messageVirguleDecimale(fichier, suite->donneDebut() - 1).c_str());
}

FluxValeur::FluxValeur(std::unique_ptr<std::streambuf> tampon, bool ouvert, NoeudCle* noeud, std::string cle,
                       std::string fichier, bool valeurPropre)
  : std::istream(nullptr),
    tampon_(std::move(tampon)),
    noeud_(noeud),
    cle_(std::move(cle)),
    fichier_(std::move(fichier)),
    valeurPropre_(valeurPropre)
{
  // The base was built on a null buffer, as tampon_ did not exist yet, and so starts with badbit
  // set; rdbuf() clears the state. It must come before the exception mask, which would throw on
  // that badbit, and before the failbit of an unopened file, which it would erase.
  rdbuf(tampon_.get());
  imbue(localeNombresEntiers());
#ifdef NUV_FUZZ
  // A stop met inside an extraction must leave it, not be taken for a
  // broken buffer.
  exceptions(std::ios_base::badbit);
#endif
  if (!ouvert) setstate(std::ios_base::failbit);
}

FluxValeur::~FluxValeur()
{
  if (!valeurPropre_ || !noeud_) return;
  // The offset is read from the buffer, so a stream that ended in failure is noted too. An unknown
  // offset (-1) or one too large for 32 bits is not noted.
  const std::streamoff position = positionTampon();
  if (position >= 0 && position <= std::numeric_limits<std::int32_t>::max())
    noeud_->noteLecture(static_cast<std::int32_t>(position));
}

std::unique_ptr<FluxValeur> FluxValeur::surFichier(const std::string& fichier, std::int32_t debut, NoeudCle* noeud,
                                                   std::string cle, bool valeurPropre)
{
  auto tampon = std::make_unique<std::filebuf>();
  // Binary mode translates no line ends, so offsets count the bytes of the file.
  const bool ouvert = tampon->open(fichier, std::ios::in | std::ios::binary) != nullptr;
  auto flux = std::make_unique<FluxValeur>(std::move(tampon), ouvert, noeud, std::move(cle), fichier, valeurPropre);
  if (ouvert) flux->seekg(debut);
  return flux;
}

std::unique_ptr<FluxValeur> FluxValeur::surTexte(const std::string& texte, const std::string& fichier,
                                                 std::int32_t debut, NoeudCle* noeud, std::string cle,
                                                 bool valeurPropre)
{
  // The buffer holds its own copy, so texte need not outlive the stream.
  auto tampon = std::make_unique<std::stringbuf>(texte, std::ios::in);
  auto flux = std::make_unique<FluxValeur>(std::move(tampon), true, noeud, std::move(cle), fichier, valeurPropre);
  flux->seekg(debut);
  return flux;
}

std::streamoff FluxValeur::positionTampon() const
{
  if (!tampon_) return -1;
  // A seek by zero on the buffer itself, because tellg() answers -1 once the stream has failed.
  return static_cast<std::streamoff>(tampon_->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

int FluxValeur::ligneDe(std::streamoff position) const
{
  if (!tampon_ || position <= 0) return 1;
  // The place is saved here and restored at the end. Working on the buffer leaves the stream's
  // state flags alone.
  const std::streampos ici = tampon_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  tampon_->pubseekpos(0, std::ios_base::in);
  int lignes = 1;
  char octets[1 << 14];
  std::streamoff restants = position;
  while (restants > 0) {
    const std::streamsize lus =
      tampon_->sgetn(octets, static_cast<std::streamsize>(std::min<std::streamoff>(restants, sizeof octets)));
    // If the text ends before position, the lines counted so far are the answer.
    if (lus <= 0) break;
    for (std::streamsize i = 0; i < lus; ++i) lignes += octets[i] == '\n';
    restants -= lus;
  }
  if (ici >= 0) tampon_->pubseekpos(ici, std::ios_base::in);
  return lignes;
}

void FluxValeur::refuseMotSuivant(const std::string& attendu)
{
  // A failed stream extracts nothing. The failure is not set again, so after a return the stream
  // no longer shows it.
  clear();
  const std::streamoff position = positionTampon();
  const std::streamoff fin = noeud_ && valeurPropre_ ? noeud_->donneFin() : -1;
  if (position < 0 || (fin >= 0 && position >= fin)) return;
  std::string mot;
  *this >> mot;
  // Taken before mot is cut, since the full length is what was extracted. It lies beyond position
  // when blanks were skipped.
  const std::streamoff debutMot = positionTampon() - static_cast<std::streamoff>(mot.size());
  // Extraction runs to a blank, so "abc}" is cut to "abc", and a lone "}" becomes empty: no
  // further word.
  mot = mot.substr(0, mot.find_first_of("{}<,"));
  // Reaching the end of the input sets flags that could make seekg() fail; the stream is put back
  // where the caller left it.
  clear();
  seekg(position);
  if (mot.empty()) return;
  ErreurFataleRequete("%s\n", messageMotRefuse(cle_, fichier_, ligneDe(debutMot), mot, attendu).c_str());
}
