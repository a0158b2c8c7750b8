#include "platform/core/world.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace sd {

// The first world built takes this place; frame puts its own world here while it runs, which is
// how waits in sequences find their clock.
World* World::current_ = nullptr;

namespace detail {
std::size_t next_service_index() {
  static std::size_t next = 0;
  return next++;
}
}  // namespace detail

namespace {
// Game-clock comparisons tolerate the rounding of summed frame times.
constexpr double kClockEps = 1e-6;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Random

float Random::range(float a, float b) {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  const double u = static_cast<double>(gen_() >> 40) / static_cast<double>((1u << 24) - 1);
  // The arithmetic is done in double and also works when a is greater than b.
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

// Both ends can come up, and the arguments may be in either order.
int Random::range(int a, int b) {
  if (a > b) std::swap(a, b);
  // The full int range holds 2^32 values, which would overflow 32 bits.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  // Draws from limit up are thrown away, since they would make the low remainders more likely. For
  // range(1, 6) span is 6, and a draw of 20 gives 20 % 6 = 2, so the result is 3.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = gen_();
  while (r >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

// ---------------------------------------------------------------------------------------------
// Construction

World::World() {
  if (!current_) current_ = this;
  // Room for a busy scene's timed calls and sequences from the start: a new peak in play then
  // does not allocate.
  calls_.reserve(1024);
  sequences_.reserve(512);
  ticking_.reserve(4096);  // the updating components of a busy level's clones
  start_queue_.reserve(512);
  // Destruction in play (a pickup eaten, an effect's end) queues and walks into kept room.
  destroy_queue_.reserve(256);
  destroying_.reserve(256);
  destroy_components_.reserve(64);
  destroying_components_.reserve(64);
  subtree_.reserve(256);
}

World::~World() {
  // Tear everything down without running game hooks: the run is over.
  for (auto& s : sequences_)
    if (s.handle) s.handle.destroy();
  sequences_.clear();
  calls_.clear();
  start_queue_.clear();
  tweens_.kill_all();
  for (auto& e : owned_) e.reset();
  services_.clear();
  if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Entities

void World::register_entity(Entity* e) {
  e->slot_ = entities_.size();
  entities_.push_back(e);
  ++live_entities_;
  ++entities_made_;
}

Entity& World::create(std::string name, Transform* parent) {
  owned_.push_back(std::make_unique<Entity>(*this, std::move(name)));
  Entity& e = *owned_.back();
  register_entity(&e);
  if (parent) {
    e.transform_.parent_ = parent;
    parent->add_child(&e.transform_);
    e.active_in_tree_ = parent->entity().active_in_tree_;
  } else {
    e.active_in_tree_ = true;
  }
  return e;
}

Entity& World::create_template(std::string name) {
  Entity& e = create(std::move(name));
  e.space_ = Space::Template;
  e.active_in_tree_ = false;
  return e;
}

Entity& World::clone_tree(const Entity& src, Transform* parent, std::vector<std::pair<ObjectId, ObjectId>>& map) {
  Entity& e = create(src.name, parent);
  if (!parent) {
    e.space_ = Space::Template;  // held outside the scene until the clone is complete
    e.active_in_tree_ = false;
  }
  e.tag = src.tag;
  e.layer = src.layer;
  e.active_ = src.active_;
  e.active_in_tree_ = false;
  e.transform_.local_pos_ = src.transform_.local_pos_;
  e.transform_.local_rot_ = src.transform_.local_rot_;
  e.transform_.local_scale_ = src.transform_.local_scale_;
  map.emplace_back(src.id(), e.id());
  map.emplace_back(src.transform_.id(), e.transform_.id());
  for (auto& c : src.components_) {
    std::unique_ptr<Component> copy = c->clone();
    map.emplace_back(c->id(), copy->id());
    e.attach(std::move(copy));
  }
  for (Transform* ch : src.transform_.children()) clone_tree(ch->entity(), &e.transform_, map);
  return e;
}

Entity& World::clone_detached(const Entity& source) {
  detail::CloneRecorder rec;
  std::vector<std::pair<ObjectId, ObjectId>> pairs;
  // Copying a component might itself start another clone, so the recorder in use is put back
  // afterwards.
  detail::CloneRecorder* outer = detail::g_clone_recorder;
  detail::g_clone_recorder = &rec;
  Entity& root = clone_tree(source, nullptr, pairs);
  detail::g_clone_recorder = outer;

  // Point refs that aimed into the source hierarchy at the clone's counterparts.
  std::unordered_map<std::uint64_t, ObjectId> map;
  map.reserve(pairs.size());
  // Index and generation are packed into one key: index 2 with generation 3 becomes
  // 0x0000000200000003.
  auto key = [](ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.gen; };
  for (auto& [from, to] : pairs) map.emplace(key(from), to);
  // This waits for the whole tree because a ref may aim at an entity that is cloned after it. Refs
  // to anything outside the source are not in the map and keep their target. Refs that died during
  // the clone have already been taken off the list by forget_ref.
  for (ObjectId* slot : rec.refs) {
    auto it = map.find(key(*slot));
    if (it != map.end()) *slot = it->second;
  }
  return root;
}

void World::place_clone(Entity& root, Transform* parent) {
  if (parent) {
    root.transform_.set_parent(parent, false);
  } else {
    // The space is changed before the refresh, because propagate_activation counts a root in
    // template space as inactive.
    root.space_ = Space::Scene;
    root.refresh_hierarchy_state();
  }
}

Entity& World::clone(const Entity& source, Transform* parent) {
  Entity& root = clone_detached(source);
  place_clone(root, parent);
  return root;
}

Entity& World::clone(const Entity& source, Transform* parent, Vec3 local_position, const Quat& local_rotation) {
  Entity& root = clone_detached(source);
  root.transform_.local_pos_ = local_position;
  root.transform_.local_rot_ = local_rotation;
  place_clone(root, parent);
  return root;
}

void World::destroy(Entity& e) {
  // Repeated calls queue the entity once. It stays alive and active until run_destruction, so
  // callers may go on using it for now.
  if (e.pending_destroy_) return;
  e.pending_destroy_ = true;
  destroy_queue_.push_back(e.id());
}

void World::destroy(Component& c) {
  if (c.pending_destroy_) return;
  // From here on enable_component refuses the component, even if it is enabled again before it is
  // removed.
  c.pending_destroy_ = true;
  destroy_components_.push_back(c.id());
}

void World::keep_across_scenes(Entity& e) {
  if (e.transform_.parent_) e.transform_.set_parent(nullptr, true);
  e.space_ = Space::Persistent;
}

Entity* World::find(std::string_view name) const {
  for (Entity* e : entities_)
    if (e && e->active_in_tree_ && e->name == name) return e;
  return nullptr;
}

Entity* World::first_tagged(std::string_view tag) const {
  for (Entity* e : entities_)
    if (e && e->active_in_tree_ && e->tag == tag) return e;
  return nullptr;
}

std::vector<Entity*> World::all_tagged(std::string_view tag) const {
  std::vector<Entity*> out;
  for (Entity* e : entities_)
    if (e && e->active_in_tree_ && e->tag == tag) out.push_back(e);
  return out;
}

std::size_t World::active_entity_count() const {
  std::size_t n = 0;
  for (Entity* e : entities_)
    if (e && e->active_in_tree_) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::on_component_attached(Component& c) {
  if (building_ || !c.entity_->active_in_tree_ || !c.enabled_) return;
  create_component(c);
  activate_component(c);
}

void World::on_component_enabled(Component& c) {
  if (building_ || !c.entity_->active_in_tree_) return;
  create_component(c);
  activate_component(c);
}

void World::create_component(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  c.on_create();
}

void World::activate_component(Component& c) {
  if (c.activation_notified_ || c.pending_destroy_ || !c.is_active_and_enabled()) return;
  create_component(c);
  if (c.activation_notified_ || !c.is_active_and_enabled()) return;  // the creation hook may have changed things
  c.activation_notified_ = true;
  if (c.ticks()) {
    c.tick_slot_ = ticking_.size();
    ticking_.push_back(&c);
  }
  if (!c.started_ && !c.start_queued_) {
    c.start_queued_ = true;
    start_queue_.emplace_back(&c);
  }
  c.on_activate();
}

void World::deactivate_component(Component& c, bool stop_sequences) {
  if (!c.activation_notified_) return;
  c.activation_notified_ = false;
  if (c.tick_slot_ < ticking_.size() && ticking_[c.tick_slot_] == &c) {
    ticking_[c.tick_slot_] = nullptr;
    ++tick_holes_;
  }
  c.tick_slot_ = SIZE_MAX;
  if (stop_sequences) this->stop_sequences(c);
  c.on_deactivate();
}

void World::collect_subtree(Entity& e, std::vector<Entity*>& out) {
  out.push_back(&e);
  for (Transform* ch : e.transform_.children()) collect_subtree(ch->entity(), out);
}

void World::propagate_activation(Entity& e, bool was_active) {
  const Entity* parent = e.parent();
  const bool now = e.active_ && (parent ? parent->active_in_tree_ : e.space_ != Space::Template);
  if (now == was_active) return;

  // Flip the flags of every entity whose state changes, parents before children.
  const std::size_t base = scratch_.size();
  scratch_.push_back(&e);
  e.active_in_tree_ = now;
  for (std::size_t i = base; i < scratch_.size(); ++i) {
    Entity* cur = scratch_[i];
    for (Transform* ch : cur->transform_.children()) {
      Entity& ce = ch->entity();
      const bool child_now = ce.active_ && now;
      if (ce.active_in_tree_ != child_now) {
        ce.active_in_tree_ = child_now;
        scratch_.push_back(&ce);
      }
    }
  }

  if (!building_) {
    if (now) {
      // Creation for every component first, then activation (hooks may change what is active).
      for (std::size_t i = base; i < scratch_.size(); ++i) {
        Entity* cur = scratch_[i];
        for (std::size_t k = 0; k < cur->components_.size(); ++k) {
          Component& c = *cur->components_[k];
          if (cur->active_in_tree_ && c.enabled_) create_component(c);
        }
      }
      for (std::size_t i = base; i < scratch_.size(); ++i) {
        Entity* cur = scratch_[i];
        for (std::size_t k = 0; k < cur->components_.size(); ++k) activate_component(*cur->components_[k]);
      }
    } else {
      for (std::size_t i = base; i < scratch_.size(); ++i) {
        Entity* cur = scratch_[i];
        for (std::size_t k = 0; k < cur->components_.size(); ++k) {
          Component& c = *cur->components_[k];
          if (!cur->active_in_tree_) deactivate_component(c, true);
        }
      }
    }
  }
  scratch_.resize(base);
}

void World::run_create_and_activate(Entity& root) {
  const std::size_t base = scratch_.size();
  collect_subtree(root, scratch_);
  for (std::size_t i = base; i < scratch_.size(); ++i) {
    Entity* cur = scratch_[i];
    for (std::size_t k = 0; k < cur->components_.size(); ++k)
      if (cur->active_in_tree_ && cur->components_[k]->enabled_) create_component(*cur->components_[k]);
  }
  for (std::size_t i = base; i < scratch_.size(); ++i) {
    Entity* cur = scratch_[i];
    for (std::size_t k = 0; k < cur->components_.size(); ++k) activate_component(*cur->components_[k]);
  }
  scratch_.resize(base);
}

void World::run_starts() {
  // The size is read anew each time, so components enabled by a start are started in this same
  // pass.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i].get();
    if (!c) continue;
    // Cleared before the checks, so a component that is inactive now can be queued again by its
    // next enable.
    c->start_queued_ = false;
    if (c->started_) continue;
    if (!c->is_active_and_enabled()) continue;  // queued again when next enabled
    c->started_ = true;
    c->start();
  }
  start_queue_.clear();
}

void World::run_ticks() {
  // Components enabled by an update are appended past n and wait for the next frame.
  const std::size_t n = ticking_.size();
  // Components and their entities lie all over the heap, and with thousands of them the loop
  // waits on memory more than it works: ask for the component a few places ahead, and for the
  // entity (flags and transform) of one that has had time to arrive.
  constexpr std::size_t kAhead = 8, kEntityAhead = 4;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const Component* p = ticking_[i + kAhead]) {
        __builtin_prefetch(p);
        __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
      }
    if (i + kEntityAhead < n)
      if (const Component* q = ticking_[i + kEntityAhead]; q && q->entity_) {
        const char* e = reinterpret_cast<const char*>(q->entity_);
        for (std::size_t line = 0; line < sizeof(Entity); line += 64) __builtin_prefetch(e + line);
      }
    Component* c = ticking_[i];
    // A component enabled after run_starts, for instance by a stage, is not started yet and gets
    // its first update in the next frame.
    if (c && c->started_ && c->is_active_and_enabled()) c->update();
  }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::finish_component(Component& c) {
  if (c.created_ && !c.destroyed_notified_) {
    c.destroyed_notified_ = true;
    c.on_destroy();
  }
  stop_sequences(c);
}

void World::destroy_now(Entity& e) {
  if (e.active_in_tree_) {
    e.active_ = false;
    propagate_activation(e, true);
  }
  // The subtree goes on a list kept between calls (a destruction in play allocates nothing); a
  // hook that destroys more uses the list past this call's part and gives it back.
  const std::size_t base = subtree_.size();
  collect_subtree(e, subtree_);
  const std::size_t end = subtree_.size();
  for (std::size_t i = base; i < end; ++i) {
    Entity* t = subtree_[i];
    for (std::size_t k = 0; k < t->components_.size(); ++k) finish_component(*t->components_[k]);
  }
  if (Transform* p = e.transform_.parent_) {
    p->remove_child(&e.transform_);
    e.transform_.parent_ = nullptr;
  }
  for (std::size_t i = end; i-- > base;) {
    Entity* t = subtree_[i];
    for (auto& c : t->components_)
      if (c->tick_slot_ < ticking_.size() && ticking_[c->tick_slot_] == c.get()) {
        ticking_[c->tick_slot_] = nullptr;
        ++tick_holes_;
      }
    const std::size_t slot = t->slot_;
    entities_[slot] = nullptr;
    owned_[slot].reset();
    --live_entities_;
  }
  subtree_.resize(base);
}

void World::run_destruction() {
  // Destroying can queue more destruction (hooks); loop until quiet.
  // The batches are kept between frames; a destruction run from inside one (a hook) uses lists
  // of its own.
  const bool outer = !destroying_now_;
  destroying_now_ = true;
  std::vector<ObjectId> own_comps, own_ents;
  while (!destroy_queue_.empty() || !destroy_components_.empty()) {
    // The queues hold ids, not pointers: what they name may have gone with its scene since.
    std::vector<ObjectId>& comps = outer ? destroying_components_ : own_comps;
    comps.clear();
    comps.swap(destroy_components_);
    for (ObjectId id : comps) {
      Component* c = static_cast<Component*>(registry::find(id));
      if (!c) continue;
      Entity& owner = *c->entity_;
      deactivate_component(*c, true);
      finish_component(*c);
      if (c->tick_slot_ < ticking_.size() && ticking_[c->tick_slot_] == c) {
        ticking_[c->tick_slot_] = nullptr;
        ++tick_holes_;
      }
      auto& list = owner.components_;
      list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }));
    }
    comps.clear();
    std::vector<ObjectId>& ents = outer ? destroying_ : own_ents;
    ents.clear();
    ents.swap(destroy_queue_);
    for (ObjectId id : ents)
      if (Entity* e = static_cast<Entity*>(registry::find(id))) destroy_now(*e);
    ents.clear();
  }
  if (outer) destroying_now_ = false;

  // Compact the tick list, keeping its order, once a good part of it is holes (the tick loop
  // skips them): a frame that disables a few components among many does not touch them all.
  if (tick_holes_ * 4 > ticking_.size()) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < ticking_.size(); ++i) {
      if (Component* c = ticking_[i]) {
        c->tick_slot_ = w;
        ticking_[w++] = c;
      }
    }
    ticking_.resize(w);
    tick_holes_ = 0;
  }

  // Compact the entity list when it is mostly holes.
  if (entities_.size() > 256 && live_entities_ * 2 < entities_.size()) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < entities_.size(); ++i) {
      if (!entities_[i]) continue;
      entities_[k] = entities_[i];
      owned_[k] = std::move(owned_[i]);
      entities_[k]->slot_ = k;
      ++k;
    }
    entities_.resize(k);
    owned_.resize(k);
  }
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::register_scene(std::string name, SceneBuilder builder) {
  for (auto& s : scenes_)
    if (s.name == name) {
      // Replacing the builder in place keeps the scene's build index.
      s.build = std::move(builder);
      return;
    }
  scenes_.push_back({std::move(name), std::move(builder)});
}

bool World::has_scene(std::string_view name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.name == name; });
}

bool World::load_scene(std::string_view name) {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) {
      requested_scene_ = static_cast<int>(i);
      return true;
    }
  std::fprintf(stderr, "stardrift: warning: no scene named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
  return false;
}

bool World::load_scene(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(scenes_.size())) return false;
  requested_scene_ = build_index;
  return true;
}

void World::apply_scene_change() {
  if (requested_scene_ < 0) return;
  const int index = requested_scene_;
  requested_scene_ = -1;

  std::vector<Ref<Entity>> old_roots;
  for (Entity* e : entities_)
    if (e && !e->transform_.parent_ && e->space_ == Space::Scene) old_roots.emplace_back(e);
  for (auto& r : old_roots)
    if (Entity* e = r.get()) destroy_now(*e);
  run_destruction();
  for (Stage* s : stages_) s->on_scene_unloaded(*this);

  const std::size_t first_new = entities_.size();
  scene_name_ = scenes_[static_cast<std::size_t>(index)].name;
  scene_index_ = index;
  building_ = true;
  scenes_[static_cast<std::size_t>(index)].build(*this);
  building_ = false;

  std::vector<Ref<Entity>> new_roots;
  for (std::size_t i = first_new; i < entities_.size(); ++i) {
    Entity* e = entities_[i];
    if (e && !e->transform_.parent_ && e->space_ != Space::Template) new_roots.emplace_back(e);
  }
  for (auto& r : new_roots)
    if (Entity* e = r.get()) run_create_and_activate(*e);
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::remove_stage(Stage* stage) {
  stages_.erase(std::remove(stages_.begin(), stages_.end(), stage), stages_.end());
}

void World::frame(float unscaled_dt) {
  World* previous = current_;
  current_ = this;
  time_.unscaled_delta_time = unscaled_dt;
  time_.delta_time = unscaled_dt * time_.time_scale;
  time_.time += time_.delta_time;
  time_.unscaled_time += unscaled_dt;
  ++time_.frame_count;

  apply_scene_change();  // 2
  run_starts();          // 3
  // By index: a stage's step may add a stage (the first collider adds physics, a canvas made in a
  // click handler adds the event system), which would invalidate an iterator.
  for (std::size_t i = 0; i < stages_.size(); ++i) stages_[i]->step(*this, time_.delta_time);  // 4
  run_ticks();                                                                                 // 5
  run_calls();                                                                                 // 6
  run_sequences();
  tweens_.advance(time_.delta_time);  // 7
  run_destruction();                  // 8
  // By index: a service's end_frame may make another service.
  for (std::size_t i = 0; i < services_.size(); ++i)
    if (services_[i]) services_[i]->end_frame(*this);
  current_ = previous ? previous : this;
}

// ---------------------------------------------------------------------------------------------
// Named calls

std::uint32_t World::intern(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<std::uint32_t>(i);
  names_.emplace_back(name);
  return static_cast<std::uint32_t>(names_.size() - 1);
}

void World::schedule(Component& c, std::string_view op, float delay, float period, bool repeat) {
  // Nothing is merged: scheduling the same name twice gives two calls. One added from inside
  // run_calls waits for the next frame, even with no delay.
  calls_.push_back({Ref<Component>(&c), intern(op), time_.time + delay, period, repeat, false});
}

void World::cancel(const Component& c, std::string_view op) {
  // A name never scheduled has nothing to cancel: it is not added to the names.
  const auto known = std::find(names_.begin(), names_.end(), op);
  if (known == names_.end()) return;
  const auto name = static_cast<std::uint32_t>(known - names_.begin());
  // Marked, not erased, because a running call may cancel others or itself while run_calls is
  // going through the list.
  for (auto& call : calls_)
    if (call.target.id() == c.id() && call.name == name) call.dead = true;
}

void World::cancel_all(const Component& c) {
  for (auto& call : calls_)
    if (call.target.id() == c.id()) call.dead = true;
}

bool World::scheduled(const Component& c, std::string_view op) const {
  for (auto& call : calls_)
    if (!call.dead && call.target.id() == c.id() && names_[call.name] == op) return true;
  return false;
}

bool World::scheduled_any(const Component& c) const {
  for (auto& call : calls_)
    if (!call.dead && call.target.id() == c.id()) return true;
  return false;
}

void World::run_calls() {
  // A call may schedule more and move the list, so entries are reached by index and new ones are
  // left for the next frame.
  const std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].dead) continue;
    Component* c = calls_[i].target.get();
    if (!c) {
      calls_[i].dead = true;
      continue;
    }
    if (time_.time + kClockEps < calls_[i].due) continue;
    // The next due time counts from the last due time, so lateness does not add up: period 0.5,
    // due at 1.0 and run at 1.02, is next due at 1.5. Each call runs at most once per frame. A
    // period of 0 or less runs every frame, paused or not.
    if (calls_[i].repeat)
      calls_[i].due = calls_[i].period > 0.f ? calls_[i].due + calls_[i].period : time_.time;
    else
      calls_[i].dead = true;
    // The entry is updated before the call runs, so a cancel from inside it holds.
    if (Component::OpThunk fn = c->find_operation(names_[calls_[i].name])) fn(*c);
  }
  std::erase_if(calls_, [](const Call& c) { return c.dead; });
}

// ---------------------------------------------------------------------------------------------
// Sequences

namespace detail {
double game_clock() { return World::current() ? World::current()->time().time : 0.0; }
long long frame_count() { return World::current() ? World::current()->time().frame_count : 0; }
}  // namespace detail

void World::start_sequence(Component& c, Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return;
  if (!c.entity_ || !c.entity_->active_in_tree_ || c.pending_destroy_) {
    h.destroy();  // sequences run only on active entities
    return;
  }
  sequences_.push_back({Ref<Component>(&c), h, false});
  ++sequence_depth_;
  resume_sequence(sequences_.size() - 1);
  --sequence_depth_;
}

void World::resume_sequence(std::size_t i) {
  // By index throughout: the body may start sequences, which can move the list.
  Sequence::Handle h = sequences_[i].handle;
  // Destroying a coroutine while it runs is undefined behaviour, so this flag makes stop_sequences
  // just mark it dead.
  h.promise().in_resume = true;
  h.resume();
  h.promise().in_resume = false;
  // Reached once the body has suspended again, so a sequence that ended, or stopped itself, can
  // now be destroyed.
  if (h.done() || sequences_[i].dead) {
    h.destroy();
    sequences_[i].handle = {};
    sequences_[i].dead = true;
  }
}

void World::stop_sequences(const Component& c) {
  for (auto& s : sequences_) {
    if (s.dead || s.owner.id() != c.id()) continue;
    s.dead = true;
    if (s.handle && !s.handle.promise().in_resume) {
      s.handle.destroy();
      s.handle = {};
    }
  }
}

std::size_t World::running_sequences() const {
  return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s.dead; }));
}

void World::run_sequences() {
  using W = Sequence::promise_type::Wait;
  ++sequence_depth_;
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (sequences_[i].dead) continue;
    Component* c = sequences_[i].owner.get();
    Sequence::Handle h = sequences_[i].handle;
    if (!c || !c->entity_->active_in_tree_) {
      h.destroy();
      sequences_[i].handle = {};
      sequences_[i].dead = true;
      continue;
    }
    auto& p = h.promise();
    bool ready = false;
    switch (p.wait) {
      case W::None: ready = true; break;
      case W::Time:
        // A wait of any positive length needs the game clock to move: it holds while paused.
        ready = time_.frame_count > p.frame && time_.time + kClockEps >= p.due &&
                (p.due <= p.since || time_.time > p.since);
        break;
      case W::Frame: ready = time_.frame_count > p.frame; break;
      case W::Until: ready = p.pred(p.pred_ctx); break;
    }
    if (ready) resume_sequence(i);
  }
  --sequence_depth_;
  if (sequence_depth_ == 0) std::erase_if(sequences_, [](const Running& s) { return s.dead; });
}

}  // namespace sd
