// The ship's health panel: bullet hits, rams, the boss, invulnerability, the shield and the
// ultimate, played through real contacts in the level scene; the ship's death as it is heard.
#include "common/play_log.hpp"
#include "common/results_fixture.hpp"
#include "content/looks.hpp"
#include "play/difficulty.hpp"
#include "words/difficulty.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

using HealthTest = ResultsFixture;

Collider& collider_of(Entity& e) { return *e.get<CircleCollider>(); }

TEST_F(HealthTest, SetUpShowsCountsLevelAndFillsHealth) {
  script(7, "0,0,0");
  pref("levelgame", 7);
  pref("Itemprotect", 2);
  pref("Itemulti", 0);
  build();
  EXPECT_EQ(hb().protect, 2);
  EXPECT_EQ(hb().ulti, 0);
  EXPECT_EQ(hb().textProtect->text, "2");
  EXPECT_EQ(hb().textUlti->text, "0");
  EXPECT_TRUE(button("Protect").interactable);
  EXPECT_FALSE(button("Ultimate").interactable) << "none owned";
  EXPECT_EQ(hb().level->text, "7");
  EXPECT_FALSE(hb().Baoveobj->active());
  EXPECT_EQ(gc().cur_Health, 100.f);
}

struct StartRow {
  float start;
  const char* why;
};
class ThreeHits : public ResultsFixture, public ::testing::WithParamInterface<StartRow> {};

TEST_P(ThreeHits, ThreeBulletHitsKillAndTheLossPopupFollows) {
  script(1, "0,0,0");
  {
    const StartRow& row = GetParam();
    SCOPED_TRACE(row.why);
    pref("HighScore", 900);
    build();
    gc().cur_Health = row.start;
    frame();
    player().ScorePlayer = 340;
    guns->level[0] = 2;
    const Ref<ui::Text> lostScore = hb().ScorePlayerLost, best = hb().highScore;
    const Ref<Entity> popup = gc().popupLost;
    const float after[3] = {65.f, 30.f, -5.f};
    for (int hit = 0; hit < 3; ++hit) {
      Entity& b = bullet_at(ship_at());
      frame(3);
      EXPECT_EQ(gc().cur_Health, after[hit]) << "hit " << hit;
      EXPECT_FALSE(b.active()) << "the bullet went back to the pool";
      if (hit < 2) {
        EXPECT_NEAR(bar_fill(), after[hit] / 100.f, 1e-5f);
        EXPECT_FALSE(gc().isShowGameOver);
        seconds(5.1f);  // the invulnerability ends
      }
    }
    EXPECT_EQ(bar_fill(), 0.f) << "-5 shows empty";
    EXPECT_EQ(guns->level[0], 0) << "each hit cost a weapon level";
    EXPECT_TRUE(gc().isShowGameOver);
    EXPECT_EQ(PlayerCs::Ins.get(), nullptr) << "the ship is destroyed at the end of the frame";
    EXPECT_EQ(lostScore->text, "340");
    EXPECT_EQ(best->text, "900");
    EXPECT_FALSE(popup->active()) << "the loss popup opens 0.15 s later";
    seconds(0.2f);
    EXPECT_TRUE(popup->active());
  }
}
INSTANTIATE_TEST_SUITE_P(FromFullAndCapped, ThreeHits,
                         ::testing::Values(StartRow{100.f, "full health"},
                                           StartRow{120.f, "a heal to 120, capped back to 100"}));

TEST_F(HealthTest, InvulnerabilitySwallowsASecondBulletForFiveSeconds) {
  script(1, "0,0,0");
  build();
  Entity& first = bullet_at(ship_at());
  frame(3);
  EXPECT_EQ(gc().cur_Health, 65.f);
  EXPECT_FALSE(first.active());
  EXPECT_FALSE(hb().ship_collider()->enabled());
  EXPECT_EQ(hb().animator->current_state(), "player1");
  seconds(1.f);
  Entity& second = bullet_at(ship_at());
  frame(3);
  EXPECT_EQ(gc().cur_Health, 65.f) << "the collider is off";
  EXPECT_TRUE(second.active()) << "the bullet flies on";
  pool().GiveBack(second);
  seconds(4.1f);
  EXPECT_TRUE(hb().ship_collider()->enabled());
  EXPECT_EQ(hb().animator->current_state(), "player");
  bullet_at(ship_at());
  frame(3);
  EXPECT_EQ(gc().cur_Health, 30.f) << "open to hits again";
}

TEST_F(HealthTest, RamsCostHealthWithoutInvulnerabilityAndThreeKill) {
  script(1, "0,0,0");
  build();
  guns->level[0] = 2;
  const Ref<Entity> popup = hb().popUpLost;
  const float after[3] = {65.f, 30.f, -5.f};
  for (int ram = 0; ram < 3; ++ram) {
    EnemyCs& e = enemy_at(ship_at());
    frame(3);
    EXPECT_EQ(gc().cur_Health, after[ram]) << "ram " << ram;
    EXPECT_TRUE(e.IsDie) << "the rammed enemy dies";
    EXPECT_NE(w.find("ExplosionPlayer"), nullptr) << "the ram's effect is shown";
    if (ram < 2) {
      EXPECT_TRUE(hb().ship_collider()->enabled()) << "no invulnerability after a ram";
      EXPECT_EQ(guns->level[0], 2) << "a ram costs no weapon level";
    }
  }
  EXPECT_TRUE(gc().isShowGameOver);
  EXPECT_TRUE(popup->active()) << "a ram death opens the loss popup at once";
  EXPECT_EQ(PlayerCs::Ins.get(), nullptr);
}

TEST_F(HealthTest, BossContactKillsAtFullHealth) {
  script(1, "0,0,0");
  pref("HighScore", 1500);
  build();
  player().ScorePlayer = 720;
  const Ref<ui::Text> lostScore = hb().ScorePlayerLost, best = hb().highScore;
  w.time().time_scale = 0.5f;
  Entity& boss = w.create("Boss");
  boss.tag = "Boss_1";
  boss.transform().set_position(ship_at());
  auto& c = boss.add<CircleCollider>();
  c.radius = 0.5f;
  c.is_trigger = true;
  frame(4);
  EXPECT_EQ(gc().cur_Health, 100.f) << "health is left as it was";
  EXPECT_EQ(bar_fill(), 0.f);
  EXPECT_TRUE(gc().isShowGameOver);
  EXPECT_TRUE(gc().popupLost->active());
  EXPECT_EQ(lostScore->text, "720");
  EXPECT_EQ(best->text, "1500");
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_EQ(PlayerCs::Ins.get(), nullptr);
}

struct GunRow {
  int before, after;
};
class GunLoss : public ResultsFixture, public ::testing::WithParamInterface<GunRow> {};

TEST_P(GunLoss, ABulletHitLowersTheActiveGunByOneDownToZero) {
  script(1, "0,0,0");
  {
    const GunRow& row = GetParam();
    build();
    guns->active = 1;
    guns->level[1] = row.before;
    guns->level[0] = 2;
    bullet_at(ship_at());
    frame(3);
    EXPECT_EQ(guns->level[1], row.after) << "from " << row.before;
    EXPECT_EQ(guns->level[0], 2) << "inactive guns keep their level";
  }
}
INSTANTIATE_TEST_SUITE_P(Levels, GunLoss, ::testing::Values(GunRow{0, 0}, GunRow{1, 0}, GunRow{2, 1}));

TEST_F(HealthTest, AfterAWinBulletsAndRamsAreHarmlessButTheBossStillKills) {
  script(1, "0,0,0");
  build();
  gc().isShowWin = true;
  Entity& b = bullet_at(ship_at());
  hb().on_overlap_begin(collider_of(b));
  EnemyCs& e = enemy_at({2.f, 0.f, 0.f});
  hb().on_overlap_begin(collider_of(e.entity()));
  EXPECT_EQ(gc().cur_Health, 100.f);
  EXPECT_FALSE(e.IsDie);
  EXPECT_FALSE(gc().isShowGameOver);
  Entity& boss = w.create("Boss");
  boss.tag = "Boss_1";
  hb().on_overlap_begin(boss.add<CircleCollider>());
  EXPECT_TRUE(gc().isShowGameOver);
}

TEST_F(HealthTest, WhileStatusBaoVeIsSetNoContactHurts) {
  script(1, "0,0,0");
  build();
  hb().statusBaoVe = true;
  Entity& b = bullet_at(ship_at());
  hb().on_overlap_begin(collider_of(b));
  EnemyCs& e = enemy_at({2.f, 0.f, 0.f});
  hb().on_overlap_begin(collider_of(e.entity()));
  Entity& boss = w.create("Boss");
  boss.tag = "Boss_1";
  hb().on_overlap_begin(boss.add<CircleCollider>());
  EXPECT_EQ(gc().cur_Health, 100.f);
  EXPECT_TRUE(b.active());
  EXPECT_FALSE(e.IsDie);
  EXPECT_FALSE(gc().isShowGameOver);
}

TEST_F(HealthTest, WithoutAGunControllerABulletHitEndsBeforeTheDeathTest) {
  script(1, "0,0,0");
  build();
  guns->present = false;
  gc().cur_Health = 30.f;
  Entity& b = bullet_at(ship_at());
  frame(3);
  EXPECT_EQ(gc().cur_Health, -5.f);
  EXPECT_FALSE(gc().isShowGameOver);
  EXPECT_TRUE(b.active());
  EXPECT_TRUE(hb().ship_collider()->enabled()) << "no invulnerability began";
}

struct ShieldRow {
  int owned;
  bool enabled_at_start;
  bool enabled_after_use;
};
class Shield : public ResultsFixture, public ::testing::WithParamInterface<ShieldRow> {};

TEST_P(Shield, TheShieldButtonSpendsAShieldAndStopsBulletsForFiveSeconds) {
  script(1, "0,0,0");
  {
    const ShieldRow& row = GetParam();
    pref("Itemprotect", row.owned);
    build();
    ui::Button& b = button("Protect");
    EXPECT_EQ(b.interactable, row.enabled_at_start);
    if (!row.enabled_at_start) return;
    b.on_click.emit();
    EXPECT_EQ(hb().protect, row.owned - 1);
    EXPECT_EQ(hb().textProtect->text, std::to_string(row.owned - 1));
    EXPECT_EQ(b.interactable, row.enabled_after_use);
    EXPECT_TRUE(hb().Baoveobj->active());
    EXPECT_FALSE(hb().ship_collider()->enabled());

    Entity& bullet = bullet_at(ship_at());
    frame(3);
    EXPECT_EQ(disk_pref("Itemprotect"), row.owned - 1);
    EXPECT_FALSE(bullet.active()) << "the shield took the bullet";
    EXPECT_EQ(gc().cur_Health, 100.f);
    EXPECT_NE(w.find("ShieldSpark"), nullptr);
    EnemyCs& e = enemy_at(ship_at());
    frame(3);
    EXPECT_FALSE(e.IsDie) << "an enemy body touching the shield is not affected";
    pool().GiveBack(e.entity());
    seconds(5.f);
    EXPECT_FALSE(hb().Baoveobj->active());
    EXPECT_TRUE(hb().ship_collider()->enabled());
  }
}
INSTANTIATE_TEST_SUITE_P(Owned, Shield,
                         ::testing::Values(ShieldRow{0, false, false}, ShieldRow{1, true, false},
                                           ShieldRow{3, true, true}));

TEST_F(HealthTest, AShieldDuringTheInvulnerabilityEndsTheOpenStateAtTheFirstEnd) {
  script(1, "0,0,0");
  pref("Itemprotect", 1);
  build();
  bullet_at(ship_at());
  frame(3);
  seconds(3.f);
  hb().Showprotected();
  seconds(2.1f);
  EXPECT_TRUE(hb().ship_collider()->enabled()) << "the hit's five seconds are over";
  EXPECT_TRUE(hb().Baoveobj->active()) << "the bubble stays until its own end";
  seconds(3.f);
  EXPECT_FALSE(hb().Baoveobj->active());
}

TEST_F(HealthTest, TheUltimateSpendsOneAndClearsBulletsAndEnemies) {
  script(1, "0,0,0");
  pref("Itemulti", 2);
  build();
  ui::Button& b = button("Ultimate");
  ASSERT_TRUE(b.interactable);
  Entity& close = bullet_at(ship_at() + Vec3{0.25f, 0.2f, 0.f});  // about to hit the ship
  std::vector<Entity*> bullets = {&bullet_at({1.f, 1.f, 0.f}), &bullet_at({-2.f, 0.f, 0.f}),
                                  &bullet_at({0.f, 4.f, 0.f})};
  std::vector<EnemyCs*> enemies;
  for (Transform* t : gc().Trans->children())
    if (auto* e = t->entity().get<EnemyCs>(); e && t->entity().active()) enemies.push_back(e);
  ASSERT_EQ(enemies.size(), 3u);
  b.on_click.emit();
  EXPECT_EQ(hb().ulti, 1);
  EXPECT_EQ(hb().textUlti->text, "1");
  EXPECT_TRUE(b.interactable);
  // The front leaves the ship at once and passes the far side of the view at the wave's end.
  EXPECT_FALSE(close.active()) << "the bullet at the ship goes in the frame of the press";
  EXPECT_TRUE(bullets[2]->active()) << "the far one is not reached yet";
  const UltimateBlast& blast = *w.find("Ultimate")->get<UltimateBlast>();
  float front = blast.front();
  frame();
  EXPECT_GT(blast.front(), front) << "the front moves out";
  EXPECT_TRUE(blast.spreading());
  seconds(blast.wave_seconds);
  EXPECT_FALSE(blast.spreading());
  for (Entity* x : bullets) EXPECT_FALSE(x->active());
  ASSERT_EQ(guns->hits.size(), 3u) << "each enemy hit once";
  for (auto& [e, damage] : guns->hits) EXPECT_EQ(damage, 1500);
  for (EnemyCs* e : enemies) EXPECT_TRUE(e->IsDie);
  const Ref<Entity> wave = w.find("UltimateWave");
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->transform().position(), ship_at()) << "the wave starts at the ship";
  seconds(0.1f);  // 0.7 s since the press
  EXPECT_EQ(disk_pref("Itemulti"), 1);
  ASSERT_TRUE(wave);
  // It grows until its ring reaches the view's farthest corner (the view is 5.625 x 10 about
  // the origin).
  const Vec3 from = ship_at();
  const float corner = std::hypot(2.8125f + std::abs(from.x), 5.f + std::abs(from.y));
  EXPECT_GE(wave->transform().local_scale().x, blast.wave_scale) << "and grows";
  EXPECT_NEAR(wave->transform().local_scale().x * blast.wave_radius, corner, 0.05f) << "to the farthest corner";

  b.on_click.emit();
  EXPECT_EQ(hb().ulti, 0);
  EXPECT_FALSE(b.interactable) << "the last one";
  frame();
  EXPECT_EQ(disk_pref("Itemulti"), 0);
  w.find("Ultimate")->get<UltimateBlast>()->Fire();
  EXPECT_EQ(hb().ulti, 0) << "none left to spend";
  EXPECT_EQ(disk_pref("Itemulti"), 0);
}

TEST_F(HealthTest, TheUltimateIsKeptOnceTheLevelIsWon) {
  script(1, "0,0,0");
  pref("Itemulti", 1);
  build();
  gc().isShowWin = true;
  button("Ultimate").on_click.emit();
  EXPECT_EQ(hb().ulti, 1);
  EXPECT_EQ(disk_pref("Itemulti"), 1);
  EXPECT_TRUE(guns->hits.empty());
}

TEST_F(HealthTest, ShowDiemWritesTheScore) {
  script(1, "0,0,0");
  build();
  player().ScorePlayer = 1260;
  hb().ShowDiem();
  EXPECT_EQ(hb().ScorePlayer->text, "1260");
}

// An enemy bullet and a ram each cost the hit_damage of the level's difficulty, as the level
// reads it at its start from the saved setting and the shipped difficulty.txt (20, 35 and 50 to
// begin with; the test follows the file).
TEST_F(HealthTest, ABulletHitAndARamCostTheDamageOfTheDifficulty) {
  const std::string shipped = slurp(STARDRIFT_SOURCE_ASSETS "/tuning/difficulty.txt");
  ASSERT_FALSE(shipped.empty());
  spit(dir.file("difficulty.txt"), shipped);
  const DifficultyTable table = read_difficulty_table(parse_tuning(shipped));
  script(1, "0,0,0");
  for (const DifficultyName& d : kDifficulties) {
    SCOPED_TRACE(d.word);
    pref(std::string(keys::Difficulty.name), static_cast<int>(d.level));
    start_level_difficulty(w);
    build();
    const float damage = table[difficulty_index(d.level)].hit_damage;
    ASSERT_EQ(gc().cur_Health, 100.f);
    bullet_at(ship_at());
    frame(3);
    EXPECT_EQ(gc().cur_Health, 100.f - damage) << "a bullet";
    // A ram's cost (what the contact with an enemy body calls; a real ram's death may drop a heal
    // onto the ship, which would add to the health it left).
    hb().TruMauEnem(0);
    EXPECT_EQ(gc().cur_Health, 100.f - 2.f * damage) << "and a ram";
  }
}

// The ship's death is heard once, whatever brings it and however many contacts share the step,
// and a hit it survives is not its death.
struct DeathRow {
  const char* why;
  int rams;  // at the ship at once
  bool bullet;
  bool boss;
};
void PrintTo(const DeathRow& r, std::ostream* os) { *os << r.why; }

class DeathSound : public ResultsFixture, public ::testing::WithParamInterface<DeathRow> {};

TEST_P(DeathSound, TheShipsDeathIsHeardOnce) {
  const DeathRow& row = GetParam();
  script(1, "0,0,0");
  PlayLog& log = PlayLog::install(w);
  build();
  content::install_level_sounds(*SoundController::Instance);
  enemy_at(ship_at());  // a ram it survives
  frame(3);
  ASSERT_EQ(gc().cur_Health, 65.f);
  EXPECT_EQ(log.count("playerdie"), 0);

  gc().cur_Health = 10.f;
  for (int r = 0; r < row.rams; ++r) enemy_at(ship_at());
  if (row.bullet) bullet_at(ship_at());
  if (row.boss) {
    Entity& boss = w.create("Boss");
    boss.tag = "Boss_1";
    boss.transform().set_position(ship_at());
    auto& c = boss.add<CircleCollider>();
    c.radius = 0.5f;
    c.is_trigger = true;
  }
  frame(4);
  ASSERT_TRUE(gc().isShowGameOver);
  EXPECT_EQ(PlayerCs::Ins.get(), nullptr) << "the ship is gone";
  ASSERT_EQ(log.count("playerdie"), 1);
  EXPECT_EQ(log.of("playerdie")[0].bus, Bus::Effects);
  seconds(1.f);
  EXPECT_EQ(log.count("playerdie"), 1) << "the loss popup adds none";
}

INSTANTIATE_TEST_SUITE_P(Deaths, DeathSound,
                         ::testing::Values(DeathRow{"a bullet", 0, true, false}, DeathRow{"a ram", 1, false, false},
                                           DeathRow{"two rams in one step", 2, false, false},
                                           DeathRow{"a ram and a bullet in one step", 1, true, false},
                                           DeathRow{"the boss", 0, false, true}));

}  // namespace
}  // namespace sd::test
