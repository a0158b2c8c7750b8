#include "boss/boss.hpp"

#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "player/dan_controler.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "services/object_pool.hpp"
#include "words/pref_keys.hpp"

namespace sd {

BossCs::BossCs() {
  operation<&BossCs::SpawnDanEnemy>("SpawnDanEnemy");
  operation<&BossCs::SpawnDanEnemy2>("SpawnDanEnemy2");
  operation<&BossCs::EndFlash>("EndFlash");
}

void BossCs::on_create() { ++world().service<BossTally>().seen; }

// --- Set-up and the bar ------------------------------------------------------------------------

void BossCs::start() {
  health_Boss = max_HealthBoss;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  const Entity* source = gc->thanhmauBoss.get();
  if (!source) return;
  // A plain clone: it keeps the source's active state and its fill.
  Entity& bar = world().clone(*source);
  mauboss = &bar.transform();
  Entity* holder = world().find("MauBoss");
  if (!holder) return;
  bar.transform().set_parent(&holder->transform(), true);
  bar.transform().set_local_scale(kBarScale);
  bar.transform().set_local_position(transform().position());
  Entity* fill = bar.find_child("healthBarBoss");
  if (!fill) return;
  Barboss = fill->get<ui::Image>();
  if (!Barboss) return;
  const float period = kVolleyPeriod * world().service<LevelDifficulty>().rules.fire_period_scale;
  call_every("SpawnDanEnemy", kFanDelay, period);
  call_every("SpawnDanEnemy2", kSprayDelay, period);
}

void BossCs::update() {
  if (Transform* bar = mauboss.get()) bar->set_position(transform().position() + kBarOffset);
}

bool BossCs::setHealthBar(float myHealth) {
  ui::Image* image = Barboss.get();
  if (!image) return false;
  image->set_fill_amount(myHealth);
  return true;
}

// --- Hits and the death ------------------------------------------------------------------------

void BossCs::on_overlap_begin(Collider& other) {
  Entity& shot = other.entity();
  if (shot.tag != "BulletPlayer") return;
  // A shot that lands in the same physics step as the killing one meets a boss that is already
  // gone in all but its removal at the end of the frame.
  if (dead_) return;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  ObjectPool& pool = ObjectPool::Get();
  if (!pool.Take(gc->ExplosionDan.get(), transform().position(), transform().rotation())) return;
  if (!SubtractionHealthBoss()) return;
  Flash();
  // The shot goes. Given back rather than destroyed, so that a pooled shot is used again instead
  // of being made anew; a shot the pool did not hand out is destroyed by the give-back.
  if (shot.active()) pool.GiveBack(shot);
}

void BossCs::Flash() {
  SpriteRenderer* r = entity().get<SpriteRenderer>();
  if (!r) return;
  r->flash = 1.f;
  cancel_calls("EndFlash");
  call_later("EndFlash", kFlashSeconds);
}

void BossCs::EndFlash() {
  if (SpriteRenderer* r = entity().get<SpriteRenderer>()) r->flash = 0.f;
}

namespace {
// health / full health; a boss of no full health shows empty at 0 or less and full above.
float fraction(float health, float full) {
  if (full != 0.f) return health / full;
  return health > 0.f ? 1.f : 0.f;
}
}  // namespace

bool BossCs::SubtractionHealthBoss() {
  if (dead_) return false;
  const DanControler* projectile = DanControler::Instance.get();
  if (!projectile) return false;
  health_Boss = health_Boss - static_cast<float>(projectile->scoreDan);
  health_Bar = fraction(health_Boss, max_HealthBoss);
  if (!setHealthBar(health_Bar)) return false;
  if (health_Boss <= 0.f) die();
  return true;
}

void BossCs::die() {
  dead_ = true;
  ++world().service<BossTally>().killed;
  PlayerCs* player = PlayerCs::Ins.get();
  if (!player) return;
  player->ScorePlayer = saturating_add(player->ScorePlayer, ScoreValue);
  healthBar* panel = healthBar::Instance.get();
  if (!panel) return;
  panel->ShowDiem();
  // Its repeating calls end with it, so the volleys stop.
  world().destroy(entity());
}

// --- Volleys -----------------------------------------------------------------------------------

Quat BossCs::aimed(float dx) { return look_rotation({dx, 1.f, 1.f}); }

int BossCs::fan(const Ref<Entity>& bullet) {
  // The aimed rotations depend on nothing but dx.
  static const std::array<Quat, kFanDx.size()> rotations = [] {
    std::array<Quat, kFanDx.size()> r{};
    for (std::size_t i = 0; i < kFanDx.size(); ++i) r[i] = aimed(kFanDx[i]);
    return r;
  }();
  ObjectPool& pool = ObjectPool::Get();
  const Vec3 p = transform().position();
  if (!pool.Take(bullet.get(), p, transform().rotation())) return 0;
  int placed = 1;
  for (const Quat& r : rotations) {
    if (!pool.Take(bullet.get(), p, r)) return placed;
    ++placed;
  }
  return placed;
}

int BossCs::aimed_row(const Ref<Entity>& bullet, const std::pair<Vec2, float>* shots, std::size_t count) {
  ObjectPool& pool = ObjectPool::Get();
  const Vec3 p = transform().position();
  int placed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [offset, dx] = shots[i];
    if (!pool.Take(bullet.get(), p + Vec3{offset, 0.f}, aimed(dx))) return placed;
    ++placed;
  }
  return placed;
}

// Three streams of three bullets side by side (the middle one doubled), angled left, straight
// and right.
int BossCs::streams() {
  static const std::array<std::pair<Vec2, float>, 12> shots{{
      {{0.2f, -1.f}, -1.f},
      {{0.f, -1.f}, -1.f},
      {{-0.2f, -1.f}, -1.f},
      {{0.f, -1.f}, -1.f},
      {{0.2f, -1.5f}, 0.f},
      {{0.f, -1.5f}, 0.f},
      {{-0.2f, -1.5f}, 0.f},
      {{0.f, -1.5f}, 0.f},
      {{0.2f, -1.f}, 1.f},
      {{0.f, -1.f}, 1.f},
      {{-0.2f, -1.f}, 1.f},
      {{0.f, -1.f}, 1.f},
  }};
  return aimed_row(DanEnemy2, shots.data(), shots.size());
}

// Two triples a unit either side whose inner bullets cross below the boss.
int BossCs::crossing_pairs() {
  static const std::array<std::pair<Vec2, float>, 6> shots{{
      {{1.f, -1.f}, 1.f},
      {{1.f, -1.f}, 0.f},
      {{1.f, -1.f}, -1.f},
      {{-1.f, -1.f}, 1.f},
      {{-1.f, -1.f}, 0.f},
      {{-1.f, -1.f}, -1.f},
  }};
  return aimed_row(DanEnemy2, shots.data(), shots.size());
}

void BossCs::SpawnDanEnemy() {
  const int level = keys::read(world().service<Prefs>(), keys::levelgame);
  int placed = 0;
  switch (level) {
    case 8: placed = fan(DanEnemy); break;
    case 18: placed = world().random().range(1, 2) == 1 ? streams() : fan(DanEnemy); break;
    case 28:
      placed = fan(DanEnemy);
      if (placed == 7) placed += crossing_pairs();
      break;
    default: return;
  }
  if (placed > 0) ++volleys_;
}

void BossCs::SpawnDanEnemy2() {
  if (fan(DanEnemy1) > 0) ++volleys_;
}

}  // namespace sd
