// The boss's set-up, its own bar, the hit test, the health and the one death.
#include "boss_fixture.hpp"
#include "platform/render/render.hpp"

namespace sd::test {
namespace {

using BossHealthTest = BossFixture;

TEST_F(BossHealthTest, SetUpClonesTheBarUnderMauBossAndTheBarFollowsTheBoss) {
  build({.fill = 0.6f});
  Ref<BossCs> boss = place({0.3f, 2.5f, 0.f});
  EXPECT_EQ(boss->health_Boss, 100.f);
  Transform* clone = boss->mauboss.get();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(&clone->entity(), bar) << "a clone of its own, not the level's bar";
  EXPECT_EQ(clone->parent(), &holder->transform());
  EXPECT_EQ(clone->local_scale(), (Vec3{0.4f, 1.f, 0.f}));
  ASSERT_TRUE(boss->Barboss);
  EXPECT_NE(boss->Barboss.get(), barFill);
  EXPECT_EQ(boss->Barboss->fill_amount(), 0.6f) << "the bar keeps the source's fill until the first hit";
  EXPECT_TRUE(clone->entity().active());

  // It hangs a unit to the left of the boss and 0.7 above it, wherever the boss goes.
  EXPECT_NEAR(glm::distance(clone->position(), Vec3{-0.7f, 3.2f, 0.f}), 0.f, 1e-5f);
  boss->transform().set_position({-1.f, 3.f, 0.f});
  frame();
  EXPECT_NEAR(glm::distance(clone->position(), Vec3{-2.f, 3.7f, 0.f}), 0.f, 1e-5f);
}

TEST_F(BossHealthTest, AHiddenLevelBarGivesAHiddenCloneThatIsStillFilledAndMoved) {
  build({.active = false});
  Ref<BossCs> boss = place();
  projectile(25);
  ASSERT_TRUE(boss->mauboss);
  EXPECT_FALSE(boss->mauboss->entity().active());
  shoot(boss);
  step();
  EXPECT_FLOAT_EQ(boss->Barboss->fill_amount(), 0.75f);
  EXPECT_NEAR(glm::distance(boss->mauboss->position(), boss->transform().position() + BossCs::kBarOffset), 0.f, 1e-5f);
}

// Each missing part ends the set-up where it is needed: no volleys ever start.
struct SetUpCase {
  const char* what;
  BossBarParts bar;
  bool cloned;        // the clone was made (and kept in mauboss)
  bool under_holder;  // and placed under "MauBoss"
};

class BossSetUpFailure : public BossFixture, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(BossSetUpFailure, StopsAtItsStepAndStartsNoVolleys) {
  const SetUpCase& c = GetParam();
  build(c.bar);
  w.service<Prefs>().set_int("levelgame", 8);
  Ref<BossCs> boss = place();
  EXPECT_EQ(boss->health_Boss, 100.f) << "the first step ran";
  EXPECT_EQ(static_cast<bool>(boss->mauboss), c.cloned);
  if (c.cloned) {
    EXPECT_EQ(holder && boss->mauboss->parent() == &holder->transform(), c.under_holder);
  }
  EXPECT_FALSE(boss->Barboss);
  seconds(7.5f);
  EXPECT_TRUE(born.empty()) << "no volley";
  EXPECT_EQ(boss->volleys(), 0);

  // Without a bar to show it on, a hit lowers the health and ends there: no death, and the shot
  // flies on.
  projectile(150);
  Entity* s = shoot(boss);
  step();
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->health_Boss, -50.f);
  EXPECT_FALSE(boss->dead());
  EXPECT_TRUE(s->active());
  EXPECT_EQ(tally().killed, 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, BossSetUpFailure,
                         ::testing::Values(SetUpCase{"NoLevelBar", {.entity = false}, false, false},
                                           SetUpCase{"NoMauBoss", {.holder = false}, true, false},
                                           SetUpCase{"NoHealthBarBoss", {.fill_child = false}, true, true},
                                           SetUpCase{"HealthBarBossWithoutImage", {.fill_image = false}, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BossHealthTest, AHitBeforeAnyProjectileExistsShowsTheEffectAndNothingElse) {
  build();
  Ref<BossCs> boss = place();
  Entity* s = shoot(boss);
  step();
  EXPECT_EQ(hits_shown(), 1u);
  EXPECT_EQ(boss->health_Boss, 100.f);
  EXPECT_EQ(boss->Barboss->fill_amount(), 1.f);
  EXPECT_TRUE(s->active()) << "the shot is not taken";
  EXPECT_TRUE(ObjectPool::Instance->is_handed_out(*s));
}

TEST_F(BossHealthTest, OtherContactsChangeNothing) {
  build();
  Ref<BossCs> boss = place();
  projectile(10);
  for (const char* tag : {"Player", "DanEnemy", "ItemBullet", "enemyShip"}) shoot(boss, tag);
  step();
  EXPECT_EQ(hits_shown(), 0u);
  EXPECT_EQ(boss->health_Boss, 100.f);
  EXPECT_EQ(live("Shot").size(), 4u);
}

TEST_F(BossHealthTest, ADamageOfZeroShowsTheEffectAndTakesTheShotButNoHealth) {
  build();
  Ref<BossCs> boss = place();
  projectile(0);
  Entity* s = shoot(boss);
  step();
  EXPECT_EQ(hits_shown(), 1u);
  EXPECT_EQ(boss->health_Boss, 100.f);
  EXPECT_EQ(boss->Barboss->fill_amount(), 1.f);
  EXPECT_FALSE(s->active()) << "the shot goes (back to its pool)";
  EXPECT_FALSE(ObjectPool::Instance->is_handed_out(*s));
}

TEST_F(BossHealthTest, TenHitsOfTenEmptyTheBarATenthAtATimeAndKillOnTheTenth) {
  build();
  Ref<BossCs> boss = place();
  const Ref<ui::Image> fill = boss->Barboss;
  scoreLabel->text = "stale";
  projectile(10);
  for (int hit = 1; hit <= 10; ++hit) {
    SCOPED_TRACE(hit);
    shoot(boss);
    step();
    EXPECT_NEAR(fill->fill_amount(), 1.f - 0.1f * static_cast<float>(hit), 1e-5f);
    // The killing hit destroys it by the end of its frame.
    EXPECT_EQ(static_cast<bool>(boss), hit < 10);
    if (hit < 10) {
      EXPECT_NEAR(boss->health_Boss, 100.f - 10.f * static_cast<float>(hit), 1e-4f);
    }
  }
  EXPECT_EQ(score(), 500);
  EXPECT_EQ(scoreLabel->text, "500");
  EXPECT_EQ(tally().killed, 1);
  EXPECT_EQ(w.find_component<BossCs>(), nullptr);
  ASSERT_TRUE(fill) << "its bar stays behind, empty";
  EXPECT_EQ(fill->fill_amount(), 0.f);
}

// A hit that counts lights the boss's sprite white for kFlashSeconds; a hit that applies nothing
// (no projectile yet) does not.
TEST_F(BossHealthTest, AHitThatCountsFlashesTheBossWhiteForAFewFrames) {
  build();
  bossTpl->add<SpriteRenderer>();  // the clone the next place() makes carries it
  Ref<BossCs> boss = place();
  const SpriteRenderer* look = boss->entity().get<SpriteRenderer>();
  ASSERT_NE(look, nullptr);
  shoot(boss);
  step();
  EXPECT_EQ(look->flash, 0.f) << "no projectile: the hit applied nothing";
  projectile(10);
  shoot(boss);
  step();
  EXPECT_EQ(look->flash, 1.f);
  frame(static_cast<int>(BossCs::kFlashSeconds * 60.f) + 2);
  EXPECT_EQ(look->flash, 0.f) << "out again";
}

// The newest projectile sets the price of every hit, whichever shot lands.
TEST_F(BossHealthTest, EachHitCostsTheDamageOfTheNewestProjectile) {
  build();
  Ref<BossCs> boss = place();
  projectile(30);
  projectile(5);
  shoot(boss);
  step();
  EXPECT_EQ(boss->health_Boss, 95.f);
}

struct DeathCase {
  float full;
  int damage;
  int hits_to_die;
  int score_value;
};

class BossDeath : public BossFixture, public ::testing::WithParamInterface<DeathCase> {};

// Exactly 0, below 0, no full health at all (dead on the first hit, even of no damage), and a
// death worth no points, whose label is still written.
TEST_P(BossDeath, ComesOnTheHitThatTakesHealthToZeroOrBelow) {
  const DeathCase& c = GetParam();
  build();
  bossTpl->get<BossCs>()->max_HealthBoss = c.full;
  bossTpl->get<BossCs>()->ScoreValue = c.score_value;
  Ref<BossCs> boss = place();
  EXPECT_EQ(boss->health_Boss, c.full);
  const Ref<ui::Image> fill = boss->Barboss;
  projectile(c.damage);
  scoreLabel->text = "stale";
  for (int hit = 1; hit <= c.hits_to_die; ++hit) {
    shoot(boss);
    step();
    EXPECT_EQ(tally().killed, hit == c.hits_to_die ? 1 : 0) << "hit " << hit;
  }
  EXPECT_FALSE(boss) << "destroyed";
  EXPECT_EQ(fill->fill_amount(), 0.f) << "at 0 or below the bar shows empty";
  EXPECT_EQ(score(), c.score_value);
  EXPECT_EQ(scoreLabel->text, std::to_string(c.score_value));
}

INSTANTIATE_TEST_SUITE_P(Health, BossDeath,
                         ::testing::Values(DeathCase{30.f, 10, 3, 500}, DeathCase{25.f, 10, 3, 500},
                                           DeathCase{0.f, 0, 1, 500}, DeathCase{0.f, 7, 1, 500},
                                           DeathCase{40.f, 10, 4, 0}));

// Shots that land in one physics step with the killing one find the death applied: one score.
TEST_F(BossHealthTest, SeveralShotsInOneStepKillOnce) {
  build();
  bossTpl->get<BossCs>()->max_HealthBoss = 20.f;
  Ref<BossCs> boss = place();
  projectile(10);
  std::vector<Entity*> shots;
  shots.reserve(5);
  for (int i = 0; i < 5; ++i) shots.push_back(shoot(boss));
  step();
  EXPECT_EQ(tally().killed, 1);
  EXPECT_FALSE(boss);
  EXPECT_EQ(score(), 500);
  EXPECT_EQ(hits_shown(), 2u) << "two hits were applied, then no more";
  int flying_on = 0;
  for (Entity* s : shots) flying_on += s->active();
  EXPECT_EQ(flying_on, 3);
}

// SubtractionHealthBoss called again after the death, before the entity goes, applies nothing.
TEST_F(BossHealthTest, AHitAfterTheDeathInTheSameFrameAppliesNothing) {
  build();
  bossTpl->get<BossCs>()->max_HealthBoss = 10.f;
  Ref<BossCs> boss = place();
  projectile(10);
  EXPECT_TRUE(boss->SubtractionHealthBoss());
  EXPECT_TRUE(boss->dead());
  EXPECT_FALSE(boss->SubtractionHealthBoss());
  EXPECT_FALSE(boss->SubtractionHealthBoss());
  EXPECT_EQ(boss->health_Boss, 0.f);
  EXPECT_EQ(score(), 500);
  EXPECT_EQ(tally().killed, 1);
  frame();
  EXPECT_FALSE(boss);
}

TEST_F(BossHealthTest, ANeverHitBossKeepsFiringAndItsDeathEndsTheVolleys) {
  build();
  w.service<Prefs>().set_int("levelgame", 9);
  Ref<BossCs> boss = place();
  seconds(30.f);
  EXPECT_EQ(boss->volleys(), 10);
  projectile(1000);
  shoot(boss);
  step();
  ASSERT_FALSE(boss);
  const std::size_t fired = born.size();
  seconds(7.f);
  EXPECT_EQ(born.size(), fired) << "no volley after the death";
}

TEST_F(BossHealthTest, BossesAreCountedAsSeenWhenCreated) {
  build();
  EXPECT_EQ(tally().seen, 0);
  place();
  place();
  EXPECT_EQ(tally().seen, 2);
  EXPECT_EQ(tally().killed, 0);
}

}  // namespace
}  // namespace sd::test
