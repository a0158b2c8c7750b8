// A private X server without a screen (Xvfb), for the window tests and benchmarks. The server
// picks a free display number itself, so several can start at once without racing.
#pragma once

#include <string>

#include <sys/types.h>

namespace sd::sdl {

class VirtualDisplay {
public:
  VirtualDisplay() = default;
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts the server with a 24-bit screen; false when Xvfb is missing or fails to start.
  bool start(int width = 1280, int height = 1280);
  void stop();
  bool running() const { return pid_ > 0; }
  // The DISPLAY value, for example ":3".
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace sd::sdl
