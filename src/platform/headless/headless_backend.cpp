#include "platform/headless/headless_backend.hpp"

#include "platform/input/input.hpp"

namespace sd {

bool HeadlessBackend::poll(World& world) {
  world.service<Input>().begin_frame();
  return true;
}

}  // namespace sd
