#pragma once

// The process-wide numbered table of partitionings: a mesh model whose block
// holds "Partition_Externe" = n takes entry n instead of building its own, and
// after a remeshing stores its new partitioning at number 1. Numbers start at
// 1; the table starts with 4 empty entries and never owns what it points to
// (only detruitPartitionnements deletes).

#include <vector>

class Partitionnement;

// The table itself (function-local static: valid during start-up).
std::vector<Partitionnement*>& tablePartitionnements();

// Entry n; a number outside 1..size throws std::out_of_range.
Partitionnement* donnePartitionnement(int n);
// Entry n := p (same range rule).
void enregistrePartitionnement(Partitionnement* p, int n);
// Every entry equal to p becomes empty.
void oubliePartitionnement(const Partitionnement* p);
// Deletes every partitioning of the table (once each, however many numbers it
// holds), then empties the table.
void detruitPartitionnements();
// Number of non-empty entries.
int comptePartitionnements();
// Prints " _adresseP [<index from 0>] = <address>" per entry; returns the size.
int affichePartitionnements();
