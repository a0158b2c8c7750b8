// The guns: one active at a time, firing on their own; weapon levels per gun; the spread's
// volley; the single-shot gun's pause after a level step; the laser gun's choice of beam.
#include <cmath>

#include "ship_fixture.hpp"

namespace sd::test {
namespace {

using GunTest = ShipFixture;

// The calls return true at either end of the ladder as well, so the result does not tell whether
// the level changed.
TEST_F(GunTest, TheLevelLadderStopsAtTwoAndAtZero) {
  build();
  const int expected_up[] = {1, 2, 2, 2};
  for (int want : expected_up) {
    ASSERT_TRUE(guns->ChangeLeverGun());
    EXPECT_EQ(gun1->LvBull, want);
  }
  const int expected_down[] = {1, 0, 0};
  for (int want : expected_down) {
    ASSERT_TRUE(guns->ChangeLeverGunDown());
    EXPECT_EQ(gun1->LvBull, want);
  }
}

TEST_F(GunTest, EachGunKeepsItsLevelWhileAnotherIsActive) {
  build();
  guns->ChangeLeverGun();
  guns->ChangeLeverGun();
  ASSERT_TRUE(player->ChangeGun1());
  EXPECT_EQ(gun2->LvBull, 0);
  guns->ChangeLeverGun();
  EXPECT_EQ(gun2->LvBull, 1);
  EXPECT_EQ(gun1->LvBull, 2) << "the inactive gun is left alone";
  ASSERT_TRUE(player->ChangeGun0());
  EXPECT_EQ(gun1->LvBull, 2);
  EXPECT_EQ(gun2->LvBull, 1);
}

TEST_F(GunTest, TheSpreadFiresThreeShotsAtOnceThenEveryPeriod) {
  build();
  // Selected at start: the first volley is due in that same frame.
  ASSERT_EQ(shots.size(), 3u);
  const Vec3 gun = gunEntity[0]->transform().position();
  struct Want {
    float dx, angle;
  };
  // A negative angle turns clockwise, so the shot that starts on the right leans to the right and
  // the fan opens outwards.
  const Want want[] = {{0.2f, -10.f}, {0.f, 0.f}, {-0.2f, 10.f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].shot->name, "Spread0") << "the spread's template of level 0";
    EXPECT_NEAR(shots[i].position.x, gun.x + want[i].dx, 1e-5f);
    EXPECT_NEAR(shots[i].position.y, gun.y, 1e-5f);
    EXPECT_NEAR(shots[i].angle, want[i].angle, 1e-3f);
  }
  shots.clear();
  frame(14);  // 0.25 s falls in the 15th frame after the first volley
  EXPECT_EQ(shots.size(), 0u);
  frame(1);
  EXPECT_EQ(shots.size(), 3u);
}

TEST_F(GunTest, TheSideShotsKeepTheirAnglesWhateverTheGunsRotation) {
  build();
  gunEntity[0]->transform().set_rotation(euler_z(30.f));
  shots.clear();
  // Called directly and with no frame in between, so the log holds this one volley and none from
  // the timer.
  gun1->SpawnBullet();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NEAR(shots[0].angle, -10.f, 1e-3f);
  EXPECT_NEAR(shots[1].angle, 30.f, 1e-3f) << "the middle shot takes the gun's rotation";
  EXPECT_NEAR(shots[2].angle, 10.f, 1e-3f);
}

TEST_F(GunTest, AfterALevelStepTheSpreadFiresAtOnceAndTheSingleShotGunPauses) {
  build();
  // Five frames into a period of 15, the timer has no volley due in the next frame. One that comes
  // there is the work of the level step.
  frame(5);
  shots.clear();
  const long long at = now();
  guns->ChangeLeverGun();
  frame(1);
  ASSERT_EQ(shots.size(), 3u) << "a fresh volley in the frame of the step";
  EXPECT_EQ(shots[0].level, 1);
  EXPECT_EQ(shots[0].frame, at + 1);

  player->ChangeGun1();
  // This gun's period is 24 frames. Had its timer run on through the step, a shot would fall about
  // 20 frames later, inside the 29 that must stay quiet.
  frame(5);
  shots.clear();
  const long long step = now();
  guns->ChangeLeverGun();
  frame(29);  // 0.5 s is 30 frames
  EXPECT_EQ(shots.size(), 0u);
  frame(1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].frame, step + 30);
  EXPECT_EQ(shots[0].level, 1);
}

TEST_F(GunTest, ALevelStepAtTheLimitStillRefreshes) {
  build();
  // Sets the level directly, so the call below has nothing left to raise. If it returned early for
  // that reason, the next volley would wait for the timer.
  gun1->LvBull = 2;
  frame(5);
  shots.clear();
  guns->ChangeLeverGun();
  frame(1);
  EXPECT_EQ(gun1->LvBull, 2);
  EXPECT_EQ(shots.size(), 3u) << "a level-2 spread told to level up fires at once";
}

TEST_F(GunTest, TheSingleShotGunFiresOneShotAtTheGun) {
  build();
  player->ChangeGun1();
  shots.clear();
  frame(1);
  ASSERT_EQ(shots.size(), 1u) << "first at once on activation";
  EXPECT_NEAR(shots[0].position.x, gunEntity[1]->transform().position().x, 1e-5f);
  EXPECT_NEAR(shots[0].position.y, gunEntity[1]->transform().position().y, 1e-5f);
  frame(24);  // 0.4 s
  EXPECT_EQ(shots.size(), 2u);
}

TEST_F(GunTest, SwitchingGunsStopsTheOldOnesFire) {
  build();
  player->ChangeGun2();
  EXPECT_EQ(player->IdGun, 2);
  shots.clear();
  frame(120);
  EXPECT_EQ(shots.size(), 0u) << "the laser gun fires no shots, and the others are off";
  EXPECT_FALSE(gun1->calls_pending());
}

TEST_F(GunTest, TheLaserGunsLevelPicksItsBeam) {
  build();
  player->ChangeGun2();
  struct Step {
    bool up;
    int level;
  };
  const Step steps[] = {{true, 1}, {true, 2}, {true, 2}, {false, 1}, {false, 0}, {false, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.level);
    s.up ? guns->ChangeLeverGun() : guns->ChangeLeverGunDown();
    EXPECT_EQ(gun3->LvBull, s.level);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(laserEntity[l]->active(), l == s.level) << "laser " << l;
  }
}

TEST_F(GunTest, TheLaserGunBringsBackTheBeamLastLeftOn) {
  build();
  player->ChangeGun2();
  guns->ChangeLeverGun();
  player->ChangeGun0();
  EXPECT_FALSE(laserEntity[1]->active_in_tree());
  player->ChangeGun2();
  EXPECT_TRUE(laserEntity[1]->active_in_tree());
  EXPECT_FALSE(laserEntity[0]->active());
}

TEST_F(GunTest, GunThreeLeavesTheShipWithoutAnActiveGun) {
  build();
  ASSERT_TRUE(guns->ChangeGun(3));
  for (Entity* g : gunEntity) EXPECT_FALSE(g->active());
  shots.clear();
  frame(60);
  EXPECT_EQ(shots.size(), 0u);
  ASSERT_TRUE(guns->ChangeLeverGun());
  EXPECT_EQ(gun1->LvBull, 0);
  EXPECT_EQ(gun2->LvBull, 0);
  EXPECT_EQ(gun3->LvBull, 0);
  player->ChangeGun0();
  frame(1);
  EXPECT_EQ(shots.size(), 3u) << "firing again once a gun is selected";
}

TEST_F(GunTest, AMissingSlotEndsTheSwitchAfterTheGunsBeforeIt) {
  with_slots = 2;
  build();
  EXPECT_EQ(player->IdGun, 0);
  EXPECT_FALSE(player->ChangeGun2());
  EXPECT_EQ(player->IdGun, 0) << "not recorded";
  EXPECT_FALSE(gunEntity[0]->active()) << "slots 0 and 1 were handled";
  EXPECT_FALSE(gunEntity[1]->active());
  EXPECT_FALSE(guns->ChangeLeverGun());
}

TEST_F(GunTest, NoTemplateForTheLevelFiresNothing) {
  build();
  // Leaves a template for level 0 alone. At level 1 the gun stays silent through two periods, and
  // back at level 0 it fires at once.
  gun1->Bullet.resize(1);
  shots.clear();
  guns->ChangeLeverGun();
  frame(30);
  EXPECT_EQ(shots.size(), 0u);
  guns->ChangeLeverGunDown();
  frame(1);
  EXPECT_EQ(shots.size(), 3u);
}

TEST_F(GunTest, NoVolleysWhileTheGameIsPaused) {
  build();
  w.time().time_scale = 0.f;
  shots.clear();
  frame(120);
  EXPECT_EQ(shots.size(), 0u);
  w.time().time_scale = 1.f;
  // The pause was as long as eight periods, yet one volley comes: the timer runs on game time and
  // saves up nothing.
  frame(15);
  EXPECT_EQ(shots.size(), 3u);
}

}  // namespace
}  // namespace sd::test
