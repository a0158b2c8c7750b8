// What a landed shot shows: the white flash on the enemy it hits (ordinary and boss-class), put out
// after a few frames and never carried back into the pool, and the kill's points rising from a
// pooled pop-up that goes back when it has faded.
#include "level_fixture.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "player/shots.hpp"
#include "scenery/score_popup.hpp"

namespace sd::test {
namespace {

class HitFeedbackTest : public LevelFixture {
protected:
  // The fixture's level, with a sprite on every enemy and the score pop-up template wired in.
  void build_with_looks() {
    w.service<Resources>().choose(dir.path());
    w.register_scene("Lever1", [this](World& wd) {
      author(wd, true);
      // Found by name: the components publish themselves only once the scene is built.
      GamePlayController& gc = *wd.find("GamePlayController")->get<GamePlayController>();
      for (auto& t : gc.ListEnemyPrefab) t->add<SpriteRenderer>().sprite = Sprite::from_image(Image{8, 8, {}});
      popupTpl = &wd.create_template("ScorePopup");
      ScorePopup& sp = popupTpl->add<ScorePopup>();
      sp.glyphs = ScorePopup::make_glyphs(wd, 40);
      for (std::size_t i = 0; i < ScorePopup::kPlaces; ++i)
        sp.places[i] = &wd.create("Glyph", &popupTpl->transform()).add<SpriteRenderer>();
      gc.ScorePopup = popupTpl;
      wd.find("ObjectPool")->get<ObjectPool>()->preload.push_back({popupTpl, 2});
    });
    w.load_scene("Lever1");
    frame();
  }
  EnemyCs* park(EnemyCs* e, Vec3 at) {
    w.tweens().kill(e->transform());
    e->cancel_calls();
    e->stop_all_sequences();
    e->transform().set_position(at);
    auto& c = e->entity().add<CircleCollider>();
    c.radius = 0.3f;
    c.is_trigger = true;
    return e;
  }
  Entity* shot_template(int damage) {
    Entity& t = w.create_template("Shot" + std::to_string(damage));
    t.tag = "BulletPlayer";
    t.add<BullPlay1Cs>().scoreDan = damage;
    auto& c = t.add<CircleCollider>();
    c.radius = 0.05f;
    c.is_trigger = true;
    ObjectPool::Get().MakePool(&t, 4);
    return &t;
  }
  void fire(Entity* tpl, Vec3 at) { ObjectPool::Get().Take(tpl, at, Quat{1.f, 0.f, 0.f, 0.f}); }
  static float flash_of(const EnemyCs& e) { return e.entity().get<SpriteRenderer>()->flash; }
  // The pop-ups on screen now.
  std::vector<ScorePopup*> popups() {
    std::vector<ScorePopup*> out;
    for (Entity* e : w.entities())
      if (e && e->active_in_tree())
        if (auto* p = e->get<ScorePopup>()) out.push_back(p);
    return out;
  }

  Entity* popupTpl = nullptr;
};

// 70 health, shots of 10: every hit lights it, and it goes out a few frames later.
TEST_F(HitFeedbackTest, AShotThatLandsFlashesTheEnemyWhiteForAFewFrames) {
  const struct {
    const char* script;
    const char* kind;
  } cases[] = {{"0,0,0", "ordinary"}, {"13", "boss-class"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    script(1, c.script);
    pref("levelgame", 1);
    build_with_looks();
    EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
    if (e->boss_class()) bar->set_active(true);  // the bar its hits are shown on
    ASSERT_EQ(flash_of(*e), 0.f) << "plain before any hit";
    Entity* tpl = shot_template(10);
    fire(tpl, {0.f, 1.f, 0.f});
    frame(2);
    ASSERT_GT(e->healthEnemy, 0.f);
    EXPECT_EQ(flash_of(*e), 1.f) << "lit by the hit";
    EXPECT_EQ(e->entity().get<SpriteRenderer>()->color, Color::white()) << "its colours stay its own";
    frame(static_cast<int>(EnemyCs::kFlashSeconds * 60.f) + 2);
    EXPECT_EQ(flash_of(*e), 0.f) << "out again after kFlashSeconds";
    // A second hit while lit keeps it lit for the whole time from that hit: five frames after
    // the first (past its time) and three after the second it is still lit.
    fire(tpl, {0.f, 1.f, 0.f});
    frame(2);
    fire(tpl, {0.f, 1.f, 0.f});
    frame(3);
    EXPECT_EQ(flash_of(*e), 1.f);
    frame(3);
    EXPECT_EQ(flash_of(*e), 0.f);
  }
}

// The killing shot lights it and gives it back in the same step: the clone in the pool, and the
// next take of it, show no flash.
TEST_F(HitFeedbackTest, AnEnemyKilledMidFlashGoesBackToThePoolUnlit) {
  script(1, "0");
  pref("levelgame", 1);
  build_with_looks();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  Entity* tpl = shot_template(100);
  fire(tpl, {0.f, 1.f, 0.f});
  frame(2);
  ASSERT_TRUE(e->IsDie);
  ASSERT_FALSE(ObjectPool::Instance->is_handed_out(e->entity()));
  EXPECT_EQ(flash_of(*e), 0.f) << "given back unlit";
  // Lit by hand in the pool (as a stray write would leave it): the next take puts it out.
  e->entity().get<SpriteRenderer>()->flash = 1.f;
  Entity* again = ObjectPool::Get().Take(gc().ListEnemyPrefab[0].get(), {0.f, 2.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  ASSERT_EQ(again, &e->entity()) << "the same clone is taken again";
  EXPECT_EQ(flash_of(*e), 0.f);
}

// A kill takes a pop-up from the pool at the enemy, showing "+" and its points; it rises, fades,
// and goes back; the next kill takes the same clone again and the pool does not grow.
TEST_F(HitFeedbackTest, AKillRaisesItsPointsFromThePoolAndGivesThePopUpBack) {
  script(1, "0,0");
  pref("levelgame", 1);
  build_with_looks();
  ObjectPool& pool = ObjectPool::Get();
  const std::size_t made = pool.pooled_count(*popupTpl);  // all idle
  ASSERT_GT(made, 0u);
  ASSERT_TRUE(popups().empty());

  EnemyCs* e = park(live_enemies()[0], {0.5f, 1.f, 0.f});
  e->ScoreValue = 180;
  e->EnemyDie();
  std::vector<ScorePopup*> shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  ScorePopup* p = shown[0];
  EXPECT_EQ(p->points(), 180);
  EXPECT_TRUE(pool.is_handed_out(p->entity()));
  EXPECT_EQ(pool.pooled_count(*popupTpl) + 1, made) << "taken from the idle ones, not made anew";
  int glyphs = 0;
  for (auto& r : p->places)
    if (r->entity().active_in_tree()) ++glyphs;
  EXPECT_EQ(glyphs, 4) << "'+', '1', '8', '0'";
  EXPECT_EQ(p->places[0]->sprite, (*p->glyphs)[0]) << "the '+' first";
  EXPECT_EQ(p->places[1]->sprite, (*p->glyphs)[2]) << "then the digits, '1'";
  const Vec3 start = p->transform().position();
  EXPECT_NEAR(start.x, 0.5f, 1e-5f);
  EXPECT_NEAR(start.y, 1.f, 1e-5f);

  frame(30);
  EXPECT_GT(p->transform().position().y, start.y + 0.3f) << "it rises";
  EXPECT_LT(p->places[0]->color.a, 1.f) << "and fades in its second half";
  frame(static_cast<int>(p->lifetime * 60.f));
  EXPECT_FALSE(pool.is_handed_out(p->entity())) << "back in the pool once faded";
  EXPECT_TRUE(popups().empty());

  EnemyCs* next = park(live_enemies()[0], {-1.f, 0.f, 0.f});
  next->ScoreValue = 7;
  next->EnemyDie();
  shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->points(), 7);
  glyphs = 0;
  for (auto& r : shown[0]->places)
    if (r->entity().active_in_tree()) ++glyphs;
  EXPECT_EQ(glyphs, 2) << "a shorter number hides the places it does not use";
  EXPECT_EQ(pool.pooled_count(*popupTpl) + 1, made) << "one handed out, the rest idle: no new clone";
}

// An enemy worth nothing shows nothing; a level without the template kills as before.
TEST_F(HitFeedbackTest, NoPointsOrNoTemplateShowsNoPopUp) {
  script(1, "0,0");
  pref("levelgame", 1);
  build_with_looks();
  EnemyCs* e = park(live_enemies()[0], {0.f, 1.f, 0.f});
  e->ScoreValue = 0;
  e->EnemyDie();
  EXPECT_TRUE(popups().empty());
  gc().ScorePopup = Ref<Entity>();
  EnemyCs* next = park(live_enemies()[0], {0.f, 1.f, 0.f});
  next->ScoreValue = 50;
  next->EnemyDie();
  EXPECT_TRUE(next->IsDie);
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(PlayerCs::Ins->ScorePlayer, 50) << "the kill still scores";
}

}  // namespace
}  // namespace sd::test
