// Runs the real game binary with a changed environment (a private X server's DISPLAY, or none at
// all) and collects what it printed.
#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"

extern char** environ;

namespace sd::test {

struct GameProcess {
  int exit_code = -1;  // -1: it could not start or did not end in time
  std::string out;     // standard output and error together
};

// `set` entries are NAME=VALUE and replace the inherited ones; `unset` names are left out.
inline GameProcess run_game_process(const std::vector<std::string>& args, const std::vector<std::string>& set,
                                    const std::vector<std::string>& unset = {}) {
  auto named = [](const std::string& kv, const std::string& name) {
    return kv.size() > name.size() && kv.compare(0, name.size(), name) == 0 && kv[name.size()] == '=';
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    bool dropped = false;
    for (const auto& x : set) dropped |= named(kv, x.substr(0, x.find('=')));
    for (const auto& x : unset) dropped |= named(kv, x);
    if (!dropped) env.push_back(kv);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<std::string> all = {STARDRIFT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const TempDir out_dir;  // what the run prints, in a folder of its own
  const std::string out_path = out_dir.file("out.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  GameProcess r;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, STARDRIFT_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  int status = 0;
  bool ended = true;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // A run that hangs is first made to crash, so that the sanitizer prints where it was stuck
      // into what the run printed; only then is it killed.
      kill(pid, SIGSEGV);
      bool reaped = false;
      for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = waitpid(pid, &status, WNOHANG) == pid;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      ended = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  {
    std::ifstream f(out_path, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  if (ended && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  return r;
}

// The environment of a window run in the private X server: the software renderer draws straight
// into the window's memory (without the framebuffer hint SDL would present through an OpenGL
// texture instead); audio goes nowhere.
inline std::vector<std::string> window_environment(const std::string& display) {
  return {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
          "SDL_AUDIODRIVER=dummy"};
}

// What a machine without any display has.
inline const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};

}  // namespace sd::test
