#include "services/win_record.hpp"

#include <cstddef>
#include <cstdio>
#include <optional>

#include "platform/storage/data_folder.hpp"
#include "platform/storage/nrbf.hpp"
#include "platform/storage/prefs.hpp"
#include "services/read_write_file.hpp"
#include "words/pref_keys.hpp"

namespace sd {

namespace {

constexpr const char* kListFile = "score";

bool level_in_list_range(int level) { return level >= 1 && static_cast<std::size_t>(level) <= nrbf::kMaxRecords; }

}  // namespace

int record_win(World& world, const WinResult& win) {
  Prefs& prefs = world.service<Prefs>();
  const int next = saturating_add(win.level, 1);
  if (keys::read(prefs, keys::MaxLevelAtWin) < next) prefs.set_int(keys::MaxLevel.name, next);
  prefs.set_int(keys::ScoreLevel(win.level), win.score);
  if (keys::read(prefs, keys::HighScore) < win.score) prefs.set_int(keys::HighScore.name, win.score);
  const int coins = win.score / 2;
  prefs.set_int(keys::Money.name, saturating_add(keys::read(prefs, keys::Money), coins - win.coins));
  const int stars = win.stars;
  prefs.set_int(keys::LastWinLevel.name, win.level);
  prefs.set_int(keys::LastWinStars.name, stars);
  // prefs.txt first: score.sk must never hold stars that prefs.txt does not.
  prefs.write_pending();
  if (stars > 0 && level_in_list_range(win.level)) {
    // A level without a record (no file yet, or a shorter list) gets new records up to it.
    std::optional<LevelList> list = ReadWriteFile::ReadList(kListFile);
    const std::size_t level = static_cast<std::size_t>(win.level);
    grow_level_list(list, level);
    if ((*list)[level - 1].NumStar != stars) {
      (*list)[level - 1].NumStar = stars;
      ReadWriteFile::SaveList(*list, kListFile);
    }
  }
  return coins;
}

bool repair_last_win(World& world) {
  const Prefs& prefs = world.service<Prefs>();
  if (!prefs.persists()) return false;
  const DataFolder* folder = world.find_service<DataFolder>();
  if (!folder || !folder->usable()) return false;
  const int level = keys::read(prefs, keys::LastWinLevel);
  const int stars = keys::read(prefs, keys::LastWinStars);
  if (stars < 1 || stars > 3 || !level_in_list_range(level)) return false;
  const std::size_t at = static_cast<std::size_t>(level);
  std::optional<LevelList> list = ReadWriteFile::ReadList(kListFile);
  if (list && list->size() >= at && (*list)[at - 1].NumStar == stars) return false;
  grow_level_list(list, at);
  (*list)[at - 1].NumStar = stars;
  ReadWriteFile::SaveList(*list, kListFile);
  std::fprintf(stderr,
               "stardrift: note: score.sk lacked the stars of the last win that prefs.txt records (level %d, %d); "
               "they are written again\n",
               level, stars);
  return true;
}

}  // namespace sd
