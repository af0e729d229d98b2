#pragma once

// Builds the prototype of every registered class, in the one fixed order of
// enregistrement/SequenceEnregistrement.cpp. Called first thing in main(),
// before MPI starts; calling it again does nothing.
void enregistreExemplaires();
