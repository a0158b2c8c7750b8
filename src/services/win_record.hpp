// A won level's records, kept whole across two files: "MaxLevel", "ScoreLevel" + N,
// "HighScore" and "Money" in prefs.txt, the level's stars in score.sk.
//
// The rule. A win writes prefs.txt first, and score.sk second (the background writer keeps
// that order). prefs.txt also names the last win it holds ("LastWinLevel", "LastWinStars"), so
// after a kill between the two writes the only thing missing is that win's stars in score.sk,
// and the next start (repair_last_win) puts them there. score.sk is never ahead of prefs.txt:
// every change of a level's stars is in a prefs.txt write that lands before it.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

struct WinResult {
  int level = 0;  // the level won (1-based)
  int score = 0;  // its score
  int stars = 0;  // the stars the score earns (0 to 3)
  int coins = 0;  // coins this win already recorded (a second record adds only what is new)
};

// Records the win in both files, prefs.txt first. Returns the coins the win has now recorded
// (score / 2). Recording the same win again with a higher score (stars picked up after the
// last kill) adds only the difference in coins.
int record_win(World& world, const WinResult& win);

// At a playing start: when score.sk lacks the stars of the last win that prefs.txt records,
// writes them there. True when it wrote.
bool repair_last_win(World& world);

}  // namespace sd
