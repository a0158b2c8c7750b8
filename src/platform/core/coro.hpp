// The one place that includes the coroutine header, so that a toolchain that keeps it under
// <experimental/coroutine> needs a change here only.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace sd::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sd::coro
#else
#include <experimental/coroutine>
namespace sd::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sd::coro
#endif
