// The object pool: hands out clones of entity templates and takes them back, so bullets,
// effects, pickups and enemies are reused instead of made and destroyed each time. One pool
// serves the whole game and survives scene changes. Handed-out clones are placed under the
// gameplay controller's entity, whatever the caller asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class ObjectPool : public Behaviour<ObjectPool> {
public:
  enum class PreloadMoment : std::uint8_t { OnCreate, OnStart, OnRequest };
  struct PreloadEntry {
    Ref<Entity> prefab;
    int size = 0;
  };

  static Ref<ObjectPool> Instance;

  // Authored on the pool's entity.
  std::vector<PreloadEntry> preload;
  PreloadMoment preloadMoment = PreloadMoment::OnCreate;
  bool preloaded = false;  // the preload pools were made

  // The instance; else the first pool found among active entities; else a new one at the origin.
  static ObjectPool& Get();

  void awake() override;
  void start() override;

  // Null when there is no gameplay controller (the calling operation ends there) or no template.
  Entity* Take(Entity* prefab, Vec3 position, const Quat& rotation);
  // The parent argument is ignored: clones always go under the gameplay controller.
  Entity* Take(Entity* prefab, Vec3 position, const Quat& rotation, Transform* parent);
  Entity* Take(Entity* prefab);
  template <class T>
  T* Take(Entity* prefab, Vec3 position, const Quat& rotation) {
    Entity* e = Take(prefab, position, rotation);
    return e ? e->get<T>() : nullptr;
  }

  // Back into its template's pool if the pool handed it out; destroyed otherwise.
  void GiveBack(Entity& e);
  void GiveBack(Component& c) { GiveBack(c.entity()); }

  void MakePool(Entity* prefab, int size);
  void MakePreloadPools();
  // Adds the entries whose templates are not on the preload list yet; their pools are made at
  // once when the preload pools have been made already. A second pool component hands its own
  // list over this way before it goes, so a scene's preload reaches the pool whichever scene
  // made it.
  void TakeOverPreload(const std::vector<PreloadEntry>& entries);

  // Idle clones that still exist, all templates together and per template.
  std::size_t pooled_count() const;
  std::size_t pooled_count(const Entity& prefab) const;
  bool has_pool(const Entity& prefab) const { return find_pool(prefab.id()) != nullptr; }
  bool is_handed_out(const Entity& e) const;
  // Takes of templates without a pool so far (each a plain clone that a give-back destroys).
  std::size_t plain_takes() const { return plain_takes_; }
  // The slots the pool keeps for its lists (idle lists' storage and the hand-out records): a
  // pool that creeps along its storage grows this without bound.
  std::size_t storage_slots() const;

  // Calls fn(template, idle clones) for every pool whose template still exists.
  template <class F>
  void for_each_pool(F&& fn) const {
    for (const auto& p : pools_)
      if (const Entity* prefab = static_cast<const Entity*>(registry::find(p.prefab))) fn(*prefab, idle_count(p));
  }

private:
  struct Pool {
    ObjectId prefab;
    std::vector<Ref<Entity>> idle;  // taken from the front (head), given back at the end
    std::size_t head = 0;
  };
  struct Record {
    std::uint32_t clone_gen = 0;  // 0: no record
    ObjectId prefab;
  };
  static std::size_t idle_count(const Pool& p);
  Pool* find_pool(ObjectId prefab);
  const Pool* find_pool(ObjectId prefab) const;
  void record(Entity& clone, ObjectId prefab);

  std::vector<Pool> pools_;
  std::vector<Record> handed_out_;  // indexed by the clone's object index
  std::size_t plain_takes_ = 0;
};

}  // namespace sd
