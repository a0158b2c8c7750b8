// The scripted volleys of boss-class enemies and the bullet-group emitters of ordinary ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "common/temp_dir.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/render/camera.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

struct Shot {
  Vec3 pos;
  float angle;  // degrees, in (-180, 180]
  long long frame;
};
std::vector<Shot>* g_shots = nullptr;

// Records where and how each bullet was made.
class ShotRecorder : public ComponentOf<ShotRecorder> {
public:
  void on_activate() override {
    if (!g_shots) return;
    float a = transform().euler_angles().z;
    if (a > 180.f) a -= 360.f;
    g_shots->push_back({transform().position(), a, world().time().frame_count});
  }
};

float norm(float a) {
  a = std::fmod(a, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

class FirePatternTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_shots = &shots;
    w.make_current();
    w.create("Main Camera").add<Camera>();
    w.create("GamePlayController").add<GamePlayController>();
    w.create("Spawner").add<SpawnEnemyPath>();
    ObjectPool::Get();
    bullet = &w.create_template("Dan");
    bullet->add<EnemyBullet>().speed = 0.f;  // stays where it was made
    bullet->add<ShotRecorder>();
    Entity& e = w.create("Enemy");
    e.transform().set_position({0.f, 3.f, 0.f});
    enemy = &e.add<EnemyCs>();
    enemy->DanEnemy = {bullet, bullet, bullet};
    enemy->_danSpawn = bullet;
  }
  void TearDown() override { g_shots = nullptr; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }

  World w;
  Entity* bullet = nullptr;
  EnemyCs* enemy = nullptr;
  std::vector<Shot> shots;
};

// One bullet as a pattern is defined: where it appears relative to the pattern's origin, its
// angle, and when it is made (seconds after the pattern starts).
struct Want {
  Vec2 offset;
  float angle;
  float at = 0.f;
};
// Where a pattern's bullets come from.
enum class Origin {
  Recorded,  // the enemy's position, recorded when the pattern starts (or per ring)
  Volley,    // the volley's origin `_pos`, as the volley left it
  Current,   // the enemy's position at each step
};
struct PatternCase {
  const char* name;
  Origin origin;
  std::vector<Want> bullets;
};

// n bullets at `offset`, angles first, first - step, ..., the k-th made at k * wait.
std::vector<Want> turning(int n, float first, float step, Vec2 offset = {0.f, 0.f}, float wait = 0.f) {
  std::vector<Want> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    out.push_back({offset, first - step * static_cast<float>(k), wait * static_cast<float>(k)});
  return out;
}
std::vector<Want> at_once(std::initializer_list<Vec2> offsets, float angle) {
  std::vector<Want> out;
  for (Vec2 o : offsets) out.push_back({o, angle});
  return out;
}
std::vector<Want> operator+(std::vector<Want> a, const std::vector<Want>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FirePatternTest, EveryBulletOfEveryPatternHasItsOffsetAngleAndTime) {
  // A turned enemy, and a volley origin away from it, so that each pattern shows which origin
  // and which angles it uses.
  constexpr float R = 30.f;
  const Vec3 enemy_at{0.f, 3.f, 0.f};
  const Vec3 volley_at{-1.f, 1.f, 0.f};
  enemy->transform().set_rotation(euler_z(R));
  constexpr float f = 1.f / 60.f;  // one frame

  std::vector<Want> hothi;
  for (int i = 0; i < 8; ++i) {
    const float a = i < 4 ? 180.f - 10.f * static_cast<float>(i) : 110.f + 10.f * static_cast<float>(i);
    for (int j = 0; j < 9; ++j)
      hothi.push_back({{0.f, 0.f}, a - 40.f * static_cast<float>(j), 0.1f * static_cast<float>(i)});
  }
  std::vector<Want> combo_ring = turning(36, 180.f, 10.f);
  for (Want& b : combo_ring) b.at = 0.15f;

  // clang-format off
  const PatternCase cases[] = {
      {"BulletToaB", Origin::Recorded, turning(36, 180.f, 10.f)},
      {"BulletToaE", Origin::Recorded, turning(17, 180.f, 20.f, {0.f, 0.1f})},
      {"BulletComboToaB", Origin::Recorded, turning(36, 180.f, 10.f) + combo_ring},
      {"BulletCheo", Origin::Recorded,
       at_once({{-0.5f, 0.6f}, {-0.4f, 0.4f}, {-0.3f, 0.2f}, {-1.0f, 0.6f}, {-0.9f, 0.4f}, {-0.8f, 0.2f}}, 20.f) +
           at_once({{0.5f, 0.6f}, {0.4f, 0.4f}, {0.3f, 0.2f}, {1.0f, 0.6f}, {0.9f, 0.4f}, {0.8f, 0.2f}}, -20.f)},
      {"EChumBull", Origin::Recorded, {{{0.f, 0.f}, R}, {{0.f, 0.f}, R + 40.f}, {{0.f, 0.f}, R - 40.f}}},
      {"BChumBull", Origin::Recorded,
       {{{0.f, 0.f}, R}, {{0.f, 0.f}, R + 20.f}, {{0.f, 0.f}, R + 40.f}, {{0.f, 0.f}, R - 20.f}, {{0.f, 0.f}, R - 40.f}}},
      {"BulletThangE", Origin::Recorded, at_once({{0.f, 0.f}, {-0.1f, 0.1f}, {0.1f, 0.1f}, {-0.2f, 0.2f}, {0.2f, 0.2f}}, R)},
      {"ThoiBullB", Origin::Recorded,
       at_once({{0.f, -0.5f}, {0.1f, -0.7f}, {-0.2f, -0.9f}, {0.2f, -0.9f}, {0.1f, -1.1f}, {0.f, -1.3f}, {-0.1f, -1.1f}, {-0.1f, -0.7f}}, R) +
           at_once({{-0.74f, -1.05f}, {-0.64f, -0.45f}, {-0.94f, -0.65f}, {-0.64f, -0.85f}, {-0.84f, -0.85f}, {-0.84f, -0.45f},
                    {-0.54f, -0.65f}, {-0.74f, -0.25f}}, R) +
           at_once({{0.74f, -1.05f}, {0.64f, -0.45f}, {0.94f, -0.65f}, {0.64f, -0.85f}, {0.84f, -0.85f}, {0.84f, -0.45f},
                    {0.54f, -0.65f}, {0.74f, -0.25f}}, R)},
      {"SoleBullB", Origin::Volley,
       {{{-0.3f, -0.5f}, -5.f}, {{0.3f, -0.5f}, 5.f}, {{-0.9f, -0.5f}, -5.f}, {{0.9f, -0.5f}, 5.f}, {{0.6f, -1.0f}, 5.f},
        {{-0.6f, -1.0f}, -5.f}, {{0.f, -1.0f}, 0.f}, {{0.3f, -1.5f}, 5.f}, {{-0.3f, -1.5f}, -5.f}}},
      {"WaveRight", Origin::Volley, turning(13, -60.f, -10.f, {0.f, 0.1f}, 0.05f)},
      {"WaveLeft", Origin::Volley, turning(13, 60.f, 10.f, {0.f, 0.1f}, 0.05f)},
      {"BulletComboE", Origin::Current, turning(5, R, 0.f, {0.f, 0.f}, 0.2f)},
      {"BulletXoanB", Origin::Current, turning(63, 180.f, 10.f, {0.f, 0.f}, f)},
      {"BullHoThiB", Origin::Recorded, hothi},
  };
  // clang-format on
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    shots.clear();
    enemy->_pos = volley_at;
    const long long start = w.time().frame_count;
    ASSERT_TRUE(enemy->start_pattern(c.name));
    frames(120);
    ASSERT_EQ(shots.size(), c.bullets.size());
    const Vec3 origin = c.origin == Origin::Volley ? volley_at : enemy_at;
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const Want& want = c.bullets[i];
      SCOPED_TRACE(i);
      EXPECT_NEAR(norm(shots[i].angle - want.angle), 0.f, 1e-3f);
      EXPECT_NEAR(shots[i].pos.x, origin.x + want.offset.x, 1e-4f);
      EXPECT_NEAR(shots[i].pos.y, origin.y + want.offset.y, 1e-4f);
      // A bullet due at once is made in the starting call; a later one within a frame of its time.
      const long long frame = shots[i].frame - start;
      if (want.at == 0.f)
        EXPECT_EQ(frame, 0);
      else
        EXPECT_NEAR(static_cast<double>(frame), want.at * 60.0, 1.0);
    }
  }
  EXPECT_FALSE(enemy->start_pattern("NoSuchPattern"));
}

TEST_F(FirePatternTest, RingsAndSpiralTurnAsTold) {
  enemy->start_pattern("BulletToaB");
  ASSERT_EQ(shots.size(), 36u);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(norm(shots[k].angle - (180.f - 10.f * k)), 0.f, 1e-3f);

  shots.clear();
  enemy->start_pattern("BulletToaE");
  ASSERT_EQ(shots.size(), 17u);
  EXPECT_NEAR(norm(shots.back().angle - (-140.f)), 0.f, 1e-3f) << "no bullet at -160";

  shots.clear();
  enemy->start_pattern("BulletXoanB");
  frames(70);
  ASSERT_EQ(shots.size(), 63u);
  // Bullet 1 straight up, 10 to the right, 19 down, 28 to the left, 37 up again; one per frame.
  EXPECT_NEAR(norm(shots[0].angle - 180.f), 0.f, 1e-3f);
  EXPECT_NEAR(norm(shots[9].angle - 90.f), 0.f, 1e-3f);
  EXPECT_NEAR(norm(shots[18].angle - 0.f), 0.f, 1e-3f);
  EXPECT_NEAR(norm(shots[27].angle + 90.f), 0.f, 1e-3f);
  EXPECT_NEAR(norm(shots[36].angle - 180.f), 0.f, 1e-3f);
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i].frame, shots[i - 1].frame + 1);
}

TEST_F(FirePatternTest, RingsOfHoThiComeFromTheRecordedOriginWhileTheEnemyMoves) {
  enemy->start_pattern("BullHoThiB");
  for (int i = 0; i < 60; ++i) {
    enemy->transform().translate({0.02f, 0.f, 0.f});
    frames(1);
  }
  ASSERT_EQ(shots.size(), 72u);
  for (const Shot& s : shots) {
    EXPECT_NEAR(s.pos.x, 0.f, 1e-4f);
    EXPECT_NEAR(s.pos.y, 3.f, 1e-4f);
  }
  const float starts[8] = {180, 170, 160, 150, 150, 160, 170, 180};
  for (std::size_t ring = 0; ring < 8; ++ring) EXPECT_NEAR(norm(shots[ring * 9].angle - starts[ring]), 0.f, 1e-3f);
}

TEST_F(FirePatternTest, DoubleRingSecondRingFromWhereTheEnemyIsThen) {
  enemy->start_pattern("BulletComboToaB");
  enemy->transform().set_position({1.f, 2.f, 0.f});
  frames(12);
  ASSERT_EQ(shots.size(), 72u);
  EXPECT_NEAR(shots[35].pos.x, 0.f, 1e-4f);
  EXPECT_NEAR(shots[36].pos.x, 1.f, 1e-4f);
  EXPECT_NEAR(shots[36].pos.y, 2.f, 1e-4f);
}

TEST_F(FirePatternTest, SweepsMeetAtAngleZeroAndHaltWhilePaused) {
  enemy->_pos = enemy->transform().position();
  enemy->start_pattern("WaveRight");
  enemy->start_pattern("WaveLeft");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NEAR(shots[0].angle, -60.f, 1e-3f);
  EXPECT_NEAR(shots[1].angle, 60.f, 1e-3f);
  frames(9);  // 0.15 s: three steps more
  const std::size_t before = shots.size();
  w.time().time_scale = 0.f;
  frames(60);
  EXPECT_EQ(shots.size(), before) << "the sweep stands still while paused";
  w.time().time_scale = 1.f;
  frames(60);
  ASSERT_EQ(shots.size(), 26u);
  EXPECT_NEAR(shots[12].angle, 0.f, 1e-3f);  // the seventh bullet of each
  EXPECT_NEAR(shots[13].angle, 0.f, 1e-3f);
  EXPECT_NEAR(shots[12].pos.x, shots[13].pos.x, 1e-5f);
}

TEST_F(FirePatternTest, NewVolleyOverwritesOriginAndTemplateOfARunningOne) {
  Entity& other = w.create_template("Dan2");
  other.add<EnemyBullet>().speed = 0.f;
  other.add<ShotRecorder>();
  enemy->start_pattern("BulletXoanB");
  frames(5);
  enemy->_danSpawn = &other;  // what a new volley does
  frames(5);
  int from_other = 0;
  for (std::size_t i = 0; i < GamePlayController::Instance->Trans->child_count(); ++i)
    if (GamePlayController::Instance->Trans->child(i)->entity().name == "Dan2") ++from_other;
  EXPECT_EQ(from_other, 5) << "the spiral's later bullets take the new template";
}

TEST_F(FirePatternTest, MissingTemplateEndsThePatternAtItsFirstBullet) {
  enemy->_danSpawn = nullptr;
  enemy->start_pattern("BulletXoanB");
  frames(10);
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(w.running_sequences(), 0u);
}

TEST(VolleyTableTest, PatternsByTypeIndexAndDraw) {
  struct Row {
    int type, b;
    std::vector<std::string> want;
  };
  // clang-format off
  const Row rows[] = {
      {13, 3, {"BulletToaB"}},        {13, 4, {"BulletCheo"}},          {13, 9, {"EChumBull"}},
      {14, 2, {"ThoiBullB"}},         {14, 5, {"BChumBull"}},           {15, 0, {"WaveRight", "WaveLeft"}},
      {15, 6, {"BulletToaB"}},        {16, 3, {"BulletXoanB"}},         {16, 4, {"BulletComboE"}},
      {17, 0, {"BulletComboE"}},      {17, 1, {"BullHoThiB"}},          {18, 1, {"BulletToaE"}},
      {20, 0, {"BulletThangE"}},      {20, 2, {"EChumBull"}},           {21, 4, {"EChumBull"}},
      {21, 5, {"BulletThangE"}},      {21, 6, {"BulletThangE"}},        {21, 3, {"EChumBull"}},
      {12, 0, {}},                    {22, 0, {}},                      {13, 10, {}},
  };
  // clang-format on
  for (const Row& r : rows) {
    std::vector<std::string> got;
    for (const char* n : EnemyCs::volley_for(r.type, r.b)) got.emplace_back(n);
    EXPECT_EQ(got, r.want) << "type " << r.type << " b " << r.b;
  }
  for (int b = 0; b < 10; ++b) {
    std::vector<std::string> a, c;
    for (const char* n : EnemyCs::volley_for(18, b)) a.emplace_back(n);
    for (const char* n : EnemyCs::volley_for(19, b)) c.emplace_back(n);
    EXPECT_EQ(a, c) << "18 and 19 behave alike";
  }
}

// Every cell of the volley table, type index 13 to 21 by the draw b = 0 to 9 ("Waves" is both
// sweeps, WaveRight first).
TEST(VolleyTableTest, EveryTypeAndDrawGivesItsVolleys) {
  using Cells = std::array<const char*, 10>;
  const std::pair<int, Cells> rows[] = {
      {13,
       {"BulletToaB", "BulletToaB", "BulletToaB", "BulletToaB", "BulletCheo", "BulletCheo", "BulletCheo", "EChumBull",
        "EChumBull", "EChumBull"}},
      {14,
       {"BulletCheo", "BulletCheo", "ThoiBullB", "ThoiBullB", "BChumBull", "BChumBull", "BChumBull", "ThoiBullB",
        "ThoiBullB", "ThoiBullB"}},
      {15,
       {"Waves", "Waves", "SoleBullB", "SoleBullB", "BulletToaB", "BulletToaB", "BulletToaB", "SoleBullB", "SoleBullB",
        "SoleBullB"}},
      {16,
       {"BulletComboToaB", "BulletComboToaB", "BulletComboToaB", "BulletXoanB", "BulletComboE", "BulletComboE",
        "BulletComboE", "BulletXoanB", "BulletXoanB", "BulletXoanB"}},
      {17,
       {"BulletComboE", "BullHoThiB", "BulletToaB", "BulletToaB", "BulletComboE", "BulletComboE", "BulletComboE",
        "BulletComboE", "BulletComboE", "BulletComboE"}},
      {18,
       {"EChumBull", "BulletToaE", "BulletThangE", "BulletThangE", "EChumBull", "EChumBull", "EChumBull", "EChumBull",
        "EChumBull", "EChumBull"}},
      {19,
       {"EChumBull", "BulletToaE", "BulletThangE", "BulletThangE", "EChumBull", "EChumBull", "EChumBull", "EChumBull",
        "EChumBull", "EChumBull"}},
      {20,
       {"BulletThangE", "BulletToaE", "EChumBull", "EChumBull", "BulletThangE", "BulletThangE", "BulletThangE",
        "BulletThangE", "BulletThangE", "BulletThangE"}},
      {21,
       {"BulletThangE", "BulletToaE", "EChumBull", "EChumBull", "EChumBull", "BulletThangE", "BulletThangE",
        "BulletThangE", "BulletThangE", "BulletThangE"}},
  };
  for (const auto& [type, cells] : rows)
    for (int b = 0; b < 10; ++b) {
      const std::string cell = cells[static_cast<std::size_t>(b)];
      const std::vector<std::string> want =
          cell == "Waves" ? std::vector<std::string>{"WaveRight", "WaveLeft"} : std::vector<std::string>{cell};
      std::vector<std::string> got;
      for (const char* n : EnemyCs::volley_for(type, b)) got.emplace_back(n);
      EXPECT_EQ(got, want) << "type " << type << " b " << b;
    }
}

// The most bullets of each row of kVolleys is what its operation makes when every take succeeds,
// so that the pools, sized from the table, hold a volley: a new volley with more bullets than its
// row says fails here, not by running the pool dry in play. Each volley starts alone on a fresh
// origin and runs to its end.
TEST_F(FirePatternTest, EveryVolleyMakesTheBulletsItsRowSays) {
  for (const VolleyRow& v : kVolleys) {
    SCOPED_TRACE(v.name);
    shots.clear();
    ASSERT_TRUE(enemy->start_pattern(v.name));
    frames(180);
    ASSERT_EQ(w.running_sequences(), 0u) << "the volley runs longer than the test waits";
    EXPECT_EQ(static_cast<int>(shots.size()), v.most);
    EXPECT_LE(v.most, EnemyCs::largest_volley());
  }
}

// largest_volley is the most any one entry of the volley table starts at once (both sweeps of
// "Waves" together), and no row of kVolleys is larger.
TEST(VolleyTableTest, LargestVolleyIsTheMostAnyEntryFires) {
  auto most_of = [](const char* name) {
    for (const VolleyRow& v : kVolleys)
      if (std::string_view(v.name) == name) return v.most;
    ADD_FAILURE() << name << " is not a row of kVolleys";
    return 0;
  };
  int largest = 0;
  for (const VolleyRow& v : kVolleys) largest = std::max(largest, v.most);
  for (int type = 13; type <= 21; ++type)
    for (int b = 0; b < 10; ++b) {
      int sum = 0;
      for (const char* n : EnemyCs::volley_for(type, b)) sum += most_of(n);
      largest = std::max(largest, sum);
    }
  EXPECT_EQ(EnemyCs::largest_volley(), largest);
  // Names are unique, so start_pattern's look-up finds the one row meant.
  for (std::size_t i = 0; i < std::size(kVolleys); ++i)
    for (std::size_t j = i + 1; j < std::size(kVolleys); ++j) EXPECT_STRNE(kVolleys[i].name, kVolleys[j].name);
}

TEST_F(FirePatternTest, VolleyOnAnInactiveEnemyDoesNothing) {
  enemy->index = 13;
  enemy->entity().set_active(false);
  enemy->SpawnBulletEnemy();
  EXPECT_TRUE(shots.empty());
}

TEST_F(FirePatternTest, EmitterFireLeavesExactlyOneGroupOn) {
  std::vector<Entity*> groups;
  for (int i = 0; i < 3; ++i) {
    Entity& g = w.create("Group" + std::to_string(i), &enemy->transform());
    BulletEmitter& em = g.add<BulletEmitter>();
    em.patterns.push_back({});
    em.patterns.back().bullet = bullet;
    groups.push_back(&g);
    enemy->LstGroupBull.push_back(&g);
  }
  for (int round = 0; round < 20; ++round) {
    enemy->SpawnBullet();
    int on = 0;
    for (Entity* g : groups) on += g->active() ? 1 : 0;
    EXPECT_EQ(on, 1);
    frames(3);
  }
  enemy->entity().set_active(false);
  for (Entity* g : groups) EXPECT_FALSE(g->active()) << "deactivation switches every group off";
}

// The time between two bursts of an ordinary enemy is its level's fire period times the
// fire_period_scale of the difficulty, for each difficulty of the shipped difficulty.txt.
TEST_F(FirePatternTest, TheTimeBetweenBurstsScalesWithTheDifficulty) {
  const DifficultyTable table =
      read_difficulty_table(parse_tuning(test::slurp(STARDRIFT_SOURCE_ASSETS "/tuning/difficulty.txt")));
  Entity& g = w.create("Group", &enemy->transform());
  BulletEmitter& em = g.add<BulletEmitter>();
  em.patterns.push_back({});  // one bullet a burst
  em.patterns.back().bullet = bullet;
  enemy->LstGroupBull.push_back(&g);
  const float period = EnemyCs::fire_period(EnemyCs::level_number());
  for (const DifficultyName& d : kDifficulties) {
    SCOPED_TRACE(d.word);
    const float scale = table[difficulty_index(d.level)].fire_period_scale;
    w.service<LevelDifficulty>().rules.fire_period_scale = scale;
    shots.clear();
    enemy->cancel_calls();
    enemy->EnemyMove(0, 0);
    frames(60 * 24);
    ASSERT_GE(shots.size(), 3u);
    for (std::size_t i = 1; i < shots.size(); ++i)
      EXPECT_NEAR(static_cast<double>(shots[i].frame - shots[i - 1].frame), period * scale * 60.0, 1.0) << i;
  }
}

}  // namespace
}  // namespace sd
