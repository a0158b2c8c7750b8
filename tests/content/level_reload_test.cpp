// The level scene loaded again and again the way a player does it, headless, tapping the real
// buttons: win with the ultimate, Next Level, lose, Restart, lose, Map, Play, and round again.
// Every load binds to the same templates, every template the level takes from has a pool, and
// what a load leaves behind is nothing: the live entity count comes back to the same figure.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/map_scene.hpp"
#include "enemies/enemy.hpp"
#include "platform/app/app.hpp"
#include "platform/emitter/bullet_emitter.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/guns.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"

namespace sd::test {
namespace {

std::size_t subtree_size(const Entity& e) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < e.child_count(); ++i) n += subtree_size(*e.child(i));
  return n;
}

// Every template the level scene's components take clones of from the pool.
std::vector<Ref<Entity>> pooled_templates_in_use() {
  std::vector<Ref<Entity>> out;
  const GamePlayController& gc = *GamePlayController::Instance;
  out.insert(out.end(), gc.ListEnemyPrefab.begin(), gc.ListEnemyPrefab.end());
  out.insert(out.end(), gc.ItemDan.begin(), gc.ItemDan.end());
  out.insert(out.end(), {gc.ExplosionDan, gc.StarDiem, gc.TangMau});
  const EffectController& ec = *EffectController::Ins;
  out.insert(out.end(), {ec.Triettieudan, ec.EatItem, ec.Hoimau});
  out.insert(out.end(), {healthBar::Instance->ExplosionDinhDan, healthBar::Instance->ExplosionLost});
  for (const Ref<Entity>& gun : GunController::Ins->Gun_player)
    if (const auto* g = gun->get_in_children<Gun_PlayerCs>()) out.insert(out.end(), g->Bullet.begin(), g->Bullet.end());
  for (const Ref<Entity>& t : gc.ListEnemyPrefab) {
    const EnemyCs* e = t->get<EnemyCs>();
    out.insert(out.end(), e->DanEnemy.begin(), e->DanEnemy.end());
    for (const Ref<Entity>& group : e->LstGroupBull)
      for (const BulletPattern& p : group->get<BulletEmitter>()->patterns) out.push_back(p.bullet);
  }
  std::set<const Entity*> seen;
  std::erase_if(out, [&](const Ref<Entity>& t) { return t && !seen.insert(t.get()).second; });
  return out;
}

class LevelReloadTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_level_support(w);
    w.service<Prefs>().set_int("Itemulti", 1000);
    w.service<Prefs>().set_int("levelgame", 1);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }

  void frame(const std::function<void(Input&)>& fill = {}) {
    Input& in = w.service<Input>();
    in.begin_frame();
    if (fill) fill(in);
    w.frame(1.f / 60.f);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool wait_for(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f) && !done(); ++i) frame();
    return done();
  }

  // A tap with the mouse on the middle of an element on screen, and the frame after it (in which
  // a scene change the tap asked for happens).
  void tap(const char* name) {
    Entity* e = w.find(name);
    ASSERT_NE(e, nullptr) << name << " is not on screen";
    const auto corners = e->get<ui::LayoutBox>()->pixel_corners();
    const Vec2 at = (corners[0] + corners[2]) * 0.5f;
    frame([&](Input& in) {
      in.move_mouse(at);
      in.press_mouse(0);
    });
    frame([&](Input& in) { in.release_mouse(0); });
    frame();
  }

  static bool open(const Ref<Entity>& popup) { return popup && popup->active_in_tree(); }

  // Wins the level in play with one ultimate per wave, and waits for the win popup to grow.
  void win() {
    const GamePlayController& gc = *GamePlayController::Instance;
    for (int wave = 0; wave < 20 && !open(gc.popUpWIn); ++wave) {
      ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 5.f));
      frames(30);  // on its way in
      tap("Ultimate");
      wait_for([&] { return open(gc.popUpWIn) || SpawnEnemyPath::Ins->dem > 0; }, 6.f);
    }
    ASSERT_TRUE(open(gc.popUpWIn)) << "level " << gc.levelgame;
    frames(70);
  }

  // Loses the level in play: the ship, low on health, meets an enemy bullet.
  void lose() {
    frames(20);
    GamePlayController& gc = *GamePlayController::Instance;
    gc.cur_Health = 30.f;
    const Ref<Entity> bullet = gc.ListEnemyPrefab[13]->get<EnemyCs>()->DanEnemy[0];
    ASSERT_TRUE(ObjectPool::Get().Take(bullet.get(), PlayerCs::Ins->transform().position(), Quat{1.f, 0.f, 0.f, 0.f}));
    ASSERT_TRUE(wait_for([&] { return open(gc.popupLost); }, 2.f));
  }

  // The figures of one load, at the end of its first frame.
  struct Load {
    int level = 0;
    std::size_t entities = 0;  // every live entity
    std::size_t clones = 0;    // of those, the pool's clones, idle or handed out, with their children
    std::vector<ObjectId> enemy_templates;
  };
  Load measure() {
    Load l;
    const GamePlayController& gc = *GamePlayController::Instance;
    const ObjectPool& pool = *ObjectPool::Instance;
    l.level = gc.levelgame;
    l.entities = w.entity_count();
    l.clones = subtree_size(pool.entity()) - 1;
    for (const Transform* t : gc.Trans->children())
      if (pool.is_handed_out(t->entity())) l.clones += subtree_size(t->entity());
    for (const Ref<Entity>& t : gc.ListEnemyPrefab) l.enemy_templates.push_back(t->id());
    for (const Ref<Entity>& t : pooled_templates_in_use()) {
      EXPECT_TRUE(t) << "a template the level takes from is missing, level " << l.level;
      if (t) {
        EXPECT_TRUE(pool.has_pool(*t)) << t->name << " has no pool, level " << l.level;
      }
    }
    return l;
  }
};

TEST_F(LevelReloadTest, EveryLoadBindsToTheSameTemplatesAndLeavesNothingBehind) {
  std::vector<Load> loads{measure()};
  for (int round = 0; round < 3; ++round) {
    win();
    tap("NextLevel");
    loads.push_back(measure());
    lose();
    tap("Restart");
    loads.push_back(measure());
    lose();
    tap("Map");
    ASSERT_EQ(w.scene_name(), kMapScene);
    // The map's button of the highest unlocked level, in view since the map opens on it.
    const int current = w.service<Prefs>().get_int("MaxLevel", 1);
    tap(std::to_string(current).c_str());
    ASSERT_EQ(w.scene_name(), kLevelScene);
    loads.push_back(measure());
  }
  ASSERT_EQ(loads.size(), 10u);

  const Load& first = loads.front();
  for (std::size_t k = 1; k < loads.size(); ++k) {
    const Load& l = loads[k];
    SCOPED_TRACE("load " + std::to_string(k + 1) + ", level " + std::to_string(l.level));
    EXPECT_TRUE(l.enemy_templates == first.enemy_templates) << "a later load made templates of its own";
    // Apart from the clones the pool made for a larger wave than any before, a load leaves
    // nothing behind: the same scene, the same templates, the same pool.
    EXPECT_EQ(l.entities - l.clones, first.entities - first.clones);
    // The three loads of a round play the same level: the pool has all it needs, so the figure
    // itself comes back.
    const Load& round_start = loads[1 + (k - 1) / 3 * 3];
    EXPECT_EQ(l.level, round_start.level);
    EXPECT_EQ(l.entities, round_start.entities);
  }
  EXPECT_EQ(loads.back().level, 4);
  EXPECT_EQ(ObjectPool::Instance->plain_takes(), 0u) << "a take found its template without a pool";

  // The report's total is every live entity: the scene, the templates and the idle clones.
  const std::string report = w.service<RunReport>().build(w).str();
  EXPECT_NE(report.find("\"entities_total\": " + std::to_string(w.entity_count())), std::string::npos) << report;
}

}  // namespace
}  // namespace sd::test
