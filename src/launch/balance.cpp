#include "launch/balance.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "content/menu_scene.hpp"
#include "launch/storage_commands.hpp"
#include "pilot/autopilot.hpp"
#include "pilot/tuning.hpp"
#include "platform/app/app.hpp"
#include "platform/formats/json.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_script.hpp"
#include "player/player.hpp"
#include "words/difficulty.hpp"
#include "words/offers.hpp"
#include "words/pref_keys.hpp"

namespace sd::launch {

using pilot::Autopilot;
using pilot::install_autopilot;
using pilot::Role;

namespace {

// Measures the campaign from outside, frame by frame: it reads the game's state (this is the
// measuring tool, not the player) and ends the run when the campaign is over.
class CampaignLog {
public:
  CampaignLog(int to, long long budget, bool go_on) : to_(to), budget_(budget), go_on_(go_on) {}

  void frame(World& w) {
    Autopilot& pilot = w.service<Autopilot>();
    if (++frames_ > budget_) {
      finish(w, "the frame budget ran out");
      return;
    }
    if (const int gave_up = pilot.gave_up_level(); gave_up != 0) {
      if (!go_on_ || gave_up < 0 || gave_up >= to_) {
        finish(w, "");
        return;
      }
      // The level stays lost; the next one is opened, as for a player who skipped it, and the
      // map is shown again so that its marker stands on it.
      if (w.scene_name() != kMapScene) return;
      end_attempt(w);
      Prefs& prefs = w.service<Prefs>();
      prefs.set_int(keys::MaxLevel.name, std::max(keys::read(prefs, keys::MaxLevel), gave_up + 1));
      w.load_scene(kMapScene);
      pilot.set_role(Role::Player);
      return;
    }
    if (pilot.campaign_done()) {
      finish(w, "");
      return;
    }
    if (pilot.role() == Role::Off) {
      finish(w, "the autopilot stopped");
      return;
    }
    if (w.scene_name() != kLevelScene) return;
    GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc) return;
    const Prefs& prefs = w.service<Prefs>();
    const int shields = keys::read(prefs, keys::Itemprotect), ultimates = keys::read(prefs, keys::Itemulti);
    if (!(gc->id() == attempt_)) {
      // A new attempt: of the level in play, or the first of the next one.
      end_attempt(w);
      attempt_ = gc->id();
      if (levels_.empty() || levels_.back().level != gc->levelgame || levels_.back().won) {
        levels_.push_back(LevelRecord{});
        levels_.back().level = gc->levelgame;
      }
      ++levels_.back().attempts;
      started_ = w.time().time;
      last_kill_ = -1.0;
      won_ = false;
      ended_ = false;
      shields_ = shields;
      ultimates_ = ultimates;
    }
    LevelRecord& r = levels_.back();
    r.shields += std::max(0, shields_ - shields);
    r.ultimates += std::max(0, ultimates_ - ultimates);
    shields_ = shields;
    ultimates_ = ultimates;
    int bullets = 0;
    if (Transform* root = gc->Trans.get())
      for (Transform* t : root->children())
        if (t->entity().active() && t->entity().tag == "DanEnemy") ++bullets;
    r.bullets_peak = std::max(r.bullets_peak, bullets);
    if (last_kill_ < 0.0 && gc->calls_pending("popUpWin")) {
      last_kill_ = w.time().time;
      r.health_left = gc->cur_Health;
    }
    if (gc->isShowGameOver) end_attempt(w);
    if (!won_ && gc->isShowWin) {
      ended_ = true;
      won_ = true;
      r.won = true;
      r.time_s = (last_kill_ >= 0.0 ? last_kill_ : w.time().time) - started_;
      r.score = PlayerCs::Ins ? PlayerCs::Ins->ScorePlayer : 0;
      r.stars = GamePlayController::stars_for_score(r.score);
      if (r.level >= to_) finish(w, "");
    }
  }

  // A lost (or abandoned) attempt adds its seconds to the level's.
  void end_attempt(World& w) {
    if (ended_ || levels_.empty()) return;
    ended_ = true;
    if (!won_) levels_.back().time_s += w.time().time - started_;
  }

  void finish(World& w, std::string why) {
    if (done_) return;
    done_ = true;
    end_attempt(w);
    error_ = std::move(why);
    w.request_quit();
  }

  std::vector<LevelRecord> levels_;
  std::string error_;
  bool done_ = false;

private:
  int to_;
  long long budget_;
  bool go_on_;
  long long frames_ = 0;
  ObjectId attempt_{};
  double started_ = 0.0, last_kill_ = -1.0;
  bool won_ = false;
  bool ended_ = true;
  int shields_ = 0, ultimates_ = 0;
};

std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The line format a campaign process hands its parent: one level a line.
std::string to_lines(const CampaignRecord& c) {
  std::string s = "seed " + std::to_string(c.seed) + "\n";
  if (!c.error.empty()) s += "error " + c.error + "\n";
  for (const LevelRecord& r : c.levels)
    s += "level " + std::to_string(r.level) + " " + std::to_string(r.attempts) + " " + (r.won ? "1" : "0") + " " +
         fixed(r.time_s, 3) + " " + std::to_string(r.score) + " " + std::to_string(r.stars) + " " +
         fixed(r.health_left, 3) + " " + std::to_string(r.shields) + " " + std::to_string(r.ultimates) + " " +
         std::to_string(r.bullets_peak) + "\n";
  return s;
}

bool from_lines(const std::string& text, CampaignRecord& c) {
  std::istringstream in(text);
  std::string word;
  bool seeded = false;
  while (in >> word) {
    if (word == "seed") {
      if (!(in >> c.seed)) return false;
      seeded = true;
    } else if (word == "error") {
      std::getline(in, c.error);
      if (!c.error.empty() && c.error.front() == ' ') c.error.erase(0, 1);
    } else if (word == "level") {
      LevelRecord r;
      int won = 0;
      if (!(in >> r.level >> r.attempts >> won >> r.time_s >> r.score >> r.stars >> r.health_left >> r.shields >>
            r.ultimates >> r.bullets_peak))
        return false;
      r.won = won != 0;
      c.levels.push_back(r);
    } else {
      return false;
    }
  }
  return seeded;
}

std::string temp_folder(const char* stem) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (std::string(stem) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

CampaignRecord play_campaign(const GameOptions& given, std::uint64_t seed, const std::string& data_dir, int from,
                             int to, const std::function<void(World&)>& prepare, bool go_on) {
  CampaignRecord out;
  out.seed = seed;
  World world;
  world.make_current();
  GameOptions o;
  o.headless = true;
  o.assets_dir = given.assets_dir;
  o.data_dir = data_dir;
  o.seed = seed;
  o.pilot = given.pilot;
  o.difficulty = given.difficulty;
  world.service<LaunchOptions>().options = o;
  world.service<GameLaunch>().options = o;
  if (const auto code = start_storage(world, o)) {
    out.error = "the scratch data folder could not be set up";
    return out;
  }
  if (const std::string missing = content::missing_game_data(world, o.assets_dir); !missing.empty()) {
    out.error = missing;
    return out;
  }
  // A fresh save; a later first level is unlocked, with nothing else.
  if (from > 1) world.service<Prefs>().set_int(keys::MaxLevel.name, from);
  world.random().seed_with(seed);
  content::register_scenes(world);
  world.load_scene(content::default_scene());
  Autopilot& pilot = install_autopilot(world);
  pilot.policy.next_level = false;  // through the map, for the shop
  pilot.policy.shop = true;
  pilot.set_role(Role::Player);
  if (given.attempts > 0) pilot.tuning.attempts = given.attempts;
  // Enough frames for every level's attempts at their longest, and the menus between.
  const long long per_level = static_cast<long long>(pilot.tuning.attempts) *
                              static_cast<long long>((pilot.tuning.give_up_after + 30.f) * 60.f);
  auto log = std::make_shared<CampaignLog>(to, per_level * (to - from + 1) + 3600, go_on);
  world.service<FrameHooks>().before_frame.push_back([log](World& w) { log->frame(w); });
  if (prepare) prepare(world);
  HeadlessBackend backend;
  GameOptions loop;
  loop.headless = true;
  run_loop(world, backend, loop);
  out.levels = log->levels_;
  out.error = log->error_;
  return out;
}

std::string buying_rule() {
  // The nouns of the offers the pilot buys one way, joined as "a", "a and b", "a, b and c".
  auto nouns = [](offers::PilotBuys way, std::size_t* count) {
    std::string all;
    std::size_t n = 0, total = 0;
    for (const offers::Offer& o : offers::kOffers) total += o.pilot == way ? 1 : 0;
    for (const offers::Offer& o : offers::kOffers) {
      if (o.pilot != way) continue;
      if (n > 0) all += n + 1 == total ? " and " : ", ";
      all += o.noun;
      ++n;
    }
    if (count) *count = n;
    return all;
  };
  std::size_t stocked = 0, upgrades = 0;
  const std::string stock = nouns(offers::PilotBuys::Stock, &stocked);
  const std::string upgrade = nouns(offers::PilotBuys::Upgrade, &upgrades);
  const char* first_stock = "";
  for (const offers::Offer& o : offers::kOffers)
    if (o.pilot == offers::PilotBuys::Stock) {
      first_stock = o.noun;
      break;
    }
  std::string rule = "after every won level, on the map: while the coins pay for one, buy ";
  if (stocked > 0) {
    rule += stock + " up to the pilot's shop_reserve";
    if (stocked > 1) rule += std::string(" (the one owned fewer of, ") + first_stock + " on a tie)";
    rule += ", then ";
  }
  if (upgrades > 0) rule += upgrade + (upgrades > 1 ? " up to their limits" : " up to its limit");
  if (stocked > 0) rule += (upgrades > 0 ? ", then " : "") + stock + " up to the pilot's shop_cap";
  return rule;
}

namespace {

std::string runs_json(const std::vector<CampaignRecord>& runs) {
  std::vector<std::string> items;
  for (const CampaignRecord& c : runs) {
    JsonObject run;
    run.set("seed", static_cast<long long>(c.seed));
    std::vector<std::string> levels;
    for (const LevelRecord& r : c.levels) {
      JsonObject l;
      l.set("level", r.level);
      l.set("attempts", r.attempts);
      l.set("won", r.won);
      l.set("time_s", std::round(r.time_s * 100.0) / 100.0);
      l.set("score", r.score);
      l.set("stars", r.stars);
      l.set("health_left", std::round(r.health_left * 10.0) / 10.0);
      l.set("shields", r.shields);
      l.set("ultimates", r.ultimates);
      l.set("bullets_peak", r.bullets_peak);
      levels.push_back(l.str());
    }
    run.set_raw("levels", json_array(levels));
    if (!c.error.empty()) run.set("error", c.error);
    items.push_back(run.str());
  }
  return json_array(items);
}

}  // namespace

std::string balance_json(const std::vector<BalanceEntry>& entries, int from, int to, int attempts) {
  std::vector<std::string> pilots;
  for (const BalanceEntry& e : entries) {
    JsonObject p;
    p.set("pilot", e.pilot);
    p.set("difficulty", e.difficulty);
    p.set_raw("runs", runs_json(e.runs));
    pilots.push_back(p.str());
  }
  JsonObject o;
  o.set("version", STARDRIFT_VERSION);
  o.set("levels", std::to_string(from) + "-" + std::to_string(to));
  o.set("attempts", attempts);
  o.set("buying_rule", buying_rule());
  o.set_raw("pilots", json_array(pilots));
  return o.str() + "\n";
}

std::string balance_summary(const std::vector<BalanceEntry>& entries, int from, int to) {
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
  };
  char line[256];
  std::string s;
  std::snprintf(line, sizeof line, "%-15s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "pilot", "levels", "won", "in 1",
                "in 3", "in 5", "time", "longest", "3 stars", "health");
  s += line;
  for (const BalanceEntry& e : entries)
    for (int first = from; first <= to; first = (first - 1) / 10 * 10 + 11) {
      const int last = std::min(to, (first - 1) / 10 * 10 + 10);
      int played = 0, won = 0, in1 = 0, in3 = 0, in5 = 0, three = 0;
      std::vector<double> times, health;
      double longest = 0.0;
      for (const CampaignRecord& c : e.runs)
        for (const LevelRecord& r : c.levels) {
          if (r.level < first || r.level > last) continue;
          ++played;
          if (!r.won) continue;
          ++won;
          in1 += r.attempts <= 1 ? 1 : 0;
          in3 += r.attempts <= 3 ? 1 : 0;
          in5 += r.attempts <= 5 ? 1 : 0;
          three += r.stars >= 3 ? 1 : 0;
          times.push_back(r.time_s);
          health.push_back(r.health_left);
          longest = std::max(longest, r.time_s);
        }
      if (played == 0) continue;
      auto share = [&](int n) { return std::to_string(n) + "/" + std::to_string(played); };
      const std::string levels = std::to_string(first) + "-" + std::to_string(last);
      const std::string stars = won > 0 ? std::to_string(100 * three / won) + "%" : "-";
      std::snprintf(line, sizeof line, "%-15s %7s %7s %7s %7s %7s %7.0f %7.0f %7s %7.0f\n", e.label().c_str(),
                    levels.c_str(), share(won).c_str(), share(in1).c_str(), share(in3).c_str(), share(in5).c_str(),
                    median(times), longest, stars.c_str(), median(health));
      s += line;
    }
  return s;
}

std::string balance_table(const std::vector<CampaignRecord>& runs, int from, int to) {
  char line[256];
  std::string s;
  std::snprintf(line, sizeof line, "%5s %5s %8s %8s %7s %6s %7s %6s %6s %6s\n", "level", "won", "attempts", "time_s",
                "score", "stars", "health", "shield", "ulti", "bullet");
  s += line;
  for (int level = from; level <= to; ++level) {
    int played = 0, won = 0, attempts_max = 0, stars_min = 3, stars_max = 0, shields = 0, ultimates = 0, peak = 0;
    double attempts = 0, time = 0, score = 0, health = 0;
    for (const CampaignRecord& c : runs)
      for (const LevelRecord& r : c.levels) {
        if (r.level != level) continue;
        ++played;
        attempts += r.attempts;
        attempts_max = std::max(attempts_max, r.attempts);
        shields += r.shields;
        ultimates += r.ultimates;
        peak = std::max(peak, r.bullets_peak);
        if (!r.won) continue;
        ++won;
        time += r.time_s;
        score += r.score;
        health += r.health_left;
        stars_min = std::min(stars_min, r.stars);
        stars_max = std::max(stars_max, r.stars);
      }
    if (played == 0) continue;
    const double n = won > 0 ? won : 1;
    char stars[16] = "-";
    if (won > 0 && stars_min == stars_max)
      std::snprintf(stars, sizeof stars, "%d", stars_min);
    else if (won > 0)
      std::snprintf(stars, sizeof stars, "%d-%d", stars_min, stars_max);
    std::snprintf(line, sizeof line, "%5d %2d/%-2d %4.1f (%d) %8.1f %7.0f %6s %7.0f %6d %6d %6d\n", level, won, played,
                  attempts / played, attempts_max, time / n, score / n, stars, health / n, shields, ultimates, peak);
    s += line;
  }
  return s;
}

std::string chart_path(const std::string& report) {
  std::filesystem::path p(report);
  p.replace_extension(".png");
  return p.string();
}

// Every campaign of one pilot, several at once, each in a process of its own; false when a
// campaign could not even be started (said on stderr). `failed` counts the campaigns that
// failed or ended in error.
bool play_runs(const GameOptions& opt, int from, int to, std::vector<CampaignRecord>& results, int& failed) {
  const std::uint64_t first_seed = opt.seed.value_or(1);
  const int runs = opt.runs;
  const int jobs = std::max(1, std::min(runs, opt.jobs > 0 ? opt.jobs : 4));
  results.assign(static_cast<std::size_t>(runs), CampaignRecord{});
  int next = 0;
  struct Job {
    pid_t pid = -1;
    std::string folder;
    std::uint64_t seed = 0;
  };
  std::vector<Job> running;
  auto collect = [&](const Job& j, int status) {
    CampaignRecord& c = results[static_cast<std::size_t>(j.seed - first_seed)];
    c.seed = j.seed;
    std::ifstream f(j.folder + "/result.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) || !from_lines(ss.str(), c)) {
      c.error = "the campaign process failed";
      ++failed;
    } else if (!c.error.empty()) {
      ++failed;
    }
    std::error_code ec;
    std::filesystem::remove_all(j.folder, ec);
  };
  while (next < runs || !running.empty()) {
    while (next < runs && static_cast<int>(running.size()) < jobs) {
      Job j;
      j.seed = first_seed + static_cast<std::uint64_t>(next++);
      j.folder = temp_folder("stardrift-balance");
      if (j.folder.empty()) {
        std::fprintf(stderr, "stardrift: error: cannot make a scratch folder for a campaign: %s\n",
                     std::strerror(errno));
        return false;
      }
      j.pid = ::fork();
      if (j.pid == 0) {
        // The campaign process: it plays and writes its lines, then ends.
        const CampaignRecord c = play_campaign(opt, j.seed, j.folder + "/data", from, to, {}, true);
        std::ofstream f(j.folder + "/result.txt", std::ios::binary | std::ios::trunc);
        f << to_lines(c);
        f.close();
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(f ? 0 : 1);
      }
      if (j.pid < 0) {
        std::fprintf(stderr, "stardrift: error: cannot start a campaign process: %s\n", std::strerror(errno));
        return false;
      }
      running.push_back(j);
    }
    int status = 0;
    const pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (auto it = running.begin(); it != running.end(); ++it)
      if (it->pid == done) {
        collect(*it, status);
        running.erase(it);
        break;
      }
  }

  return true;
}

int run_balance(const GameOptions& opt, PngWriter save_png) {
  int from = opt.levels_from, to = opt.levels_to;
  int attempts = opt.attempts;
  {
    // The asset folder and its levels, before any campaign starts.
    World check;
    check.make_current();
    check.service<Resources>().choose(opt.assets_dir);  // no data folder: the player's is never read
    if (const std::string missing = content::missing_game_data(check, opt.assets_dir); !missing.empty()) {
      std::fprintf(stderr, "stardrift: error: %s\n", missing.c_str());
      return 1;
    }
    if (attempts <= 0) attempts = pilot::load_pilot_tuning(check).attempts;
    const int last = last_level_script(check.service<Resources>());
    if (!opt.levels_given) to = last;
    if (to > last) {
      std::fprintf(stderr, "stardrift: error: --levels reaches level %d, but the level scripts end at %d\n", to, last);
      return 2;
    }
  }
  {
    // The report's place is checked before the campaigns, not after them.
    std::ofstream probe(opt.report_file, std::ios::binary | std::ios::trunc);
    if (!probe) {
      std::fprintf(stderr, "stardrift: error: cannot write the balance report to %s\n", opt.report_file.c_str());
      return 2;
    }
  }
  const std::uint64_t first_seed = opt.seed.value_or(1);
  const int jobs = std::max(1, std::min(opt.runs, opt.jobs > 0 ? opt.jobs : 4));
  std::vector<GameOptions::BalancePilot> pilots = opt.pilots;
  if (pilots.empty()) pilots.push_back({opt.pilot, std::nullopt});
  std::vector<BalanceEntry> entries;
  int failed = 0;
  for (const GameOptions::BalancePilot& entry : pilots) {
    GameOptions one = opt;
    one.pilot = entry.model;
    if (entry.difficulty) one.difficulty = entry.difficulty;
    one.attempts = attempts;
    const char* difficulty = difficulty_word(one.difficulty.value_or(Difficulty::Normal));
    std::printf(
        "balance: levels %d-%d, %d run%s from seed %llu, %d at once, the %s pilot on %s, %d attempt%s a level\n", from,
        to, opt.runs, opt.runs == 1 ? "" : "s", static_cast<unsigned long long>(first_seed), jobs, one.pilot.c_str(),
        difficulty, attempts, attempts == 1 ? "" : "s");
    std::fflush(stdout);
    std::fflush(stderr);
    BalanceEntry e;
    e.pilot = one.pilot;
    e.difficulty = difficulty;
    if (!play_runs(one, from, to, e.runs, failed)) return 1;
    std::fputs(balance_table(e.runs, from, to).c_str(), stdout);
    for (const CampaignRecord& c : e.runs)
      if (!c.error.empty()) std::printf("seed %llu: %s\n", static_cast<unsigned long long>(c.seed), c.error.c_str());
    entries.push_back(std::move(e));
  }

  const std::string json = balance_json(entries, from, to, attempts);
  std::ofstream f(opt.report_file, std::ios::binary | std::ios::trunc);
  f << json;
  f.close();
  if (!f) {
    std::fprintf(stderr, "stardrift: error: cannot write the balance report to %s\n", opt.report_file.c_str());
    return 1;
  }
  const std::string png = chart_path(opt.report_file);
  std::string why = "this build has no PNG writer";
  if (!save_png || !save_png(balance_chart(entries, from, to), png, &why)) {
    std::fprintf(stderr, "stardrift: error: cannot write the balance chart %s: %s\n", png.c_str(), why.c_str());
    return 1;
  }
  std::fputs(balance_summary(entries, from, to).c_str(), stdout);
  std::printf("report: %s\nchart: %s\n", opt.report_file.c_str(), png.c_str());
  return failed > 0 ? 1 : 0;
}

}  // namespace sd::launch
