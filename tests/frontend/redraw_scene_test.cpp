// The window's redraw rule on the real scenes' pictures: paused, the level barely moves
// (its planet turns a twentieth of a degree a frame) and is seldom drawn, while a press on a
// button shows on the very next frame, as a message does on the calmly drifting map; in play
// every frame is drawn.
#include <gtest/gtest.h>

#include <functional>

#include "common/game_world.hpp"
#include "content/content.hpp"
#include "frontend/pause.hpp"
#include "frontend/toast.hpp"
#include "platform/app/draw_frame.hpp"
#include "platform/app/redraw.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd::test {
namespace {

constexpr float kFrame = 1.f / 60.f;

class RedrawSceneTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_scenes(w);
    w.service<Prefs>().set_int(keys::levelgame.name, 2);
    w.service<Prefs>().set_int(keys::EL.name, 0);
  }
  void open(const char* scene) { ASSERT_TRUE(w.load_scene(scene)); }

  // One frame as the window runs it: input, the world's step, the list built; true when the rule
  // draws it (it is then kept as shown).
  bool frame(const std::function<void(Input&)>& fill = {}) {
    Input& in = w.service<Input>();
    in.begin_frame();
    if (fill) fill(in);
    w.frame(kFrame);
    const Screen& s = w.service<Screen>();
    build_draw_list(w, s.width, s.height, list);
    const bool drawn = rule.wants(list, view(), kFrame, static_cast<bool>(fill));
    if (drawn) rule.shown(list, view());
    return drawn;
  }
  int drawn_of(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) drawn += frame() ? 1 : 0;
    return drawn;
  }
  RectI view() { return {0, 0, w.service<Screen>().width, w.service<Screen>().height}; }
  // Frames until one is drawn; then the next one is the first after a picture shown.
  void until_drawn() {
    for (int i = 0; i < 60 && !frame(); ++i) {}
  }
  Pause& pause() { return *w.find_component<Pause>(); }

  DrawList list;
  RedrawRule rule;
};

TEST_F(RedrawSceneTest, InPlayEveryFrameIsDrawnAndPausedFewAre) {
  open(kLevelScene);
  drawn_of(120);  // the level's first frames: the pool fills, the ship flies in
  EXPECT_EQ(drawn_of(60), 60) << "a level in play";
  pause().PauseScreen();
  drawn_of(60);
  // Paused, only the planet turns: its rim moves a tenth of a pixel a frame.
  const int paused = drawn_of(120);
  EXPECT_GT(paused, 0) << "what turns is still drawn as it turns";
  EXPECT_LT(paused, 30);
}

TEST_F(RedrawSceneTest, APressOnThePauseScreenShowsOnTheNextFrame) {
  open(kLevelScene);
  drawn_of(60);
  pause().PauseScreen();
  drawn_of(60);
  Entity* resume = pause().popUpPause->find_child("Panel")->find_child("Resume");
  ASSERT_NE(resume, nullptr);
  const auto corners = resume->get<ui::LayoutBox>()->pixel_corners();
  const Vec2 at = (corners[0] + corners[2]) * 0.5f;

  // The frame after a drawn one shows nothing new by itself (the planet's turn is too small) ...
  until_drawn();
  EXPECT_FALSE(frame());
  // ... but a finger on the button (it darkens while held) is drawn at once ...
  until_drawn();
  const bool pressed = frame([&](Input& in) {
    in.move_mouse(at);
    in.press_mouse(0);
  });
  EXPECT_TRUE(pressed);
  frame([&](Input& in) {
    in.move_mouse({1.f, 1.f});
    in.release_mouse(0);
  });  // let go beside it: nothing is clicked
  EXPECT_TRUE(pause().checktrue) << "still paused";
}

TEST_F(RedrawSceneTest, AMessageOnTheMapShowsOnTheNextFrameThoughItDriftsCalmly) {
  open(kMapScene);
  drawn_of(120);  // untouched: its drift is drawn at the calm rate, every other frame
  until_drawn();
  EXPECT_FALSE(frame());
  until_drawn();
  ASSERT_TRUE(Toast::say(w, "Saved"));
  EXPECT_TRUE(frame());
}

}  // namespace
}  // namespace sd::test
