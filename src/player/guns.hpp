// The ship's guns. Three gun entities hang under the ship; exactly one is active and fires on its
// own for as long as it is. Each gun keeps its own weapon level (0 to 2) while inactive.
//   Gun1: three-way spread of pooled shots, the first volley at once on activation.
//   Gun2: single pooled shots; after a level step it pauses 0.5 s before firing again.
//   Gun3: no shots; its level picks which of its three laser entities is active.
#pragma once

#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class GunController : public ComponentOf<GunController> {
public:
  static Ref<GunController> Ins;  // the controller created last

  std::vector<Ref<Entity>> Gun_player;  // the gun entities, indices 0, 1, 2
  // Kept: authored fields, never read (each gun keeps its own LvBull).
  int LvBull1 = 0, LvBull2 = 0, LvBull3 = 0;

  void on_create() override { Ins = this; }

  // Makes gun GunID the only active one (an id outside 0..2 leaves none active). False when a
  // slot of 0..2 is missing: the guns before it have been set.
  bool ChangeGun(int GunID);
  // The active gun gains (loses) one level; inactive guns are left alone. False when a slot is
  // missing or holds no gun.
  bool ChangeLeverGun();
  bool ChangeLeverGunDown();

private:
  template <class Step>
  bool for_active_guns(Step step);
};

// Base of the three gun kinds.
class Gun_PlayerCs : public Component {
public:
  static constexpr int kMaxLevel = 2;

  std::vector<Ref<Entity>> Bullet;  // the shot template of each weapon level
  int LvBull = 0;                   // weapon level, kept within 0..2
  float fireRate = 0.5f;            // kept: an authored field; frequency is what fires
  float frequency = 0.f;            // seconds between volleys; authored, positive

  virtual void LeverDown();
  virtual void LeverUp();

protected:
  // The shot template of the current level; null when the list has none for it.
  Entity* current_shot() const;
};

class Gun1 final : public ComponentOf<Gun1, Gun_PlayerCs> {
public:
  Gun1() { operation<&Gun1::SpawnBullet>("SpawnBullet"); }

  void on_activate() override;
  void on_deactivate() override;
  void LeverDown() override;
  void LeverUp() override;
  // One volley: a shot to the right (leaning -10 degrees), one straight, one to the left (+10).
  void SpawnBullet();

private:
  void refire();
};

class Gun2 final : public ComponentOf<Gun2, Gun_PlayerCs> {
public:
  static constexpr float kPauseAfterLevelStep = 0.5f;

  Gun2() { operation<&Gun2::SpawnBullet>("SpawnBullet"); }

  void on_activate() override;
  void on_deactivate() override;
  void LeverDown() override;
  void LeverUp() override;
  // One shot at the gun, with the gun's rotation.
  void SpawnBullet();

private:
  void refire();
};

class Gun3 final : public ComponentOf<Gun3, Gun_PlayerCs> {
public:
  std::vector<Ref<Entity>> Laser;  // one laser entity per weapon level

  void LeverDown() override;
  void LeverUp() override;

private:
  void select_laser();
};

}  // namespace sd
