#include "content/tuning_ranges.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/formats/tuning_ranges.hpp"
#include "play/difficulty.hpp"

namespace sd::content {
namespace {

// Positions and offsets are world units; the view is 5.625 wide and 10 high, and nothing is
// placed further out than twice that. Damage and score are whole points; a million of either is
// far beyond any level, and keeps the sums they feed well inside 32 bits.
constexpr double kFar = 20.0;

// Texts that name something drawn (an art look) or a bullet section: any text for the ranges;
// the bullet names are checked against the file's sections below, the looks by the art test.
constexpr TextKey kLookText[] = {{"look"}};
constexpr TextKey kLookAndBullets[] = {{"look"}, {"dan"}};

// enemies.txt
constexpr NumberRange kBulletKeys[] = {{"speed", 0.1, 50.0}, {"radius", 0.01, 2.0}};
constexpr NumberRange kEnemyKeys[] = {{"score", 0.0, 1000000.0, true}, {"radius", 0.01, 2.0}, {"polygon", -10.0, 10.0}};
// The kinds of pattern the emitter fires (kind_of in level_templates.cpp), and the bullet it
// fires by name.
constexpr const char* kPatternKinds[] = {"fan", "ring", "spiral", "aimed", "random"};
constexpr TextKey kPatternTexts[] = {{"kind", kPatternKinds}, {"bullet"}};
// The name=value words of a "group" pattern.
constexpr NumberRange kPatternWords[] = {
    {"count", 0.0, 360.0, true},    {"angle", -360.0, 360.0},  {"arc", 0.0, 360.0},        {"step", -360.0, 360.0},
    {"repeats", 1.0, 1000.0, true}, {"shot_delay", 0.0, 60.0}, {"pause_after", 0.0, 60.0}, {"speed", 0.0, 50.0},
};
constexpr SectionRanges kEnemyFile[] = {{.section = "bullet ", .keys = kBulletKeys, .texts = kLookText},
                                        {.section = "enemy ",
                                         .keys = kEnemyKeys,
                                         .words_key = "group",
                                         .words = kPatternWords,
                                         .texts = kLookAndBullets,
                                         .word_texts = kPatternTexts}};

// ship.txt
constexpr NumberRange kShipKeys[] = {{"position", -kFar, kFar},
                                     {"speed", 0.1, 1000.0},
                                     {"radius", 0.01, 2.0},
                                     {"eat_radius", 0.01, 5.0},
                                     {"gun_y", -5.0, 5.0}};
// A gun fires a volley every `frequency` seconds: never 0, which would repeat without end.
constexpr NumberRange kGunKeys[] = {{"frequency", 0.01, 60.0}};
constexpr NumberRange kShotKeys[] = {{"speed", 0.0, 50.0}, {"damage", 0.0, 1000000.0, true}, {"radius", 0.01, 2.0}};
// How a shot flies (make_shot in ship.cpp).
constexpr const char* kShotKinds[] = {"straight", "spin", "carried"};
constexpr TextKey kShotTexts[] = {{"kind", kShotKinds}};
constexpr NumberRange kLaserKeys[] = {{"damage", 0.0, 1000000.0, true},
                                      {"width", 0.01, 2.0},
                                      {"glow_width", 0.01, 5.0},
                                      {"length", 0.1, 50.0},
                                      {"glow", 0.0, 100.0}};
constexpr NumberRange kRocketKeys[] = {{"speed", 0.0, 50.0},
                                       {"damage", 0.0, 1000000.0, true},
                                       {"radius", 0.01, 2.0},
                                       {"launcher_y", -5.0, 5.0},
                                       {"exhaust_y", -5.0, 5.0}};
constexpr NumberRange kSpreadKeys[] = {
    {"enabled", 0.0, 1.0, true}, {"status", 1.0, 4.0, true}, {"id", 0.0, 2.0, true}, {"y", -5.0, 5.0}};
constexpr SectionRanges kShipFile[] = {
    {"ship", kShipKeys},    {"gun ", kGunKeys},      {.section = "shot ", .keys = kShotKeys, .texts = kShotTexts},
    {"laser ", kLaserKeys}, {"rocket", kRocketKeys}, {"spread", kSpreadKeys}};

// boss.txt
constexpr NumberRange kBossKeys[] = {
    {"levels", 1.0, 100000.0, true}, {"after_waves", 0.0, 1000.0, true}, {"delay", 0.0, 600.0},
    {"appear", -kFar, kFar},         {"entry_seconds", 0.1, 600.0},      {"sweep_seconds", 0.1, 600.0},
    {"polygon", -10.0, 10.0},        {"score", 0.0, 1000000.0, true},    {"health", 1.0, 10000000.0},
};
constexpr SectionRanges kBossFile[] = {{.section = "boss", .keys = kBossKeys, .texts = kLookAndBullets},
                                       {.section = "bullet ", .keys = kBulletKeys, .texts = kLookText}};

// paths.txt: the spawner's place, and every point of every path of the path parents the level
// scene makes (level_scene.cpp) and of the boss's sweep (boss_content.cpp).
constexpr NumberRange kSpawnerKeys[] = {{"position", -kFar, kFar}};
constexpr NumberRange kPathKeys[] = {{"path", -kFar, kFar}};
constexpr SectionRanges kPathsFile[] = {{"spawner", kSpawnerKeys},
                                        {"PathsEnemy ", kPathKeys},
                                        {"PathsEnemyAuto", kPathKeys},
                                        {"PathBoss", kPathKeys},
                                        {"BossSweep", kPathKeys}};

// The bullets a file names (a group's bullet=NAME, a boss's dan list) must be its own [bullet
// NAME] sections: a name that is not one would fire nothing, or the wrong bullet.
void bullet_name_faults(const TuningText& t, const std::string& file, std::vector<std::string>& out) {
  std::vector<std::string> known;
  for (const TuningSection& s : t.sections)
    if (s.name.rfind("bullet ", 0) == 0) known.push_back(s.name.substr(7));
  std::string listed;
  for (const std::string& k : known) listed += (listed.empty() ? "" : " ") + k;
  const auto check = [&](const std::string& name, int line, const std::string& as_written) {
    if (std::find(known.begin(), known.end(), name) != known.end()) return;
    out.push_back(file + " line " + std::to_string(line) + ": " + as_written + " names no [bullet " + name +
                  "] section (the bullets are: " + (listed.empty() ? "none" : listed) + ")");
  };
  for (const TuningSection& s : t.sections) {
    for (const TuningEntry* g : s.all("group"))
      if (const std::optional<std::string> b = word_option(g->value, "bullet")) check(*b, g->line, "bullet=" + *b);
    if (const TuningEntry* dan = s.find("dan"))
      for (const std::string& name : split_words(dan->value)) check(name, dan->line, "dan " + name);
  }
}

std::vector<std::string> with_bullet_names(std::vector<std::string> faults, const TuningText& t,
                                           const std::string& file) {
  bullet_name_faults(t, file, faults);
  return faults;
}

}  // namespace

std::vector<std::string> enemy_tuning_faults(const TuningText& enemies, const std::string& file) {
  return with_bullet_names(tuning_range_faults(enemies, kEnemyFile, file), enemies, file);
}
std::vector<std::string> ship_tuning_faults(const TuningText& ship, const std::string& file) {
  return tuning_range_faults(ship, kShipFile, file);
}
std::vector<std::string> boss_tuning_faults(const TuningText& boss, const std::string& file) {
  return with_bullet_names(tuning_range_faults(boss, kBossFile, file), boss, file);
}
std::vector<std::string> paths_tuning_faults(const TuningText& paths, const std::string& file) {
  return tuning_range_faults(paths, kPathsFile, file);
}

std::vector<std::string> level_tuning_faults(Resources& resources) {
  using Check = std::vector<std::string> (*)(const TuningText&, const std::string&);
  const std::pair<const char*, Check> files[] = {{"enemies", enemy_tuning_faults},
                                                 {"ship", ship_tuning_faults},
                                                 {"boss", boss_tuning_faults},
                                                 {"paths", paths_tuning_faults},
                                                 {"difficulty", difficulty_tuning_faults}};
  std::vector<std::string> out;
  for (const auto& [name, check] : files)
    if (const auto text = resources.text(name))
      for (std::string& f : check(parse_tuning(*text), std::string(name) + ".txt")) out.push_back(std::move(f));
  return out;
}

}  // namespace sd::content
