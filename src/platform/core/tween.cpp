#include "platform/core/tween.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

// The input is clamped but the result may leave [0, 1]: OutBack at t = 0.5 gives about 1.09, so
// moves and scales overshoot their target. A path does not, as at_distance clamps to the curve's
// length.
float apply_ease(Ease e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::OutCubic: {
      const float u = 1.f - t;
      return 1.f - u * u * u;
    }
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.f, u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// Catmull-Rom path

void CatmullRomPath::build(std::span<const Vec3> points) {
  pts_.assign(points.begin(), points.end());
  cum_.clear();
  total_ = 0.f;
  // One point or none has no length; at_distance then returns that point, or the origin when there
  // is none.
  if (pts_.size() < 2) {
    cum_.push_back(0.f);
    return;
  }
  const std::size_t segs = pts_.size() - 1;
  cum_.reserve(segs * kSamples + 1);
  cum_.push_back(0.f);
  Vec3 prev = pts_[0];
  for (std::size_t s = 0; s < segs; ++s) {
    // k starts at 1 because a segment's first sample is the last one of the segment before. Three
    // points give 2 segments and 2 * 16 + 1 = 33 entries.
    for (int k = 1; k <= kSamples; ++k) {
      const Vec3 p = eval(s, static_cast<float>(k) / kSamples);
      total_ += glm::length(p - prev);
      cum_.push_back(total_);
      prev = p;
    }
  }
}

// seg must be at most the point count minus 2. The curve passes through pts_[seg] at u = 0 and
// pts_[seg + 1] at u = 1.
Vec3 CatmullRomPath::eval(std::size_t seg, float u) const {
  const std::size_t n = pts_.size();
  const Vec3& p1 = pts_[seg];
  const Vec3& p2 = pts_[seg + 1];
  // End control points mirror their neighbours, so the curve starts and ends on the points.
  const Vec3 p0 = seg > 0 ? pts_[seg - 1] : p1 + (p1 - p2);
  const Vec3 p3 = seg + 2 < n ? pts_[seg + 2] : p2 + (p2 - p1);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

Vec3 CatmullRomPath::at_distance(float d) const {
  if (pts_.empty()) return Vec3{0.f};
  if (pts_.size() == 1 || total_ <= 0.f) return pts_.front();
  // The last entry of cum_ equals total_, so after this clamp the search below finds an entry.
  d = std::clamp(d, 0.f, total_);
  // First sample whose cumulative length reaches d.
  const auto it = std::lower_bound(cum_.begin(), cum_.end(), d);
  std::size_t k = static_cast<std::size_t>(it - cum_.begin());
  if (k == 0) return pts_.front();
  const float a = cum_[k - 1], b = cum_[k];
  // Repeated points give samples of zero length, which must not be divided by.
  const float local = b > a ? (d - a) / (b - a) : 0.f;
  const std::size_t sample = k - 1;  // sample index within the whole curve
  const std::size_t seg = sample / kSamples;
  // If d lies halfway between cum_[20] and cum_[21], k is 21 and sample 20: segment 1, with u = (4
  // + 0.5) / 16 = 0.28125.
  const float u = (static_cast<float>(sample % kSamples) + local) / kSamples;
  return eval(std::min(seg, pts_.size() - 2), std::clamp(u, 0.f, 1.f));
}

// ---------------------------------------------------------------------------------------------
// Tween handles

Tween& Tween::ease(Ease e) {
  if (auto* s = owner_ ? owner_->slot(index_, gen_) : nullptr) s->ease = e;
  return *this;
}

Tween& Tween::loops(int count, LoopType type) {
  if (auto* s = owner_ ? owner_->slot(index_, gen_) : nullptr) {
    // Any negative count means endless, and 0 counts as one play.
    s->loops = count < 0 ? -1 : std::max(count, 1);
    s->loop_type = type;
  }
  return *this;
}

Tween& Tween::on_complete(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->slot(index_, gen_) : nullptr) s->done = std::move(fn);
  return *this;
}

// Releasing the slot drops the callback without running it.
void Tween::kill() {
  if (owner_ && owner_->slot(index_, gen_)) owner_->release(index_);
}

bool Tween::active() const { return owner_ && owner_->slot(index_, gen_) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Tween system

Tweens::Slot* Tweens::slot(std::uint32_t index, std::uint32_t gen) {
  // The pointer returned is good only until slots_ next grows, so callers look it up afresh and do
  // not keep it.
  if (index >= slots_.size()) return nullptr;
  Slot& s = slots_[index];
  return s.alive && s.gen == gen ? &s : nullptr;
}

void Tweens::release(std::uint32_t index) {
  Slot& s = slots_[index];
  // Without this test a second release would put the index in free_ twice, and two tweens would
  // share one slot.
  if (!s.alive) return;
  s.alive = false;
  ++s.gen;
  s.done = nullptr;
  s.target = nullptr;
  free_.push_back(index);
  --active_;
}

Tween Tweens::start(Transform& t, Kind kind, Vec3 to, float duration) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    // Any slot may carry a path later: room for a usual one now, while the tweens grow anyway.
    if (!spare_curves_.empty()) {
      slots_.back().curve = std::move(spare_curves_.back());
      spare_curves_.pop_back();
    } else {
      slots_.back().curve.reserve(kPathPoints);
    }
  }
  Slot& s = slots_[index];
  ++s.gen;
  s.alive = true;
  s.kind = kind;
  s.ease = Ease::OutQuad;
  s.loop_type = LoopType::Restart;
  s.loops = 1;
  s.reverse = false;
  s.target = &t;
  s.to = to;
  s.duration = std::max(duration, 0.f);
  s.elapsed = 0.f;
  s.done = nullptr;
  switch (kind) {
    case Kind::Move: s.from = t.position(); break;
    case Kind::LocalMove: s.from = t.local_position(); break;
    case Kind::Scale: s.from = t.local_scale(); break;
    case Kind::Path: s.from = t.position(); break;
  }
  ++active_;
  return Tween(this, index, s.gen);
}

Tween Tweens::move(Transform& t, Vec3 to, float duration, bool local) {
  return start(t, local ? Kind::LocalMove : Kind::Move, to, duration);
}

Tween Tweens::scale(Transform& t, Vec3 to, float duration) { return start(t, Kind::Scale, to, duration); }

Tween Tweens::path(Transform& t, std::span<const Vec3> points, float duration) {
  Tween h = start(t, Kind::Path, {}, duration);
  Slot& s = slots_[h.index_];
  // The curve runs from where the transform stands through every point.
  thread_local std::vector<Vec3> scratch;
  // With no points given, the curve is just the current position and the tween holds the transform
  // there.
  scratch.clear();
  scratch.push_back(s.from);
  scratch.insert(scratch.end(), points.begin(), points.end());
  s.curve.build(scratch);
  s.to = scratch.back();
  return h;
}

int Tweens::kill(const Transform& t) {
  int n = 0;
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].alive && slots_[i].target.id() == t.id()) {
      release(i);
      ++n;
    }
  return n;
}

void Tweens::kill_all() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i) release(i);
}

void Tweens::apply(Slot& s, float t) {
  Transform* tr = s.target.get();
  if (!tr) return;
  // Reversing before easing makes the way back retrace the way out: InQuad at t = 0.25 in reverse
  // gives 0.75 * 0.75 = 0.5625. A reversed play therefore ends on `from`.
  const float e = apply_ease(s.ease, s.reverse ? 1.f - t : t);
  switch (s.kind) {
    case Kind::Move: tr->set_position(s.from + (s.to - s.from) * e); break;
    case Kind::LocalMove: tr->set_local_position(s.from + (s.to - s.from) * e); break;
    case Kind::Scale: tr->set_local_scale(s.from + (s.to - s.from) * e); break;
    case Kind::Path: tr->set_position(s.curve.at_fraction(e)); break;
  }
}

void Tweens::advance(float dt) {
  const std::size_t n = slots_.size();
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!slots_[i].alive) continue;
    if (!slots_[i].target) {
      release(i);  // its transform is gone
      continue;
    }
    Slot& s = slots_[i];
    s.elapsed += dt;
    bool finished = false;
    if (s.duration <= 0.f) {
      s.elapsed = 0.f;
      finished = s.loops != -1;
      apply(s, 1.f);
      if (!finished && s.loop_type == LoopType::BackAndForth) s.reverse = !s.reverse;
    } else {
      // Summed frame times fall a hair short of round durations: allow for it.
      const float eps = 1e-5f * std::max(1.f, s.duration);
      while (s.elapsed + eps >= s.duration) {
        if (s.loops == 1) {
          finished = true;
          break;
        }
        // A loop ends: jump to its end, then begin the next play.
        s.elapsed = std::max(0.f, s.elapsed - s.duration);
        if (s.loops > 1) --s.loops;
        if (s.loop_type == LoopType::BackAndForth) s.reverse = !s.reverse;
      }
      apply(s, finished ? 1.f : s.elapsed / s.duration);
    }
    if (finished) {
      std::function<void()> done = std::move(s.done);
      release(i);  // before the callback, which may start new tweens on this transform
      if (done) done();
    }
  }
}

}  // namespace sd
