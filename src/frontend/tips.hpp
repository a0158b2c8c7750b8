// The first-minute tips: a hand tracing a path (drag anywhere to move) until the ship has moved,
// READY before the first wave, a note over the shield and the ultimate buttons the first time a
// level starts with one to use, and on the first result popup what the stars need. Each is
// shown once on a save: its "Tip...Seen" key (words/tips.hpp) is set when it was seen, and the
// settings panel clears them all.
//
// Tips are for a person at the game: a window run without scripted input, or any run started
// with --tips. They never show in the attract demo or while the autopilot plays (--autopilot,
// F2, the balance tool and the soak, which set no tips at all); a pilot taking over hides what is
// on screen, and a tip hidden so counts as not seen. The run report lists the tips shown in the
// run, in the order they came, as `tips_shown`.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/world.hpp"
#include "words/tips.hpp"

namespace sd {

class Prefs;

namespace ui {
class Text;
}  // namespace ui

// The tips shown in this run, each once, in the order they came.
class TipsShown : public Service {
public:
  void note(tips::Tip tip);
  std::size_t count() const { return count_; }
  tips::Tip at(std::size_t i) const { return order_[i < count_ ? i : 0]; }

private:
  std::array<tips::Tip, tips::kTips.size()> order_{};
  std::size_t count_ = 0;
};

// Whether this run shows tips at all: --tips, or a window run without scripted input, and no
// autopilot from the start.
bool tips_allowed(World& w);
// Whether tips may show now: allowed, no attract demo, the autopilot not playing.
bool tips_wanted(World& w);
// Whether the tip is still to be seen on this save.
bool tip_unseen(const Prefs& prefs, tips::Tip tip);
// Marks every tip as not seen (the settings panel's SHOW TIPS AGAIN).
void reset_tips(Prefs& prefs);

class FirstTips : public ComponentOf<FirstTips> {
public:
  Ref<Entity> DragHint;         // the hand, its path and its caption
  Ref<Entity> Hand;             // moves along the path, in canvas units from the hint's centre
  Ref<Entity> ReadyBanner;      // READY, across the middle
  Ref<Entity> ShieldTip;        // over the shield button
  Ref<Entity> UltimateTip;      // over the ultimate button
  Ref<Entity> StarsTip;         // under a result popup
  float ready_seconds = 1.6f;   // how long READY shows (the first wave waits as long)
  float button_seconds = 4.5f;  // how long a button's note shows
  float moved_enough = 0.2f;    // world units the ship must move for the drag hint to go

  void start() override;
  void update() override;

  // Whether the tip is on screen now.
  bool on_screen(tips::Tip tip) const;

private:
  void hide_all();
  void seen(tips::Tip tip);
  void show(const Ref<Entity>& e, tips::Tip tip);
  void update_drag(float dt);
  void update_ready(float dt);
  void update_buttons(float dt);
  void update_stars();

  Vec3 ship_start_{0.f};
  bool ship_known_ = false;
  float drag_clock_ = 0.f;
  float ready_clock_ = -1.f;   // < 0: READY not showing
  float button_clock_ = -1.f;  // < 0: no button note showing
  bool shield_pending_ = false, ultimate_pending_ = false;
  bool stars_pending_ = false;
  bool stopped_ = false;  // a pilot took over: nothing more this level
};

}  // namespace sd
