/*
 * Gives tag syntaxes their shared defaults: plain storage for the last tag's offsets and closing
 * flag, and neutral answers for optional features.
 */
#include "donnees/Balise.h"

#include <ostream>

namespace mdf {

Balise::~Balise() = default;

void Balise::setDebut(std::int32_t d) { debut = d; }
void Balise::setFin(std::int32_t f) { fin = f; }
void Balise::setFermante(bool f) { fermante = f; }
bool Balise::estFermante() const { return fermante; }
bool Balise::estVide() const { return false; }
bool Balise::admetTexte(const std::string&) const { return true; }
std::int32_t Balise::donneDebut() const { return debut; }
std::int32_t Balise::donneFin() const { return fin; }
void Balise::reserve(int, int) {}
bool Balise::nomsCodes() const { return false; }
// Not 0, which is a valid offset: a tag can start at the first byte.
std::int32_t Balise::donneDebutInacheve() const { return -1; }
// Not 0, which would mean balanced braces.
int Balise::donneProfondeur() const { return -1; }
std::ostream& Balise::affiche(std::ostream& flux) { return flux; }

}  // namespace mdf
