// The campaign balance report (`stardrift --balance`): the autopilot plays the campaign as a
// player would, from a fresh save in a scratch data folder (never the player's), through the
// main menu, the level map and the shop, once per seed N, N+1, ..., each campaign in a process
// of its own (several at once). Every level played is measured, and the tool writes the JSON
// report, a PNG chart beside it and a short table on standard output.
//
// The buying rule: after every won level, on the map, while the coins pay for one, the pilot
// buys shields and ultimates up to the tuning's shop_reserve (2; the one it owns fewer of,
// shields on a tie), then power up to the shop's limit, then shields and ultimates up to the
// tuning's shop_cap (10). It gives a level up after the tuning's `attempts` tries (or
// --attempts); the level stays lost and the campaign goes on with the next one, opened as for a
// player who skipped it (with the coins and the power of the levels won before). Several skill
// models (--pilot casual,steady,expert) are played one after the other into one report.
//
// How the campaign is tuned. Enemy health rises with the level (20 L + 50 for ordinary enemies,
// 500 L + 6000 for boss-class ones) and the guns' damage does not, so what keeps late levels
// within a few minutes is the shop's power offer (+1 damage for every player projectile per
// purchase, up to ItemBonus::kMaxPower) bought with the coins of the levels before, the rockets
// from the first boss-class arrival of a level on, and the size of the level scripts. A win pays
// half its score in coins, and the score is also what the stars read (3 from 1800): the enemies'
// points are set so that a level's kills alone stay under 1800 and only a player who picks up
// most of the score stars earns 3, which makes the coins, and so the power, come slowly; the
// shots' damage in ship.txt is set for that pace. A script or score change moves the coins, the
// power and so the times of every later level: check the whole report after any change. Each child process plays
// play_campaign with a CampaignLog hook that measures from outside and hands its levels to the parent as lines; `make
// balance` runs all levels with 5 seeds into build/balance/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/formats/image.hpp"
#include "words/game_options.hpp"

namespace sd::launch {

// One level of one campaign.
struct LevelRecord {
  int level = 0;
  int attempts = 0;
  bool won = false;
  // The winning attempt's seconds from its start to the last kill; a level not won: the
  // seconds of all its attempts.
  double time_s = 0.0;
  int score = 0;  // the winning attempt's
  int stars = 0;
  double health_left = 0.0;  // at the last kill of the winning attempt
  int shields = 0;           // spent over all attempts
  int ultimates = 0;
  int bullets_peak = 0;  // enemy bullets alive at once, the most over all attempts
};

struct CampaignRecord {
  std::uint64_t seed = 0;
  std::vector<LevelRecord> levels;
  std::string error;  // the campaign could not be played
};

// The campaigns of one skill model on one difficulty.
struct BalanceEntry {
  std::string pilot;
  std::string difficulty = "normal";
  std::vector<CampaignRecord> runs;
  // "casual", or "casual/relaxed" off Normal.
  std::string label() const { return difficulty == "normal" ? pilot : pilot + "/" + difficulty; }
};

// The autopilot's buying rule in words, from the offers of the shop: "after every won level, on
// the map: while the coins pay for one, buy shields and ultimates up to the pilot's shop_reserve
// (the one owned fewer of, shields on a tie), then power up to its limit, then shields and
// ultimates up to the pilot's shop_cap".
std::string buying_rule();

// The report as JSON: {"version", "levels", "attempts", "buying_rule", "pilots": [{"pilot",
// "difficulty", "runs": [{"seed", "levels": [...]}]}]}; `pilot` names the skill model that
// played, `difficulty` the rules it played on, and `attempts` is the tries a level had before
// it was given up.
std::string balance_json(const std::vector<BalanceEntry>& entries, int from, int to, int attempts);
// The table printed after each model's campaigns, one row per level.
std::string balance_table(const std::vector<CampaignRecord>& runs, int from, int to);
// The summary printed at the end, a row per model and ten levels: level-runs won, won within 1,
// 3 and 5 attempts, the median and longest time to win, the share of wins with 3 stars and the
// median health left.
std::string balance_summary(const std::vector<BalanceEntry>& entries, int from, int to);
// The chart: a curve per skill model over the levels, in panels for the share of runs won, the
// attempts, the time to win, the stars and the health left.
Image balance_chart(const std::vector<BalanceEntry>& entries, int from, int to);
// Where the chart goes: the report's path with .png for its extension.
std::string chart_path(const std::string& report);

// One campaign, in this process: a fresh save in `data_dir` (levels before `from` unlocked),
// played until level `to` is won, a level is given up or the frame budget runs out. `prepare`,
// when given, is called once before the first frame, with the pilot installed (the soak adds
// its measuring hooks there).
// With `go_on`, a level given up stays lost and the campaign goes on with the next one.
CampaignRecord play_campaign(const GameOptions& options, std::uint64_t seed, const std::string& data_dir, int from,
                             int to, const std::function<void(World&)>& prepare = {}, bool go_on = false);

// The whole tool; returns the process exit code.
// Writes a picture as a PNG file; false with the reason when it cannot. The backend that can
// encode PNG files supplies it (the desktop's main passes the libpng writer).
using PngWriter = bool (*)(const Image& image, const std::string& path, std::string* error);
int run_balance(const GameOptions& options, PngWriter save_png);

}  // namespace sd::launch
