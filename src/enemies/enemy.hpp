// The enemy component: health by type and level, entry flight along a path, free flights,
// the boss-class loop, the two fire schedules (bullet-group emitters for ordinary enemies,
// scripted volleys for boss-class enemies), damage from the player's shots and laser, and the
// one death per life with its rewards.
//
// Activation sets the enemy's own sprite renderer back to opaque white, reads its type index
// from the spawner and its full health by type and level band. Ordinary enemies fire through
// their bullet groups' BulletEmitters (the level points BulletEmitter::spawner at the pool);
// boss-class ones come in with the boss warning and run the volleys below, picked by volley_for.
// Both fire periods are times the difficulty's fire_period_scale (play/difficulty.hpp).
// Completion callbacks hold an IdRef, so a tween that outlives its enemy does nothing.
//
// Damage. A "BulletPlayer" that enters shows the pooled hit effect 0.2 above the shot, flashes
// the enemy white for a few frames, then HieuHealth(damage), and the shot goes back to the pool unless gun 1 is active
// (its shots pierce) or it is already inactive. A boss-class hit writes health / full health into the active
// "healthBarBoss", looked up on every hit; with none the hit ends after lowering the health.
// giveDamage (the laser) drains 10 x d a second and kills on the call after the health reached 0.
// Death by damage takes the death explosion from the pool, then EnemyDie runs once a life:
// tweens killed, sound, dem and tong - 1, the drop, score and ShowDiem, ShowWin when both counters
// are <= 0 in normal mode, the volley call cancelled, the free-flight slot freed, the give-back
// (whose deactivation stops emitters, calls and sequences and hides the boss bar). A missing
// singleton or template ends these steps where it is needed.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "platform/core/world.hpp"
#include "play/spawn_enemy_path.hpp"

namespace sd {

namespace ui {
class Image;
}
class SpriteRenderer;

class EnemyCs : public ComponentOf<EnemyCs, WaveMember> {
public:
  // Authored on the template.
  std::vector<Ref<Entity>> DanEnemy;  // bullet templates of the scripted volleys (entries 0-2)
  Ref<Entity> ExplosionEnemy;
  int ScoreValue = 0;

  int index = 0;      // type index: the level-script value
  int danrandom = 0;  // which DanEnemy entry the current volley uses
  Ref<Transform> _trans;
  Vec3 _pos{0.f};               // volley origin
  Ref<Entity> _danSpawn;        // bullet template of the current volley
  Ref<SpriteRenderer> _render;  // the enemy's own sprite renderer
  float healthEnemy = 0.f;
  bool flydone = false;
  Ref<ui::Image> Barboss;  // the boss bar's fill, found again on every update
  Vec3 oldPos{0.f};        // resting point
  float max_healthEnemy = 100.f;
  float health_Bar = 1.f;  // the fraction last written into the boss bar
  bool IsDie = false;
  float dura = 0.f;  // seconds of the current free flight (by level band)
  // MoveVerticle's two sideways steps. Kept: authored fields, which the level's templates leave
  // at these values.
  float rand1 = 0.5f;
  float rand2 = -0.5f;
  std::vector<Ref<Entity>> LstGroupBull;  // bullet groups, each with a BulletEmitter

  EnemyCs();

  static bool is_boss_class(int type_index) { return type_index >= 13 && type_index <= 20; }
  bool boss_class() const { return is_boss_class(index); }

  void on_create() override;
  void on_activate() override;
  void on_deactivate() override;
  // A player shot ("BulletPlayer") takes its damage off and, unless gun 1's shots pierce, goes
  // back to the pool.
  void on_overlap_begin(Collider& other) override;

  // Flight. EnemyMove sends a new enemy in (ordinary: along a path of its group, then free
  // flights; boss-class: to its loop); FlyRandom takes the one shared free-flight slot for a flight
  // and back; Reflydone lets it fly again.
  void EnemyMove(int group, int pathindex) override;
  void FlyRandom();
  void Reflydone();
  // A sideways sway for 15 s, then a dive off the bottom that ends in EnemyDie. Kept: named
  // operations of the enemy that no template or scene of the game calls.
  void MoveVerticle();
  void MoveHorizontal();

  // Fire.
  void SpawnBullet();       // ordinary enemies: one bullet group, drawn at random, begins its emitter
  void SpawnBulletEnemy();  // boss-class enemies: picks the volley bullet and the volley (volley_for)
  // The fourteen volleys of boss-class enemies; what each fires, and the most bullets it makes,
  // is its row of kVolleys below.
  Sequence BulletToaB();
  Sequence BulletCheo();
  Sequence EChumBull();
  Sequence BChumBull();
  Sequence ThoiBullB();
  Sequence WaveRight();
  Sequence WaveLeft();
  Sequence SoleBullB();
  Sequence BulletComboToaB();
  Sequence BulletComboE();
  Sequence BulletXoanB();
  Sequence BullHoThiB();
  Sequence BulletToaE();
  Sequence BulletThangE();

  // At most two pattern names, held in place: a volley is chosen every second or so per
  // boss-class enemy, and choosing it allocates nothing.
  struct Volley {
    std::array<const char*, 2> names{};
    std::size_t count = 0;
    Volley() = default;
    Volley(std::initializer_list<const char*> n) {
      for (const char* x : n)
        if (count < names.size()) names[count++] = x;
    }
    const char* const* begin() const { return names.data(); }
    const char* const* end() const { return names.data() + count; }
    std::size_t size() const { return count; }
  };
  // The pattern names the volley table gives for a type index and a draw b (0-9); empty for
  // type indexes outside 13-21.
  static Volley volley_for(int type_index, int b);
  // Starts the named pattern (a row of kVolleys); false for an unknown name.
  bool start_pattern(const char* name);
  // The most bullets one volley_for entry makes (both sweeps of "Waves" together), over every
  // entry and every row of kVolleys: what the level's pools hold per volley of a boss-class
  // enemy.
  static int largest_volley();

  // Damage.
  // Takes `damage` off; at 0 or less the enemy dies. False when the hit could not be finished:
  // a boss-class enemy found no active "healthBarBoss" to show its health on (the health has
  // been lowered by then), or there was no explosion template to die with.
  bool HieuHealth(int damage);
  // Continuous damage, called once per frame by the laser: 10 x dmg health per second of game
  // time. Tests the health before it drains, so the kill comes on the call after it reaches 0.
  void giveDamage(float dmg);
  // Writes `myHealth` (0 to 1) into the shared boss bar; false when no bar fill is found.
  bool setHealthBar(float myHealth);
  // The one way an enemy dies; only the first call of a life has any effect.
  void EnemyDie();
  // The hit flash: a landed shot lights the enemy's sprite up white (SpriteRenderer::flash) for
  // kFlashSeconds of game time; EndFlash puts it out, and so do the give-back and every take.
  static constexpr float kFlashSeconds = 0.07f;
  void Flash();
  void EndFlash();
  // A kill's points rise where it died: a ScorePopup from the pool (none without the template).
  void show_points();

  // Level bands used by the tuning.
  static int level_number();
  static float fire_period(int level);
  static float free_flight_duration(int level);
  static float full_health(int type_index, int level);

private:
  // The explosion and the death; false when there is no explosion template.
  bool death_by_damage();
  void ordinary_entry(int group, int pathindex);
  void boss_entry();
  void boss_loop();
  // One volley bullet of `_danSpawn` at `at` with angle `deg`; false when the take fails.
  bool shot(Vec3 at, float deg);
  float own_angle() const;
  Vec3 here() const;
};

// One scripted volley: the name volley_for gives and start_pattern takes, the operation that
// fires it, the most bullets one start of it makes (every take succeeding), and what it fires.
// Angles follow the bullet convention (0 straight down, 180 straight up); "its angle" is the
// enemy's own turn about z. Of two names that share a stem, the one ending in B fires more
// bullets than the one ending in E. A new volley is its operation above and its row here; the
// pools grow with `most`, and tests/enemies/fire_patterns_test.cpp holds every row to the
// bullets its operation really makes.
struct VolleyRow {
  const char* name;
  Sequence (EnemyCs::*fire)();
  int most;
  const char* gloss;
};
inline constexpr VolleyRow kVolleys[] = {
    {"BulletToaB", &EnemyCs::BulletToaB, 36, "a full ring: 36 bullets 10 degrees apart, at once"},
    {"BulletCheo", &EnemyCs::BulletCheo, 12, "two slanting columns of six, at +20 and -20 degrees, crossing below it"},
    {"EChumBull", &EnemyCs::EChumBull, 3, "a three-bullet fan about its angle: 0 and +-40 degrees"},
    {"BChumBull", &EnemyCs::BChumBull, 5, "a five-bullet fan about its angle: 0, +-20 and +-40 degrees"},
    {"ThoiBullB", &EnemyCs::ThoiBullB, 24, "three diamond-shaped clusters of eight below it, all along its angle"},
    {"WaveRight", &EnemyCs::WaveRight, 13, "a sweep: 13 bullets 0.05 s apart, from -60 to +60 degrees"},
    {"WaveLeft", &EnemyCs::WaveLeft, 13,
     "the mirrored sweep, +60 to -60 degrees (the entry \"Waves\" fires both at once)"},
    {"SoleBullB", &EnemyCs::SoleBullB, 9,
     "nine bullets in staggered rows below the volley origin, leaning 5 degrees out"},
    {"BulletComboToaB", &EnemyCs::BulletComboToaB, 72, "two full rings of 36, 0.15 s apart"},
    {"BulletComboE", &EnemyCs::BulletComboE, 5,
     "a stream: five bullets along its angle, 0.2 s apart, each from where it is"},
    {"BulletXoanB", &EnemyCs::BulletXoanB, 63, "a spiral: 63 bullets, each 10 degrees on from the last, one per frame"},
    {"BullHoThiB", &EnemyCs::BullHoThiB, 72,
     "eight rosettes of nine 40 degrees apart, 0.1 s apart, turning 30 and back"},
    {"BulletToaE", &EnemyCs::BulletToaE, 17, "a small ring: 17 bullets 20 degrees apart, from just above it"},
    {"BulletThangE", &EnemyCs::BulletThangE, 5, "an arrowhead of five bullets, all flying straight along its angle"},
};

}  // namespace sd
