// Runs the game binary and reads what it wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.hpp"

namespace sd::test {

// Runs the binary through the shell and hands tests its output, exit code and files; a file that
// cannot be opened reads as an empty string.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct RunResult {
  // Stays -1 when popen fails, so a run that never started cannot pass for exit code 0.
  int exit_code = -1;
  std::string out;  // standard output and error together
};

// Runs `program` (a path) with `args`, its output captured.
inline RunResult run_program(const std::string& program, const std::string& args) {
  const std::string cmd = program + " " + args + " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline RunResult run_game(const std::string& args) { return run_program(STARDRIFT_BINARY, args); }

}  // namespace sd::test
