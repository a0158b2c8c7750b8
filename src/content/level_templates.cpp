#include "content/level_templates.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "content/boss_content.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/looks.hpp"
#include "content/pickups.hpp"
#include "content/ship.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"
#include "play/level_script.hpp"
#include "scenery/effects.hpp"
#include "scenery/score_popup.hpp"
#include "words/pref_keys.hpp"
#include "words/tags.hpp"

namespace sd::content {
namespace {

constexpr int kBulletsAtOnce = 8, kDeathsAtOnce = 4;

// The emitter kind of a pattern's kind= word. The start refuses a word that kPatternKinds of
// tuning_ranges.cpp does not list, so a new kind is named in both.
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

// A whole number of a pattern word, held to what an int can hold (the start refuses values
// outside the tuning ranges; this keeps a level scene built without that check defined).
int whole_of(float v) {
  if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(v);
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
    p.count = whole_of(opt_float(piece, "count", 1.f));
    p.angle = opt_float(piece, "angle", 0.f);
    p.arc = opt_float(piece, "arc", 0.f);
    p.step = opt_float(piece, "step", 10.f);
    p.repeats = whole_of(opt_float(piece, "repeats", 1.f));
    p.shot_delay = opt_float(piece, "shot_delay", 0.1f);
    p.pause_after = opt_float(piece, "pause_after", 0.f);
    p.speed = opt_float(piece, "speed", 0.f);
    out.push_back(p);
  }
  return out;
}

void make_effects(World& w, LevelTemplates& t) {
  t.ExplosionDan = &effect_template(w, "ExplosionDan", "hit", 40, 0.25f);
  t.ExplosionEnemy = &effect_template(w, "ExplosionEnemy", "explosion", 40, 0.6f);
  t.ExplosionDinhDan = &effect_template(w, "ExplosionDinhDan", "cancel", 40, 0.3f);
  t.Triettieudan = &effect_template(w, "Triettieudan", "cancel", 40, 0.3f);
  t.EatItem = &effect_template(w, "EatItem", "pickup_flash", 40, 0.3f);
  t.Hoimau = &effect_template(w, "Hoimau", "heal_effect", 40, 0.4f);

  // The score pop-up: a row of glyph children over the effects, filled in by each showing.
  Entity& popup = w.create_template("ScorePopup");
  ScorePopup& sp = popup.add<ScorePopup>();
  sp.glyphs = ScorePopup::make_glyphs(w, 40);
  for (std::size_t i = 0; i < ScorePopup::kPlaces; ++i) {
    Entity& shade = w.create("Shade", &popup.transform());
    SpriteRenderer& s = shade.add<SpriteRenderer>();
    s.draw_order = 44;
    sp.shades[i] = &s;
    Entity& place = w.create("Glyph", &popup.transform());
    SpriteRenderer& r = place.add<SpriteRenderer>();
    r.draw_order = 45;
    sp.places[i] = &r;
  }
  t.ScorePopup = &popup;
}

// Enemy bullets by name, as the enemy templates and their patterns name them; each is also
// appended to `all`.
std::map<std::string, Ref<Entity>> make_bullets(World& w, const TuningText& enemies, std::vector<Ref<Entity>>& all,
                                                std::vector<float>* speeds = nullptr) {
  std::map<std::string, Ref<Entity>> by_name;
  for (const TuningSection& s : enemies.sections) {
    if (s.name.rfind("bullet ", 0) != 0) continue;
    const std::string name = s.name.substr(7);
    Entity& b = w.create_template(name);
    b.tag = "DanEnemy";
    b.layer = layers::EnemyBullet;
    give_look(b, s.get("look", "bullet_red_small"), 30);
    b.add<EnemyBullet>().speed = s.get_float("speed", 2.f);
    if (speeds) speeds->push_back(b.get<EnemyBullet>()->speed);
    auto& c = b.add<CircleCollider>();
    c.radius = s.get_float("radius", 0.07f);
    c.is_trigger = true;
    by_name[name] = &b;
    all.emplace_back(&b);
  }
  return by_name;
}

// The index of a bullet template in `all`; -1 when it is not there.
int bullet_index(const std::vector<Ref<Entity>>& all, const Ref<Entity>& b) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == b) return static_cast<int>(i);
  return -1;
}

void make_enemies(World& w, const TuningText& enemies, const std::map<std::string, Ref<Entity>>& bullets,
                  LevelTemplates& t, std::vector<EnemyFire>& fire) {
  for (int i = 0; i < 22; ++i) {
    const TuningSection* s = enemies.find("enemy " + std::to_string(i));
    Entity& tpl = w.create_template("Enemy" + std::to_string(i));
    tpl.tag = "enemyShip";
    tpl.layer = layers::Enemy;
    give_look(tpl, s ? s->get("look", "enemy_00") : "enemy_00", 10);
    EnemyCs& e = tpl.add<EnemyCs>();
    EnemyFire& f = fire.emplace_back();
    f.boss_class = EnemyCs::is_boss_class(i);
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
          if (auto it = bullets.find(name); it != bullets.end()) {
            e.DanEnemy.push_back(it->second);
            f.volley_bullets.push_back(bullet_index(t.bullets, it->second));
          }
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
        auto& emitter = group.add<BulletEmitter>();
        emitter.patterns = patterns_of(g->value, bullets);
        emitter.target_tag = tags::Player;
        emitter.bullet_tag = tags::DanEnemy;
        e.LstGroupBull.emplace_back(&group);
        std::vector<int>& per_bullet = f.groups.emplace_back(t.bullets.size(), 0);
        for (const BulletPattern& p : emitter.patterns)
          if (const int b = bullet_index(t.bullets, p.bullet); b >= 0)
            per_bullet[static_cast<std::size_t>(b)] = static_cast<int>(std::min<long long>(
                INT32_MAX, per_bullet[static_cast<std::size_t>(b)] +
                               static_cast<long long>(std::max(p.count, 0)) * std::max(p.repeats, 1)));
      }
    }
    t.enemies.emplace_back(&tpl);
  }
}

// Every level script the assets hold (endless mode draws from the same ones), and the one of
// the level about to be played should it lie beyond them.
std::vector<LevelScript> all_scripts(World& w) {
  // Read through the run's kept scripts, so that endless mode's later loads find them read.
  Resources& resources = w.service<Resources>();
  LevelScripts& kept = w.service<LevelScripts>();
  std::vector<LevelScript> out;
  for (const int n : level_numbers_to_size(resources, keys::read(w.service<Prefs>(), keys::levelgame)))
    if (const LevelScript* script = kept.find(resources, n)) out.push_back(*script);
  return out;
}

void make(World& w, LevelTemplates& t) {
  const TuningText enemies = load_tuning(w, "enemies");
  make_effects(w, t);
  make_ship_templates(w, load_tuning(w, "ship"), t);
  make_hud_templates(w, t);
  const auto bullets = make_bullets(w, enemies, t.bullets, &t.bullet_speeds);
  make_enemies(w, enemies, bullets, t, t.fire);
  make_pickup_templates(w, t);
  std::vector<Ref<Entity>> boss_bullets;
  const TuningText boss = load_tuning(w, "boss");
  make_boss_template(w, boss, load_tuning(w, "paths"), make_bullets(w, boss, boss_bullets), t);

  // A part of each pool the scripts size is made with it (kBulletsAtOnce, kDeathsAtOnce), the
  // rest in the background over the level's first frames (`size_level_pools`): the first frame
  // stays short and the pools are full before the waves are. A pool still grows on a miss.
  auto& p = t.preload;
  for (const auto& b : t.bullets) p.push_back({b, kBulletsAtOnce});
  for (int l = 0; l < 3; ++l) {
    p.push_back({t.shots[0][static_cast<std::size_t>(l)], 30});
    p.push_back({t.shots[1][static_cast<std::size_t>(l)], 12});
    p.push_back({t.shots[2][static_cast<std::size_t>(l)], 0});
  }
  p.push_back({t.Rocket, 24});        // four salvos in flight at once
  p.push_back({t.ExplosionDan, 24});  // a hit effect per player shot that lands, for a second
  for (const Ref<Entity>* fx : {&t.ExplosionDinhDan, &t.EatItem, &t.Hoimau}) p.push_back({*fx, 8});
  // A cancelled bullet's flash lasts 0.3 s: the spinning blades cut through whole volleys and the
  // ultimate cancels every bullet on screen at once.
  p.push_back({t.Triettieudan, 8, 88});
  p.push_back({t.ExplosionLost, 1});
  p.push_back({t.ExplosionEnemy, kDeathsAtOnce});
  p.push_back({t.ScorePopup, kDeathsAtOnce * 2});  // each lasts under a second
  p.push_back({t.ExplosionPlayer, 2});             // a ram each, for a second
  p.push_back({t.ShieldSpark, 2, 14});             // bullets the shield dissolves in a second
  p.push_back({t.UltimateWave, 1});
  // The laser's sparks: the beam in use keeps one, and one more covers the frame in which a new
  // weapon level's beam takes over from the old one.
  p.push_back({t.LaserHit, 2});
  for (const auto& e : t.enemies) p.push_back({e, 0});
  for (const auto& item : t.ItemDan) p.push_back({item, 2});
  p.push_back({t.StarDiem, 12});
  p.push_back({t.TangMau, 2});
  for (const auto& b : boss_bullets) p.push_back({b, 40});  // two fans in flight, and the streams
}

}  // namespace

std::vector<int> level_numbers_to_size(Resources& resources, int current) {
  // The stored level is outside input: only a script that exists is counted, and the run of
  // levels is walked up to its own end, never up to the stored number.
  const int last = last_level_script(resources);
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(last) + 1);
  for (int n = 1; n <= last; ++n) out.push_back(n);
  if (current > last && resources.has(level_script_name(current))) out.push_back(current);
  return out;
}

PoolNeeds pool_needs(const std::vector<LevelScript>& scripts, const std::vector<EnemyFire>& fire,
                     const std::vector<float>& bullet_speeds, const DifficultyRules& rules) {
  // The shortest gaps between two bursts of one enemy: the ordinary enemies' fire period at the
  // late levels (endless mode may run at any level), the boss-class volley's least period, both
  // times the difficulty's scale; and the largest boss-class volley, from the table of volleys
  // (kVolleys of enemies/enemy.hpp).
  const float ordinary_period = 2.5f * rules.fire_period_scale, boss_period = 1.f * rules.fire_period_scale;
  const int boss_volley = EnemyCs::largest_volley();
  constexpr float kBulletTravel = 10.f;  // the view's height: a bullet is out of it before that
  const std::size_t nb = bullet_speeds.size();
  PoolNeeds out;
  out.enemies.assign(fire.size(), 0);
  out.bullets.assign(nb, 0);
  // Bursts of one enemy while a bullet of template b crosses the view.
  auto bursts = [&](std::size_t b, float period) {
    const float life = kBulletTravel / std::max(bullet_speeds[b] * rules.bullet_speed_scale, 0.1f);
    return static_cast<int>(std::ceil(life / period));
  };
  // The bullets of template b one enemy of type `type` has in flight at most.
  auto in_flight = [&](int type, std::size_t b) {
    if (type < 0 || static_cast<std::size_t>(type) >= fire.size()) return 0;
    const EnemyFire& f = fire[static_cast<std::size_t>(type)];
    if (f.boss_class) {
      const bool uses =
          std::find(f.volley_bullets.begin(), f.volley_bullets.end(), static_cast<int>(b)) != f.volley_bullets.end();
      return uses ? boss_volley * bursts(b, boss_period) : 0;
    }
    int burst = 0;  // one group fires per burst: the largest
    for (const auto& g : f.groups) burst = std::max(burst, b < g.size() ? g[b] : 0);
    return burst * bursts(b, ordinary_period);
  };
  std::vector<int> first(nb, 0), last(nb, 0);  // the largest first and last waves: endless mode joins scripts
  int largest_wave = 0;
  for (const LevelScript& script : scripts) {
    std::vector<int> before(nb, 0);
    for (std::size_t w = 0; w < script.size(); ++w) {
      const auto& wave = script[w];
      largest_wave = std::max(largest_wave, static_cast<int>(wave.size()));
      std::vector<int> count(fire.size(), 0);
      for (int type : wave)
        if (type >= 0 && static_cast<std::size_t>(type) < fire.size()) ++count[static_cast<std::size_t>(type)];
      for (std::size_t k = 0; k < fire.size(); ++k) out.enemies[k] = std::max(out.enemies[k], count[k]);
      for (std::size_t b = 0; b < nb; ++b) {
        int need = 0;
        for (std::size_t k = 0; k < fire.size(); ++k) need += count[k] * in_flight(static_cast<int>(k), b);
        out.bullets[b] = std::max(out.bullets[b], need + before[b]);  // the wave before still in flight
        if (w == 0) first[b] = std::max(first[b], need);
        if (w + 1 == script.size()) last[b] = std::max(last[b], need);
        before[b] = need;
      }
    }
  }
  for (std::size_t b = 0; b < nb; ++b) out.bullets[b] = std::max(out.bullets[b], first[b] + last[b]);
  out.deaths = largest_wave + 5;
  return out;
}

void size_level_pools(World& w, ObjectPool& pool) {
  LevelTemplates& t = level_templates(w);
  if (t.sized) return;
  t.sized = true;
  // Sized for the difficulty of the level that asks first; a pool still grows on a miss.
  const PoolNeeds needs = pool_needs(all_scripts(w), t.fire, t.bullet_speeds, w.service<LevelDifficulty>().rules);
  for (std::size_t b = 0; b < t.bullets.size() && b < needs.bullets.size(); ++b)
    pool.Owe(t.bullets[b].get(), needs.bullets[b] - kBulletsAtOnce);
  for (std::size_t k = 0; k < t.enemies.size() && k < needs.enemies.size(); ++k)
    pool.Owe(t.enemies[k].get(), needs.enemies[k]);
  pool.Owe(t.ExplosionEnemy.get(), needs.deaths - kDeathsAtOnce);
}

LevelTemplates& level_templates(World& w) {
  LevelTemplates& t = w.service<LevelTemplates>();
  if (!t.made) {
    t.made = true;
    make(w, t);
  }
  return t;
}

}  // namespace sd::content
