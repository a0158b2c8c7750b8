// Enemy bullets fly straight along their own down axis and go back to the pool when they leave
// the view; at a win they dissolve with a small effect. A bullet flies at its speed times the
// level's bullet_speed_scale (play/difficulty.hpp), taken as it goes into play.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// The enemy bullets in play (active and enabled), kept as they come and go, so that counting
// them costs nothing per frame however many there are.
struct EnemyBulletCount : Service {
  std::size_t live = 0;
};

class EnemyBullet : public ComponentOf<EnemyBullet> {
public:
  float speed = 2.f;  // world units per second of game time, before the difficulty's scale
  Ref<Transform> _trans;
  float _maxX = 0.f;
  float _maxY = 0.f;

  void on_create() override;
  void on_activate() override;
  void on_deactivate() override;
  void update() override;

private:
  float speed_scale_ = 1.f;  // the level's bullet_speed_scale when the bullet was taken
};

// Gives back the score stars that drift out of its trigger area.
class CleanOverScreen : public ComponentOf<CleanOverScreen> {
public:
  void on_overlap_end(Collider& other) override;
};

}  // namespace sd
