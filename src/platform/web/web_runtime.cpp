// What the C++ runtime asks of the system that wasi-libc leaves out.

// Registers the destructor of a thread_local object. The module has one thread and never
// ends before its page does, so there is no thread exit to run them at.
extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*) { return 0; }
