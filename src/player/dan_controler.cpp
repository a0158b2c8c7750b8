#include "player/dan_controler.hpp"

#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "player/shots.hpp"
#include "words/pref_keys.hpp"

namespace sd {

namespace {
int stored_bonus(World& w) { return keys::read(w.service<Prefs>(), keys::ScoreDan); }
}  // namespace

// A copy is a new projectile: it is not on the list of created ones until it is created itself.
// It keeps the authored values and whatever bonus it carries, so that its own start replaces
// that bonus rather than adding a second one.
DanControler::DanControler(const DanControler& o)
    : ComponentOf(o),
      _trans(o._trans),
      _typeDan(o._typeDan),
      speed(o.speed),
      scoreDan(o.scoreDan),
      bonuspow(o.bonuspow),
      bonus_applied_(o.bonus_applied_),
      base_dan_(o.base_dan_),
      base_shot_(o.base_shot_) {}

DanControler::~DanControler() { unlink(); }

void DanControler::on_create() {
  Instance = this;
  _trans = &transform();
  older_ = newest_;
  if (newest_) newest_->newer_ = this;
  newest_ = this;
  listed_ = true;
}

// Whatever fired it, it flies on its own from here: a child of the gameplay controller, which
// stands at the origin, in the same world placement.
void DanControler::on_activate() {
  if (GamePlayController* gc = GamePlayController::Instance.get(); gc && gc->Trans)
    if (Transform* t = _trans.get()) t->set_parent(gc->Trans.get(), true);
  if (bonus_applied_) {
    const int now = stored_bonus(world());
    if (now != bonuspow) apply_bonus(now);
  }
}

void DanControler::start() {
  if (!bonus_applied_) {
    base_dan_ = scoreDan;
    const Bullet_Player* shot = entity().get<Bullet_Player>();
    base_shot_ = shot ? shot->scoreDan : 0;
    bonus_applied_ = true;
  }
  apply_bonus(stored_bonus(world()));
}

void DanControler::apply_bonus(int bonus) {
  bonuspow = bonus;
  scoreDan = saturating_add(base_dan_, bonus);
  if (Bullet_Player* shot = entity().get<Bullet_Player>()) shot->scoreDan = saturating_add(base_shot_, bonus);
}

void DanControler::update() {
  const float step = speed * world().time().delta_time;
  if (step == 0.f) return;  // carried by its own shot component, or the game is paused
  transform().translate({0.f, step, 0.f});
}

// The boss destroys a shot that touches it. Were that shot Instance, the boss would take nothing
// from the shots that follow until another projectile happened to be created; the newest
// projectile still alive takes its place instead.
void DanControler::on_destroy() {
  unlink();
  if (Instance.get() != this) return;
  Instance = nullptr;
  for (DanControler* d = newest_; d; d = d->older_)
    if (&d->world() == &world() && !d->entity().pending_destroy()) {
      Instance = d;
      return;
    }
}

void DanControler::unlink() {
  if (!listed_) return;
  if (older_) older_->newer_ = newer_;
  if (newer_) newer_->older_ = older_;
  if (newest_ == this) newest_ = older_;
  older_ = newer_ = nullptr;
  listed_ = false;
}

}  // namespace sd
