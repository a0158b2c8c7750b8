// 2D physics: colliders, bodies, trigger contacts and ray tests.
//
// The simulation is Box2D, kept entirely inside this folder's sources: nothing here names a Box2D type.
//
// Body rule. An entity whose Body is active and enabled is driven by the physics step: the
// step moves it (a dynamic body by its velocity, gravity, forces and collisions; a kinematic one
// by its velocity and angular velocity only) and writes its transform. Every other entity with
// colliders is carried: its shapes follow its transform, which code or tweens move. Either way,
// a pose set by code between steps is taken over at the next step (for a driven body, a
// teleport that keeps its velocity).
//
// Contacts. Every pair of colliders on two different entities, at least one of them a trigger,
// on layers that collide, reports on_overlap_begin when they start to overlap and
// on_overlap_end when they stop, to every active and enabled component of both entities. The
// events are gathered during the step and delivered after it, so a handler may deactivate,
// destroy, re-parent or give back either entity. A collider that leaves the world (disabled,
// entity deactivated or destroyed) ends its contacts silently: neither side hears of them
// again, and events still waiting in the same step are dropped. When it comes back, the
// overlaps it then has are reported as entering anew.
//
// Swarm layers. A layer declared a swarm (set_swarm_layer) keeps its trigger circles out of the
// shared broad phase: they sit in plain arrays and are tested at each step only against the
// shapes of the layers their layer meets, so thousands of them that never meet each other cost
// nothing for each other. Contacts, their order rules, the layer matrix and the ray test are as
// for any collider. Every other collider on a swarm layer (a box, a polygon, a solid circle) is
// placed as on any layer. A swarm circle on a simulated body adds nothing to its mass.
//
// The step. Fixed steps of 0.02 s of game time from an accumulator (sub-microsecond rounding of
// summed frame times is forgiven), so no step runs at time scale 0 and a 1/60 s frame runs zero
// or one. Per step: waiting colliders join (their shape made from their fields, the entity's
// scale and layer: later changes need refresh()), code-set poses and pending forces go to Box2D,
// Box2D steps (8 velocity and 3 position iterations), the driven poses come back, events are
// delivered. A pair reports at most one event per step; a layer pair turned on meets from the
// next step. Fields that make no shape Box2D takes (no area, more than 8 corners, numbers that
// are not finite) warn and make none; non-finite velocities, forces and gravity are ignored.
// Every pair of layers the game needs is covered by GamePairTest (tests/platform/physics/physics_test.cpp).
//
// Cost. `make bench` (bench/physics_bench.cpp) steps 2,000 and 10,000 moving carried trigger
// bullets against a ship and 30 enemies in the shared broad phase, where neighbouring bullets are
// paired and dropped by the layer filter, work that grows with their density; that is why the
// level keeps its enemy bullets on a swarm layer (bench/bullet_stress_bench.cpp measures them
// there, from 1,000 to 100,000). Activations and steps allocate nothing once the lists have grown, and a take and
// give-back within one frame never reaches Box2D.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"

namespace sd {

class Physics;
class Body;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// Base of the collider components. A collider that becomes active and enabled joins the world
// at the next physics step (or query), so fields set right after adding it count; its shape is
// made then from the fields and the entity's scale at that moment. Call refresh() after changing
// them while it is in the world.
class Collider : public Component {
public:
  enum class Shape : std::uint8_t { Circle, Box, Polygon };

  Vec2 offset{0.f};         // centre of the shape in the entity's own axes, before scaling
  bool is_trigger = false;  // triggers report contacts; solid shapes also collide

  ~Collider() override;

  virtual Shape shape() const = 0;
  // The collider has a shape in the physics world, or will have at the next step.
  bool in_world() const { return slot_ != kNone || pending_ != kNone; }
  // Takes the shape out of the world and puts it back with the current fields (contacts that
  // still overlap are reported as entering anew).
  void refresh();

  void on_activate() override;
  void on_deactivate() override;

protected:
  Collider() = default;
  Collider(const Collider& o);  // copies the authored fields only

private:
  friend class Physics;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t slot_ = kNone;     // index of the shape record while in the world
  std::uint32_t pending_ = kNone;  // index in the list of colliders waiting to join
  Physics* physics_ = nullptr;
};

class CircleCollider final : public ComponentOf<CircleCollider, Collider> {
public:
  float radius = 0.5f;  // scaled by the larger of the entity's x and y scale
  Shape shape() const override { return Shape::Circle; }
};

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
  Vec2 size{1.f, 1.f};  // full width and height, scaled by the entity's x and y scale
  Shape shape() const override { return Shape::Box; }
};

// The convex hull of its points, which must have 3 to 8 corners and some area; any other set
// of points makes no shape (with a warning on standard error).
class PolygonCollider final : public ComponentOf<PolygonCollider, Collider> {
public:
  std::vector<Vec2> points;  // in the entity's own axes, before scaling; the offset is added
  Shape shape() const override { return Shape::Polygon; }
};

// A body driven by the physics step (see the body rule above). Velocity and the other state can
// be set at any time; while the body is not in the world they wait for it. Disabling or
// deactivating a Body brings it to rest (velocity, angular velocity and a pending force are
// cleared), so a pooled clone starts every use at rest.
class Body final : public ComponentOf<Body> {
public:
  // Spread over the entity's shapes; read when the body enters the world or its shapes change.
  // A mass that is not a positive number counts as 1.
  float mass = 1.f;

  Body() = default;
  Body(const Body& o);
  ~Body() override;

  bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool kinematic);
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float scale);

  Vec2 velocity() const;  // world units per second
  void set_velocity(Vec2 v);
  float angular_velocity() const;  // degrees per second, counter-clockwise
  void set_angular_velocity(float degrees_per_second);
  // A force applied over the next physics step only (not an impulse): that step changes the
  // velocity by force / mass * step. Forces added before one step add up. Ignored by kinematic
  // bodies.
  void add_force(Vec2 force);

  void on_activate() override;
  void on_deactivate() override;

private:
  friend class Physics;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  Vec2 velocity_{0.f};
  float angular_velocity_ = 0.f;
  Vec2 force_{0.f};
  float gravity_scale_ = 1.f;
  bool kinematic_ = false;
  std::uint32_t body_ = kNone;  // index of the body record while in the world
  Physics* physics_ = nullptr;
};

struct RayHit {
  Collider* collider = nullptr;  // valid within the calling operation
  Vec2 point{0.f};
  float distance = 0.f;
};

// The world's physics: a Service and the frame loop's physics Stage. Reach it through
// Physics::of(world), which also registers the stage.
class Physics final : public Service, public Stage {
public:
  static constexpr float kStep = 0.02f;  // seconds of game time per physics step

  static Physics& of(World& world);

  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Frame step 4: runs as many fixed steps as the accumulated game time holds (none while the
  // time scale is 0); contacts are delivered after each step.
  void step(World& world, float game_dt) override;

  Vec2 gravity() const;
  void set_gravity(Vec2 g);  // default (0, -9.81)

  // Which layers meet. All pairs do by default. A shape takes its entity's layer when it joins
  // the world (refresh() or re-enabling takes a new one); layers outside 0..31 count as 0.
  void set_layers_collide(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // Declares a layer a swarm (see above), or no longer one. Like the layer itself, it is read
  // when a collider joins the world: colliders already in keep their place until they leave it
  // (or refresh()). For layers of many small triggers that meet only a few other layers.
  void set_swarm_layer(int layer, bool swarm);
  bool is_swarm_layer(int layer) const;

  // The first collider on the masked layers met by a ray from `origin` along `direction` within
  // `distance` (triggers included). A collider that contains the origin is met at distance 0.
  // Queries see the shapes where the last step left them (and new ones where they were added).
  std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, float distance,
                                std::uint32_t layer_mask = kAllLayers) const;

  long long steps_taken() const { return steps_; }
  std::size_t shape_count() const;         // shapes in the world
  std::size_t body_count() const;          // entities with a body in the world
  std::size_t swarm_shape_count() const;   // of the shapes, the trigger circles kept in swarms
  std::size_t resting_body_count() const;  // carried bodies Box2D left unsolved at the last step

  static int layer_index(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

private:
  friend class Collider;
  friend class Body;
  struct Impl;

  void add(Collider& c);
  void remove(Collider& c);
  void place(Collider& c);
  void place_pending() const;
  void attach(Body& rb);
  void detach(Body& rb);
  void update_mode(Body& rb);
  void update_gravity_scale(Body& rb);
  Vec2 velocity_of(const Body& rb) const;
  float angular_velocity_of(const Body& rb) const;
  void set_linear_velocity_of(Body& rb, Vec2 v);
  void set_angular_velocity_of(Body& rb, float degrees_per_second);

  std::unique_ptr<Impl> impl_;
  World* world_ = nullptr;
  double accumulator_ = 0.0;
  long long steps_ = 0;
};

}  // namespace sd
