#include "pilot/plan.hpp"

#include <algorithm>
#include <cmath>

namespace sd::pilot {
namespace {

Vec2 clamp_to(Vec2 p, Vec2 lo, Vec2 hi) { return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)}; }

// The least distance from the origin to the segment a-b.
float segment_reach(Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const float len2 = glm::dot(d, d);
  // Projects the origin on the segment and holds it between the ends; a segment of no length falls
  // back to a. From (-1, 0.1) to (1, 0.1), u is 0.5 and the reach 0.1.
  const float u = len2 > 0.f ? std::clamp(-glm::dot(a, d) / len2, 0.f, 1.f) : 0.f;
  return glm::length(a + d * u);
}

float value_of(const Body& p, const PilotTuning& t) {
  switch (p.kind) {
    case PickupKind::Star: return t.star_value;
    case PickupKind::Heal: return t.heal_value;
    case PickupKind::Weapon: return p.weapon == 3 ? t.level_up_value : t.weapon_value;
  }
  return 0.f;
}

}  // namespace

void Planner::prepare(const Sight& sight, const PilotTuning& t) {
  // The moments foreseen: every frame at first, while the ship moves fastest, then every
  // step_frames frames up to the horizon.
  const int last = std::max(1, static_cast<int>(std::lround(t.horizon * 60.f)));
  // With a follow_rate of 12 the ship keeps 0.8 of its gap each frame, so 0.512 is left after
  // three.
  const float keep = 1.f - std::clamp(t.follow_rate / 60.f, 0.f, 1.f);  // of the gap, after one frame
  decay_.clear();
  times_.clear();
  // With step_frames 3 the moments are frames 1, 2, 3, 4, 7, 10 and so on. A step of 0 would never
  // leave the loop; `last` is at least 1, so times_ is never empty afterwards.
  for (int frames = 1; frames <= last; frames += frames < 4 ? 1 : t.step_frames) {
    decay_.push_back(std::pow(keep, static_cast<float>(frames)));
    times_.push_back(static_cast<float>(frames) / 60.f);
  }
  const float h = times_.back();
  movers_.clear();
  auto add = [&](const Body& b, float weight) {
    // Motion is taken as straight, so a box around the two end points holds the whole path.
    const Vec2 a = b.pos, z = b.at(h);
    const float reach = b.radius + sight.ship_radius;
    const float grow = reach + t.margin;
    movers_.push_back({&b, glm::min(a, z) - Vec2{grow}, glm::max(a, z) + Vec2{grow}, reach, weight});
  };
  for (const Body& b : sight.bullets) add(b, 1.f);
  for (const Body& b : sight.enemies) add(b, b.deadly ? 10.f : t.w_ram);
}

float Planner::score(const Sight& sight, const PilotTuning& t, Vec2 target, Vec2 previous, std::optional<float> aim_x,
                     bool careless, float best, float& first_hit) {
  first_hit = std::numeric_limits<float>::infinity();
  float s = t.w_height * std::fabs(target.y - t.prefer_y) + t.w_move * glm::length(target - previous);
  // Being off the line of fire stops costing more beyond 3 units, so a distant enemy cannot
  // outweigh everything else.
  if (aim_x) s += t.w_aim * std::min(std::fabs(target.x - *aim_x), 3.f);
  // The edge cost starts half a unit inside each side: 0.2 from the left side costs 0.3 times
  // w_edge.
  s += t.w_edge * (std::max(0.f, t.area_min.x + 0.5f - target.x) + std::max(0.f, target.x - (t.area_max.x - 0.5f)));
  const Vec2 ship = sight.ship;
  const std::size_t steps = times_.size();
  const float h = times_.empty() ? 1.f : times_.back();
  // Pickups met on the way lower the score; they come first so that the early stop below holds.
  for (const Body& p : sight.pickups) {
    const float reach = p.radius + (p.kind == PickupKind::Heal ? sight.eat_radius : sight.ship_radius);
    for (std::size_t k = 0; k < steps; ++k) {
      const Vec2 at = target + (ship - target) * decay_[k];
      if (glm::length(at - p.at(times_[k])) < reach) {
        s -= t.w_pickup * value_of(p, t);
        // A pickup counts once, however many foreseen moments touch it.
        break;
      }
    }
  }
  // With weights of zero or more, the terms below can only raise the score, so a candidate already
  // at `best` has lost.
  if (careless || s >= best) return s;
  const Vec2 lo = glm::min(ship, target), hi = glm::max(ship, target);
  for (const Mover& m : movers_) {
    // The ship eases along the straight line to the target, so a mover whose box misses that
    // line's box cannot meet it.
    if (m.hi.x < lo.x || m.lo.x > hi.x || m.hi.y < lo.y || m.lo.y > hi.y) continue;  // never near the way
    // The gap between the two is measured along the way between foreseen moments too, so that
    // a fast move cannot jump over a bullet.
    Vec2 was = ship - m.body->pos;
    for (std::size_t k = 0; k < steps; ++k) {
      const Vec2 at = target + (ship - target) * decay_[k];
      const Vec2 now = at - m.body->at(times_[k]);
      // Both ends are ship positions relative to the mover, which turns two moving bodies into one
      // segment passing the origin.
      const float gap = segment_reach(was, now) - m.reach;
      was = now;
      // Falls from nearly 1 to 0.4 at the last foreseen moment.
      const float soon = 1.f - 0.6f * times_[k] / h;  // the near future is surer
      if (gap < 0.f) {
        s += t.w_hit * m.weight * soon;
        first_hit = std::min(first_hit, times_[k]);
        break;
      }
      if (gap < t.margin && t.margin > 0.f) {
        // Squared so that close passes cost far more than wide ones: with a margin of 0.2 and a
        // gap of 0.05, q is 0.75 and the factor 0.5625.
        const float q = (t.margin - gap) / t.margin;
        s += t.w_near * m.weight * q * q * soon;
      }
    }
    if (s >= best) return s;
  }
  return s;
}

std::optional<float> Planner::aim(const Sight& sight, const PilotTuning& t, float view_top) {
  const Body* pick = nullptr;
  if (last_aim_) {
    // Staying with an enemy within 0.8 units of the last aim keeps the ship from swinging between
    // similar targets.
    float nearest = 0.8f;
    for (const Body& e : sight.enemies) {
      if (e.pos.y <= sight.ship.y + 0.3f || e.pos.y > view_top - 0.2f) continue;
      const float d = glm::length(e.pos - *last_aim_);
      if (d < nearest) {
        nearest = d;
        pick = &e;
      }
    }
  }
  if (!pick) {
    float best = std::numeric_limits<float>::infinity();
    for (const Body& e : sight.enemies) {
      if (e.pos.y <= sight.ship.y + 0.3f || e.pos.y > view_top - 0.2f) continue;
      // Height counts about a third as much as sideways distance: 1 aside and 2 up costs 1.7, so
      // straight ahead and 4 up, at 1.4, is preferred.
      const float s = std::fabs(e.pos.x - sight.ship.x) + 0.35f * (e.pos.y - sight.ship.y);
      if (s < best) {
        best = s;
        pick = &e;
      }
    }
  }
  if (!pick) {
    last_aim_.reset();
    return std::nullopt;
  }
  last_aim_ = pick->pos;
  // An enemy 3 units up with a shot speed of 10 is met after 0.3 seconds, so one moving sideways
  // at 1 is led by 0.3.
  const float flight = (pick->pos.y - sight.ship.y) / t.shot_speed;
  return std::clamp(pick->pos.x + pick->vel.x * flight, t.area_min.x, t.area_max.x);
}

Plan Planner::choose(const Sight& sight, const PilotTuning& t, Vec2 previous, std::optional<float> aim_x,
                     bool careless) {
  prepare(sight, t);
  const Vec2 lo = t.area_min, hi = t.area_max;
  const Vec2 ship = sight.ship;
  candidates_.clear();
  candidates_.push_back(clamp_to(previous, lo, hi));
  candidates_.push_back(clamp_to(ship, lo, hi));
  if (aim_x) {
    candidates_.push_back(clamp_to({*aim_x, t.prefer_y}, lo, hi));
    candidates_.push_back(clamp_to({*aim_x, ship.y}, lo, hi));
  }
  constexpr int kColumns = 13;
  const float rows[] = {-1.1f, -0.55f, 0.f, 0.6f, 1.3f, 2.2f};
  for (int c = 0; c < kColumns; ++c) {
    const float x = lo.x + (hi.x - lo.x) * static_cast<float>(c) / static_cast<float>(kColumns - 1);
    for (float dy : rows) candidates_.push_back(clamp_to({x, t.prefer_y + dy}, lo, hi));
  }
  for (float r : {0.3f, 0.7f})
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * 0.785398f;
      candidates_.push_back(clamp_to(ship + Vec2{std::cos(a), std::sin(a)} * r, lo, hi));
    }
  for (const Body& p : sight.pickups) candidates_.push_back(clamp_to(p.at(0.3f), lo, hi));
  // The ship cannot enter the keep-out boxes: a point inside one is flown as the point above it.
  for (Vec2& c : candidates_) c = clear_of_keep_out(sight, c);

  Plan plan;
  plan.score = std::numeric_limits<float>::infinity();
  plan.target = candidates_.front();
  for (const Vec2& c : candidates_) {
    float hit = 0.f;
    const float s = score(sight, t, c, previous, aim_x, careless, plan.score, hit);
    if (s < plan.score) {
      plan.score = s;
      plan.target = c;
      plan.first_hit = hit;
    }
  }
  plan.crowd = bullets_near(sight, t.crowd_radius);
  return plan;
}

int bullets_near(const Sight& sight, float radius) {
  const float r2 = radius * radius;
  int near = 0;
  for (const Body& b : sight.bullets) {
    const Vec2 d = b.pos - sight.ship;
    if (glm::dot(d, d) <= r2) ++near;
  }
  return near;
}

}  // namespace sd::pilot
