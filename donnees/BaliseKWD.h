#pragma once

#include "donnees/Balise.h"

namespace mdf {

// The kwd text syntax: { Nom= valeur } gives a key its value, { Nom: fichier }
// makes it a link, a "," inside a value starts another value of the same key,
// "}" closes. Braces holding neither "=" nor ":" are comments.
class BaliseKWD : public Balise {
public:
  ~BaliseKWD() override;

  void entete(std::ostream& flux) override;
  void pied(std::ostream& flux) override;
  void ferme(std::ostream& flux) override;
  void ouvre(std::ostream& flux, const std::string& nom) override;
  void ouvreLien(std::ostream& flux, const std::string& nom, const std::string& type) override;

  bool estChamp() const override { return true; }
  std::string donneCle() const override { return nom; }
  bool estLien() const override { return lien; }
  std::string donneLien() const override { return std::string(); }

  int lit(std::istream& flux) override;
  std::int32_t donneDebutInacheve() const override { return debutInacheve; }
  int donneProfondeur() const override { return profondeur; }
  bool estVirguleEntreChiffres() const override { return virguleEntreChiffres; }
  std::ostream& affiche(std::ostream& flux) override;

  void setLien(bool l) { lien = l; }

protected:
  // Link flag: the last opening tag ended with ":" rather than "=".
  bool lien = false;
  std::int32_t debutInacheve = -1;
  int profondeur = 0;
  bool virguleEntreChiffres = false;

private:
  // The "," that ended the value read last, read again next time as a list
  // continuation: its stream, its offset and whether a digit precedes it.
  struct VirguleEnAttente {
    const std::istream* flux = nullptr;
    std::int32_t position = -1;
    bool apresChiffre = false;
  };
  VirguleEnAttente enAttente;
};

}  // namespace mdf
