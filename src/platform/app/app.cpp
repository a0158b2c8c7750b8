#include "platform/app/app.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/app/input_script.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

JsonObject RunReport::build(World& w) const {
  JsonObject o;
  o.set("scene", w.scene_name());
  o.set("frames", static_cast<long long>(w.time().frame_count));
  o.set("game_time", w.time().time);
  o.set("time_scale", static_cast<double>(w.time().time_scale));
  o.set("entities_active", w.active_entity_count());
  o.set("entities_total", w.entity_count());  // every space: scene, persistent, templates
  o.set("entities_pooled", 0);
  if (const FirstFrame* first = w.find_service<FirstFrame>(); first && first->clock_us >= 0)
    o.set("first_frame_clock_us", first->clock_us);
  // The buttons a player can press now, centres in reference-canvas pixels.
  std::vector<std::string> buttons;
  std::vector<ui::UiSystem::VisibleButton> seen;
  w.service<ui::UiSystem>().visible_buttons(w, seen);
  const Screen& view = w.service<Screen>();
  // Button centres arrive in view pixels and leave in the canvas units that input scripts use. A
  // view without a size takes the factor 1 instead of dividing by zero.
  const float sx = view.width > 0 ? kScriptCanvas.x / static_cast<float>(view.width) : 1.f;
  const float sy = view.height > 0 ? kScriptCanvas.y / static_cast<float>(view.height) : 1.f;
  for (const auto& b : seen) {
    JsonObject e;
    e.set("name", b.name);
    e.set("label", b.label);
    e.set("x", static_cast<long long>(std::lround(b.centre.x * sx)));
    e.set("y", static_cast<long long>(std::lround(b.centre.y * sy)));
    e.set("interactable", b.interactable);
    buttons.push_back(e.str());
  }
  o.set_raw("buttons", json_array(buttons));
  for (auto& c : contributors_) c(w, o);
  return o;
}

bool RunReport::write(World& w, const std::string& path) const {
  const std::string text = build(w).str() + "\n";
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::fprintf(stderr, "stardrift: error: cannot write the run report to %s\n", path.c_str());
    return false;
  }
  f << text;
  f.flush();
  return static_cast<bool>(f);
}

bool SteppedRun::open() {
  world_.make_current();
  opened_ = backend_.open(world_);
  if (!opened_) {
    over_ = true;
    code_ = 1;
  }
  return opened_;
}

bool SteppedRun::step() {
  if (over_) return false;
  const long long limit = options_.frames.value_or(-1);
  // Without a limit the value is -1 and this test never fires; a limit of 0 ends the run before
  // its first frame. The assignment marks the run over and yields false in one go.
  if (limit >= 0 && frames_ >= limit) return !(over_ = true);
  world_.make_current();
  if (!backend_.poll(world_)) return !(over_ = true);
  if (auto* hooks = world_.find_service<FrameHooks>())
    for (auto& h : hooks->before_frame) h(world_);
  // The hooks above may have just set a code, so the test stands between them and World::frame:
  // the failing frame is not played.
  if (const RunExit* failed = world_.find_service<RunExit>(); failed && failed->code != 0) return !(over_ = true);
  float seconds = backend_.frame_seconds();
  if (auto* hooks = world_.find_service<FrameHooks>())
    for (auto& h : hooks->frame_seconds) h(world_, seconds);
  world_.frame(seconds);
  backend_.present(world_);
  if (frames_ == 0 && !options_.headless) {  // a headless run presents nothing (and stays repeatable)
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    world_.service<FirstFrame>().clock_us = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }
  ++frames_;
  // With a limit of 3 the third call plays its frame and already returns false.
  if (world_.quit_requested() || (limit >= 0 && frames_ >= limit)) over_ = true;
  return !over_;
}

int SteppedRun::finish() {
  if (finished_) return code_;
  finished_ = true;
  over_ = true;
  if (!opened_) return code_;
  const RunExit* failed = world_.find_service<RunExit>();
  int code = failed ? failed->code : 0;
  if (!options_.screenshot_file.empty() && !backend_.save_screenshot(world_, options_.screenshot_file)) {
    std::fprintf(stderr, "stardrift: error: could not save a screenshot with the %s backend\n", backend_.name());
    if (code == 0) code = 1;
  }
  if (!options_.report_file.empty()) {
    if (!world_.service<RunReport>().write(world_, options_.report_file) && code == 0) code = 1;
  }
  return code_ = code;
}

int run_loop(World& world, Backend& backend, const Options& options) {
  SteppedRun run(world, backend, options);
  if (!run.open()) return run.finish();
  while (run.step()) {}
  return run.finish();
}

}  // namespace sd
