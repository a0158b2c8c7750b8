#include <gtest/gtest.h>

#include "platform/render/animator.hpp"

namespace sd {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
  World world;
  std::shared_ptr<Sprite> f0 = frame(), f1 = frame(), f2 = frame(), base = frame();
  SpriteRenderer* renderer = nullptr;
  Animator* animator = nullptr;

  static std::shared_ptr<Sprite> frame() {
    Image i;
    i.width = i.height = 8;
    return Sprite::from_image(i);
  }

  AnimatorTest() {
    world.make_current();
    auto c = std::make_shared<AnimatorController>();
    AnimationState idle;
    idle.name = "idle";
    AnimationState run;
    run.name = "run";
    run.frames = {f0, f1, f2};
    run.frame_rate = 10.f;
    AnimationState hit;
    hit.name = "hit";
    hit.tint = {{0.f, Color::white()}, {0.5f, Color{1.f, 1.f, 1.f, 0.f}}};
    hit.loop = false;
    hit.next = "idle";
    c->states = {idle, run, hit};
    c->parameters = {"moving"};
    c->transitions = {{"idle", "run", "moving", true}, {"run", "idle", "moving", false}};
    Entity& e = world.create("ship");
    renderer = &e.add<SpriteRenderer>();
    renderer->sprite = base;
    renderer->color = Color::hex(0xff8000);
    animator = &e.add<Animator>();
    animator->controller = c;
  }
  void frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) world.frame(dt);
  }
};

TEST_F(AnimatorTest, StartsInTheFirstStateAndLeavesTheRendererAlone) {
  frames(3);
  EXPECT_EQ(animator->current_state(), "idle");
  EXPECT_EQ(renderer->sprite, base);
}

TEST_F(AnimatorTest, BooleanParametersMoveBetweenStates) {
  frames(1);
  EXPECT_TRUE(animator->set_bool("moving", true));
  EXPECT_TRUE(animator->get_bool("moving"));
  frames(1);
  EXPECT_EQ(animator->current_state(), "run");
  frames(2);  // 0.1 s into the run: the second frame
  EXPECT_EQ(renderer->sprite, f1);
  animator->set_bool("moving", false);
  frames(1);
  EXPECT_EQ(animator->current_state(), "idle");
  EXPECT_EQ(renderer->sprite, base);  // leaving a state restores what the renderer had
}

TEST_F(AnimatorTest, FramesLoop) {
  frames(1);
  animator->set_bool("moving", true);  // else the controller leaves "run" at once
  animator->play("run");
  frames(7);  // 0.35 s: 3.5 frames in, wrapped to the first
  EXPECT_EQ(renderer->sprite, f0);
}

TEST_F(AnimatorTest, PlayingAStateWhoseWayOutHoldsLeavesItAgain) {
  frames(1);
  EXPECT_TRUE(animator->play("run"));
  EXPECT_EQ(renderer->sprite, f0);
  frames(1);  // "moving" is false: run -> idle is taken
  EXPECT_EQ(animator->current_state(), "idle");
}

TEST_F(AnimatorTest, UnknownNamesChangeNothing) {
  frames(1);
  EXPECT_FALSE(animator->play("nope"));
  EXPECT_FALSE(animator->set_bool("nope", true));
  EXPECT_FALSE(animator->get_bool("nope"));
  EXPECT_EQ(animator->current_state(), "idle");
}

TEST_F(AnimatorTest, TintsOverTimeThenGoesOn) {
  frames(1);
  EXPECT_TRUE(animator->play("hit"));
  frames(5);  // 0.25 s: halfway to transparent
  EXPECT_NEAR(renderer->color.a, 0.5f, 1e-3f);
  EXPECT_NEAR(renderer->color.g, Color::hex(0xff8000).g, 1e-3f);  // tint multiplies the colour
  frames(6);
  EXPECT_EQ(animator->current_state(), "idle");
  EXPECT_FLOAT_EQ(renderer->color.a, 1.f);
}

TEST_F(AnimatorTest, StandsStillWhileTheGameIsPaused) {
  frames(1);
  animator->set_bool("moving", true);
  animator->play("run");
  world.time().time_scale = 0.f;
  frames(10);
  EXPECT_FLOAT_EQ(animator->state_time(), 0.f);
  EXPECT_EQ(renderer->sprite, f0);
}

}  // namespace
}  // namespace sd
