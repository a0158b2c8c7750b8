// Identity of engine objects and the handles that refer to them.
//
// Every entity, transform and component is an Object with an id (slot index + generation)
// in one registry. A Ref<T> stores only the id, so once its target is destroyed it reads as
// absent instead of dangling. Refs are what game code keeps across calls.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sd {

struct ObjectId {
  std::uint32_t index = 0;  // 0 is never used: the null id
  std::uint32_t gen = 0;
  friend bool operator==(ObjectId a, ObjectId b) { return a.index == b.index && a.gen == b.gen; }
  explicit operator bool() const { return index != 0; }
};

class Object {
public:
  Object();
  // A copy is a new object with an id of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectId id() const { return id_; }

private:
  ObjectId id_;
};

namespace registry {
Object* find(ObjectId id);
std::size_t live_count();
}  // namespace registry

namespace detail {
// While an entity hierarchy is being cloned, every Ref constructed (by the components' copy
// constructors) is recorded, so that refs pointing into the source hierarchy can be pointed at
// the clone's counterparts afterwards. See World::clone.
struct CloneRecorder {
  std::vector<ObjectId*> refs;
};
extern CloneRecorder* g_clone_recorder;
void record_ref(ObjectId* slot);
void forget_ref(ObjectId* slot);
}  // namespace detail

// Weak handle to an engine object. Reads as null once the target is destroyed.
// A reference by id alone, for captures in callbacks: like a Ref it reads as null once its
// target is gone, but it is plain data, so a std::function holds it without allocating, and
// clones never point it elsewhere. Anything kept in a component stays a Ref.
template <class T>
class IdRef {
public:
  IdRef() = default;
  explicit IdRef(const T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
  T* get() const { return static_cast<T*>(registry::find(id_)); }

private:
  ObjectId id_;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) { track(); }
  Ref(T& p) : id_(static_cast<const Object&>(p).id()) { track(); }
  template <std::derived_from<T> U>
  Ref(const Ref<U>& o) : id_(o.id()) {
    track();
  }
  Ref(const Ref& o) : id_(o.id_) { track(); }
  Ref(Ref&& o) noexcept : id_(o.id_) { track(); }
  Ref& operator=(const Ref& o) {
    id_ = o.id_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    id_ = o.id_;
    return *this;
  }
  Ref& operator=(T* p) {
    id_ = p ? static_cast<const Object*>(p)->id() : ObjectId{};
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    id_ = {};
    return *this;
  }
  ~Ref() {
    if (detail::g_clone_recorder) detail::forget_ref(&id_);
  }

  T* get() const { return static_cast<T*>(registry::find(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
  void track() {
    if (detail::g_clone_recorder) detail::record_ref(&id_);
  }
  ObjectId id_;
};

}  // namespace sd
