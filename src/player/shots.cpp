#include "player/shots.hpp"

#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"

namespace sd {

namespace {
bool view_half_height(float& out) {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  out = cam->orthographic_size;
  return true;
}
}  // namespace

// --- The straight shot --------------------------------------------------------------------------

void BullPlay1Cs::on_activate() {
  _trans = &transform();
  view_half_height(_maxY);
}

// Only the top edge counts: a shot that leaves sideways flies on until it is above the view.
void BullPlay1Cs::update() {
  Transform& t = transform();
  t.translate({0.f, speed * world().time().delta_time, 0.f});
  if (t.position().y > _maxY && entity().active()) ObjectPool::Get().GiveBack(entity());
}

// --- The spinning shot --------------------------------------------------------------------------

float BullPlay2CS::spin_for(int level) {
  if (level == 0) return 600.f;
  if (level == 1) return 800.f;
  return 1000.f;
}

void BullPlay2CS::on_activate() {
  _trans = &transform();
  rigd = entity().get<Body>();
  view_half_height(_maxY);
}

void BullPlay2CS::update() {
  // Given back above the view; this frame's remaining steps still run on the pooled clone.
  if (transform().position().y > _maxY) ObjectPool::Get().GiveBack(entity());
  Body* body = rigd.get();
  if (!body) return;
  body->set_velocity({body->velocity().x, kRiseSpeed});
  body->set_angular_velocity(spin_for(Lv));
}

// An enemy bullet it touches dissolves with the cancel effect and goes back to the pool, so the
// pool can hand it out again; the spinning shot flies on.
void BullPlay2CS::on_overlap_begin(Collider& other) {
  Entity& bullet = other.entity();
  if (bullet.tag != "DanEnemy") return;
  EffectController* fx = EffectController::Ins.get();
  if (!fx) return;
  ObjectPool& pool = ObjectPool::Get();
  if (!pool.Take(fx->Triettieudan.get(), bullet.transform().position(), bullet.transform().rotation())) return;
  pool.GiveBack(bullet);
}

// --- The short flash ----------------------------------------------------------------------------

// Every showing schedules its own return: a pooled clone is shown many times, and one timed only
// on its first showing would stay on screen from its second showing on.
void laserGreenShot::on_activate() {
  cancel_calls("Destroyobj");
  call_later("Destroyobj", kLifetime);
}

void laserGreenShot::Destroyobj() { ObjectPool::Get().GiveBack(entity()); }

}  // namespace sd
