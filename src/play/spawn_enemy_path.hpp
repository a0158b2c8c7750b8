// The wave spawner: turns the level script into enemies, one wave at a time.
//
// The waves run as one sequence (SinhEnemy): it sends a wave when `dem` is 0 and waits until(dem
// == 0); in endless mode RandomM draws the next script. With nothing to send it waits a frame
// before testing again, so a run of missing scripts never spins inside one frame. With
// `first_wave_after` set it first waits that long. Every enemy it
// takes gets EnemyMove; a slot beyond the paths of its group sends its enemy too (it waits at the
// spawner, firing) and then ends the sequence.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// What the spawner asks of an enemy it sends: to fly in along path `pathindex` of path group
// `group`. The enemy component (enemies/, a floor above) derives from it.
class WaveMember : public Component {
public:
  virtual void EnemyMove(int group, int pathindex) = 0;
};

class SpawnEnemyPath : public ComponentOf<SpawnEnemyPath> {
public:
  static Ref<SpawnEnemyPath> Ins;

  int _indexTurnEnemy = 0;  // next wave to send
  int _indexValue = 0;      // slot being spawned in the current wave
  int _value = 0;           // type index of the enemy being spawned
  int NumMaxIndex = 0;      // enemies in the current wave
  int dem = 0;              // enemies of the current wave still alive
  int tong = 0;             // enemies of the script still alive or not yet sent
  int grouppath = 0;        // path group of the current wave
  int ELChek = 0;           // endless scripts drawn since the last boss script
  // Seconds the first wave waits after the level starts (the READY beat of the first-minute
  // tips); 0, as in every level without them, sends it at once.
  float first_wave_after = 0.f;

  void on_create() override;
  void start() override;

  // Sends the enemy of the current slot; false when the slot cannot be spawned, or when it was
  // sent but its group has no path for it (the enemy then stays at the spawn point).
  bool SpawnEnemy(int group, int path);
  bool EnemyPath(Entity& obj, int group, int pathIndex);
  void RandomM();
  Sequence SinhEnemy();

  // The script's enemy total.
  static int count_enemies(const std::vector<std::vector<int>>& script);
  bool stopped() const { return stopped_; }

private:
  bool stopped_ = false;
};

}  // namespace sd
