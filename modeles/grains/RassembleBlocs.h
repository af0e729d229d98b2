#pragma once

// Every process's blocks of values, gathered on every process.

#include <vector>

// The blocks of `largeur` doubles of every process, process after process
// in rank order, on every process (collective). The counts travel first and
// size the gather; a count that is negative or a total that one array cannot
// hold stops every process with "Erreur :" naming the model and `quoi`.
std::vector<double> rassembleBlocs(const std::vector<double>& locaux, int largeur, const char* quoi,
                                   const char* nomModele);
