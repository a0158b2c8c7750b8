// Pickups: the weapon ladder, stars, heals, the two kinds collected without effect, how pickups
// fall, spin and leave the screen, and how taking them sounds.
#include "player/pickups.hpp"

#include "common/play_log.hpp"
#include "common/results_fixture.hpp"
#include "content/looks.hpp"

namespace sd::test {
namespace {

class PickupTest : public ResultsFixture {
protected:
  Entity& item(int id, Vec3 at = {0.f, 0.f, 0.f}) {
    Entity* e = pool().Take(gc().ItemDan[static_cast<std::size_t>(id)].get(), at, Quat{1.f, 0.f, 0.f, 0.f});
    EXPECT_NE(e, nullptr);
    return *e;
  }
  Entity& take(const Ref<Entity>& tpl, Vec3 at) {
    Entity* e = pool().Take(tpl.get(), at, Quat{1.f, 0.f, 0.f, 0.f});
    EXPECT_NE(e, nullptr);
    return *e;
  }
  static Collider& collider(Entity& e) { return *e.get<CircleCollider>(); }
  std::size_t shown(const char* effect) {
    std::size_t n = 0;
    for (Transform* t : gc().Trans->children())
      if (t->entity().name == effect && t->entity().active()) ++n;
    return n;
  }
};

struct LadderRow {
  int active;
  int levels[3];
  int id;
  int active_after;
  int levels_after[3];
  const char* why;
};

class Ladder : public PickupTest, public ::testing::WithParamInterface<LadderRow> {};

TEST_P(Ladder, AWeaponPickupSwitchesGunsOrRaisesTheActiveOne) {
  const LadderRow& row = GetParam();
  SCOPED_TRACE(row.why);
  script(1, "0,0,0");
  build();
  guns->active = row.active;
  player().IdGun = row.active;
  for (int g = 0; g < 3; ++g) guns->level[g] = row.levels[g];
  Entity& pickup = take(gc().ItemDan[0], {2.f, 0.f, 0.f});
  pickup.get<ItemBullet>()->ID = row.id;
  const Ref<Entity> ref = &pickup;
  player().EatItemBull(collider(pickup));
  EXPECT_EQ(guns->active, row.active_after);
  EXPECT_EQ(player().IdGun, row.active_after);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(guns->level[g], row.levels_after[g]) << "gun " << g;
  EXPECT_EQ(shown("EatItem"), 1u);
  frame();
  EXPECT_FALSE(ref) << "collected weapon pickups are destroyed";
}

INSTANTIATE_TEST_SUITE_P(
    Pickups, Ladder,
    ::testing::Values(LadderRow{0, {1, 0, 0}, 0, 0, {2, 0, 0}, "naming the active gun raises it"},
                      LadderRow{0, {2, 0, 0}, 0, 0, {2, 0, 0}, "at 2 it stays 2"},
                      LadderRow{0, {0, 0, 1}, 2, 2, {0, 0, 1}, "another gun: switch at the level it kept"},
                      LadderRow{2, {0, 0, 1}, 3, 2, {0, 0, 2}, "the level-up pickup raises the active gun"},
                      LadderRow{0, {2, 0, 0}, 1, 1, {2, 0, 0}, "gun 1 is switched to"},
                      LadderRow{1, {0, 1, 0}, 7, 1, {0, 1, 0}, "an unknown ID does nothing"}));

TEST_F(PickupTest, WeaponPickupsWorkAfterTheWinButNotWithoutTheEffectController) {
  script(1, "0,0,0");
  build();
  gc().isShowWin = true;
  player().EatItemBull(collider(item(3)));
  EXPECT_EQ(guns->level[0], 1);

  w.destroy(*w.find("EffectController"));
  frame();
  Entity& later = item(3);
  player().EatItemBull(collider(later));
  EXPECT_EQ(guns->level[0], 1) << "the handler ends before the gun changes";
  frame();
  EXPECT_TRUE(later.active());
}

TEST_F(PickupTest, AWeaponPickupTouchingTheShipDestroysItself) {
  script(1, "0,0,0");
  build();
  const Ref<Entity> ref = &item(1, ship_at());
  frame(3);
  EXPECT_FALSE(ref);
}

TEST_F(PickupTest, StarsScoreTwentyUntilTheLevelIsWon) {
  script(1, "0,0,0");
  build();
  player().ScorePlayer = 100;
  Entity& star = take(gc().StarDiem, {1.f, 0.f, 0.f});
  player().EatItemSupport(collider(star));
  EXPECT_EQ(player().ScorePlayer, 120);
  EXPECT_EQ(hb().ScorePlayer->text, "120");
  EXPECT_FALSE(star.active()) << "back in the pool";

  gc().isShowWin = true;
  Entity& late = take(gc().StarDiem, {1.f, 0.f, 0.f});
  player().EatItemSupport(collider(late));
  EXPECT_EQ(player().ScorePlayer, 120);
  EXPECT_TRUE(late.active()) << "it stays where it is";
}

TEST_F(PickupTest, TheTwoKindsWithoutEffectAreOnlyCollected) {
  script(1, "0,0,0");
  build();
  Entity& rocket = w.create("ItemTangRocket2");
  Entity& net = w.create("Net");
  net.tag = "MangBaove";
  const Ref<Entity> r = &rocket, n = &net;
  player().EatItemSupport(rocket.add<CircleCollider>());
  player().EatItemSupport(net.add<CircleCollider>());
  frame();
  EXPECT_FALSE(r);
  EXPECT_FALSE(n);
  EXPECT_EQ(player().ScorePlayer, 0);
}

TEST_F(PickupTest, AHealIsNotCappedUntilTheControllersNextFrame) {
  script(1, "0,0,0");
  build();
  gc().cur_Health = 90.f;
  Entity& heal = take(gc().TangMau, {2.f, 0.f, 0.f});
  Entity& eat = *ship().find_child("Eat");
  heal.get<UpBloodCs>()->on_overlap_begin(collider(eat));
  EXPECT_EQ(gc().cur_Health, 110.f);
  EXPECT_NEAR(hb().calhealth, 1.1f, 1e-6f);
  EXPECT_EQ(bar_fill(), 1.f) << "the uncapped value shows a full bar";
  EXPECT_FALSE(heal.active());
  EXPECT_EQ(shown("Hoimau"), 1u);
  frame();
  EXPECT_EQ(gc().cur_Health, 100.f);

  Entity& other = take(gc().TangMau, {2.f, 0.f, 0.f});
  other.get<UpBloodCs>()->on_overlap_begin(collider(ship()));
  EXPECT_TRUE(other.active()) << "only the collector tagged Eat heals";
}

TEST_F(PickupTest, AHealPickupReachingTheShipHeals) {
  script(1, "0,0,0");
  build();
  gc().cur_Health = 50.f;
  Entity& heal = take(gc().TangMau, ship_at());
  frame(3);
  EXPECT_EQ(gc().cur_Health, 70.f);
  EXPECT_NEAR(bar_fill(), 0.7f, 1e-6f);
  EXPECT_FALSE(heal.active());
}

struct EdgeRow {
  float y;
  bool stays;
};
class BottomEdge : public PickupTest, public ::testing::WithParamInterface<EdgeRow> {};

TEST_P(BottomEdge, WeaponAndHealPickupsGoBackOnlyBelowTheBottomEdge) {
  script(1, "0,0,0");
  build();
  const EdgeRow& row = GetParam();
  Entity& weapon = item(0, {0.f, row.y, 0.f});
  Entity& heal = take(gc().TangMau, {1.f, row.y, 0.f});
  weapon.get<ItemBullet>()->update();
  heal.get<UpBloodCs>()->update();
  EXPECT_EQ(weapon.active(), row.stays) << row.y;
  EXPECT_EQ(heal.active(), row.stays) << row.y;
}

INSTANTIATE_TEST_SUITE_P(HalfHeightFive, BottomEdge,
                         ::testing::Values(EdgeRow{-4.f, true}, EdgeRow{-5.f, true}, EdgeRow{-5.001f, false},
                                           EdgeRow{-7.f, false}));

TEST_F(PickupTest, WeaponPickupsFallAndTheirPictureSpins) {
  script(1, "0,0,0");
  build();
  EXPECT_TRUE(gc().ItemDan[2]->get<Body>()->is_kinematic()) << "the template stands still";
  Entity& weapon = item(2, {0.f, 2.f, 0.f});
  ItemBullet& ib = *weapon.get<ItemBullet>();
  EXPECT_FALSE(weapon.get<Body>()->is_kinematic());
  ASSERT_TRUE(ib.Xoay);
  EXPECT_EQ(ib.Xoay->parent(), &weapon) << "the clone spins its own child";
  frame(30);
  EXPECT_LT(weapon.transform().position().y, 2.f);
  EXPECT_NEAR(ib.Xoay->transform().local_rotation().w, glm::angleAxis(glm::radians(100.f), Vec3{0, 0, 1}).w, 1e-3f)
      << "200 degrees a second for half a second";
  EXPECT_EQ(ib.speed, 4.f);
}

TEST_F(PickupTest, AStarJumpsOnceThenFalls) {
  script(1, "0,0,0");
  build();
  Entity& star = take(gc().StarDiem, {0.f, 1.f, 0.f});
  EXPECT_EQ(star.transform().parent(), gc().Trans.get());
  frame(3);
  const float vy = star.get<Body>()->velocity().y;
  EXPECT_GT(vy, 80.f * Physics::kStep - 3.f * 9.81f * Physics::kStep) << "pushed up by 80 to 99";
  EXPECT_LE(vy, 99.f * Physics::kStep);
  frame(120);
  EXPECT_LT(star.transform().position().y, 1.f) << "gravity brings it down";
  const float speed = star.get<JewellCs>()->speed;
  EXPECT_GE(speed, 2.f);
  EXPECT_LE(speed, 3.f);
}

// Every pickup the ship flies into is heard as it is taken: the score star with its own sparkle,
// every other with "eat".
struct PickupSoundRow {
  const char* what;
  int weapon;  // the weapon pickup of this ID (0 to 3), or -1
  bool heal, star;
  int eats, stars;
};
void PrintTo(const PickupSoundRow& r, std::ostream* os) { *os << r.what; }

class PickupSound : public PickupTest, public ::testing::WithParamInterface<PickupSoundRow> {};

TEST_P(PickupSound, TakingAPickupIsHeard) {
  const PickupSoundRow& row = GetParam();
  script(1, "0,0,0");
  PlayLog& log = PlayLog::install(w);
  build();
  content::install_level_sounds(*SoundController::Instance);
  gc().cur_Health = 50.f;
  Entity* pickup = nullptr;
  if (row.weapon >= 0) pickup = &item(row.weapon, ship_at());
  if (row.heal) pickup = &take(gc().TangMau, ship_at());
  if (row.star) pickup = &take(gc().StarDiem, ship_at());
  ASSERT_NE(pickup, nullptr);
  const Ref<Entity> ref = pickup;
  frame(3);
  EXPECT_TRUE(!ref || !ref->active()) << "it was taken";
  EXPECT_EQ(log.count("eat"), row.eats);
  EXPECT_EQ(log.count("star"), row.stars);
  for (const PlayLog::Start& s : log.of("eat")) EXPECT_EQ(s.bus, Bus::Effects);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickupSound,
                         ::testing::Values(PickupSoundRow{"the active gun's pickup", 0, false, false, 1, 0},
                                           PickupSoundRow{"another gun's pickup", 1, false, false, 1, 0},
                                           PickupSoundRow{"the third gun's pickup", 2, false, false, 1, 0},
                                           PickupSoundRow{"the level-up pickup", 3, false, false, 1, 0},
                                           PickupSoundRow{"a heal", -1, true, false, 1, 0},
                                           PickupSoundRow{"a score star", -1, false, true, 0, 1}));

TEST_F(PickupTest, TheTwoKindsWithoutEffectAreHeardAsTheyAreCollected) {
  script(1, "0,0,0");
  PlayLog& log = PlayLog::install(w);
  build();
  content::install_level_sounds(*SoundController::Instance);
  Entity& rocket = w.create("ItemTangRocket2");
  Entity& net = w.create("Net");
  net.tag = "MangBaove";
  Entity& other = w.create("Rock");  // neither: nothing is collected or heard
  player().EatItemSupport(rocket.add<CircleCollider>());
  player().EatItemSupport(net.add<CircleCollider>());
  player().EatItemSupport(other.add<CircleCollider>());
  EXPECT_EQ(log.count("eat"), 2);
}

// A pickup the handler turns away (no effect controller to show the take) makes no sound.
TEST_F(PickupTest, AWeaponPickupThatIsNotTakenIsNotHeard) {
  script(1, "0,0,0");
  PlayLog& log = PlayLog::install(w);
  build();
  content::install_level_sounds(*SoundController::Instance);
  w.destroy(*w.find("EffectController"));
  frame();
  player().EatItemBull(collider(item(3)));
  EXPECT_EQ(log.count("eat"), 0);
}

}  // namespace
}  // namespace sd::test
