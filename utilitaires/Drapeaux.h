#pragma once

// Process-wide flags. They are constant-initialised so that their values hold
// during start-up registration, before main() runs.

// Verbose console output; the registration listing depends on it.
extern bool modeVerbeux;
// Solver reports and repartitioning progress even when not verbose.
extern bool modeRapports;
// Trace of the remesher's compaction.
extern bool traceCompactage;
