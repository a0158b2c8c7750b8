// The difficulty the player plays at: Relaxed, Normal (the game's own rules, and the default) or
// Hard. Its number is the stored value of the "Difficulty" preference (words/pref_keys.hpp); its
// word is what the command line (--difficulty), the sections of assets/tuning/difficulty.txt and
// the run report use; its label is what the settings panel and the level map show. What each one
// changes in play is play/difficulty.hpp. Progress and stars are one save for all three.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sd {

enum class Difficulty : std::uint8_t { Relaxed = 0, Normal = 1, Hard = 2 };

struct DifficultyName {
  Difficulty level;
  const char* word;   // "relaxed"
  const char* label;  // "RELAXED"
};

// In the order of their numbers, the order the settings panel shows them in.
inline constexpr std::array<DifficultyName, 3> kDifficulties{{
    {Difficulty::Relaxed, "relaxed", "RELAXED"},
    {Difficulty::Normal, "normal", "NORMAL"},
    {Difficulty::Hard, "hard", "HARD"},
}};

inline constexpr std::size_t difficulty_index(Difficulty d) { return static_cast<std::size_t>(d); }
inline constexpr const char* difficulty_word(Difficulty d) { return kDifficulties[difficulty_index(d)].word; }
inline constexpr const char* difficulty_label(Difficulty d) { return kDifficulties[difficulty_index(d)].label; }

// The difficulty a word names, exactly as written ("hard"); nothing for any other word.
inline std::optional<Difficulty> difficulty_named(std::string_view word) {
  for (const DifficultyName& d : kDifficulties)
    if (word == d.word) return d.level;
  return std::nullopt;
}

// The difficulty of a stored number; the preference's reader holds the number to 0..2 already,
// and anything else reads as Normal.
inline constexpr Difficulty difficulty_of_number(int n) {
  return n >= 0 && n < static_cast<int>(kDifficulties.size()) ? kDifficulties[static_cast<std::size_t>(n)].level
                                                              : Difficulty::Normal;
}

}  // namespace sd
