// The attract mode: when the main menu sits untouched for 20 s, the autopilot plays a level
// behind the menu's buttons, muted, and the first touch brings the menu back.
//
// Nothing of the demo is saved: while it runs, the preference store keeps its changes in memory
// (Prefs::begin_scratch) and the data folder is a scratch folder holding a copy of the list
// file, so a win writes only there. Both come back, and the scratch folder goes, when the menu
// is built again (`settle`, the menu builder's first step), so that nothing the level's last
// frame does can reach the player's files.
#pragma once

#include <string>

#include "pilot/autopilot.hpp"
#include "platform/storage/data_folder.hpp"

namespace sd {

class AttractSession : public Service {
public:
  static constexpr float kIdleSeconds = 20.f;    // of an untouched menu before the demo starts
  static constexpr float kResultSeconds = 2.5f;  // the demo's result shows this long

  AttractSession() = default;
  AttractSession(const AttractSession&) = delete;
  AttractSession& operator=(const AttractSession&) = delete;
  ~AttractSession() override;  // a run that ends during the demo leaves no scratch folder

  bool active() const { return active_; }
  // Starts the demo: scratch storage, muted sound, the pilot in its attract role, the level
  // scene requested. False, with nothing changed, without a pilot (or one already playing) or
  // when no scratch folder can be made.
  bool begin(World& world);
  // Ends it: the pilot lets go, the level's clones go back to the pool, the menu is requested.
  void end(World& world);
  // Once ended: the player's storage and sound come back. Safe to call at any time.
  void settle(World& world);
  // The level the next demo plays: the levels up to the player's (at most the first ten), in turn.
  int next_level(World& world) const;
  int demos() const { return shown_; }  // demos begun in this run
  int wins() const { return wins_; }    // demos whose pilot won the level
  void count_win() { ++wins_; }

private:
  bool active_ = false;
  bool ending_ = false;
  DataFolder folder_;  // the player's, while the scratch folder stands in
  std::string scratch_;
  float volume_ = 1.f;
  bool paused_ = false;
  pilot::Policy policy_;
  int shown_ = 0;
  int wins_ = 0;
};

// Installs the session's frame hook: a demo whose level could not be played (the scene became
// another than the level or the menu) ends at once. Adds "attract" ({"active", "demos", "wins"})
// to the run report.
void install_attract(World& world);

// On the main menu: counts the seconds nobody touches it and starts the demo.
class AttractMode : public ComponentOf<AttractMode> {
public:
  float idle = 0.f;  // unscaled seconds without input
  void update() override;

private:
  Vec2 last_pointer_{-1.f};
};

// On the demo's overlay in the level: ends the demo at the first touch, or when its result
// has shown for a moment.
class AttractOverlay : public ComponentOf<AttractOverlay> {
public:
  void update() override;

private:
  float result_ = 0.f;
  bool won_ = false;
};

}  // namespace sd
