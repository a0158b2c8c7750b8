#include "player/ultimate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/tween.hpp"
#include "platform/render/camera.hpp"
#include "play/gameplay_controller.hpp"
#include "player/fight_link.hpp"
#include "player/health_bar.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

namespace {

// The distance from `at` to the farthest corner of the main camera's view.
float reach_of_view(Vec3 at) {
  const Camera* cam = Camera::main();
  if (!cam) return 0.f;
  const Vec3 c = cam->transform().position();
  const float hw = cam->half_width(), hh = cam->half_height();
  const float dx = std::max(std::abs(c.x - hw - at.x), std::abs(c.x + hw - at.x));
  const float dy = std::max(std::abs(c.y - hh - at.y), std::abs(c.y + hh - at.y));
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void UltimateBlast::Fire() {
  healthBar* hb = healthBar::Instance.get();
  if (!hb || !hb->UseUltimate()) return;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;
  if (spreading_) sweep(std::numeric_limits<float>::infinity());  // the blast before ends at once

  if (SoundController* s = SoundController::Instance.get()) s->PlaySoundEffect(Sounds::ulti);
  const Vec3 at = hb->transform().position();
  reach_ = reach_of_view(at);
  if (Entity* fx = effect.get()) {
    if (Entity* wave = ObjectPool::Get().Take(fx, at, Quat{1.f, 0.f, 0.f, 0.f})) {
      wave->transform().set_local_scale(fx->transform().local_scale());  // a pooled wave has grown before
      const float scale = std::max(wave_scale, wave_radius > 0.f ? reach_ / wave_radius : 0.f);
      world().tweens().scale(wave->transform(), Vec3{scale, scale, 1.f}, wave_seconds);
    }
  }
  if (CameraShake* cam = CameraShake::Ins.get()) cam->shake = shake;

  // The targets: what is in play now.
  bullets_.clear();
  enemies_.clear();
  for (Transform* t : gc->Trans->children()) {
    Entity& e = t->entity();
    if (!e.active_in_tree()) continue;
    if (e.tag == "DanEnemy")
      bullets_.emplace_back(&e);
    else if (EnemyCs* enemy = e.get<EnemyCs>(); enemy && !enemy->IsDie)
      enemies_.emplace_back(enemy);
  }
  centre_ = at;
  spreading_ = true;
  // The front leaves at once, a frame's step: what is about to hit the ship goes in this very
  // frame.
  elapsed_ = 1.f / 60.f;
  front_ = reach_ * apply_ease(Ease::OutQuad, std::min(1.f, elapsed_ / std::max(wave_seconds, 1e-3f)));
  sweep(front_);
}

void UltimateBlast::update() {
  if (!spreading_) return;
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || gc->isShowWin) {
    spreading_ = false;  // the level is over: its bullets dissolve by themselves
    bullets_.clear();
    enemies_.clear();
    return;
  }
  elapsed_ += world().time().delta_time;
  const float u = wave_seconds > 0.f ? std::min(1.f, elapsed_ / wave_seconds) : 1.f;
  // The front keeps pace with the wave's growth (the same easing); at its end it has passed the
  // view's farthest corner, and whatever is left anywhere is swept with it.
  front_ = std::max(front_, reach_ * apply_ease(Ease::OutQuad, u));
  sweep(u >= 1.f ? std::numeric_limits<float>::infinity() : front_);
  if (u >= 1.f) {
    spreading_ = false;
    bullets_.clear();
    enemies_.clear();
  }
}

void UltimateBlast::sweep(float radius) {
  // A target that left play before the front came (given back, dead by another hand) is dropped:
  // the pool may bring the same object back as a new bullet or enemy, which is not a target.
  const float r2 = radius * radius;
  auto reached = [&](const Transform& t) {
    const Vec3 d = t.position() - centre_;
    return !std::isfinite(radius) || d.x * d.x + d.y * d.y <= r2;
  };
  ObjectPool& pool = ObjectPool::Get();
  EffectController* effects = EffectController::Ins.get();
  for (std::size_t k = 0; k < bullets_.size();) {
    Entity* e = bullets_[k].get();
    const bool gone = !e || !e->active_in_tree();
    if (!gone && !reached(e->transform())) {
      ++k;
      continue;
    }
    bullets_[k] = bullets_.back();
    bullets_.pop_back();
    if (gone) continue;
    if (effects) pool.Take(effects->Triettieudan.get(), e->transform().position(), e->transform().rotation());
    pool.GiveBack(*e);
  }
  FightLink& fight = FightLink::of(world());
  for (std::size_t k = 0; k < enemies_.size();) {
    EnemyCs* e = enemies_[k].get();
    const bool gone = !e || !e->is_active_and_enabled() || e->IsDie;
    if (!gone && !reached(e->transform())) {
      ++k;
      continue;
    }
    enemies_[k] = enemies_.back();
    enemies_.pop_back();
    if (!gone) fight.HieuHealth(*e, damage);  // may kill it, and change the controller's children
  }
}

}  // namespace sd
