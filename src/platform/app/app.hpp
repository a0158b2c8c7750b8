// The application loop that drives a World with a backend (headless or a real window).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app/backend.hpp"
#include "platform/app/headless_backend.hpp"
#include "platform/core/world.hpp"
#include "platform/formats/cli.hpp"
#include "platform/formats/json.hpp"

namespace sd {

// Everything that adds keys to the JSON run report registers here.
class RunReport : public Service {
public:
  using Contributor = std::function<void(World&, JsonObject&)>;
  void add(Contributor c) { contributors_.push_back(std::move(c)); }
  JsonObject build(World& w) const;
  bool write(World& w, const std::string& path) const;

private:
  std::vector<Contributor> contributors_;
};

// Options the run was started with, for components that need them.
class LaunchOptions : public Service {
public:
  Options options;
};

// Per-frame hooks that run before World::frame (after the backend's poll): scripted input
// (platform/app/input_script.hpp), the autopilot, the input recorder. Then `frame_seconds`
// hooks, in order, see the frame's length and may replace it (a replay of measured frames).
class FrameHooks : public Service {
public:
  std::vector<std::function<void(World&)>> before_frame;
  std::vector<std::function<void(World&, float& seconds)>> frame_seconds;
};

// A failure that ends the run early with its own exit code (a scripted tap that finds no
// button): the loop stops before the next frame, writes the report and returns the code.
class RunExit : public Service {
public:
  int code = 0;
};

// Runs frames until the frame limit, a quit request, a RunExit code or the backend closing.
// Returns the process exit code.
int run_loop(World& world, Backend& backend, const Options& options);

}  // namespace sd
