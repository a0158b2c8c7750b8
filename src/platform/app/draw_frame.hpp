#pragma once

// The frame's draw list joins two facilities: the world's renderers and the interface's
// canvases. It lives above both so that neither has to include the other.

#include "platform/render/render.hpp"

namespace sd {

class World;

// Builds the draw list of a frame: the world as seen by the main camera, then every canvas of
// the user interface. The list is reset to the view size first.
void build_draw_list(World& world, int view_w, int view_h, DrawList& out);

}  // namespace sd
