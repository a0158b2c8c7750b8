// The kill test: runs the real game headless through a scripted journey (a player with 5000
// coins: the menu, the map, level 1 won, the map again, a shield bought in the shop, endless
// mode paused, resumed and left to lose), kills it with SIGKILL over and over, and checks the
// data folder after each kill.
//
//   stardrift_crashtest --game BIN --work DIR [--kills N] [--seed S] [--jobs J] [--frames F]
//
// --frames shortens the journey (the short version stops after the purchase and the pause);
// --jobs runs that many games at once.
//
// A third of the kills come from the game itself at a chosen step of its writes (the storage
// fault plan, STARDRIFT_STORAGE_FAULT=kill=N: inside a save, every step alike), a third from
// this program at a random moment of the run, and a third inside the seconds between the win
// of level 1 and its popup: this program watches prefs.txt until the level is unlocked (the
// win is decided) and kills at a random moment of the 3.5 s of game time that follow. After
// each kill:
//  - prefs.txt and score.sk are each absent or exactly one of the states a whole run wrote
//    (learnt from a reference run that logs every completed write, and saves each change
//    without the background writer, so none is merged into the next): never a mix of two, never
//    part of one, so never a win with its score but without its coins;
//  - each reads whole (prefs without a warning, the list as a list);
//  - the next start (a short headless run) leaves no temporary file behind, and the files
//    still read;
//  - after that start the two files agree: every level unlocked or won has its score, its
//    coins and the high score in prefs.txt and its stars in score.sk, and no level has stars
//    without a win in prefs.txt (the start mends a kill between a win's two writes).
// Prints the counts; exits 1 when a file was found torn or the files disagree (or anything
// else went wrong).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/storage/prefs.hpp"
#include "services/read_write_file.hpp"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void spit(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

// A sweep from side to side along the ship's lane, from `start` until about `end`.
std::string sweep(int start, int end) {
  std::string s = std::to_string(start) + " press 360 1075\n";
  int c = start + 1;
  for (; c + 304 < end; c += 304)
    s += std::to_string(c) + " drag 670 1075 152\n" + std::to_string(c + 152) + " drag 50 1075 152\n";
  return s + std::to_string(c) + " release\n";
}

// What the player has before the journey: enough coins for the shield after one win.
const std::string kStartPrefs = "Money = 5000\n";
constexpr int kStartMoney = 5000;
constexpr int kItemPrice = 1000;  // a shield or an ultimate in the shop
// From the last kill, the win popup opens after 3.5 s of game time.
constexpr int kWinToPopupFrames = 210;

std::string journey() {
  return "5 tap Play\n"
         "15 tap 1\n" +
         sweep(30, 2350) +  // level 1 is won by frame 2250
         "2400 tap Map\n"
         "2410 tap Shop\n"
         "2420 tap BuyShield\n"
         "2430 tap CloseShop\n"
         "2440 tap Back\n"
         "2450 tap Endless\n"
         "2500 tap Pause\n"
         "2520 tap Resume\n";  // then left to lose: the ship stands still and is lost well before frame 4600
}

struct Options {
  std::string game;
  fs::path work;
  int kills = 50;
  unsigned seed = 1;
  int jobs = 1;
  int frames = 4600;
};

std::optional<sd::PrefsMap> read_prefs(const fs::path& p) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return std::nullopt;
  return sd::parse_prefs(slurp(p)).values;
}

// Level 1 is unlocked in prefs.txt of `dir`: its win has been decided.
bool win_decided(const fs::path& dir) {
  const auto prefs = read_prefs(dir / "prefs.txt");
  if (!prefs) return false;
  const auto it = prefs->find("MaxLevel");
  return it != prefs->end() && it->second >= 2;
}

// Runs the game; `kill_after` > 0 kills it after that many microseconds, counted from the start
// or, with `after_win`, from the moment its data folder shows the win decided. Returns the wait
// status, or -1 when it could not start.
int run(const Options& o, const std::vector<std::string>& args, const std::string& fault, long long kill_after,
        bool* killed_by_us, const fs::path* after_win = nullptr) {
  // Everything the child needs is made before the fork (the workers are threads).
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (v.rfind("STARDRIFT_STORAGE_FAULT=", 0) != 0) env_text.emplace_back(v);
  }
  if (!fault.empty()) env_text.push_back("STARDRIFT_STORAGE_FAULT=" + fault);
  std::vector<char*> envp;
  envp.reserve(env_text.size() + 1);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.game.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execve(o.game.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  if (after_win) {
    while (!win_decided(*after_win)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  if (kill_after > 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kill_after);
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
    if (killed_by_us) *killed_by_us = true;
  }
  ::waitpid(pid, &status, 0);
  return status;
}

std::vector<std::string> game_args(const fs::path& dir, int frames, bool scripted) {
  std::vector<std::string> a = {"--headless",           "--seed",     "1",         "--frames",
                                std::to_string(frames), "--data-dir", dir.string()};
  if (scripted) {
    a.push_back("--input");
    a.push_back((dir.parent_path() / "journey.txt").string());
  }
  return a;
}

// The writes logged by the fault plan: file name -> every content written, in order.
std::map<std::string, std::vector<std::string>> read_log(const fs::path& log) {
  std::map<std::string, std::vector<std::string>> out;
  const std::string text = slurp(log);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;
    const std::string path = text.substr(at, nl - at);
    const std::size_t nl2 = text.find('\n', nl + 1);
    if (nl2 == std::string::npos) break;
    const std::size_t size = std::stoull(text.substr(nl + 1, nl2 - nl - 1));
    out[fs::path(path).filename().string()].push_back(text.substr(nl2 + 1, size));
    at = nl2 + 1 + size;
  }
  return out;
}

struct Check {
  bool torn = false;
  std::string why;
};

Check check_folder(const fs::path& dir, const std::map<std::string, std::vector<std::string>>& states) {
  Check c;
  for (const char* name : {"prefs.txt", "score.sk"}) {
    const fs::path p = dir / name;
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    const std::string bytes = slurp(p);
    const auto it = states.find(name);
    bool known = false;
    if (it != states.end())
      for (const std::string& s : it->second) known = known || s == bytes;
    if (!known) {
      c.torn = true;
      c.why += std::string(name) + " is none of the states written (" + std::to_string(bytes.size()) + " bytes); ";
    }
    if (std::string(name) == "prefs.txt") {
      const sd::PrefsParse parse = sd::parse_prefs(bytes);
      if (!parse.warnings.empty()) {
        c.torn = true;
        c.why += "prefs.txt: " + parse.warnings.front() + "; ";
      }
      // A win writes its score, the high score and the coins in one frame: all or none.
      // (The journey starts with 5000 coins: a win on disk with 5000 of them lacks its coins.)
      const bool score = parse.values.count("ScoreLevel1") > 0;
      const auto money = parse.values.find("Money");
      if (score && (!parse.values.count("HighScore") || money == parse.values.end() || money->second == 5000)) {
        c.torn = true;
        c.why += "prefs.txt holds a partial win; ";
      }
    } else if (sd::decode_level_list(bytes).status != sd::ListFileRead::Status::List) {
      c.torn = true;
      c.why += "score.sk does not read as a list; ";
    }
  }
  return c;
}

int stars_for(int score) { return score < 500 ? 0 : score < 700 ? 1 : score <= 1800 ? 2 : 3; }

// The two files against each other, for the journey (a fresh player with 5000 coins): every
// level below MaxLevel and every level with a score was won, and a won level has its score,
// its stars, its coins and the high score; a level that was not won has no stars. Empty when
// they agree, else why not.
std::string disagreement(const fs::path& dir) {
  const sd::PrefsMap prefs = read_prefs(dir / "prefs.txt").value_or(sd::PrefsMap{});
  const sd::ListFileRead list = sd::ReadWriteFile::Inspect((dir / "score.sk").string());
  const std::size_t records = list.status == sd::ListFileRead::Status::List ? list.records.size() : 0;
  auto get = [&](const std::string& key, int fallback) {
    const auto it = prefs.find(key);
    return it == prefs.end() ? fallback : it->second;
  };
  const int max_level = get("MaxLevel", 1);
  std::string why;
  long long coins = kStartMoney;
  int high = -1;
  const int last = std::max<int>(static_cast<int>(records), std::min(max_level, 100));
  for (int n = 1; n <= last; ++n) {
    const std::string key = "ScoreLevel" + std::to_string(n);
    const bool won = prefs.count(key) > 0;
    const int stars =
        static_cast<std::size_t>(n) <= records ? list.records[static_cast<std::size_t>(n) - 1].NumStar : -1;
    if (n < max_level && !won) why += "level " + std::to_string(n) + " is unlocked without its score; ";
    if (!won) {
      if (stars != -1) why += "level " + std::to_string(n) + " has stars but no win in prefs.txt; ";
      continue;
    }
    const int score = prefs.at(key);
    coins += score / 2;
    high = std::max(high, score);
    if (n >= max_level) why += "level " + std::to_string(n) + " has a score but is not unlocked past; ";
    const int earned = stars_for(score);
    if (stars != (earned > 0 ? earned : -1))
      why += "level " + std::to_string(n) + " scored " + std::to_string(score) + " but score.sk has " +
             std::to_string(stars) + " stars; ";
  }
  if (high >= 0 && get("HighScore", -1) != high) why += "the high score is not the best win's; ";
  if (high < 0 && prefs.count("HighScore")) why += "a high score without a win; ";
  coins -= static_cast<long long>(kItemPrice) * (get("Itemprotect", 0) + get("Itemulti", 0));
  if (get("Money", 0) != coins)
    why +=
        "Money is " + std::to_string(get("Money", 0)) + ", the wins and purchases make " + std::to_string(coins) + "; ";
  return why;
}

bool has_temporary(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".tmp") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--game")
      o.game = v;
    else if (k == "--work")
      o.work = v;
    else if (k == "--kills")
      o.kills = std::atoi(v.c_str());
    else if (k == "--seed")
      o.seed = static_cast<unsigned>(std::atoi(v.c_str()));
    else if (k == "--jobs")
      o.jobs = std::max(1, std::atoi(v.c_str()));
    else if (k == "--frames")
      o.frames = std::atoi(v.c_str());
    else {
      std::fprintf(stderr,
                   "usage: stardrift_crashtest --game BIN --work DIR [--kills N] [--seed S] [--jobs J] [--frames F]\n");
      return 2;
    }
  }
  if (o.game.empty() || o.work.empty() || o.kills < 1 || o.frames < 2500) {
    std::fprintf(
        stderr,
        "usage: stardrift_crashtest --game BIN --work DIR [--kills N] [--seed S] [--jobs J] [--frames F>=2500]\n");
    return 2;
  }
  std::error_code ec;
  fs::remove_all(o.work, ec);
  fs::create_directories(o.work);
  spit(o.work / "journey.txt", journey());

  // The reference run: every write it completes is a state a killed run may leave.
  const fs::path ref = o.work / "reference";
  fs::create_directories(ref);
  spit(ref / "prefs.txt", kStartPrefs);
  const auto t0 = std::chrono::steady_clock::now();
  const int ref_status = run(o, game_args(ref, o.frames, true), "log=" + (o.work / "writes.log").string(), 0, nullptr);
  const long long ref_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(ref_status) || WEXITSTATUS(ref_status) != 0) {
    std::fprintf(stderr, "crashtest: the reference run failed (status %d)\n", ref_status);
    return 1;
  }
  auto states = read_log(o.work / "writes.log");
  std::size_t writes = 0;
  for (const auto& [name, list] : states) writes += list.size();
  const std::size_t prefs_writes = states.count("prefs.txt") ? states.at("prefs.txt").size() : 0;
  const std::size_t score_writes = states.count("score.sk") ? states.at("score.sk").size() : 0;
  std::printf("crashtest: reference run %.2f s, %zu writes (prefs.txt %zu, score.sk %zu)\n",
              static_cast<double>(ref_us) / 1e6, writes, prefs_writes, score_writes);
  if (prefs_writes < 3 || score_writes < 2) {
    std::fprintf(stderr, "crashtest: the journey wrote too little to test\n");
    return 1;
  }
  // The journey must reach the win (its score and coins) and the purchase.
  const sd::PrefsParse last = sd::parse_prefs(states.at("prefs.txt").back());
  if (!last.values.count("ScoreLevel1") || !last.values.count("Itemprotect")) {
    std::fprintf(stderr, "crashtest: the reference journey did not win level 1 and buy the shield\n");
    return 1;
  }

  states["prefs.txt"].push_back(kStartPrefs);  // a kill before the first write leaves it

  const long long steps = static_cast<long long>(writes) * 6;
  // The popup's seconds in wall time: the reference run's frames came at this pace.
  const long long window_us = std::max(1LL, ref_us * kWinToPopupFrames / o.frames);
  std::atomic<int> kills = 0, inside = 0, in_window = 0, torn = 0, disagreeing = 0, mended = 0, stale = 0, failures = 0;
  auto one_kill = [&](int i, const fs::path& dir) {
    std::error_code ec;
    std::mt19937 rng(o.seed * 7919u + static_cast<unsigned>(i));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    spit(dir / "prefs.txt", kStartPrefs);
    bool by_us = false;
    int status = 0;
    const bool at_step = i % 3 == 0;
    const bool after_win = i % 3 == 2;
    if (at_step) {
      const long long step = std::uniform_int_distribution<long long>(1, steps)(rng);
      status = run(o, game_args(dir, o.frames, true), "kill=" + std::to_string(step), 0, nullptr);
    } else if (after_win) {
      const long long at = std::uniform_int_distribution<long long>(1, window_us)(rng);
      status = run(o, game_args(dir, o.frames, true), "", at, &by_us, &dir);
    } else {
      const long long at = std::uniform_int_distribution<long long>(1, ref_us)(rng);
      status = run(o, game_args(dir, o.frames, true), "", at, &by_us);
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      // Ended before the kill came (a timer past the run's end): not a kill.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ++failures;
        std::fprintf(stderr, "crashtest: run %d ended with status %d\n", i, status);
      }
      return;
    }
    ++kills;
    if (at_step || has_temporary(dir)) ++inside;
    if (after_win) ++in_window;
    Check c = check_folder(dir, states);
    const std::string at_kill = disagreement(dir);
    // The next start removes what the cut-off write left and finds the files whole.
    const int next = run(o, game_args(dir, 2, false), "", 0, nullptr);
    if (!WIFEXITED(next) || WEXITSTATUS(next) != 0) {
      ++failures;
      std::fprintf(stderr, "crashtest: the start after kill %d failed (status %d)\n", i, next);
    }
    if (has_temporary(dir)) {
      ++stale;
      c.torn = true;
      c.why += "a temporary file is left after the next start; ";
    }
    const Check after = check_folder(dir, states);
    if (after.torn && !c.torn) c = after;
    const char* how = at_step ? "at a write step" : after_win ? "between the win and its popup" : "at a moment";
    // The files must agree once the next start has run (it mends a kill between a win's writes).
    const std::string apart = disagreement(dir);
    if (!apart.empty()) {
      ++disagreeing;
      std::fprintf(stderr, "crashtest: kill %d (%s): the files disagree after the next start: %s\n", i, how,
                   apart.c_str());
    } else if (!at_kill.empty()) {
      ++mended;
    }
    if (c.torn) {
      ++torn;
      std::fprintf(stderr, "crashtest: kill %d (%s): %s\n", i, how, c.why.c_str());
    }
    if (c.torn || !apart.empty()) fs::rename(dir, o.work / ("torn-" + std::to_string(i)), ec);
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(o.jobs));
  // Runs until the count is reached: a timer that comes after the run's end kills nothing.
  std::atomic<int> next = 0;
  for (int w = 0; w < o.jobs; ++w)
    workers.emplace_back([&, w] {
      while (kills.load() < o.kills) {
        const int i = next++;
        if (i >= 4 * o.kills) break;
        one_kill(i, o.work / ("run-" + std::to_string(w)));
      }
    });
  for (std::thread& t : workers) t.join();
  std::printf(
      "crashtest: %d kills (%d inside a save, %d between a win and its popup), %d torn, %d disagreeing "
      "(%d mended by the next start), %d stale temporary files, %d failed runs\n",
      kills.load(), inside.load(), in_window.load(), torn.load(), disagreeing.load(), mended.load(), stale.load(),
      failures.load());
  if (kills < o.kills) {
    std::fprintf(stderr, "crashtest: too few runs were killed\n");
    return 1;
  }
  return torn == 0 && disagreeing == 0 && failures == 0 ? 0 : 1;
}
