// The attract mode in a world of its own: the real menu and level scenes, the pilot's hook run
// before every frame as the run loop runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/content.hpp"
#include "frontend/attract.hpp"
#include "pilot/autopilot.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "services/read_write_file.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

class AttractTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_scenes(w);
    pilot::install_autopilot(w);
    ASSERT_TRUE(w.load_scene("Main Menu"));
  }
  // One frame as the run loop plays it; `player` is what the player does in it.
  void frame(const std::function<void(Input&)>& player = {}) {
    Input& in = w.service<Input>();
    in.begin_frame();
    if (player) player(in);
    for (auto& hook : w.service<FrameHooks>().before_frame) hook(w);
    w.frame(1.f / 60.f);
  }
  // A press, and its release in the next frame.
  void touch() {
    frame([](Input& in) {
      in.move_mouse({200.f, 300.f});
      in.press_mouse(0);
    });
    frame([](Input& in) { in.release_mouse(0); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

TEST_F(AttractTest, TheDemoIsMutedOnScratchStorageAndTheFirstTouchBringsEverythingBack) {
  Prefs& prefs = w.service<Prefs>();
  prefs.set_int(keys::Money.name, 321);
  AudioDevice& sound = audio(w);
  sound.set_listener_volume(0.5f);
  const std::string folder = w.service<DataFolder>().path();
  AttractSession& session = w.service<AttractSession>();

  frames(static_cast<int>(AttractSession::kIdleSeconds * 60.f) - 5);
  EXPECT_FALSE(session.active());
  touch();  // a touch starts the count again
  frames(static_cast<int>(AttractSession::kIdleSeconds * 60.f) - 5);
  EXPECT_FALSE(session.active()) << "the menu was touched less than 20 s ago";
  frames(10);
  ASSERT_TRUE(session.active());
  frames(2);
  ASSERT_EQ(w.scene_name(), "Lever1");
  EXPECT_EQ(w.service<pilot::Autopilot>().role(), pilot::Role::Attract);
  EXPECT_EQ(sound.listener_volume(), 0.f);
  EXPECT_TRUE(sound.listener_paused());
  EXPECT_TRUE(prefs.in_scratch());
  const std::string scratch = w.service<DataFolder>().path();
  EXPECT_NE(scratch, folder);
  EXPECT_TRUE(std::filesystem::is_directory(scratch));
  prefs.set_int(keys::Money.name, 99999);  // as a win in the demo would

  frames(120);
  EXPECT_EQ(w.scene_name(), "Lever1") << "the demo plays on by itself";
  touch();
  frames(1);
  EXPECT_EQ(w.scene_name(), "Main Menu");
  EXPECT_FALSE(session.active());
  EXPECT_EQ(w.service<pilot::Autopilot>().role(), pilot::Role::Off);
  EXPECT_EQ(sound.listener_volume(), 0.5f);
  EXPECT_FALSE(sound.listener_paused());
  EXPECT_FALSE(prefs.in_scratch());
  EXPECT_EQ(keys::read(prefs, keys::Money), 321);
  EXPECT_EQ(w.service<DataFolder>().path(), folder);
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch folder goes";
}

// Whether the event system draws `e`: some canvas above it is among those it draws.
bool drawn(World& w, const Entity& e) {
  const auto& canvases = w.service<ui::UiSystem>().canvases();
  for (const Entity* p = &e; p; p = p->parent())
    if (const ui::Canvas* c = p->get<ui::Canvas>())
      if (std::find(canvases.begin(), canvases.end(), c) != canvases.end()) return true;
  return false;
}

// Under the menu's face the demo's HUD is not drawn (its level and score would show between the
// buttons), while the demo's ship flies on and the menu's face is drawn; a level the player plays
// draws its HUD.
TEST_F(AttractTest, TheDemosHudDoesNotShowThroughTheMenu) {
  frames(static_cast<int>(AttractSession::kIdleSeconds * 60.f) + 5);
  ASSERT_TRUE(w.service<AttractSession>().active());
  frames(30);
  ASSERT_EQ(w.scene_name(), "Lever1");
  Entity* score = w.find("HUD") ? w.find("HUD")->find_child("Score") : nullptr;
  ASSERT_NE(score, nullptr);
  EXPECT_FALSE(drawn(w, *score));
  Entity* face = w.find("AttractCanvas");
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(drawn(w, *face->find_child("Play")));
  touch();
  frames(2);
  ASSERT_EQ(w.scene_name(), "Main Menu");
  w.service<Prefs>().set_int(keys::levelgame.name, 1);
  ASSERT_TRUE(w.load_scene("Lever1"));
  frames(2);
  score = w.find("HUD") ? w.find("HUD")->find_child("Score") : nullptr;
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(drawn(w, *score));
}

// The player's pilot playing, or a second demo asked for during one, starts nothing.
TEST_F(AttractTest, NoDemoWhileThePilotPlays) {
  frame();
  w.service<pilot::Autopilot>().set_role(pilot::Role::Player);
  AttractSession& session = w.service<AttractSession>();
  EXPECT_FALSE(session.begin(w));
  w.service<pilot::Autopilot>().set_role(pilot::Role::Off);
  ASSERT_TRUE(session.begin(w));
  EXPECT_FALSE(session.begin(w));
  session.end(w);
  frames(2);
  EXPECT_FALSE(session.active());
}

// The demo's own save still with the background writer when the menu comes back (a slow disk):
// the scratch folder goes only once that write has ended, nothing says that progress cannot be
// saved, and nothing is left in the temporary folder.
TEST_F(AttractTest, TheScratchFolderGoesAfterTheDemosQueuedSaveWithoutAFalseWarning) {
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  writer.set_enabled(true);
  files::before_rename_hook = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  AttractSession& session = w.service<AttractSession>();
  frame();
  ASSERT_TRUE(session.begin(w));
  frames(2);
  ASSERT_EQ(w.scene_name(), "Lever1");
  const std::string scratch = w.service<DataFolder>().path();
  testing::internal::CaptureStderr();
  ReadWriteFile::SaveList(LevelList(10, LevelInfor(3, 0)), "score");  // as the demo's win does
  EXPECT_TRUE(writer.busy(scratch + "/score.sk"));
  touch();
  frames(3);
  writer.drain();
  frames(ListFiles::kRetryFrames + 5);  // a failed save would be written again by now
  writer.drain();
  const std::string err = testing::internal::GetCapturedStderr();
  files::before_rename_hook = nullptr;
  writer.set_enabled(false);
  EXPECT_EQ(w.scene_name(), "Main Menu");
  EXPECT_FALSE(session.active());
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch folder goes";
  EXPECT_EQ(err.find("cannot be saved"), std::string::npos) << err;
  EXPECT_EQ(err.find("Luu loi"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("score.sk"))) << "the demo's list never reaches the player's folder";
}

}  // namespace
}  // namespace sd::test
