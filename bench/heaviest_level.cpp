#include "heaviest_level.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

#include "alloc_counter.hpp"
#include "cpu_clock.hpp"
#include "launch/launch.hpp"
#include "platform/app/app.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_script.hpp"
#include "player/health_bar.hpp"
#include "words/game_options.hpp"

namespace sd::bench {

PilotedLevel::PilotedLevel(int level, bool endless, std::uint64_t seed) {
  world_.make_current();
  std::string pattern = (std::filesystem::temp_directory_path() / "stardrift-piloted-XXXXXX").string();
  if (::mkdtemp(pattern.data())) data_dir_ = pattern;
  GameOptions o;
  o.headless = true;
  o.assets_dir = STARDRIFT_SOURCE_ASSETS;
  o.data_dir = data_dir_;
  o.seed = seed;
  o.autopilot = true;
  if (endless)
    o.endless = true;
  else
    o.level = level;
  ok_ = !data_dir_.empty() && !launch::prepare_game(world_, o) && backend_.open(world_);
}

PilotedLevel::~PilotedLevel() {
  files::BackgroundWriter::instance().drain();  // the saves are written before their folder goes
  std::error_code ec;
  if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_, ec);
}

double PilotedLevel::frame() {
  world_.make_current();
  backend_.poll(world_);
  if (auto* hooks = world_.find_service<FrameHooks>())
    for (auto& h : hooks->before_frame) h(world_);
  const std::uint64_t made = world_.entities_made();
  const std::size_t a0 = allocation_count();
  const double t0 = cpu_ms();
  world_.frame(backend_.frame_seconds());
  const double t1 = cpu_ms();
  last_allocs_ = allocation_count() - a0;
  last_steady_ = world_.entities_made() == made;
  return (t1 - t0) * 1000.0;
}

bool PilotedLevel::over() const {
  const GamePlayController* gc = GamePlayController::Instance.get();
  return gc && (gc->win_recorded || gc->isShowWin || gc->isShowGameOver);
}

void PilotedLevel::heal() {
  GamePlayController* gc = GamePlayController::Instance.get();
  const healthBar* panel = healthBar::Instance.get();
  if (gc && panel) gc->cur_Health = panel->max_Health;
}

std::string HeaviestChoice::name() const { return endless ? std::string("endless") : "level " + std::to_string(level); }

LevelCost measure_level(int level, bool endless) {
  LevelCost out;
  out.level = level;
  out.endless = endless;
  PilotedLevel run(level, endless);
  if (!run.ok()) return out;
  run.frame();  // the scene is built in the first frame
  static thread_local std::vector<double> us;
  us.clear();
  us.reserve(kPlayFrames);
  for (int i = 0; i < kPlayFrames && !run.over(); ++i) {
    run.heal();
    const double frame_us = run.frame();
    if (run.over()) break;  // the result's frame shows the popup and saves: not play
    us.push_back(frame_us);
  }
  if (us.empty()) return out;
  out.frames = static_cast<long long>(us.size());
  out.mean_us = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
  out.median_us = us[us.size() / 2];
  return out;
}

const HeaviestChoice& heaviest_level() {
  static const HeaviestChoice choice = [] {
    HeaviestChoice c;
    int last = 0;
    {
      World probe;
      probe.make_current();
      probe.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
      last = last_level_script(probe.service<Resources>());
    }
    for (int n = 1; n <= last; ++n) c.all.push_back(measure_level(n, false));
    c.all.push_back(measure_level(1, true));
    const auto top = std::max_element(c.all.begin(), c.all.end(),
                                      [](const LevelCost& a, const LevelCost& b) { return a.median_us < b.median_us; });
    if (top != c.all.end()) {
      c.level = top->level;
      c.endless = top->endless;
      c.median_us = top->median_us;
    }
    return c;
  }();
  return choice;
}

}  // namespace sd::bench
