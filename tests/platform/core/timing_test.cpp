// Named calls, timed sequences and tweens, all in game time.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {
namespace {

constexpr float kDt = 1.f / 60.f;

class Counter : public ComponentOf<Counter> {
public:
  int fired = 0, other = 0;
  std::vector<long long> frames;
  Counter() {
    operation<&Counter::Fire>("Fire");
    operation<&Counter::Other>("Other");
  }
  void Fire() {
    ++fired;
    frames.push_back(world().time().frame_count);
  }
  void Other() { ++other; }
};

class TimingTest : public ::testing::Test {
protected:
  void SetUp() override { world.make_current(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  World world;
};

TEST_F(TimingTest, DelayedCallWaitsWhileTimeScaleIsZero) {
  Counter& c = world.create("C").add<Counter>();
  c.call_later("Fire", 0.5f);
  EXPECT_TRUE(c.calls_pending("Fire"));
  frames(15);  // 0.25 s
  world.time().time_scale = 0.f;
  frames(120);
  EXPECT_EQ(c.fired, 0);
  world.time().time_scale = 1.f;
  frames(14);
  EXPECT_EQ(c.fired, 0);
  frames(1);  // 0.5 s of game time
  EXPECT_EQ(c.fired, 1);
  frames(60);
  EXPECT_EQ(c.fired, 1) << "a delayed call runs once";
  EXPECT_FALSE(c.calls_pending("Fire"));
}

TEST_F(TimingTest, RepeatingCallFiresAtOnceThenEveryPeriod) {
  Counter& c = world.create("C").add<Counter>();
  c.call_every("Fire", 0.f, 0.5f);
  frames(1);
  EXPECT_EQ(c.fired, 1) << "a first delay of 0 fires in the next frame";
  frames(60);
  // Due at 0, 0.5 and 1.0 s of game time: frames 1 (the first after scheduling), 30 and 60.
  EXPECT_EQ(c.frames, (std::vector<long long>{1, 30, 60}));
}

TEST_F(TimingTest, CancelByNameAndCancelAll) {
  Counter& c = world.create("C").add<Counter>();
  c.call_every("Fire", 0.1f, 0.1f);
  c.call_every("Other", 0.1f, 0.1f);
  c.cancel_calls("Fire");
  EXPECT_FALSE(c.calls_pending("Fire"));
  EXPECT_TRUE(c.calls_pending("Other"));
  frames(30);
  EXPECT_EQ(c.fired, 0);
  EXPECT_GT(c.other, 0);
  c.cancel_calls();
  const int other = c.other;
  frames(30);
  EXPECT_EQ(c.other, other);
  EXPECT_FALSE(c.calls_pending());
}

TEST_F(TimingTest, CallsKeepRunningOnInactiveEntitiesAndEndWithDestruction) {
  Entity& e = world.create("C");
  Counter& c = e.add<Counter>();
  c.call_every("Fire", 0.f, 0.1f);
  e.set_active(false);
  frames(7);
  EXPECT_EQ(c.fired, 2) << "deactivation does not cancel calls; components cancel their own";
  world.destroy(e);
  frames(60);
  EXPECT_EQ(world.pending_calls(), 0u);
}

TEST_F(TimingTest, UnknownOperationFiresNothing) {
  Counter& c = world.create("C").add<Counter>();
  c.call_every("SpawnDan", 0.f, 0.2f);
  frames(30);
  EXPECT_EQ(c.fired + c.other, 0);
  EXPECT_TRUE(c.calls_pending("SpawnDan"));
  EXPECT_FALSE(c.call("SpawnDan"));
  EXPECT_TRUE(c.call("Fire"));
  EXPECT_EQ(c.fired, 1);
}

// --- Sequences ---------------------------------------------------------------------------------

struct Trace {
  std::vector<long long> frames;
  bool finished = false;
  bool go = false;  // the condition Steps waits for, set by the test
};

Sequence Steps(World& w, Trace& t) {
  t.frames.push_back(w.time().frame_count);  // runs at once, inside start_sequence
  co_await next_frame();
  t.frames.push_back(w.time().frame_count);
  co_await wait(0.5f);
  t.frames.push_back(w.time().frame_count);
  co_await until([&] { return t.go; });
  t.frames.push_back(w.time().frame_count);
  t.finished = true;
}

TEST_F(TimingTest, SequenceWaitsFramesSecondsAndConditions) {
  Entity& e = world.create("E");
  Counter& owner = e.add<Counter>();
  Trace t;
  frames(1);
  owner.start_sequence(Steps(world, t));
  ASSERT_EQ(t.frames.size(), 1u);
  EXPECT_EQ(t.frames[0], 1);
  frames(1);
  ASSERT_EQ(t.frames.size(), 2u);
  EXPECT_EQ(t.frames[1], 2);
  world.time().time_scale = 0.f;
  frames(100);
  EXPECT_EQ(t.frames.size(), 2u) << "waits count game time";
  world.time().time_scale = 1.f;
  frames(30);
  ASSERT_EQ(t.frames.size(), 3u);
  EXPECT_EQ(t.frames[2], 132);
  frames(10);
  EXPECT_EQ(t.frames.size(), 3u);
  t.go = true;
  frames(1);
  ASSERT_EQ(t.frames.size(), 4u);
  EXPECT_EQ(t.frames[3], 143) << "the condition is seen in the first frame after it holds";
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(world.running_sequences(), 0u);
}

Sequence Forever(Trace& t) {
  for (;;) {
    t.frames.push_back(0);
    co_await next_frame();
  }
}

TEST_F(TimingTest, SequencesStopOnDeactivationDestructionAndRequest) {
  Entity& e = world.create("E");
  Counter& owner = e.add<Counter>();
  Trace a, b, c;
  owner.start_sequence(Forever(a));
  frames(3);
  e.set_active(false);
  frames(3);
  EXPECT_EQ(a.frames.size(), 4u);
  EXPECT_EQ(world.running_sequences(), 0u);
  e.set_active(true);
  frames(3);
  EXPECT_EQ(a.frames.size(), 4u) << "a stopped sequence does not come back";

  owner.start_sequence(Forever(b));
  owner.stop_all_sequences();
  frames(2);
  EXPECT_EQ(b.frames.size(), 1u);

  owner.start_sequence(Forever(c));
  world.destroy(e);
  frames(2);
  EXPECT_EQ(world.running_sequences(), 0u);

  // Not started at all on an inactive entity.
  Entity& off = world.create("Off");
  Counter& oc = off.add<Counter>();
  off.set_active(false);
  Trace d;
  oc.start_sequence(Forever(d));
  EXPECT_TRUE(d.frames.empty());
}

Sequence DeactivatesItself(Entity& e, Trace& t) {
  t.frames.push_back(1);
  co_await next_frame();
  e.set_active(false);  // stops this very sequence: it must not be torn down under itself
  t.frames.push_back(2);
  co_await next_frame();
  t.frames.push_back(3);
}

TEST_F(TimingTest, SequenceThatDeactivatesItsOwnerEndsSafely) {
  Entity& e = world.create("E");
  Counter& owner = e.add<Counter>();
  Trace t;
  owner.start_sequence(DeactivatesItself(e, t));
  frames(5);
  EXPECT_EQ(t.frames, (std::vector<long long>{1, 2}));
  EXPECT_EQ(world.running_sequences(), 0u);
}

// --- Tweens ------------------------------------------------------------------------------------

TEST(EaseTest, OutQuadTiming) {
  EXPECT_FLOAT_EQ(apply_ease(Ease::OutQuad, 0.f), 0.f);
  EXPECT_FLOAT_EQ(apply_ease(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(apply_ease(Ease::OutQuad, 1.f), 1.f);
  EXPECT_FLOAT_EQ(apply_ease(Ease::Linear, 0.25f), 0.25f);
}

TEST_F(TimingTest, MoveTweenUsesOutQuadByDefaultAndCompletesOnce) {
  Entity& e = world.create("E");
  int done = 0;
  world.tweens().move(e.transform(), {10.f, 0.f, 0.f}, 1.f).on_complete([&] { ++done; });
  frames(30);
  EXPECT_NEAR(e.transform().position().x, 7.5f, 1e-3f);
  frames(30);
  EXPECT_NEAR(e.transform().position().x, 10.f, 1e-5f);
  EXPECT_EQ(done, 1);
  frames(60);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(world.tweens().active_count(), 0u);
}

TEST_F(TimingTest, PathTweenTravelsTheCurveAtConstantSpeed) {
  Entity& e = world.create("E");
  const std::array<Vec3, 4> pts{Vec3{2, 0, 0}, Vec3{2, 3, 0}, Vec3{-1, 3, 0}, Vec3{-1, -2, 0}};
  world.tweens().path(e.transform(), pts, 2.f).ease(Ease::Linear);
  std::vector<Vec3> seen{e.transform().position()};
  for (int i = 0; i < 120; ++i) {
    frames(1);
    seen.push_back(e.transform().position());
  }
  std::vector<float> steps;
  for (std::size_t i = 1; i < seen.size(); ++i) steps.push_back(glm::length(seen[i] - seen[i - 1]));
  const float first = steps.front();
  for (float s : steps) EXPECT_NEAR(s, first, first * 0.05f) << "every frame covers the same distance";
  EXPECT_NEAR(glm::length(seen.back() - pts.back()), 0.f, 1e-4f);
  // The curve passes through the waypoints (it is not the straight polyline).
  float closest = 1e9f;
  for (const Vec3& p : seen) closest = std::min(closest, glm::length(p - pts[1]));
  EXPECT_LT(closest, 0.1f);
}

TEST_F(TimingTest, LoopsRestartOrGoBackAndForth) {
  Entity& r = world.create("R");
  Entity& y = world.create("Y");
  int done = 0;
  world.tweens().move(r.transform(), {1, 0, 0}, 1.f).ease(Ease::Linear).loops(-1).on_complete([&] { ++done; });
  world.tweens().move(y.transform(), {1, 0, 0}, 1.f).ease(Ease::Linear).loops(-1, LoopType::BackAndForth);
  frames(90);  // 1.5 s
  EXPECT_NEAR(r.transform().position().x, 0.5f, 1e-3f) << "restart jumps back to the start";
  EXPECT_NEAR(y.transform().position().x, 0.5f, 1e-3f) << "yoyo is on its way back";
  frames(15);
  EXPECT_NEAR(r.transform().position().x, 0.75f, 1e-3f);
  EXPECT_NEAR(y.transform().position().x, 0.25f, 1e-3f);
  frames(600);
  EXPECT_EQ(done, 0) << "an endless tween never completes";

  Entity& f = world.create("F");
  int fin = 0;
  world.tweens()
      .move(f.transform(), {1, 0, 0}, 0.5f)
      .ease(Ease::Linear)
      .loops(2, LoopType::BackAndForth)
      .on_complete([&] { ++fin; });
  frames(61);
  EXPECT_EQ(fin, 1);
  EXPECT_NEAR(f.transform().position().x, 0.f, 1e-5f) << "two yoyo plays end where they began";
}

TEST_F(TimingTest, KillStopsTweensWithoutCompleting) {
  Entity& e = world.create("E");
  Entity& other = world.create("O");
  int done = 0;
  world.tweens().move(e.transform(), {1, 0, 0}, 1.f).on_complete([&] { ++done; });
  world.tweens().scale(e.transform(), {2, 2, 2}, 1.f).on_complete([&] { ++done; });
  world.tweens().move(other.transform(), {1, 0, 0}, 1.f).on_complete([&] { ++done; });
  frames(10);
  const Vec3 at = e.transform().position();
  EXPECT_EQ(world.tweens().kill(e.transform()), 2);
  frames(120);
  EXPECT_EQ(e.transform().position(), at);
  EXPECT_EQ(done, 1) << "only the other transform's tween completed";
}

TEST_F(TimingTest, CompletionMayStartTheNextTween) {
  Entity& e = world.create("E");
  bool second = false;
  world.tweens().move(e.transform(), {1, 0, 0}, 0.25f).on_complete([&] {
    world.tweens().move(e.transform(), {1, 1, 0}, 0.25f).on_complete([&] { second = true; });
  });
  frames(40);
  EXPECT_TRUE(second);
  EXPECT_NEAR(e.transform().position().y, 1.f, 1e-5f);
}

TEST_F(TimingTest, TweenOfADestroyedTransformIsDropped) {
  Entity& e = world.create("E");
  int done = 0;
  world.tweens().move(e.transform(), {1, 0, 0}, 0.5f).on_complete([&] { ++done; });
  world.destroy(e);
  frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(world.tweens().active_count(), 0u);
}

}  // namespace
}  // namespace sd
