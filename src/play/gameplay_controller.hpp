// The level scene's central component: every gameplay component reaches it. It builds the
// path library, loads the level script, holds the shared play state and is the parent of every
// clone the object pool hands out in the level.
#pragma once

#include <vector>

#include "platform/world.hpp"

namespace sd {

class TextLabel;

class GamePlayController : public Behaviour<GamePlayController> {
public:
  using PathPoints = std::vector<Vec3>;
  using PathGroup = std::vector<PathPoints>;

  static Ref<GamePlayController> Instance;  // the controller created last

  // Singleton and parent.
  Ref<Transform> Trans;

  // Path library, built on creation.
  std::vector<PathGroup> VGroup;
  PathGroup VPath;
  std::vector<PathPoints> LstPathsAuto;
  std::vector<PathPoints> LstPathsBoss;

  // Level identity and script.
  int levelgame = 1;
  int levelel = 1;
  std::vector<std::vector<int>> listInt;

  // Shared play state.
  float cur_Health = 100.f;
  bool isShowWin = false;
  bool isShowGameOver = false;
  bool FlyAuto = false;

  // Templates and scene references used by other components.
  std::vector<Ref<Entity>> ListEnemyPrefab;
  Ref<Entity> ExplosionDan;
  Ref<Entity> thanhmauBoss;
  std::vector<Ref<Entity>> ItemDan;
  Ref<Entity> StarDiem;
  Ref<Entity> TangMau;

  GamePlayController();
  void awake() override;
  void start() override;
  void update() override;

  // The points of path `path` of group `group`; null outside the library.
  const PathPoints* Path2(int group, int path) const;
  // Gives every child of Trans back to the object pool, the first child first.
  void DeleteAllChild();
  void ReadDataList();
  void ReadDataListEL();

  // Results and drops (play/results.cpp, play/item_drops.cpp).
  void SpawnItem(Transform& at);  // the random drop where an enemy died
  void ShowWin();                 // the level is won
  void ShowLose();                // the ship is lost
  void popUpWin();

private:
  void load_script(int number);
};

}  // namespace sd
