#include "scenery/scrolling_background.hpp"

#include <cmath>

#include "platform/render/render.hpp"

namespace sd {
namespace {
// Sets the renderer's own material's offset to the game clock times speed. Only the fraction
// shows on a repeating texture; keeping just the fraction also keeps float precision over long runs.
void scroll(Component& c, float speed) {
  Renderer* r = c.entity().get<Renderer>();
  if (!r) return;
  const double offset = c.world().time().time * static_cast<double>(speed);
  r->material().texture_offset = {0.f, static_cast<float>(offset - std::floor(offset))};
}
}  // namespace

void ScrollingBackground::start() {
  Renderer* r = entity().get<Renderer>();
  if (!r) return;
  const int pick = world().random().range(0, 2);
  const std::shared_ptr<Material>& m = pick == 0 ? mat1 : pick == 1 ? mat2 : mat3;
  if (m) r->set_material(m);
}

void ScrollingBackground::update() { scroll(*this, speed); }

void ScrollingBackground1::update() { scroll(*this, speed); }

}  // namespace sd
