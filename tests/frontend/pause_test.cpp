// The pause screen in the real level scene, driven by presses at its buttons and the back key:
// when pausing is refused, the pending win that waits behind the pause, the popup's frame on
// desktop and after the interstitial on Android, the back key while paused, resume, and restart and
// the level map leaving the scene with every clone back in the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "enemies/enemy.hpp"
#include "frontend/pause.hpp"
#include "platform/app/app.hpp"
#include "platform/app/application.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/player.hpp"
#include "player/ultimate.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

class PauseTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_scenes(w);
  }
  void TearDown() override { Application::set_android(false); }

  // Every live entity apart from the pool's clones (idle or handed out, with their children):
  // the pool makes part of its clones in the background over a level's first frames, so its
  // share grows by itself.
  std::size_t entities_but_clones() const {
    const ObjectPool& pool = *ObjectPool::Instance;
    std::size_t clones = subtree_size(pool.entity()) - 1;
    for (const Transform* t : GamePlayController::Instance->Trans->children())
      if (pool.is_handed_out(t->entity())) clones += subtree_size(t->entity());
    return w.entity_count() - clones;
  }
  static std::size_t subtree_size(const Entity& e) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < e.child_count(); ++i) n += subtree_size(*e.child(i));
    return n;
  }

  void play(int level) {
    prefs().set_int(keys::levelgame.name, level);
    prefs().set_int(keys::EL.name, 0);
    prefs().set_int(keys::Itemulti.name, 100);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
    ASSERT_NE(pause_component(), nullptr);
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
  void seconds(float s) { frames(static_cast<int>(std::lround(s * 60.f))); }
  bool wait_for(const std::function<bool()>& done, float s) {
    for (int i = 0; i < static_cast<int>(s * 60.f) && !done(); ++i) frame();
    return done();
  }

  // A mouse press on the middle of `e`, then the release in the next frame; the click happens in
  // the release frame, and nothing runs after it.
  void click(Entity* e) {
    ASSERT_NE(e, nullptr);
    const auto corners = e->get<ui::LayoutBox>()->pixel_corners();
    const Vec2 at = (corners[0] + corners[2]) * 0.5f;
    frame([&](Input& in) {
      in.move_mouse(at);
      in.press_mouse(0);
    });
    frame([&](Input& in) {
      in.move_mouse(at);
      in.release_mouse(0);
    });
  }
  void back_key() {
    frame([](Input& in) { in.press_key(Key::Back); });
  }

  Pause* pause_component() { return w.find_component<Pause>(); }
  Pause& pause() { return *pause_component(); }
  GamePlayController& gc() { return *GamePlayController::Instance; }
  Prefs& prefs() { return w.service<Prefs>(); }
  // A button of the pause popup's panel.
  Entity* popup_button(const char* name) {
    Entity* popup = pause().popUpPause.get();
    Entity* panel = popup ? popup->find_child("Panel") : nullptr;
    return panel ? panel->find_child(name) : nullptr;
  }
  static bool open(const Ref<Entity>& e) { return e && e->active_in_tree(); }
  bool paused() { return open(pause().popUpPause); }
  std::string popup_in_report() {
    const std::string r = w.service<RunReport>().build(w).str();
    const auto at = r.find("\"popup\": ");
    return at == std::string::npos ? "" : r.substr(at + 9, r.find_first_of(",}", at) - at - 9);
  }

  // Kills the level's waves with the ultimate until the last enemy of the script has died; the
  // win is then pending.
  void kill_every_wave() {
    for (int wave = 0; wave < 20 && SpawnEnemyPath::Ins->tong > 0; ++wave) {
      ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 5.f));
      frames(30);  // on their way in
      const int before = SpawnEnemyPath::Ins->tong;
      click(w.find("Ultimate"));
      // The blast's front reaches the wave within its spread over the view.
      ASSERT_TRUE(wait_for([&] { return SpawnEnemyPath::Ins->tong < before; }, 0.7f));
      // Until the blast is over, or the last enemy has died: the win's delay begins there.
      const UltimateBlast& blast = *w.find("Ultimate")->get<UltimateBlast>();
      ASSERT_TRUE(wait_for([&] { return SpawnEnemyPath::Ins->tong == 0 || !blast.spreading(); }, 1.f));
    }
    ASSERT_EQ(SpawnEnemyPath::Ins->tong, 0);
  }
  // The ship, low on health, meets an enemy bullet.
  void lose() {
    gc().cur_Health = 30.f;
    const Ref<Entity> bullet = gc().ListEnemyPrefab[13]->get<EnemyCs>()->DanEnemy[0];
    ASSERT_TRUE(ObjectPool::Get().Take(bullet.get(), PlayerCs::Ins->transform().position(), Quat{1.f, 0.f, 0.f, 0.f}));
    ASSERT_TRUE(wait_for([&] { return open(gc().popupLost); }, 2.f));
  }
  // Every way of pausing, once each; none may open the popup or stop time.
  void expect_pause_refused(const char* when) {
    SCOPED_TRACE(when);
    back_key();
    pause().PauseScreen();
    if (Entity* b = w.find("Pause")) click(b);  // the button, while the HUD still shows it
    frame([](Input& in) { in.press_key(Key::P); });
    Application::of(w).set_focused(false);
    frame();
    Application::of(w).set_focused(true);
    frames(3);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(pause().checktrue);
    EXPECT_EQ(w.time().time_scale, 1.f);
    if (PlayerCs* pc = PlayerCs::Ins.get()) {
      EXPECT_TRUE(pc->isPlay);
    }
  }
};

TEST_F(PauseTest, ThePauseButtonOpensThePopupInTheFrameOfTheClick) {
  play(3);
  frames(20);
  CameraShake::Ins->shake = 5.f;  // a long shake under way
  pause().ShowLevel->text = "";
  click(w.find("Pause"));
  EXPECT_TRUE(paused()) << "no advertising service on desktop: the popup opens at once";
  EXPECT_EQ(w.time().time_scale, 0.f);
  EXPECT_TRUE(pause().checktrue);
  EXPECT_FALSE(PlayerCs::Ins->isPlay);
  EXPECT_EQ(CameraShake::Ins->shake, 0.f) << "a shake would last as long as the pause";
  EXPECT_EQ(pause().ShowLevel->text, "Level: 3");
  EXPECT_EQ(popup_in_report(), "\"PopupPause\"");

  // Time stands still behind the popup.
  const double clock = w.time().time;
  ASSERT_NE(gc().Trans->child(0), nullptr);
  const Vec3 enemy_at = gc().Trans->child(0)->position();
  frames(30);
  EXPECT_EQ(w.time().time, clock);
  EXPECT_EQ(gc().Trans->child(0)->position(), enemy_at);
}

TEST_F(PauseTest, TheBackKeyPausesAndWhilePausedRewritesTheLabelButNeverResumes) {
  play(7);
  frames(10);
  back_key();
  EXPECT_TRUE(paused()) << "in the frame of the key";
  EXPECT_EQ(pause().ShowLevel->text, "Level: 7");
  for (int k = 0; k < 3; ++k) {
    pause().ShowLevel->text = "stale";
    back_key();
    EXPECT_EQ(pause().ShowLevel->text, "Level: 7");
    frames(5);
    EXPECT_TRUE(paused());
    EXPECT_EQ(w.time().time_scale, 0.f);
    EXPECT_FALSE(PlayerCs::Ins->isPlay);
  }
}

// The window losing focus pauses as a call does on a phone; P and the controller's Start pause and
// resume through the buttons' shortcuts.
TEST_F(PauseTest, LosingFocusPausesAndThePauseKeysPauseAndResume) {
  play(3);
  frames(10);
  Application::of(w).set_focused(false);
  frame();
  EXPECT_TRUE(paused());
  EXPECT_EQ(w.time().time_scale, 0.f);
  frames(5);
  Application::of(w).set_focused(true);
  frames(5);
  EXPECT_TRUE(paused()) << "coming back leaves it paused";
  frame([](Input& in) { in.press_key(Key::P); });
  EXPECT_FALSE(paused()) << "P on the popup is its resume";
  EXPECT_EQ(w.time().time_scale, 1.f);
  frame([](Input& in) { in.press_pad(PadButton::Start); });
  EXPECT_TRUE(paused()) << "Start is the HUD's pause button";
  frame([](Input& in) { in.press_pad(PadButton::Start); });
  EXPECT_FALSE(paused());
  // Losing focus while paused changes nothing, and the next loss after resuming pauses again.
  Application::of(w).set_focused(false);
  frame();
  ASSERT_TRUE(paused());
  click(popup_button("Resume"));
  EXPECT_FALSE(paused()) << "the focus is still away: resuming is the player's choice";
  Application::of(w).set_focused(true);
  frame();
  Application::of(w).set_focused(false);
  frame();
  EXPECT_TRUE(paused());
}

// Space and Shift press the HUD's ultimate and shield buttons; the controller's A and B too.
TEST_F(PauseTest, TheItemKeysPressTheHudsButtonsButNotWhilePaused) {
  prefs().set_int(keys::Itemprotect.name, 5);
  play(3);
  frames(30);
  const int ulti = keys::read(prefs(), keys::Itemulti), shields = keys::read(prefs(), keys::Itemprotect);
  frame([](Input& in) { in.press_key(Key::Space); });
  EXPECT_EQ(keys::read(prefs(), keys::Itemulti), ulti - 1);
  frame([](Input& in) { in.press_key(Key::Shift); });
  EXPECT_EQ(keys::read(prefs(), keys::Itemprotect), shields - 1);
  frames(400);  // the shield runs out
  frame([](Input& in) { in.press_pad(PadButton::A); });
  frame([](Input& in) { in.press_pad(PadButton::B); });
  EXPECT_EQ(keys::read(prefs(), keys::Itemulti), ulti - 2);
  EXPECT_EQ(keys::read(prefs(), keys::Itemprotect), shields - 2);
  back_key();
  ASSERT_TRUE(paused());
  frame([](Input& in) { in.press_key(Key::Space); });
  frame([](Input& in) { in.press_key(Key::Shift); });
  EXPECT_EQ(keys::read(prefs(), keys::Itemulti), ulti - 2) << "the popup covers the HUD";
  EXPECT_EQ(keys::read(prefs(), keys::Itemprotect), shields - 2);
}

TEST_F(PauseTest, ResumeRestoresTimeAndPlayWithTheButtonSound) {
  play(2);
  frames(10);
  back_key();
  ASSERT_TRUE(paused());
  frames(20);
  click(popup_button("Resume"));
  EXPECT_FALSE(paused());
  EXPECT_FALSE(pause().checktrue);
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_TRUE(PlayerCs::Ins->isPlay);
  EXPECT_EQ(popup_in_report(), "null");
  bool click_playing = false;
  for (const Ref<AudioSource>& s : SoundController::Instance->Sources)
    if (s && s->clip == SoundController::Instance->button && s->is_playing()) click_playing = true;
  EXPECT_TRUE(click_playing);
  const double clock = w.time().time;
  frames(6);
  EXPECT_NEAR(w.time().time - clock, 0.1, 1e-6) << "game time runs again";
}

TEST_F(PauseTest, PausingIsRefusedAfterTheWinAndAfterTheLoss) {
  play(1);
  kill_every_wave();
  seconds(1.6f);
  ASSERT_TRUE(gc().isShowWin);
  expect_pause_refused("won, the popup not open yet");
  ASSERT_TRUE(wait_for([&] { return open(gc().popUpWIn); }, 3.f));
  expect_pause_refused("won, the popup open");

  play(1);
  frames(20);
  lose();
  ASSERT_TRUE(gc().isShowGameOver);
  expect_pause_refused("lost, the popup open");
  EXPECT_EQ(popup_in_report(), "\"PopupLost\"");
}

// Pausing right after the last kill: the win's delay counts game time, so it waits for as long
// as the pause lasts and goes on after resume.
TEST_F(PauseTest, APendingWinWaitsBehindThePauseAndGoesOnAfterResume) {
  play(1);
  kill_every_wave();
  EXPECT_EQ(keys::read(prefs(), keys::MaxLevel), 2) << "raised at the last kill";
  frames(30);
  click(w.find("Pause"));
  ASSERT_TRUE(paused()) << "allowed: the win is only pending";
  seconds(5.f);
  EXPECT_FALSE(gc().isShowWin);
  EXPECT_FALSE(open(gc().popUpWIn));
  click(popup_button("Resume"));
  ASSERT_FALSE(paused());
  // About 0.55 s of game time passed between the kill and the pause; 0.95 s are left.
  seconds(0.8f);
  EXPECT_FALSE(gc().isShowWin) << "1.5 s of game time since the kill have not passed yet";
  seconds(0.3f);
  EXPECT_TRUE(gc().isShowWin);
  EXPECT_TRUE(wait_for([&] { return open(gc().popUpWIn); }, 2.1f));
  expect_pause_refused("won");
}

TEST_F(PauseTest, OnAndroidThePopupOpensAfterTheInterstitial) {
  Application::set_android(true);
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  ads.close_after_frames = 4;
  play(4);
  ads.show_banner();
  frames(10);
  click(w.find("Pause"));
  EXPECT_TRUE(ads.interstitial_showing());
  EXPECT_FALSE(ads.banner_shown());
  EXPECT_FALSE(paused()) << "not before the advert closes";
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_FALSE(PlayerCs::Ins->isPlay);
  EXPECT_TRUE(pause().checktrue);
  EXPECT_TRUE(wait_for([&] { return paused(); }, 0.5f));
  EXPECT_EQ(w.time().time_scale, 0.f);
  EXPECT_EQ(pause().ShowLevel->text, "Level: 4");

  // The back key while paused asks for another advert and stays paused.
  back_key();
  EXPECT_EQ(ads.interstitials_shown(), 2);
  frames(10);
  EXPECT_TRUE(paused());
  EXPECT_EQ(w.time().time_scale, 0.f);
  click(popup_button("Resume"));
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_TRUE(PlayerCs::Ins->isPlay);
}

// Game time runs while the advert shows. A win that comes in meanwhile must not be covered by a
// pause popup that nothing can close (resume is refused once the level is won).
TEST_F(PauseTest, OnAndroidAWinDuringTheAdvertOpensNoPauseAndTheWinGoesOn) {
  Application::set_android(true);
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  play(1);
  kill_every_wave();
  click(w.find("Pause"));
  ASSERT_TRUE(ads.interstitial_showing());
  seconds(1.6f);
  ASSERT_TRUE(gc().isShowWin);
  ads.close_interstitial();
  frames(3);
  EXPECT_FALSE(paused());
  EXPECT_FALSE(pause().checktrue);
  EXPECT_TRUE(PlayerCs::Ins->isPlay);
  EXPECT_EQ(w.time().time_scale, 1.f);
  ads.close_after_frames = 0;  // the win's own advert
  EXPECT_TRUE(wait_for([&] { return open(gc().popUpWIn); }, 3.f));
}

// Restart and the level map from the pause popup: every clone goes back to the pool first, and
// the next scene runs at time scale 1.
TEST_F(PauseTest, RestartAndMapFromThePopupLeaveTheSceneCleanly) {
  play(2);
  const std::size_t first_frame_entities = entities_but_clones();
  seconds(1.5f);
  back_key();
  ASSERT_TRUE(paused());
  click(popup_button("Restart"));
  frame();  // the reload
  ASSERT_EQ(w.scene_name(), kLevelScene);
  EXPECT_EQ(gc().levelgame, 2);
  EXPECT_EQ(entities_but_clones(), first_frame_entities) << "the same level's first frame: nothing left behind";
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_FALSE(paused());
  EXPECT_FALSE(pause().checktrue);
  EXPECT_TRUE(PlayerCs::Ins->isPlay);

  seconds(1.5f);
  back_key();
  ASSERT_TRUE(paused());
  const ObjectPool& pool = *ObjectPool::Instance;
  std::size_t handed_out = 0;
  for (const Transform* t : gc().Trans->children()) handed_out += pool.is_handed_out(t->entity());
  ASSERT_GT(handed_out, 0u);
  const std::size_t idle = pool.pooled_count();
  click(popup_button("Map"));
  frames(2);
  EXPECT_EQ(w.scene_name(), "MapLevel");
  EXPECT_EQ(ObjectPool::Instance->pooled_count(), idle + handed_out) << "every clone back in the pool";
  EXPECT_EQ(w.time().time_scale, 1.f) << "the map runs";
}

}  // namespace
}  // namespace sd::test
