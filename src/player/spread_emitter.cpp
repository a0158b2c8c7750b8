#include "player/spread_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "play/gameplay_controller.hpp"
#include "player/player.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

Vec3 rotate_towards(Vec3 from, Vec3 to, float max_radians) {
  constexpr float kTiny = 1e-6f;
  const float from_len = glm::length(from);
  const float to_len = glm::length(to);
  if (from_len < kTiny || to_len < kTiny) return from;
  const Vec3 a = from / from_len;
  const Vec3 b = to / to_len;
  // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN.
  const float cos_angle = std::clamp(glm::dot(a, b), -1.f, 1.f);
  const float angle = std::acos(cos_angle);
  const float turn = std::min(angle, std::max(max_radians, 0.f));
  if (turn >= angle) return b * from_len;  // reached: exactly along `to`
  Vec3 side = b - a * cos_angle;           // the direction of the turn, in the plane of the two
  // For opposite vectors the difference is near zero and cannot be normalized. The 0.9 test picks
  // an axis well away from `a`, so the cross product has length.
  if (glm::length(side) < kTiny) side = glm::cross(a, std::abs(a.x) < 0.9f ? Vec3{1.f, 0.f, 0.f} : Vec3{0.f, 1.f, 0.f});
  side = glm::normalize(side);
  // From (0, 2, 0) towards (3, 0, 0) within 0.5, this gives about (0.96, 1.76, 0), still of length
  // 2.
  return (a * std::cos(turn) + side * std::sin(turn)) * from_len;
}

Quat tilted_rotation(Vec3 position, Vec3 d, float max_radians) {
  return look_rotation(rotate_towards(position, d, max_radians), {0.f, 1.f, 0.f});
}

namespace {

using Shot = BulletPlayer::Shot;

Shot straight(float x, float y = 0.f) { return {{x, y, 0.f}}; }
// `within` is in radians: 1.5 stops the turn at about 86 degrees, 3 at about 172.
Shot lean(float x, float dx, float within) { return {{x, 0.f, 0.f}, true, {dx, 1.f, 1.f}, within}; }

// Kind 2 fires parallel shots only, kind 1 tilts the outer pair, kind 0 every shot but the middle
// one of the three-shot volley.
const Shot kSingle[] = {straight(0.f)};
const Shot kPair[] = {straight(-0.2f), straight(0.2f)};
const Shot kThree2[] = {straight(-0.2f), straight(0.f, 0.3f), straight(0.2f)};
const Shot kThree1[] = {lean(-0.2f, 0.2f, 3.f), straight(0.f), lean(0.2f, -0.2f, 3.f)};
const Shot kThree0[] = {lean(-0.2f, 0.4f, 1.5f), straight(0.f), lean(0.2f, -0.4f, 1.5f)};
const Shot kFour2[] = {straight(-0.3f), straight(-0.08f, 0.3f), straight(0.08f, 0.3f), straight(0.3f)};
const Shot kFour1[] = {lean(-0.2f, 0.3f, 3.f), straight(-0.1f), straight(0.1f), lean(0.2f, -0.3f, 3.f)};
const Shot kFour0[] = {lean(-0.2f, 0.4f, 1.5f), lean(-0.1f, 0.2f, 2.f), lean(0.1f, -0.2f, 2.f),
                       lean(0.2f, -0.4f, 1.5f)};

}  // namespace

std::span<const Shot> BulletPlayer::volley(int status, int kind) {
  if (status <= 1) return kSingle;
  if (kind < 0 || kind > 2) return {};
  if (status == 2) return kPair;
  if (status == 3)
    return kind == 2 ? std::span<const Shot>(kThree2) : kind == 1 ? std::span<const Shot>(kThree1) : kThree0;
  return kind == 2 ? std::span<const Shot>(kFour2) : kind == 1 ? std::span<const Shot>(kFour1) : kFour0;
}

void BulletPlayer::on_activate() { call_every("SpawnDan", 0.f, kPeriod); }

void BulletPlayer::on_deactivate() { cancel_calls("SpawnDan"); }

void BulletPlayer::SpawnDan() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || gc->isShowWin) return;
  const PlayerCs* ship = PlayerCs::Ins.get();
  if (!ship) return;
  IDBull = ship->id;
  const std::span<const Shot> shots = volley(ship->status, IDBull);
  if (shots.empty()) return;
  // Every shot of a volley is of the kind in use; without its template the volley ends at once.
  if (IDBull < 0 || static_cast<std::size_t>(IDBull) >= bullet_player.size()) return;
  Entity* tpl = bullet_player[static_cast<std::size_t>(IDBull)].get();
  if (!tpl) return;
  const Vec3 p = transform().position();
  const Quat R = transform().rotation();
  ObjectPool& pool = ObjectPool::Get();
  SoundController* sound = SoundController::Instance.get();
  for (const Shot& s : shots) {
    const Quat rot = s.tilted ? tilted_rotation(p, s.toward, s.within) : R;
    if (!pool.Take(tpl, p + s.offset, rot)) return;
    // Heard with the volley's first shot (the controller holds the sound to its rate).
    if (sound && &s == shots.data()) sound->PlayGunShot();
  }
}

}  // namespace sd
