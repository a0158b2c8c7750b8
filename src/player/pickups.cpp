#include "player/pickups.hpp"

#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "play/gameplay_controller.hpp"
#include "player/health_bar.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

namespace {
float camera_half_height() {
  const Camera* cam = Camera::main();
  // Without a main camera the limit is 0, so a pickup goes back as soon as its y is negative.
  return cam ? cam->orthographic_size : 0.f;
}

void reparent_to_controller(Transform& t) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;
  t.set_parent(gc->Trans.get(), true);
}
}  // namespace

// --- Weapon pickups --------------------------------------------------------------------------------

void ItemBullet::start() {
  duoi = false;
  speed = 4.f;
}

void ItemBullet::on_activate() {
  _maxY = camera_half_height();
  duoi = false;
  if (Body* body = entity().get<Body>()) body->set_kinematic(false);  // falls under gravity
}

void ItemBullet::update() {
  if (transform().position().y < -_maxY && entity().active()) ObjectPool::Get().GiveBack(entity());
  if (Entity* spin = Xoay.get())
    spin->transform().rotate({0.f, 0.f, kSpinDegreesPerSecond * world().time().delta_time});
}

void ItemBullet::on_overlap_begin(Collider& other) {
  if (other.entity().tag == "Player") world().destroy(entity());
}

// --- Score stars -----------------------------------------------------------------------------------

void JewellCs::on_create() { _rigd = entity().get<Body>(); }

void JewellCs::start() {
  speed = world().random().range(2.f, 3.f);
  duoi = false;
}

void JewellCs::on_activate() {
  reparent_to_controller(transform());
  Body* body = _rigd.get();
  if (!body) return;
  const int f = world().random().range(kMinPush, kMaxPush);
  body->add_force({0.f, static_cast<float>(f)});
}

// --- Heal pickups ----------------------------------------------------------------------------------

void UpBloodCs::on_activate() {
  _maxY = camera_half_height();
  reparent_to_controller(transform());
}

void UpBloodCs::update() {
  if (transform().position().y < -_maxY && entity().active()) ObjectPool::Get().GiveBack(entity());
}

void UpBloodCs::on_overlap_begin(Collider& other) {
  if (other.entity().tag != "Eat") return;
  EffectController* effects = EffectController::Ins.get();
  if (!effects) return;
  const Transform& at = other.transform();
  if (!ObjectPool::Get().Take(effects->Hoimau.get(), at.position(), at.rotation())) return;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  // Not capped here: the controller caps health at 100 on its next frame.
  gc->cur_Health += kHeal;
  if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::eat);
  healthBar* hb = healthBar::Instance.get();
  if (!hb) return;
  hb->calhealth = gc->cur_Health / hb->max_Health;
  hb->setHealthBar(hb->calhealth);
  ObjectPool::Get().GiveBack(entity());
}

}  // namespace sd
