#pragma once

// Runs the VTK check script (verifie_vtk.py beside this file) on a result
// file, with the system's python3, without a shell, and fails the current
// test with the script's output unless it accepts the file. A machine
// without the vtk module skips the check (status 77) and says so. The test
// program's CMake target calls nuv_verification_vtk(<target>), which gives
// the script's path; `attendus` are the script's expectation options.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

inline void verifieAvecVtk(const std::string& fichier, const std::vector<std::string>& attendus)
{
  std::vector<std::string> arguments = {"/usr/bin/python3", NUV_VERIFIE_VTK, fichier};
  arguments.insert(arguments.end(), attendus.begin(), attendus.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, tube[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  pid_t pid = 0;
  const int lance = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(tube[1]);
  std::string sortie;
  char tampon[4096];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) sortie.append(tampon, static_cast<std::size_t>(n));
  close(tube[0]);
  ASSERT_EQ(lance, 0) << "verifie_vtk.py ne demarre pas";
  int etat = 0;
  waitpid(pid, &etat, 0);
  const int statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  if (statut == 77) {
    std::printf("%s", sortie.c_str());
    return;
  }
  EXPECT_EQ(statut, 0) << fichier << "\n" << sortie;
}
