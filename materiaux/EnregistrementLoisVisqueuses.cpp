// The viscosity laws' prototypes, on the heap and never deleted, in their
// catalogue order (the order of their registration lines).

#include "materiaux/LoisVisqueuses.h"
#include "materiaux/LoisVisqueusesThermiques.h"

namespace {

template <class Loi>
void enregistreLoi()
{
  new Loi(exemplaire);
}

} // namespace

void enregistreLoisVisqueuses()
{
  enregistreLoi<Newton>();
  enregistreLoi<Puissance>();
  enregistreLoi<Cross>();
  enregistreLoi<Carreau>();
  enregistreLoi<CarreauYasuda>();
  enregistreLoi<Papanastasiou>();
  enregistreLoi<PapanastasiouNL>();
  enregistreLoi<Bingham>();
  enregistreLoi<HerschelBulkley>();
  enregistreLoi<CarreauSeuil>();
  enregistreLoi<Casson>();
  enregistreLoi<NewtonT>();
  enregistreLoi<PuissanceT>();
  enregistreLoi<NewtonArrhenius>();
  enregistreLoi<PuissanceArrhenius>();
  enregistreLoi<CrossArrhenius>();
  enregistreLoi<CarreauArrhenius>();
  enregistreLoi<CarreauYasudaArrhenius>();
  enregistreLoi<PapanastasiouArrhenius>();
  enregistreLoi<PapanastasiouNLArrhenius>();
}
