#include "player/guns.hpp"

#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

Ref<GunController> GunController::Ins;

namespace {
// A volley left the gun: the shot sound, which the sound controller holds to its own rate.
void heard_firing() {
  if (SoundController* sound = SoundController::Instance.get()) sound->PlayGunShot();
}
}  // namespace

// --- GunController ------------------------------------------------------------------------------

bool GunController::ChangeGun(int GunID) {
  // The slots are set in order, so with slot 2 missing ChangeGun(1) turns gun 0 off and gun 1 on,
  // yet still returns false.
  for (int index = 0; index < 3; ++index) {
    if (static_cast<std::size_t>(index) >= Gun_player.size()) return false;
    Entity* gun = Gun_player[static_cast<std::size_t>(index)].get();
    if (!gun) return false;
    gun->set_active(index == GunID);
  }
  return true;
}

template <class Step>
bool GunController::for_active_guns(Step step) {
  for (int index = 0; index < 3; ++index) {
    if (static_cast<std::size_t>(index) >= Gun_player.size()) return false;
    Entity* gun = Gun_player[static_cast<std::size_t>(index)].get();
    if (!gun) return false;
    if (!gun->active()) continue;
    Gun_PlayerCs* g = gun->get<Gun_PlayerCs>();
    if (!g) return false;
    step(*g);
  }
  return true;
}

bool GunController::ChangeLeverGun() {
  return for_active_guns([](Gun_PlayerCs& g) { g.LeverUp(); });
}

bool GunController::ChangeLeverGunDown() {
  return for_active_guns([](Gun_PlayerCs& g) { g.LeverDown(); });
}

// --- The base level steps ------------------------------------------------------------------------

void Gun_PlayerCs::LeverUp() {
  if (LvBull < kMaxLevel) LvBull = LvBull + 1;
}

void Gun_PlayerCs::LeverDown() {
  if (LvBull > 0) LvBull = LvBull - 1;
}

// A level beyond the list gives null: level 2 with two templates fires nothing, while the timer
// keeps running.
Entity* Gun_PlayerCs::current_shot() const {
  if (LvBull < 0 || static_cast<std::size_t>(LvBull) >= Bullet.size()) return nullptr;
  return Bullet[static_cast<std::size_t>(LvBull)].get();
}

// --- Gun1: the spread --------------------------------------------------------------------------
// The level steps refresh even at the limits: a level-2 spread told to level up fires a fresh
// volley at once and restarts its period.

void Gun1::on_activate() { call_every("SpawnBullet", 0.f, frequency); }
void Gun1::on_deactivate() { cancel_calls(); }

void Gun1::refire() {
  cancel_calls();
  call_every("SpawnBullet", 0.f, frequency);
}

void Gun1::LeverUp() {
  Gun_PlayerCs::LeverUp();
  refire();
}

void Gun1::LeverDown() {
  Gun_PlayerCs::LeverDown();
  refire();
}

// The side shots' angles are absolute, not turned with the gun.
void Gun1::SpawnBullet() {
  Entity* shot = current_shot();
  if (!shot) return;
  ObjectPool& pool = ObjectPool::Get();
  const Vec3 at = transform().position();
  if (!pool.Take(shot, at + Vec3{0.2f, 0.f, 0.f}, euler_z(-10.f))) return;
  heard_firing();
  if (!pool.Take(shot, at, transform().rotation())) return;
  pool.Take(shot, at - Vec3{0.2f, 0.f, 0.f}, euler_z(10.f));
}

// --- Gun2: single shots -------------------------------------------------------------------------

void Gun2::on_activate() { call_every("SpawnBullet", 0.f, frequency); }
void Gun2::on_deactivate() { cancel_calls(); }

void Gun2::refire() {
  cancel_calls();
  call_every("SpawnBullet", kPauseAfterLevelStep, frequency);
}

void Gun2::LeverUp() {
  Gun_PlayerCs::LeverUp();
  refire();
}

void Gun2::LeverDown() {
  Gun_PlayerCs::LeverDown();
  refire();
}

void Gun2::SpawnBullet() {
  Entity* shot = current_shot();
  if (!shot) return;
  if (ObjectPool::Get().Take(shot, transform().position(), transform().rotation())) heard_firing();
}

// --- Gun3: the laser ----------------------------------------------------------------------------

void Gun3::LeverUp() {
  Gun_PlayerCs::LeverUp();
  select_laser();
}

void Gun3::LeverDown() {
  Gun_PlayerCs::LeverDown();
  select_laser();
}

// The laser entities are the gun's own children, switched on and off, never pooled.
void Gun3::select_laser() {
  // Level 1 switches laser 0 off, 1 on and 2 off. A missing laser ends the loop and leaves the
  // later ones as they were.
  for (int index = 0; index < 3; ++index) {
    if (static_cast<std::size_t>(index) >= Laser.size()) return;
    Entity* laser = Laser[static_cast<std::size_t>(index)].get();
    if (!laser) return;
    laser->set_active(index == LvBull);
  }
}

}  // namespace sd
