#include "content/level_scene.hpp"

#include <cstdio>

#include "content/boss_content.hpp"
#include "content/level_hud.hpp"
#include "content/level_templates.hpp"
#include "content/level_tips.hpp"
#include "content/looks.hpp"
#include "content/map_scene.hpp"
#include "content/menu_scene.hpp"
#include "content/ship.hpp"
#include "enemies/enemy_bullet.hpp"
#include "frontend/attract.hpp"
#include "platform/app/app.hpp"
#include "platform/core/waypoint_path.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_music.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "player/rockets.hpp"
#include "scenery/effects.hpp"
#include "scenery/scrolling_background.hpp"
#include "scenery/spinners.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "services/soundtrack.hpp"
#include "words/pref_keys.hpp"

namespace sd::content {

TuningText load_tuning(World& w, const char* name) {
  const auto text = w.service<Resources>().text(name);
  if (!text) {
    std::fprintf(stderr, "stardrift: warning: tuning \"%s\" is missing: the level scene will be empty of it\n", name);
    return {};
  }
  TuningText t = parse_tuning(*text);
  for (const std::string& warning : t.warnings)
    std::fprintf(stderr, "stardrift: warning: %s.txt %s\n", name, warning.c_str());
  return t;
}

namespace {

constexpr int kSpareSoundSources = 24;

std::vector<Vec3> points_of(const TuningEntry& e) {
  std::vector<Vec3> out;
  const auto nums = parse_floats(e.value);
  if (!nums || nums->size() % 2 != 0) {
    std::fprintf(stderr, "stardrift: warning: paths.txt line %d: a path needs x y pairs\n", e.line);
    return out;
  }
  for (std::size_t i = 0; i + 1 < nums->size(); i += 2) out.push_back({(*nums)[i], (*nums)[i + 1], 0.f});
  return out;
}

void add_paths(World& w, Entity& parent, const TuningSection* section) {
  if (!section) return;
  int k = 0;
  for (const TuningEntry* e : section->all("path"))
    w.create("Path" + std::to_string(k++), &parent.transform()).add<WaypointPath>(points_of(*e));
}

Vec3 build_paths(World& w, const TuningText& t) {
  Entity& groups = w.create("PathsEnemy");
  for (int g = 0; g < 6; ++g) {
    Entity& ge = w.create("Group" + std::to_string(g), &groups.transform());
    add_paths(w, ge, t.find("PathsEnemy " + std::to_string(g)));
  }
  add_paths(w, w.create("PathsEnemyAuto"), t.find("PathsEnemyAuto"));
  add_paths(w, w.create("PathBoss"), t.find("PathBoss"));
  Vec3 spawn{0.f, 6.2f, 0.f};
  if (const TuningSection* s = t.find("spawner"))
    if (const auto p = parse_floats(s->get("position")); p && p->size() == 2) spawn = {(*p)[0], (*p)[1], 0.f};
  return spawn;
}

}  // namespace

void build_level_scene(World& w) {
  // The difficulty is read once, here: the level keeps it whatever the settings do meanwhile.
  start_level_difficulty(w);
  const LevelTemplates& t = level_templates(w);
  const TuningText paths = load_tuning(w, "paths");

  // Camera and scenery.
  Entity& cam = w.create("Main Camera");
  cam.transform().set_position({0.f, 0.f, -10.f});
  cam.add<Camera>();
  cam.add<CameraShake>();
  build_scenery(w);

  const Vec3 spawn = build_paths(w, paths);

  Entity& ship = build_ship(w, load_tuning(w, "ship"), t);

  Entity& effects = w.create("EffectController");
  EffectController& ec = effects.add<EffectController>();
  ec.Triettieudan = t.Triettieudan;
  ec.EatItem = t.EatItem;
  ec.Hoimau = t.Hoimau;
  healthBar& panel = build_ship_health(w, ship, t);

  Entity& sound = w.create("SoundController");
  SoundController& sounds = sound.add<SoundController>();
  install_level_sounds(sounds);
  sounds.PrepareSources(kSpareSoundSources);  // the most effects a busy level plays at once
  // The level's music: its themes on the Backgound source, chosen as the level goes.
  AudioSource& music = w.create("Backgound", &sound.transform()).add<AudioSource>();
  music.bus = Bus::Music;
  music.loop = true;
  sounds.Backgound = &music;
  sound.add<LevelMusic>();
  w.service<Soundtrack>().prepare(w);
  audio(w);  // the audio device made with the scene rather than at the level's first sound

  // The boss health bar the boss-class enemies share, and the controller.
  Entity& boss_bar = build_boss_bar(w);
  Entity& gce = w.create("GamePlayController");
  GamePlayController& gc = gce.add<GamePlayController>();
  gc.thanhmauBoss = &boss_bar;
  gc.ExplosionDan = t.ExplosionDan;
  gc.ScorePopup = t.ScorePopup;
  gc.FlyAuto = true;
  gc.ListEnemyPrefab = t.enemies;
  gc.ItemDan = t.ItemDan;
  gc.StarDiem = t.StarDiem;
  gc.TangMau = t.TangMau;
  build_level_hud(w, panel, gc, t);

  Entity& spawner = w.create("SpawnEnemyPath");
  spawner.transform().set_position(spawn);
  SpawnEnemyPath& waves = spawner.add<SpawnEnemyPath>();
  build_boss_arrival(w, t);
  build_level_tips(w, waves);

  // Stars that drift out of this area go back to the pool.
  Entity& area = w.create("CleanOverScreen");
  area.layer = layers::Area;
  auto& box = area.add<BoxCollider>();
  box.size = {7.f, 12.f};
  box.is_trigger = true;
  area.add<CleanOverScreen>();

  // The pool, with what it makes ahead. From the second load of any scene on, a pool already
  // exists: this one hands the entries over to it and goes, and since the templates are the
  // same ones, the entries find their pools made.
  Entity& pool_entity = w.create("ObjectPool");
  ObjectPool& pool = pool_entity.add<ObjectPool>();
  pool.preload = t.preload;
  if (!t.sized) pool.sizing = [](ObjectPool& p) { size_level_pools(p.world(), p); };
}

namespace {

// The peak of live enemy bullets in the level scene, for the run report.
class LevelStats : public ComponentOf<LevelStats> {
public:
  std::size_t peak = 0;
  void update() override { peak = std::max(peak, world().service<EnemyBulletCount>().live); }
};

// The active enemies under the controller, counted when the report is written.
std::size_t active_enemies() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return 0;
  std::size_t n = 0;
  for (const Transform* t : gc->Trans->children())
    if (t->entity().active() && t->entity().tag == "enemyShip") ++n;
  return n;
}

}  // namespace

void register_level_support(World& w) {
  // Emitter bullets come from the pool and move like every enemy bullet.
  BulletEmitter::spawner = [](Entity& tpl, Vec3 at, const Quat& rot, float speed) -> Entity* {
    Entity* b = ObjectPool::Get().Take(&tpl, at, rot);
    if (b && speed > 0.f)
      if (auto* eb = b->get<EnemyBullet>()) eb->speed = speed;
    return b;
  };

  Physics& physics = Physics::of(w);
  namespace L = layers;
  const int all[] = {0, L::Ship, L::Enemy, L::EnemyBullet, L::PlayerShot, L::Pickup, L::Area};
  for (int a : all)
    for (int b : all) physics.set_layers_collide(a, b, false);
  auto meet = [&](int a, int b) { physics.set_layers_collide(a, b, true); };
  meet(L::Ship, L::Enemy);
  meet(L::Ship, L::EnemyBullet);
  meet(L::Ship, L::Pickup);
  meet(L::PlayerShot, L::Enemy);
  meet(L::PlayerShot, L::EnemyBullet);
  meet(L::Pickup, L::Area);
  meet(0, 0);
  physics.set_swarm_layer(L::EnemyBullet, true);  // thousands of bullets that never meet each other

  register_map_scene(w);  // before "Lever1": the map must be build index 1
  w.register_scene(kLevelScene, [](World& wd) {
    build_level_scene(wd);
    wd.create("LevelStats").add<LevelStats>();
    if (const AttractSession* attract = wd.find_service<AttractSession>(); attract && attract->active())
      build_attract_overlay(wd);
  });

  w.service<RunReport>().add([](World& wd, JsonObject& o) {
    if (wd.scene_name() != kLevelScene) return;
    const GamePlayController* gc = GamePlayController::Instance.get();
    const SpawnEnemyPath* sp = SpawnEnemyPath::Ins.get();
    const LevelStats* stats = wd.find_component<LevelStats>();
    o.set("level", gc ? gc->levelgame : 0);
    o.set("mode", keys::read(wd.service<Prefs>(), keys::EL) != 0 ? "endless" : "normal");
    o.set("wave", sp ? sp->_indexTurnEnemy : 0);
    o.set("dem", sp ? sp->dem : 0);
    o.set("tong", sp ? sp->tong : 0);
    o.set("enemies_active", active_enemies());
    o.set("enemy_bullets_active", wd.service<EnemyBulletCount>().live);
    o.set("enemy_bullets_peak", stats ? stats->peak : std::size_t{0});
    o.set("rockets_fired", wd.service<RocketCount>().fired);
    JsonObject pooled;
    if (const ObjectPool* pool = ObjectPool::Instance.get())
      pool->for_each_pool([&](const Entity& tpl, std::size_t count) { pooled.set(tpl.name, count); });
    o.set("pooled_by_template", pooled);
    report_boss(wd, o);
  });
  add_result_report(w);
}

void apply_level_options(World& w, const GameOptions& options) {
  Prefs& prefs = w.service<Prefs>();
  if (options.level) {
    prefs.set_int(keys::levelgame.name, *options.level);
    if (!options.endless) prefs.set_int(keys::EL.name, 0);
  }
  if (options.endless) prefs.set_int(keys::EL.name, 1);
}

}  // namespace sd::content
