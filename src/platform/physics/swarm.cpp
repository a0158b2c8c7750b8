#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

// Swarm layers: trigger circles kept in plain arrays, out of Box2D's broad phase. Each step
// they are binned in a hashed uniform grid whose cells are at least as wide as the largest circle,
// and only what their layers meet looks them up: the Box2D shapes on those layers by their bounds,
// and circles of swarm layers that meet each other by the neighbouring cells. The pairs that
// overlap (Box2D's own overlap test, as its sensor contacts use) are compared with the last step's
// to give entering and exiting events.

namespace {

constexpr std::int32_t kCellLimit = 1 << 29;  // grid coordinates are held to this, NaN to the low end
constexpr float kMargin = 1e-4f;              // bounds tests leave the last word to b2TestOverlap

std::int32_t cell_of(float v, float inv) {
  const float c = std::floor(v * inv);
  if (!(c > static_cast<float>(-kCellLimit))) return -kCellLimit;
  if (c >= static_cast<float>(kCellLimit)) return kCellLimit;
  return static_cast<std::int32_t>(c);
}

std::uint32_t bucket_of(std::int32_t x, std::int32_t y, std::uint32_t mask) {
  return ((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u)) & mask;
}

b2Vec2 circle_centre(Vec2 pos, float angle, Vec2 offset) {
  if (offset.x == 0.f && offset.y == 0.f) return to_b2(pos);
  const float c = std::cos(angle), s = std::sin(angle);
  return {pos.x + c * offset.x - s * offset.y, pos.y + s * offset.x + c * offset.y};
}

b2CircleShape circle_at(b2Vec2 centre, float radius) {
  b2CircleShape c;
  c.m_p = centre;
  c.m_radius = radius;
  return c;
}

}  // namespace

void Physics::Impl::swarm_place(std::uint32_t si, std::uint32_t bi, const b2CircleShape& circle) {
  Swarm& s = swarm;
  const auto i = static_cast<std::uint32_t>(s.shape.size());
  shapes[si].swarm = i;
  s.shape.push_back(si);
  s.body.push_back(bi);
  s.layer.push_back(shapes[si].layer);
  s.radius.push_back(circle.m_radius);
  s.offset.push_back(from_b2(circle.m_p));
  s.transform.push_back(&bodies[bi].entity->transform());
  s.posed.push_back(bodies[bi].posed ? 1 : 0);
  ++s.per_layer[shapes[si].layer];
  if (circle.m_p.x != 0.f || circle.m_p.y != 0.f) keep_pose(bi);  // the circle turns with its entity
  // Where a new shape of the body would be: at the pose the record keeps, else the entity's now.
  const BodyRec& b = bodies[bi];
  const Vec3 p = s.transform[i]->position();
  s.centre.push_back(s.posed[i] ? from_b2(circle_centre(b.pos, b.body_angle, s.offset[i])) : Vec2{p.x, p.y});
}

void Physics::Impl::swarm_remove(std::uint32_t si) {
  Swarm& s = swarm;
  const std::uint32_t i = shapes[si].swarm;
  --s.per_layer[s.layer[i]];
  const std::size_t last = s.shape.size() - 1;
  if (i != last) {
    s.shape[i] = s.shape[last];
    s.body[i] = s.body[last];
    s.layer[i] = s.layer[last];
    s.radius[i] = s.radius[last];
    s.offset[i] = s.offset[last];
    s.centre[i] = s.centre[last];
    s.transform[i] = s.transform[last];
    s.posed[i] = s.posed[last];
    shapes[s.shape[i]].swarm = i;
  }
  s.shape.pop_back();
  s.body.pop_back();
  s.layer.pop_back();
  s.radius.pop_back();
  s.offset.pop_back();
  s.centre.pop_back();
  s.transform.pop_back();
  s.posed.pop_back();
  shapes[si].swarm = kNone;
}

Vec2 Physics::Impl::swarm_centre(std::size_t i) const {
  const Swarm& s = swarm;
  if (!s.posed[i]) return s.centre[i];
  const BodyRec& b = bodies[s.body[i]];
  return from_b2(circle_centre(b.pos, b.body_angle, s.offset[i]));
}

void Physics::Impl::swarm_step() {
  Swarm& s = swarm;
  const std::size_t n = s.shape.size();
  s.found.clear();
  if (n > 0) {
    // Where the circles are at this step, the largest one, and what their layers meet.
    float rmax = 0.f;
    const std::uint32_t present = s.present();
    constexpr std::size_t kAhead = 8;  // transforms lie all over the heap: ask for them ahead
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const char* t = reinterpret_cast<const char*>(s.transform[i + kAhead]);
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
      }
      if (s.posed[i]) {
        const BodyRec& b = bodies[s.body[i]];
        s.centre[i] = from_b2(circle_centre(b.pos, b.body_angle, s.offset[i]));
      } else {
        const Vec3 p = s.transform[i]->position();
        s.centre[i] = {p.x, p.y};
      }
      rmax = std::max(rmax, s.radius[i]);
    }
    std::uint32_t meets = 0;
    for (std::uint32_t m = present; m != 0; m &= m - 1) meets |= matrix[static_cast<std::size_t>(__builtin_ctz(m))];
    if (meets != 0) {
      // The grid: cells at least as wide as the largest circle's diameter, so two circles that
      // touch are in the same or neighbouring cells; circles sorted by the bucket of their cell.
      s.cell = std::max(2.f * rmax, 1e-3f);
      const float inv = 1.f / s.cell;
      std::size_t buckets = 16;
      while (buckets < 2 * n) buckets <<= 1;
      const auto mask = static_cast<std::uint32_t>(buckets - 1);
      s.cx.resize(n);
      s.cy.resize(n);
      s.bucket_of.resize(n);
      s.items.resize(n);
      s.bucket_start.assign(buckets + 1, 0);
      for (std::size_t i = 0; i < n; ++i) {
        s.cx[i] = cell_of(s.centre[i].x, inv);
        s.cy[i] = cell_of(s.centre[i].y, inv);
        s.bucket_of[i] = bucket_of(s.cx[i], s.cy[i], mask);
        ++s.bucket_start[s.bucket_of[i]];
      }
      for (std::size_t h = 1; h <= buckets; ++h) s.bucket_start[h] += s.bucket_start[h - 1];
      for (std::size_t i = n; i-- > 0;) s.items[--s.bucket_start[s.bucket_of[i]]] = static_cast<std::uint32_t>(i);

      // Calls `visit(i)` for every circle whose cell lies in [x0, x1] x [y0, y1].
      const auto in_cells = [&](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, auto&& visit) {
        const double cells = (double(x1) - double(x0) + 1.0) * (double(y1) - double(y0) + 1.0);
        if (cells > double(n)) {  // a wide region: every circle once
          for (std::size_t i = 0; i < n; ++i)
            if (s.cx[i] >= x0 && s.cx[i] <= x1 && s.cy[i] >= y0 && s.cy[i] <= y1) visit(static_cast<std::uint32_t>(i));
          return;
        }
        for (std::int32_t y = y0; y <= y1; ++y)
          for (std::int32_t x = x0; x <= x1; ++x) {
            const std::uint32_t h = bucket_of(x, y, mask);
            for (std::uint32_t k = s.bucket_start[h], end = s.bucket_start[h + 1]; k < end; ++k) {
              const std::uint32_t i = s.items[k];
              if (s.cx[i] == x && s.cy[i] == y) visit(i);
            }
          }
      };

      // Box2D shapes on the layers met, against the circles under their bounds.
      b2Transform identity;
      identity.SetIdentity();
      for (const std::uint32_t ti : fixtures) {
        const ShapeRec& t = shapes[ti];
        if (!((meets >> t.layer) & 1u)) continue;
        const b2Shape* shape = t.fixture->GetShape();
        const b2Transform& xf = t.fixture->GetBody()->GetTransform();
        b2AABB box;
        shape->ComputeAABB(&box, xf, 0);
        const float grow = rmax + kMargin;
        in_cells(cell_of(box.lowerBound.x - grow, inv), cell_of(box.upperBound.x + grow, inv),
                 cell_of(box.lowerBound.y - grow, inv), cell_of(box.upperBound.y + grow, inv), [&](std::uint32_t i) {
                   if (s.body[i] == t.body || !((matrix[s.layer[i]] >> t.layer) & 1u)) return;
                   const Vec2 c = s.centre[i];
                   const float r = s.radius[i] + kMargin;
                   if (c.x + r < box.lowerBound.x || c.x - r > box.upperBound.x || c.y + r < box.lowerBound.y ||
                       c.y - r > box.upperBound.y)
                     return;
                   const b2CircleShape circle = circle_at(to_b2(c), s.radius[i]);
                   if (!b2TestOverlap(&circle, 0, shape, 0, identity, xf)) return;
                   s.found.push_back({s.shape[i], shapes[s.shape[i]].gen, ti, t.gen});
                 });
      }

      // Circles of swarm layers that meet each other, through the neighbouring cells.
      if ((meets & present) != 0) {
        for (std::size_t i = 0; i < n; ++i) {
          if ((matrix[s.layer[i]] & present) == 0) continue;
          const std::uint32_t ai = s.shape[i];
          in_cells(s.cx[i] - 1, s.cx[i] + 1, s.cy[i] - 1, s.cy[i] + 1, [&](std::uint32_t j) {
            if (j <= i || s.body[j] == s.body[i] || !((matrix[s.layer[i]] >> s.layer[j]) & 1u)) return;
            const Vec2 d = s.centre[i] - s.centre[j];
            const float reach = s.radius[i] + s.radius[j] + kMargin;
            if (d.x * d.x + d.y * d.y > reach * reach) return;
            const b2CircleShape ca = circle_at(to_b2(s.centre[i]), s.radius[i]);
            const b2CircleShape cb = circle_at(to_b2(s.centre[j]), s.radius[j]);
            if (!b2TestOverlap(&ca, 0, &cb, 0, identity, identity)) return;
            const std::uint32_t bj = s.shape[j];
            const std::uint32_t a = std::min(ai, bj), b = std::max(ai, bj);
            s.found.push_back({a, shapes[a].gen, b, shapes[b].gen});
          });
        }
      }
    }
  }

  // The pairs of this step against those of the last: entering and exiting ones, in pair order.
  // A pair whose side has left the world since ends silently. As in Box2D, where a circle is the
  // second of a pair with a polygon and new shapes mostly have the higher broad-phase ids, the
  // other shape hears of a pair first (of two swarm circles, the lower shape record).
  const auto push = [&](const Pair& p, bool enter) {
    if (shapes[p.b].swarm == kNone)
      events.push_back({p.b, p.gen_b, p.a, p.gen_a, enter});
    else
      events.push_back({p.a, p.gen_a, p.b, p.gen_b, enter});
  };
  std::sort(s.found.begin(), s.found.end());
  std::size_t i = 0, j = 0;
  while (i < s.touching.size() || j < s.found.size()) {
    if (j == s.found.size() || (i < s.touching.size() && s.touching[i] < s.found[j])) {
      const Pair& p = s.touching[i++];
      if (valid(p.a, p.gen_a) && valid(p.b, p.gen_b)) push(p, false);
    } else if (i == s.touching.size() || s.found[j] < s.touching[i]) {
      push(s.found[j++], true);
    } else {
      ++i;
      ++j;
    }
  }
  s.touching.swap(s.found);
}

std::uint32_t Physics::Impl::swarm_inside(b2Vec2 p, std::uint32_t mask) const {
  const Swarm& s = swarm;
  if ((s.present() & mask) == 0) return kNone;
  for (std::size_t i = 0; i < s.shape.size(); ++i) {
    if (!((mask >> s.layer[i]) & 1u)) continue;
    const b2Vec2 d = p - to_b2(swarm_centre(i));
    if (b2Dot(d, d) <= s.radius[i] * s.radius[i]) return s.shape[i];
  }
  return kNone;
}

std::uint32_t Physics::Impl::swarm_ray(b2Vec2 p1, b2Vec2 p2, std::uint32_t mask, float* fraction, b2Vec2* point) const {
  const Swarm& s = swarm;
  std::uint32_t best = kNone;
  if ((s.present() & mask) == 0) return kNone;
  const b2Vec2 d = p2 - p1;
  const float rr = b2Dot(d, d);
  if (rr < b2_epsilon) return kNone;
  for (std::size_t i = 0; i < s.shape.size(); ++i) {
    if (!((mask >> s.layer[i]) & 1u)) continue;
    // As b2CircleShape::RayCast: the smaller root of |p1 + t d - c| = r, within the fraction so far.
    const b2Vec2 q = p1 - to_b2(swarm_centre(i));
    const float c0 = b2Dot(q, q) - s.radius[i] * s.radius[i];
    const float c1 = b2Dot(q, d);
    const float sigma = c1 * c1 - rr * c0;
    if (sigma < 0.f) continue;
    float a = -(c1 + std::sqrt(sigma));
    if (!(0.f <= a && a <= *fraction * rr)) continue;
    a /= rr;
    *fraction = a;
    *point = p1 + a * d;
    best = s.shape[i];
  }
  return best;
}

}  // namespace sd
