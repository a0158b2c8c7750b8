// Tweens of transforms in game time: move, scale and Catmull-Rom path tweens.
//
// move (world or local position), scale, and path: through a list of points starting from the
// current position, on a uniform Catmull-Rom curve (end tangents mirrored) travelled at constant
// speed through an arc-length table of 16 samples a segment. Easing is out-quadratic unless
// ease() says otherwise; loops(n, Restart | BackAndForth), n = -1 for ever. on_complete runs
// exactly once when a finite tween finishes, never for a killed or endless one. kill(transform)
// stops every tween of a transform where it stands; a tween whose transform is destroyed is
// dropped silently. Tweens advance at frame step 7, in game time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/entity.hpp"

namespace sd {

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
enum class LoopType : std::uint8_t { Restart, BackAndForth };

float apply_ease(Ease e, float t);

// A uniform Catmull-Rom curve through points, parametrised by arc length.
class CatmullRomPath {
public:
  void build(std::span<const Vec3> points);  // reuses its storage
  // Room for a path of `points` points, so that building one no longer allocates.
  void reserve(std::size_t points) {
    pts_.reserve(points);
    cum_.reserve(points * kSamples + 1);
  }
  float length() const { return total_; }
  Vec3 at_distance(float d) const;
  Vec3 at_fraction(float f) const { return at_distance(f * total_); }
  std::size_t point_count() const { return pts_.size(); }

private:
  Vec3 eval(std::size_t seg, float u) const;
  static constexpr int kSamples = 16;  // arc-length samples per segment
  std::vector<Vec3> pts_;
  std::vector<float> cum_;  // cumulative length at each sample
  float total_ = 0.f;
};

class Tweens;

// Handle to a running tween; reads as finished once the tween is over or killed.
class Tween {
public:
  Tween() = default;
  Tween& ease(Ease e);
  // count plays in all (-1: for ever).
  Tween& loops(int count, LoopType type = LoopType::Restart);
  // Runs once when a tween that plays a finite number of times finishes; never on kill.
  Tween& on_complete(std::function<void()> fn);
  void kill();
  bool active() const;

private:
  friend class Tweens;
  Tween(Tweens* owner, std::uint32_t index, std::uint32_t gen) : owner_(owner), index_(index), gen_(gen) {}
  Tweens* owner_ = nullptr;
  std::uint32_t index_ = 0, gen_ = 0;
};

class Tweens {
public:
  // Room for a busy scene's tweens from the start, so a new peak in play does not allocate.
  // Each slot's path room comes from curves made with the tweens, so a new slot in play
  // allocates nothing either.
  Tweens() {
    slots_.reserve(kReserved);
    free_.reserve(kReserved);
    spare_curves_.resize(kReserved);
    for (CatmullRomPath& c : spare_curves_) c.reserve(kPathPoints);
  }
  static constexpr std::size_t kReserved = 512;
  static constexpr std::size_t kPathPoints = 16;
  // World position from the current one to `to` (local position when `local`).
  Tween move(Transform& t, Vec3 to, float duration, bool local = false);
  Tween scale(Transform& t, Vec3 to, float duration);
  // Through `points` (world space), starting from the current world position, at constant speed.
  Tween path(Transform& t, std::span<const Vec3> points, float duration);

  // Kills every tween of `t` without completing it; returns how many.
  int kill(const Transform& t);
  void kill_all();
  void advance(float dt);
  std::size_t active_count() const { return active_; }

private:
  friend class Tween;
  enum class Kind : std::uint8_t { Move, LocalMove, Scale, Path };
  struct Slot {
    std::uint32_t gen = 0;
    bool alive = false;
    Kind kind = Kind::Move;
    Ease ease = Ease::OutQuad;
    LoopType loop_type = LoopType::Restart;
    int loops = 1;  // plays left including the current one; -1 endless
    bool reverse = false;
    Ref<Transform> target;
    Vec3 from{0.f}, to{0.f};
    float duration = 0.f, elapsed = 0.f;
    CatmullRomPath curve;
    std::function<void()> done;
  };
  Tween start(Transform& t, Kind kind, Vec3 to, float duration);
  Slot* slot(std::uint32_t index, std::uint32_t gen);
  void apply(Slot& s, float t);
  void release(std::uint32_t index);
  std::vector<CatmullRomPath> spare_curves_;  // path room for the slots still to be made

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t active_ = 0;
};

}  // namespace sd
