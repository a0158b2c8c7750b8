// The spread emitter: rotate-towards and the tilted rotations built from it, the volley of every
// status and kind (and the missing template), the cadence of its repeating "SpawnDan" call, and
// the win that silences it.
#include <algorithm>
#include <cmath>

#include "arsenal_fixture.hpp"

namespace sd::test {
namespace {

// Returns radians from 0 to pi. The clamp matters for parallel or opposite vectors: rounding can
// push the dot product just past 1 or -1, where acos gives NaN. Both vectors must be non-zero,
// because normalize divides by the length.
float angle_between(Vec3 a, Vec3 b) {
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f));
}
// Compares component by component, so tol bounds each axis rather than the distance. A tol of 0
// asks for equal values, and a NaN component fails at any tol.
void expect_near(Vec3 got, Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}
Vec3 up_of(const Quat& q) { return q * Vec3{0.f, 1.f, 0.f}; }
Vec3 forward_of(const Quat& q) { return q * Vec3{0.f, 0.f, 1.f}; }

// --- Rotate-towards ------------------------------------------------------------------------------

struct TurnCase {
  const char* name;
  Vec3 from, to;
  float within;
};

TEST(RotateTowards, TurnsByTheLimitOrAllTheWayKeepingTheLengthInThePlaneOfTheTwo) {
  const TurnCase cases[] = {
      {"limited 1.5 from an emitter low on screen", {0.f, -3.f, 0.f}, {0.4f, 1.f, 1.f}, 1.5f},
      {"limited 2 from the left", {-0.2f, -3.f, 0.f}, {0.2f, 1.f, 1.f}, 2.f},
      {"limited 0.5 from high on the right", {2.f, 4.f, 0.f}, {-0.4f, 1.f, 1.f}, 0.5f},
      {"unlimited 3", {0.f, -3.f, 0.f}, {0.3f, 1.f, 1.f}, 3.f},
      {"unlimited: the limit is more than the angle", {1.f, 1.f, 0.f}, {-0.2f, 1.f, 1.f}, 3.f},
      {"opposite vectors still turn by the limit", {1.f, 0.f, 0.f}, {-2.f, 0.f, 0.f}, 0.5f},
  };
  for (const TurnCase& c : cases) {
    const Vec3 got = rotate_towards(c.from, c.to, c.within);
    const float angle = angle_between(c.from, c.to);
    const float turned = std::min(angle, c.within);
    EXPECT_NEAR(glm::length(got), glm::length(c.from), 1e-4f) << c.name << ": the length stays";
    EXPECT_NEAR(angle_between(c.from, got), turned, 1e-3f) << c.name << ": turned by the smaller angle";
    EXPECT_NEAR(angle_between(got, c.to), angle - turned, 1e-3f) << c.name << ": towards the target";
    const Vec3 normal = glm::cross(c.from, c.to);
    if (glm::length(normal) > 1e-4f) {
      EXPECT_NEAR(glm::dot(glm::normalize(normal), got), 0.f, 1e-4f) << c.name << ": in the plane";
    }
  }
  expect_near(rotate_towards({0.f, -3.f, 0.f}, {0.3f, 1.f, 1.f}, 3.f), glm::normalize(Vec3{0.3f, 1.f, 1.f}) * 3.f,
              1e-5f, "a turn of 3 reaches the target exactly");
}

TEST(RotateTowards, ZeroVectorsAndNoTurnLeaveTheVectorAlone) {
  expect_near(rotate_towards({0.f, 0.f, 0.f}, {0.4f, 1.f, 1.f}, 3.f), {0.f, 0.f, 0.f}, 0.f, "an emitter at the origin");
  expect_near(rotate_towards({1.f, 2.f, 0.f}, {0.f, 0.f, 0.f}, 3.f), {1.f, 2.f, 0.f}, 0.f, "no target direction");
  expect_near(rotate_towards({1.f, 2.f, 0.f}, {0.4f, 1.f, 1.f}, 0.f), {1.f, 2.f, 0.f}, 1e-6f, "a limit of 0");
  expect_near(rotate_towards({1.f, 2.f, 0.f}, {0.4f, 1.f, 1.f}, -1.f), {1.f, 2.f, 0.f}, 1e-6f, "a negative limit");
  const Quat at_origin = tilted_rotation({0.f, 0.f, 0.f}, {0.4f, 1.f, 1.f}, 1.5f);
  expect_near(up_of(at_origin), {0.f, 1.f, 0.f}, 1e-6f, "the look rotation of nothing is no rotation");
}

TEST(TiltedRotation, AFullTurnGivesTheSameLeanWhereverTheEmitterIs) {
  // The look rotation of (0.2, 1, 1): its up axis climbs and drifts left, about 11 degrees off
  // vertical in the screen plane; (-0.2, 1, 1) drifts right by as much.
  for (const Vec3 p : {Vec3{0.f, -3.f, 0.f}, Vec3{-2.f, 4.f, 0.f}, Vec3{2.5f, -4.5f, 0.f}}) {
    // A limit of 3 rad exceeds the angle from each of these positions to the target, the widest
    // being about 2.35 from straight down, so the turn ends on the target and the position drops
    // out.
    const Vec3 left = up_of(tilted_rotation(p, {0.2f, 1.f, 1.f}, 3.f));
    expect_near(left, {-0.137f, 0.714f, -0.687f}, 1e-3f, "towards (0.2, 1, 1)");
    EXPECT_NEAR(std::atan2(-left.x, left.y) * 180.f / 3.14159265f, 10.9f, 0.1f);
    const Vec3 right = up_of(tilted_rotation(p, {-0.2f, 1.f, 1.f}, 3.f));
    expect_near(right, {0.137f, 0.714f, -0.687f}, 1e-3f, "towards (-0.2, 1, 1)");
  }
}

TEST(TiltedRotation, ALimitedTurnEndsInADirectionThatDependsOnTheEmitter) {
  const Vec3 low{0.f, -3.f, 0.f};
  // Worked out by hand from the two steps: turned 1.5 rad from straight down towards
  // (0.4, 1, 1), the shot's up axis is almost vertical, leaning a little to the right.
  expect_near(up_of(tilted_rotation(low, {0.4f, 1.f, 1.f}, 1.5f)), {0.0263f, 0.9975f, 0.0657f}, 1e-3f, "within 1.5");
  expect_near(up_of(tilted_rotation(low, {0.2f, 1.f, 1.f}, 2.f)), {-0.0816f, 0.9093f, -0.4081f}, 1e-3f, "within 2");
  const Vec3 high{0.f, 3.f, 0.f};
  EXPECT_GT(glm::distance(up_of(tilted_rotation(low, {0.4f, 1.f, 1.f}, 1.5f)),
                          up_of(tilted_rotation(high, {0.4f, 1.f, 1.f}, 1.5f))),
            0.1f)
      << "the same volley leans otherwise higher up the screen";
}

// --- Volleys -------------------------------------------------------------------------------------

struct Expected {
  Vec3 offset;
  bool tilted = false;
  Vec3 toward{0.f};
  float within = 0.f;
};
Expected flat(float x, float y = 0.f) { return {{x, y, 0.f}}; }
Expected lean(float x, float dx, float within) { return {{x, 0.f, 0.f}, true, {dx, 1.f, 1.f}, within}; }

struct VolleyCase {
  int status;
  int id;
  std::vector<Expected> shots;
};

std::vector<VolleyCase> volley_cases() {
  std::vector<VolleyCase> v;
  for (int status : {-2, 0, 1})
    for (int id : {0, 1, 2}) v.push_back({status, id, {flat(0.f)}});
  for (int id : {0, 1, 2}) v.push_back({2, id, {flat(-0.2f), flat(0.2f)}});
  v.push_back({3, 2, {flat(-0.2f), flat(0.f, 0.3f), flat(0.2f)}});
  v.push_back({3, 1, {lean(-0.2f, 0.2f, 3.f), flat(0.f), lean(0.2f, -0.2f, 3.f)}});
  v.push_back({3, 0, {lean(-0.2f, 0.4f, 1.5f), flat(0.f), lean(0.2f, -0.4f, 1.5f)}});
  for (int status : {4, 7}) {
    v.push_back({status, 2, {flat(-0.3f), flat(-0.08f, 0.3f), flat(0.08f, 0.3f), flat(0.3f)}});
    v.push_back({status, 1, {lean(-0.2f, 0.3f, 3.f), flat(-0.1f), flat(0.1f), lean(0.2f, -0.3f, 3.f)}});
    v.push_back({status,
                 0,
                 {lean(-0.2f, 0.4f, 1.5f), lean(-0.1f, 0.2f, 2.f), lean(0.1f, -0.2f, 2.f), lean(0.2f, -0.4f, 1.5f)}});
  }
  for (int status : {2, 3, 4, 7})
    for (int id : {3, -1, 12}) v.push_back({status, id, {}});
  return v;
}

class VolleyTest : public ArsenalFixture {};

TEST_F(VolleyTest, EveryStatusAndKindFiresItsVolleyInOrder) {
  const Vec3 p{0.f, -3.f, 0.f};
  const Quat R = euler_z(15.f);  // the emitter's own turn shows on the shots that keep it
  emitter->transform().set_rotation(R);
  for (const VolleyCase& c : volley_cases()) {
    const std::string name = "status " + std::to_string(c.status) + ", id " + std::to_string(c.id);
    player->status = c.status;
    player->id = c.id;
    taken.clear();
    emitter->SpawnDan();
    // Checked for the cases that fire nothing too: the kind is taken over even when no volley
    // exists for it.
    EXPECT_EQ(emitter->kind(), c.id) << name;
    ASSERT_EQ(taken.size(), c.shots.size()) << name;
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      const Expected& want = c.shots[i];
      const TakeLog::Entry& got = taken[i];
      const std::string shot = name + ", shot " + std::to_string(i + 1);
      EXPECT_EQ(got.kind, c.id) << shot << ": every shot of the volley is of the kind in use";
      // The emitter is turned by 15 degrees, yet the offsets are expected unrotated: they run
      // along the world axes, not the emitter's own.
      expect_near(got.position, p + want.offset, 1e-5f, shot);
      if (!want.tilted) {
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(got.rotation, R)), 1.f, 1e-5f) << shot << ": the emitter's rotation";
        continue;
      }
      // A tilted shot looks along the emitter's position turned towards d: forward in the plane
      // of the two, turned by the smaller of the angle and the limit, up on the side of world up.
      const Vec3 f = forward_of(got.rotation);
      const float angle = angle_between(p, want.toward);
      EXPECT_NEAR(angle_between(p, f), std::min(angle, want.within), 1e-3f) << shot;
      EXPECT_NEAR(glm::dot(f, glm::normalize(glm::cross(p, want.toward))), 0.f, 1e-4f) << shot;
      EXPECT_GT(up_of(got.rotation).y, 0.f) << shot;
    }
  }
}

TEST_F(VolleyTest, OuterShotsOfKindOneLeanOutOnScreen) {
  player->status = 4;
  player->id = 1;
  emitter->SpawnDan();
  ASSERT_EQ(taken.size(), 4u);
  const Vec3 left = up_of(taken[0].rotation), right = up_of(taken[3].rotation);
  expect_near(left, {-0.1988f, 0.7222f, -0.6625f}, 1e-3f, "towards (0.3, 1, 1) reached in full");
  EXPECT_LT(left.x, 0.f) << "the left shot climbs to the left";
  EXPECT_GT(right.x, 0.f) << "the right shot climbs to the right";
  EXPECT_NEAR(left.x, -right.x, 1e-4f);
}

TEST_F(VolleyTest, AKindWithoutATemplateEndsTheVolleyAtItsFirstShot) {
  player->status = 1;
  player->id = 3;
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty()) << "a single shot of kind 3 needs a fourth template";
  // The kind is the index into the list, so this entry lands at index 3 and serves kind 3.
  emitter->bullet_player.emplace_back(kinds[3]);
  emitter->SpawnDan();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, 3);

  taken.clear();
  player->status = 2;
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty()) << "status 2 has no volley for kind 3, whatever templates there are";

  player->status = 3;
  player->id = 1;
  emitter->bullet_player[1] = nullptr;
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty()) << "an empty entry is no template";
  // This also removes the null entry, so kind 1 now runs past the end of the list instead of
  // finding an empty slot. Index 0 survives for the last check.
  emitter->bullet_player.resize(1);
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty()) << "a list too short for the kind";
  player->id = 0;
  emitter->SpawnDan();
  EXPECT_EQ(taken.size(), 3u) << "kind 0 is still there";
}

TEST_F(VolleyTest, FiresAtOnceAndThenEveryFifthOfASecondWhileActive) {
  player->status = 2;
  emitter->entity().set_active(true);
  const long long on = now();
  frame();
  ASSERT_EQ(taken.size(), 2u) << "the first volley at once";
  EXPECT_EQ(taken.front().frame, on + 1) << "in the next frame";
  frame(60);
  std::vector<long long> frames;
  for (const auto& e : taken)
    if (frames.empty() || frames.back() != e.frame) frames.push_back(e.frame);
  ASSERT_EQ(frames.size(), 6u) << "volleys at 0, 0.2, 0.4, 0.6, 0.8 and 1.0 s, not one a frame";
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ(frames[i], on + 12 * static_cast<long long>(i)) << "counted from the switch";

  emitter->entity().set_active(false);
  const std::size_t before = taken.size();
  frame(60);
  EXPECT_EQ(taken.size(), before) << "switched off, it stops";
  emitter->entity().set_active(true);
  frame();
  EXPECT_EQ(taken.size(), before + 2) << "switched on again, it fires at once";
}

TEST_F(VolleyTest, TheKindFollowsTheShipAtEachVolley) {
  player->status = 1;
  emitter->entity().set_active(true);
  frame();
  player->id = 2;
  // This makes 13 frames since the switch, which takes in the volley at 12 but not the one at 24.
  // Status 1 fires one shot, so two entries are two volleys.
  frame(12);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].kind, 0);
  EXPECT_EQ(taken[1].kind, 2);
  EXPECT_EQ(emitter->kind(), 2);
}

TEST_F(VolleyTest, AfterTheWinTheEmitterStopsButTheLauncherGoesOn) {
  emitter->entity().set_active(true);
  launcher->entity().set_active(true);
  frame(2);
  ASSERT_FALSE(taken_of(0).empty());
  gc->isShowWin = true;
  taken.clear();
  frame(60);
  EXPECT_TRUE(taken_of(0).empty()) << "no volley once the level is won";
  EXPECT_FALSE(taken_of(9).empty()) << "rocket salvos go on";
}

TEST_F(VolleyTest, WithoutAShipOrAControllerItFiresNothing) {
  // A kind other than 0, so that kind() would show it if the ship were read.
  player->id = 2;
  w.destroy(gc->entity());
  frame();
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(emitter->kind(), 0) << "ended before reading the ship";

  // Puts a controller back, so that the missing ship alone stops the second call.
  w.create("GamePlayController").add<GamePlayController>();
  w.destroy(player->entity());
  frame();
  emitter->SpawnDan();
  EXPECT_TRUE(taken.empty());
}

}  // namespace
}  // namespace sd::test
