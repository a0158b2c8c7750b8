#include "scenery/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/camera.hpp"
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
  const bool allowed = keys::read(world().service<Prefs>(), keys::ScreenShake) != 0;
  run_jolt(allowed);
  if (shake > 0.f && !allowed) {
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

void CameraShake::Still() {
  shake = 0.f;
  jolt = 0.f;
  if (Transform* t = camTransform.get())
    if (Camera* cam = t->entity().get<Camera>()) cam->picture_offset = Vec2{0.f};
}

void CameraShake::run_jolt(bool allowed) {
  Transform* t = camTransform.get();
  Camera* cam = t ? t->entity().get<Camera>() : nullptr;
  if (!cam) return;
  if (jolt <= 0.f || joltTime <= 0.f) {
    jolt = 0.f;
    cam->picture_offset = Vec2{0.f};
    return;
  }
  // Sideways and a little down, dying away: the ship was struck from above.
  const float left = std::min(jolt / joltTime, 1.f);
  const float phase = (joltTime - jolt) * joltRate * 2.f * std::numbers::pi_v<float>;
  const float size = allowed ? joltAmount * left * left : 0.f;
  cam->picture_offset = size * Vec2{std::sin(phase), -0.5f * std::abs(std::cos(phase))};
  jolt -= world().time().delta_time;
}

// Every showing schedules its own return: a pooled explosion is shown many times, and one that
// scheduled only on its first showing would stay on screen from its second showing on.
void explosions_script::on_activate() {
  cancel_calls("Destroyobj");
  call_later("Destroyobj", 1.f);
}

void explosions_script::Destroyobj() { ObjectPool::Get().GiveBack(entity()); }

}  // namespace sd
