// Steering the ship: relative drags with the mouse and the first touch, the band, the follow
// rate; steering by keys, the d-pad and the stick; the testing keys; and the plain drag of
// PlayerController.
#include <cmath>
#include <functional>

#include "platform/app/app.hpp"
#include "ship_fixture.hpp"
#include "words/game_options.hpp"

namespace sd::test {
namespace {

// The 720 x 1280 view shows 5.625 x 10 world units: 128 pixels per unit both ways. Pixel rows
// and columns in steps of 80 map to world points that floats hold exactly.
constexpr float kPx = 128.f;
// Half of 720 and half of 1280 pixels. An offset of kPx from here is one world unit, and pixel
// rows count downwards, so a drag up has a negative y.
const Vec2 kCentre{360.f, 640.f};  // the world origin

using DragTest = ShipFixture;

// Moves first and presses second, so the press lands at `px`. The button then stays down over the
// following frames until a release_mouse.
auto press_at(Vec2 px) {
  return [px](Input& in) {
    in.move_mouse(px);
    in.press_mouse(0);
  };
}
// Leaves the button as it is: a drag is one press_at frame followed by hold_at frames.
auto hold_at(Vec2 px) {
  return [px](Input& in) { in.move_mouse(px); };
}

TEST_F(DragTest, SetUpSelectsGunZeroAndMeasuresTheView) {
  build();
  EXPECT_EQ(player->IdGun, 0);
  EXPECT_TRUE(gunEntity[0]->active());
  EXPECT_FALSE(gunEntity[1]->active());
  EXPECT_FALSE(gunEntity[2]->active());
  EXPECT_TRUE(player->isPlay);
  EXPECT_EQ(player->max_y(), 5.f);
  EXPECT_FLOAT_EQ(player->max_x(), 2.8125f);
  EXPECT_EQ(player->HeartNum, 3);
  EXPECT_EQ(PlayerCs::Ins.get(), player);
}

TEST_F(DragTest, WithoutAGunControllerTheSetUpStopsAndTheShipCannotMove) {
  build([](World& wd) { wd.find("Player")->get<GunController>()->set_enabled(false); });
  // A disabled controller is never created, so it never published itself.
  ASSERT_EQ(GunController::Ins.get(), nullptr);
  // With both limits at zero the band would need 0 < x < 0 and 0.3 < y < -0.5, which no point
  // meets, so each drag target is refused.
  EXPECT_EQ(player->max_x(), 0.f);
  EXPECT_EQ(player->max_y(), 0.f);
  EXPECT_FALSE(player->isPlay);
  const Vec3 before = ship_pos();
  frame(1, press_at(kCentre));
  frame(10, hold_at(kCentre + Vec2{40.f, -40.f}));
  EXPECT_EQ(ship_pos(), before) << "no target passes an empty band";
}

TEST_F(DragTest, PressAndHoldWithoutMovementLeavesTheShipWhereItIs) {
  build();
  const Vec3 before = ship_pos();
  frame(1, press_at({200.f, 900.f}));
  frame(30, hold_at({200.f, 900.f}));
  EXPECT_EQ(ship_pos(), before);
  // The target is built from the ship's position plus the pointer's movement, so without movement
  // the two are equal and the easing has no way to cover.
  EXPECT_EQ(player->PlayerPos, Vec2(before.x, before.y)) << "the target is the ship's own position";
}

TEST_F(DragTest, ThePressDoesNotMoveTheShipToThePointer) {
  build();
  const Vec3 before = ship_pos();
  // The pointer is 240 pixels right of the centre and 440 above it, 1.875 and 3.4375 units. A
  // target taken from the pointer's place would show here as a large jump.
  frame(1, press_at({600.f, 200.f}));  // far from the ship
  EXPECT_EQ(ship_pos(), before);
}

// `moved` is speed / 60 held at 1: 15 gives 15 / 60 = 0.25, and 600 gives 10, which is cut to 1 so
// that the ship lands on its target instead of flying past it.
struct FollowCase {
  float speed;
  float moved;  // of a 1-unit drag, after one frame
};

TEST_F(DragTest, EachFrameCoversSpeedTimesFrameTimeOfTheWay) {
  build();
  const FollowCase cases[] = {{0.f, 0.f}, {15.f, 0.25f}, {30.f, 0.5f}, {60.f, 1.f}, {600.f, 1.f}};
  float dir = 1.f;
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.speed);
    player->speed = c.speed;
    frame(1, press_at(kCentre));
    const Vec3 before = ship_pos();
    frame(1, hold_at(kCentre + Vec2{dir * kPx, 0.f}));
    EXPECT_NEAR(ship_pos().x - before.x, dir * c.moved, 1e-5f);
    EXPECT_EQ(ship_pos().y, before.y);
    EXPECT_EQ(ship_pos().z, 0.f);
    // Ends this drag, so that the pointer's way back to the centre comes with a new press and does
    // not count as movement of the old drag.
    frame(1, [](Input& in) { in.release_mouse(0); });
    // Alternating the direction keeps the ship near its start. Five drags to the same side would
    // add up to 2.75 units, close to the edge at 2.8125.
    dir = -dir;
  }
}

TEST_F(DragTest, WithTheButtonHeldTheShipKeepsClosingOnTheTarget) {
  build();
  frame(1, press_at(kCentre));
  frame(1, hold_at(kCentre + Vec2{kPx, 0.f}));
  const float after_one = ship_pos().x;
  frame(20, hold_at(kCentre + Vec2{kPx, 0.f}));  // the pointer rests
  EXPECT_GT(ship_pos().x, after_one);
  // At speed 24 a frame covers 24 / 60 = 0.4 of the way and leaves 0.6 of it. After 21 frames 0.6
  // to the power of 21, about 0.00002 units, is left, well within the tolerance.
  EXPECT_NEAR(ship_pos().x, 1.f, 1e-3f);
}

TEST_F(DragTest, AtTimeScaleZeroTheShipStaysButTheTargetStillMoves) {
  build();
  frame(1, press_at(kCentre));
  w.time().time_scale = 0.f;
  const Vec3 before = ship_pos();
  frame(1, hold_at(kCentre + Vec2{kPx, 0.f}));
  EXPECT_EQ(ship_pos(), before);
  // The target takes the pointer's movement as it is, with no time factor. The easing is scaled by
  // the frame time, which is zero here, so the two come apart.
  EXPECT_FLOAT_EQ(player->PlayerPos.x, before.x + 1.f);
}

// A drag from the world origin by `delta` pixels with the ship placed so that the target lands
// exactly on `edge` (x when `horizontal`, else y).
struct EdgeCase {
  const char* name;
  bool horizontal;
  // 80 pixels are 0.625 units, so the sideways drags cover 1.25 units and the upright ones 2.5.
  Vec2 delta;    // pointer movement, pixels
  float inward;  // one pixel back towards the band, in pixels along the axis
};

TEST_F(DragTest, TargetsExactlyOnTheBandEdgesAreRefused) {
  speed = 600.f;  // lands on an accepted target in one frame
  build();
  const float mx = player->max_x(), my = player->max_y();
  // In the order of the cases below. The band is not symmetric in y: with max_y at 5 it runs from
  // -4.7 to 4.5.
  const float edges[] = {mx, -mx, my - 0.5f, 0.3f - my};
  const EdgeCase cases[] = {
      {"right", true, {2.f * 80.f, 0.f}, -1.f},
      {"left", true, {-2.f * 80.f, 0.f}, 1.f},
      {"top", false, {0.f, -4.f * 80.f}, 1.f},
      {"bottom", false, {0.f, 4.f * 80.f}, -1.f},
  };
  for (int k = 0; k < 4; ++k) {
    const EdgeCase& c = cases[k];
    SCOPED_TRACE(c.name);
    // The length of the drag comes from the camera and not from a division by kPx, so that it
    // carries the same rounding as the camera's world points.
    const Vec3 p0 = Camera::main()->screen_to_world(kCentre);
    const Vec3 p1 = Camera::main()->screen_to_world(kCentre + c.delta);
    const float d = c.horizontal ? p1.x - p0.x : p1.y - p0.y;
    // The ship starts one drag short of the edge. For "right" that is 2.8125 - 1.25 = 1.5625, for
    // "top" 4.5 - 2.5 = 2. The other axis keeps a value well inside the band, so that a refusal
    // can come from the tested edge alone.
    Vec3 place{0.f, -2.f, 0.f};
    (c.horizontal ? place.x : place.y) = edges[k] - d;
    // Exact equality is the premise of the case: a sum a hair inside would be accepted and a hair
    // outside would not test the strict bound.
    ASSERT_EQ((c.horizontal ? place.x : place.y) + d, edges[k]) << "the target lands exactly on the edge";
    player->transform().set_position(place);
    frame(1, press_at(kCentre));
    frame(1, hold_at(kCentre + c.delta));
    EXPECT_EQ(ship_pos(), place) << "strict bound: refused";
    const Vec2 back = c.horizontal ? Vec2{c.inward, 0.f} : Vec2{0.f, c.inward};
    // One pixel is 1/128 of a unit. The target now lies that far inside the edge, and at speed 600
    // the ship reaches it in this frame.
    frame(1, hold_at(kCentre + c.delta + back));
    EXPECT_NE(ship_pos(), place) << "one pixel inside is accepted";
    frame(1, [](Input& in) { in.release_mouse(0); });
  }
}

// The target keeps the movement that was refused. The ship starts at 1.8125 with the edge at
// 2.8125; the targets are 3.8125, 3.3125 and 2.8125, all refused, and then 2.75. The first
// accepted frame covers 0.4 of the remaining 0.9375, which brings the ship to 2.1875.
TEST_F(DragTest, OvershootMustBeTakenBackBeforeTheShipFollowsAgain) {
  build();
  const float mx = player->max_x();
  player->transform().set_position({mx - 1.f, -2.f, 0.f});  // 1.8125: exact
  frame(1, press_at(kCentre));
  const Vec3 parked = ship_pos();
  frame(1, hold_at(kCentre + Vec2{2.f * kPx, 0.f}));  // target 1 unit past the right edge
  EXPECT_EQ(ship_pos(), parked) << "not pushed onto the edge";
  frame(1, hold_at(kCentre + Vec2{1.5f * kPx, 0.f}));  // 0.5 back
  EXPECT_EQ(ship_pos(), parked);
  frame(1, hold_at(kCentre + Vec2{1.0f * kPx, 0.f}));  // a further 0.5: exactly on the edge
  EXPECT_EQ(ship_pos(), parked);
  frame(1, hold_at(kCentre + Vec2{1.0f * kPx - 8.f, 0.f}));  // just inside
  EXPECT_GT(ship_pos().x, parked.x) << "follows again, towards the target inside the band";
  EXPECT_LT(ship_pos().x, mx);
}

TEST_F(DragTest, OnlyTheFirstTouchSteers) {
  build();
  const Vec3 before = ship_pos();
  frame(1, [](Input& in) { in.touch_event(1, {200.f, 900.f}, TouchPhase::Began); });
  frame(1, [](Input& in) { in.touch_event(2, {500.f, 900.f}, TouchPhase::Began); });
  // The first finger is still down and at rest. Steering by the newest finger, or by the sum of
  // both, would move the ship in these frames.
  frame(5, [](Input& in) { in.touch_event(2, {500.f + 60.f, 900.f - 60.f}, TouchPhase::Moved); });
  EXPECT_EQ(ship_pos(), before) << "the second finger is ignored";
  frame(1, [](Input& in) { in.touch_event(1, {200.f + 64.f, 900.f}, TouchPhase::Moved); });
  EXPECT_GT(ship_pos().x, before.x) << "the first finger moves it";
}

// This is where a touch differs from a held mouse button: the ship eases in the frames in which
// the finger moves and stands while it rests. The rest of the way is kept in the target and taken
// up at the next movement.
TEST_F(DragTest, AStillTouchDoesNotMoveTheShipUntilItMovesAgain) {
  build();
  frame(1, [](Input& in) { in.touch_event(7, kCentre, TouchPhase::Began); });
  frame(1, [](Input& in) { in.touch_event(7, kCentre + Vec2{kPx, 0.f}, TouchPhase::Moved); });
  const float after_move = ship_pos().x;
  EXPECT_NEAR(after_move, 0.4f, 1e-5f) << "24 x 1/60 of the way";
  frame(30);  // the finger rests: stationary
  EXPECT_EQ(ship_pos().x, after_move);
  // One more pixel puts the target at 1 + 1/128. The ship covers 0.4 of what is left from 0.4,
  // about 0.243, and not 0.4 of that single pixel.
  frame(1, [](Input& in) { in.touch_event(7, kCentre + Vec2{kPx + 1.f, 0.f}, TouchPhase::Moved); });
  EXPECT_NEAR(ship_pos().x, after_move + (1.f + 1.f / kPx - after_move) * 0.4f, 1e-5f) << "catches up";
  frame(1, [](Input& in) { in.touch_event(7, kCentre, TouchPhase::Ended); });
  // Read after the frame of the lift, so what the Ended event itself does to the ship is left
  // open. The frames after it must leave the ship alone.
  const float lifted = ship_pos().x;
  frame(5);
  EXPECT_EQ(ship_pos().x, lifted);
}

// Both inputs report the same movement of one unit. Added twice, it would put the target two units
// away; instead the second input eases once more towards the same target.
TEST_F(DragTest, MouseAndTouchInOneFrameAddTheMoveOnceButEaseTwice) {
  build();
  const float x0 = ship_pos().x;
  frame(1, [](Input& in) {
    press_at(kCentre)(in);
    in.touch_event(3, kCentre, TouchPhase::Began);
  });
  frame(1, [](Input& in) {
    hold_at(kCentre + Vec2{kPx, 0.f})(in);
    in.touch_event(3, kCentre + Vec2{kPx, 0.f}, TouchPhase::Moved);
  });
  const float t = 0.4f;
  // The first easing covers 0.4 and the second 0.4 of the remaining 0.6, which makes 0.64 of a
  // unit in one frame.
  const float x1 = x0 + (x0 + 1.f - x0) * t;
  const float x2 = x1 + (x0 + 1.f - x1) * t;
  EXPECT_NEAR(ship_pos().x, x2, 1e-5f);
  EXPECT_FLOAT_EQ(player->PlayerPos.x, x0 + 1.f) << "the target moved by the pointer's movement once";
}

TEST_F(DragTest, TestingKeysChangeTheGunAndItsLevelOnlyWhenSwitchedOn) {
  build();
  frame(1, [](Input& in) {
    in.press_key(Key::B);
    in.press_key(Key::E);
  });
  EXPECT_EQ(gun1->LvBull, 0) << "without --test-keys";
  EXPECT_EQ(player->IdGun, 0);
  w.service<GameLaunch>().options.test_keys = true;
  frame(1, [](Input& in) { in.press_key(Key::B); });
  EXPECT_EQ(gun1->LvBull, 1);
  frame(1, [](Input& in) { in.press_key(Key::W); });
  EXPECT_EQ(player->IdGun, 0) << "W steers now";
  frame(1, [](Input& in) { in.press_key(Key::E); });
  EXPECT_EQ(player->IdGun, 1);
  EXPECT_TRUE(gunEntity[1]->active());
  EXPECT_FALSE(gunEntity[0]->active());
  frame(1, [](Input& in) { in.press_key(Key::B); });
  EXPECT_EQ(gun2->LvBull, 1);
  EXPECT_EQ(gun1->LvBull, 1) << "only the active gun";
  frame(1, [](Input& in) { in.press_key(Key::Q); });
  EXPECT_EQ(player->IdGun, 0);
  EXPECT_TRUE(gunEntity[0]->active());
  frame(1, [](Input& in) {
    in.press_key(Key::E);
    in.press_key(Key::B);  // B is tested first: it raises gun 0 before E switches
  });
  EXPECT_EQ(gun1->LvBull, 2);
  EXPECT_EQ(player->IdGun, 1);
}

// --- Keys and the controller ------------------------------------------------------------------

struct SteerCase {
  const char* name;
  std::function<void(Input&)> hold;  // called once before the frames: holds stay held
  Vec2 dir;                          // the expected direction of travel, per unit of speed
};

TEST_F(DragTest, KeysThePadAndTheStickSteerAtASteadySpeedDiagonalsNoFaster) {
  build();
  // Each axis of a diagonal gets about 0.707, so that its length is 1. For the stick, (0.625 -
  // 0.25) / (1 - 0.25) = 0.5. Its y axis is negative upwards, so -0.625 steers up at half speed.
  const float h = std::sqrt(0.5f);
  // A stick leaned 0.625 of its travel is half way past the 0.25 dead zone.
  // clang-format off
  const SteerCase cases[] = {
      {"right arrow", [](Input& in) { in.hold_key(Key::Right); }, {1.f, 0.f}},
      {"a", [](Input& in) { in.hold_key(Key::A); }, {-1.f, 0.f}},
      {"w", [](Input& in) { in.hold_key(Key::W); }, {0.f, 1.f}},
      {"down arrow", [](Input& in) { in.hold_key(Key::Down); }, {0.f, -1.f}},
      {"up and right", [](Input& in) { in.hold_key(Key::Up); in.hold_key(Key::D); }, {h, h}},
      {"d-pad down left", [](Input& in) { in.hold_pad(PadButton::DpadDown); in.hold_pad(PadButton::DpadLeft); }, {-h, -h}},
      {"left and right", [](Input& in) { in.hold_key(Key::Left); in.hold_key(Key::Right); }, {0.f, 0.f}},
      {"stick full right", [](Input& in) { in.set_pad_axis(PadAxis::LeftX, 1.f); }, {1.f, 0.f}},
      {"stick half up", [](Input& in) { in.set_pad_axis(PadAxis::LeftY, -0.625f); }, {0.f, 0.5f}},
      {"stick in the dead zone", [](Input& in) { in.set_pad_axis(PadAxis::LeftX, 0.2f); }, {0.f, 0.f}},
      {"keys win over the stick", [](Input& in) { in.hold_key(Key::Left); in.set_pad_axis(PadAxis::LeftX, 1.f); }, {-1.f, 0.f}},
  };
  // clang-format on
  const float per_frame = player->steerSpeed / 60.f;
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(c.name);
    player->transform().set_position({0.f, -1.f, 0.f});
    // Holds last until they are cleared. Without this the right arrow of the first case would
    // cancel the A of the second.
    w.service<Input>().clear();
    c.hold(w.service<Input>());
    frame(10);
    const Vec3 p = ship_pos();
    EXPECT_NEAR(p.x, c.dir.x * per_frame * 10.f, 1e-4f);
    EXPECT_NEAR(p.y, -1.f + c.dir.y * per_frame * 10.f, 1e-4f);
    EXPECT_EQ(p.z, 0.f);
    // The test puts the ship back by hand before each case, and without steering nothing need
    // bring PlayerPos along, so the comparison is left to the cases that steer.
    if (c.dir != Vec2{0.f}) {
      EXPECT_EQ(player->PlayerPos, Vec2(p.x, p.y)) << "the drag target follows the ship";
    }
  }
}

TEST_F(DragTest, SteeringStopsJustInsideTheDragBand) {
  build();
  const float mx = player->max_x(), my = player->max_y();
  struct Corner {
    Key a, b;
    float x, y;  // the band's edges the ship runs into
  } corners[] = {{Key::Right, Key::Up, mx, my - 0.5f}, {Key::Left, Key::Down, -mx, 0.3f - my}};
  for (const Corner& c : corners) {
    w.service<Input>().clear();
    w.service<Input>().hold_key(c.a);
    w.service<Input>().hold_key(c.b);
    // Four seconds. The second corner needs the longer run, since the ship comes from the opposite
    // one and has 9.2 units to cover in y.
    frame(240);
    const Vec3 p = ship_pos();
    EXPECT_NEAR(p.x, c.x, 0.01f);
    EXPECT_NEAR(p.y, c.y, 0.01f);
    // A ship resting exactly on the edge would have its own position refused as a drag target.
    EXPECT_LT(std::abs(p.x), mx) << "strictly inside, as a drag target must be";
    EXPECT_TRUE(0.3f - my < p.y && p.y < my - 0.5f);
  }
  // A ship already outside the band (placed there) is not pulled in at once, nor pushed further.
  w.service<Input>().clear();
  player->transform().set_position({mx + 1.f, 0.f, 0.f});
  w.service<Input>().hold_key(Key::Right);
  frame(1);
  EXPECT_EQ(ship_pos().x, mx + 1.f);
  w.service<Input>().clear();
  w.service<Input>().hold_key(Key::Left);
  frame(1);
  // The way back is an ordinary step of steerSpeed / 60. A clamp to the band would have put the
  // ship at the edge in one jump.
  EXPECT_NEAR(ship_pos().x, mx + 1.f - player->steerSpeed / 60.f, 1e-5f);
}

TEST_F(DragTest, KeysAndTheMouseTakeTurnsTheLastUsedWins) {
  build();
  const Vec3 start_pos = ship_pos();
  frame(1, press_at(kCentre));
  Input& in = w.service<Input>();
  in.hold_key(Key::Right);
  // Twelve frames are 0.2 s, hence the factor in the check below.
  frame(12, hold_at(kCentre));  // the mouse rests on its button: the keys steer
  const float by_keys = ship_pos().x;
  EXPECT_NEAR(by_keys, start_pos.x + player->steerSpeed * 0.2f, 1e-3f);
  // The pointer moves: it wins that frame, and drags on from where the keys left the ship.
  frame(1, hold_at(kCentre + Vec2{0.f, -kPx}));
  // The drag's target was last set at start_pos. It has to be taken up again from the steered
  // position before the pointer's movement is added, or x would ease back to start_pos.
  EXPECT_FLOAT_EQ(player->PlayerPos.x, by_keys);
  EXPECT_FLOAT_EQ(player->PlayerPos.y, start_pos.y + 1.f);
  EXPECT_FLOAT_EQ(ship_pos().x, by_keys) << "no easing back to where the drag once was";
  // Released before the pointer comes to rest, because with a resting pointer the held key would
  // steer again and push the ship to the right.
  in.release_key(Key::Right);
  frame(60, hold_at(kCentre + Vec2{0.f, -kPx}));
  EXPECT_NEAR(ship_pos().x, by_keys, 1e-5f);
  EXPECT_NEAR(ship_pos().y, start_pos.y + 1.f, 1e-3f);
}

TEST_F(DragTest, PausedTimeHoldsTheSteeredShip) {
  build();
  // The steering step is scaled by the game's time as the easing is, so a held key covers no way
  // during a pause.
  w.time().time_scale = 0.f;
  const Vec3 before = ship_pos();
  w.service<Input>().hold_key(Key::Left);
  frame(10);
  EXPECT_EQ(ship_pos(), before);
}

// --- PlayerController --------------------------------------------------------------------------

class PlainDragTest : public ShipFixture {
protected:
  void SetUp() override {
    ShipFixture::SetUp();
    // The callback runs before the first frame, so the entity is in the scene from the start. It
    // stands one unit right of and above the centre, so that a grab which forgets its offset shows
    // as a jump of one unit.
    build([this](World& wd) {
      Entity& e = wd.create("Dragged");
      e.transform().set_position({1.f, 1.f, 0.f});
      drag = &e.add<PlayerController>();
      drag->speed = 60.f;  // lands in one frame
    });
  }
  Vec3 pos() const { return drag->transform().position(); }
  PlayerController* drag = nullptr;
};

TEST_F(PlainDragTest, KeepsTheGrabOffsetAndKnowsNoBand) {
  frame(1, press_at(kCentre));  // grabbed 1 unit left of and below the entity
  EXPECT_TRUE(drag->dragging());
  EXPECT_NEAR(pos().x, 1.f, 1e-5f);
  EXPECT_NEAR(pos().y, 1.f, 1e-5f);
  // Three units right and five up from (1, 1) give (4, 6), past both the view's edge at 2.8125 and
  // the ship's upper bound at 4.5.
  frame(1, hold_at(kCentre + Vec2{3.f * kPx, -5.f * kPx}));
  EXPECT_NEAR(pos().x, 4.f, 1e-4f) << "well past the right edge";
  EXPECT_NEAR(pos().y, 6.f, 1e-4f);
  // The pointer is back at the centre in the frame of the release. If that movement still counted,
  // the entity would return to (1, 1).
  frame(1, [](Input& in) {
    in.move_mouse(kCentre);
    in.release_mouse(0);
  });
  EXPECT_FALSE(drag->dragging());
  EXPECT_NEAR(pos().x, 4.f, 1e-4f) << "letting go does not move it";
  frame(3, hold_at(kCentre));
  EXPECT_NEAR(pos().x, 4.f, 1e-4f);
}

TEST_F(PlainDragTest, IgnoresTouches) {
  frame(1, [](Input& in) { in.touch_event(1, kCentre, TouchPhase::Began); });
  frame(3, [](Input& in) { in.touch_event(1, kCentre + Vec2{kPx, 0.f}, TouchPhase::Moved); });
  EXPECT_FALSE(drag->dragging());
  EXPECT_EQ(pos(), Vec3(1.f, 1.f, 0.f));
}

}  // namespace
}  // namespace sd::test
