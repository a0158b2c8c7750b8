#include "pilot/sight.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "player/pickups.hpp"
#include "words/layers.hpp"

namespace sd::pilot {
namespace {

constexpr float kJump = 0.6f;  // farther than anything moves in one look: the body was sent anew

float larger_scale(const Entity& e) {
  const Vec3 s = e.transform().world_scale();
  return std::max(std::fabs(s.x), std::fabs(s.y));
}

// The reach of the entity's own collider from its centre, in world units (0 without one).
float reach(const Entity& e) {
  const float k = larger_scale(e);
  if (const auto* c = e.get<CircleCollider>()) return (c->radius + glm::length(c->offset)) * k;
  // Half the diagonal covers the corners at any rotation: a 6 by 8 box reaches 5, plus its offset.
  if (const auto* b = e.get<BoxCollider>()) return (glm::length(b->size) * 0.5f + glm::length(b->offset)) * k;
  if (const auto* p = e.get<PolygonCollider>()) {
    float r = 0.f;
    for (const Vec2& q : p->points) r = std::max(r, glm::length(q + p->offset));
    return r * k;
  }
  return 0.f;
}

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

}  // namespace

Eyes::Track& Eyes::track(ObjectId id) {
  // Growing may move the tracks, so a returned reference is good only until the next call.
  if (id.index >= tracks_.size()) tracks_.resize(std::max<std::size_t>(id.index + 1, tracks_.size() * 2));
  Track& t = tracks_[id.index];
  // A different generation means the slot now holds another object, whose history must not carry
  // over.
  if (t.gen != id.gen) t = Track{id.gen};
  return t;
}

void Eyes::follow(ObjectId id, Body& b, double now, Vec2 heading, float guess, float blend) {
  Track& t = track(id);
  const float dt = static_cast<float>(now - last_time_);
  // The first test matters on the very first look, when looks_ - 1 is -1 and would match a track
  // never seen.
  const bool continued = t.seen >= 0 && t.seen == looks_ - 1 && glm::length(b.pos - t.pos) < kJump;
  if (!continued) {
    t.vel = heading * guess;
    t.has_vel = false;
  } else if (dt > 0.f) {
    const Vec2 v = (b.pos - t.pos) / dt;
    // The first measure replaces the guess whole; later ones are blended. At 0.3, an old speed of
    // 1 and a measured 2 give 1.3.
    t.vel = t.has_vel ? t.vel + (v - t.vel) * blend : v;
    t.has_vel = true;
  }
  t.pos = b.pos;
  t.seen = looks_;
  b.vel = t.vel;
}

void Eyes::forget() {
  for (Track& t : tracks_) t.seen = -1;
}

void Eyes::look(World& world, Sight& out) {
  using namespace layers;
  out.ship_seen = false;
  out.untouchable = false;
  out.bullets.clear();
  out.enemies.clear();
  out.pickups.clear();
  const double now = world.time().time;
  out.time = now;
  for (Entity* e : world.entities()) {
    if (!e || !e->active_in_tree()) continue;
    const Vec2 pos = xy(e->transform().position());
    if (e->layer == Ship && e->tag == "Player") {
      out.ship_seen = true;
      out.ship = pos;
      if (const float r = reach(*e); r > 0.f) out.ship_radius = r;
      if (const Entity* eat = e->find_child("Eat"))
        if (const float r = reach(*eat); r > 0.f) out.eat_radius = r;
      // Blinking after a hit, or the shield bubble drawn around it.
      if (const Animator* a = e->get<Animator>(); a && a->current_state() == "player1") out.untouchable = true;
      if (const Entity* bubble = e->find_child("Baoveobj"); bubble && bubble->active_in_tree()) out.untouchable = true;
      continue;
    }
    Body b;
    b.pos = pos;
    if (e->layer == EnemyBullet) {
      b.radius = reach(*e);
      const Vec3 down = -e->transform().up();  // bullets fly along their own down axis
      follow(e->id(), b, now, xy(down), 2.5f, 1.f);
      out.bullets.push_back(b);
    } else if (e->layer == Enemy) {
      b.radius = reach(*e);
      if (b.radius <= 0.f) continue;
      b.deadly = e->tag == "Boss_1";
      follow(e->id(), b, now, Vec2{0.f}, 0.f, 1.f);
      out.enemies.push_back(b);
    } else if (e->layer == Pickup && (e->get<CircleCollider>() || e->get<BoxCollider>())) {
      b.radius = reach(*e);
      if (e->tag == "StarDiem")
        b.kind = PickupKind::Star;
      else if (const ItemBullet* item = e->get<ItemBullet>()) {
        b.kind = PickupKind::Weapon;  // each kind has its own look
        b.weapon = item->ID;
      } else {
        b.kind = PickupKind::Heal;
      }
      // Falling bodies move in physics steps, not frames: their speed is taken over a few looks.
      follow(e->id(), b, now, Vec2{0.f}, 0.f, 0.3f);
      out.pickups.push_back(b);
    }
  }
  ++looks_;
  last_time_ = now;
}

Vec2 clear_of_keep_out(const Sight& sight, Vec2 p) {
  for (const Sight::Box& b : sight.keep_out)
    if (b.lo.x < b.hi.x && b.lo.x < p.x && p.x < b.hi.x && b.lo.y < p.y && p.y < b.hi.y) p.y = b.hi.y + 0.02f;
  return p;
}

}  // namespace sd::pilot
