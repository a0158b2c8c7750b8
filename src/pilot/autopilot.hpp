// The autopilot: a player made of code. Before every frame it looks at what is drawn (Sight),
// chooses where to steer (Planner) and plays through the same Input a person fills: it holds the
// primary button down and drags, and presses the interface's buttons the way `tap NAME` does
// (UiSystem::visible_buttons). It raises the shield when a hit is coming that it cannot dodge,
// uses the ultimate when the screen is crowded, presses the popups' buttons (Next Level or the
// map after a win, Retry after a loss, up to a number of attempts; a pause the player made is
// left alone), leaves the main menu, shops by a fixed rule and picks the current level on the
// map.
//
// Roles: Off; Player (it is the player: `--autopilot`, or F2 in the window, which also gives the
// ship back); Attract (the attract mode's demo: it only flies, and its input is not the
// player's). It changes the game only through Input.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pilot/plan.hpp"
#include "pilot/sight.hpp"
#include "pilot/tuning.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui.hpp"

namespace sd::pilot {

enum class Role : std::uint8_t { Off, Player, Attract };

// What the pilot does between levels.
struct Policy {
  bool next_level = true;  // after a win: Next Level; false: back to the map
  bool shop = false;       // on the map, buy by the balance rule before each level
  bool use_items = true;   // shields and ultimates (the attract mode leaves the player's alone)
};

// Whether two inputs read the same in every respect a frame sees.
bool same_input(const Input& a, const Input& b);

class Autopilot : public Service {
public:
  PilotTuning tuning;
  Policy policy;
  // How well it plays (set_skill; the expert plays at the tuning's best).
  const SkillModel& skill() const { return skill_; }
  // Plays as the model: its horizon and its taste for pickups go into the tuning, and its noise
  // comes from a random source of its own seeded with `seed`, never the world's.
  void set_skill(const SkillModel& model, std::uint64_t seed);
  // A replay plays: its file holds the player's input, so the player's pilot never switches on.
  bool replaying = false;

  Role role() const { return role_; }
  void set_role(Role r);

  // The hook body: once per frame, after the poll and the scripted input.
  void frame(World& world);
  // Enemy bullets near the ship in the look of the last frame, heeded or not: what makes a
  // crowded screen, on which the items are used.
  int crowd_seen() const { return crowd_; }

  // This frame's pilot input counts as the player's (for the recorder).
  bool plays_as_player() const { return injected_as_player_; }
  // Someone other than the pilot gave input in this frame (a touch, a press, a key, a move).
  bool touched() const { return touched_; }

  // The level it gave up after `tuning.attempts` tries (0: none); it then went to the map and
  // switched itself off.
  int gave_up_level() const { return gave_up_level_; }
  // It reached the map with every level won (no current level to press).
  bool campaign_done() const { return campaign_done_; }
  // Shields and ultimates it pressed for in the level it is playing.
  int shields_pressed() const { return shields_pressed_; }
  int ultimates_pressed() const { return ultimates_pressed_; }

private:
  void reset();
  void level(World& w, Input& in);
  void map(World& w, Input& in);
  void menu(World& w, Input& in);
  void refresh_buttons(World& w);
  const ui::UiSystem::VisibleButton* button(std::string_view name_or_label) const;
  // Presses the named button (the hand must be free); false when it is not to be seen.
  bool tap(World& w, Input& in, std::string_view name);
  void release(Input& in);
  void steer(World& w, Input& in, Vec2 target);
  int count_on(std::string_view button) const;  // the count a HUD button shows

  Role role_ = Role::Off;
  bool touched_ = false;
  bool injected_ = false, injected_as_player_ = false;
  Input used_;  // the input the previous frame used

  // The hand: a steering press held down, or a tap under way.
  bool held_ = false;
  Vec2 grab_ship_{0.f}, grab_pointer_{0.f};  // the ship and the pointer's world point at the press
  std::optional<Vec2> tap_release_;
  int rest_ = 0;             // frames to wait after a tap, for the interface to answer
  std::string pending_tap_;  // a button to press once the steering press is lifted

  // The scene and what it shows.
  ObjectId scene_camera_{};
  long long scene_frames_ = 0;
  double attempt_started_ = 0.0;
  std::vector<ui::UiSystem::VisibleButton> buttons_;
  long long buttons_frame_ = -1000;
  int popup_frames_ = 0;
  bool waiting_scene_ = false;  // a button that changes the scene was pressed
  bool giving_up_ = false;      // a pause to restart an attempt that took too long

  // What it plays on, for a model that plays late: its look of `reaction` seconds ago, with
  // every body carried on along its path to now and the ship where it is now (the looks of the
  // last `reaction` seconds are kept).
  const Sight& recall();

  Eyes eyes_;
  Sight sight_;
  SkillModel skill_;
  std::deque<Sight> memory_;
  Sight late_;     // the recalled look, brought up to now
  int crowd_ = 0;  // enemy bullets near the ship in the whole recalled look, heeded or not
  Random noise_;
  double noise_until_ = -1.0, mistake_until_ = -1.0;
  float aim_off_ = 0.f;
  Vec2 dodge_off_{0.f}, mistake_to_{0.f};
  Planner planner_;
  Vec2 target_{0.f};
  double untouchable_since_ = -1.0;

  int attempts_ = 0;  // failed tries of the level in play
  int gave_up_level_ = 0;
  bool campaign_done_ = false;
  bool shopped_ = false;  // the shop rule ran since the last level
  int shields_pressed_ = 0, ultimates_pressed_ = 0;
};

// Installs the pilot's hook (it should come after the scripted input) with the tuning of the
// asset folder, Off.
Autopilot& install_autopilot(World& world);

}  // namespace sd::pilot
