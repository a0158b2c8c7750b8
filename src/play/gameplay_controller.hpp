// The level scene's central component: every gameplay component reaches it. It builds the
// path library, loads the level script, holds the shared play state and is the parent of every
// clone the object pool hands out in the level.
//
// Creation publishes Instance, builds the path library, reads "levelgame" and "EL", loads the
// level script and asks for 60 frames a second; the start plays the level's call ("Ready").
// Path2 returns null outside the library, so callers end their step there. DeleteAllChild gives
// every handed-out clone back; the result buttons call it before the scene changes.
//
// Drops: SpawnItem draws r in 0..199 once; drop_for is the band table (weapon pickups 0-39, one
// star 40-99, two 100-149, three 150-189, a heal 190-199); spawn_drop takes it at the enemy
// (stars 0.2 either side, the third of three in the middle, unturned).
//
// Results: ShowWin raises "MaxLevel" and calls popUpWin 1.5 s later, which stops if the ship was
// lost meanwhile; otherwise it sets isShowWin, stores "ScoreLevel"+n, rates the score
// (stars_for_score), writes the stars into the level's list-file record (growing the list up to
// it; a score below 500 writes nothing new), raises "HighScore", adds half the score to "Money",
// and 2 s later opens the win popup. ShowLose opens the loss popup 0.15 s later. btnNextLevel
// (the map after level 60), btnRestartLevel and btnLoadMapLever give every clone back first.
#pragma once

#include <vector>

#include "platform/core/world.hpp"

namespace sd {

namespace ui {
class Text;
}  // namespace ui

class GamePlayController : public ComponentOf<GamePlayController> {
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
  Ref<Entity> ScorePopup;  // a kill's points (scenery/score_popup.hpp); none: no pop-ups
  Ref<Entity> thanhmauBoss;
  std::vector<Ref<Entity>> ItemDan;
  Ref<Entity> StarDiem;
  Ref<Entity> TangMau;

  // The result popups and their contents.
  Ref<Entity> popUpWIn;                         // the win popup
  Ref<Entity> popupLost;                        // the loss popup
  Ref<Entity> youwon;                           // hidden when the win popup opens
  Ref<Entity> star1, star2, star3;              // the win popup's earned stars
  Ref<ui::Text> ScorePlayer, HightScore, Coin;  // labels of the win popup
  int coin = 0;                                 // coins earned by this win (recorded with it)
  bool win_recorded = false;                    // the win's results are in the store and the list file
  int recorded_score = 0;                       // the score they were recorded with

  GamePlayController();
  void on_create() override;
  void start() override;
  void update() override;

  // The points of path `path` of group `group`; null outside the library.
  const PathPoints* Path2(int group, int path) const;
  // Gives every child of Trans back to the object pool, the first child first.
  void DeleteAllChild();
  void ReadDataList();
  void ReadDataListEL();

  // Drops (play/item_drops.cpp).
  enum class Drop { Gun0, Gun1, Gun2, LevelUp, OneStar, TwoStars, ThreeStars, Heal };
  static constexpr int kDropDraws = 200;  // r is drawn from 0 to kDropDraws - 1
  // What a draw r gives; a value outside the draws counts as the nearest end.
  static Drop drop_for(int r);
  void SpawnItem(Transform& at);  // the random drop where an enemy died
  // Takes the drop of draw r at `at` from the pool; ends at the first take that fails.
  void spawn_drop(int r, const Transform& at);

  // Results (play/results.cpp).
  static constexpr int kLastLevel = 60;
  // Stars a winning score earns: 0 below 500, 1 below 700, 2 up to 1800, 3 above.
  static int stars_for_score(int score);
  void ShowWin();            // the last enemy of the script died in normal mode
  void popUpWin();           // 1.5 s later: the labels and star images; records a score that rose since
  void record_score(int s);  // records the win's results with score s (services/win_record.hpp)
  Sequence showpopup();      // waits, then opens the win popup (after an advert on Android)
  void ShowPopupWin();
  void ShowLose();  // the ship is lost to a bullet
  void ShowPopupLost();
  void btnNextLevel();
  void btnRestartLevel();
  void btnLoadMapLever();

private:
  void load_script(int number);
};

}  // namespace sd
