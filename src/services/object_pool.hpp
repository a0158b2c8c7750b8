// The object pool: hands out clones of entity templates and takes them back, so bullets,
// effects, pickups and enemies are reused instead of made and destroyed each time. One pool
// serves the whole game and survives scene changes. Handed-out clones are placed under the
// gameplay controller's entity, whatever the caller asks for.
//
// Get() is the instance, else the first pool among active entities, else a new pool entity at
// the origin. A scene authors a pool of its own on every load: that second pool hands its preload
// list (and its sizing job) to the instance and destroys its entity when created. Preloading
// makes inactive clones under the pool's entity (`size` at once, `later` in the background,
// kClonesPerFrame a frame over every pool), made inactive so that none of their hooks runs.
//
// Take places the clone under the gameplay controller's entity at the given local pose and
// activates it; idle clones are taken first in, first out, skipping clones that no longer exist
// or await destruction. A template with a pool but no idle clone gets a new, recorded clone; one
// without a pool gets a plain clone that a give-back destroys. Giving back a clone not handed out
// (twice, or never pooled) destroys it. A give-back slides the idle list to the front of its
// storage rather than grow it, and the pool's entity closes the holes idle clones leave among its
// children rather than grow: once the lists have grown, takes and give-backs allocate nothing
// (`make bench`). Every effect shown in play is pooled; the pooled effects cancel their timed
// give-back when deactivated, so a showing cut short by the level's give-back cannot later
// destroy the clone lying idle in the pool.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class ObjectPool : public ComponentOf<ObjectPool> {
public:
  enum class PreloadMoment : std::uint8_t { OnCreate, OnStart, OnRequest };
  struct PreloadEntry {
    Ref<Entity> tpl;
    int size = 0;   // clones made with the pool
    int later = 0;  // more clones, made a few per frame afterwards (kClonesPerFrame)
  };
  // Background clones made per frame, all pools together: a level's pools reach their full
  // size within its first seconds without a long first frame.
  static constexpr int kClonesPerFrame = 48;

  static Ref<ObjectPool> Instance;
  // Where handed-out clones go: the gameplay controller's entity, which sets it when it is
  // created (the controller created last). Absent: takes hand out nothing.
  static Ref<Transform> ClonesParent;

  // Authored on the pool's entity.
  std::vector<PreloadEntry> preload;
  PreloadMoment preloadMoment = PreloadMoment::OnCreate;
  bool preloaded = false;  // the preload pools were made
  // Run once by the instance's update before its first background clone, in a frame after the
  // one that made the preload pools: work that sizes pools (`Owe`) need not lengthen the frame
  // that builds a scene. A second pool hands its own over with its preload.
  std::function<void(ObjectPool&)> sizing;

  // The instance; else the first pool found among active entities; else a new one at the origin.
  static ObjectPool& Get();

  void on_create() override;
  void start() override;
  void update() override;  // makes the background clones still owed

  // Null when there is no gameplay controller (no ClonesParent: the calling operation ends
  // there) or no template.
  Entity* Take(Entity* tpl, Vec3 position, const Quat& rotation);
  // The parent argument is ignored: clones always go under the gameplay controller.
  Entity* Take(Entity* tpl, Vec3 position, const Quat& rotation, Transform* parent);
  Entity* Take(Entity* tpl);
  template <class T>
  T* Take(Entity* tpl, Vec3 position, const Quat& rotation) {
    Entity* e = Take(tpl, position, rotation);
    return e ? e->get<T>() : nullptr;
  }

  // Back into its template's pool if the pool handed it out; destroyed otherwise.
  void GiveBack(Entity& e);
  void GiveBack(Component& c) { GiveBack(c.entity()); }

  // `size` clones at once and `later` more in the background, a few per frame. A pool counts
  // every clone it made (idle or handed out, including those a take made on a miss) towards
  // size + later, so a miss while it fills does not leave it larger than asked.
  void MakePool(Entity* tpl, int size, int later = 0);
  // Background clones still to be made, all pools together.
  std::size_t owed_clones() const;
  // `more` clones of the template's pool to be made in the background (its pool made, empty,
  // when it has none).
  void Owe(Entity* tpl, int more);
  void MakePreloadPools();
  // Adds the entries whose templates are not on the preload list yet; their pools are made at
  // once when the preload pools have been made already. A second pool component hands its own
  // list over this way before it goes, so a scene's preload reaches the pool whichever scene
  // made it.
  void TakeOverPreload(const std::vector<PreloadEntry>& entries);

  // Idle clones that still exist, all templates together and per template.
  std::size_t pooled_count() const;
  std::size_t pooled_count(const Entity& tpl) const;
  bool has_pool(const Entity& tpl) const { return find_pool(tpl.id()) != nullptr; }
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
      if (const Entity* tpl = static_cast<const Entity*>(registry::find(p.tpl))) fn(*tpl, idle_count(p));
  }

private:
  struct Pool {
    ObjectId tpl;
    std::vector<Ref<Entity>> idle;  // taken from the front (head), given back at the end
    std::size_t head = 0;
    std::size_t made = 0;    // clones this pool made
    std::size_t target = 0;  // the clones it makes in the end, in the background if need be
  };
  struct Record {
    std::uint32_t clone_gen = 0;  // 0: no record
    ObjectId tpl;
  };
  static std::size_t idle_count(const Pool& p);
  Pool* find_pool(ObjectId tpl);
  const Pool* find_pool(ObjectId tpl) const;
  void record(Entity& clone, ObjectId tpl);
  // An idle clone of the pool's template under the pool's entity, made without its hooks running.
  Entity* make_idle(Pool& pool);

  std::vector<Pool> pools_;
  long long preloaded_frame_ = -1;  // the frame the preload pools were made in
  std::vector<Record> handed_out_;  // indexed by the clone's object index
  std::size_t plain_takes_ = 0;
};

}  // namespace sd
