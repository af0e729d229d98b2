#pragma once

// Tag that selects the registering constructor of a family base. It carries no
// state: registering constructors take it by value and never read it, so a
// registration behaves the same whether or not `exemplaire` is initialised yet.
struct Exemplaire {};

extern Exemplaire exemplaire;

// Tag of the constructor that makes the start-up copy of a prototype: a copy
// of its fields that is not registered and takes part in no lookup.
struct CopiePrototype {};
