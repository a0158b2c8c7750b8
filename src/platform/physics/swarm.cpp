#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

// Swarm layers: trigger circles kept in plain arrays, out of Box2D's broad phase. Each step the
// Box2D shapes their layers meet go in a small grid and every circle looks up the cell under its
// centre; circles of swarm layers that meet each other are binned in a hashed uniform grid whose
// cells are at least as wide as the largest circle, and look up their neighbouring cells. The
// pairs that overlap (Box2D's own overlap test, as its sensor contacts use) are compared with the
// last step's to give entering and exiting events.

namespace {

constexpr std::int32_t kCellLimit = 1 << 29;  // grid coordinates are held to this, NaN to the low end
constexpr float kMargin = 1e-4f;              // bounds tests leave the last word to b2TestOverlap
constexpr int kGridSide = 64;                 // most cells a side of the grid of shapes a swarm meets
constexpr int kWideCells = 256;               // a shape over more cells is tried against every circle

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
  s.gen.push_back(shapes[si].gen);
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
    s.gen[i] = s.gen[last];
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
  s.gen.pop_back();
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
    // Transforms lie all over the heap and the loop does little with each: ask for them far
    // enough ahead that memory has answered by the time it gets there.
    constexpr std::size_t kAhead = 32;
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
    b2Transform identity;
    identity.SetIdentity();
    const float grow = rmax + kMargin;
    // The grid of shapes below spans a hair more, so that rounding never leaves out a circle
    // the exact test would take.
    const float reach = grow * (1.f + 1e-3f) + 1e-5f;

    // Box2D shapes on the layers met, against the circles. The shapes are few and the circles
    // many, so the shapes go in a small grid over their bounds (grown by the largest circle) and
    // the circles are run through once, in their own order, each looking up the one cell under its
    // centre: a circle can only touch a shape whose grown bounds hold its centre.
    s.queries.clear();
    for (const std::uint32_t ti : fixtures) {
      const ShapeRec& t = shapes[ti];
      if (!((meets >> t.layer) & 1u)) continue;
      const b2Shape* shape = t.fixture->GetShape();
      const b2Transform* xf = &t.fixture->GetBody()->GetTransform();
      b2AABB box;
      shape->ComputeAABB(&box, *xf, 0);
      s.queries.push_back({box, shape, xf, ti, t.body, t.layer, t.gen});
    }
    if (!s.queries.empty()) {
      // The grid's span: the grown bounds of every shape with finite bounds. A shape whose bounds
      // are not finite, or would fill too many cells, is tried against every circle.
      b2Vec2 lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
      float extent = 0.f;
      std::size_t finite_boxes = 0;
      for (const Swarm::Query& q : s.queries) {
        const b2AABB& b = q.box;
        if (!(std::isfinite(b.lowerBound.x) && std::isfinite(b.lowerBound.y) && std::isfinite(b.upperBound.x) &&
              std::isfinite(b.upperBound.y)))
          continue;
        lo = b2Min(lo, b2Vec2(b.lowerBound.x - reach, b.lowerBound.y - reach));
        hi = b2Max(hi, b2Vec2(b.upperBound.x + reach, b.upperBound.y + reach));
        extent += std::max(b.upperBound.x - b.lowerBound.x, b.upperBound.y - b.lowerBound.y) + 2.f * reach;
        ++finite_boxes;
      }
      int gx = 1, gy = 1;
      float inv = 0.f;
      const float span = std::max(hi.x - lo.x, hi.y - lo.y);
      const bool grid_ok = finite_boxes > 0 && std::isfinite(span);
      if (grid_ok) {
        // Cells about as wide as an average grown shape, and no more than kGridSide a side.
        const float cell = std::max({extent / static_cast<float>(finite_boxes), span / kGridSide, 1e-3f});
        inv = 1.f / cell;
        gx = std::min(kGridSide, static_cast<int>((hi.x - lo.x) * inv) + 1);
        gy = std::min(kGridSide, static_cast<int>((hi.y - lo.y) * inv) + 1);
      }
      const auto column = [&](float v) { return std::clamp(static_cast<int>((v - lo.x) * inv), 0, gx - 1); };
      const auto row = [&](float v) { return std::clamp(static_cast<int>((v - lo.y) * inv), 0, gy - 1); };
      const auto width = static_cast<std::size_t>(gx);
      s.query_start.assign(width * static_cast<std::size_t>(gy) + 1, 0);
      s.wide.clear();
      const auto cover = [&](const Swarm::Query& q, auto&& each_cell) {
        const b2AABB& b = q.box;
        const int x0 = column(b.lowerBound.x - reach), x1 = column(b.upperBound.x + reach);
        const int y0 = row(b.lowerBound.y - reach), y1 = row(b.upperBound.y + reach);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) each_cell(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
      };
      const auto is_wide = [&](const Swarm::Query& q) {
        const b2AABB& b = q.box;
        if (!grid_ok) return true;
        if (!(std::isfinite(b.lowerBound.x) && std::isfinite(b.lowerBound.y) && std::isfinite(b.upperBound.x) &&
              std::isfinite(b.upperBound.y)))
          return true;
        const int cells = (column(b.upperBound.x + reach) - column(b.lowerBound.x - reach) + 1) *
                          (row(b.upperBound.y + reach) - row(b.lowerBound.y - reach) + 1);
        return cells > kWideCells;
      };
      for (std::uint32_t k = 0; k < s.queries.size(); ++k) {
        if (is_wide(s.queries[k])) {
          s.wide.push_back(k);
          continue;
        }
        cover(s.queries[k], [&](std::size_t c) { ++s.query_start[c + 1]; });
      }
      for (std::size_t c = 1; c < s.query_start.size(); ++c) s.query_start[c] += s.query_start[c - 1];
      s.query_items.resize(s.query_start.back());
      s.query_fill.assign(s.query_start.begin(), s.query_start.end() - 1);
      for (std::uint32_t k = 0; k < s.queries.size(); ++k)
        if (s.wide.empty() || std::find(s.wide.begin(), s.wide.end(), k) == s.wide.end())
          cover(s.queries[k], [&](std::size_t c) { s.query_items[s.query_fill[c]++] = k; });

      const auto test = [&](const Swarm::Query& q, std::size_t i) {
        const Vec2 c = s.centre[i];
        const float r = s.radius[i] + kMargin;
        const b2AABB& box = q.box;
        if (c.x + r < box.lowerBound.x || c.x - r > box.upperBound.x || c.y + r < box.lowerBound.y ||
            c.y - r > box.upperBound.y)
          return;
        if (s.body[i] == q.body || !((matrix[s.layer[i]] >> q.layer) & 1u)) return;
        const b2CircleShape circle = circle_at(to_b2(c), s.radius[i]);
        if (!b2TestOverlap(&circle, 0, q.shape, 0, identity, *q.xf)) return;
        s.found.push_back({s.shape[i], s.gen[i], q.shape_index, q.gen});
      };
      const bool gridded = s.wide.size() < s.queries.size();
      for (std::size_t i = 0; i < n; ++i) {
        if ((matrix[s.layer[i]] & meets) == 0) continue;
        const Vec2 c = s.centre[i];
        if (gridded && c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y) {
          const std::size_t cell = static_cast<std::size_t>(row(c.y)) * width + static_cast<std::size_t>(column(c.x));
          for (std::uint32_t k = s.query_start[cell], end = s.query_start[cell + 1]; k < end; ++k)
            test(s.queries[s.query_items[k]], i);
        }
        for (const std::uint32_t k : s.wide) test(s.queries[k], i);
      }
    }

    // Circles of swarm layers that meet each other, through a grid of the circles: cells at least
    // as wide as the largest circle's diameter, so two circles that touch are in the same or
    // neighbouring cells; circles sorted by the bucket (a hash) of their cell.
    if ((meets & present) != 0) {
      s.cell = std::max(2.f * rmax, 1e-3f);
      const float inv = 1.f / s.cell;
      std::size_t buckets = 16;
      while (buckets < 2 * n) buckets <<= 1;
      const auto mask = static_cast<std::uint32_t>(buckets - 1);
      s.cx.resize(n);
      s.cy.resize(n);
      s.bucket_of.resize(n);
      s.sorted.resize(n);
      s.bucket_start.assign(buckets + 1, 0);
      for (std::size_t i = 0; i < n; ++i) {
        s.cx[i] = cell_of(s.centre[i].x, inv);
        s.cy[i] = cell_of(s.centre[i].y, inv);
        s.bucket_of[i] = bucket_of(s.cx[i], s.cy[i], mask);
        ++s.bucket_start[s.bucket_of[i]];
      }
      for (std::size_t h = 1; h <= buckets; ++h) s.bucket_start[h] += s.bucket_start[h - 1];
      for (std::size_t i = n; i-- > 0;)
        s.sorted[--s.bucket_start[s.bucket_of[i]]] = {s.cx[i],       s.cy[i],     s.centre[i].x,
                                                      s.centre[i].y, s.radius[i], static_cast<std::uint32_t>(i)};
      for (std::size_t i = 0; i < n; ++i) {
        if ((matrix[s.layer[i]] & present) == 0) continue;
        const std::uint32_t ai = s.shape[i];
        for (std::int32_t y = s.cy[i] - 1; y <= s.cy[i] + 1; ++y)
          for (std::int32_t x = s.cx[i] - 1; x <= s.cx[i] + 1; ++x) {
            const std::uint32_t h = bucket_of(x, y, mask);
            for (std::uint32_t k = s.bucket_start[h], end = s.bucket_start[h + 1]; k < end; ++k) {
              const Swarm::Item& it = s.sorted[k];
              if (it.cx != x || it.cy != y) continue;
              const std::uint32_t j = it.i;
              if (j <= i || s.body[j] == s.body[i] || !((matrix[s.layer[i]] >> s.layer[j]) & 1u)) continue;
              const Vec2 d = s.centre[i] - Vec2{it.x, it.y};
              const float touch = s.radius[i] + it.radius + kMargin;
              if (d.x * d.x + d.y * d.y > touch * touch) continue;
              const b2CircleShape ca = circle_at(to_b2(s.centre[i]), s.radius[i]);
              const b2CircleShape cb = circle_at(b2Vec2(it.x, it.y), it.radius);
              if (!b2TestOverlap(&ca, 0, &cb, 0, identity, identity)) continue;
              const std::uint32_t bj = s.shape[j];
              const std::uint32_t a = std::min(ai, bj), b = std::max(ai, bj);
              s.found.push_back({a, a == ai ? s.gen[i] : s.gen[j], b, b == ai ? s.gen[i] : s.gen[j]});
            }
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
