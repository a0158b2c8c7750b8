#include "frontend/tips.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/attract.hpp"
#include "pilot/autopilot.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "player/player.hpp"
#include "words/game_options.hpp"
#include "words/pref_keys.hpp"

namespace sd {

void TipsShown::note(tips::Tip tip) {
  for (std::size_t i = 0; i < count_; ++i)
    if (order_[i] == tip) return;
  if (count_ < order_.size()) order_[count_++] = tip;
}

bool tips_allowed(World& w) {
  const GameLaunch* launch = w.find_service<GameLaunch>();
  if (!launch) return false;
  return shows_tips(launch->options);
}

bool tips_wanted(World& w) {
  if (!tips_allowed(w)) return false;
  if (const AttractSession* attract = w.find_service<AttractSession>(); attract && attract->active()) return false;
  if (const pilot::Autopilot* pilot = w.find_service<pilot::Autopilot>(); pilot && pilot->role() != pilot::Role::Off)
    return false;
  return true;
}

bool tip_unseen(const Prefs& prefs, tips::Tip tip) { return keys::read(prefs, tips::row_of(tip).seen) == 0; }

void reset_tips(Prefs& prefs) {
  for (const tips::TipRow& row : tips::kTips)
    if (prefs.has(row.seen.name)) prefs.set_int(row.seen.name, 0);
}

namespace {

void set_shown(const Ref<Entity>& e, bool on) {
  if (Entity* p = e.get(); p && p->active() != on) p->set_active(on);
}

bool is_shown(const Ref<Entity>& e) {
  const Entity* p = e.get();
  return p && p->active();
}

// Sets the alpha of every picture and text under `e` (their colours keep their own alpha as
// authored at 1).
void fade(Entity& e, float alpha) {
  if (auto* g = e.get<ui::Image>()) g->color.a = alpha;
  if (auto* t = e.get<ui::Text>()) {
    t->color.a = alpha;
    t->shadow_color.a = 0.55f * alpha;
  }
  for (Transform* child : e.transform().children()) fade(child->entity(), alpha);
}

}  // namespace

bool FirstTips::on_screen(tips::Tip tip) const {
  switch (tip) {
    case tips::Tip::Drag: return is_shown(DragHint);
    case tips::Tip::Ready: return is_shown(ReadyBanner);
    case tips::Tip::Shield: return is_shown(ShieldTip);
    case tips::Tip::Ultimate: return is_shown(UltimateTip);
    case tips::Tip::Stars: return is_shown(StarsTip);
  }
  return false;
}

void FirstTips::start() {
  hide_all();
  if (!tips_wanted(world())) {
    stopped_ = true;
    return;
  }
  const Prefs& prefs = world().service<Prefs>();
  if (tip_unseen(prefs, tips::Tip::Drag)) show(DragHint, tips::Tip::Drag);
  if (tip_unseen(prefs, tips::Tip::Ready)) {
    show(ReadyBanner, tips::Tip::Ready);
    ready_clock_ = 0.f;
    seen(tips::Tip::Ready);
  }
  // The counts only fall during a level (the shop fills them), so the start is when they first
  // can be used.
  shield_pending_ = tip_unseen(prefs, tips::Tip::Shield) && keys::read(prefs, keys::Itemprotect) > 0;
  ultimate_pending_ = tip_unseen(prefs, tips::Tip::Ultimate) && keys::read(prefs, keys::Itemulti) > 0;
  stars_pending_ = tip_unseen(prefs, tips::Tip::Stars);
}

void FirstTips::update() {
  if (stopped_) return;
  if (!tips_wanted(world())) {
    // The pilot took over (F2): what shows goes, unseen, and nothing more comes this level.
    hide_all();
    shield_pending_ = ultimate_pending_ = stars_pending_ = false;
    stopped_ = true;
    return;
  }
  const float dt = world().time().delta_time;
  update_drag(dt);
  update_ready(dt);
  update_buttons(dt);
  update_stars();
}

void FirstTips::update_drag(float dt) {
  if (!is_shown(DragHint)) return;
  const PlayerCs* ship = PlayerCs::Ins.get();
  if (!ship) {
    set_shown(DragHint, false);  // the ship was lost before it moved: shown again next time
    return;
  }
  const Vec3 at = ship->transform().position();
  if (!ship_known_) {
    ship_start_ = at;
    ship_known_ = true;
  }
  const float dx = at.x - ship_start_.x, dy = at.y - ship_start_.y;
  if (dx * dx + dy * dy > moved_enough * moved_enough) {
    set_shown(DragHint, false);
    seen(tips::Tip::Drag);
    return;
  }
  // The hand traces a lying figure of eight under the ship, about 2 s a round.
  drag_clock_ += dt;
  if (Entity* hand = Hand.get())
    if (auto* box = hand->get<ui::LayoutBox>()) {
      const float a = drag_clock_ * 3.1f;
      box->set_anchored_position({150.f * std::sin(a), 26.f * std::sin(2.f * a)});
    }
}

void FirstTips::update_ready(float dt) {
  if (ready_clock_ < 0.f) return;
  Entity* banner = ReadyBanner.get();
  ready_clock_ += dt;
  if (!banner || ready_clock_ >= ready_seconds) {
    set_shown(ReadyBanner, false);
    ready_clock_ = -1.f;
    return;
  }
  // It springs in over 0.25 s, holds, and fades over its last 0.4 s.
  const float in = std::min(ready_clock_ / 0.25f, 1.f);
  const float scale = 0.6f + 0.4f * (1.f - (1.f - in) * (1.f - in));
  banner->transform().set_local_scale({scale, scale, 1.f});
  fade(*banner, std::clamp((ready_seconds - ready_clock_) / 0.4f, 0.f, 1.f));
}

void FirstTips::update_buttons(float dt) {
  if (ready_clock_ >= 0.f) return;  // after READY, one note at a time
  if (button_clock_ >= 0.f) {
    button_clock_ += dt;
    if (button_clock_ < button_seconds) return;
    set_shown(ShieldTip, false);
    set_shown(UltimateTip, false);
    button_clock_ = -1.f;
  }
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (gc && (gc->isShowWin || gc->isShowGameOver)) return;  // the level is over
  if (shield_pending_) {
    shield_pending_ = false;
    show(ShieldTip, tips::Tip::Shield);
    seen(tips::Tip::Shield);
    button_clock_ = 0.f;
  } else if (ultimate_pending_) {
    ultimate_pending_ = false;
    show(UltimateTip, tips::Tip::Ultimate);
    seen(tips::Tip::Ultimate);
    button_clock_ = 0.f;
  }
}

void FirstTips::update_stars() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  const Entity* win = gc->popUpWIn.get();
  const Entity* lost = gc->popupLost.get();
  const bool open = (win && win->active_in_tree()) || (lost && lost->active_in_tree());
  if (!open) {
    set_shown(StarsTip, false);
    return;
  }
  // The result hides the play tips.
  set_shown(DragHint, false);
  set_shown(ShieldTip, false);
  set_shown(UltimateTip, false);
  if (!stars_pending_) return;
  stars_pending_ = false;
  show(StarsTip, tips::Tip::Stars);
  seen(tips::Tip::Stars);
}

void FirstTips::hide_all() {
  for (const Ref<Entity>* e : {&DragHint, &ReadyBanner, &ShieldTip, &UltimateTip, &StarsTip}) set_shown(*e, false);
  ready_clock_ = -1.f;
  button_clock_ = -1.f;
}

void FirstTips::seen(tips::Tip tip) {
  Prefs& prefs = world().service<Prefs>();
  const keys::PrefKey key = tips::row_of(tip).seen;
  if (keys::read(prefs, key) == 0) prefs.set_int(key.name, 1);
}

void FirstTips::show(const Ref<Entity>& e, tips::Tip tip) {
  if (!e.get()) return;
  set_shown(e, true);
  world().service<TipsShown>().note(tip);
}

}  // namespace sd
