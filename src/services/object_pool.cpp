#include "services/object_pool.hpp"

#include <algorithm>

namespace sd {

Ref<ObjectPool> ObjectPool::Instance;
Ref<Transform> ObjectPool::ClonesParent;

ObjectPool& ObjectPool::Get() {
  if (ObjectPool* p = Instance.get()) return *p;
  if (ObjectPool* p = sd::world().find_component<ObjectPool>()) return *p;
  Entity& e = sd::world().create("ObjectPool");
  return e.add<ObjectPool>();  // its creation hook makes it the instance
}

void ObjectPool::on_create() {
  if (ObjectPool* other = Instance.get(); other && other != this) {
    other->TakeOverPreload(preload);
    if (sizing && !other->sizing) other->sizing = std::move(sizing);
    world().destroy(entity());
    return;
  }
  Instance = this;
  handed_out_.reserve(65536);  // by object index: room for a busy level's clones among the world's objects
  world().keep_across_scenes(entity());
  if (preloadMoment == PreloadMoment::OnCreate) MakePreloadPools();
}

void ObjectPool::start() {
  if (Instance.get() == this && preloadMoment == PreloadMoment::OnStart) MakePreloadPools();
}

void ObjectPool::MakePreloadPools() {
  if (preloaded) return;
  preloaded = true;
  preloaded_frame_ = world().time().frame_count;
  for (std::size_t i = 0; i < preload.size(); ++i) MakePool(preload[i].tpl.get(), preload[i].size, preload[i].later);
}

void ObjectPool::TakeOverPreload(const std::vector<PreloadEntry>& entries) {
  for (const PreloadEntry& entry : entries) {
    Entity* tpl = entry.tpl.get();
    if (!tpl) continue;
    auto same = [&](const PreloadEntry& e) { return e.tpl.get() == tpl; };
    if (std::any_of(preload.begin(), preload.end(), same)) continue;
    preload.push_back(entry);
    if (preloaded) MakePool(tpl, entry.size, entry.later);
  }
}

ObjectPool::Pool* ObjectPool::find_pool(ObjectId tpl) {
  for (auto& p : pools_)
    if (p.tpl == tpl) return &p;
  return nullptr;
}

const ObjectPool::Pool* ObjectPool::find_pool(ObjectId tpl) const {
  for (auto& p : pools_)
    if (p.tpl == tpl) return &p;
  return nullptr;
}

void ObjectPool::MakePool(Entity* tpl, int size, int later) {
  if (!tpl || find_pool(tpl->id())) return;
  const std::size_t now = static_cast<std::size_t>(std::max(size, 0));
  const std::size_t target = now + static_cast<std::size_t>(std::max(later, 0));
  pools_.push_back({tpl->id(), {}, 0, 0, target});
  if (target == 0) return;
  pools_.back().idle.reserve(target * 2);
  if (now == 0) return;
  const bool was_active = tpl->active();
  tpl->set_active(false);
  std::vector<Ref<Entity>> made;
  made.reserve(now);
  for (std::size_t i = 0; i < now; ++i) made.emplace_back(&world().clone(*tpl, &transform()));
  tpl->set_active(was_active);
  // Look the pool up again: nothing above may add pools, but stay safe against reallocation.
  if (Pool* p = find_pool(tpl->id())) {
    p->made += made.size();
    for (auto& r : made) p->idle.push_back(r);
  }
}

Entity* ObjectPool::make_idle(Pool& pool) {
  Entity* tpl = static_cast<Entity*>(registry::find(pool.tpl));
  if (!tpl) return nullptr;
  const bool was_active = tpl->active();
  tpl->set_active(false);
  Entity& e = world().clone(*tpl, &transform());
  tpl->set_active(was_active);
  ++pool.made;
  return &e;
}

void ObjectPool::Owe(Entity* tpl, int more) {
  if (!tpl || more <= 0) return;
  MakePool(tpl, 0);
  if (Pool* p = find_pool(tpl->id())) {
    p->target += static_cast<std::size_t>(more);
    p->idle.reserve(p->target * 2);
  }
}

void ObjectPool::update() {
  if (world().time().frame_count == preloaded_frame_) return;  // the scene's build is enough for one frame
  if (sizing) {
    auto job = std::move(sizing);
    sizing = nullptr;
    job(*this);
    // Every clone is a child of the controller's entity while it is out, and a child that leaves
    // leaves a hole until the list is next read: room for all of them twice over.
    std::size_t clones = 0;
    for (const Pool& p : pools_) clones += std::max(p.target, p.made);
    if (Transform* parent = ClonesParent.get()) parent->reserve_children(parent->child_count() + 2 * clones);
  }
  int budget = kClonesPerFrame;
  for (std::size_t k = 0; k < pools_.size() && budget > 0; ++k) {
    while (budget > 0 && pools_[k].made < pools_[k].target) {
      Pool& pool = pools_[k];
      Entity* e = make_idle(pool);
      if (!e) {
        pool.target = pool.made;  // the template is gone: nothing more to make
        break;
      }
      pool.idle.emplace_back(e);
      --budget;
    }
  }
}

std::size_t ObjectPool::owed_clones() const {
  std::size_t n = 0;
  for (const Pool& p : pools_) n += p.target > p.made ? p.target - p.made : 0;
  return n;
}

void ObjectPool::record(Entity& clone, ObjectId tpl) {
  const std::size_t i = clone.id().index;
  if (i >= handed_out_.size()) {
    // Doubling, but not past the room reserved first while the index fits in it.
    const std::size_t room = handed_out_.capacity();
    const std::size_t grown = std::max<std::size_t>(i + 1, handed_out_.size() * 2);
    handed_out_.resize(i < room ? std::min(grown, room) : grown);
  }
  handed_out_[i] = {clone.id().gen, tpl};
}

bool ObjectPool::is_handed_out(const Entity& e) const {
  const std::size_t i = e.id().index;
  return i < handed_out_.size() && handed_out_[i].clone_gen == e.id().gen;
}

Entity* ObjectPool::Take(Entity* tpl, Vec3 position, const Quat& rotation) {
  Transform* parent = ClonesParent.get();
  if (!parent || !tpl) return nullptr;

  if (Pool* pool = find_pool(tpl->id())) {
    while (pool->head < pool->idle.size()) {
      Entity* e = pool->idle[pool->head].get();
      pool->idle[pool->head] = nullptr;
      ++pool->head;
      if (pool->head == pool->idle.size()) {
        pool->idle.clear();  // keeps its capacity
        pool->head = 0;
      }
      if (!e || e->pending_destroy()) continue;  // gone: dropped
      e->transform().set_parent(parent, false);
      e->transform().set_local_position(position);
      e->transform().set_local_rotation(rotation);
      record(*e, tpl->id());  // before activation: hooks may give it straight back
      e->set_active(true);
      return e;
    }
    Entity& e = world().clone(*tpl, parent, position, rotation);
    if (Pool* p = find_pool(tpl->id())) ++p->made;  // looked up again: the clone's hooks ran
    record(e, tpl->id());
    return &e;
  }
  ++plain_takes_;
  return &world().clone(*tpl, parent, position, rotation);
}

Entity* ObjectPool::Take(Entity* tpl, Vec3 position, const Quat& rotation, Transform*) {
  return Take(tpl, position, rotation);
}

Entity* ObjectPool::Take(Entity* tpl) { return Take(tpl, Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f}); }

void ObjectPool::GiveBack(Entity& e) {
  const std::size_t i = e.id().index;
  if (!is_handed_out(e)) {
    world().destroy(e);
    return;
  }
  const ObjectId tpl = handed_out_[i].tpl;
  handed_out_[i] = {};
  Pool* pool = find_pool(tpl);
  if (!pool) {
    world().destroy(e);
    return;
  }
  if (pool->head > 0 && (pool->head * 2 >= pool->idle.size() || pool->idle.size() == pool->idle.capacity())) {
    // Slide the live part to the front so the list does not creep along its storage, and use
    // the room at the front rather than grow the storage.
    pool->idle.erase(pool->idle.begin(), pool->idle.begin() + static_cast<std::ptrdiff_t>(pool->head));
    pool->head = 0;
  }
  pool->idle.emplace_back(&e);
  e.transform().set_parent(&transform(), true);
  e.set_active(false);
}

std::size_t ObjectPool::idle_count(const Pool& p) {
  std::size_t n = 0;
  for (std::size_t k = p.head; k < p.idle.size(); ++k)
    if (p.idle[k]) ++n;
  return n;
}

std::size_t ObjectPool::pooled_count() const {
  std::size_t n = 0;
  for (auto& p : pools_) n += idle_count(p);
  return n;
}

std::size_t ObjectPool::storage_slots() const {
  std::size_t n = handed_out_.capacity();
  for (auto& p : pools_) n += p.idle.capacity();
  return n;
}

std::size_t ObjectPool::pooled_count(const Entity& tpl) const {
  const Pool* p = find_pool(tpl.id());
  return p ? idle_count(*p) : 0;
}

}  // namespace sd
