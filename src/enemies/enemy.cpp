#include "enemies/enemy.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/emitter/bullet_emitter.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/boss_banner.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_music.hpp"
#include "play/ship_link.hpp"
#include "play/shot_damage.hpp"
#include "play/spawn_enemy_path.hpp"
#include "scenery/score_popup.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

EnemyCs::EnemyCs() {
  operation<&EnemyCs::SpawnBullet>("SpawnBullet");
  operation<&EnemyCs::SpawnBulletEnemy>("SpawnBulletEnemy");
  operation<&EnemyCs::FlyRandom>("FlyRandom");
  operation<&EnemyCs::Reflydone>("Reflydone");
  operation<&EnemyCs::MoveHorizontal>("MoveHorizontal");
  operation<&EnemyCs::MoveVerticle>("MoveVerticle");
  operation<&EnemyCs::EndFlash>("EndFlash");
}

// --- Tuning by level ---------------------------------------------------------------------------

int EnemyCs::level_number() { return keys::read(sd::world().service<Prefs>(), keys::levelgame); }

// Seconds between an ordinary enemy's shots. The first bound that fits wins, so level 5 gives 5.0,
// level 6 gives 4.0, and 41 or more gives 2.5; zero or negative levels fall in the first band.
float EnemyCs::fire_period(int level) {
  if (level < 6) return 5.0f;
  if (level <= 10) return 4.0f;
  if (level <= 20) return 3.5f;
  if (level <= 25) return 3.0f;
  if (level <= 40) return 2.8f;
  return 2.5f;
}

float EnemyCs::free_flight_duration(int level) {
  if (level < 6) return 5.0f;
  if (level <= 10) return 4.5f;
  if (level <= 20) return 4.0f;
  if (level <= 25) return 3.7f;
  return 3.2f;
}

float EnemyCs::full_health(int type_index, int level) {
  // The level comes from the store, which is outside input: widen before multiplying so that
  // a hand-edited "levelgame" cannot overflow.
  const auto l = static_cast<long long>(level);
  // At level 10 an ordinary enemy gets 10 * 20 + 50 = 250 and a boss 10 * 500 + 6000 = 11000.
  return static_cast<float>(is_boss_class(type_index) ? l * 500 + 6000 : l * 20 + 50);
}

// --- Lifecycle ---------------------------------------------------------------------------------

void EnemyCs::on_create() {
  _trans = &transform();
  _render = entity().get<SpriteRenderer>();
}

void EnemyCs::on_activate() {
  IsDie = false;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;
  transform().set_parent(gc->Trans.get(), true);
  // A clone shows in its plain colours on every take, whatever an earlier life left on it.
  if (SpriteRenderer* r = _render.get()) {
    r->color = Color::white();
    r->flash = 0.f;
  }
  SpawnEnemyPath* spawner = SpawnEnemyPath::Ins.get();
  if (!spawner) return;
  index = spawner->_value;
  max_healthEnemy = healthEnemy = full_health(index, level_number());
  flydone = false;
}

void EnemyCs::on_deactivate() {
  for (auto& g : LstGroupBull) {
    Entity* group = g.get();
    if (!group) continue;
    if (auto* em = group->get<BulletEmitter>()) em->stop();
    group->set_active(false);
  }
  cancel_calls();  // "EndFlash" too: the flash ends here instead
  EndFlash();
  if (boss_class())
    if (GamePlayController* gc = GamePlayController::Instance.get())
      if (Entity* bar = gc->thanhmauBoss.get()) bar->set_active(false);
  stop_all_sequences();
}

// --- Flight ------------------------------------------------------------------------------------

void EnemyCs::EnemyMove(int group, int pathindex) {
  // Drops movement left from before, which would otherwise compete with the new entry for the same
  // transform.
  world().tweens().kill(transform());
  if (boss_class())
    boss_entry();
  else
    ordinary_entry(group, pathindex);
}

void EnemyCs::ordinary_entry(int group, int pathindex) {
  const float scale = world().service<LevelDifficulty>().rules.fire_period_scale;
  call_every("SpawnBullet", world().random().range(1.5f, 3.0f), fire_period(level_number()) * scale);
  SpawnEnemyPath* spawner = SpawnEnemyPath::Ins.get();
  if (!spawner) return;
  transform().set_position(spawner->transform().position());
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  const GamePlayController::PathPoints* path = gc->Path2(group, pathindex);
  if (!path) return;  // stays at the spawn point, still firing
  const IdRef<EnemyCs> self(this);
  world().tweens().path(transform(), *path, world().random().range(1.6f, 4.0f)).on_complete([self] {
    EnemyCs* e = self.get();
    if (!e) return;
    e->oldPos = e->transform().position();
    e->flydone = true;
    e->call_every("FlyRandom", e->world().random().range(0.f, 3.f), 2.f);
  });
}

void EnemyCs::FlyRandom() {
  dura = free_flight_duration(level_number());
  if (!flydone) return;
  flydone = false;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->FlyAuto) return;
  gc->FlyAuto = false;
  if (gc->LstPathsAuto.size() < 2) return;  // the slot stays taken
  const IdRef<EnemyCs> self(this);
  world().tweens().path(transform(), gc->LstPathsAuto[1], dura).on_complete([self] {
    EnemyCs* e = self.get();
    if (!e) return;
    e->world().tweens().move(e->transform(), e->oldPos, 2.f).on_complete([self] {
      EnemyCs* e2 = self.get();
      if (!e2) return;
      if (GamePlayController* g = GamePlayController::Instance.get()) g->FlyAuto = true;
      e2->call_later("Reflydone", 3.f);
    });
  });
}

// Ends the rest; the next repeat of FlyRandom may start another trip.
void EnemyCs::Reflydone() { flydone = true; }

void EnemyCs::boss_entry() {
  SpawnEnemyPath* spawner = SpawnEnemyPath::Ins.get();
  if (!spawner) return;
  transform().set_position(spawner->transform().position());
  cancel_calls("SpawnBulletEnemy");
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || gc->LstPathsBoss.empty()) return;
  const int pick = world().random().range(0, static_cast<int>(gc->LstPathsBoss.size()) - 1);
  const auto& approach = gc->LstPathsBoss[static_cast<std::size_t>(pick)];
  if (approach.empty()) return;
  // It comes in with the warning (once, however many come in the same wave).
  if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::BossWarning);
  if (BossBanner* banner = BossBanner::Instance.get()) banner->announce();
  if (LevelMusic* music = LevelMusic::Instance.get()) music->boss_entered(entity());
  const IdRef<EnemyCs> self(this);
  world().tweens().move(transform(), approach.front(), 2.f).on_complete([self] {
    if (EnemyCs* e = self.get()) e->boss_loop();
  });
}

void EnemyCs::boss_loop() {
  if (auto* body = entity().get<PolygonCollider>()) body->set_enabled(true);
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || gc->LstPathsBoss.empty()) return;
  const int pick = world().random().range(0, static_cast<int>(gc->LstPathsBoss.size()) - 1);
  const auto& loop = gc->LstPathsBoss[static_cast<std::size_t>(pick)];
  if (loop.empty()) return;
  world().tweens().path(transform(), loop, 10.f).loops(-1, LoopType::Restart);
  if (Entity* bar = gc->thanhmauBoss.get())
    bar->set_active(true);
  else
    return;
  ShipLink* player = ShipLink::Current.get();
  if (!player) return;
  if (Entity* b = player->rocket_launcher()) b->set_active(true);
  const int level = level_number();
  const float period = level < 6     ? world().random().range(1.5f, 2.0f)
                       : level <= 10 ? world().random().range(1.0f, 2.0f)
                                     : world().random().range(1.0f, 1.5f);
  call_every("SpawnBulletEnemy", 1.0f, period * world().service<LevelDifficulty>().rules.fire_period_scale);
}

void EnemyCs::MoveVerticle() {
  const float offset = world().random().range(0, 1) == 0 ? rand1 : rand2;
  world()
      .tweens()
      .move(transform(), transform().position() + Vec3{offset, 0.f, 0.f}, 3.f)
      .loops(-1, LoopType::BackAndForth);
  call_later("MoveHorizontal", 15.f);
}

void EnemyCs::MoveHorizontal() {
  // The sway loops forever and has to be killed before the dive. The dive drops 8 units in 5
  // seconds and ends in EnemyDie, so an enemy that leaves this way goes through the same counting
  // and scoring as one shot down.
  world().tweens().kill(transform());
  const IdRef<EnemyCs> self(this);
  world().tweens().move(transform(), transform().position() + Vec3{0.f, -8.f, 0.f}, 5.f).on_complete([self] {
    if (EnemyCs* e = self.get()) e->EnemyDie();
  });
}

// --- Fire --------------------------------------------------------------------------------------

void EnemyCs::SpawnBullet() {
  if (LstGroupBull.empty()) return;
  // Picks one group to fire; the loop visits the whole list so that the group from the previous
  // shot is switched off.
  const int k = world().random().range(0, static_cast<int>(LstGroupBull.size()) - 1);
  for (std::size_t i = 0; i < LstGroupBull.size(); ++i) {
    Entity* group = LstGroupBull[i].get();
    if (!group) continue;
    if (static_cast<int>(i) == k) {
      group->set_active(true);
      if (auto* em = group->get<BulletEmitter>()) em->begin();
    } else {
      group->set_active(false);
    }
  }
}

namespace {

constexpr std::size_t kVolleyCount = std::size(kVolleys);

// The row of kVolleys with this name; kVolleyCount for none (the static_assert below refuses it).
constexpr std::size_t volley_at(std::string_view name) {
  for (std::size_t i = 0; i < kVolleyCount; ++i)
    if (name == kVolleys[i].name) return i;
  return kVolleyCount;
}

// One entry of the volley table: one or two rows of kVolleys, started together.
struct Pick {
  std::size_t first, second = kVolleyCount;
};
constexpr Pick pick(std::string_view name) { return {volley_at(name)}; }
constexpr Pick kWaves{volley_at("WaveRight"), volley_at("WaveLeft")};

// The volleys of a type index by the draw b: b = 0, 1, 2, 3, 4-6, 7-9.
using PickRow = std::array<Pick, 6>;
constexpr PickRow kRow13{pick("BulletToaB"), pick("BulletToaB"), pick("BulletToaB"),
                         pick("BulletToaB"), pick("BulletCheo"), pick("EChumBull")};
constexpr PickRow kRow14{pick("BulletCheo"), pick("BulletCheo"), pick("ThoiBullB"),
                         pick("ThoiBullB"),  pick("BChumBull"),  pick("ThoiBullB")};
constexpr PickRow kRow15{kWaves, kWaves, pick("SoleBullB"), pick("SoleBullB"), pick("BulletToaB"), pick("SoleBullB")};
constexpr PickRow kRow16{pick("BulletComboToaB"), pick("BulletComboToaB"), pick("BulletComboToaB"),
                         pick("BulletXoanB"),     pick("BulletComboE"),    pick("BulletXoanB")};
constexpr PickRow kRow17{pick("BulletComboE"), pick("BullHoThiB"),   pick("BulletToaB"),
                         pick("BulletToaB"),   pick("BulletComboE"), pick("BulletComboE")};
constexpr PickRow kRow18{pick("EChumBull"),    pick("BulletToaE"), pick("BulletThangE"),
                         pick("BulletThangE"), pick("EChumBull"),  pick("EChumBull")};
constexpr PickRow kRow20{pick("BulletThangE"), pick("BulletToaE"),   pick("EChumBull"),
                         pick("EChumBull"),    pick("BulletThangE"), pick("BulletThangE")};
// Type index 21 differs from 20 in b = 4 only: b = 5 and 6 keep its 4-6 column.
constexpr Pick kRow21Four = pick("EChumBull");
constexpr PickRow kAllRows[] = {kRow13, kRow14, kRow15, kRow16, kRow17, kRow18, kRow20};

constexpr bool names_rows(const Pick& p) { return p.first < kVolleyCount && p.second <= kVolleyCount; }
constexpr bool every_pick_names_a_row() {
  for (const PickRow& r : kAllRows)
    for (const Pick& p : r)
      if (!names_rows(p)) return false;
  return names_rows(kRow21Four);
}
static_assert(every_pick_names_a_row(), "a volley table entry names a volley that kVolleys does not hold");

constexpr int bullets_of(const Pick& p) {
  return kVolleys[p.first].most + (p.second < kVolleyCount ? kVolleys[p.second].most : 0);
}
constexpr int most_of_any_volley() {
  int most = bullets_of(kRow21Four);
  for (const VolleyRow& v : kVolleys) most = std::max(most, v.most);
  for (const PickRow& r : kAllRows)
    for (const Pick& p : r) most = std::max(most, bullets_of(p));
  return most;
}

}  // namespace

int EnemyCs::largest_volley() { return most_of_any_volley(); }

EnemyCs::Volley EnemyCs::volley_for(int t, int b) {
  if (b < 0 || b > 9) return {};
  const auto col = static_cast<std::size_t>(b <= 3 ? b : (b <= 6 ? 4 : 5));
  const PickRow* row = nullptr;
  switch (t) {
    case 13: row = &kRow13; break;
    case 14: row = &kRow14; break;
    case 15: row = &kRow15; break;
    case 16: row = &kRow16; break;
    case 17: row = &kRow17; break;
    case 18:
    case 19: row = &kRow18; break;
    case 20:
    case 21: row = &kRow20; break;
    default: return {};
  }
  const Pick p = t == 21 && b == 4 ? kRow21Four : (*row)[col];
  if (p.second < kVolleyCount) return {kVolleys[p.first].name, kVolleys[p.second].name};
  return {kVolleys[p.first].name};
}

bool EnemyCs::start_pattern(const char* name) {
  if (!name) return false;
  const std::size_t i = volley_at(name);
  if (i >= kVolleyCount) return false;
  start_sequence((this->*kVolleys[i].fire)());
  return true;
}

void EnemyCs::SpawnBulletEnemy() {
  if (!entity().active_in_tree()) return;
  if (SoundController* s = SoundController::Instance.get()) s->PlaySoundEffect(Sounds::Danenemy);
  danrandom = world().random().range(0, 9) < 3 ? 2 : world().random().range(0, 1);
  _pos = here();
  if (danrandom >= static_cast<int>(DanEnemy.size())) return;
  _danSpawn = DanEnemy[static_cast<std::size_t>(danrandom)];
  const int b = world().random().range(0, 9);
  for (const char* name : volley_for(index, b)) start_pattern(name);
}

Vec3 EnemyCs::here() const { return transform().position(); }

float EnemyCs::own_angle() const { return transform().euler_angles().z; }

bool EnemyCs::shot(Vec3 at, float deg) { return ObjectPool::Get().Take(_danSpawn.get(), at, euler_z(deg)) != nullptr; }

Sequence EnemyCs::BulletToaB() {
  _pos = here();
  for (int k = 0; k < 36; ++k)
    if (!shot(_pos, 180.f - 10.f * static_cast<float>(k))) co_return;
}

Sequence EnemyCs::BulletToaE() {
  _pos = here();
  for (int k = 0; k < 17; ++k)
    if (!shot(_pos + Vec3{0.f, 0.1f, 0.f}, 180.f - 20.f * static_cast<float>(k))) co_return;
}

Sequence EnemyCs::BulletComboToaB() {
  for (int ring = 0; ring < 2; ++ring) {
    _pos = here();
    for (int k = 0; k < 36; ++k)
      if (!shot(_pos, 180.f - 10.f * static_cast<float>(k))) co_return;
    if (ring == 0) co_await wait(0.15f);
  }
}

Sequence EnemyCs::BulletCheo() {
  _pos = here();
  static const std::array<Vec2, 6> left{
      {{-0.5f, 0.6f}, {-0.4f, 0.4f}, {-0.3f, 0.2f}, {-1.0f, 0.6f}, {-0.9f, 0.4f}, {-0.8f, 0.2f}}};
  for (Vec2 o : left)
    if (!shot(_pos + Vec3{o, 0.f}, 20.f)) co_return;
  for (Vec2 o : left)
    if (!shot(_pos + Vec3{-o.x, o.y, 0.f}, -20.f)) co_return;
}

Sequence EnemyCs::EChumBull() {
  _pos = here();
  // The fan turns with the enemy: at an own angle of 180 the shots leave at 180, 220 and 140.
  const float a = own_angle();
  for (float d : {0.f, 40.f, -40.f})
    if (!shot(_pos, a + d)) co_return;
}

Sequence EnemyCs::BChumBull() {
  _pos = here();
  const float a = own_angle();
  for (float d : {0.f, 20.f, 40.f, -20.f, -40.f})
    if (!shot(_pos, a + d)) co_return;
}

Sequence EnemyCs::BulletThangE() {
  _pos = here();
  const float a = own_angle();
  // A wedge of parallel shots. The offsets are added in world axes and do not turn with the enemy;
  // just the bullets' angle does.
  static const std::array<Vec2, 5> offs{{{0.f, 0.f}, {-0.1f, 0.1f}, {0.1f, 0.1f}, {-0.2f, 0.2f}, {0.2f, 0.2f}}};
  for (Vec2 o : offs)
    if (!shot(_pos + Vec3{o, 0.f}, a)) co_return;
}

Sequence EnemyCs::ThoiBullB() {
  _pos = here();
  const float a = own_angle();
  static const std::array<Vec2, 24> offs{{
      {0.f, -0.5f},     {0.1f, -0.7f},    {-0.2f, -0.9f},   {0.2f, -0.9f},    {0.1f, -1.1f},    {0.f, -1.3f},
      {-0.1f, -1.1f},   {-0.1f, -0.7f},   {-0.74f, -1.05f}, {-0.64f, -0.45f}, {-0.94f, -0.65f}, {-0.64f, -0.85f},
      {-0.84f, -0.85f}, {-0.84f, -0.45f}, {-0.54f, -0.65f}, {-0.74f, -0.25f}, {0.74f, -1.05f},  {0.64f, -0.45f},
      {0.94f, -0.65f},  {0.64f, -0.85f},  {0.84f, -0.85f},  {0.84f, -0.45f},  {0.54f, -0.65f},  {0.74f, -0.25f},
  }};
  for (Vec2 o : offs)
    if (!shot(_pos + Vec3{o, 0.f}, a)) co_return;
}

Sequence EnemyCs::SoleBullB() {
  struct Spot {
    Vec2 offset;
    float angle;
  };
  static const std::array<Spot, 9> spots{{{{-0.3f, -0.5f}, -5.f},
                                          {{0.3f, -0.5f}, 5.f},
                                          {{-0.9f, -0.5f}, -5.f},
                                          {{0.9f, -0.5f}, 5.f},
                                          {{0.6f, -1.0f}, 5.f},
                                          {{-0.6f, -1.0f}, -5.f},
                                          {{0.f, -1.0f}, 0.f},
                                          {{0.3f, -1.5f}, 5.f},
                                          {{-0.3f, -1.5f}, -5.f}}};
  for (const Spot& s : spots)
    if (!shot(_pos + Vec3{s.offset, 0.f}, s.angle)) co_return;
}

Sequence EnemyCs::WaveRight() {
  for (int k = 0; k < 13; ++k) {
    if (!shot(_pos + Vec3{0.f, 0.1f, 0.f}, -60.f + 10.f * static_cast<float>(k))) co_return;
    co_await wait(0.05f);
  }
}

Sequence EnemyCs::WaveLeft() {
  for (int k = 0; k < 13; ++k) {
    if (!shot(_pos + Vec3{0.f, 0.1f, 0.f}, 60.f - 10.f * static_cast<float>(k))) co_return;
    co_await wait(0.05f);
  }
}

Sequence EnemyCs::BulletComboE() {
  for (int k = 0; k < 5; ++k) {
    // Position and angle are read for each shot, so the five bullets follow a boss that moves and
    // turns during the 0.8 seconds.
    if (!shot(here(), own_angle())) co_return;
    co_await wait(0.2f);
  }
}

Sequence EnemyCs::BulletXoanB() {
  for (int k = 0; k < 63; ++k) {
    if (!shot(here(), 180.f - 10.f * static_cast<float>(k))) co_return;
    co_await wait(1e-15f);
  }
}

Sequence EnemyCs::BullHoThiB() {
  _pos = here();
  for (int i = 0; i < 8; ++i) {
    const float a = i < 4 ? 180.f - 10.f * static_cast<float>(i) : 110.f + 10.f * static_cast<float>(i);
    for (int j = 0; j < 9; ++j)
      if (!shot(_pos, a - 40.f * static_cast<float>(j))) co_return;
    co_await wait(0.1f);
  }
}

// --- Damage ------------------------------------------------------------------------------------

void EnemyCs::on_overlap_begin(Collider& other) {
  Entity& shot = other.entity();
  if (shot.tag != "BulletPlayer") return;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  ObjectPool& pool = ObjectPool::Get();
  const Transform& st = shot.transform();
  if (!pool.Take(gc->ExplosionDan.get(), st.position() + Vec3{0.f, 0.2f, 0.f}, st.rotation())) return;
  const Bullet_Player* damage = shot.get<Bullet_Player>();
  if (!damage) return;
  // Lit before the damage: a killing hit gives the enemy back, and its give-back clears the flash.
  Flash();
  if (!HieuHealth(damage->scoreDan)) return;  // no bar to show it on: the shot flies on
  ShipLink* player = ShipLink::Current.get();
  if (!player) return;
  // Gun 1's shots pierce: they fly on through the enemy.
  if (player->active_gun() != 1 && shot.active()) pool.GiveBack(shot);
}

bool EnemyCs::HieuHealth(int damage) {
  // The result tells whether the hit could be shown, not whether the enemy survived. A boss at
  // 11000 hit for 100 sets the bar to 10900 / 11000, about 0.99; an ordinary enemy has no bar and
  // reports true.
  healthEnemy = healthEnemy - static_cast<float>(damage);
  if (healthEnemy > 0.f) {
    if (!boss_class()) return true;
    health_Bar = healthEnemy / max_healthEnemy;
    return setHealthBar(health_Bar);
  }
  return death_by_damage();
}

void EnemyCs::giveDamage(float dmg) {
  if (healthEnemy > 0.f) {
    // Damage over time, ten times dmg per second: with dmg 5 and a 0.02 second frame, health falls
    // by 1. A call that brings health to zero or below still just updates it, and the next call
    // carries out the death.
    healthEnemy = healthEnemy + world().time().delta_time * dmg * -10.f;
    if (!boss_class()) return;
    health_Bar = healthEnemy / max_healthEnemy;
    setHealthBar(health_Bar);
    return;
  }
  death_by_damage();
}

void EnemyCs::show_points() {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || ScoreValue <= 0) return;
  Entity* e = ObjectPool::Get().Take(gc->ScorePopup.get(), transform().position(), Quat{1.f, 0.f, 0.f, 0.f});
  if (!e) return;
  if (ScorePopup* popup = e->get<ScorePopup>()) popup->Show(ScoreValue);
}

void EnemyCs::Flash() {
  SpriteRenderer* r = _render.get();
  if (!r) return;
  r->flash = 1.f;
  cancel_calls("EndFlash");  // a hit during a flash lights it for the whole time again
  call_later("EndFlash", kFlashSeconds);
}

void EnemyCs::EndFlash() {
  if (SpriteRenderer* r = _render.get()) r->flash = 0.f;
}

// The death explosion from the pool (at the template's scale: a boss's blasts are scaled
// clones of it), then the death.
bool EnemyCs::death_by_damage() {
  Entity* boom = ExplosionEnemy.get();
  if (!boom) return false;
  // A pool that gives no explosion costs the effect alone; the death goes ahead.
  if (Entity* e = ObjectPool::Get().Take(boom, transform().position(), transform().rotation()))
    e->transform().set_local_scale(boom->transform().local_scale());
  healthEnemy = 0.f;
  EnemyDie();
  return true;
}

// Every boss-class enemy alive shares the one bar, so each update looks it up anew.
bool EnemyCs::setHealthBar(float myHealth) {
  Entity* fill = world().find("healthBarBoss");
  if (!fill) return false;
  Barboss = fill->get<ui::Image>();
  ui::Image* image = Barboss.get();
  if (!image) return false;
  image->set_fill_amount(myHealth);
  return true;
}

// --- Death -------------------------------------------------------------------------------------

void EnemyCs::EnemyDie() {
  if (IsDie) return;
  IsDie = true;
  world().tweens().kill(transform());
  SoundController* sound = SoundController::Instance.get();
  if (!sound) return;
  sound->PlaySoundEffect(Sounds::enemydie);
  SpawnEnemyPath* spawner = SpawnEnemyPath::Ins.get();
  if (!spawner) return;
  spawner->dem -= 1;
  spawner->tong -= 1;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  gc->SpawnItem(transform());
  ShipLink* player = ShipLink::Current.get();
  if (!player) return;
  player->add_score(ScoreValue);
  show_points();
  HealthPanelLink* panel = HealthPanelLink::Current.get();
  if (!panel) return;
  panel->show_score();
  // The death that brings both counters to 0 wins the level, in normal mode only.
  if (spawner->tong <= 0 && spawner->dem <= 0 && keys::read(world().service<Prefs>(), keys::EL) == 0) gc->ShowWin();
  cancel_calls("SpawnBulletEnemy");
  gc->FlyAuto = true;  // whichever enemy was on a free flight
  flydone = false;
  ObjectPool::Get().GiveBack(entity());
}

}  // namespace sd
