#include "scenery/spinners.hpp"

namespace sd {

void earthxoay::update() {
  const Quat q = transform().local_rotation() * euler_z(-speed);
  transform().set_local_rotation(q);
}

void rotate::update() { transform().rotate({0.f, 0.f, static_cast<float>(speed) * world().time().delta_time}); }

}  // namespace sd
