#pragma once

// The run of nuvlib once the start-up registration is done: command line,
// MPI and PETSc, parallel context, data file, model lifecycle, final report.
// Returns the exit status of a normal end (0); every failure ends the job
// with status 1 from inside.
int lanceProgramme(int argc, char** argv);
