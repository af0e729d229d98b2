// The viscosity laws' prototypes, on the heap and never deleted, in their
// catalogue order (the order of their registration lines).

#include "materiaux/LoisVisqueuses.h"
#include "materiaux/LoisVisqueusesThermiques.h"

namespace {

// Loi must offer a constructor that accepts exemplaire; a law without one fails to compile here.
template <class Loi>
void enregistreLoiVisqueuse()
{
  // The pointer is not kept, so the object can be reached afterwards only through what its own
  // constructor records.
  new Loi(exemplaire);
}

} // namespace

// Meant for a single call, as each call builds another full set of prototypes. A new law is
// inserted where the catalogue expects it.
void enregistreLoisVisqueuses()
{
  enregistreLoiVisqueuse<Newton>();
  enregistreLoiVisqueuse<Puissance>();
  enregistreLoiVisqueuse<Cross>();
  enregistreLoiVisqueuse<Carreau>();
  enregistreLoiVisqueuse<CarreauYasuda>();
  enregistreLoiVisqueuse<Papanastasiou>();
  enregistreLoiVisqueuse<PapanastasiouNL>();
  enregistreLoiVisqueuse<Bingham>();
  enregistreLoiVisqueuse<HerschelBulkley>();
  enregistreLoiVisqueuse<CarreauSeuil>();
  enregistreLoiVisqueuse<Casson>();
  enregistreLoiVisqueuse<NewtonT>();
  enregistreLoiVisqueuse<PuissanceT>();
  enregistreLoiVisqueuse<NewtonArrhenius>();
  enregistreLoiVisqueuse<PuissanceArrhenius>();
  enregistreLoiVisqueuse<CrossArrhenius>();
  enregistreLoiVisqueuse<CarreauArrhenius>();
  enregistreLoiVisqueuse<CarreauYasudaArrhenius>();
  enregistreLoiVisqueuse<PapanastasiouArrhenius>();
  enregistreLoiVisqueuse<PapanastasiouNLArrhenius>();
}
