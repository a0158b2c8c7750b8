#include "content/ship.hpp"

#include <string>

#include "content/level_scene.hpp"
#include "content/level_templates.hpp"
#include "content/looks.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/render.hpp"
#include "player/dan_controler.hpp"
#include "player/guns.hpp"
#include "player/laser_beam.hpp"
#include "player/player.hpp"
#include "player/rockets.hpp"
#include "player/shots.hpp"
#include "player/spread_emitter.hpp"

namespace sd::content {
namespace {

const TuningSection kNone{};

const TuningSection& section(const TuningText& t, const std::string& name) {
  const TuningSection* s = t.find(name);
  return s ? *s : kNone;
}

Vec2 pair_or(const TuningSection& s, const char* key, Vec2 fallback) {
  const auto v = parse_floats(s.get(key));
  return v && v->size() == 2 ? Vec2{(*v)[0], (*v)[1]} : fallback;
}

// A looping animation of a frame family with an optional pulsing tint.
void give_loop(Entity& e, const char* family, int draw_order, float fps, float pulse_seconds) {
  ArtLibrary& lib = e.world().service<ArtLibrary>();
  auto& r = e.add<SpriteRenderer>();
  r.draw_order = draw_order;
  auto controller = std::make_shared<AnimatorController>();
  AnimationState loop;
  loop.name = "loop";
  loop.frames = lib.frames(family);
  if (loop.frames.empty())
    if (auto one = lib.sprite(family)) loop.frames.push_back(one);
  if (!loop.frames.empty()) r.sprite = loop.frames.front();
  loop.frame_rate = fps;
  if (pulse_seconds > 0.f)
    loop.tint = {{0.f, Color::white()},
                 {pulse_seconds * 0.5f, Color::white().with_alpha(0.6f)},
                 {pulse_seconds, Color::white()}};
  controller->states.push_back(std::move(loop));
  e.add<Animator>().controller = std::move(controller);
}

// The ship's two looks: "player" (engine flicker) and "player1" (blinking, after a hit).
void give_ship_animation(Entity& ship) {
  ArtLibrary& lib = ship.world().service<ArtLibrary>();
  give_look(ship, "ship", 20);
  auto controller = std::make_shared<AnimatorController>();
  AnimationState normal;
  normal.name = "player";
  for (const char* look : {"ship", "ship_alt"})
    if (auto s = lib.sprite(look)) normal.frames.push_back(s);
  normal.frame_rate = 14.f;
  AnimationState hit = normal;
  hit.name = "player1";
  hit.tint = {{0.f, Color::white()}, {0.08f, Color::white().with_alpha(0.2f)}, {0.16f, Color::white()}};
  controller->states.push_back(std::move(normal));
  controller->states.push_back(std::move(hit));
  controller->default_state = "player";
  ship.add<Animator>().controller = std::move(controller);
}

Entity& shot_template(World& w, const TuningText& t, int gun, int level) {
  const TuningSection& s = section(t, "shot " + std::to_string(gun) + " " + std::to_string(level));
  Entity& e = w.create_template("Shot_" + std::to_string(gun) + "_" + std::to_string(level));
  e.tag = "BulletPlayer";
  e.layer = layers::PlayerShot;
  give_look(e, art::shot_name(gun, level), 15);
  auto& c = e.add<CircleCollider>();
  c.radius = s.get_float("radius", 0.1f);
  c.is_trigger = true;
  const std::string kind = s.get("kind", "straight");
  Bullet_Player* shot = nullptr;
  if (kind == "spin") {
    auto& body = e.add<Body>();
    body.set_kinematic(true);
    body.set_gravity_scale(0.f);
    auto& spin = e.add<BullPlay2CS>();
    spin.Lv = level;
    shot = &spin;
  } else if (kind == "carried") {
    shot = &e.add<BullPlay3Cs>();
  } else {
    shot = &e.add<BullPlay1Cs>();
  }
  shot->speed = s.get_float("speed", shot->speed);
  shot->scoreDan = s.get_int("damage", 0);
  // The shot's damage on the boss, and the holder of the power bonus; the shot component above
  // moves it, so this one stands still.
  DanControler& dan = e.add<DanControler>();
  dan._typeDan = static_cast<DanControler::TypeDan>(gun);
  dan.speed = 0.f;
  dan.scoreDan = shot->scoreDan;
  return e;
}

// The launcher's rocket: it spreads behind the ship, then climbs straight along its up axis and
// goes back to the pool above the view. It hurts enemies through its carried shot component and
// the boss through its DanControler.
Entity& rocket_template(World& w, const TuningText& t) {
  const TuningSection& s = section(t, "rocket");
  Entity& e = w.create_template("Rocket");
  e.tag = "BulletPlayer";
  e.layer = layers::PlayerShot;
  give_look(e, "rocket", 14);  // under the ship, which it leaves from
  auto& c = e.add<CircleCollider>();
  c.radius = s.get_float("radius", 0.08f);
  c.is_trigger = true;
  const int damage = s.get_int("damage", 20);
  BullPlay3Cs& carried = e.add<BullPlay3Cs>();
  carried.scoreDan = damage;
  DanControler& dan = e.add<DanControler>();
  dan._typeDan = DanControler::TypeDan::Dan4;
  dan.speed = s.get_float("speed", 7.f);
  dan.scoreDan = damage;
  carried.speed = dan.speed;
  e.add<ReturnOutsideView>();
  // The exhaust: a flickering glow below the nozzle.
  Entity& exhaust = w.create("Exhaust", &e.transform());
  exhaust.transform().set_local_position({0.f, s.get_float("exhaust_y", -0.2f), 0.f});
  give_loop(exhaust, "rocket_exhaust", 13, 18.f, 0.f);
  exhaust.get<SpriteRenderer>()->set_material(Material::make(nullptr, BlendMode::Additive));
  return e;
}

// One laser entity of the third gun: the beam, its muzzle, its glow and its effects.
Entity& laser_entity(World& w, const TuningText& t, int level, Transform& gun, const Ref<Entity>& hit_fx,
                     const Ref<Entity>& melt_fx) {
  const TuningSection& s = section(t, "laser " + std::to_string(level));
  ArtLibrary& lib = w.service<ArtLibrary>();
  Entity& laser = w.create("Laser_" + std::to_string(level), &gun);

  auto& line = laser.add<LineRenderer>();
  const float width = s.get_float("width", 0.12f);
  line.set_width(width);
  line.texture_mode = StripTexture::Tile;
  line.set_material(Material::make(lib.line_texture("laser_beam_" + std::to_string(level)), BlendMode::Additive));
  line.material().texture_scale = {width, 1.f};  // one repeat of the pattern per world unit

  auto controller = std::make_shared<AnimatorController>();
  controller->parameters = {"startLaser"};
  controller->states.push_back(AnimationState{.name = "idle"});
  controller->states.push_back(AnimationState{.name = "fire"});
  controller->transitions = {{"idle", "fire", "startLaser", true}, {"fire", "idle", "startLaser", false}};
  laser.add<Animator>().controller = std::move(controller);

  Entity& muzzle = w.create("Muzzle", &laser.transform());
  Entity& glow = w.create("Glow", &laser.transform());
  // The glow grows upward from the muzzle: its picture sits above the glow entity's origin and
  // is scaled so that a y scale of 4.35 per unit of beam spans the beam.
  Entity& glow_look = w.create("GlowLook", &glow.transform());
  give_look(glow_look, "laser_glow", 4);
  glow_look.get<SpriteRenderer>()->set_material(Material::make(nullptr, BlendMode::Additive));
  const float per_unit = 1.f / LaserBeam::kGlowPerUnitOfHit;
  glow_look.transform().set_local_position({0.f, 0.5f * per_unit, 0.f});
  glow_look.transform().set_local_scale({1.f, per_unit, 1.f});
  glow.transform().set_local_scale({s.get_float("glow_width", 0.6f) / 0.7f, 1.f, 1.f});

  auto& beam = laser.add<LaserBeam>();
  beam.rayBeginPos = &muzzle.transform();
  beam.enemyHitLayer = 1u << layers::Enemy;
  beam.maxLaserSize = s.get_float("length", 10.5f);
  beam.laserGlowMultiplier = s.get_float("glow", 3.3f);
  beam.laserHitEmitter = hit_fx;
  beam.laserMeltEmitter = melt_fx;
  beam.laserDamage = s.get_int("damage", 10);
  beam.rayDuration = 2.f;
  beam.laserGlow = &glow.transform();
  laser.set_active(level == 0);  // the level-0 beam is the one that works when the gun is picked
  return laser;
}

}  // namespace

void make_ship_templates(World& w, const TuningText& t, LevelTemplates& out) {
  for (int g = 0; g < 3; ++g)
    for (int l = 0; l < 3; ++l)
      out.shots[static_cast<std::size_t>(g)][static_cast<std::size_t>(l)] = &shot_template(w, t, g, l);
  // The laser's sparks come from the pool while the beam hits; its muzzle flare is a plain clone
  // made once.
  Entity& hit_fx = w.create_template("LaserHit");
  give_loop(hit_fx, "laser_hit", 25, 20.f, 0.f);
  out.LaserHit = &hit_fx;
  Entity& melt_fx = w.create_template("LaserMelt");
  give_loop(melt_fx, "laser_melt", 6, 1.f, 0.25f);
  out.LaserMelt = &melt_fx;
  out.Rocket = &rocket_template(w, t);
}

Entity& build_ship(World& w, const TuningText& t, const LevelTemplates& templates) {
  const TuningSection& ss = section(t, "ship");
  const Vec2 at = pair_or(ss, "position", {0.f, -3.4f});

  Entity& ship = w.create("Player");
  ship.tag = "Player";
  ship.layer = layers::Ship;
  ship.transform().set_position({at.x, at.y, 0.f});
  give_ship_animation(ship);
  auto& body = ship.add<CircleCollider>();
  body.radius = ss.get_float("radius", 0.2f);
  body.is_trigger = true;
  PlayerCs& player = ship.add<PlayerCs>();
  player.speed = ss.get_float("speed", 24.f);
  GunController& guns = ship.add<GunController>();

  // Switched on when a boss-class enemy begins its loop: rocket salvos and the spread emitter.
  const TuningSection& rs = section(t, "rocket");
  const TuningSection& sp = section(t, "spread");
  Entity& ship_bullet = w.create("bullet", &ship.transform());
  ship_bullet.transform().set_local_position({0.f, rs.get_float("launcher_y", 0.f), 0.f});
  ship_bullet.set_active(false);
  player.bullet = &ship_bullet;
  ship_bullet.add<DanRocket>().rocket = templates.Rocket;
  player.status = sp.get_int("status", 1);
  player.id = sp.get_int("id", 0);
  if (sp.get_int("enabled", 1) != 0) {
    Entity& spread = w.create("Spread", &ship_bullet.transform());
    spread.transform().set_local_position({0.f, sp.get_float("y", 0.42f) - rs.get_float("launcher_y", 0.f), 0.f});
    BulletPlayer& emitter = spread.add<BulletPlayer>();
    for (const Ref<Entity>& shot : templates.shots[0]) emitter.bullet_player.push_back(shot);
  }

  // Heal pickups look for this collider. It shares the ship's layer, so it meets pickups; what
  // else it touches ignores it by its tag.
  Entity& eat = w.create("Eat", &ship.transform());
  eat.tag = "Eat";
  eat.layer = layers::Ship;
  auto& eat_c = eat.add<CircleCollider>();
  eat_c.radius = ss.get_float("eat_radius", 0.5f);
  eat_c.is_trigger = true;

  const float gun_y = ss.get_float("gun_y", 0.42f);
  Entity& gun0 = w.create("Gun_0", &ship.transform());
  Entity& gun1 = w.create("Gun_1", &ship.transform());
  Entity& gun2 = w.create("Gun_2", &ship.transform());
  Gun_PlayerCs* kinds[3] = {&gun0.add<Gun1>(), &gun1.add<Gun2>(), &gun2.add<Gun3>()};
  Entity* gun_entities[3] = {&gun0, &gun1, &gun2};
  for (int g = 0; g < 3; ++g) {
    Entity& ge = *gun_entities[g];
    ge.transform().set_local_position({0.f, gun_y, 0.f});
    ge.set_active(false);  // the ship picks gun 0 when it starts
    Gun_PlayerCs& gun = *kinds[g];
    gun.frequency = section(t, "gun " + std::to_string(g)).get_float("frequency", 0.25f);
    for (const Ref<Entity>& shot : templates.shots[static_cast<std::size_t>(g)]) gun.Bullet.push_back(shot);
    guns.Gun_player.emplace_back(&ge);
  }

  auto* laser_gun = static_cast<Gun3*>(kinds[2]);
  for (int l = 0; l < 3; ++l)
    laser_gun->Laser.emplace_back(&laser_entity(w, t, l, gun2.transform(), templates.LaserHit, templates.LaserMelt));
  return ship;
}

}  // namespace sd::content
