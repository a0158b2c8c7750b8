// The boss's volleys: the aimed directions on screen, what each level fires and where, level
// 18's draw, and the timing of the two repeating calls.
#include <cmath>

#include "boss_fixture.hpp"
#include "play/difficulty.hpp"

namespace sd::test {
namespace {

// Where a bullet that flies along its own down axis goes.
Vec3 down_of(const Quat& q) { return q * Vec3{0.f, -1.f, 0.f}; }

struct AimRow {
  float dx;
  Vec2 on_screen;  // per unit of speed, rounded to two places
  float factor;    // on-screen speed per unit of speed
  float degrees;   // from straight down
};

TEST(BossAim, OnScreenDirectionsFollowTheLateralFactor) {
  const AimRow rows[] = {{0.f, {0.f, -0.71f}, 0.71f, 0.f},       {1.f, {0.41f, -0.82f}, 0.91f, 26.6f},
                         {-1.f, {-0.41f, -0.82f}, 0.91f, 26.6f}, {2.f, {0.37f, -0.91f}, 0.98f, 21.8f},
                         {-2.f, {-0.37f, -0.91f}, 0.98f, 21.8f}, {4.f, {0.23f, -0.97f}, 1.f, 13.2f},
                         {-4.f, {-0.23f, -0.97f}, 1.f, 13.2f}};
  constexpr float kRounding = 0.0051f;
  for (const AimRow& r : rows) {
    SCOPED_TRACE(r.dx);
    const Quat q = BossCs::aimed(r.dx);
    const Vec3 d = down_of(q);
    EXPECT_NEAR(d.x, r.on_screen.x, kRounding);
    EXPECT_NEAR(d.y, r.on_screen.y, kRounding);
    EXPECT_NEAR(std::hypot(d.x, d.y), r.factor, kRounding);
    EXPECT_NEAR(glm::degrees(std::atan2(std::abs(d.x), -d.y)), r.degrees, 0.05f);
    EXPECT_GT(d.z, 0.f) << "it drifts into the depth as it falls";
    // The exact direction, and the frame it comes from: forward along (dx, 1, 1), right across
    // world up.
    const float k = std::sqrt((1.f + r.dx * r.dx) * (2.f + r.dx * r.dx));
    EXPECT_NEAR(glm::distance(d, Vec3{r.dx, -(1.f + r.dx * r.dx), 1.f} / k), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(q * Vec3{0.f, 0.f, 1.f}, glm::normalize(Vec3{r.dx, 1.f, 1.f})), 0.f, 1e-5f);
    EXPECT_NEAR((q * Vec3{1.f, 0.f, 0.f}).y, 0.f, 1e-6f);
  }
}

using BossVolleyTest = BossFixture;

// A turned boss: the first bullet follows its own down axis at full speed; the aimed six go
// where the lateral factor sends them, whatever the boss's pose.
TEST_F(BossVolleyTest, TheSevenBulletFanFromATurnedBoss) {
  build();
  const Vec3 p{0.3f, 2.5f, 0.f};
  Ref<BossCs> boss = place(p, 30.f);
  boss->SpawnDanEnemy2();
  const std::vector<Entity*> fan = live("Dan1");
  ASSERT_EQ(fan.size(), 7u);
  EXPECT_EQ(boss->volleys(), 1);
  std::vector<Vec3> from;
  for (Entity* b : fan) {
    EXPECT_NEAR(glm::distance(b->transform().position(), p), 0.f, 1e-6f);
    from.push_back(b->transform().position());
  }
  const float turned = glm::radians(30.f);
  EXPECT_NEAR(glm::distance(down_of(fan[0]->transform().rotation()), Vec3{std::sin(turned), -std::cos(turned), 0.f}),
              0.f, 1e-5f);
  for (std::size_t i = 1; i < 7; ++i)
    EXPECT_NEAR(glm::distance(down_of(fan[i]->transform().rotation()), down_of(BossCs::aimed(BossCs::kFanDx[i - 1]))),
                0.f, 1e-5f)
        << i;

  // One frame of flight: the on-screen step per unit of speed is the direction itself.
  frame();
  const float unit = 2.f / 60.f;  // the fixture's bullet speed times the frame
  const Vec2 step0 = Vec2(fan[0]->transform().position() - from[0]) / unit;
  EXPECT_NEAR(glm::length(step0), 1.f, 1e-3f) << "full speed";
  for (std::size_t i = 1; i < 7; ++i) {
    const Vec3 d = down_of(BossCs::aimed(BossCs::kFanDx[i - 1]));
    const Vec2 step = Vec2(fan[i]->transform().position() - from[i]) / unit;
    EXPECT_NEAR(glm::distance(step, Vec2{d.x, d.y}), 0.f, 1e-3f) << i;
  }
}

struct LevelCase {
  int level;
  std::size_t fan_bullets;    // of DanEnemy
  std::size_t other_bullets;  // of DanEnemy2
};

class BossLevelVolley : public BossFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BossLevelVolley, FiresWhatItsLevelNames) {
  const LevelCase& c = GetParam();
  build();
  w.service<Prefs>().set_int("levelgame", c.level);
  Ref<BossCs> boss = place();
  boss->SpawnDanEnemy();
  EXPECT_EQ(live("Dan0").size(), c.fan_bullets);
  EXPECT_EQ(live("Dan2").size(), c.other_bullets);
  EXPECT_TRUE(live("Dan1").empty());
  EXPECT_EQ(boss->volleys(), c.fan_bullets + c.other_bullets > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BossLevelVolley,
                         ::testing::Values(LevelCase{8, 7, 0}, LevelCase{28, 7, 6}, LevelCase{9, 0, 0},
                                           LevelCase{1, 0, 0}, LevelCase{38, 0, 0}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Level 28: the fan, then two triples a unit either side; the inner two cross at P + (0, -3).
TEST_F(BossVolleyTest, LevelTwentyEightsCrossingPairs) {
  build();
  w.service<Prefs>().set_int("levelgame", 28);
  const Vec3 p{0.5f, 2.f, 0.f};
  Ref<BossCs> boss = place(p);
  boss->SpawnDanEnemy();
  const std::vector<Entity*> pairs = live("Dan2");
  ASSERT_EQ(pairs.size(), 6u);
  const float sides[6] = {1.f, 1.f, 1.f, -1.f, -1.f, -1.f};
  const float dxs[6] = {1.f, 0.f, -1.f, 1.f, 0.f, -1.f};
  for (std::size_t i = 0; i < 6; ++i) {
    const Transform& t = pairs[i]->transform();
    EXPECT_NEAR(glm::distance(t.position(), p + Vec3{sides[i], -1.f, 0.f}), 0.f, 1e-5f) << i;
    EXPECT_NEAR(glm::distance(down_of(t.rotation()), down_of(BossCs::aimed(dxs[i]))), 0.f, 1e-5f) << i;
  }
  // Where a bullet's line crosses y = P.y - 3.
  auto x_at_three_below = [&](const Entity* b) {
    const Vec3 s = b->transform().position(), d = down_of(b->transform().rotation());
    return s.x + (p.y - 3.f - s.y) / d.y * d.x;
  };
  EXPECT_NEAR(x_at_three_below(pairs[2]), p.x, 1e-4f);
  EXPECT_NEAR(x_at_three_below(pairs[3]), p.x, 1e-4f);
  EXPECT_GT(x_at_three_below(pairs[0]), p.x + 1.f) << "the outer ones spread outwards";
  EXPECT_LT(x_at_three_below(pairs[5]), p.x - 1.f);
}

// Level 18 draws afresh every call: about half streams, half fans, never both.
TEST_F(BossVolleyTest, LevelEighteenDrawsStreamsOrAFanAboutHalfAndHalf) {
  build();
  w.service<Prefs>().set_int("levelgame", 18);
  const Vec3 p{-0.4f, 3.f, 0.f};
  Ref<BossCs> boss = place(p);
  int streams = 0, fans = 0;
  bool checked_streams = false;
  for (int call = 0; call < 400; ++call) {
    boss->SpawnDanEnemy();
    const std::vector<Entity*> s = live("Dan2");
    const std::size_t f = live("Dan0").size();
    if (s.size() == 12 && f == 0) {
      ++streams;
      if (!checked_streams) {
        checked_streams = true;
        // Three rows of three 0.2 apart, the middle one doubled, angled left, straight, right.
        const Vec2 offsets[12] = {{0.2f, -1.f},   {0.f, -1.f},  {-0.2f, -1.f}, {0.f, -1.f}, {0.2f, -1.5f}, {0.f, -1.5f},
                                  {-0.2f, -1.5f}, {0.f, -1.5f}, {0.2f, -1.f},  {0.f, -1.f}, {-0.2f, -1.f}, {0.f, -1.f}};
        for (std::size_t i = 0; i < 12; ++i) {
          const Transform& t = s[i]->transform();
          const float dx = static_cast<float>(static_cast<int>(i / 4)) - 1.f;
          EXPECT_NEAR(glm::distance(t.position(), p + Vec3{offsets[i], 0.f}), 0.f, 1e-5f) << i;
          EXPECT_NEAR(glm::distance(down_of(t.rotation()), down_of(BossCs::aimed(dx))), 0.f, 1e-5f) << i;
        }
      }
    } else if (f == 7 && s.empty()) {
      ++fans;
    } else {
      ADD_FAILURE() << "call " << call << ": " << s.size() << " stream bullets and " << f << " fan bullets";
    }
    clear_bullets();
  }
  EXPECT_EQ(streams + fans, 400);
  EXPECT_EQ(boss->volleys(), 400);
  EXPECT_GT(streams, 150);
  EXPECT_GT(fans, 150);
}

TEST_F(BossVolleyTest, AMissingTemplateEndsTheVolleyAtItsFirstBullet) {
  build();
  bossTpl->get<BossCs>()->DanEnemy1 = nullptr;
  bossTpl->get<BossCs>()->DanEnemy2 = nullptr;
  w.service<Prefs>().set_int("levelgame", 28);
  Ref<BossCs> boss = place();
  boss->SpawnDanEnemy2();
  EXPECT_EQ(boss->volleys(), 0) << "nothing placed";
  boss->SpawnDanEnemy();
  EXPECT_EQ(live("Dan0").size(), 7u) << "the fan, then the pairs end at once";
  EXPECT_EQ(boss->volleys(), 1);
}

// The game times, after set-up, of the volleys of each template.
std::vector<double> volley_times(const std::vector<Born::Entry>& born, const std::string& name, double since) {
  std::vector<double> out;
  for (const Born::Entry& e : born)
    if (e.name == name && (out.empty() || e.time - since > out.back() + 1e-9)) out.push_back(e.time - since);
  return out;
}

struct TimingCase {
  int level;
  std::vector<double> fan;    // DanEnemy volleys
  std::vector<double> spray;  // DanEnemy1 volleys
  float period_scale = 1.f;   // the difficulty's fire_period_scale
};

class BossVolleyTiming : public BossFixture, public ::testing::WithParamInterface<TimingCase> {};

// First after 1 s and 1.1 s, then every 3 s times the difficulty's fire_period_scale; each lands
// in the first frame at or after its time.
TEST_P(BossVolleyTiming, FirstAfterOneAndOnePointOneSecondsThenEveryThree) {
  const TimingCase& c = GetParam();
  w.service<LevelDifficulty>().rules.fire_period_scale = c.period_scale;
  build();
  w.service<Prefs>().set_int("levelgame", c.level);
  place();
  seconds(8.f);
  const auto check = [&](const std::string& name, const std::vector<double>& want) {
    SCOPED_TRACE(name);
    const std::vector<double> got = volley_times(born, name, setup_time);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_GE(got[i], want[i] - 1e-6) << i;
      EXPECT_LE(got[i], want[i] + 1.0 / 60.0 + 1e-6) << i;
    }
  };
  check("Dan0", c.fan);
  check("Dan1", c.spray);
}

INSTANTIATE_TEST_SUITE_P(Levels, BossVolleyTiming,
                         ::testing::Values(TimingCase{8, {1.0, 4.0, 7.0}, {1.1, 4.1, 7.1}},
                                           TimingCase{9, {}, {1.1, 4.1, 7.1}},
                                           TimingCase{8, {1.0, 5.2}, {1.1, 5.3}, 1.4f},
                                           TimingCase{9, {}, {1.1, 3.5, 5.9}, 0.8f}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) + "Scale" +
                                  std::to_string(static_cast<int>(info.param.period_scale * 10.f));
                         });

// The volleys count game time: a paused game holds them.
TEST_F(BossVolleyTest, AStoppedClockHoldsTheVolleys) {
  build();
  w.service<Prefs>().set_int("levelgame", 9);
  Ref<BossCs> boss = place();
  w.time().time_scale = 0.f;
  seconds(5.f);
  EXPECT_EQ(boss->volleys(), 0);
  w.time().time_scale = 1.f;
  seconds(1.2f);
  EXPECT_EQ(boss->volleys(), 1);
}

}  // namespace
}  // namespace sd::test
