#include "content/level_scene.hpp"

#include <cstdio>
#include <map>

#include "content/level_hud.hpp"
#include "content/map_scene.hpp"
#include "content/looks.hpp"
#include "content/pickups.hpp"
#include "content/ship.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/app/app.hpp"
#include "platform/core/waypoint_path.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "scenery/scrolling_background.hpp"
#include "scenery/spinners.hpp"
#include "services/object_pool.hpp"
#include "services/pref_keys.hpp"
#include "services/sound.hpp"

namespace sd::content {
namespace {

TuningText load_tuning(World& w, const char* name) {
  const auto text = w.service<Resources>().text(name);
  if (!text) {
    std::fprintf(stderr, "[warn] tuning \"%s\" is missing: the level scene will be empty of it\n", name);
    return {};
  }
  TuningText t = parse_tuning(*text);
  for (const std::string& warning : t.warnings) std::fprintf(stderr, "[warn] %s.txt %s\n", name, warning.c_str());
  return t;
}

std::vector<Vec3> points_of(const TuningEntry& e) {
  std::vector<Vec3> out;
  const auto nums = parse_floats(e.value);
  if (!nums || nums->size() % 2 != 0) {
    std::fprintf(stderr, "[warn] paths.txt line %d: a path needs x y pairs\n", e.line);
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

BulletPattern::Kind kind_of(const std::string& k) {
  if (k == "ring") return BulletPattern::Kind::Ring;
  if (k == "spiral") return BulletPattern::Kind::Spiral;
  if (k == "aimed") return BulletPattern::Kind::Aimed;
  if (k == "random") return BulletPattern::Kind::Random;
  return BulletPattern::Kind::Fan;
}

float opt_float(const std::string& v, const char* name, float fallback) {
  const auto o = word_option(v, name);
  if (!o) return fallback;
  const auto f = parse_floats(*o);
  return f && f->size() == 1 ? (*f)[0] : fallback;
}

std::vector<BulletPattern> patterns_of(const std::string& value, const std::map<std::string, Ref<Entity>>& bullets) {
  std::vector<BulletPattern> out;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t bar = value.find('|', start);
    const std::string piece = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    start = bar == std::string::npos ? value.size() + 1 : bar + 1;
    BulletPattern p;
    p.kind = kind_of(word_option(piece, "kind").value_or("fan"));
    if (auto b = word_option(piece, "bullet"))
      if (auto it = bullets.find(*b); it != bullets.end()) p.bullet = it->second;
    p.count = static_cast<int>(opt_float(piece, "count", 1.f));
    p.angle = opt_float(piece, "angle", 0.f);
    p.arc = opt_float(piece, "arc", 0.f);
    p.step = opt_float(piece, "step", 10.f);
    p.repeats = static_cast<int>(opt_float(piece, "repeats", 1.f));
    p.shot_delay = opt_float(piece, "shot_delay", 0.1f);
    p.pause_after = opt_float(piece, "pause_after", 0.f);
    p.speed = opt_float(piece, "speed", 0.f);
    out.push_back(p);
  }
  return out;
}

Entity& effect_template(World& w, const char* name, const char* look, bool pooled, float seconds_shown) {
  Entity& e = w.create_template(name);
  give_animation(e, look, 40, seconds_shown);
  if (pooled)
    e.add<explosions_script>();
  else
    e.add<explosion_popup>();
  return e;
}

}  // namespace

void build_level_scene(World& w) {
  const TuningText paths = load_tuning(w, "paths");
  const TuningText enemies = load_tuning(w, "enemies");

  // Camera and scenery.
  Entity& cam = w.create("Main Camera");
  cam.transform().set_position({0.f, 0.f, -10.f});
  cam.add<Camera>();
  cam.add<CameraShake>();
  build_scenery(w);

  const Vec3 spawn = build_paths(w, paths);

  const ShipBuild ship = build_ship(w, load_tuning(w, "ship"));

  // Effects.
  Entity& hit = effect_template(w, "ExplosionDan", "hit", true, 0.25f);
  Entity& death = effect_template(w, "ExplosionEnemy", "explosion", false, 0.6f);
  Entity& dissolve = effect_template(w, "ExplosionDinhDan", "cancel", true, 0.3f);
  Entity& effects = w.create("EffectController");
  EffectController& ec = effects.add<EffectController>();
  ec.Triettieudan = &effect_template(w, "Triettieudan", "cancel", true, 0.3f);
  ec.EatItem = &effect_template(w, "EatItem", "pickup_flash", true, 0.3f);
  ec.Hoimau = &effect_template(w, "Hoimau", "heal_effect", true, 0.4f);
  healthBar& panel = build_ship_health(w, *ship.ship, dissolve);

  // Sound.
  Entity& sound = w.create("SoundController");
  install_level_sounds(sound.add<SoundController>());

  // Enemy bullets.
  std::map<std::string, Ref<Entity>> bullets;
  std::vector<Ref<Entity>> bullet_list;
  for (const TuningSection& s : enemies.sections) {
    if (s.name.rfind("bullet ", 0) != 0) continue;
    const std::string name = s.name.substr(7);
    Entity& b = w.create_template(name);
    b.tag = "DanEnemy";
    b.layer = layers::EnemyBullet;
    give_look(b, s.get("look", "bullet_red_small"), 30);
    b.add<EnemyBullet>().speed = s.get_float("speed", 2.f);
    auto& c = b.add<CircleCollider>();
    c.radius = s.get_float("radius", 0.07f);
    c.is_trigger = true;
    bullets[name] = &b;
    bullet_list.emplace_back(&b);
  }

  // The boss health bar the boss-class enemies share, and the controller.
  Entity& boss_bar = build_boss_bar(w);
  Entity& gce = w.create("GamePlayController");
  GamePlayController& gc = gce.add<GamePlayController>();
  gc.thanhmauBoss = &boss_bar;
  gc.ExplosionDan = &hit;
  gc.FlyAuto = true;
  build_level_hud(w, panel, gc);

  // Enemy templates 0 to 21.
  for (int i = 0; i < 22; ++i) {
    const TuningSection* s = enemies.find("enemy " + std::to_string(i));
    Entity& t = w.create_template("Enemy" + std::to_string(i));
    t.tag = "enemyShip";
    t.layer = layers::Enemy;
    give_look(t, s ? s->get("look", "enemy_00") : "enemy_00", 10);
    EnemyCs& e = t.add<EnemyCs>();
    e.ScoreValue = s ? s->get_int("score", 100) : 100;
    e.ExplosionEnemy = &death;
    if (EnemyCs::is_boss_class(i)) {
      auto& poly = t.add<PolygonCollider>();
      poly.is_trigger = true;
      if (s)
        if (const auto p = parse_floats(s->get("polygon")); p && p->size() >= 6 && p->size() % 2 == 0)
          for (std::size_t k = 0; k + 1 < p->size(); k += 2) poly.points.push_back({(*p)[k], (*p)[k + 1]});
      poly.set_enabled(false);  // the boss loop enables it
      if (s)
        for (const std::string& name : split_words(s->get("dan")))
          if (auto it = bullets.find(name); it != bullets.end()) e.DanEnemy.push_back(it->second);
    } else {
      auto& circle = t.add<CircleCollider>();
      circle.radius = s ? s->get_float("radius", 0.32f) : 0.32f;
      circle.is_trigger = true;
    }
    if (s) {
      int k = 0;
      for (const TuningEntry* g : s->all("group")) {
        Entity& group = w.create("BulletGroup" + std::to_string(k++), &t.transform());
        group.transform().set_local_position({0.f, -0.25f, 0.f});
        group.set_active(false);
        group.add<BulletEmitter>().patterns = patterns_of(g->value, bullets);
        e.LstGroupBull.emplace_back(&group);
      }
    }
    gc.ListEnemyPrefab.emplace_back(&t);
  }

  Entity& spawner = w.create("SpawnEnemyPath");
  spawner.transform().set_position(spawn);
  spawner.add<SpawnEnemyPath>();

  // Stars that drift out of this area go back to the pool.
  Entity& area = w.create("CleanOverScreen");
  area.layer = layers::Area;
  auto& box = area.add<BoxCollider>();
  box.size = {7.f, 12.f};
  box.is_trigger = true;
  area.add<CleanOverScreen>();

  // The pool: bullets and effects are made ahead; enemies get pools that fill as they are used.
  Entity& pool_entity = w.create("ObjectPool");
  ObjectPool& pool = pool_entity.add<ObjectPool>();
  for (auto& b : bullet_list) pool.preload.push_back({b, 80});
  for (const auto& shot : ship.preload) pool.preload.push_back(shot);
  pool.preload.push_back({&hit, 24});  // a hit effect per player shot that lands, for a second
  for (Entity* fx : {&dissolve, ec.Triettieudan.get(), ec.EatItem.get(), ec.Hoimau.get()}) pool.preload.push_back({fx, 8});
  for (auto& t : gc.ListEnemyPrefab) pool.preload.push_back({t, 0});
  build_pickups(w, gc, pool);
}

namespace {

// Counts the live enemy bullets each frame for the run report.
class LevelStats : public Behaviour<LevelStats> {
public:
  std::size_t bullets = 0, peak = 0, enemies = 0;
  void update() override {
    bullets = enemies = 0;
    GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc || !gc->Trans) return;
    for (Transform* t : gc->Trans->children()) {
      const Entity& e = t->entity();
      if (!e.active_self()) continue;
      if (e.tag == "DanEnemy") ++bullets;
      else if (e.tag == "enemyShip") ++enemies;
    }
    peak = std::max(peak, bullets);
  }
};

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
  using namespace layers;
  const int all[] = {0, Ship, Enemy, EnemyBullet, PlayerShot, Pickup, Area};
  for (int a : all)
    for (int b : all) physics.set_layers_collide(a, b, false);
  auto meet = [&](int a, int b) { physics.set_layers_collide(a, b, true); };
  meet(Ship, Enemy);
  meet(Ship, EnemyBullet);
  meet(Ship, Pickup);
  meet(PlayerShot, Enemy);
  meet(PlayerShot, EnemyBullet);
  meet(Pickup, Area);
  meet(0, 0);

  register_map_scene(w);  // before "Lever1": the map must be build index 1
  w.register_scene(kLevelScene, [](World& wd) {
    build_level_scene(wd);
    wd.create("LevelStats").add<LevelStats>();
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
    o.set("enemies_active", stats ? stats->enemies : std::size_t{0});
    o.set("enemy_bullets_active", stats ? stats->bullets : std::size_t{0});
    o.set("enemy_bullets_peak", stats ? stats->peak : std::size_t{0});
    JsonObject pooled;
    if (const ObjectPool* pool = ObjectPool::Instance.get())
      pool->for_each_pool([&](const Entity& prefab, std::size_t count) { pooled.set(prefab.name, count); });
    o.set("pooled_by_template", pooled);
  });
  add_result_report(w);
}

void apply_level_options(World& w, const Options& options) {
  Prefs& prefs = w.service<Prefs>();
  if (options.level) {
    prefs.set_int(keys::levelgame.name, *options.level);
    if (!options.endless) prefs.set_int(keys::EL.name, 0);
  }
  if (options.endless) prefs.set_int(keys::EL.name, 1);
}

}  // namespace sd::content
