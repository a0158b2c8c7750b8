#include "platform/app/app.hpp"

#include <cstdio>
#include <fstream>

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
    world.frame(backend.frame_seconds());
    backend.present(world);
    ++frames;
    if (world.quit_requested()) break;
  }
  int code = 0;
  if (!options.screenshot_file.empty() && !backend.save_screenshot(world, options.screenshot_file)) {
    std::fprintf(stderr, "[error] could not save a screenshot with the %s backend\n", backend.name());
    code = 1;
  }
  if (!options.report_file.empty()) {
    if (!world.service<RunReport>().write(world, options.report_file)) code = 1;
  }
  return code;
}

}  // namespace sd
