// The drop of a dead enemy: the band table over the draw and where the drops appear.
#include <cmath>
#include <map>

#include "common/results_fixture.hpp"

namespace sd::test {
namespace {

using Drop = GamePlayController::Drop;

struct BandRow {
  int r;
  Drop drop;
};

TEST(DropTable, BandEdgesGiveTheirDrops) {
  // clang-format off
  const BandRow rows[] = {{0, Drop::Gun0},        {10, Drop::Gun0},       {11, Drop::Gun1},       {20, Drop::Gun1},
                          {21, Drop::Gun2},       {30, Drop::Gun2},       {31, Drop::LevelUp},    {39, Drop::LevelUp},
                          {40, Drop::OneStar},    {99, Drop::OneStar},    {100, Drop::TwoStars},  {149, Drop::TwoStars},
                          {150, Drop::ThreeStars}, {189, Drop::ThreeStars}, {190, Drop::Heal},     {199, Drop::Heal},
                          // Outside the draws: the nearest end.
                          {-1, Drop::Gun0},       {200, Drop::Heal}};
  // clang-format on
  for (const BandRow& row : rows) EXPECT_EQ(GamePlayController::drop_for(row.r), row.drop) << "r = " << row.r;
}

// The draw behind SpawnItem covers the whole table evenly: over many deaths every kind of drop
// comes at its band's chance (the seed is fixed, so the counts are too).
TEST_F(ResultsFixture, DeathsDropEveryKindAtItsBandsChance) {
  script(1, "0,0,0");
  build();
  Entity& dead = w.create("DeadEnemy");
  std::map<std::string, int> count;
  constexpr int kDeaths = 2000;
  for (int death = 0; death < kDeaths; ++death) {
    const std::size_t before = gc().Trans->child_count();
    gc().SpawnItem(dead.transform());
    const std::size_t made = gc().Trans->child_count() - before;
    ASSERT_GE(made, 1u);
    std::string kind = gc().Trans->child(before)->entity().name;
    if (kind == "StarDiem") kind += std::to_string(made);
    ++count[kind];
    gc().DeleteAllChild();
  }
  const std::map<std::string, int> in_200 = {{"ItemDan0", 11},  {"ItemDan1", 10},  {"ItemDan2", 10},  {"ItemDan3", 9},
                                             {"StarDiem1", 60}, {"StarDiem2", 50}, {"StarDiem3", 40}, {"TangMau", 10}};
  EXPECT_EQ(count.size(), in_200.size()) << "nothing else is ever dropped";
  for (const auto& [kind, chances] : in_200) {
    const double p = chances / 200.0;
    const double expected = p * kDeaths, spread = std::sqrt(kDeaths * p * (1.0 - p));
    EXPECT_NEAR(count[kind], expected, 4.0 * spread) << kind;
  }
}

struct PlaceRow {
  int r;
  const char* tpl;
  std::vector<float> xs;     // offsets from the enemy, in the order taken
  std::vector<bool> turned;  // whether each one has the enemy's rotation
};

class DropPlacement : public ResultsFixture, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(DropPlacement, DropsAppearAtTheEnemyAndStarsSpreadAcross) {
  const PlaceRow& row = GetParam();
  script(1, "0,0,0");
  build();
  Entity& dead = w.create("DeadEnemy");
  dead.transform().set_position({1.f, 2.f, 0.f});
  dead.transform().set_rotation(euler_z(30.f));
  const std::size_t before = gc().Trans->child_count();
  gc().spawn_drop(row.r, dead.transform());
  std::vector<Entity*> made;
  for (std::size_t i = before; i < gc().Trans->child_count(); ++i) made.push_back(&gc().Trans->child(i)->entity());
  ASSERT_EQ(made.size(), row.xs.size()) << "r = " << row.r;
  for (std::size_t k = 0; k < made.size(); ++k) {
    EXPECT_EQ(made[k]->name, row.tpl);
    const Vec3 p = made[k]->transform().position();
    EXPECT_NEAR(p.x, 1.f + row.xs[k], 1e-5f) << k;
    EXPECT_NEAR(p.y, 2.f, 1e-5f) << "the stars of a drop share the enemy's y";
    const float angle = made[k]->transform().euler_angles().z;
    EXPECT_NEAR(angle, row.turned[k] ? 30.f : 0.f, 1e-3f) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, DropPlacement,
    ::testing::Values(PlaceRow{10, "ItemDan0", {0.f}, {true}}, PlaceRow{11, "ItemDan1", {0.f}, {true}},
                      PlaceRow{30, "ItemDan2", {0.f}, {true}}, PlaceRow{39, "ItemDan3", {0.f}, {true}},
                      PlaceRow{40, "StarDiem", {0.f}, {true}}, PlaceRow{100, "StarDiem", {-0.2f, 0.2f}, {true, true}},
                      PlaceRow{189, "StarDiem", {-0.2f, 0.2f, 0.f}, {true, true, false}},
                      PlaceRow{199, "TangMau", {0.f}, {true}}));

TEST_F(ResultsFixture, SpawnItemDropsOneKindAtTheEnemyOnEveryDeath) {
  script(1, "0,0,0");
  build();
  Entity& dead = w.create("DeadEnemy");
  dead.transform().set_position({-1.f, 1.5f, 0.f});
  for (int death = 0; death < 60; ++death) {
    const std::size_t before = gc().Trans->child_count();
    gc().SpawnItem(dead.transform());
    const std::size_t after = gc().Trans->child_count();
    ASSERT_GE(after, before + 1) << "never nothing";
    ASSERT_LE(after, before + 3);
    const std::string kind = gc().Trans->child(before)->entity().name;
    for (std::size_t i = before; i < after; ++i) {
      EXPECT_EQ(gc().Trans->child(i)->entity().name, kind) << "never two kinds";
      EXPECT_NEAR(gc().Trans->child(i)->position().y, 1.5f, 1e-5f);
    }
    if (after - before > 1) {
      EXPECT_EQ(kind, "StarDiem");
    }
    gc().DeleteAllChild();
  }
}

}  // namespace
}  // namespace sd::test
