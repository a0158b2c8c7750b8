#include "platform/app/app.hpp"

#include <cmath>
#include <cstdio>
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
  // The buttons a player can press now, centres in reference-canvas pixels.
  std::vector<std::string> buttons;
  std::vector<ui::UiSystem::VisibleButton> seen;
  w.service<ui::UiSystem>().visible_buttons(w, seen);
  const Screen& view = w.service<Screen>();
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
    std::fprintf(stderr, "[error] cannot write the run report to %s\n", path.c_str());
    return false;
  }
  f << text;
  f.flush();
  return static_cast<bool>(f);
}

int run_loop(World& world, Backend& backend, const Options& options) {
  world.make_current();
  if (!backend.open(world)) return 1;
  long long frames = 0;
  const long long limit = options.frames.value_or(-1);
  while (limit < 0 || frames < limit) {
    if (!backend.poll(world)) break;
    if (auto* hooks = world.find_service<FrameHooks>())
      for (auto& h : hooks->before_frame) h(world);
    if (const RunExit* failed = world.find_service<RunExit>(); failed && failed->code != 0) break;
    float seconds = backend.frame_seconds();
    if (auto* hooks = world.find_service<FrameHooks>())
      for (auto& h : hooks->frame_seconds) h(world, seconds);
    world.frame(seconds);
    backend.present(world);
    ++frames;
    if (world.quit_requested()) break;
  }
  const RunExit* failed = world.find_service<RunExit>();
  int code = failed ? failed->code : 0;
  if (!options.screenshot_file.empty() && !backend.save_screenshot(world, options.screenshot_file)) {
    std::fprintf(stderr, "[error] could not save a screenshot with the %s backend\n", backend.name());
    if (code == 0) code = 1;
  }
  if (!options.report_file.empty()) {
    if (!world.service<RunReport>().write(world, options.report_file) && code == 0) code = 1;
  }
  return code;
}

}  // namespace sd
