// The application loop that drives a World with a backend (headless or a real window).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/cli.hpp"
#include "platform/json.hpp"
#include "platform/world.hpp"

namespace sd {

// What a backend does around World::frame: input before it, drawing after it.
class Backend {
public:
  virtual ~Backend() = default;
  virtual bool open(World&) { return true; }
  // Frame step 1: begins the frame's input state (Input::begin_frame) and fills it with the
  // backend's events. Returns false when the user closed the game.
  virtual bool poll(World&) = 0;
  // Unscaled seconds the coming frame covers.
  virtual float frame_seconds() = 0;
  // Frame step 9.
  virtual void present(World&) {}
  virtual bool save_screenshot(World&, const std::string& /*png_path*/) { return false; }
  virtual const char* name() const = 0;
};

// Fixed 1/60 s frames, no window, no audio device.
class HeadlessBackend final : public Backend {
public:
  bool poll(World& world) override;  // no events of its own
  float frame_seconds() override { return 1.f / 60.f; }
  const char* name() const override { return "headless"; }
};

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
// (platform/input_script.hpp).
class FrameHooks : public Service {
public:
  std::vector<std::function<void(World&)>> before_frame;
};

// Runs frames until the frame limit, a quit request, or the backend closing. Returns the
// process exit code.
int run_loop(World& world, Backend& backend, const Options& options);

}  // namespace sd
