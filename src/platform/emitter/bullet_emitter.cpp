#include "platform/emitter/bullet_emitter.hpp"

#include <cmath>

namespace sd {

BulletEmitter::Spawner BulletEmitter::spawner;

float BulletEmitter::angle_towards(Vec3 from, Vec3 to) {
  const Vec3 d = to - from;
  if (d.x == 0.f && d.y == 0.f) return 0.f;
  // x comes first and y is negated so that 0 points down: d = (1, 0) gives 90, (-1, 0) gives -90.
  return glm::degrees(std::atan2(d.x, -d.y));
}

void BulletEmitter::begin() {
  if (running_ || !entity().active_in_tree()) return;
  running_ = true;
  start_sequence(run());
}

void BulletEmitter::stop() {
  running_ = false;
  stop_all_sequences();
}

Sequence BulletEmitter::run() {
  do {
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      const BulletPattern p = patterns[i];  // a copy: the list may be edited meanwhile
      for (int r = 0; r < std::max(p.repeats, 1); ++r) {
        if (p.kind == BulletPattern::Kind::Spiral) {
          for (int k = 0; k < std::max(p.count, 1); ++k) {
            shoot(p, p.angle + p.step * static_cast<float>(k));
            // Also waits after the last shot, so repeated spirals keep an even gap.
            co_await wait(p.shot_delay);
          }
        } else {
          fire(p, r);
          if (r + 1 < p.repeats) co_await wait(p.shot_delay);
        }
      }
      if (p.pause_after > 0.f) co_await wait(p.pause_after);
    }
    if (loop) co_await next_frame();  // never spin within one frame
  } while (loop && !patterns.empty());
  running_ = false;
}

void BulletEmitter::fire(const BulletPattern& p, int) {
  const int n = std::max(p.count, 1);
  switch (p.kind) {
    case BulletPattern::Kind::Ring:
      for (int k = 0; k < n; ++k) shoot(p, p.angle + 360.f * static_cast<float>(k) / static_cast<float>(n));
      break;
    case BulletPattern::Kind::Fan:
    case BulletPattern::Kind::Aimed: {
      float centre = p.angle;
      if (p.kind == BulletPattern::Kind::Aimed) {
        Entity* target = target_tag.empty() ? nullptr : world().first_tagged(target_tag);
        if (!target) return;  // nothing to aim at: this shot ends here
        centre = angle_towards(transform().position(), target->transform().position());
      }
      if (n == 1) {
        shoot(p, centre);
        break;
      }
      for (int k = 0; k < n; ++k)
        shoot(p, centre - p.arc * 0.5f + p.arc * static_cast<float>(k) / static_cast<float>(n - 1));
      break;
    }
    case BulletPattern::Kind::Random:
      for (int k = 0; k < n; ++k) shoot(p, p.angle + world().random().range(-p.arc * 0.5f, p.arc * 0.5f));
      break;
    case BulletPattern::Kind::Spiral: break;  // handled by run()
  }
}

void BulletEmitter::shoot(const BulletPattern& p, float angle) {
  Entity* tpl = p.bullet.get();
  if (!tpl) return;
  const Vec3 at = transform().position();
  const Quat rot = rotation_for(angle);
  Entity* b = spawner ? spawner(*tpl, at, rot, p.speed) : nullptr;
  if (!spawner) {
    b = &world().clone(*tpl, nullptr, at, rot);
  }
  if (!b) return;
  if (!bullet_tag.empty()) b->tag = bullet_tag;
  ++fired_;
}

}  // namespace sd
