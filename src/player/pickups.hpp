// What dead enemies drop: weapon pickups that fall and spin, score stars that jump and fall,
// and heal pickups. What the ship gains from them is PlayerCs's (player_items.cpp) and, for the
// heal, the heal pickup's own.
//
// Templates ItemDan0-ItemDan3 (tag "ItemBullet", a kinematic body made dynamic on every take),
// StarDiem (tag "StarDiem", a force of kMinPush to kMaxPush up on every take, then gravity) and
// TangMau, all on the pickup layer with pools. Weapon and heal pickups go back to the pool below
// the bottom edge; stars when they leave CleanOverScreen's area. PlayerCs::EatItemBull switches to
// another gun, or raises the level for the active one or the level-up pickup, and destroys the
// pickup; EatItemSupport gives +20 score for a star until the win ("TangRocket" names and
// "MangBaove" tags are only collected). Heals arrive at the ship's child "Eat".
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class Collider;
class Body;

// A weapon pickup: ID 0, 1 or 2 names a gun, 3 raises the active gun's level.
class ItemBullet : public ComponentOf<ItemBullet> {
public:
  float speed = 10.f;  // 4 once started; kept: an authored field, nothing reads it
  int ID = 0;
  bool duoi = false;  // kept: an authored field; nothing reads it
  Ref<Entity> Xoay;   // the spinning picture, a child

  static constexpr float kSpinDegreesPerSecond = 200.f;

  void start() override;
  void on_activate() override;
  void update() override;
  void on_overlap_begin(Collider& other) override;

private:
  float _maxY = 0.f;  // the camera's half-height
};

// A score star: pushed up once when it appears, then it falls.
class JewellCs : public ComponentOf<JewellCs> {
public:
  float speed = 0.f;   // a random 2 to 3 once started; kept: an authored field, nothing reads it
  Vec3 _Starroi{0.f};  // NOLINT(bugprone-reserved-identifier): an authored field's name, kept; nothing reads it
  bool duoi = false;   // kept: an authored field; nothing reads it

  static constexpr int kMinPush = 80;  // the upward force is a whole number from 80 to 99
  static constexpr int kMaxPush = 99;

  void on_create() override;
  void start() override;
  void on_activate() override;

private:
  Ref<Body> _rigd;
};

// A heal pickup: +20 health to whatever tagged "Eat" touches it.
class UpBloodCs : public ComponentOf<UpBloodCs> {
public:
  static constexpr float kHeal = 20.f;

  void on_activate() override;
  void update() override;
  void on_overlap_begin(Collider& other) override;

private:
  float _maxY = 0.f;
};

}  // namespace sd
