// Rockets: the launcher's salvos (timing, order, end points fixed when fired, a moving launcher,
// no template), the rocket's climb and its way back to the pool; DanControler's flight, its
// Instance and the "ScoreDan" bonus once per entity; and the real level scene, in which the ship
// adds salvos from the moment a boss-class enemy arrives.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "arsenal_fixture.hpp"
#include "common/temp_dir.hpp"
#include "content/level_scene.hpp"
#include "content/level_templates.hpp"
#include "enemies/enemy.hpp"
#include "platform/app/app.hpp"
#include "platform/physics/physics.hpp"
#include "platform/storage/resources.hpp"
#include "player/guns.hpp"

namespace sd::test {
namespace {

// Compares each axis on its own, so the tolerance is per component and not a distance, and a
// failure names the axis that is off.
void expect_near(Vec3 got, Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

class RocketTest : public ArsenalFixture {
protected:
  // The rockets taken so far stay at the end of their spread instead of climbing on.
  void hold_rockets_still() {
    // Works on the clones already in the log, so it must come after InstanceRocket() and before
    // the next frame. The spread still runs, because it does not depend on speed; only the climb
    // that follows is stopped, which gives the tests a resting place to measure.
    for (const auto& e : rockets()) e.clone->get<DanControler>()->speed = 0.f;
  }
  // Returns a copy, so a list held by a test does not grow with later salvos; a test that wants a
  // new count has to call this again.
  std::vector<TakeLog::Entry> rockets() const { return taken_of(9); }
  Vec3 launcher_at() const { return launcher->transform().position(); }
};

TEST_F(RocketTest, SixRocketsEveryPointEightSecondsTheFirstHalfASecondAfterSwitchingOn) {
  launcher->entity().set_active(true);
  const long long on = now();
  frame(29);
  EXPECT_TRUE(rockets().empty()) << "nothing before 0.5 s";
  frame(1 + 48 * 2);
  const auto r = rockets();
  ASSERT_EQ(r.size(), 18u) << "salvos at 0.5, 1.3 and 2.1 s";
  for (int salvo = 0; salvo < 3; ++salvo)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r[static_cast<std::size_t>(salvo * 6 + k)].frame, on + 30 + 48LL * salvo);
  EXPECT_EQ(w.service<RocketCount>().fired, 18);

  launcher->entity().set_active(false);
  frame(120);
  EXPECT_EQ(rockets().size(), 18u) << "switched off, the salvos stop";
  launcher->entity().set_active(true);
  frame(29);
  EXPECT_EQ(rockets().size(), 18u) << "switched on again, half a second first";
  frame(1);
  EXPECT_EQ(rockets().size(), 24u);
}

TEST_F(RocketTest, ASalvoLeavesTheLauncherAndSpreadsIntoTwoWingsBehindIt) {
  launcher->transform().set_rotation(euler_z(-20.f));
  launcher->InstanceRocket();
  hold_rockets_still();
  const auto r = rockets();
  ASSERT_EQ(r.size(), 6u);
  for (const auto& e : r) {
    expect_near(e.position, launcher_at(), 1e-5f, "taken at the launcher");
    EXPECT_NEAR(std::abs(glm::dot(e.rotation, launcher->transform().rotation())), 1.f, 1e-5f) << "with its rotation";
  }
  frame(15);
  EXPECT_GT(glm::distance(r[1].clone->transform().position(), launcher_at()), 0.3f) << "under way";
  frame(20);
  const Vec3 ends[6] = {{0.2f, -0.4f, 0.f},  {0.6f, -0.4f, 0.f},  {0.4f, -0.1f, 0.f},
                        {-0.2f, -0.4f, 0.f}, {-0.6f, -0.4f, 0.f}, {-0.4f, -0.1f, 0.f}};
  for (int k = 0; k < 6; ++k)
    expect_near(r[static_cast<std::size_t>(k)].clone->transform().position(), launcher_at() + ends[k], 1e-4f,
                "rocket " + std::to_string(k + 1) + " at its end point, in world units whatever the launcher's turn");
}

TEST_F(RocketTest, ASalvoFiredWhileTheLauncherMovesKeepsTheEndPointsOfTheMomentItWasFired) {
  const Vec3 fired_at = launcher_at();
  launcher->InstanceRocket();
  hold_rockets_still();
  for (int i = 0; i < 40; ++i) {  // the ship sweeps right while the rockets spread
    launcher->transform().set_position(launcher_at() + Vec3{0.05f, 0.01f, 0.f});
    frame();
  }
  const auto r = rockets();
  ASSERT_EQ(r.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k)
    expect_near(r[k].clone->transform().position(), fired_at + DanRocket::kOffsets[k], 1e-4f,
                "rocket " + std::to_string(k + 1));
}

// Covers the two things a launch depends on, one at a time: first the template is null, then the
// template is back but the gameplay controller is gone. Neither may take a clone or raise the
// count.
TEST_F(RocketTest, NoTemplateOrNoControllerEndsTheSalvoAtItsFirstRocket) {
  launcher->rocket = nullptr;
  launcher->InstanceRocket();
  EXPECT_TRUE(rockets().empty());
  launcher->rocket = rocketTpl;
  w.destroy(gc->entity());
  // The destruction is carried out during a frame, so one has to pass before the controller is
  // really gone.
  frame();
  launcher->InstanceRocket();
  EXPECT_TRUE(rockets().empty());
  EXPECT_EQ(w.service<RocketCount>().fired, 0) << "only rockets launched count";
}

TEST_F(RocketTest, AfterTheSpreadARocketClimbsAlongItsUpAxisAndGoesBackAboveTheView) {
  launcher->transform().set_rotation(euler_z(-20.f));  // climbs to the right
  launcher->InstanceRocket();
  Entity* first = rockets()[0].clone;
  frame(40);
  const Vec3 a = first->transform().position();
  frame(30);
  const Vec3 b = first->transform().position();
  const float rad = 20.f * 3.14159265f / 180.f;
  expect_near(b - a, Vec3{std::sin(rad), std::cos(rad), 0.f} * (6.f * 30.f / 60.f), 1e-3f,
              "straight along its own up axis");

  const std::size_t idle_before = pool->pooled_count(*rocketTpl);
  frame(150);  // from y = -3.4 up past the top edge (5 + margin) at 6 units per second
  EXPECT_FALSE(first->active());
  EXPECT_EQ(pool->pooled_count(*rocketTpl), idle_before + 6) << "all six went back to the pool";
  for (const auto& e : rockets()) EXPECT_FALSE(pool->is_handed_out(*e.clone));
}

TEST_F(RocketTest, ARocketGivenBackDuringItsSpreadIsNotPulledAlongWhenTakenAgain) {
  // Other tweens come and go meanwhile, so the second spread runs in slots the first one did not
  // use, and a tween left over from the first would be applied after it.
  Entity& other = w.create("Other");
  for (int i = 0; i < 6; ++i) w.tweens().move(other.transform(), {1.f, 1.f, 0.f}, 5.f);
  launcher->InstanceRocket();
  w.tweens().kill(other.transform());
  frame(5);
  for (const auto& e : rockets()) pool->GiveBack(*e.clone);  // as enemies do when rockets hit them
  launcher->transform().set_position({-1.5f, 2.f, 0.f});
  taken.clear();
  launcher->InstanceRocket();
  hold_rockets_still();
  const auto r = rockets();
  ASSERT_EQ(r.size(), 6u);
  const Vec3 from{-1.5f, 2.f, 0.f};
  for (int f = 0; f < 40; ++f) {
    frame();
    for (std::size_t k = 0; k < 6; ++k) {  // every frame on the way from the launcher to its new end point
      const Vec3 to = from + DanRocket::kOffsets[k];
      const Vec3 at = r[k].clone->transform().position();
      EXPECT_NEAR(glm::distance(from, at) + glm::distance(at, to), glm::distance(from, to), 1e-4f)
          << "the new spread only, rocket " + std::to_string(k + 1) << ", frame " << f;
    }
  }
  for (std::size_t k = 0; k < 6; ++k)
    expect_near(r[k].clone->transform().position(), from + DanRocket::kOffsets[k], 1e-4f,
                "rocket " + std::to_string(k + 1));
}

TEST_F(RocketTest, AProjectileSideOrBelowTheViewGoesBackToo) {
  Entity* r = pool->Take(rocketTpl, {0.f, 0.f, 0.f}, euler_z(180.f));  // turned to fly down
  ASSERT_NE(r, nullptr);
  frame(50);
  EXPECT_TRUE(r->active()) << "at the bottom edge, it is still in view";
  frame(30);
  EXPECT_FALSE(r->active()) << "more than a margin below the bottom edge";
  EXPECT_FALSE(pool->is_handed_out(*r));
}

// --- DanControler ----------------------------------------------------------------------------------

class DanControlerTest : public ArsenalFixture {
protected:
  // Sets up a projectile with two separate damage values, one that enemies read and one that the
  // boss reads. Both start at 20, so a bonus that reached only one of them would be noticed.
  void SetUp() override {
    ArsenalFixture::SetUp();
    // A pool that starts empty, so that a clone given back is the one taken next.
    boltTpl = &w.create_template("Bolt");
    boltTpl->tag = "BulletPlayer";
    boltTpl->add<BullPlay3Cs>().scoreDan = 20;
    DanControler& dan = boltTpl->add<DanControler>();
    // Without speed the shots stay in view, so none leaves on its own while a test counts uses.
    dan.speed = 0.f;
    dan.scoreDan = 20;
    pool->MakePool(boltTpl, 0);
  }
  // The value is stored, not pushed to existing projectiles; each picks it up when it starts or is
  // taken again.
  void bonus(int value) { w.service<Prefs>().set_int("ScoreDan", value); }
  Entity* take_projectile() { return pool->Take(boltTpl, {0.f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f}); }
  Entity* boltTpl = nullptr;
  static int boss_damage(Entity* e) { return e->get<DanControler>()->scoreDan; }
  // Reads through the base type Bullet_Player, although the template carries a BullPlay3Cs.
  static int enemy_damage(Entity* e) { return e->get<Bullet_Player>()->scoreDan; }
};

TEST_F(DanControlerTest, WithScoreDanAtZeroAProjectileKeepsItsAuthoredDamage) {
  Entity* r = take_projectile();
  frame();
  EXPECT_EQ(boss_damage(r), 20);
  EXPECT_EQ(enemy_damage(r), 20);
  EXPECT_EQ(r->get<DanControler>()->bonuspow, 0);
}

TEST_F(DanControlerTest, WithScoreDanAtThreeAProjectileGainsThreeOnceForAllItsUses) {
  bonus(3);
  Entity* r = take_projectile();
  EXPECT_EQ(boss_damage(r), 20) << "the bonus comes when it starts";
  frame();
  EXPECT_EQ(boss_damage(r), 23);
  EXPECT_EQ(enemy_damage(r), 23) << "and on enemies too";
  for (int use = 0; use < 3; ++use) {
    pool->GiveBack(*r);
    ASSERT_EQ(take_projectile(), r) << "the same pooled clone";
    frame();
  }
  EXPECT_EQ(boss_damage(r), 23) << "a pooled projectile gets it once";
  EXPECT_EQ(enemy_damage(r), 23);

  // A plain copy of a projectile that has its bonus is not given a second one.
  Entity& copy = w.clone(*r, nullptr);
  frame();
  EXPECT_EQ(boss_damage(&copy), 23);
  EXPECT_EQ(enemy_damage(&copy), 23);
}

TEST_F(DanControlerTest, AnUpgradeBoughtBetweenUsesReplacesTheBonusOfAPooledClone) {
  bonus(3);
  Entity* r = take_projectile();
  frame();
  pool->GiveBack(*r);
  bonus(4);  // the shop, between two levels: the pool keeps its clones for the whole run
  ASSERT_EQ(take_projectile(), r);
  // Checked without running a frame: for a clone that has started before, the change is made
  // during the take itself. It is computed from the authored 20, so the result is 24 and not 23 +
  // 4 = 27.
  EXPECT_EQ(boss_damage(r), 24);
  EXPECT_EQ(enemy_damage(r), 24);
  EXPECT_EQ(r->get<DanControler>()->bonuspow, 4);
  EXPECT_EQ(r->get<DanControler>()->base_scoreDan(), 20);
}

TEST_F(DanControlerTest, AHandEditedBonusCannotOverflowTheDamage) {
  // Adding the authored 20 to this would exceed the range of int; the damage must stop at the
  // largest value instead of wrapping to a negative one.
  bonus(INT32_MAX);
  Entity* r = take_projectile();
  frame();
  EXPECT_EQ(boss_damage(r), INT32_MAX);
  EXPECT_EQ(enemy_damage(r), INT32_MAX);
}

TEST_F(DanControlerTest, InstanceIsTheNewestProjectileThatStillExists) {
  EXPECT_FALSE(DanControler::Instance) << "pooled clones that were never taken are not created yet";
  Entity* a = take_projectile();
  // Comes from a different template, so Instance has to follow the order of creation across all
  // kinds of projectile.
  Entity* b = pool->Take(kinds[0], {0.f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  Entity* c = take_projectile();
  EXPECT_EQ(DanControler::Instance.get(), c->get<DanControler>());
  pool->GiveBack(*c);
  EXPECT_EQ(DanControler::Instance.get(), c->get<DanControler>()) << "given back, it still exists";

  // The boss destroys the shots that touch it; the newest one left takes over.
  w.destroy(*c);
  frame();
  EXPECT_EQ(DanControler::Instance.get(), b->get<DanControler>());
  // The oldest goes while b is the newest, so Instance must stay as it is; clearing it on any
  // destruction would fail here.
  w.destroy(*a);
  frame();
  EXPECT_EQ(DanControler::Instance.get(), b->get<DanControler>()) << "an older one going changes nothing";
  w.destroy(*b);
  frame();
  EXPECT_FALSE(DanControler::Instance) << "none left";
}

TEST_F(DanControlerTest, ItFliesAlongItsOwnUpAxisAndNoLongerFollowsWhatFiredIt) {
  Entity& gun = w.create("Gun");
  gun.transform().set_position({1.f, -2.f, 0.f});
  Entity& shot = w.clone(*rocketTpl, &gun.transform(), {0.f, 0.5f, 0.f}, euler_z(90.f));
  EXPECT_EQ(shot.transform().parent(), &gc->transform()) << "taken over by the gameplay controller";
  expect_near(shot.transform().position(), {1.f, -1.5f, 0.f}, 1e-5f, "in the same world placement");
  gun.transform().set_position({-2.f, -2.f, 0.f});
  frame(30);
  expect_near(shot.transform().position(), {1.f - 3.f, -1.5f, 0.f}, 1e-4f,
              "turned 90 degrees, it flies left at 6 per second");
}

// --- The real level scene -------------------------------------------------------------------------

class LevelRocketTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    // An asset folder of its own: the shipped tuning and one level script.
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(STARDRIFT_SOURCE_ASSETS) / "tuning"))
      std::filesystem::copy_file(f.path(), dir.file(f.path().filename().string()));
    std::ofstream(dir.file("level1.txt")) << "13-\n0,0,0";  // a boss-class enemy first
    w.service<Prefs>().open_in_memory();
    w.service<Resources>().choose(dir.path());
    content::register_level_support(w);
    Physics::of(w).set_layers_collide(layers::Ship, layers::EnemyBullet, false);  // it outlives the run
  }
  void play() {
    w.service<Prefs>().set_int("levelgame", 1);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  Entity& bullet() { return *PlayerCs::Ins->bullet; }
  std::vector<Entity*> rockets_in_flight() {
    std::vector<Entity*> out;
    for (Transform* t : GamePlayController::Instance->Trans->children())
      if (t->entity().active() && t->entity().get<ReturnOutsideView>()) out.push_back(&t->entity());
    return out;
  }
  EnemyCs* boss() {
    for (Transform* t : GamePlayController::Instance->Trans->children())
      if (auto* e = t->entity().get<EnemyCs>(); e && t->entity().active()) return e;
    return nullptr;
  }
  long long reported_rockets() {
    const std::string json = w.service<RunReport>().build(w).str();
    const std::size_t at = json.find("\"rockets_fired\": ");
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + 17);
  }

  TempDir dir;  // before the world: the world goes first, then its folder
  World w;
};

TEST_F(LevelRocketTest, TheShipAddsRocketSalvosFromTheMomentABossClassEnemyArrives) {
  play();
  ASSERT_NE(PlayerCs::Ins.get(), nullptr);
  ASSERT_NE(boss(), nullptr);
  EXPECT_TRUE(boss()->boss_class());
  EXPECT_EQ(reported_rockets(), 0);
  int frames = 0;
  while (!bullet().active() && frames < 200) {
    ASSERT_TRUE(rockets_in_flight().empty()) << "no rockets while it approaches";
    frame();
    ++frames;
  }
  ASSERT_TRUE(bullet().active()) << "its loop switches the ship's bullet entity on";
  EXPECT_GE(frames, 110) << "after its 2 s approach";
  frame(29);
  EXPECT_TRUE(rockets_in_flight().empty());
  frame(1);
  const auto salvo = rockets_in_flight();
  ASSERT_EQ(salvo.size(), 6u) << "half a second later, the first salvo";
  for (Entity* r : salvo) {
    EXPECT_EQ(r->tag, "BulletPlayer");
    EXPECT_TRUE(ObjectPool::Get().is_handed_out(*r)) << "pooled";
    ASSERT_NE(r->get<Bullet_Player>(), nullptr) << "it hurts enemies";
  }
  EXPECT_EQ(reported_rockets(), 6);

  // Salvos go on; rockets leave the view and come back to the pool, so the pool stops growing.
  frame(60 * 6);
  const Entity& tpl = *content::level_templates(w).Rocket;
  EXPECT_GE(reported_rockets(), 6 * 8);
  EXPECT_LE(rockets_in_flight().size(), 24u);
  EXPECT_GT(ObjectPool::Get().pooled_count(tpl), 0u);
}

TEST_F(LevelRocketTest, TheGunsShotsCarryTheBonusAndTheBossDamageFromTheFirstShot) {
  w.service<Prefs>().set_int("ScoreDan", 3);
  play();
  frame(3);
  ASSERT_TRUE(DanControler::Instance) << "the boss has a damage to take before any rocket is fired";
  int shots = 0;
  for (Transform* t : GamePlayController::Instance->Trans->children()) {
    const Entity& e = t->entity();
    const auto* straight = e.get<BullPlay1Cs>();
    if (!e.active() || !straight) continue;
    ++shots;
    const DanControler* dan = e.get<DanControler>();
    ASSERT_NE(dan, nullptr) << "every shot of the guns is a projectile the boss counts";
    EXPECT_EQ(straight->scoreDan, dan->base_scoreDan() + 3) << "on enemies";
    EXPECT_EQ(dan->scoreDan, dan->base_scoreDan() + 3) << "on the boss";
    EXPECT_GT(dan->base_scoreDan(), 0);
  }
  EXPECT_GE(shots, 3) << "gun 0 has fired";
}

TEST_F(LevelRocketTest, RocketsHurtTheBossClassEnemyByTheirDamageAndTheBonus) {
  w.service<Prefs>().set_int("ScoreDan", 3);
  play();
  GunController::Ins->ChangeGun(3);  // no gun: only the rockets fire
  while (!bullet().active()) frame();
  bullet().find_child("Spread")->set_active(false);
  EnemyCs* target = boss();
  ASSERT_NE(target, nullptr);
  const float full = target->healthEnemy;
  frame(60 * 5);
  const int per_hit = content::level_templates(w).Rocket->get<Bullet_Player>()->scoreDan + 3;
  const float lost = full - target->healthEnemy;
  EXPECT_GT(lost, 0.f) << "rockets reached it";
  EXPECT_FLOAT_EQ(std::fmod(lost, static_cast<float>(per_hit)), 0.f)
      << "every hit takes the rocket's damage + 3: " << lost;
}

}  // namespace
}  // namespace sd::test
