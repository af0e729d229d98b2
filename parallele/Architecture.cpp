#include "parallele/Architecture.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"

#include <iostream>

namespace KvParallelGlobal {

Architecture::Architecture(ContexteParallele* contexte_)
    : debits(static_cast<std::size_t>(contexte_->donneNbProcesseurs()), 0.0), contexte(contexte_)
{
}

Architecture::~Architecture() = default;

void Architecture::mesure()
{
  mesurePuissance();
  mesureDebits();
}

void Architecture::affiche() const
{
  std::cout << puissance << std::endl;
  for (double debit : debits) std::cout << debit << " ";
  std::cout << std::endl;
}

void ArchitectureHomogene::initialise(ManagerDeFichier*)
{
  mesure();
}

void ArchitectureHomogene::mesurePuissance()
{
  puissance = 1.0;
}

void ArchitectureHomogene::mesureDebits()
{
  for (double& debit : debits) debit = 1.0;
}

void ArchitectureHeterogene::initialise(ManagerDeFichier*)
{
  ErreurFatale("Erreur : la lecture de l'architecture heterogene n'est pas disponible\n");
}

void ArchitectureHeterogene::mesurePuissance()
{
  ErreurFatale("Erreur : la mesure de l'architecture heterogene n'est pas disponible\n");
}

void ArchitectureHeterogene::mesureDebits()
{
  ErreurFatale("Erreur : la mesure de l'architecture heterogene n'est pas disponible\n");
}

}  // namespace KvParallelGlobal
