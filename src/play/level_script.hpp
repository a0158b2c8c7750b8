// Level scripts: the text resources "level1" ... "level60" that list a level's waves.
//
// A script is waves separated by '-', and in each wave values separated by ','. A value is a
// decimal integer with an optional sign and optional white space (space, tab, CR, LF) around
// it, so a script may put each wave on a line of its own. Since '-' separates waves, a minus
// sign splits its wave: a negative value can never be read. Reading stops at the first piece
// that is not an integer (an empty one from a doubled, leading or trailing separator, too);
// the waves completed before it are kept, the wave being read is dropped.
//
// A value is an index into the enemy templates; 13 to 20 are boss-class enemies. The number
// of values in a wave picks its group of flight paths: 3 values group 0 or 1, 4 values group 2
// or 3, any other count group 4 or 5; value j flies path j of the group.
//
// The gameplay controller's ReadDataListEL is load_level_script; its ReadDataList (normal mode)
// is load_and_check_level, which tells a missing, unreadable or wave-less script apart: a script
// it cannot play is one `stardrift: error:` line naming the level and the reason, and the controller asks
// for "MapLevel" instead of an empty level; a faulty script that has waves plays, with a `stardrift: warning:` line.
// Endless mode loads without these messages (the spawner draws another script when one yields
// nothing). check_level_script and check_all_levels (`stardrift --check-levels`) want a script
// read to its end, a wave, values 0 to 21 only, and at most 8 enemies in waves other than 3 or 4
// long (the paths of groups 4 and 5).
//
// The 60 scripts of assets/levels/: three-enemy waves of templates 0 to 2 at first, then longer
// and mixed waves of stronger templates (21 from level 35), up to waves of eight; every fifth
// level ends with one boss-class enemy (13 to 20) and no other level has one. From level 5 on a
// script holds as many ordinary enemies as the autopilot clears in a time to win that rises from
// about half a minute to three minutes (the sizes were found with `make balance`).
#pragma once

#include "platform/core/world.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Resources;

using LevelScript = std::vector<std::vector<int>>;  // waves of values

inline constexpr int kLevelCount = 60;         // levels of normal play
inline constexpr int kEndlessLevelCount = 40;  // scripts 1 to 40 also serve endless mode
inline constexpr int kMinEnemyValue = 0;
inline constexpr int kMaxEnemyValue = 21;
inline constexpr int kFirstBossValue = 13;
inline constexpr int kLastBossValue = 20;
// Paths authored in the groups that waves of other lengths than 3 and 4 use (groups 4 and 5).
inline constexpr std::size_t kOtherGroupPaths = 8;

inline bool is_boss_value(int v) { return v >= kFirstBossValue && v <= kLastBossValue; }
// The path group pair a wave of `count` values uses: 0 for groups 0-1, 1 for 2-3, 2 for 4-5.
inline int group_pair(std::size_t count) { return count == 3 ? 0 : count == 4 ? 1 : 2; }

std::string level_script_name(int number);  // "level" + number

struct ScriptRead {
  bool complete = true;  // false when a piece ended the reading early
  std::size_t wave = 0;  // where it stopped: wave and value index of the bad piece
  std::size_t value = 0;
};

// Appends the waves of `text` to `waves` by the rules above.
ScriptRead read_level_script(std::string_view text, LevelScript& waves);

// Empties `waves` first, then loads script "level" + number into it. False (with `waves` left
// empty) when there is no such resource.
bool load_level_script(Resources& resources, int number, LevelScript& waves);

// The scripts of the run, each read from its text once: endless mode loads a script every round
// of waves, and reading it again would make its text and every wave anew in a frame of play.
// `load` gives what load_level_script gives, into storage that keeps its room: the waves it
// drops are kept for the next load, so once every script has been read (the level's pool
// sizing reads them all) a load allocates nothing.
class LevelScripts : public Service {
public:
  // The script `number`; null when there is no such resource.
  const LevelScript* find(Resources& resources, int number);
  // Empties `waves`, then copies script `number` into it. False (`waves` empty) when there is
  // no such resource.
  bool load(Resources& resources, int number, LevelScript& waves);

private:
  struct Kept {
    int number = 0;
    bool found = false;
    LevelScript waves;
  };
  std::vector<Kept> kept_;
  std::vector<std::vector<int>> spare_;  // waves with room, for the loads to fill
  std::size_t most_waves_ = 0, widest_wave_ = 0;
};

// The number of the last script of the unbroken run "level1", "level2", ... in `resources`
// (0 when there is no "level1"): the levels that can be chosen to play.
int last_level_script(Resources& resources);

// A level's script loaded for play, with what is wrong with it.
struct LevelLoad {
  enum class Status {
    Ok,          // loaded; `fault` holds what the checks below find in it, if anything
    Missing,     // no such resource
    Unreadable,  // the resource exists but cannot be read; `fault` says why
    NoWaves,     // it reads to no wave; `fault` says where the reading stopped
  };
  Status status = Status::Ok;
  std::string fault;
  bool playable() const { return status == Status::Ok; }
};
// Loads script "level" + number into `waves` (emptied first) and checks it.
LevelLoad load_and_check_level(Resources& resources, int number, LevelScript& waves);

// The checks for whoever edits the scripts: the whole text reads, there is at least one wave,
// every value is 0 to 21, and every wave fits its path group.
struct ScriptCheck {
  bool ok = true;
  std::string fault;  // the first fault found
  std::size_t waves = 0;
  std::size_t enemies = 0;
};
ScriptCheck check_level_script(std::string_view text);

// Checks "level1" ... "level60", printing one line per script to `out`; returns how many are
// faulty.
int check_all_levels(Resources& resources, std::FILE* out);

}  // namespace sd
