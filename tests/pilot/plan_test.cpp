// The autopilot's sight and planner on small, hand-made scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/level_scene.hpp"
#include "pilot/plan.hpp"
#include "pilot/sight.hpp"
#include "pilot/tuning.hpp"
#include "platform/physics/physics.hpp"

namespace sd::pilot {
namespace {

Sight scene_with(Vec2 ship) {
  Sight s;
  s.ship_seen = true;
  s.ship = ship;
  s.ship_radius = 0.2f;
  return s;
}

Body bullet(Vec2 at, Vec2 vel, float radius = 0.08f) {
  Body b;
  b.pos = at;
  b.vel = vel;
  b.radius = radius;
  return b;
}

// The ship does not stay where a bullet is about to pass, and the way it takes to get clear
// meets no bullet.
TEST(PlannerTest, StepsAsideFromABulletComingStraightAtTheShip) {
  const PilotTuning t;
  Sight s = scene_with({0.f, -3.2f});
  s.bullets.push_back(bullet({0.f, -2.2f}, {0.f, -2.5f}));
  Planner p;
  const Plan plan = p.choose(s, t, s.ship, std::nullopt, false);
  EXPECT_TRUE(std::isinf(plan.first_hit)) << "the chosen way is clear";
  EXPECT_GT(std::fabs(plan.target.x), 0.28f + t.margin * 0.5f)
      << "the target is out of the bullet's lane: " << plan.target.x;
  float hit = 0.f;
  p.score(s, t, s.ship, s.ship, std::nullopt, false, 1e9f, hit);
  EXPECT_NEAR(hit, 0.3f, 0.05f) << "staying put meets the bullet in about 0.3 s";
}

// The HUD's item buttons are out of the ship's reach: no point the planner flies to lies in a
// keep-out box, even where the box covers the height it likes best; a box left empty keeps none.
TEST(PlannerTest, ChoosesNoPointInsideAKeepOutBox) {
  const PilotTuning t;
  Sight s = scene_with({0.f, -2.f});
  Planner p;
  const Plan free = p.choose(s, t, s.ship, std::nullopt, false);
  ASSERT_LT(free.target.y, -2.5f) << "without a box it settles near the height it likes";
  s.keep_out[1] = {{-3.f, -5.f}, {3.f, -2.5f}};
  const Plan kept = p.choose(s, t, {0.f, -3.2f}, std::nullopt, false);
  EXPECT_GE(kept.target.y, -2.5f) << kept.target.x << " " << kept.target.y;
  EXPECT_EQ(clear_of_keep_out(s, {1.f, -4.f}).y, -2.48f);
  EXPECT_EQ(clear_of_keep_out(s, {1.f, -2.f}).y, -2.f) << "above the box: untouched";
}

// The ship covers 40 % of the gap in a frame: a move across the path of a bullet can pass it
// between two foreseen moments. The way is checked in between too.
TEST(PlannerTest, AFastMoveThatCrossesABulletBetweenTwoMomentsIsAHit) {
  const PilotTuning t;
  const Sight s = [] {
    Sight s = scene_with({-1.12f, -3.26f});
    s.bullets.push_back(bullet({-1.60f, -3.21f}, {-0.44f, -2.56f}));
    return s;
  }();
  Planner p;
  p.choose(s, t, s.ship, std::nullopt, false);  // prepares the foreseen moments
  float hit = 0.f;
  p.score(s, t, {-2.17f, -2.60f}, s.ship, std::nullopt, false, 1e9f, hit);
  EXPECT_LT(hit, 0.1f) << "the move to the left runs into the bullet at once";
  p.score(s, t, {-0.4f, -3.26f}, s.ship, std::nullopt, false, 1e9f, hit);
  EXPECT_TRUE(std::isinf(hit)) << "the move away from it is clear";
}

TEST(PlannerTest, AWallOfBulletsGivesAHitSoonerThanTheShieldWaits) {
  PilotTuning t;
  Sight s = scene_with({0.f, -3.2f});
  for (int column = -14; column < 14; ++column) {  // 28 columns 0.2 apart, x from -2.8 to 2.6
    const float x = 0.2f * static_cast<float>(column);
    for (float y : {-2.9f, -3.2f, -3.5f}) s.bullets.push_back(bullet({x, y + 0.35f}, {0.f, -2.f}, 0.1f));
  }
  Planner p;
  const Plan plan = p.choose(s, t, s.ship, std::nullopt, false);
  EXPECT_LE(plan.first_hit, t.shield_when) << "nowhere to go: a hit is foreseen at once";
  EXPECT_GE(plan.crowd, 20);
  const Plan careless = p.choose(s, t, s.ship, std::nullopt, true);
  EXPECT_TRUE(std::isinf(careless.first_hit)) << "while the ship cannot be hit, bullets do not count";
}

// The line of fire: with nothing to dodge the pilot goes under the enemy it aims at, leading
// one that moves, and keeps aiming at it while it lives, even when another comes nearer.
TEST(PlannerTest, AimsUnderTheEnemyItChoseAndLeadsItsMovement) {
  const PilotTuning t;
  Sight s = scene_with({0.f, -3.2f});
  Body a;
  a.pos = {1.5f, 2.f};
  a.vel = {1.f, 0.f};
  a.radius = 0.3f;
  Body b = a;
  b.pos = {-2.f, 3.f};
  b.vel = {0.f, 0.f};
  s.enemies = {a, b};
  Planner p;
  const auto aim = p.aim(s, t, 5.f);
  ASSERT_TRUE(aim);
  EXPECT_NEAR(*aim, 1.5f + 1.f * (5.2f / t.shot_speed), 1e-4f) << "ahead of the enemy by the shots' flight";
  const Plan plan = p.choose(s, t, s.ship, aim, false);
  EXPECT_NEAR(plan.target.x, *aim, 0.25f);
  s.enemies[0].pos = {1.55f, 2.f};
  s.enemies[1].pos = {0.1f, 1.f};  // nearer the ship now
  const auto again = p.aim(s, t, 5.f);
  ASSERT_TRUE(again);
  EXPECT_GT(*again, 1.f) << "the first choice stays the target";
  s.enemies.erase(s.enemies.begin());
  EXPECT_NEAR(*p.aim(s, t, 5.f), 0.1f, 1e-4f) << "then the next one";
  s.enemies[0].pos.y = -4.f;
  EXPECT_FALSE(p.aim(s, t, 5.f)) << "nothing above the ship: nothing to aim at";
}

TEST(PlannerTest, TakesAPickupThatIsOnTheWay) {
  const PilotTuning t;
  Sight s = scene_with({0.f, -3.2f});
  Body star;
  star.pos = {1.2f, -3.2f};
  star.radius = 0.2f;
  star.kind = PickupKind::Star;
  s.pickups.push_back(star);
  Planner p;
  const Plan plan = p.choose(s, t, s.ship, 0.f, false);
  EXPECT_GT(plan.target.x, 0.8f) << "the star is worth the detour from the line of fire";
}

// Sight reads bullets, enemies and pickups by layer and tag from the world, and their motion
// from one look to the next; a pooled bullet sent again elsewhere starts afresh.
TEST(SightTest, SeesBodiesByLayerAndTellsTheirMotion) {
  World w;
  w.make_current();
  Entity& ship = w.create("Player");
  ship.tag = "Player";
  ship.layer = layers::Ship;
  ship.add<CircleCollider>().radius = 0.25f;
  ship.transform().set_position({0.f, -3.f, 0.f});
  Entity& shot = w.create("dan");
  shot.layer = layers::EnemyBullet;
  shot.add<CircleCollider>().radius = 0.1f;
  shot.transform().set_position({1.f, 2.f, 0.f});
  Entity& enemy = w.create("Enemy0");
  enemy.layer = layers::Enemy;
  enemy.tag = "enemyShip";
  enemy.add<CircleCollider>().radius = 0.3f;
  Entity& star = w.create("StarDiem");
  star.layer = layers::Pickup;
  star.tag = "StarDiem";
  star.add<CircleCollider>().radius = 0.2f;
  w.create("Scenery").transform().set_position({3.f, 3.f, 0.f});  // layer 0: not looked at
  w.frame(1.f / 60.f);

  Eyes eyes;
  Sight s;
  eyes.look(w, s);
  ASSERT_TRUE(s.ship_seen);
  EXPECT_EQ(s.ship, Vec2(0.f, -3.f));
  EXPECT_FLOAT_EQ(s.ship_radius, 0.25f);
  ASSERT_EQ(s.bullets.size(), 1u);
  EXPECT_NEAR(s.bullets[0].vel.y, -2.5f, 1e-5f) << "first seen: along its own down axis at the usual speed";
  ASSERT_EQ(s.enemies.size(), 1u);
  ASSERT_EQ(s.pickups.size(), 1u);
  EXPECT_EQ(s.pickups[0].kind, PickupKind::Star);

  shot.transform().set_position({1.05f, 1.9f, 0.f});
  w.frame(0.05f);
  eyes.look(w, s);
  EXPECT_NEAR(s.bullets[0].vel.x, 1.f, 1e-3f);
  EXPECT_NEAR(s.bullets[0].vel.y, -2.f, 1e-3f);
  shot.transform().set_position({-2.f, 4.f, 0.f});  // given back and sent again
  w.frame(0.05f);
  eyes.look(w, s);
  EXPECT_NEAR(s.bullets[0].vel.y, -2.5f, 1e-5f);
  shot.set_active(false);
  w.frame(0.05f);
  eyes.look(w, s);
  EXPECT_TRUE(s.bullets.empty()) << "what is not drawn is not seen";
}

TEST(PilotTuningTest, TheShippedFileReadsWithoutWarningsAndBadValuesKeepTheDefaults) {
  const PilotTuning defaults;
  std::vector<std::string> warnings;
  const std::string shipped = [] {
    std::FILE* f = std::fopen(STARDRIFT_SOURCE_ASSETS "/tuning/pilot.txt", "rb");
    std::string s;
    if (!f) return s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
  }();
  ASSERT_FALSE(shipped.empty());
  const PilotTuning t = read_pilot_tuning(parse_tuning(shipped), &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(t.attempts, 3);

  warnings.clear();
  const PilotTuning bad = read_pilot_tuning(
      parse_tuning("[steer]\nhorizon = soon\narea = 1 1 0 0\n[flow]\nattempts = 2.5\nshop_cap = 4\n"), &warnings);
  EXPECT_EQ(warnings.size(), 3u);
  EXPECT_EQ(bad.horizon, defaults.horizon);
  EXPECT_EQ(bad.area_min, defaults.area_min);
  EXPECT_EQ(bad.attempts, defaults.attempts);
  EXPECT_EQ(bad.shop_cap, 4) << "good values are read beside bad ones";
  EXPECT_TRUE(pilot_tuning_faults(parse_tuning(shipped)).empty()) << pilot_tuning_faults(parse_tuning(shipped)).front();
}

// Every number of pilot.txt has a range; the start names each one outside it with its line, and
// the reader keeps the default for it.
TEST(PilotTuningTest, ANumberOutsideItsRangeIsNamedWithItsLineAndRange) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[steer]\nhorizon = 0.6\nstep_frames = 3\narea = -2.6 -4.55 2.6 0.6\n[flow]\nattempts = 3\n", {}},
      {"[steer]\nhorizon = 1e30\n", {"pilot.txt line 2: horizon = 1e30 is outside 0.05 to 10"}},
      {"[steer]\nstep_frames = 0\n", {"pilot.txt line 2: step_frames = 0 is outside 1 to 30 (a whole number)"}},
      {"[steer]\narea = -1e9 -4 2 0\n", {"pilot.txt line 2: area = -1e9 -4 2 0 is outside -20 to 20"}},
      {"[steer]\npress_at = 360 nan\n", {"pilot.txt line 2: press_at = 360 nan is outside 0 to 1280"}},
      {"[weights]\nhit = -1\nshot_speed = 0\n",
       {"pilot.txt line 2: hit = -1 is outside 0 to 1e+06", "pilot.txt line 3: shot_speed = 0 is outside 0.1 to 1000"}},
      {"[items]\ncrowd = 2147483648\n",
       {"pilot.txt line 2: crowd = 2147483648 is outside 1 to 100000 (a whole number)"}},
      {"[flow]\nattempts = 1000000000\npopup_wait = inf\n",
       {"pilot.txt line 2: attempts = 1000000000 is outside 1 to 1000 (a whole number)",
        "pilot.txt line 3: popup_wait = inf is outside 0 to 60"}},
      {"[model casual]\nreaction = 0.4\nfinger_speed = 5\nitems = never\n", {}},
      {"[model casual]\nreaction = 2.5\n", {"pilot.txt line 2: reaction = 2.5 is outside 0 to 2"}},
      {"[model steady]\npickups = 0.5\nfinger_speed = -1\n",
       {"pilot.txt line 2: pickups = 0.5 is outside 0 to 1 (a whole number)",
        "pilot.txt line 3: finger_speed = -1 is outside 0 to 1000"}},
      {"[model expert]\nitems = sometimes\n",
       {"pilot.txt line 2: items = sometimes is not one of never crowded always"}},
  };
  const PilotTuning defaults;
  for (const auto& c : cases) {
    const TuningText text = parse_tuning(c.text);
    EXPECT_EQ(pilot_tuning_faults(text), c.faults) << c.text;
    std::vector<std::string> warnings;
    const PilotTuning t = read_pilot_tuning(text, &warnings);
    EXPECT_EQ(warnings.size(), c.faults.size()) << c.text;
    if (!c.faults.empty()) {
      EXPECT_EQ(t.horizon, defaults.horizon);
      EXPECT_EQ(t.step_frames, defaults.step_frames);
      EXPECT_EQ(t.attempts, defaults.attempts);
      EXPECT_EQ(t.crowd, defaults.crowd);
      EXPECT_EQ(t.area_min, defaults.area_min);
    }
  }
}

// A key or a section pilot.txt does not have stops the start like a number out of range, naming
// what the file does know: a misspelled key once left its number at the default unseen.
TEST(PilotTuningTest, AnUnknownKeyOrSectionIsNamedWithWhatIsKnown) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[flow]\nattempts = 3\nattempt = 4\n",
       {"pilot.txt line 3: unknown key 'attempt' in [flow]; the known keys: attempts give_up_after shop_cap "
        "shop_reserve "
        "popup_wait"}},
      {"[items]\nshield_when = 1\n[item]\ncrowd = 3\n",
       {"pilot.txt line 3: unknown section [item]; the known sections: [steer] [weights] [items] [flow] "
        "[model ...]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pilot_tuning_faults(parse_tuning(c.text)), c.faults) << c.text;
}

// The skill models: a key a model does not have, and a model `--pilot` cannot name, stop the
// start with their lines; a model's values are read over the expert's.
TEST(PilotTuningTest, TheSkillModelsAreReadAndChecked) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[model casual]\nreact = 0.4\n",
       {"pilot.txt line 2: unknown key 'react' in [model casual]; the known keys: reaction finger_speed horizon "
        "aim_noise dodge_noise noise_every pickups mistakes mistake_seconds attention items"}},
      {"[flow]\nattempts = 3\n[model pro]\nreaction = 0\n",
       {"pilot.txt line 3: unknown model [model pro]; the models: casual steady expert"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pilot_tuning_faults(parse_tuning(c.text)), c.faults) << c.text;

  std::vector<std::string> warnings;
  const PilotTuning t = read_pilot_tuning(
      parse_tuning("[steer]\nhorizon = 0.7\n[model casual]\nreaction = 0.4\npickups = 0\nitems = crowded\n"
                   "mistakes = 30\n[model steady]\nitems = often\nfinger_speed = 7\n"),
      &warnings);
  ASSERT_EQ(warnings.size(), 2u) << "mistakes outside its range, and the unknown item use";
  const SkillModel casual = skill_model(t, "casual"), steady = skill_model(t, "steady");
  EXPECT_FLOAT_EQ(casual.reaction, 0.4f);
  EXPECT_FALSE(casual.pickups);
  EXPECT_EQ(casual.items, ItemUse::Crowded);
  EXPECT_EQ(casual.mistakes, 0.f) << "a bad value keeps the default";
  EXPECT_FLOAT_EQ(casual.horizon, 0.7f) << "a model without its own horizon foresees as [steer] says";
  EXPECT_FLOAT_EQ(steady.finger_speed, 7.f);
  EXPECT_EQ(steady.items, ItemUse::Always);
  EXPECT_EQ(skill_model(t, "expert").reaction, 0.f) << "a model the file lacks plays as the expert";
}

}  // namespace
}  // namespace sd::pilot
