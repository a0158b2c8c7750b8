#include "enemies/enemy_bullet.hpp"

#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "play/ship_link.hpp"
#include "services/object_pool.hpp"

namespace sd {

void EnemyBullet::on_create() { _trans = &transform(); }

void EnemyBullet::on_activate() {
  ++world().service<EnemyBulletCount>().live;
  speed_scale_ = world().service<LevelDifficulty>().rules.bullet_speed_scale;
  Camera* cam = Camera::main();
  if (!cam) return;
  _maxY = cam->orthographic_size;
  _maxX = _maxY * cam->aspect;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;
  transform().set_parent(gc->Trans.get(), true);
}

void EnemyBullet::on_deactivate() {
  std::size_t& live = world().service<EnemyBulletCount>().live;
  if (live > 0) --live;
}

void EnemyBullet::update() {
  Transform& t = transform();
  // One step along its own down axis; the world place is worked out once for the move and the
  // view test.
  const Vec3 p = t.position() + t.rotation() * Vec3{0.f, -speed * speed_scale_ * world().time().delta_time, 0.f};
  t.set_position(p);
  GamePlayController* gc = GamePlayController::Instance.get();
  if (gc && gc->isShowWin) {
    HealthPanelLink* hb = HealthPanelLink::Current.get();
    if (!hb) return;
    ObjectPool& pool = ObjectPool::Get();
    pool.Take(hb->bullet_burst(), t.position(), t.rotation());
    pool.GiveBack(entity());
    return;
  }
  if (p.x > _maxX || p.x < -_maxX || p.y > _maxY || p.y < -_maxY) ObjectPool::Get().GiveBack(entity());
}

void CleanOverScreen::on_overlap_end(Collider& other) {
  if (other.entity().tag == "StarDiem") ObjectPool::Get().GiveBack(other.entity());
}

}  // namespace sd
