#include "player/rockets.hpp"

#include "platform/render/camera.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

// --- The launcher -------------------------------------------------------------------------------

void DanRocket::on_activate() { call_every("InstanceRocket", kFirstDelay, kPeriod); }

void DanRocket::on_deactivate() { cancel_calls("InstanceRocket"); }

void DanRocket::InstanceRocket() {
  Entity* tpl = rocket.get();
  if (!tpl) return;
  ObjectPool& pool = ObjectPool::Get();
  Tweens& tweens = world().tweens();
  RocketCount& count = world().service<RocketCount>();
  // The spread ends where the launcher is now: the rockets do not follow it while they spread.
  const Vec3 from = transform().position();
  const Quat rot = transform().rotation();
  for (const Vec3& offset : kOffsets) {
    Entity* r = pool.Take(tpl, from, rot);
    if (!r) return;
    ++count.fired;
    // Heard with the salvo's first rocket (the controller holds the sound to its rate).
    if (&offset == &kOffsets.front())
      if (SoundController* sound = SoundController::Instance.get()) sound->PlayGunShot();
    tweens.kill(r->transform());
    tweens.move(r->transform(), from + offset, kSpreadSeconds);
  }
}

// --- Leaving the view ---------------------------------------------------------------------------

void ReturnOutsideView::on_activate() {
  if (const Camera* cam = Camera::main()) {
    _maxY = cam->orthographic_size;
    _maxX = _maxY * cam->aspect;
  }
}

void ReturnOutsideView::on_deactivate() { world().tweens().kill(transform()); }

void ReturnOutsideView::update() {
  if (!entity().active()) return;
  const Vec3 p = transform().position();
  const bool above = p.y > _maxY + margin;
  const bool beside = p.x > _maxX + side_margin || p.x < -_maxX - side_margin || p.y < -_maxY - side_margin;
  if (above || beside) ObjectPool::Get().GiveBack(entity());
}

}  // namespace sd
