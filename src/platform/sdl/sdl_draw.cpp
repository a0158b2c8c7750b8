#include "platform/sdl/sdl_draw.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

namespace sd::sdl {

static_assert(sizeof(Color8) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");
static_assert(offsetof(SDL_Color, r) == 0 && offsetof(SDL_Color, a) == 3);

Drawer::~Drawer() {
  for (auto& [uid, c] : cache_)
    if (c.texture) SDL_DestroyTexture(c.texture);
}

SDL_Texture* Drawer::texture_for(const std::shared_ptr<const Texture>& t) {
  if (!t || !t->image().has_pixels() || t->width() <= 0 || t->height() <= 0) return nullptr;
  const Image& img = t->image();
  if (img.rgba.size() < static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4) return nullptr;
  Cached& c = cache_[t->uid()];
  if (c.texture && c.version == t->version()) return c.texture;
  if (c.texture && (c.w != t->width() || c.h != t->height())) {
    SDL_DestroyTexture(c.texture);
    c.texture = nullptr;
  }
  if (!c.texture) {
    c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    if (!c.texture) {
      std::fprintf(stderr, "stardrift: warning: cannot make a %dx%d texture: %s\n", t->width(), t->height(),
                   SDL_GetError());
      cache_.erase(t->uid());
      return nullptr;
    }
    c.w = t->width();
    c.h = t->height();
    SDL_SetTextureScaleMode(c.texture, t->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  Image scratch;
  const Image& pixels = upload_pixels(img, scratch);
  SDL_UpdateTexture(c.texture, nullptr, pixels.rgba.data(), pixels.width * 4);
  c.version = t->version();
  c.owner = t;
  return c.texture;
}

void Drawer::sweep() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

int Drawer::draw(const DrawList& list, const SDL_Rect& view) {
  if (++frames_since_sweep_ >= 120) {
    frames_since_sweep_ = 0;
    sweep();
  }
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderSetViewport(renderer_, &view);
  const Color8 bg = Color8::from(list.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(renderer_, nullptr);

  int calls = 0;
  bool clipped = false;
  for (const DrawBatch& b : list.batches) {
    if (b.index_count == 0) continue;
    if (b.first_vertex + b.vertex_count > list.vertices.size() || b.first_index + b.index_count > list.indices.size())
      continue;
    SDL_Texture* tex = nullptr;
    if (b.texture) {
      tex = texture_for(b.texture);
      if (!tex) continue;  // nothing to show (no pixels)
    }
    const SDL_BlendMode mode = b.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (tex)
      SDL_SetTextureBlendMode(tex, mode);
    else
      SDL_SetRenderDrawBlendMode(renderer_, mode);
    if (b.clipped) {
      const SDL_Rect r{b.clip.x, b.clip.y, b.clip.w, b.clip.h};
      SDL_RenderSetClipRect(renderer_, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipped = false;
    }
    const Vertex* v = list.vertices.data() + b.first_vertex;
    const std::int32_t* idx = list.indices.data() + b.first_index;
    const int stride = static_cast<int>(sizeof(Vertex));
    if (SDL_RenderGeometryRaw(renderer_, tex, &v->position.x, stride, reinterpret_cast<const SDL_Color*>(&v->color),
                              stride, &v->uv.x, stride, static_cast<int>(b.vertex_count), idx,
                              static_cast<int>(b.index_count), 4) == 0)
      ++calls;
  }
  if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
  return calls;
}

}  // namespace sd::sdl
