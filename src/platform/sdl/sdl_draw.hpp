// Draws a draw list with an SDL renderer. Textures are uploaded on first use (on the software
// renderer, first use by SDL) and again when their pixels change.
//
// On an accelerated renderer every batch is one SDL_RenderGeometryRaw call. SDL's software
// renderer fills triangles slowly and scales with blending slowly, but copies unscaled rectangles
// of its own pixel format fast, so there the drawer looks at each quad of the list:
// - a quad that is a rectangle, upright or turned (bullets, sparks, ships, scenery), is copied
//   unscaled from a frame drawn once for its picture, size and turn (the turn in 1/128ths of a
//   full turn), kept while it is in use; new frames are drawn up to a budget of pixels a list;
// - a quad of a repeating texture (a scrolling background), or one too large for a frame, is
//   copied, if upright, from a copy of its texture scaled once to the size it is drawn at; an
//   opaque picture under an opaque tint is copied without blending;
// - copies are blended onto the target's pixels by the drawer itself, from premultiplied pixels
//   (SDL's copies under a tint or added are slow per pixel), where the drawer can write the
//   target (a window's surface or one it was given, in ARGB8888 or RGB888), else by SDL;
// - anything else (a skewed or foreshortened quad, a gradient) goes to SDL's triangles.
// Textures for the software renderer are kept in the window's usual pixel format (ARGB8888) so
// that copies need no conversion.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/render/graphics.hpp"

namespace sd::sdl {

// A quad of the list as a rectangle: its centre, its sides' lengths, its turn and the texture
// rectangle it shows. False for a quad that is not a rectangle (skewed, foreshortened, or with
// texture coordinates that do not follow its sides), or whose corners differ in colour.
struct QuadShape {
  Vec2 centre;
  float width = 0.f, height = 0.f;  // along the top edge and along the left edge
  float turn = 0.f;                 // radians, of the top edge from +x (y down)
  bool mirrored = false;            // the corners go the other way round
  Vec2 uv_tl, uv_br;                // coordinates at the top-left and bottom-right corners
  Color8 color;
};
bool quad_shape(const Vertex v[4], QuadShape& out);

class Drawer {
public:
  // `copies`: draw quads as copies where the renderer is a software one (see above); false draws
  // every batch as triangles (the pixel tests compare the two).
  // `target`: the surface a software renderer draws into, when it is not a window's.
  explicit Drawer(SDL_Renderer* renderer, bool copies = true, SDL_Surface* target = nullptr);
  ~Drawer();
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;

  // Clears the whole output to black, fills `view` (output pixels) with the list's background
  // and draws the list inside it. Returns the number of draw calls made.
  int draw(const DrawList& list, const SDL_Rect& view);

  std::size_t cached_textures() const { return cache_.size(); }
  std::size_t cached_frames() const { return frames_.size(); }
  long cached_frame_pixels() const { return frame_pixels_; }
  bool draws_copies() const { return copies_; }

  // The most frames of turned or scaled looks kept, and the most pixels of new frames made for
  // one list (more wait for a later list, drawn as triangles meanwhile; the first is always
  // made), so that a scene's first frames stay short.
  static constexpr std::size_t kMaxFrames = 4096;
  static constexpr long kMaxFramePixels = 4L * 1024 * 1024;  // all frames together: 16 MB
  static constexpr long kNewFramePixelsPerList = 32L * 1024;
  // Quads up to this size (pixels, either side) get frames of their own; larger ones are copied.
  static constexpr float kFrameSide = 640.f;
  static constexpr int kTurnSteps = 128;

private:
  struct Cached {
    std::weak_ptr<const Texture> owner;
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    int w = 0, h = 0;
    int opaque = -1;  // whether every pixel is opaque: -1 not looked at yet
    bool upload_failed = false;
    // A copy scaled to the size a large quad draws it at (software renderer only).
    SDL_Texture* scaled = nullptr;
    int scaled_w = 0, scaled_h = 0;
    std::uint64_t scaled_at = 0;  // the list it was made for
    // The scaled copy's pixels with their colour multiplied by their alpha, for adding them
    // onto the target (made on the first additive copy).
    std::vector<std::uint32_t> scaled_pixels, premultiplied;
  };
  struct Frame {
    std::weak_ptr<const Texture> owner;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t used = 0;             // the list it was last drawn in
    std::array<std::int64_t, 6> key;    // what it was drawn for (the map's key is its hash)
    std::vector<std::uint32_t> pixels;  // premultiplied, for the drawer's own blending
  };
  // The texture's entry, reset when its pixels changed; null when it has no pixels to show.
  Cached* entry_for(const std::shared_ptr<const Texture>& t);
  // Its SDL texture, uploaded on first use.
  SDL_Texture* texture_for(const std::shared_ptr<const Texture>& t);
  SDL_Texture* make_texture(int w, int h, const std::uint8_t* rgba, bool smooth);
  void sweep();
  // Draws batch `b` quad by quad, as copies where it can; returns the draw calls made.
  int draw_quads(const DrawList& list, const DrawBatch& b, SDL_BlendMode mode);
  // A large upright quad from the texture's scaled copy; false when it cannot be.
  bool copy_large(const Texture& t, Cached& c, const QuadShape& q, SDL_BlendMode mode);
  // A small rectangle from its frame; false when it cannot be.
  bool copy_frame(const Texture& t, const QuadShape& q, SDL_BlendMode mode);
  // Makes the texture's copy scaled to w x h (its pixels, and a texture of them where SDL draws
  // it); false when it is not made (this list's budget is spent, or the size keeps changing).
  bool scaled_copy(const Texture& t, Cached& c, int w, int h);
  // The surface the software renderer draws into, when the drawer can write it itself.
  SDL_Surface* writable_target();
  // Blends rectangle `src` of premultiplied pixels (`pw` x `ph`; straight ones for NONE) at
  // `dst` (view pixels) onto the target, inside the view and the batch's clip, as SDL would;
  // false (nothing drawn) when it cannot.
  bool blend_onto_target(const std::uint32_t* pixels, int pw, int ph, const SDL_Rect& src, const SDL_Rect& dst,
                         Color8 tint, SDL_BlendMode mode);

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  bool copies_ = false;
  // While a list is drawn: the surface written directly (null: SDL draws everything), whether SDL
  // has commands queued that must land first, the view and the batch's clip.
  SDL_Surface* target_now_ = nullptr;
  bool queued_ = false;
  SDL_Rect view_{};
  bool clipped_ = false;
  SDL_Rect clip_{};
  std::unordered_map<std::uint64_t, Cached> cache_;
  std::unordered_map<std::uint64_t, Frame> frames_;
  std::vector<std::uint8_t> scratch_;
  int frames_since_sweep_ = 0;
  std::uint64_t lists_ = 0;
  long new_frame_pixels_ = 0;
  long frame_pixels_ = 0;
};

// The upload copy of an image (platform/render/graphics.hpp), as the drawer makes it.
using sd::bleed_edges;

}  // namespace sd::sdl
