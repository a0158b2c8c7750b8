// The level map's components: the map controller and its level buttons (LevelController,
// ItemLevelCs), the simpler pair that works from the preference store alone (LevelControler,
// levelitem), the background that follows the scroll view (ScrollLevel), the back-to-menu
// action (MapLevel) and the opening scroll to the current level (FocusCurrentLevel).
//
// LevelController's creation reads "score", sets the buttons up from their records, and makes and
// saves a list when there is none. A list shorter than the flat buttons is extended, saved and the
// map reloaded once, and only when the file then really holds the longer list: a save that fails
// sets the buttons up from the list in memory instead of reloading for ever. In groups, a short
// list ends the set-up at the first button without a record. Its start paints every button by
// "MaxLevel"; S saves the list. ItemLevelCs reads its number from Content (a strict whole-integer
// read), holds its stars to three, answers a press while locked with a knock and nothing else,
// and a level start sets time scale 1, plays the button sound, stores "statusDan" 1, "levelgame"
// and "EL" 0 (a map reached from an endless game must not start endless mode) and loads
// "Lever1". LevelControler and levelitem, and MapLevel::Back, are not in the scene.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"
#include "services/level_infor.hpp"

namespace sd {

inline constexpr int kMapBuildIndex = 1;  // the reload after the list file grew goes here

// Reads a label's text as a whole decimal integer (surrounding white space and a sign allowed).
bool read_level_number(std::string_view text, int& out);

class ItemLevelCs;

class LevelController : public ComponentOf<LevelController> {
public:
  static inline Ref<LevelController> Instance;
  static constexpr const char* kListFile = "score";

  Ref<Transform> Container;  // the parent of the buttons (or of their groups); unset: this entity
  bool HaveGroup = false;    // true: Container's children are groups of buttons
  std::vector<Ref<ItemLevelCs>> Levels;
  LevelList LevelsInfor;
  int index = 0;

  std::shared_ptr<const Sprite> StarOn, StarOff;
  std::shared_ptr<const Sprite> lvlock, Lvopen, lvboss, lvcurrent;
  std::shared_ptr<const Sprite> RotateCur, RotateBoss;
  std::shared_ptr<const Sprite> LineLock, LineUnLock;

  LevelController();
  void on_create() override;
  void start() override { SetLevelView(); }
  void update() override;

  // The list file's records, or an empty list when there is none.
  void ReadFromSaved();
  void SaveLevelInfor();
  // Sets up the button at `trans` as level index + 1 from its record.
  void AddLstItemLv(int index, Transform& trans);
  // Paints every button by its lock state (locked, done, current, boss).
  void SetLevelView();
  void ShowLine(Transform& item, bool IsLock);
  void UpdateLevel();
  void UpdateOneLevel(int index);

  // Level numbers whose map images are the boss ones: multiples of 5 from 5 to 60.
  static bool is_boss_image(int level) { return level >= 5 && level <= 60 && level % 5 == 0; }

private:
  bool read_ = false;  // whether ReadFromSaved found a list
  void paint(Entity& button, int level, int max_level);
};

class ItemLevelCs : public ComponentOf<ItemLevelCs> {
public:
  Ref<ui::Text> Content;              // the level number; the button's level is read from it
  Ref<Entity> text;                   // the number label's entity
  Ref<Entity> box;                    // the frame around the number
  std::vector<Ref<ui::Image>> Stars;  // three star images
  Ref<ui::Image> Rotate;              // the ring of current and boss levels
  std::vector<Ref<ui::Image>> Line;   // the path pieces that lead to this button

  ItemLevelCs();
  void start() override;
  void update() override;

  void SetStar(int numStar);
  void LockAll();
  void itemlevelclick();
  void SetTextLevel();

  // Number labels hidden once unlocked: the boss levels 5 to 40.
  static bool hides_label(int level) { return level >= 5 && level <= 40 && level % 5 == 0; }

  // A press of a locked button shakes it sideways for this long, fading out.
  static constexpr float kShakeTime = 0.4f;
  static constexpr float kShakeWidth = 14.f;  // canvas units at the start
  bool shaking() const { return shake_left_ > 0.f; }

private:
  int index = 0;
  int MaxLevel = 1;
  float shake_left_ = 0.f;
  Vec3 shake_home_{0.f};  // where the button stands when still
  void shake_step();
};

// Moves the background picture's texture with the scroll view's vertical position.
class ScrollLevel : public ComponentOf<ScrollLevel> {
public:
  Ref<ui::Image> IMG;
  Ref<ui::ScrollView> Scroll;  // the view "ScrollBG" reads when called by name
  Vec2 delta{0.f};

  ScrollLevel();
  void ScrollBG(const ui::ScrollView& scroll);
  void ScrollBG();
  Vec2 old_position() const { return _oldPos; }

private:
  Vec2 _oldPos{0.f};
};

class MapLevel : public ComponentOf<MapLevel> {
public:
  MapLevel();
  void Back();
};

// Scrolls the map, when it opens, so that the current level's button is in the middle of the
// view (or as near as the ends allow), and tells the view's listeners.
class FocusCurrentLevel : public ComponentOf<FocusCurrentLevel> {
public:
  Ref<ui::ScrollView> scroll;
  void start() override;
};

// The simpler pair: buttons named and painted from "MaxLevel" and "levelgame" alone.
class LevelControler : public ComponentOf<LevelControler> {
public:
  static inline int index = 1;  // runs on across visits of the map within one run
  std::shared_ptr<const Sprite> lvOn, lvLock, lvBoss;
  void start() override;
};

class levelitem : public ComponentOf<levelitem> {
public:
  Ref<Entity> star1, star2, star3;
  int MaxLevel = 0;

  levelitem();
  void start() override;
  void itemlevelclick();
};

}  // namespace sd
