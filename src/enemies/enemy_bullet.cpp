#include "enemies/enemy_bullet.hpp"

#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "play/gameplay_controller.hpp"
#include "player/health_bar.hpp"
#include "services/object_pool.hpp"

namespace sd {

void EnemyBullet::awake() { _trans = &transform(); }

void EnemyBullet::on_enable() {
  Camera* cam = Camera::main();
  if (!cam) return;
  _maxY = cam->orthographic_size;
  _maxX = _maxY * cam->aspect;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;
  transform().set_parent(gc->Trans.get(), true);
}

void EnemyBullet::update() {
  Transform& t = transform();
  t.translate({0.f, -speed * world().time().delta_time, 0.f});
  GamePlayController* gc = GamePlayController::Instance.get();
  if (gc && gc->isShowWin) {
    healthBar* hb = healthBar::Instance.get();
    if (!hb) return;
    ObjectPool& pool = ObjectPool::Get();
    pool.Take(hb->ExplosionDinhDan.get(), t.position(), t.rotation());
    pool.GiveBack(entity());
    return;
  }
  const Vec3 p = t.position();
  if (p.x > _maxX || p.x < -_maxX || p.y > _maxY || p.y < -_maxY) ObjectPool::Get().GiveBack(entity());
}



void CleanOverScreen::on_trigger_exit(Collider& other) {
  if (other.entity().tag == "StarDiem") ObjectPool::Get().GiveBack(other.entity());
}

}  // namespace sd
