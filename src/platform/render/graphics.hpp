// Drawing resources (colours, textures, sprites, materials) and the draw list that the
// renderers fill each frame and a backend turns into a few batched draw calls.
//
// Nothing here knows a window: a texture is an sd::Image plus an identity, and the draw list is
// a flat array of coloured, textured triangles in view pixels (x right, y down from the view's
// top-left). In headless runs images carry sizes but no pixels, so sprites still have a size in
// world units and layouts still work.
//
// A texture has a run-wide uid and a version that replace() bumps; a sprite is a rectangle of one
// with a pivot and pixels per unit. A material holds a main texture, its offset and scale, a tint
// and a blend mode (alpha or additive); Renderer::material() gives a renderer its own copy on
// first use. The texture offset counts as +y shows what lies above, so a picture slides down. A
// DrawList is vertices (view pixels, 8-bit colour, texture coordinates) and indices in batches
// that share texture, blend mode and clip rectangle: thousands of sprites of a few textures are a
// few batches. Offsets on repeating textures are drawn by cutting quads at every whole texture
// step (wrapped_quad), since the backends' samplers clamp. Before upload, bleed_edges gives
// transparent pixels the colour of visible neighbours so that filtering does not darken edges;
// upload_pixels skips that copy for an opaque image (the backgrounds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/formats/image.hpp"

namespace sd {

using Vec2 = glm::vec2;

// Linear 0..1 channels, straight alpha.
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

  // 0xRRGGBB, with an optional alpha.
  static constexpr Color hex(std::uint32_t rgb, float alpha = 1.f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
            static_cast<float>(rgb & 0xff) / 255.f, alpha};
  }
  static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};
Color lerp(Color a, Color b, float t);

// 8-bit colour as it goes to the backend: R, G, B, A bytes in that order.
struct Color8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  static Color8 from(Color c);
  friend bool operator==(Color8 x, Color8 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

struct RectI {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const RectI& a, const RectI& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  }
};

// Copies an image for upload, giving fully transparent pixels the colour of their visible
// neighbours, so that linear filtering of straight alpha does not darken the edges of shapes
// (what every backend's drawer uploads).
Image bleed_edges(const Image& src);
// Whether the image has a fully transparent pixel, that is whether bleed_edges can change it.
bool has_clear_pixels(const Image& img);
// What a drawer uploads for `src`: `src` itself when it is opaque (a background: no copy), else
// its bled copy, made in `scratch`.
const Image& upload_pixels(const Image& src, Image& scratch);

// The largest rectangle of the given aspect (width / height) centred in an output of
// out_w x out_h pixels: the letterboxed view.
RectI letterbox(int out_w, int out_h, float aspect);

// Pixels and how they are sampled. Made once, shared by every sprite and material that uses it.
class Texture {
public:
  explicit Texture(Image image, bool repeat = false, bool smooth = true);
  static std::shared_ptr<Texture> make(Image image, bool repeat = false, bool smooth = true) {
    return std::make_shared<Texture>(std::move(image), repeat, smooth);
  }

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  // Replaces the pixels (a text label that changed); backends upload the new version.
  void replace(Image image);

  std::uint64_t uid() const { return uid_; }          // unique for the run, in creation order
  std::uint32_t version() const { return version_; }  // bumped by replace()

  bool repeat;  // sampled with wrap-around outside 0..1 (scrolling backgrounds, the laser)
  bool smooth;  // linear filtering; false: nearest

private:
  Image image_;
  std::uint64_t uid_;
  std::uint32_t version_ = 1;
};

// A rectangle of a texture with a pivot and a scale from pixels to world units.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  RectI rect;              // pixels in the texture, y down from its top-left
  Vec2 pivot{0.5f, 0.5f};  // normalised in the rect, x right and y up from its bottom-left
  float pixels_per_unit = 100.f;
  // Nine-slice borders in pixels: left, bottom, right, top (user-interface images).
  glm::vec4 border{0.f};
  // A look that a turn about its centre leaves as it is (a disc, a ring): a sprite renderer
  // draws it, when its pivot is the centre and it turns only in the picture's plane, as an
  // upright quad, which software renderers fill much faster than a turned one.
  bool round = false;

  Vec2 pixel_size() const { return {static_cast<float>(rect.w), static_cast<float>(rect.h)}; }
  // Size in world units.
  Vec2 size() const { return pixels_per_unit > 0.f ? pixel_size() / pixels_per_unit : Vec2{0.f}; }
  // Texture coordinates of the rect: u0, v0 (top-left), u1, v1 (bottom-right).
  glm::vec4 uv() const;

  // A sprite covering the whole image.
  static std::shared_ptr<Sprite> from_image(Image image, float pixels_per_unit = 100.f, Vec2 pivot = {0.5f, 0.5f},
                                            bool repeat = false);
  static std::shared_ptr<Sprite> from_texture(std::shared_ptr<Texture> texture, float pixels_per_unit = 100.f,
                                              Vec2 pivot = {0.5f, 0.5f});
};

enum class BlendMode : std::uint8_t {
  Alpha,     // straight alpha over what is there
  Additive,  // adds colour × alpha: glows, beams, sparks
};

// How a renderer draws: a texture (quads and lines use it; sprites bring their own), its offset
// and tiling, a tint and a blend mode. Renderers share a material until they ask for their own.
struct Material {
  std::string name;
  std::shared_ptr<Texture> texture;
  Vec2 texture_offset{0.f};
  Vec2 texture_scale{1.f};
  Color color = Color::white();
  BlendMode blend = BlendMode::Alpha;

  static std::shared_ptr<Material> make(std::shared_ptr<Texture> texture = nullptr,
                                        BlendMode blend = BlendMode::Alpha) {
    auto m = std::make_shared<Material>();
    m->texture = std::move(texture);
    m->blend = blend;
    return m;
  }
};

// --- The draw list ------------------------------------------------------------------------------

struct Vertex {
  Vec2 position;  // view pixels
  Color8 color;
  Vec2 uv;
};

// One draw call: consecutive triangles that share texture, blend mode and clip rectangle.
struct DrawBatch {
  std::shared_ptr<const Texture> texture;  // null: plain colour
  BlendMode blend = BlendMode::Alpha;
  bool clipped = false;
  RectI clip;  // view pixels, when clipped
  std::uint32_t first_vertex = 0;
  std::uint32_t vertex_count = 0;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;  // indices are relative to first_vertex
};

struct DrawState {
  const std::shared_ptr<Texture>* texture = nullptr;  // may be null or point at a null texture
  BlendMode blend = BlendMode::Alpha;
  bool clipped = false;
  RectI clip;
};

class DrawList {
public:
  int width = 0;  // view size in pixels
  int height = 0;
  Color background = Color::hex(0x000000);

  std::vector<Vertex> vertices;
  std::vector<std::int32_t> indices;
  std::vector<DrawBatch> batches;

  void reset(int w, int h);
  // A quad: corners in order top-left, top-right, bottom-right, bottom-left (any winding works).
  void quad(const DrawState& state, const Vec2 pos[4], const Vec2 uv[4], Color8 color);
  // A quad whose texture coordinates may run past 0..1 on a repeating texture. Samplers of the
  // backends clamp, so the quad is cut at every whole texture step into pieces that each map
  // into 0..1; `uv` gives the corners' coordinates in the same corner order as `pos`, and must
  // be axis-aligned (u varies along top and bottom edges, v along the sides).
  void wrapped_quad(const DrawState& state, const Vec2 pos[4], Vec2 uv_top_left, Vec2 uv_bottom_right, Color8 color);

  std::size_t quad_count() const { return indices.size() / 6; }

private:
  DrawBatch& batch_for(const DrawState& state);
};

}  // namespace sd
