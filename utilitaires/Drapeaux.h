#pragma once

// Process-wide flags. They are constant-initialised so that their values hold
// during start-up registration, before main() runs.

// Verbose console output; the registration listing depends on it.
extern bool modeVerbeux;
// Solver reports and repartitioning progress even when not verbose.
extern bool modeRapports;
// Trace of the remesher's compaction.
extern bool traceCompactage;
// Data-file verbose level: loader messages and tree dump when 1. Set from
// modeVerbeux each time a data-file syntax is created, and by the embedding
// interface.
extern int modeVerbeuxDonnees;
// Language of the linear-system reports: "ENGLISH" from start-up; the PETSc
// systems write English when it equals "ENGLISH", the in-house one French
// when it equals "FRANCAIS". Nothing changes it in a run.
extern const char* langueMessages;
