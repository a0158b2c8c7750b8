// The game's preference keys, each with the value it reads as when absent and the range it
// reads within: `read` holds a stored value outside the range to its nearer end (a hand-edited or
// damaged file), and writes nothing back, so what is stored stays until the game writes that key.
// A key whose range is open (the whole of 32 bits) is one whose readers take any value: a flag
// read as 0 or not 0, or a value its reader checks itself and refuses rather than holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/storage/prefs.hpp"

namespace sd::keys {

inline constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

struct PrefKey {
  std::string_view name;
  std::int32_t fallback;      // what a reader gets when the key is absent
  std::int32_t min = kLeast;  // the least and the most a reader gets (the fallback lies within)
  std::int32_t max = kMost;
};

// Number of the level to play or being played (1-based; 1 or less counts as 1).
inline constexpr PrefKey levelgame{"levelgame", 0, 0};
// Highest level unlocked. The level map and its items read it with 1; the win and the
// `levelitem` item when it starts read it with MaxLevelAtWin's 0.
// An open range: the map counts a value below 1 as 1 itself and names what is stored.
inline constexpr PrefKey MaxLevel{"MaxLevel", 1};
inline constexpr PrefKey MaxLevelAtWin{"MaxLevel", 0};
// Play mode: 1 endless, 0 normal (its readers ask whether it is 0: the range is open).
inline constexpr PrefKey EL{"EL", 0};
inline constexpr PrefKey HighScore{"HighScore", 0, 0};
// The last win that prefs.txt records: its level and the stars it earned (0 to 3). A win writes
// prefs.txt before score.sk; a start that finds score.sk without these stars writes them there
// (services/win_record.hpp), so a kill between the two writes loses nothing. Open ranges: the
// mending refuses a level or stars outside what a win can record, rather than mend with a held one.
inline constexpr PrefKey LastWinLevel{"LastWinLevel", 0};
inline constexpr PrefKey LastWinStars{"LastWinStars", 0};
inline constexpr PrefKey Money{"Money", 0, 0};
inline constexpr PrefKey Itemprotect{"Itemprotect", 0, 0};  // shields owned
inline constexpr PrefKey Itemulti{"Itemulti", 0, 0};        // ultimates owned
inline constexpr PrefKey statusDan{"statusDan", 0};         // 1 once a level is started from the map
// Bonus damage of player shots: never below 0; no most (the damage sums saturate).
inline constexpr PrefKey ScoreDan{"ScoreDan", 0, 0};
// Settings of the main menu's settings panel (keys of this game's own, not of its progress).
// Sound effects volume in percent, 0 to 100: its range, which is also the ends of the settings
// slider; the sound controller and the button click play at it. Muting is separate: the
// listener's state for the rest of the run, never stored.
inline constexpr PrefKey SfxVolume{"SfxVolume", 100, 0, 100};
// Music volume in percent, 0 to 100, in the same way: the range is the ends of its slider, under
// the effects one; what plays the music reads it through music_volume. The mute silences the
// music too.
inline constexpr PrefKey MusicVolume{"MusicVolume", 80, 0, 100};
// Screen shake: 0 keeps the camera still when hits and the ultimate would shake it; anything
// else lets it shake (an open range).
inline constexpr PrefKey ScreenShake{"ScreenShake", 1};
// Vibration: 0 asks the phone (in the browser) and the controllers for no pulses when the ship is
// hit; anything else lets them pulse (an open range).
inline constexpr PrefKey Vibration{"Vibration", 1};
// Difficulty: 0 relaxed, 1 normal (the game's own rules), 2 hard (words/difficulty.hpp). The
// settings panel stores it; a level reads it once, when its scene starts; `--difficulty` chooses
// for one run without changing it. Progress and stars are shared between the three.
inline constexpr PrefKey Difficulty{"Difficulty", 1, 0, 2};
// The desktop window, kept between runs (keys of this game's own). The size is the plain
// window's (not fullscreen, not maximised) in the system's window units: width 180 to 16384
// (540 when absent), height 320 to 16384 (960 when absent); stored values outside are held to
// the range. With neither stored the window opens at the largest 9:16 size that fits the screen
// comfortably, and a stored size larger than the screen it opens on opens at that size too
// (platform/app/window_size.hpp). Fullscreen: 0 a window,
// anything else fullscreen on the desktop's resolution (0 when absent; an open range).
// `--fullscreen` and `--windowed` choose for one run without changing them.
inline constexpr std::int32_t kWindowWidthMin = 180;
inline constexpr std::int32_t kWindowHeightMin = 320;
inline constexpr std::int32_t kWindowSideMax = 16384;
inline constexpr PrefKey WindowWidth{"WindowWidth", 540, kWindowWidthMin, kWindowSideMax};
inline constexpr PrefKey WindowHeight{"WindowHeight", 960, kWindowHeightMin, kWindowSideMax};
inline constexpr PrefKey Fullscreen{"Fullscreen", 0};
// The first-minute tips, each 1 once it was seen (the player moved the ship under the drag
// hint; READY, a button's tip or the stars' note was shown), 0 or absent until then. The settings
// panel's SHOW TIPS AGAIN clears them all (words/tips.hpp holds the table of tips).
inline constexpr PrefKey TipDragSeen{"TipDragSeen", 0, 0, 1};
inline constexpr PrefKey TipReadySeen{"TipReadySeen", 0, 0, 1};
inline constexpr PrefKey TipShieldSeen{"TipShieldSeen", 0, 0, 1};
inline constexpr PrefKey TipUltimateSeen{"TipUltimateSeen", 0, 0, 1};
inline constexpr PrefKey TipStarsSeen{"TipStarsSeen", 0, 0, 1};
// "ScoreLevel" followed by the level number: the score of the most recent win of that level.
inline constexpr std::string_view kScoreLevelPrefix = "ScoreLevel";
inline constexpr std::int32_t kScoreLevelFallback = 0;
inline std::string ScoreLevel(int level) { return std::string(kScoreLevelPrefix) + std::to_string(level); }

// The stored value held to the key's range, or its fallback when absent. Reads only.
inline std::int32_t read(const Prefs& prefs, PrefKey key) {
  return std::clamp(prefs.get_int(key.name, key.fallback), key.min, key.max);
}

}  // namespace sd::keys
