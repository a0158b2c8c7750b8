// Draws a draw list with an SDL renderer: one SDL_RenderGeometryRaw call per batch, textures
// uploaded on first use and again when their pixels change.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <SDL.h>

#include "platform/render/graphics.hpp"

namespace sd::sdl {

class Drawer {
public:
  explicit Drawer(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~Drawer();
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;

  // Clears the whole output to black, fills `view` (output pixels) with the list's background
  // and draws the list inside it. Returns the number of geometry calls made.
  int draw(const DrawList& list, const SDL_Rect& view);

  std::size_t cached_textures() const { return cache_.size(); }

private:
  struct Cached {
    std::weak_ptr<const Texture> owner;
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    int w = 0, h = 0;
  };
  SDL_Texture* texture_for(const std::shared_ptr<const Texture>& t);
  void sweep();

  SDL_Renderer* renderer_;
  std::unordered_map<std::uint64_t, Cached> cache_;
  int frames_since_sweep_ = 0;
};

// The upload copy of an image (platform/render/graphics.hpp), as the drawer makes it.
using sd::bleed_edges;

}  // namespace sd::sdl
