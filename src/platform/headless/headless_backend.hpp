// The backend of headless runs and tests.
#pragma once

#include "platform/app/backend.hpp"

namespace sd {

// Fixed 1/60 s frames, no window, no audio device.
class HeadlessBackend final : public Backend {
public:
  bool poll(World& world) override;  // no events of its own
  float frame_seconds() override { return 1.f / 60.f; }
  const char* name() const override { return "headless"; }
};

}  // namespace sd
