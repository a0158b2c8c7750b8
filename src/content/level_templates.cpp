#include "content/level_templates.hpp"

#include <map>
#include <string>

#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/looks.hpp"
#include "content/boss_content.hpp"
#include "content/pickups.hpp"
#include "content/ship.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/physics/physics.hpp"
#include "scenery/effects.hpp"

namespace sd::content {
namespace {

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

void make_effects(World& w, LevelTemplates& t) {
  t.ExplosionDan = &effect_template(w, "ExplosionDan", "hit", true, 0.25f);
  t.ExplosionEnemy = &effect_template(w, "ExplosionEnemy", "explosion", false, 0.6f);
  t.ExplosionDinhDan = &effect_template(w, "ExplosionDinhDan", "cancel", true, 0.3f);
  t.Triettieudan = &effect_template(w, "Triettieudan", "cancel", true, 0.3f);
  t.EatItem = &effect_template(w, "EatItem", "pickup_flash", true, 0.3f);
  t.Hoimau = &effect_template(w, "Hoimau", "heal_effect", true, 0.4f);
}

// Enemy bullets by name, as the enemy templates and their patterns name them; each is also
// appended to `all`.
std::map<std::string, Ref<Entity>> make_bullets(World& w, const TuningText& enemies, std::vector<Ref<Entity>>& all) {
  std::map<std::string, Ref<Entity>> by_name;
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
    by_name[name] = &b;
    all.emplace_back(&b);
  }
  return by_name;
}

void make_enemies(World& w, const TuningText& enemies, const std::map<std::string, Ref<Entity>>& bullets,
                  LevelTemplates& t) {
  for (int i = 0; i < 22; ++i) {
    const TuningSection* s = enemies.find("enemy " + std::to_string(i));
    Entity& tpl = w.create_template("Enemy" + std::to_string(i));
    tpl.tag = "enemyShip";
    tpl.layer = layers::Enemy;
    give_look(tpl, s ? s->get("look", "enemy_00") : "enemy_00", 10);
    EnemyCs& e = tpl.add<EnemyCs>();
    e.ScoreValue = s ? s->get_int("score", 100) : 100;
    e.ExplosionEnemy = t.ExplosionEnemy;
    if (EnemyCs::is_boss_class(i)) {
      auto& poly = tpl.add<PolygonCollider>();
      poly.is_trigger = true;
      if (s)
        if (const auto p = parse_floats(s->get("polygon")); p && p->size() >= 6 && p->size() % 2 == 0)
          for (std::size_t k = 0; k + 1 < p->size(); k += 2) poly.points.push_back({(*p)[k], (*p)[k + 1]});
      poly.set_enabled(false);  // the boss loop enables it
      if (s)
        for (const std::string& name : split_words(s->get("dan")))
          if (auto it = bullets.find(name); it != bullets.end()) e.DanEnemy.push_back(it->second);
    } else {
      auto& circle = tpl.add<CircleCollider>();
      circle.radius = s ? s->get_float("radius", 0.32f) : 0.32f;
      circle.is_trigger = true;
    }
    if (s) {
      int k = 0;
      for (const TuningEntry* g : s->all("group")) {
        Entity& group = w.create("BulletGroup" + std::to_string(k++), &tpl.transform());
        group.transform().set_local_position({0.f, -0.25f, 0.f});
        group.set_active(false);
        group.add<BulletEmitter>().patterns = patterns_of(g->value, bullets);
        e.LstGroupBull.emplace_back(&group);
      }
    }
    t.enemies.emplace_back(&tpl);
  }
}

void make(World& w, LevelTemplates& t) {
  const TuningText enemies = load_tuning(w, "enemies");
  make_effects(w, t);
  make_ship_templates(w, load_tuning(w, "ship"), t);
  make_hud_templates(w, t);
  const auto bullets = make_bullets(w, enemies, t.bullets);
  make_enemies(w, enemies, bullets, t);
  make_pickup_templates(w, t);
  std::vector<Ref<Entity>> boss_bullets;
  const TuningText boss = load_tuning(w, "boss");
  make_boss_template(w, boss, load_tuning(w, "paths"), make_bullets(w, boss, boss_bullets), t);

  // Bullets and effects are made ahead; enemies get pools that fill as they are used.
  auto& p = t.preload;
  for (const auto& b : t.bullets) p.push_back({b, 80});
  for (int l = 0; l < 3; ++l) {
    p.push_back({t.shots[0][static_cast<std::size_t>(l)], 30});
    p.push_back({t.shots[1][static_cast<std::size_t>(l)], 12});
    p.push_back({t.shots[2][static_cast<std::size_t>(l)], 0});
  }
  p.push_back({t.Rocket, 24});  // four salvos in flight at once
  p.push_back({t.ExplosionDan, 24});  // a hit effect per player shot that lands, for a second
  for (const Ref<Entity>* fx : {&t.ExplosionDinhDan, &t.Triettieudan, &t.EatItem, &t.Hoimau}) p.push_back({*fx, 8});
  p.push_back({t.ExplosionLost, 1});
  for (const auto& e : t.enemies) p.push_back({e, 0});
  for (const auto& item : t.ItemDan) p.push_back({item, 2});
  p.push_back({t.StarDiem, 12});
  p.push_back({t.TangMau, 2});
  for (const auto& b : boss_bullets) p.push_back({b, 40});  // two fans in flight, and the streams
}

}  // namespace

LevelTemplates& level_templates(World& w) {
  LevelTemplates& t = w.service<LevelTemplates>();
  if (!t.made) {
    t.made = true;
    make(w, t);
  }
  return t;
}

}  // namespace sd::content
