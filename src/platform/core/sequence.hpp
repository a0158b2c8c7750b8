// Timed sequences: coroutines owned by a component.
//
//   Sequence Fire(EnemyCs& self) {
//     for (int i = 0; i < 5; ++i) { self.shoot(); co_await wait(0.2f); }
//     co_await until([&] { return self.ready; });
//     co_await next_frame();
//   }
//   component.start_sequence(Fire(*this));
//
// Waits count game time, so they stand still while the time scale is 0. A sequence stops (its
// frame is destroyed without running further) when its component's entity is deactivated or
// destroyed, or when stop_all_sequences is called.
//
// Coroutine frames are recycled through free lists by size class (plain heap under
// AddressSanitizer). A class that runs out makes 32 frames at once, so a new peak of sequences
// running together costs one frame's allocations and leaves room for the next peaks.
#pragma once

#include <cstddef>
#include <exception>

#include "platform/core/coro.hpp"

namespace sd {

struct Sequence {
  struct promise_type {
    enum class Wait { None, Time, Frame, Until };
    Wait wait = Wait::None;
    double due = 0.0;               // game clock for Wait::Time
    double since = 0.0;             // game clock when that wait began
    bool (*pred)(void*) = nullptr;  // Wait::Until
    void* pred_ctx = nullptr;
    long long frame = 0;     // frame count when the wait began
    bool in_resume = false;  // running now: may not be destroyed

    Sequence get_return_object() { return Sequence{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Sequence frames are small and made often (every volley): recycle their memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle(h) {}
  Sequence(Sequence&& o) noexcept : handle(o.handle) { o.handle = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = o.handle;
      o.handle = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle) handle.destroy();
  }
  Handle release() {
    Handle h = handle;
    handle = {};
    return h;
  }

  Handle handle;
};

namespace detail {
double game_clock();
long long frame_count();
}  // namespace detail

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Time;
    p.since = detail::game_clock();
    p.due = p.since + seconds;
    p.frame = detail::frame_count();
  }
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Frame;
    p.frame = detail::frame_count();
  }
  void await_resume() const noexcept {}
};

template <class F>
struct WaitUntil {
  F pred;
  bool await_ready() { return pred(); }
  void await_suspend(Sequence::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Until;
    p.pred = [](void* ctx) { return static_cast<bool>((*static_cast<F*>(ctx))()); };
    p.pred_ctx = &pred;  // lives in the coroutine frame while suspended
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time (at least until the next frame).
inline WaitSeconds wait(float seconds) { return {seconds}; }
// Resumes in the next frame.
inline WaitFrame next_frame() { return {}; }
// Resumes in the first frame in which `pred()` holds; tested once per frame.
template <class F>
WaitUntil<F> until(F pred) {
  return {std::move(pred)};
}

}  // namespace sd
