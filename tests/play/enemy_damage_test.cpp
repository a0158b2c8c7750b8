// Enemies taking damage from shots and the laser, the shared boss bar, the one death per life
// with its rewards and the win it can bring, the clean-up at deactivation, and EnemyHealth.
#include <climits>

#include "enemies/enemy_health.hpp"
#include "level_fixture.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/physics/physics.hpp"
#include "player/shots.hpp"

namespace sd::test {
namespace {

// Records where the effect it sits on is shown.
class Shown : public ComponentOf<Shown> {
public:
  static inline std::vector<std::pair<Vec3, float>>* log = nullptr;
  void on_activate() override {
    if (log) log->push_back({transform().position(), transform().euler_angles().z});
  }
};

class EnemyDamageTest : public LevelFixture {
protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Shown::log = &shown;
  }
  void TearDown() override {
    // Cleared before the base class takes the level down, so nothing enabled from then on can
    // write to the fixture's vector.
    Shown::log = nullptr;
    LevelFixture::TearDown();
  }

  // Stops the enemy's flight and fire, puts it at `at` and gives it a body shots can touch.
  EnemyCs* park(EnemyCs* e, Vec3 at) {
    w.tweens().kill(e->transform());
    e->cancel_calls();
    e->stop_all_sequences();
    e->transform().set_position(at);
    if (!e->entity().get<CircleCollider>()) {
      auto& c = e->entity().add<CircleCollider>();
      c.radius = 0.3f;
      c.is_trigger = true;
    }
    return e;
  }
  // A pooled shot template of `damage` per hit that flies up at `speed`.
  Entity* shot_template(int damage, float speed = 0.f, const char* tag = "BulletPlayer") {
    Entity& t = w.create_template("Shot" + std::to_string(damage));
    t.tag = tag;
    auto& s = t.add<BullPlay1Cs>();
    s.scoreDan = damage;
    s.speed = speed;
    auto& c = t.add<CircleCollider>();
    c.radius = 0.05f;
    c.is_trigger = true;
    ObjectPool::Get().MakePool(&t, 4);
    return &t;
  }
  Entity* fire(Entity* tpl, Vec3 at) { return ObjectPool::Get().Take(tpl, at, Quat{1.f, 0.f, 0.f, 0.f}); }
  int score() const { return PlayerCs::Ins->ScorePlayer; }
  bool pooled(const Entity& e) const { return !ObjectPool::Instance->is_handed_out(e); }
  std::size_t explosions() const {
    std::size_t n = 0;
    for (Entity* e : w.entities())
      if (e && e->name == "ExplosionEnemy" && e->active_in_tree()) ++n;
    return n;
  }

  std::vector<std::pair<Vec3, float>> shown;
};

TEST_F(EnemyDamageTest, ASeventyHealthEnemyDiesOnTheThirdHitOfThirty) {
  script(1, "0,0,0");
  pref("levelgame", 1);
  build();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  e->ScoreValue = 100;
  ASSERT_EQ(e->healthEnemy, 70.f);
  Entity* tpl = shot_template(30);
  const float left[] = {40.f, 10.f};
  for (float want : left) {
    Entity* s = fire(tpl, {0.f, 1.f, 0.f});
    frame(2);
    EXPECT_EQ(e->healthEnemy, want);
    EXPECT_TRUE(pooled(*s)) << "the shot went back to the pool";
    EXPECT_FALSE(e->IsDie);
  }
  fire(tpl, {0.f, 1.f, 0.f});
  frame(2);
  EXPECT_EQ(e->healthEnemy, 0.f) << "-20 is written back as 0";
  EXPECT_TRUE(e->IsDie);
  EXPECT_FALSE(e->entity().active());
  EXPECT_TRUE(pooled(e->entity()));
  EXPECT_EQ(spawner().dem, 2);
  EXPECT_EQ(spawner().tong, 2);
  EXPECT_EQ(score(), 100);
  EXPECT_EQ(explosions(), 1u) << "a plain clone of the death explosion";
}

TEST_F(EnemyDamageTest, AHitShowsTheHitEffectAboveTheShotWithItsRotation) {
  script(1, "0,0,0");
  build();
  hitTpl->add<Shown>();
  park(live_enemies()[0], {1.f, 2.f, 0.f});
  Entity* tpl = shot_template(5);
  // Taken directly because fire() gives no rotation. At y 1.9 the shot is already inside the
  // enemy's radius of 0.3.
  ObjectPool::Get().Take(tpl, {1.f, 1.9f, 0.f}, euler_z(15.f));
  frame(2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0].first.x, 1.f, 1e-5f);
  // The effect is 0.2 above the shot, straight up in the world. Along the shot's own 15 degree
  // tilt, x would be off by about 0.05, which the check before this one would catch.
  EXPECT_NEAR(shown[0].first.y, 2.1f, 1e-5f);
  EXPECT_NEAR(shown[0].second, 15.f, 1e-3f);
}

TEST_F(EnemyDamageTest, OnlyPlayerShotsHurt) {
  script(1, "0,0,0");
  build();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  Entity* tpl = shot_template(30, 0.f, "Untagged");
  Entity* s = fire(tpl, {0.f, 1.f, 0.f});
  frame(2);
  EXPECT_EQ(e->healthEnemy, e->max_healthEnemy);
  EXPECT_TRUE(s->active());
}

TEST_F(EnemyDamageTest, ABossClassHitSetsTheSharedBarToItsFraction) {
  script(1, "14");
  pref("levelgame", 1);
  build();
  frame(60 * 2 + 2);  // the approach, then the loop shows the bar
  EnemyCs* boss = live_enemies()[0];
  ASSERT_EQ(boss->max_healthEnemy, 6500.f);
  ASSERT_TRUE(bar->active());
  EXPECT_TRUE(boss->HieuHealth(650));
  EXPECT_FLOAT_EQ(boss->health_Bar, 0.9f);
  EXPECT_FLOAT_EQ(barFill->fill_amount(), 0.9f);
  EXPECT_EQ(boss->Barboss.get(), barFill);
}

TEST_F(EnemyDamageTest, TwoBossClassEnemiesShareOneBarUntilTheFirstDies) {
  script(1, "13,14,15");
  pref("levelgame", 1);
  build();
  frame(60 * 2 + 2);
  auto es = live_enemies();
  ASSERT_EQ(es.size(), 3u);
  es[0]->HieuHealth(650);
  EXPECT_FLOAT_EQ(barFill->fill_amount(), 0.9f);
  es[1]->HieuHealth(1300);
  EXPECT_FLOAT_EQ(barFill->fill_amount(), 0.8f) << "the last hit enemy's fraction";
  es[0]->EnemyDie();
  EXPECT_FALSE(bar->active()) << "the first death hides the shared bar";

  // Later hits lower the health, find no bar, and end there: the shot is not given back.
  EnemyCs* b = park(es[1], {0.f, 1.f, 0.f});
  Entity* tpl = shot_template(100);
  Entity* s = fire(tpl, {0.f, 1.f, 0.f});
  frame(2);
  EXPECT_EQ(b->healthEnemy, 6500.f - 1300.f - 100.f);
  EXPECT_FLOAT_EQ(barFill->fill_amount(), 0.8f);
  EXPECT_TRUE(s->active()) << "flies on";
  EXPECT_FALSE(b->HieuHealth(10));
}

TEST_F(EnemyDamageTest, DyingTwiceInOneLifeCountsOnce) {
  script(1, "0,0,0");
  build();
  auto es = live_enemies();
  es[0]->ScoreValue = 40;
  es[0]->HieuHealth(1000);  // the killing shot
  es[0]->EnemyDie();        // and a ram in the same frame
  frame();
  EXPECT_EQ(spawner().dem, 2);
  EXPECT_EQ(spawner().tong, 2);
  // Paid once: a second payment would make it 80.
  EXPECT_EQ(score(), 40);
  EXPECT_EQ(explosions(), 1u);
}

struct PierceRow {
  int gun;
  bool both_die;
  bool shot_flies_on;
};

class PierceTest : public EnemyDamageTest, public ::testing::WithParamInterface<PierceRow> {};

TEST_P(PierceTest, GunOnesShotsPierceAndTheOthersStop) {
  const PierceRow& r = GetParam();
  script(1, "0,0,0");
  build();
  PlayerCs::Ins->IdGun = r.gun;
  auto es = live_enemies();
  EnemyCs* low = park(es[0], {0.f, 1.f, 0.f});
  EnemyCs* high = park(es[1], {0.f, 2.5f, 0.f});
  park(es[2], {2.f, 4.f, 0.f});
  Entity* s = fire(shot_template(100, 6.f), {0.f, 0.f, 0.f});
  frame(40);
  EXPECT_TRUE(low->IsDie);
  EXPECT_EQ(high->IsDie, r.both_die) << "the shot that killed one goes on to the next";
  EXPECT_EQ(s->active(), r.shot_flies_on);
}

INSTANTIATE_TEST_SUITE_P(ByGun, PierceTest,
                         ::testing::Values(PierceRow{1, true, true}, PierceRow{0, false, false},
                                           PierceRow{2, false, false}));

// A kill worth more than the score can hold saturates it at the largest int: the score, the
// coins and the level's record never go negative, whatever the stored coins were. (Scores above
// a million are refused at the start; the sums hold anyway, for values stored or set elsewhere.)
struct HugeScoreRow {
  const char* name;
  int points;     // every enemy's ScoreValue
  int money;      // coins stored before the level
  int score_set;  // the score before the first kill
  int score_after, money_after;
};

class HugeScoreTest : public EnemyDamageTest, public ::testing::WithParamInterface<HugeScoreRow> {};

TEST_P(HugeScoreTest, HugeKillScoresNeverTurnTheScoreMoneyOrLevelRecordNegative) {
  const HugeScoreRow& c = GetParam();
  script(1, "0,0,0");
  pref("levelgame", 1);
  pref("Money", c.money);
  build();
  PlayerCs::Ins->ScorePlayer = c.score_set;
  auto es = live_enemies();
  ASSERT_EQ(es.size(), 3u);
  for (EnemyCs* e : es) {
    e->ScoreValue = c.points;
    e->HieuHealth(static_cast<int>(2.f * e->max_healthEnemy));  // a killing hit
    EXPECT_GE(score(), 0);
  }
  EXPECT_EQ(score(), c.score_after);
  frame(100);  // the win's records, 1.5 s after the last death
  Prefs& prefs = w.service<Prefs>();
  EXPECT_EQ(prefs.get_int("ScoreLevel1", -1), c.score_after);
  EXPECT_EQ(prefs.get_int("HighScore", -1), c.score_after);
  EXPECT_EQ(prefs.get_int("Money", -1), c.money_after);
}

INSTANTIATE_TEST_SUITE_P(
    ByScore, HugeScoreTest,
    ::testing::Values(HugeScoreRow{"three_of_the_largest_int", INT_MAX, 0, 0, INT_MAX, INT_MAX / 2},
                      HugeScoreRow{"coins_already_near_the_top", INT_MAX, INT_MAX - 5, 0, INT_MAX, INT_MAX},
                      HugeScoreRow{"a_score_near_the_top", 1000000, 10, INT_MAX - 1500000, INT_MAX, 10 + INT_MAX / 2},
                      HugeScoreRow{"the_largest_allowed_from_zero", 1000000, 10, 0, 3000000, 10 + 1500000}),
    [](const auto& info) { return std::string(info.param.name); });

struct WinRow {
  const char* name;
  bool endless;
  bool by_ram;
  bool wins;
};

class WinTest : public EnemyDamageTest, public ::testing::WithParamInterface<WinRow> {};

TEST_P(WinTest, TheLastDeathWinsInNormalModeOnly) {
  const WinRow& r = GetParam();
  // All forty scripts bring three enemies, so the count at the end holds whichever one endless
  // mode picks.
  for (int n = 1; n <= 40; ++n) script(n, "0,0,0");
  pref("levelgame", 3);
  pref("EL", r.endless ? 1 : 0);
  build();
  auto es = live_enemies();
  es[0]->EnemyDie();
  es[1]->EnemyDie();
  // Two of three are dead; the win must wait for the last.
  EXPECT_FALSE(w.service<Prefs>().has("MaxLevel")) << "not yet";
  if (r.by_ram)
    es[2]->EnemyDie();
  else
    es[2]->HieuHealth(500);
  EXPECT_EQ(spawner().tong, 0);
  EXPECT_EQ(spawner().dem, 0);
  EXPECT_EQ(w.service<Prefs>().has("MaxLevel"), r.wins);
  if (r.wins) {
    // Winning level 3 opens level 4.
    EXPECT_EQ(w.service<Prefs>().get_int("MaxLevel", 0), 4);
  }
  frame(2);
  if (r.endless) {
    EXPECT_EQ(live_enemies().size(), 3u) << "the spawner goes on with another script";
  }
}

INSTANTIATE_TEST_SUITE_P(ByMode, WinTest,
                         ::testing::Values(WinRow{"normal_shot", false, false, true},
                                           WinRow{"normal_ram", false, true, true},
                                           WinRow{"endless_shot", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyDamageTest, TheLaserDrainsTenTimesItsDamagePerSecond) {
  script(1, "0,0,0");
  pref("levelgame", 1);
  build();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  for (int i = 0; i < 60; ++i) {
    e->giveDamage(5.f);
    frame();
  }
  // Each call takes 5 * 10 / 60, about 0.83, so sixty take 50 from the 70. The tolerance covers
  // the rounding of those steps.
  EXPECT_NEAR(e->healthEnemy, 20.f, 1e-3f);
  EXPECT_FALSE(e->IsDie);
}

TEST_F(EnemyDamageTest, TheLaserKillsOnTheCallAfterHealthReachesZero) {
  script(1, "0,0,0");
  build();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  e->healthEnemy = 1.f;
  e->giveDamage(5.f);  // 1 - 5/6
  EXPECT_GT(e->healthEnemy, 0.f);
  // Health goes from about 0.17 to about -0.67. The check for death comes before the drain, so it
  // takes one more call to kill, and that one writes the health back as 0.
  e->giveDamage(5.f);
  EXPECT_LE(e->healthEnemy, 0.f);
  EXPECT_FALSE(e->IsDie) << "drained below zero, still alive this frame";
  frame();
  e->giveDamage(5.f);
  EXPECT_TRUE(e->IsDie);
  EXPECT_EQ(e->healthEnemy, 0.f);
  EXPECT_EQ(spawner().dem, 2);
}

TEST_F(EnemyDamageTest, TheLaserMovesTheBossBarToo) {
  script(1, "16");
  pref("levelgame", 1);
  build();
  frame(60 * 2 + 2);
  EnemyCs* boss = live_enemies()[0];
  boss->giveDamage(39.f);  // 390 per second for a sixtieth of a second: 6.5
  EXPECT_NEAR(boss->healthEnemy, 6493.5f, 1e-2f);
  // About 0.999, so the tolerance has to be this fine to tell the bar from a full one.
  EXPECT_NEAR(barFill->fill_amount(), 6493.5f / 6500.f, 1e-6f);
}

TEST_F(EnemyDamageTest, DeactivationStopsEverythingTheEnemyHadRunning) {
  script(1, "0,0,0");
  build();
  EnemyCs* e = live_enemies()[0];
  Entity& group = w.create("Group", &e->transform());
  BulletPattern p;
  p.bullet = danTpl;
  p.count = 1;
  p.repeats = 50;
  p.shot_delay = 0.1f;
  group.add<BulletEmitter>().patterns = {p};
  e->LstGroupBull = {&group};
  e->SpawnBullet();
  ASSERT_TRUE(group.active());
  ASSERT_TRUE(group.get<BulletEmitter>()->running());
  ASSERT_TRUE(e->calls_pending());
  e->EnemyDie();
  EXPECT_FALSE(group.active());
  EXPECT_FALSE(group.get<BulletEmitter>()->running());
  EXPECT_FALSE(e->calls_pending());
  EXPECT_TRUE(gc().FlyAuto);
  EXPECT_FALSE(e->flydone);
}

TEST_F(EnemyDamageTest, AFreeFlightEndsWithTheDeath) {
  script(1, "0,0,0");
  build();
  EnemyCs* e = live_enemies()[0];
  // Half a second in, the enemy is still on its way, so there are tweens left to kill.
  frame(30);
  const Vec3 at = e->transform().position();
  e->EnemyDie();
  frame(60);
  // Compared exactly: in a full second after the death it must not move at all.
  EXPECT_EQ(e->transform().position(), at) << "its tweens were killed";
}

// --- EnemyHealth -------------------------------------------------------------------------------

TEST(EnemyHealthTest, AFullBarEmptiesAfterHealthOverDamageSeconds) {
  World w;
  w.make_current();
  Entity& boom = w.create_template("Boom");
  Entity& target = w.create("Target");
  target.transform().set_position({1.f, 2.f, 0.f});
  Entity& barEntity = w.create("Bar", &target.transform());
  barEntity.transform().set_local_scale({1.f, 0.3f, 1.f});
  auto& h = target.add<EnemyHealth>();
  h.Health = 50.f;
  h.explosionFabs = &boom;
  // Frames of 1/64 s make every step of the bar a binary fraction: 1/128 per call.
  w.frame(1.f / 64.f);  // started: the bar is taken
  for (int i = 0; i < 127; ++i) {
    h.giveDamage(25.f);
    w.frame(1.f / 64.f);
  }
  EXPECT_TRUE(target.active());
  EXPECT_EQ(barEntity.transform().local_scale().x, 1.f / 128.f);
  EXPECT_EQ(barEntity.transform().local_scale().y, 0.3f);
  h.giveDamage(25.f);  // the 128th call: 2 s
  EXPECT_FALSE(target.active());
  EXPECT_EQ(barEntity.transform().local_scale().x, 1.f) << "full again for a later use";
  const Entity* clone = w.find("Boom");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->transform().position(), Vec3(1.f, 2.f, 0.f));
}

}  // namespace
}  // namespace sd::test
