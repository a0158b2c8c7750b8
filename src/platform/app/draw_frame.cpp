#include "platform/app/draw_frame.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

namespace {
struct Item {
  int order;
  float z;
  std::uint64_t texture;
  std::size_t seq;
  const Renderer* renderer;
};
}  // namespace

void build_draw_list(World& world, int view_w, int view_h, DrawList& out) {
  out.reset(view_w, view_h);
  Graphics& g = world.service<Graphics>();
  out.background = g.background;
  std::size_t renderers = 0;

  if (const Camera* cam = Camera::main(); cam && cam->entity().active_in_tree() && view_w > 0 && view_h > 0 &&
                                          cam->half_height() > 0.f && cam->half_width() > 0.f) {
    const Projection proj = Projection::of(*cam, view_w, view_h);
    static thread_local std::vector<Item> items;
    items.clear();
    std::size_t seq = 0;
    for (Entity* e : world.entities()) {
      if (!e || !e->active_in_tree()) continue;
      for (const auto& c : e->components()) {
        const auto* r = dynamic_cast<const Renderer*>(c.get());
        if (!r || !r->enabled()) continue;
        const Texture* t = r->sort_texture();
        items.push_back({r->draw_order, r->sort_z(), t ? t->uid() : 0, seq++, r});
      }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z < b.z;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.seq < b.seq;
    });
    for (const Item& it : items) it.renderer->emit(proj, out);
    renderers = items.size();
  }

  ui::emit_canvases(world, out);
  g.last_renderers = renderers;
  g.last_batches = out.batches.size();
}

}  // namespace sd
