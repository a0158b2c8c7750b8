#include "play/spawn_enemy_path.hpp"

#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"
#include "words/pref_keys.hpp"

namespace sd {

Ref<SpawnEnemyPath> SpawnEnemyPath::Ins;

void SpawnEnemyPath::on_create() { Ins = this; }

int SpawnEnemyPath::count_enemies(const std::vector<std::vector<int>>& script) {
  int n = 0;
  for (const auto& wave : script) n += static_cast<int>(wave.size());
  return n;
}

void SpawnEnemyPath::start() {
  ELChek = 0;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  tong += count_enemies(gc->listInt);
  start_sequence(SinhEnemy());
}

Sequence SpawnEnemyPath::SinhEnemy() {
  if (first_wave_after > 0.f) co_await wait(first_wave_after);
  for (;;) {
    GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc) co_return;
    if (dem == 0 && _indexTurnEnemy < static_cast<int>(gc->listInt.size()) && tong >= 1) {
      const auto& wave = gc->listInt[static_cast<std::size_t>(_indexTurnEnemy)];
      NumMaxIndex = static_cast<int>(wave.size());
      dem = NumMaxIndex;
      if (NumMaxIndex == 3)
        grouppath = world().random().range(0, 1);
      else if (NumMaxIndex == 4)
        grouppath = world().random().range(2, 3);
      else
        grouppath = world().random().range(4, 5);
      for (int g = 0; g < NumMaxIndex; ++g) {
        if (!SpawnEnemy(grouppath, g)) {
          stopped_ = true;  // a slot that cannot be spawned ends the wave sequence
          co_return;
        }
        ++_indexValue;
      }
      _indexValue = 0;
      ++_indexTurnEnemy;
    } else if (tong <= 0) {
      if (keys::read(world().service<Prefs>(), keys::EL) != 0) {
        _indexTurnEnemy = 0;
        _indexValue = 0;
        dem = 0;
        RandomM();
        gc->ReadDataListEL();  // empties the list first
        tong += count_enemies(gc->listInt);
      } else {
        stopped_ = true;
        co_return;
      }
    }
    if (dem != 0)
      co_await until([this] { return dem == 0; });
    else
      co_await next_frame();  // a fresh run each frame while nothing is in flight
  }
}

bool SpawnEnemyPath::SpawnEnemy(int group, int path) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return false;
  if (_indexTurnEnemy < 0 || static_cast<std::size_t>(_indexTurnEnemy) >= gc->listInt.size()) return false;
  const auto& wave = gc->listInt[static_cast<std::size_t>(_indexTurnEnemy)];
  if (_indexValue < 0 || static_cast<std::size_t>(_indexValue) >= wave.size()) return false;
  _value = wave[static_cast<std::size_t>(_indexValue)];
  if (_value < 0 || static_cast<std::size_t>(_value) >= gc->ListEnemyPrefab.size()) return false;
  Entity* tpl = gc->ListEnemyPrefab[static_cast<std::size_t>(_value)].get();
  if (!tpl) return false;
  Entity* clone = ObjectPool::Get().Take(tpl, Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  if (!clone) return false;
  // The enemy is launched even when its group has no path for this slot: it waits at the spawn
  // point and fires there. Such a slot still ends the wave sequence, since the wave was planned
  // for paths that do not exist.
  if (!EnemyPath(*clone, group, path)) return false;
  return gc->Path2(group, path) != nullptr;
}

bool SpawnEnemyPath::EnemyPath(Entity& obj, int group, int pathIndex) {
  WaveMember* enemy = obj.get<WaveMember>();
  if (!enemy) return false;
  enemy->EnemyMove(group, pathIndex);
  return true;
}

// Redraws until the number suits the turn. With ELChek at 0, 1 and 2 a multiple of 5 is thrown
// back, so 7, 12 and 33 could be the first three levels. The fourth must be a multiple of 5, such
// as 20, and puts ELChek back to 0.
void SpawnEnemyPath::RandomM() {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  for (;;) {
    const int n = world().random().range(1, 40);
    if (ELChek <= 2) {
      if (n % 5 != 0) {
        gc->levelel = n;
        ++ELChek;
        return;
      }
    } else if (n % 5 == 0) {
      gc->levelel = n;
      ELChek = 0;
      return;
    }
  }
}

}  // namespace sd
