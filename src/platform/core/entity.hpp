// Entities, their transforms and the component base class.
//
// An entity has a name, a tag ("Untagged" unless set), a layer (0 to 31), its own active flag
// and the derived active-in-tree state, a parent and ordered children. Its transform holds local
// position, rotation (a quaternion: turns are full 3D) and scale; world values follow the parent
// chain. Every root belongs to a space: Scene (destroyed when the scene changes), Persistent
// (World::keep_across_scenes) or Template (World::create_template: outside every scene, never
// active in the tree, kept for the whole run; template components run no hooks).
//
// What runs when, for a component:
//   on_create       once, the first time it is active and enabled in the tree
//   on_activate     every time it becomes active and enabled, synchronously inside set_active,
//                   add, clone or the pool's take
//   start           once, at frame step 3 of the first frame after its first activation
//   update          every frame (step 5) while active and enabled, once started
//   on_deactivate   every time it stops being active and enabled (deactivation, destruction)
//   on_destroy      when destroyed, if it was ever created
//   on_overlap_begin / on_overlap_end   after a physics step (platform/physics/physics.hpp)
// Within one activation every newly active component is created before any is activated; a
// scene load creates every component of the new scene, then activates them, in scene order, and
// all of them start in the first frame. A pooled clone sees on_activate on every take but start
// only once, so set-up needed on every use belongs in on_activate.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.hpp"

namespace sd {

class Entity;
class Component;
class Collider;
class World;
struct Sequence;

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

// Rotation helpers. Angles are degrees; Euler angles apply z, then x, then y.
Quat euler(Vec3 degrees);
inline Quat euler_z(float degrees) { return euler({0.f, 0.f, degrees}); }
Vec3 to_euler(const Quat& q);  // each component in [0, 360)
// Forward (local +z) along `forward`, local +y on the side of `up`.
Quat look_rotation(Vec3 forward, Vec3 up = {0.f, 1.f, 0.f});

class Transform final : public Object {
public:
  explicit Transform(Entity& owner) : entity_(&owner) {}

  Entity& entity() const { return *entity_; }

  // Local state, relative to the parent.
  Vec3 local_position() const { return local_pos_; }
  Quat local_rotation() const { return local_rot_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p) { local_pos_ = p; }
  void set_local_rotation(const Quat& q) { local_rot_ = q; }
  void set_local_scale(Vec3 s) { local_scale_ = s; }

  // World state.
  Vec3 position() const { return parent_ ? parent_->transform_point(local_pos_) : local_pos_; }
  Quat rotation() const { return parent_ ? parent_->rotation() * local_rot_ : local_rot_; }
  Vec3 world_scale() const;
  void set_position(Vec3 p) { local_pos_ = parent_ ? parent_->inverse_transform_point(p) : p; }
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const { return to_euler(rotation()); }
  void set_euler_angles(Vec3 deg) { set_rotation(euler(deg)); }

  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

  // Moves by `delta` along the entity's own axes (or the world's when `world_space`).
  void translate(Vec3 delta, bool world_space = false);
  // Turns by Euler angles about the entity's own axes (or the world's when `world_space`).
  void rotate(Vec3 degrees, bool world_space = false);

  // A root that is neither turned nor scaled (the usual parent of thousands of moving entities)
  // is a plain offset: that case is worked out here, the rest through the matrices.
  Vec3 transform_point(Vec3 local) const {
    return plain_root() ? local_pos_ + local : transform_point_through_matrix(local);
  }
  Vec3 inverse_transform_point(Vec3 world) const {
    return plain_root() ? world - local_pos_ : inverse_transform_point_through_matrix(world);
  }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  std::size_t child_count() const { return children().size(); }
  Transform* child(std::size_t i) const { return i < children().size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const {
    if (holes_ != 0) close_holes();
    return children_;
  }
  // Re-parents; keeps the world position, rotation and scale unless `keep_world` is false.
  // A null parent moves the entity to the scene root. Cycles are refused.
  void set_parent(Transform* parent, bool keep_world = true);
  Transform* root();
  std::size_t sibling_index() const;
  // Makes room for this many children, so that a parent known to gather many (the pool's clones)
  // does not grow its list while they arrive.
  void reserve_children(std::size_t n) { children_.reserve(n); }

private:
  friend class Entity;
  friend class World;
  bool plain_root() const { return !parent_ && local_rot_ == Quat{1.f, 0.f, 0.f, 0.f} && local_scale_ == Vec3{1.f}; }
  Vec3 transform_point_through_matrix(Vec3 local) const;
  Vec3 inverse_transform_point_through_matrix(Vec3 world) const;
  // Children in order. A child that leaves leaves a hole (its slot set to null), so that leaving a
  // parent of thousands of children costs no search and no shift; the holes are closed, keeping
  // the order, before the children are next read.
  void add_child(Transform* c);
  void remove_child(Transform* c);
  void close_holes() const;
  Entity* entity_;
  Transform* parent_ = nullptr;
  mutable std::vector<Transform*> children_;
  mutable std::size_t holes_ = 0;
  std::size_t slot_ = 0;  // index in the parent's children_
  Vec3 local_pos_{0.f};
  Quat local_rot_{1.f, 0.f, 0.f, 0.f};
  Vec3 local_scale_{1.f};
};

// Which lifetime an entity root belongs to.
enum class Space : std::uint8_t {
  Scene,       // destroyed when the scene changes
  Persistent,  // survives scene changes
  Template,    // outside every scene, never active in the hierarchy
};

// A component class's node in the family of classes made with ComponentOf: its nearest base
// made so, or null. `Entity::get` walks these instead of casting.
struct ComponentKind {
  const ComponentKind* base = nullptr;
};

// Whether T was made with ComponentOf<T, ...> itself (not only one of its bases).
template <class T>
constexpr bool has_own_kind() {
  if constexpr (requires { typename T::KindOwner; }) return std::is_same_v<typename T::KindOwner, T>;
  return false;
}

class Entity final : public Object {
public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0 to 31

  Entity(World& world, std::string name);
  ~Entity() override;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool active() const { return active_; }
  bool active_in_tree() const { return active_in_tree_; }
  // Activation and deactivation run the components' hooks at once.
  void set_active(bool active);
  bool is_template() const;
  bool pending_destroy() const { return pending_destroy_; }

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // The first component that is a T. A class made with ComponentOf is found by its kind (a walk
  // up a short chain of static nodes, no cast); a base of its own, like Collider, by a cast.
  template <class T>
  T* get() const;
  // Searches this entity, then its children depth first (inactive ones included).
  template <class T>
  T* get_in_children() const {
    if (T* t = get<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->entity().get_in_children<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Convenience for hierarchy navigation.
  Entity* parent() const { return transform_.parent_ ? &transform_.parent_->entity() : nullptr; }
  Entity* child(std::size_t i) const {
    Transform* t = transform_.child(i);
    return t ? &t->entity() : nullptr;
  }
  std::size_t child_count() const { return transform_.child_count(); }
  Entity* find_child(std::string_view child_name) const;

private:
  friend class World;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void refresh_hierarchy_state();

  World* world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  Space space_ = Space::Scene;  // meaningful on roots only
  bool active_ = true;
  bool active_in_tree_ = false;
  bool pending_destroy_ = false;
  std::size_t slot_ = 0;  // index in the world's entity list

public:
  // The entity's place in the world's list of entities, which keeps the order of creation.
  std::size_t list_index() const { return slot_; }
};

// Base of every component. Fields of derived classes are authored data; the lifecycle hooks
// are called by the engine (the table at the top of this file says when).
class Component : public Object {
public:
  Component() = default;
  Component(const Component& o);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  Entity& entity() const { return *entity_; }
  Transform& transform() const { return entity_->transform(); }
  World& world() const { return entity_->world(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Active in the hierarchy and enabled: hooks and ticks run.
  bool is_active_and_enabled() const { return enabled_ && entity_ && entity_->active_in_tree(); }

  virtual std::unique_ptr<Component> clone() const = 0;
  // The node of the most derived class made with ComponentOf, or null.
  virtual const ComponentKind* component_kind() const { return nullptr; }
  // Whether this component's class is the one of `node` or derives from it.
  bool is_kind(const ComponentKind* node) const {
    for (const ComponentKind* k = component_kind(); k; k = k->base)
      if (k == node) return true;
    return false;
  }
  // Whether the class has an update of its own: only those are in the world's tick list.
  virtual bool ticks() const { return true; }

  // Lifecycle hooks.
  virtual void on_create() {}    // creation, once
  virtual void on_activate() {}  // each time it becomes active and enabled
  virtual void start() {}        // once, before its first tick
  virtual void update() {}       // every frame while active and enabled
  virtual void on_deactivate() {}
  virtual void on_destroy() {}
  virtual void on_overlap_begin(Collider&) {}
  virtual void on_overlap_end(Collider&) {}

  // Named delayed and repeating calls, counted in game time.
  void call_later(std::string_view op, float delay);
  void call_every(std::string_view op, float delay, float period);
  void cancel_calls(std::string_view op);
  void cancel_calls();
  bool calls_pending(std::string_view op) const;
  bool calls_pending() const;
  // Runs the named operation now; false when the component has none of that name.
  bool call(std::string_view op);

  // Timed sequences. The sequence runs at once up to its first wait.
  void start_sequence(Sequence seq);
  void stop_all_sequences();

  using OpThunk = void (*)(Component&);
  OpThunk find_operation(std::string_view op) const;

protected:
  // Registers a public operation under a name, for calls by name:
  //   operation<&EnemyCs::FlyRandom>("FlyRandom");
  template <auto Method>
  void operation(std::string_view op) {
    add_operation(op, [](Component& c) { (static_cast<typename MethodClass<decltype(Method)>::type&>(c).*Method)(); });
  }

private:
  template <class M>
  struct MethodClass;
  template <class C>
  struct MethodClass<void (C::*)()> {
    using type = C;
  };
  void add_operation(std::string_view op, OpThunk fn);

  friend class Entity;
  friend class World;
  struct NamedOp {
    std::string name;
    OpThunk fn;
  };
  std::vector<NamedOp> ops_;
  Entity* entity_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool activation_notified_ = false;  // on_activate ran and on_deactivate has not yet
  bool destroyed_notified_ = false;
  bool pending_destroy_ = false;
  std::size_t tick_slot_ = SIZE_MAX;  // index in the world's tick list while enabled
};

// Implements clone() through the derived class's copy constructor, ticks(): whether the
// update the class ends up with is its own or one of its bases' rather than Component's empty one,
// and component_kind(): the class's node, linked to the nearest base made with ComponentOf.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  static constexpr const ComponentKind* base_kind() {
    if constexpr (requires { Base::kind_node; }) return &Base::kind_node;
    return nullptr;
  }

public:
  using KindOwner = Derived;
  static constexpr ComponentKind kind_node{base_kind()};
  const ComponentKind* component_kind() const override { return &kind_node; }
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool ticks() const override { return !std::is_same_v<decltype(&Derived::update), void (Component::*)()>; }
};

template <class T>
T* Entity::get() const {
  if constexpr (has_own_kind<T>()) {
    for (auto& c : components_)
      if (c->is_kind(&T::kind_node)) return static_cast<T*>(c.get());
  } else {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

}  // namespace sd
