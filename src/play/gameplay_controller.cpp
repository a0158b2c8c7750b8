#include "play/gameplay_controller.hpp"

#include <cstdio>

#include "platform/core/waypoint_path.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/level_script.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

Ref<GamePlayController> GamePlayController::Instance;

namespace {

// Appends a copy of every child's waypoints; false when a child has no path.
bool collect_paths(const Entity& parent, std::vector<GamePlayController::PathPoints>& out) {
  // Child i becomes path i, so the order of the scene's children is the path index. On false,
  // paths taken before the bad child stay in `out`.
  for (std::size_t i = 0; i < parent.child_count(); ++i) {
    const WaypointPath* p = parent.child(i)->get<WaypointPath>();
    if (!p) return false;
    out.push_back(p->points);
  }
  return true;
}
}  // namespace

GamePlayController::GamePlayController() {
  // ShowWin and ShowLose start "popUpWin" and "ShowPopupLost" through invoke by these strings, so
  // a rename must be made in both places.
  operation<&GamePlayController::popUpWin>("popUpWin");
  operation<&GamePlayController::ShowPopupWin>("ShowPopupWin");
  operation<&GamePlayController::ShowPopupLost>("ShowPopupLost");
  operation<&GamePlayController::btnNextLevel>("btnNextLevel");
  operation<&GamePlayController::btnRestartLevel>("btnRestartLevel");
  operation<&GamePlayController::btnLoadMapLever>("btnLoadMapLever");
}

void GamePlayController::on_create() {
  Instance = this;
  Trans = &transform();
  ObjectPool::ClonesParent = Trans;

  VGroup.clear();
  Entity* groups = world().find("PathsEnemy");
  if (!groups) return;
  for (std::size_t g = 0; g < groups->child_count(); ++g) {
    VPath = PathGroup{};
    if (!collect_paths(*groups->child(g), VPath)) return;
    VGroup.push_back(VPath);
  }

  LstPathsAuto.clear();
  Entity* autos = world().find("PathsEnemyAuto");
  if (!autos || !collect_paths(*autos, LstPathsAuto)) return;

  LstPathsBoss.clear();
  Entity* boss = world().find("PathBoss");
  if (!boss || !collect_paths(*boss, LstPathsBoss)) return;

  Prefs& prefs = world().service<Prefs>();
  levelgame = keys::read(prefs, keys::levelgame);
  if (levelgame <= 1) levelgame = 1;

  if (keys::read(prefs, keys::EL) != 0) {
    ReadDataListEL();
  } else {
    ReadDataList();
  }
  if (listInt.empty()) return;  // the script was missing: creation ends here
  world().time().target_frame_rate = 60;
}

void GamePlayController::start() {
  isShowWin = false;
  isShowGameOver = false;
  // The level begins with its call (not a level that could not be read: the map opens instead).
  if (!listInt.empty())
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::Ready);
}

void GamePlayController::update() {
  if (cur_Health >= 100.f) cur_Health = 100.f;
}

const GamePlayController::PathPoints* GamePlayController::Path2(int group, int path) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. The returned
  // pointer leads into VGroup and lasts only until VGroup changes.
  if (group < 0 || static_cast<std::size_t>(group) >= VGroup.size()) return nullptr;
  const PathGroup& g = VGroup[static_cast<std::size_t>(group)];
  if (path < 0 || static_cast<std::size_t>(path) >= g.size()) return nullptr;
  return &g[static_cast<std::size_t>(path)];
}

void GamePlayController::DeleteAllChild() {
  Transform* t = Trans.get();
  if (!t) return;
  // The count is fixed before the loop, while child 0 is taken on each pass: detaching it moves
  // the next one to the front. With three children, index 0 is read three times.
  const std::size_t n = t->child_count();
  ObjectPool& pool = ObjectPool::Get();
  for (std::size_t i = 0; i < n; ++i) {
    Transform* first = t->child(0);
    if (!first) return;
    first->set_parent(nullptr);
    pool.GiveBack(first->entity());
  }
}

void GamePlayController::ReadDataList() {
  // A level that cannot be played is said so and left for the level map, never an empty level
  // that cannot end; a faulty one that still has waves plays as far as it reads, with a warning.
  Resources& resources = world().service<Resources>();
  const LevelLoad load = load_and_check_level(resources, levelgame, listInt);
  const std::string name = level_script_name(levelgame);
  if (load.playable()) {
    if (!load.fault.empty())
      std::fprintf(stderr, "stardrift: warning: level %d: script %s has a fault: %s; the level plays what it reads\n",
                   levelgame, name.c_str(), load.fault.c_str());
    return;
  }
  std::string why;
  switch (load.status) {
    case LevelLoad::Status::Missing: {
      const int last = last_level_script(resources);
      why = "there is no script " + name + " in " +
            (resources.folder().empty() ? std::string("the asset folder") : resources.folder()) +
            (last > 0 ? " (its levels are 1 to " + std::to_string(last) + ")" : std::string(" (it holds no levels)"));
      break;
    }
    case LevelLoad::Status::Unreadable: why = "script " + name + " cannot be read: " + load.fault; break;
    default: why = "script " + name + " holds no wave: " + load.fault; break;
  }
  std::fprintf(stderr, "stardrift: error: level %d cannot be played: %s; the level map opens instead\n", levelgame,
               why.c_str());
  world().load_scene(kMapScene);
}

void GamePlayController::ReadDataListEL() { load_script(levelel); }

void GamePlayController::load_script(int number) {
  world().service<LevelScripts>().load(world().service<Resources>(), number, listInt);
}

}  // namespace sd
