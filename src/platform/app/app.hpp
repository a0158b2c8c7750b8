// The application loop that drives a World with a backend (headless or a real window).
//
// run_loop is SteppedRun driven to its end: open() (the backend's), step() (one frame, below)
// until it returns false, finish() (screenshot, report, exit code). A host that owns the loop
// (the browser page) calls step() once per display refresh. One frame:
//   1. the backend polls input; the FrameHooks' before_frame hooks run in order (the attract
//      mode's scene check, scripted input, the recorder's snapshot, the autopilot, the recorder's
//      writer); a frame_seconds hook may replace the frame's length (a replay of measured frames);
//   2. World::frame: a requested scene change happens;
//   3. components not started yet start;
//   4. stages step with the frame's game time (physics; the interface's event system);
//   5. every active component's update, in activation order;
//   6. due named calls run; sequences whose wait is over resume;
//   7. tweens advance; completions run;
//   8. deferred destruction, then every service's end_frame (the preference store writes);
//   9. the backend draws (nothing headless); the window first toggles fullscreen when asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app/backend.hpp"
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

// When the run's first frame was presented, on the system's monotonic clock (CLOCK_MONOTONIC,
// microseconds): a harness that notes the clock before it starts the game gets launch to first
// frame from the run report's `first_frame_clock_us`, without the run's end in it. Window runs
// only: a headless run presents nothing, and its report stays the same from run to run.
class FirstFrame : public Service {
public:
  long long clock_us = -1;  // not yet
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

// The same run one frame per call, for a host that owns the loop (a browser page asks for a
// frame at each display refresh): run_loop is open(), step() until it returns false, finish().
class SteppedRun {
public:
  SteppedRun(World& world, Backend& backend, const Options& options)
      : world_(world), backend_(backend), options_(options) {}
  // Opens the backend; false when it cannot open (the run's exit code is then 1).
  bool open();
  // One frame; false once the run is over (this frame's or an earlier end), and from then on.
  bool step();
  bool over() const { return over_; }
  // Ends the run once: the screenshot and the report when asked for. Returns the exit code.
  int finish();

private:
  World& world_;
  Backend& backend_;
  const Options& options_;
  long long frames_ = 0;
  bool opened_ = false;
  bool over_ = false;
  bool finished_ = false;
  int code_ = 0;
};

}  // namespace sd
