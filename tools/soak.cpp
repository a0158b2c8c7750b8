// The soak: long headless runs of the game at full speed, in one part each, for the
// AddressSanitizer + UBSan build (`make soak`), which then reports any memory fault, undefined
// behaviour or leak by itself.
//
//   stardrift_soak campaign [--levels A-B] [options]
//   stardrift_soak endless [--frames N] [--segment N] [options]
//   options: [--seed N] [--assets DIR] [--report FILE] [--frame-limit MEDIANS] [--pilot M]
//            [--difficulty D]
//
// campaign: the autopilot plays levels A to B (1-60) from a fresh save in a scratch folder,
// through the menu, the map and the shop (the balance tool's campaign player).
// endless: the autopilot plays endless mode for N frames (432000: two hours of game time),
// measured in stretches of --segment frames (36000: ten minutes).
//
// Every frame, the part measures the live entity count (active and all), the pooled clones
// (all, and by template), the pools' storage and the frame's processor and wall time. It
// prints the peaks by level (campaign) or by stretch (endless), with a line on stderr as each
// ends, the peak memory (ru_maxrss), the median and the worst frame, and writes them as JSON to
// FILE. It fails (exit code 1) when
//  - the campaign did not reach level B won, or the endless run ended early;
//  - a figure keeps growing: on the level map, its last visit against the visit halfway
//    through the campaign, or the last stretch against the first half of the run (endless),
//    by more than a quarter and 64;
//  - a frame of play (the level scene) takes more than --frame-limit (10) times the median
//    frame of play, in the thread's processor time (other processes on a shared machine do
//    not count). In the campaign, the frames over the limit are timed again in a replay of
//    the same run (same seed, so the same frames), and a frame counts only when it is over the
//    limit both times: another tenant's burst on a shared machine slows one frame once, the
//    game's own cost slows it every time. A frame's time is the game's: from the world's update through presenting and
//    the next poll, without the input sources' turn (the autopilot deciding). The frames that
//    load a scene or are its first (or come while the level's pools still fill in the
//    background), and those of the menus and the map (where a press lays
//    the screen out again), are reported by scene, not judged. --frame-limit 0 reports the
//    frame times without judging them (the short soaks of the test suite: tests are not timed).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "content/map_scene.hpp"
#include "launch/balance.hpp"
#include "launch/storage_commands.hpp"
#include "pilot/autopilot.hpp"
#include "platform/app/app.hpp"
#include "platform/formats/json.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/storage/background_writer.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"
#include "words/difficulty.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The thread's processor time in milliseconds: what the frame cost, without the time the
// shared machine gave to other processes.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the kernel did for the thread so far: its system time (ms) and its page faults.
struct KernelShare {
  double sys_ms = 0;
  long faults = 0;
};
KernelShare kernel_share() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return {static_cast<double>(u.ru_stime.tv_sec) * 1e3 + static_cast<double>(u.ru_stime.tv_usec) / 1e3,
          u.ru_minflt + u.ru_majflt};
}

struct Peaks {
  std::size_t active = 0, total = 0, pooled = 0, pool_storage = 0;
  std::map<std::string, std::size_t> by_template;
  long long frames = 0;

  void take(const Peaks& o) {
    active = std::max(active, o.active);
    total = std::max(total, o.total);
    pooled = std::max(pooled, o.pooled);
    pool_storage = std::max(pool_storage, o.pool_storage);
    for (const auto& [name, n] : o.by_template) by_template[name] = std::max(by_template[name], n);
    frames += o.frames;
  }

  std::string json() const {
    sd::JsonObject o;
    o.set("frames", frames);
    o.set("entities_active", active);
    o.set("entities_total", total);
    o.set("entities_pooled", pooled);
    o.set("pool_storage", pool_storage);
    sd::JsonObject t;
    for (const auto& [name, n] : by_template) t.set(name, n);
    o.set("pooled_by_template", t);
    return o.str();
  }
};

// A figure of `late` has outgrown `early` (by more than a quarter and 64).
bool outgrown(std::size_t late, std::size_t early) { return late > early + early / 4 + 64; }

// Frame times in constant memory (a two-hour run has 432,000 frames, and the soak must not
// grow by its own records while it measures the game's memory): a histogram of 1 % wide bins
// from a microsecond up, which gives the median and the count above a limit to within a bin,
// the slowest few frames in full, and the wall times' histogram beside.
class Times {
public:
  struct Frame {
    double ms = 0;       // processor time
    double wall_ms = 0;  // wall time
    long long frame = 0;
    std::string where;    // the peaks' key: the level, or the stretch
    long long since = 0;  // frames since the scene (or the attempt) began
    long long made = 0;   // entities the frame added to the world (new clones: a pool ran dry)
    double sys_ms = 0;    // of `ms`, the kernel's share for the thread (page faults, system calls)
    long faults = 0;      // page faults in the frame
  };

  void add(double ms, double wall_ms, long long frame, const std::string& where, long long since, long long made = 0,
           KernelShare kernel = {}) {
    ++bins_[bin(ms)];
    ++wall_bins_[bin(wall_ms)];
    ++count_;
    worst_wall_ = std::max(worst_wall_, wall_ms);
    if (slowest_.size() < kKept || ms > slowest_.back().ms) {
      slowest_.push_back({ms, wall_ms, frame, where, since, made, kernel.sys_ms, kernel.faults});
      std::sort(slowest_.begin(), slowest_.end(), [](const Frame& x, const Frame& y) { return x.ms > y.ms; });
      if (slowest_.size() > kKept) slowest_.pop_back();
    }
  }

  std::size_t count() const { return count_; }
  double median() const { return quantile(bins_, count_); }
  double wall_median() const { return quantile(wall_bins_, count_); }
  double worst() const { return slowest_.empty() ? 0.0 : slowest_.front().ms; }
  double worst_wall() const { return worst_wall_; }
  const std::vector<Frame>& slowest() const { return slowest_; }
  // Frames slower than `limit`: those of the bins wholly above it.
  std::size_t over(double limit) const {
    std::size_t n = 0;
    for (std::size_t b = 0; b < kBins; ++b)
      if (lower(b) > limit) n += bins_[b];
    return n;
  }

private:
  static constexpr std::size_t kBins = 2048;  // 1 us to beyond a minute
  static constexpr std::size_t kKept = 32;
  static constexpr double kStep = 1.01;
  static std::size_t bin(double ms) {
    if (!(ms > 0.001)) return 0;
    const double b = std::log(ms / 0.001) / std::log(kStep) + 1.0;
    return std::min(kBins - 1, static_cast<std::size_t>(b));
  }
  static double lower(std::size_t b) { return b == 0 ? 0.0 : 0.001 * std::pow(kStep, static_cast<double>(b - 1)); }
  static double quantile(const std::array<std::uint32_t, kBins>& bins, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t b = 0; b < kBins; ++b) {
      seen += bins[b];
      if (seen * 2 > count) return lower(b) * std::sqrt(kStep);  // the middle of its bin
    }
    return 0.0;
  }
  std::array<std::uint32_t, kBins> bins_{}, wall_bins_{};
  std::size_t count_ = 0;
  double worst_wall_ = 0;
  std::vector<Frame> slowest_;
};

// What the soak watches, frame by frame.
class Watch {
public:
  // Called at the start of every frame: the frame before it has just ended.
  // Installs the watch: first among the frame's input sources, where the game's previous frame
  // has just ended, and just before the world's frame, where the game's frame begins. The time
  // between is the game's frame (the world's update, presenting, the next poll); the input
  // sources' own time (the autopilot deciding) is the test's, not the game's.
  void install(sd::World& w) {
    sd::FrameHooks& hooks = w.service<sd::FrameHooks>();
    hooks.before_frame.insert(hooks.before_frame.begin(), [this](sd::World& wd) { frame(wd); });
    hooks.frame_seconds.push_back([this](sd::World&, float&) {
      last_ = Clock::now();
      last_cpu_ = cpu_ms();
      last_kernel_ = kernel_share();
    });
  }

  void frame(sd::World& w) {
    const Clock::time_point now = Clock::now();
    const double cpu = cpu_ms();
    const KernelShare kernel = kernel_share();
    // The scene as it is now: its name and, in a level, the attempt (a retry loads the level
    // scene again under the same name).
    std::string scene = w.scene_name();
    const sd::GamePlayController* gc = scene == sd::kLevelScene ? sd::GamePlayController::Instance.get() : nullptr;
    const sd::ObjectId attempt = gc ? gc->id() : sd::ObjectId{};
    const bool changed = !started_ || scene != scene_ || !(attempt == attempt_);
    if (started_) {
      // The frame that just ended: one that loaded a scene, or the first of a scene (which
      // starts its objects), is a scene start.
      const double wall = std::chrono::duration<double, std::milli>(now - last_).count();
      const double ms = cpu - last_cpu_;
      const long long since = frame_ - scene_began_;
      if (changed || first_of_scene_ || warming_) {
        loads_.add(ms, wall, frame_, scene_, since);
      } else {
        const long long made = static_cast<long long>(w.entity_count()) - static_cast<long long>(entities_);
        const KernelShare share{kernel.sys_ms - last_kernel_.sys_ms, kernel.faults - last_kernel_.faults};
        by_scene_[scene_].add(ms, wall, frame_, key_, since, made, share);
        if (scene_ == sd::kLevelScene) play_.add(ms, wall, frame_, key_, since, made, share);
        if (retime && scene_ == sd::kLevelScene)
          if (const auto it = retime->find(frame_); it != retime->end()) it->second = {key_, ms};
      }
    }
    first_of_scene_ = changed;
    // A level's pools fill a few clones a frame in its first seconds: those frames still build
    // the scene.
    const sd::ObjectPool* filling = sd::ObjectPool::Instance.get();
    warming_ = filling && filling->owed_clones() > 0;
    entities_ = w.entity_count();
    if (changed) scene_began_ = frame_ + 1;
    started_ = true;
    ++frame_;
    scene_ = scene;
    attempt_ = attempt;

    Peaks p;
    p.frames = 1;
    p.active = w.active_entity_count();
    p.total = w.entity_count();
    const sd::ObjectPool* pool = sd::ObjectPool::Instance.get();
    if (pool) {
      p.pooled = pool->pooled_count();
      p.pool_storage = pool->storage_slots();
    }
    std::string key = scene;
    if (gc) {
      char name[32];
      std::snprintf(name, sizeof name, "level %02d", gc->levelgame);
      key = name;
    }
    if (segment_of) key = segment_of(w);
    Peaks& peaks = peaks_[key];
    peaks.take(p);
    if (pool)
      pool->for_each_pool([&peaks](const sd::Entity& tpl, std::size_t n) {
        std::size_t& most = peaks.by_template[tpl.name];
        most = std::max(most, n);
      });
    if (gc) ++play_frames_;
    if (key != key_) {
      // Progress, as each level attempt or stretch ends.
      if (const auto it = peaks_.find(key_);
          it != peaks_.end() && (key_.rfind("level", 0) == 0 || key_.rfind("stretch", 0) == 0)) {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::fprintf(
            stderr,
            "soak: %s done: %lld frames, peaks active %zu, total %zu, pooled %zu, pool storage %zu; rss %.1f MB\n",
            key_.c_str(), it->second.frames, it->second.active, it->second.total, it->second.pooled,
            it->second.pool_storage, static_cast<double>(u.ru_maxrss) / 1024.0);
      }
      key_ = key;
    }
    if (scene == sd::kMapScene) {
      // The map between levels: what is alive there must not creep from visit to visit.
      if (map_visits_.empty() || !on_map_)
        map_visits_.push_back(p);
      else
        map_visits_.back().take(p);
    } else if (on_map_ && !map_visits_.empty()) {
      const Peaks& v = map_visits_.back();
      std::fprintf(stderr, "soak: map visit %zu: active %zu, total %zu, pooled %zu, pool storage %zu\n",
                   map_visits_.size(), v.active, v.total, v.pooled, v.pool_storage);
    }
    on_map_ = scene == sd::kMapScene;
  }

  // Where the peaks of a frame go, when not by scene and level (endless: by ten minutes).
  std::function<std::string(sd::World&)> segment_of;

  // A replay's watch: the frames of play to time again (by their number in the run), and what
  // this run measured for each (its place, its processor time; ms < 0: not reached as play).
  struct Retimed {
    std::string where;
    double ms = -1;
  };
  std::map<long long, Retimed>* retime = nullptr;

  Times play_, loads_;                     // frames of play; frames that load or begin a scene
  std::map<std::string, Times> by_scene_;  // the other frames by scene, play among them
  std::map<std::string, Peaks> peaks_;
  std::vector<Peaks> map_visits_;
  long long play_frames_ = 0;  // frames in the level scene

private:
  Clock::time_point last_;
  double last_cpu_ = 0;
  KernelShare last_kernel_;
  bool started_ = false, first_of_scene_ = true, on_map_ = false, warming_ = false;
  long long frame_ = 0, scene_began_ = 0;
  std::size_t entities_ = 0;  // the world's entities as the previous frame began
  std::string scene_, key_;
  sd::ObjectId attempt_{};
};

struct Args {
  std::string part;
  int from = 1, to = 60;
  long long frames = 432000;
  long long segment = 36000;  // endless: frames a stretch (ten minutes of game time)
  double frame_limit = 10.0;  // a frame of play may take this many medians; 0: reported only
  std::uint64_t seed = 1;
  std::string assets, report;
  std::string pilot = "expert";              // the autopilot's skill model
  std::optional<sd::Difficulty> difficulty;  // unset: the scratch save's setting, Normal
};

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::string scratch_folder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "stardrift-soak-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// The endless part: the game as `--headless --endless --autopilot --frames N` starts it.
bool play_endless(const Args& a, const std::string& data_dir, Watch& watch, long long& played, std::string& error) {
  sd::World world;
  world.make_current();
  sd::GameOptions o;
  o.headless = true;
  o.endless = true;
  o.autopilot = true;
  o.frames = a.frames;
  o.seed = a.seed;
  o.pilot = a.pilot;
  o.difficulty = a.difficulty;
  o.assets_dir = a.assets;
  o.data_dir = data_dir;
  world.service<sd::LaunchOptions>().options = o;
  world.service<sd::GameLaunch>().options = o;
  if (sd::start_storage(world, o)) {
    error = "the scratch data folder could not be set up";
    return false;
  }
  if (const std::string missing = sd::content::missing_game_data(world, o.assets_dir); !missing.empty()) {
    error = missing;
    return false;
  }
  world.random().seed_with(a.seed);
  sd::content::register_scenes(world);
  sd::content::apply_level_options(world, o);
  if (!world.load_scene(sd::kLevelScene)) {
    error = "the level scene could not be loaded";
    return false;
  }
  sd::pilot::Autopilot& pilot = sd::pilot::install_autopilot(world);
  // Endless mode is played for as long as the soak lasts: every lost run is tried again, and a
  // long run is not restarted.
  pilot.tuning.attempts = std::numeric_limits<int>::max();
  pilot.tuning.give_up_after = std::numeric_limits<float>::infinity();
  pilot.set_role(sd::pilot::Role::Player);
  watch.install(world);
  const long long segment = a.segment;
  watch.segment_of = [segment](sd::World& w) {
    const long long n = w.time().frame_count / segment;
    char name[64];
    std::snprintf(name, sizeof name, "stretch %03lld", n + 1);
    return std::string(name);
  };
  sd::HeadlessBackend backend;
  const int code = sd::run_loop(world, backend, o);
  played = world.time().frame_count;
  if (code != 0) {
    error = "the run ended with exit code " + std::to_string(code);
    return false;
  }
  if (played < a.frames) {
    error = "the run ended after " + std::to_string(played) + " of " + std::to_string(a.frames) + " frames";
    return false;
  }
  return true;
}

bool parse(int argc, char** argv, Args& a) {
  if (argc < 2) return false;
  a.part = argv[1];
  if (a.part != "campaign" && a.part != "endless") return false;
  for (int i = 2; i < argc; ++i) {
    const std::string k = argv[i];
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (k == "--levels") {
      if (std::sscanf(v.c_str(), "%d-%d", &a.from, &a.to) != 2 || a.from < 1 || a.to < a.from) return false;
    } else if (k == "--frames") {
      a.frames = std::atoll(v.c_str());
      if (a.frames < 1) return false;
    } else if (k == "--segment") {
      a.segment = std::atoll(v.c_str());
      if (a.segment < 1) return false;
    } else if (k == "--frame-limit") {
      a.frame_limit = std::atof(v.c_str());
      if (a.frame_limit < 0) return false;
    } else if (k == "--seed") {
      a.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (k == "--pilot") {
      bool known = false;
      for (const char* m : sd::pilot::kSkillModels) known = known || v == m;
      if (!known) return false;
      a.pilot = v;
    } else if (k == "--difficulty") {
      a.difficulty = sd::difficulty_named(v);
      if (!a.difficulty) return false;
    } else if (k == "--assets") {
      a.assets = v;
    } else if (k == "--report") {
      a.report = v;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: stardrift_soak campaign [--levels A-B] [options]\n"
                 "       stardrift_soak endless [--frames N] [--segment N] [options]\n"
                 "options: [--seed N] [--assets DIR] [--report FILE] [--frame-limit MEDIANS] [--pilot M]\n"
                 "         [--difficulty relaxed|normal|hard]\n");
    return 2;
  }
  const std::string folder = scratch_folder();
  if (folder.empty()) {
    std::fprintf(stderr, "soak: cannot make a scratch folder\n");
    return 1;
  }
  // As in the game: saves are written off the frame.
  sd::files::BackgroundWriter::instance().set_enabled(true);
  const Clock::time_point began = Clock::now();
  Watch watch;
  std::vector<std::string> failures;
  sd::JsonObject report;
  report.set("part", a.part);
  report.set("seed", static_cast<long long>(a.seed));
  report.set("pilot", a.pilot);
  report.set("difficulty", sd::difficulty_word(a.difficulty.value_or(sd::Difficulty::Normal)));

  if (a.part == "campaign") {
    sd::GameOptions given;
    given.assets_dir = a.assets;
    given.pilot = a.pilot;
    given.difficulty = a.difficulty;
    const sd::launch::CampaignRecord c = sd::launch::play_campaign(given, a.seed, folder + "/data", a.from, a.to,
                                                                   [&watch](sd::World& w) { watch.install(w); });
    int won = 0, attempts = 0;
    bool last_won = false;
    for (const sd::launch::LevelRecord& r : c.levels) {
      won += r.won;
      attempts += r.attempts;
      if (r.level == a.to && r.won) last_won = true;
    }
    std::printf("campaign: levels %d-%d, %zu played, %d won, %d attempts%s%s\n", a.from, a.to, c.levels.size(), won,
                attempts, c.error.empty() ? "" : "; ", c.error.c_str());
    report.set("levels", std::to_string(a.from) + "-" + std::to_string(a.to));
    report.set("levels_played", c.levels.size());
    report.set("levels_won", won);
    report.set("attempts", attempts);
    if (!c.error.empty())
      failures.push_back("the campaign: " + c.error);
    else if (!last_won)
      failures.push_back("the campaign did not win level " + std::to_string(a.to));
    // The map between levels: its figures on the last visit against the first.
    // The map grows with the campaign, within bounds: a won level shows its stars, a new gun
    // level or enemy kind makes its template once, and the pools keep the clones the busiest
    // level so far needed. What must not happen is growth that goes on: the last visit is
    // measured against the visit halfway through.
    std::vector<std::string> visits;
    for (const Peaks& v : watch.map_visits_) visits.push_back(v.json());
    report.set_raw("map_visits", sd::json_array(visits));
    if (watch.map_visits_.size() >= 3) {
      const Peaks& first = watch.map_visits_[watch.map_visits_.size() / 2];
      const Peaks& last = watch.map_visits_.back();
      std::printf(
          "map: %zu visits; entities (active/all) %zu/%zu halfway, %zu/%zu on the last; pool storage %zu then %zu\n",
          watch.map_visits_.size(), first.active, first.total, last.active, last.total, first.pool_storage,
          last.pool_storage);
      if (outgrown(last.total, first.total) || outgrown(last.active, first.active) ||
          outgrown(last.pool_storage, first.pool_storage) || outgrown(last.pooled, first.pooled))
        failures.push_back("the entities or pools on the level map kept growing over the second half of the campaign");
    }
  } else {
    long long played = 0;
    std::string error;
    if (!play_endless(a, folder + "/data", watch, played, error)) failures.push_back("endless: " + error);
    std::printf("endless: %lld frames (%.1f minutes of game time)\n", played, static_cast<double>(played) / 3600.0);
    report.set("frames", played);
    // The pilot kept playing: the frames of play are nearly all of them (the rest are the
    // popups between a lost run and the next).
    std::printf("endless: %lld frames of play\n", watch.play_frames_);
    report.set("frames_of_play", watch.play_frames_);
    if (watch.play_frames_ < played * 9 / 10)
      failures.push_back("endless: fewer than nine frames in ten were frames of play");
    // The last stretch against the first half.
    std::vector<const Peaks*> segs;
    for (const auto& [name, p] : watch.peaks_) segs.push_back(&p);
    if (segs.size() >= 4) {
      Peaks early;
      for (std::size_t i = 0; i < segs.size() / 2; ++i) early.take(*segs[i]);
      const Peaks& late = *segs.back();
      if (outgrown(late.total, early.total) || outgrown(late.active, early.active) ||
          outgrown(late.pooled, early.pooled) || outgrown(late.pool_storage, early.pool_storage))
        failures.push_back("endless: the entities or pools of the last stretch outgrew the first half's");
      for (const auto& [name, n] : late.by_template) {
        const auto it = early.by_template.find(name);
        if (outgrown(n, it == early.by_template.end() ? 0 : it->second))
          failures.push_back("endless: the pool of " + name + " outgrew the first half's");
      }
    }
  }

  // The peaks, per level or stretch.
  std::printf("%-20s %8s %8s %8s %8s %8s  %s\n", "where", "frames", "active", "total", "pooled", "storage",
              "largest pools");
  std::vector<std::string> rows;
  Peaks all;
  for (const auto& [name, p] : watch.peaks_) {
    all.take(p);
    std::vector<std::pair<std::size_t, std::string>> big;
    for (const auto& [t, n] : p.by_template) big.push_back({n, t});
    std::sort(big.rbegin(), big.rend());
    std::string top;
    for (std::size_t i = 0; i < big.size() && i < 3; ++i)
      top += (i ? ", " : "") + big[i].second + " " + std::to_string(big[i].first);
    std::printf("%-20s %8lld %8zu %8zu %8zu %8zu  %s\n", name.c_str(), p.frames, p.active, p.total, p.pooled,
                p.pool_storage, top.c_str());
    sd::JsonObject row;
    row.set("where", name);
    row.set_raw("peaks", p.json());
    rows.push_back(row.str());
  }
  report.set_raw("peaks", sd::json_array(rows));
  report.set_raw("peaks_overall", all.json());

  // Frame times. The frames judged are those of play (the level scene). The menus and the map
  // spend their frames waiting for a press, and a press there lays the screen out again: they
  // are reported by scene, not judged against the frames of play.
  if (watch.play_.count() > 0) {
    const Times& t = watch.play_;
    const double median = t.median();
    const double limit = (a.frame_limit > 0 ? a.frame_limit : 10.0) * median;
    const std::size_t slow = t.over(limit);
    // Wall time too, for the record: on a shared machine it also holds other processes' turns.
    std::printf("wall time per frame of play: median %.3f ms, worst %.3f ms\n", t.wall_median(), t.worst_wall());
    report.set("frame_wall_median_ms", t.wall_median());
    report.set("frame_wall_worst_ms", t.worst_wall());
    std::printf(
        "frames of play (processor time): %zu timed, median %.3f ms, worst %.3f ms (frame %lld), %zu slower than 10x "
        "the median\n",
        t.count(), median, t.worst(), t.slowest().front().frame, slow);
    report.set("frames_timed", t.count());
    report.set("frame_median_ms", median);
    report.set("frame_worst_ms", t.worst());
    report.set("frame_worst_at", t.slowest().front().frame);
    report.set("frames_over_10x_median", slow);
    std::vector<std::string> scene_rows;
    for (const auto& [scene, st] : watch.by_scene_) {
      const std::size_t over = st.over(10.0 * median);
      std::printf("  %-12s %8zu frames, median %.3f ms, worst %.3f ms, %zu over 10x the median of play\n",
                  scene.c_str(), st.count(), st.median(), st.worst(), over);
      sd::JsonObject row;
      row.set("scene", scene);
      row.set("frames", st.count());
      row.set("median_ms", st.median());
      row.set("worst_ms", st.worst());
      row.set("over_10x_play_median", over);
      scene_rows.push_back(row.str());
    }
    report.set_raw("frames_by_scene", sd::json_array(scene_rows));
    // The slowest frames of play, to find what made them slow.
    for (const Times::Frame& f : t.slowest())
      std::printf(
          "  slow frame of play %lld (%s, frame %lld of the attempt, %lld entities more): %.3f ms, of it %.3f ms "
          "in the kernel, %ld page faults\n",
          f.frame, f.where.c_str(), f.since, f.made, f.ms, f.sys_ms, f.faults);
    std::size_t judged_slow = slow;
    if (slow > 0 && a.frame_limit > 0 && a.part == "campaign" && slow <= t.slowest().size()) {
      // A frame over the limit is timed again in a replay of the same run (the campaign is
      // deterministic: the same seed plays the same frames), and counts as slow only when it is
      // over the limit both times. On a shared machine another tenant's burst can slow any one
      // frame; the game's own cost slows the same frame every time.
      std::map<long long, Watch::Retimed> again;
      for (const Times::Frame& f : t.slowest())
        if (f.ms > limit) again[f.frame] = {};
      Watch replay;
      replay.retime = &again;
      sd::GameOptions given;
      given.assets_dir = a.assets;
      given.pilot = a.pilot;
      given.difficulty = a.difficulty;
      std::fprintf(stderr, "soak: %zu frames over the limit; the campaign plays again to time them once more\n",
                   again.size());
      const sd::launch::CampaignRecord c2 = sd::launch::play_campaign(given, a.seed, folder + "/replay", a.from, a.to,
                                                                      [&replay](sd::World& w) { replay.install(w); });
      judged_slow = 0;
      std::vector<std::string> rows;
      for (const Times::Frame& f : t.slowest()) {
        if (!(f.ms > limit)) continue;
        const Watch::Retimed& r = again[f.frame];
        const bool same = r.ms >= 0 && r.where == f.where;
        const bool confirmed = !same || r.ms > limit;  // a replay that went elsewhere confirms nothing away
        judged_slow += confirmed ? 1 : 0;
        std::printf("  frame of play %lld (%s) over the limit of %.3f ms: %.3f ms, in the replay %s%.3f ms: %s\n",
                    f.frame, f.where.c_str(), limit, f.ms, same ? "" : "(not the same frame) ", r.ms,
                    confirmed ? "slow both times" : "not slow again");
        sd::JsonObject row;
        row.set("frame", f.frame);
        row.set("where", f.where);
        row.set("ms", f.ms);
        row.set("replay_ms", r.ms);
        row.set("replay_same_frame", same);
        row.set("slow_both_times", confirmed);
        rows.push_back(row.str());
      }
      if (!c2.error.empty()) failures.push_back("the replay of the campaign: " + c2.error);
      report.set_raw("frames_over_limit_retimed", sd::json_array(rows));
    }
    report.set("frames_slow_both_times", judged_slow);
    if (judged_slow > 0 && a.frame_limit > 0)
      failures.push_back(std::to_string(judged_slow) + " frames of play were slower than " +
                         std::to_string(a.frame_limit) + " times the median" +
                         (a.part == "campaign" ? " (in the run and in its replay)" : ""));
  }
  if (watch.loads_.count() > 0) {
    const Times::Frame& load = watch.loads_.slowest().front();
    std::printf("scene starts: %zu, the slowest %.3f ms (frame %lld, %s)\n", watch.loads_.count(), load.ms, load.frame,
                load.where.c_str());
    report.set("scene_starts", watch.loads_.count());
    report.set("scene_start_worst_ms", load.ms);
  }
  const long rss = peak_rss_kb();
  const double wall = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("peak memory: %.1f MB (ru_maxrss); wall time %.0f s\n", static_cast<double>(rss) / 1024.0, wall);
  report.set("peak_rss_kb", static_cast<long long>(rss));
  report.set("wall_s", wall);
  std::vector<std::string> fails;
  for (const std::string& f : failures) {
    std::printf("FAIL: %s\n", f.c_str());
    fails.push_back("\"" + f + "\"");
  }
  report.set_raw("failures", sd::json_array(fails));
  if (!a.report.empty()) {
    std::ofstream f(a.report, std::ios::binary | std::ios::trunc);
    f << report.str() << "\n";
    if (!f) {
      std::fprintf(stderr, "soak: cannot write %s\n", a.report.c_str());
      failures.push_back("report");
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("%s\n", failures.empty() ? "soak: passed" : "soak: FAILED");
  return failures.empty() ? 0 : 1;
}
