// The engine instance: entities, scenes, the frame loop, time, named calls, sequences, tweens and
// the random source. One World is current at a time (World::current()).
//
// Cloning. World::clone copies the hierarchy and every component (through each class's copy
// constructor). While the components are copied, every Ref constructed is recorded; afterwards
// each recorded ref that pointed at an entity, transform or component of the source hierarchy is
// pointed at the clone's counterpart, and refs to anything outside stay as they were. So a gun's
// laser children, an enemy's bullet groups and a pickup's spinning child point into the clone.
// Raw pointers, ids kept in plain integers and captured lambdas are not remapped: keep a Ref.
//
// Scenes. A scene is a builder function registered by name; build indexes follow registration
// order. load_scene takes effect at the next frame's step 2: the scene-space entities are
// destroyed (their on_deactivate and on_destroy run), the builder runs with hooks held back, then
// creation and activation run over the new scene. Persistent entities (the object pool and its
// idle clones) and templates stay.
//
// Destruction is deferred to frame step 8: until then the object exists and is found; after it
// every Ref to it, its children and its components reads null.
//
// Named calls. A component registers its public operations in its constructor; call_later,
// call_every and cancel_calls count game time, so they wait while the time scale is 0. A repeating
// call is due at delay, delay + period, ... and runs at most once a frame. Calls go on while the
// entity is inactive (a component that must stop them cancels them in on_deactivate) and end with
// the component. A name without an operation fires nothing; cancelling a name never scheduled
// adds no name, so it allocates nothing.
//
// Services. service<T>() is the world's one instance of a facility, made on first use;
// set_service installs a specific one (a backend's, a test double). The run report, the launch
// options and the per-frame hooks are services too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/tween.hpp"

namespace sd {

struct Time {
  float time_scale = 1.f;
  float delta_time = 0.f;  // scaled frame time
  float unscaled_delta_time = 0.f;
  double time = 0.0;  // game clock: scaled seconds since launch
  double unscaled_time = 0.0;
  long long frame_count = 0;
  int target_frame_rate = 60;
};

// One seedable random source. Both bounds are inclusive.
class Random {
public:
  static constexpr std::uint64_t kDefaultSeed = 1;  // the seed of a run that names none
  explicit Random(std::uint64_t seed = kDefaultSeed) { seed_with(seed); }
  void seed_with(std::uint64_t seed) { gen_.seed(seed); }
  float range(float a, float b);  // may return a or b
  int range(int a, int b);        // a, b or any whole number between (either order)
  float value() { return range(0.f, 1.f); }

private:
  std::mt19937_64 gen_;
};

// A stage that the frame loop runs at a fixed place (physics, input sources, drawing).
class Stage {
public:
  virtual ~Stage() = default;
  // Frame step 4: advance by `game_dt` seconds of game time.
  virtual void step(World&, float /*game_dt*/) {}
  // The old scene's entities have just been destroyed, before the new scene is built.
  virtual void on_scene_unloaded(World&) {}
};

// A facility that lives as long as its World (input, physics, audio, storage, ...).
class Service {
public:
  virtual ~Service() = default;
  // The end of every frame, after deferred destruction: a facility finishes the frame's work
  // (the preference store writes the frame's changes).
  virtual void end_frame(World&) {}
};

namespace detail {
std::size_t next_service_index();
template <class T>
std::size_t service_index() {
  static const std::size_t index = next_service_index();
  return index;
}
}  // namespace detail

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current() { return current_; }
  void make_current() { current_ = this; }

  // --- Entities -------------------------------------------------------------------------------
  Entity& create(std::string name, Transform* parent = nullptr);
  // A template: outside every scene, never active in the hierarchy, kept for the whole run.
  Entity& create_template(std::string name);
  // Clones `source` with its children and components. Refs that pointed into the source
  // hierarchy point into the clone. The clone is placed under `parent` (scene root when null)
  // at the source's local transform, and its components are created and activated at once when
  // it is active in the hierarchy.
  Entity& clone(const Entity& source, Transform* parent = nullptr);
  // The same, with the clone's local position and rotation set before its hooks run.
  Entity& clone(const Entity& source, Transform* parent, Vec3 local_position, const Quat& local_rotation);
  // Deferred to the end of the frame (frame step 8).
  void destroy(Entity& e);
  void destroy(Component& c);
  // Moves `e` to the root and keeps it across scene changes.
  void keep_across_scenes(Entity& e);

  // Active entities only, in creation order.
  Entity* find(std::string_view name) const;
  Entity* first_tagged(std::string_view tag) const;
  std::vector<Entity*> all_tagged(std::string_view tag) const;
  template <class T>
  T* find_component() const {
    for (Entity* e : entities_)
      if (e && e->active_in_tree())
        if (T* t = e->get<T>()) return t;
    return nullptr;
  }

  std::size_t entity_count() const { return live_entities_; }
  // Entities made since the world began (templates and clones included): a frame that made none
  // grew no pool.
  std::uint64_t entities_made() const { return entities_made_; }
  std::size_t active_entity_count() const;
  const std::vector<Entity*>& entities() const { return entities_; }

  // --- Scenes ---------------------------------------------------------------------------------
  using SceneBuilder = std::function<void(World&)>;
  // Build indexes follow registration order.
  void register_scene(std::string name, SceneBuilder builder);
  // Takes effect at the next frame boundary; false when no such scene is registered.
  bool load_scene(std::string_view name);
  bool load_scene(int build_index);
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }
  bool has_scene(std::string_view name) const;
  // Loads a requested scene now (the frame loop does this at step 2).
  void apply_scene_change();

  // --- Frame loop -----------------------------------------------------------------------------
  // Runs one frame of `unscaled_dt` seconds (frame steps 2 to 8 and the services' end_frame;
  // input and drawing belong to the backend, around this call).
  void frame(float unscaled_dt);
  void add_stage(Stage* stage) { stages_.push_back(stage); }
  void remove_stage(Stage* stage);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Tweens& tweens() { return tweens_; }

  // --- Calls and sequences (used through Component) -------------------------------------------
  void schedule(Component& c, std::string_view op, float delay, float period, bool repeat);
  void cancel(const Component& c, std::string_view op);
  void cancel_all(const Component& c);
  bool scheduled(const Component& c, std::string_view op) const;
  bool scheduled_any(const Component& c) const;
  void start_sequence(Component& c, Sequence seq);
  void stop_sequences(const Component& c);
  std::size_t running_sequences() const;
  std::size_t pending_calls() const { return calls_.size(); }

  // --- Services -------------------------------------------------------------------------------
  // The world's one instance of T, made on first use.
  template <class T>
  T& service() {
    const std::size_t i = detail::service_index<T>();
    if (i >= services_.size()) services_.resize(i + 1);
    if (!services_[i]) services_[i] = std::make_unique<T>();
    return static_cast<T&>(*services_[i]);
  }
  template <class T>
  T* find_service() const {
    const std::size_t i = detail::service_index<T>();
    return i < services_.size() ? static_cast<T*>(services_[i].get()) : nullptr;
  }
  // Installs a specific instance (a backend's own implementation, a test double).
  template <class T, class Impl = T>
  Impl& set_service(std::unique_ptr<Impl> impl) {
    const std::size_t i = detail::service_index<T>();
    if (i >= services_.size()) services_.resize(i + 1);
    Impl& ref = *impl;
    services_[i] = std::move(impl);
    return ref;
  }

  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Name interning for call names.
  std::uint32_t intern(std::string_view name);

private:
  friend class Entity;
  friend class Component;
  friend class Transform;

  struct Call {
    Ref<Component> target;
    std::uint32_t name;
    double due;
    float period;
    bool repeat;
    bool dead;
  };
  struct Running {
    Ref<Component> owner;
    Sequence::Handle handle;
    bool dead;
  };
  struct Scene {
    std::string name;
    SceneBuilder build;
  };

  void register_entity(Entity* e);
  Entity& clone_detached(const Entity& source);
  void place_clone(Entity& root, Transform* parent);
  Entity& clone_tree(const Entity& src, Transform* parent, std::vector<std::pair<ObjectId, ObjectId>>& map);
  void run_create_and_activate(Entity& root);  // after a scene build or a clone
  void on_component_attached(Component& c);
  void on_component_enabled(Component& c);
  void create_component(Component& c);
  void activate_component(Component& c);
  void deactivate_component(Component& c, bool stop_sequences);
  void propagate_activation(Entity& e, bool was_active);
  void collect_subtree(Entity& e, std::vector<Entity*>& out);
  void run_starts();
  void run_ticks();
  void run_calls();
  void run_sequences();
  void resume_sequence(std::size_t index);
  void run_destruction();
  void destroy_now(Entity& e);
  void finish_component(Component& c);

  static World* current_;

  std::vector<Entity*> entities_;               // creation order; null where destroyed
  std::vector<std::unique_ptr<Entity>> owned_;  // parallel to entities_
  std::size_t live_entities_ = 0;
  std::vector<Component*> ticking_;  // enabled components, in enable order; null when removed
  std::size_t tick_holes_ = 0;       // nulls in ticking_ since it was last compacted
  std::vector<Ref<Component>> start_queue_;
  std::vector<ObjectId> destroy_queue_;       // entities whose destruction is deferred
  std::vector<ObjectId> destroy_components_;  // components whose destruction is deferred
  // The batch being destroyed: swapped with the queue and back, so neither loses its room.
  std::vector<ObjectId> destroying_, destroying_components_;
  bool destroying_now_ = false;
  std::uint64_t entities_made_ = 0;
  std::vector<Entity*> subtree_;  // the subtrees being destroyed, used as a stack
  std::vector<Call> calls_;
  std::vector<Running> sequences_;
  std::vector<std::string> names_;
  std::vector<Scene> scenes_;
  std::vector<Stage*> stages_;
  std::vector<std::unique_ptr<Service>> services_;
  bool quit_requested_ = false;
  std::vector<Entity*> scratch_;  // activation work list, used as a stack
  int sequence_depth_ = 0;
  Sequence::Handle executing_{};
  std::string scene_name_;
  int scene_index_ = -1;
  int requested_scene_ = -1;
  bool building_ = false;
  Time time_;
  Random random_;
  Tweens tweens_;
};

// The current world; game code uses this where no component is at hand.
inline World& world() { return *World::current(); }

}  // namespace sd
