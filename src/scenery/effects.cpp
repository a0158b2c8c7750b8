#include "scenery/effects.hpp"

#include "platform/storage/prefs.hpp"
#include "services/object_pool.hpp"
#include "words/pref_keys.hpp"

namespace sd {

Ref<CameraShake> CameraShake::Ins;
Ref<EffectController> EffectController::Ins;

void CameraShake::on_create() {
  Ins = this;
  if (!camTransform) camTransform = &transform();
}

void CameraShake::on_activate() {
  if (Transform* t = camTransform.get()) originalPos = t->local_position();
}

void CameraShake::update() {
  Transform* t = camTransform.get();
  if (!t) return;
  if (shake > 0.f && keys::read(world().service<Prefs>(), keys::ScreenShake) == 0) {
    shake -= world().time().delta_time * decreaseFactor;
    t->set_local_position(originalPos);
  } else if (shake > 0.f) {
    // A uniform point in the unit ball, by rejection.
    Random& r = world().random();
    Vec3 p;
    do p = {r.range(-1.f, 1.f), r.range(-1.f, 1.f), r.range(-1.f, 1.f)};
    while (glm::dot(p, p) > 1.f);
    t->set_local_position(originalPos + shakeAmount * p);
    shake -= world().time().delta_time * decreaseFactor;
  } else {
    shake = 0.f;
    t->set_local_position(originalPos);
  }
}

// Every showing schedules its own return: a pooled explosion is shown many times, and one that
// scheduled only on its first showing would stay on screen from its second showing on.
void explosions_script::on_activate() {
  cancel_calls("Destroyobj");
  call_later("Destroyobj", 1.f);
}

void explosions_script::Destroyobj() { ObjectPool::Get().GiveBack(entity()); }

}  // namespace sd
