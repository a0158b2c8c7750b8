// The gameplay controller's creation, the wave spawner and enemy flight, played headless.
#include <cmath>

#include "level_fixture.hpp"
#include "platform/render/render.hpp"

namespace sd::test {
namespace {

using LevelTest = LevelFixture;

// Level -4 is raised to 1 before the script is chosen. The two scripts differ in length and
// values, so listInt shows which one was read.
TEST_F(LevelTest, LevelNumberOneOrLessLoadsLevelOne) {
  script(1, "2,2,2");
  script(7, "3,3,3,3");
  pref("levelgame", -4);
  w.time().target_frame_rate = 0;  // unpaced until the level asks for its rate
  build();
  EXPECT_EQ(gc().levelgame, 1);
  EXPECT_EQ(gc().listInt, (std::vector<std::vector<int>>{{2, 2, 2}}));
  EXPECT_EQ(w.time().target_frame_rate, 60) << "the level asks for 60 frames per second";
  // The counts mirror author(): six groups, eight paths in group 4, two free-flight paths and one
  // boss loop.
  ASSERT_EQ(gc().VGroup.size(), 6u);
  EXPECT_EQ(gc().VGroup[4].size(), 8u);
  EXPECT_EQ(gc().LstPathsAuto.size(), 2u);
  EXPECT_EQ(gc().LstPathsBoss.size(), 1u);
}

// With "EL" set to 1 the controller reads script 1 although the stored level is 9. Both scripts
// exist, so a wrong choice would show up as four fives instead of a missing file.
TEST_F(LevelTest, EndlessModeLoadsTheEndlessScriptWhateverTheLevel) {
  script(1, "4,4,4");
  script(9, "5,5,5,5");
  pref("levelgame", 9);
  pref("EL", 1);
  build();
  EXPECT_EQ(gc().levelgame, 9) << "still read for the other components";
  EXPECT_EQ(gc().listInt, (std::vector<std::vector<int>>{{4, 4, 4}}));
}

// Creation runs in steps: paths, then the script, then the frame rate. Without "PathsEnemy" it
// ends at the first one, although a valid script is there to read. Path2 answers null when there
// are no groups.
TEST_F(LevelTest, MissingPathParentEndsCreation) {
  script(1, "0,0,0");
  w.time().target_frame_rate = 0;
  build(false);
  EXPECT_TRUE(gc().VGroup.empty());
  EXPECT_TRUE(gc().listInt.empty()) << "the later steps did not run";
  EXPECT_EQ(w.time().target_frame_rate, 0) << "nor the frame rate step";
  EXPECT_EQ(gc().Path2(0, 0), nullptr);
}

// No script is written here, so the paths are found but reading level 1 fails, and the frame rate
// keeps the zero set above.
TEST_F(LevelTest, AMissingScriptEndsCreationBeforeTheFrameRate) {
  w.time().target_frame_rate = 0;
  build();
  EXPECT_TRUE(gc().listInt.empty());
  EXPECT_EQ(w.time().target_frame_rate, 0);
}

// The cap works only from above: 120 becomes 100 after one frame, while 99.5 passes through
// unchanged.
TEST_F(LevelTest, HealthIsCappedAtOneHundredEveryFrame) {
  script(1, "0,0,0");
  build();
  gc().cur_Health = 120.f;
  frame();
  EXPECT_EQ(gc().cur_Health, 100.f);
  gc().cur_Health = 99.5f;
  frame();
  EXPECT_EQ(gc().cur_Health, 99.5f);
}

// Two counters are followed here. tong covers the whole script, 3 + 4 = 7 at the start, and dem
// the enemies of the current wave still alive. The group is drawn from a pair that fits the wave's
// length, so the test accepts either member of the pair.
TEST_F(LevelTest, WavesGoOneAtATimeWithGroupsByLength) {
  script(1, "0,0,0-5,5,5,5");
  build();
  EXPECT_EQ(spawner().tong, 7);
  auto first = live_enemies();
  ASSERT_EQ(first.size(), 3u) << "the first wave enters in the first frame";
  EXPECT_TRUE(spawner().grouppath == 0 || spawner().grouppath == 1);
  for (EnemyCs* e : first) EXPECT_EQ(e->index, 0);
  EXPECT_EQ(spawner().dem, 3);
  first[0]->EnemyDie();
  first[1]->EnemyDie();
  frame(5);
  EXPECT_EQ(live_enemies().size(), 1u) << "the next wave waits for the whole wave";
  first[2]->EnemyDie();
  frame();
  auto second = live_enemies();
  ASSERT_EQ(second.size(), 4u);
  EXPECT_TRUE(spawner().grouppath == 2 || spawner().grouppath == 3);
  for (EnemyCs* e : second) EXPECT_EQ(e->index, 5);
  for (EnemyCs* e : second) e->EnemyDie();
  frame(2);
  EXPECT_EQ(spawner().tong, 0);
  EXPECT_TRUE(spawner().stopped()) << "normal mode: the spawner stops when the script is done";
}

// Lengths one, two and five have no groups of their own size, so they all share the eight-path
// groups.
TEST_F(LevelTest, OtherWaveLengthsUseGroupsFourAndFive) {
  script(1, "1-2,2-6,6,6,6,6");
  build();
  for (int wave = 0; wave < 3; ++wave) {
    EXPECT_TRUE(spawner().grouppath == 4 || spawner().grouppath == 5) << "wave " << wave;
    kill_all();
    frame();
  }
}

// Each of the forty scripts holds a single enemy, so one kill finishes a script and forces a new
// draw. Counting draws from zero, numbers 3, 7 and 11 must be multiples of 5 and the others must
// not. The script itself is random, so only this pattern and the range 1 to 40 are checked.
TEST_F(LevelTest, EndlessDrawsThreeOrdinaryScriptsThenABossScript) {
  for (int n = 1; n <= 40; ++n) script(n, "0");
  pref("EL", 1);
  build();
  std::vector<int> drawn;
  for (int round = 0; round < 12; ++round) {
    kill_all();
    // The frames let the spawner notice that the script is used up and draw the next one, which
    // levelel then names.
    frame(2);
    drawn.push_back(gc().levelel);
  }
  ASSERT_EQ(drawn.size(), 12u);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const bool boss = drawn[i] % 5 == 0;
    EXPECT_EQ(boss, i % 4 == 3) << "draw " << i << " was " << drawn[i];
    EXPECT_GE(drawn[i], 1);
    EXPECT_LE(drawn[i], 40);
  }
  EXPECT_FALSE(spawner().stopped());
}

// There are 22 templates, so 40 has none. Slot 0 has already been sent when slot 1 stops the
// sequence; slot 2 and the whole second wave are never sent.
TEST_F(LevelTest, ValueOutsideTheTemplatesEndsTheWaveSequence) {
  script(1, "0,40,0-1,1,1");
  build();
  EXPECT_EQ(live_enemies().size(), 1u) << "the slot before the bad one was sent";
  EXPECT_TRUE(spawner().stopped());
}

// The waves have 3, 4, 8 and 5 enemies, which covers each pair of groups and also a group that is
// only partly filled.
TEST_F(LevelTest, SlotJOfAWaveFliesPathJOfTheWavesGroup) {
  script(1, "0,1,2-0,1,2,3-0,1,2,3,4,5,6,7-0,1,2,3,4");
  build();
  for (int wave = 0; wave < 4; ++wave) {
    SCOPED_TRACE(wave);
    frame(60 * 4 + 5);  // every entry is over
    const auto es = live_enemies();
    ASSERT_EQ(es.size(), gc().listInt[static_cast<std::size_t>(wave)].size());
    for (EnemyCs* e : es) {
      // The script gives slot j the type index j, so each enemy tells its slot.
      const auto* path = gc().Path2(spawner().grouppath, e->index);
      ASSERT_NE(path, nullptr);
      // The resting point is where the entry flight ended (a free flight may have begun since).
      EXPECT_NEAR(glm::length(e->oldPos - path->back()), 0.f, 1e-3f) << "slot " << e->index;
    }
    kill_all();
    frame();
  }
}

TEST_F(LevelTest, AnEnemyBeyondItsGroupsPathsWaitsAtTheSpawnerFiringAndEndsTheWaves) {
  script(1, "0,0,0,0,0,0,0,0,1-0,0,0");  // nine enemies; groups 4 and 5 have eight paths
  pref("levelgame", 1);
  build();
  const auto es = live_enemies();
  ASSERT_EQ(es.size(), 9u) << "the ninth enemy is sent too";
  EnemyCs* extra = nullptr;
  for (EnemyCs* e : es)
    if (e->index == 1) extra = e;
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->healthEnemy, 70.f);
  EXPECT_TRUE(spawner().stopped()) << "the slot without a path ends the wave sequence";
  frame(60 * 5);
  EXPECT_NEAR(glm::length(extra->transform().position() - Vec3{0.f, 6.f, 0.f}), 0.f, 1e-5f)
      << "placed at the spawner, not left at the origin";
  EXPECT_TRUE(extra->calls_pending("SpawnBullet")) << "and fires on its schedule";
  for (EnemyCs* e : es) {
    if (e == extra) continue;
    EXPECT_LT(e->transform().position().y, 3.5f) << "the others flew their paths";
  }
  kill_all();
  frame(2);
  EXPECT_TRUE(live_enemies().empty()) << "no later wave is sent";
}

// Type 1 is not in the script, so its first clone is made by the Take below, after the template
// got its renderer. The template's tint must not reach the clone, and neither may a colour left
// from its earlier use.
TEST_F(LevelTest, EveryTakeShowsTheEnemyInItsPlainColours) {
  script(1, "0,0,0");
  build();
  Entity& tpl = *gc().ListEnemyPrefab[1];
  tpl.add<SpriteRenderer>().color = Color{0.5f, 0.5f, 1.f, 0.5f};
  ObjectPool& pool = ObjectPool::Get();
  Entity* e = pool.Take(&tpl, Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  ASSERT_NE(e, nullptr);
  SpriteRenderer* r = e->get<SpriteRenderer>();
  EXPECT_EQ(e->get<EnemyCs>()->_render.get(), r) << "its own renderer, taken on creation";
  EXPECT_EQ(r->color, Color::white());
  r->color = Color{1.f, 0.2f, 0.2f, 0.3f};  // as a hit flash or a fade leaves it
  pool.GiveBack(*e);
  Entity* again = pool.Take(&tpl, Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  ASSERT_EQ(again, e) << "the same clone, taken again";
  EXPECT_EQ(r->color, Color::white());
}

TEST_F(LevelTest, SwayThenLeaveDownwardsAndDie) {
  script(1, "0,0,0");
  build();
  frame(60 * 4 + 5);
  EnemyCs* e = live_enemies()[0];
  e->cancel_calls("FlyRandom");
  e->rand1 = 0.7f;
  e->rand2 = -0.3f;
  const Vec3 rest = e->transform().position();
  const int dem = spawner().dem;
  e->MoveVerticle();
  frame(180);  // 3 s: the far end of the sway
  const float offset = e->transform().position().x - rest.x;
  EXPECT_TRUE(std::abs(offset - 0.7f) < 0.02f || std::abs(offset + 0.3f) < 0.02f) << offset;
  EXPECT_NEAR(e->transform().position().y, rest.y, 1e-5f);
  frame(180);  // back again
  EXPECT_NEAR(e->transform().position().x, rest.x, 0.02f);
  EXPECT_TRUE(e->calls_pending("MoveHorizontal"));
  frame(60 * 9 + 30);  // 15.5 s: leaving since 15 s, from the far end of the sway
  EXPECT_NEAR(e->transform().position().x, rest.x + offset, 0.03f) << "the sway stopped where it stood";
  EXPECT_LT(e->transform().position().y, rest.y - 1.f);
  frame(60 * 4);  // 19.5 s
  EXPECT_TRUE(e->entity().active()) << "still on its way down";
  EXPECT_LT(e->transform().position().y, rest.y - 7.9f);
  EXPECT_EQ(spawner().dem, dem);
  frame(40);  // past 20 s: the 5 s descent is over
  EXPECT_NEAR(e->transform().position().y, rest.y - 8.f, 1e-3f);
  EXPECT_FALSE(e->entity().active()) << "it dies at the end of the descent";
  EXPECT_EQ(spawner().dem, dem - 1);
}

// The two health columns are for type 0 and type 13; the other two values depend on the level
// alone.
struct LevelRow {
  int level;
  float ordinary_health, boss_health, fire_period, flight;
};

TEST(EnemyTuningTest, HealthFirePeriodAndFlightByLevel) {
  const LevelRow rows[] = {
      {1, 70, 6500, 5.0f, 5.0f},    {5, 150, 8500, 5.0f, 5.0f},   {6, 170, 9000, 4.0f, 4.5f},
      {10, 250, 11000, 4.0f, 4.5f}, {11, 270, 11500, 3.5f, 4.0f}, {21, 470, 16500, 3.0f, 3.7f},
      {26, 570, 19000, 2.8f, 3.2f}, {45, 950, 28500, 2.5f, 3.2f}, {60, 1250, 36000, 2.5f, 3.2f},
  };
  for (const LevelRow& r : rows) {
    EXPECT_EQ(EnemyCs::full_health(0, r.level), r.ordinary_health) << r.level;
    EXPECT_EQ(EnemyCs::full_health(13, r.level), r.boss_health) << r.level;
    EXPECT_EQ(EnemyCs::fire_period(r.level), r.fire_period) << r.level;
    EXPECT_EQ(EnemyCs::free_flight_duration(r.level), r.flight) << r.level;
  }
  EXPECT_TRUE(EnemyCs::is_boss_class(13) && EnemyCs::is_boss_class(20));
  EXPECT_FALSE(EnemyCs::is_boss_class(12) || EnemyCs::is_boss_class(21));
  // A hand-edited "levelgame" near the integer limit: large, finite health, no overflow.
  EXPECT_FLOAT_EQ(EnemyCs::full_health(13, 2147483647), 2147483647.f * 500.f + 6000.f);
  EXPECT_FLOAT_EQ(EnemyCs::full_health(0, 2147483647), 2147483647.f * 20.f + 50.f);
}

TEST_F(LevelTest, OrdinaryEnemyFliesInRestsAndFiresOnItsSchedule) {
  script(1, "0,0,0");
  pref("levelgame", 1);
  build();
  auto es = live_enemies();
  ASSERT_EQ(es.size(), 3u);
  EnemyCs* e = es[0];
  EXPECT_EQ(e->healthEnemy, 70.f);
  EXPECT_EQ(e->max_healthEnemy, 70.f);
  EXPECT_NEAR(e->transform().position().y, 6.f, 0.5f) << "starts at the spawner";
  EXPECT_TRUE(e->calls_pending("SpawnBullet"));
  frame(60 * 4 + 5);  // longest entry is 4 s
  for (EnemyCs* x : es) EXPECT_TRUE(x->calls_pending("FlyRandom")) << "free flights begin once at rest";
  EXPECT_NEAR(e->oldPos.y, 3.f, 1e-3f) << "rests at the end of its path";
  EXPECT_TRUE(e->calls_pending("FlyRandom"));
}

TEST_F(LevelTest, OnlyOneFreeFlightAtATimeAndALosingTickClearsReadiness) {
  script(1, "0,0,0");
  build();
  frame(60 * 4 + 5);
  auto es = live_enemies();
  for (EnemyCs* e : es) {
    e->cancel_calls("FlyRandom");
    e->flydone = true;
  }
  gc().FlyAuto = true;
  es[0]->FlyRandom();
  EXPECT_FALSE(gc().FlyAuto) << "the first ready enemy takes the slot";
  es[1]->FlyRandom();
  EXPECT_FALSE(es[1]->flydone) << "a tick that finds the slot taken loses readiness";
  EXPECT_FALSE(gc().FlyAuto);
  frame(60 * 5 + 60 * 2 + 10);  // the flight, then the 2 s return
  EXPECT_TRUE(gc().FlyAuto) << "released when the flier is back";
  EXPECT_NEAR(glm::length(es[0]->transform().position() - es[0]->oldPos), 0.f, 1e-3f);
  frame(60 * 3 + 5);
  EXPECT_TRUE(es[0]->flydone) << "ready again 3 s after the return";
  EXPECT_FALSE(es[1]->flydone);
}

// The flag is cleared by hand, so the dying enemy has not started a flight itself. Its death still
// sets the flag, which keeps the slot from staying taken by an enemy that is gone.
TEST_F(LevelTest, DeathReleasesTheFreeFlightSlot) {
  script(1, "0,0,0");
  build();
  gc().FlyAuto = false;
  auto es = live_enemies();
  es[2]->EnemyDie();
  EXPECT_TRUE(gc().FlyAuto);
}

TEST_F(LevelTest, BossClassEntersThenLoopsWithTheBarAndFires) {
  script(1, "14");
  pref("levelgame", 1);
  build();
  auto es = live_enemies();
  ASSERT_EQ(es.size(), 1u);
  EnemyCs* boss = es[0];
  EXPECT_EQ(boss->index, 14);
  EXPECT_EQ(boss->healthEnemy, 6500.f);
  EXPECT_FALSE(bar->active());
  frame(60 * 2 + 2);
  EXPECT_TRUE(bar->active()) << "the bar shows when the loop begins";
  EXPECT_TRUE(shipBullet->active());
  EXPECT_TRUE(boss->calls_pending("SpawnBulletEnemy"));
  EXPECT_FALSE(boss->calls_pending("SpawnBullet"));
  EXPECT_FALSE(boss->calls_pending("FlyRandom"));
  frame(60 * 3);
  int bullets = 0;
  for (Transform* t : gc().Trans->children())
    if (t->entity().tag == "DanEnemy" && t->entity().active_in_tree()) ++bullets;
  EXPECT_GT(bullets, 0) << "volleys have been fired";
  // Dying hides the bar and stops the volleys.
  boss->EnemyDie();
  EXPECT_FALSE(bar->active());
  EXPECT_FALSE(boss->calls_pending());
}

// Clones leave the parent when they are given back, so five children become five pooled clones.
// The second call must not pool the same clones twice.
TEST_F(LevelTest, DeleteAllChildGivesEveryCloneBack) {
  script(1, "0,0,0,0,0");
  build();
  EXPECT_EQ(gc().Trans->child_count(), 5u);
  gc().DeleteAllChild();
  EXPECT_EQ(gc().Trans->child_count(), 0u);
  EXPECT_EQ(ObjectPool::Instance->pooled_count(*gc().ListEnemyPrefab[0]), 5u);
  gc().DeleteAllChild();  // nothing left: nothing happens
  EXPECT_EQ(ObjectPool::Instance->pooled_count(*gc().ListEnemyPrefab[0]), 5u);
}

}  // namespace
}  // namespace sd::test
