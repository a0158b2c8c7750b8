#include "platform/core/object.hpp"

#include <algorithm>

namespace sd {
namespace {

struct Slot {
  Object* obj = nullptr;
  std::uint32_t gen = 0;
};

struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null id
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Registry& reg() {
  static Registry r;
  return r;
}

}  // namespace

Object::Object() {
  Registry& r = reg();
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back({});
    // The free list holds at most every slot: its room grows with the slots', here, so that a
    // destruction (a frame that makes nothing) never allocates.
    if (r.free.capacity() < r.slots.capacity()) r.free.reserve(r.slots.capacity());
  }
  Slot& s = r.slots[index];
  s.obj = this;
  ++s.gen;
  id_ = {index, s.gen};
  ++r.live;
}

Object::Object(const Object&) : Object() {}

Object::~Object() {
  Registry& r = reg();
  Slot& s = r.slots[id_.index];
  s.obj = nullptr;
  ++s.gen;  // ids of the old object never match again
  r.free.push_back(id_.index);
  --r.live;
}

namespace registry {
Object* find(ObjectId id) {
  if (id.index == 0) return nullptr;
  const Registry& r = reg();
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.gen == id.gen ? s.obj : nullptr;
}
std::size_t live_count() { return reg().live; }
}  // namespace registry

namespace detail {
CloneRecorder* g_clone_recorder = nullptr;

void record_ref(ObjectId* slot) { g_clone_recorder->refs.push_back(slot); }

void forget_ref(ObjectId* slot) {
  auto& refs = g_clone_recorder->refs;
  // Temporaries die soon after they are made, so search from the back.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    if (*it == slot) {
      refs.erase(std::next(it).base());
      return;
    }
  }
}
}  // namespace detail

}  // namespace sd
