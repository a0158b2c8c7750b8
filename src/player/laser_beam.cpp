#include "player/laser_beam.hpp"

#include <algorithm>
#include <cmath>

#include "enemies/enemy.hpp"
#include "enemies/enemy_health.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/render.hpp"
#include "services/object_pool.hpp"

namespace sd {

namespace {
Vec2 xy(Vec3 v) { return {v.x, v.y}; }
Vec2 lerp_clamped(Vec2 a, Vec2 b, float f) { return a + (b - a) * std::clamp(f, 0.f, 1.f); }
float lerp_clamped(float a, float b, float f) { return a + (b - a) * std::clamp(f, 0.f, 1.f); }
// Only the fraction of a texture offset shows on a repeating texture; keeping just that keeps
// the offset exact however long the game runs.
float fraction_of(double v) { return static_cast<float>(v - std::floor(v)); }
}  // namespace

LaserBeam::LaserBeam() {
  operation<&LaserBeam::deactiveLaser>("deactiveLaser");
  operation<&LaserBeam::enableFiring>("enableFiring");
}

void LaserBeam::start() {
  if (Transform* glow = laserGlow.get()) glow->entity().set_active(false);
  lineRenderer = entity().get<LineRenderer>();
  if (LineRenderer* line = lineRenderer.get()) {
    line->set_enabled(false);
    line->draw_order = 5;
  }
  theAnimator = entity().get<Animator>();
}

void LaserBeam::update() { beam_step(); }

void LaserBeam::on_deactivate() { put_sparks_away(); }

// The sparks go back to the pool (a plain clone, made where the template has no pool, is
// destroyed by the give-back). Sparks the level already took back lie idle: they are only let go.
void LaserBeam::put_sparks_away() {
  Entity* sparks = hitParticle.get();
  hitParticle = nullptr;
  if (!sparks || !sparks->active() || sparks->pending_destroy()) return;
  if (ObjectPool* pool = ObjectPool::Instance.get())
    pool->GiveBack(*sparks);
  else
    world().destroy(*sparks);
}

// Sparks from the pool at the hit point, their loop started again from its first picture, as a
// fresh clone starts it.
void LaserBeam::take_sparks(Vec3 at) {
  Entity* tpl = laserHitEmitter.get();
  if (!tpl) return;
  Entity* sparks = ObjectPool::Get().Take(tpl, at, Quat{1.f, 0.f, 0.f, 0.f});
  if (!sparks) return;
  sparks->transform().set_position(at);
  if (Animator* a = sparks->get<Animator>()) a->play(a->current_state());
  hitParticle = sparks;
}

void LaserBeam::beam_step() {
  World& w = world();
  const float dt = w.time().delta_time;

  // 1. The beam's texture scrolls with the running time, also while the ship stands still.
  Renderer* renderer = entity().get<Renderer>();
  if (!renderer) return;
  const double t = w.time().time;
  renderer->material().texture_offset = {fraction_of(t), fraction_of(6.0 * t)};

  Transform* muzzle_t = rayBeginPos.get();
  LineRenderer* line = lineRenderer.get();
  if (!muzzle_t || !line) return;
  const Vec2 muzzle = xy(muzzle_t->position());

  // 2, 3. The full-length end point, recomputed every frame.
  endPos = {muzzle.x, transform().position().y + maxLaserSize};
  line->set_enabled(true);

  // 4. The first collider straight up on the hit layers.
  const std::optional<RayHit> hit = Physics::of(w).raycast(muzzle, {0.f, 1.f}, maxLaserSize, enemyHitLayer);

  // 5. The muzzle flare, once; it rides with the laser entity.
  if (!meltParticle) {
    Entity* tpl = laserMeltEmitter.get();
    if (!tpl) return;
    Entity& melt = w.clone(*tpl, nullptr, {muzzle.x, muzzle.y, muzzle_t->position().z}, Quat{1.f, 0.f, 0.f, 0.f});
    meltParticle = &melt;
    melt.transform().set_parent(&transform(), true);
  }

  Transform* glow = laserGlow.get();
  if (hit) {
    // 6. Stopped at the hit.
    line->set_position(0, muzzle_t->position());
    line->set_position(1, {hit->point.x, hit->point.y, 0.f});
    if (!glow) return;
    if (!glow->entity().active()) glow->entity().set_active(true);
    glow->set_local_scale({glow->local_scale().x, hit->distance * kGlowPerUnitOfHit, 0.f});
    const Vec3 at{hit->point.x, hit->point.y, 0.f};
    if (Entity* sparks = hitParticle.get(); sparks && sparks->active() && !sparks->pending_destroy()) {
      sparks->transform().set_position(at);
    } else {
      take_sparks(at);
      if (!hitParticle) return;
    }
    const Entity& target = hit->collider->entity();
    if (target.tag == "enemyShip" || target.tag == "Boss_1")
      if (EnemyCs* enemy = target.get<EnemyCs>()) enemy->giveDamage(static_cast<float>(laserDamage));
    return;
  }

  // 7. Nothing in the way: the beam grows to full length over a third of lerpTime and stays.
  put_sparks_away();
  currentLerpTime = std::min(currentLerpTime + dt, lerpTime);
  line->set_position(0, muzzle_t->position());
  const Vec2 tip = lerp_clamped(muzzle, endPos, 3.f * currentLerpTime / lerpTime);
  line->set_position(1, {tip.x, tip.y, 0.f});
  if (!glow) return;
  glow->entity().set_active(true);
  currentLerpTime = std::min(currentLerpTime + dt, lerpTime);
  const Vec3 s = glow->local_scale();
  const float target_y = endPos.y + maxLaserSize * laserGlowMultiplier;
  glow->set_local_scale({s.x, lerp_clamped(s.y, target_y, currentLerpTime / lerpTime), 0.f});
}

// --- One-shot firing ----------------------------------------------------------------------------

void LaserBeam::actvieLaser() {
  laserOn = true;
  call_later("deactiveLaser", rayDuration);
}

void LaserBeam::deactiveLaser() {
  Animator* a = theAnimator.get();
  if (!a) return;
  a->set_bool("startLaser", false);
  laserOn = false;
}

void LaserBeam::FireLaser() {
  if (!world().service<Input>().mouse_button_down(1) || !canFire) return;
  Animator* a = theAnimator.get();
  if (!a) return;
  a->set_bool("startLaser", true);
  canFire = false;
  call_later("enableFiring", rayDuration + 2.f);
}

void LaserBeam::enableFiring() { canFire = true; }

// Shrinks the beam towards its start; at 0.3 units or less it goes out and the growth restarts.
void LaserBeam::turnOfLaser() {
  LineRenderer* line = lineRenderer.get();
  if (!line) return;
  const Vec3 p0 = line->get_position(0), p1 = line->get_position(1);
  length = glm::distance(p0, p1);
  currentLerpTime = std::min(currentLerpTime + world().time().delta_time, lerpTime);
  if (length <= 0.3f) {
    line->set_enabled(false);
    currentLerpTime = 0.f;
    return;
  }
  const Vec2 to = lerp_clamped(xy(p0), xy(p1), currentLerpTime / lerpTime);
  line->set_position(1, {to.x, to.y, p1.z});
}

}  // namespace sd
