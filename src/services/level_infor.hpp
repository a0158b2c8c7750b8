// The per-level record of the list file score.sk.
#pragma once

#include <cstdint>
#include <vector>

namespace sd {

struct LevelInfor {
  std::int32_t NumStar = -1;   // -1: no stars earned yet; 0 to 3: stars of the last win that earned any
  std::int32_t BestScore = 0;  // 0 in every record the game makes; kept: the list file carries it

  LevelInfor() = default;
  LevelInfor(std::int32_t numStar, std::int32_t bestScore) : NumStar(numStar), BestScore(bestScore) {}
  friend bool operator==(const LevelInfor&, const LevelInfor&) = default;
};

// Record i belongs to level i + 1.
using LevelList = std::vector<LevelInfor>;

}  // namespace sd
