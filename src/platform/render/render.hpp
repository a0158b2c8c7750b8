// Renderer components for the world: sprites, textured quads and two-point lines, and the
// pass that projects them through the main camera into a draw list.
//
// Every renderer is drawn with its entity's full 3D transform, projected orthographically onto
// the view: a sprite turned about x or y is drawn foreshortened, one seen edge-on vanishes.
// Order: lower `draw_order` first; among equal orders, lower z first (the camera looks down
// -z, so larger z is nearer); then by texture, so that equal-order sprites of one texture draw
// in one call; then in entity creation order. Content gives sprites different orders wherever
// their overlap matters.
//
// Round looks. A sprite marked `round` (a disc or ring: the enemy orbs) whose pivot is its centre
// and whose world turn lies in the picture's plane is drawn as an upright quad of the same place
// and size: the turn changes nothing visible, and SDL's software renderer copies upright quads
// as rectangles, several times faster than it fills turned triangles.
#pragma once

#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"

namespace sd {

class Camera;

// Settings of the world pass.
class Graphics : public Service {
public:
  Color background = Color::hex(0x05060f);  // the view's colour where nothing is drawn
  // Statistics of the last draw list built (for reports and benchmarks).
  std::size_t last_renderers = 0;
  std::size_t last_batches = 0;
};

// The world matrix of a transform: parents' position, rotation and scale applied in order.
glm::mat4 world_matrix(const Transform& t);

// Projects world points into view pixels for one camera and view size.
struct Projection {
  glm::mat4 world_to_view{1.f};  // into the camera's frame
  float half_width = 0.f, half_height = 0.f;
  float view_w = 0.f, view_h = 0.f;

  static Projection of(const Camera& camera, int view_w, int view_h);
  Vec2 to_pixels(glm::vec3 world) const {
    const glm::vec4 v = world_to_view * glm::vec4(world, 1.f);
    return {(v.x / half_width + 1.f) * 0.5f * view_w, (1.f - v.y / half_height) * 0.5f * view_h};
  }
};

class Renderer : public Component {
public:
  int draw_order = 0;
  // The material this renderer shares with others. material() gives it one of its own first.
  std::shared_ptr<Material> shared_material;

  // This renderer's own material: a copy of the shared one made on first use, so that changing
  // its offset or colour leaves the other users of the shared material alone.
  Material& material();
  bool has_own_material() const { return own_material_ != nullptr; }
  void set_material(std::shared_ptr<Material> m) {
    shared_material = std::move(m);
    own_material_.reset();
  }
  // What is drawn with: the own material if there is one, else the shared one (may be null).
  const Material* active_material() const { return own_material_ ? own_material_.get() : shared_material.get(); }

  Renderer() = default;
  Renderer(const Renderer& o);

  // Adds this renderer's triangles; `order_z` is the world z used for sorting.
  virtual void emit(const Projection& proj, DrawList& out) const = 0;
  virtual float sort_z() const { return transform().position().z; }
  virtual const Texture* sort_texture() const = 0;

protected:
  DrawState state_for(const std::shared_ptr<Texture>* texture) const;

private:
  std::shared_ptr<Material> own_material_;
};

// A sprite with a tint, flips and its material's blend mode and texture offset.
class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
public:
  std::shared_ptr<const Sprite> sprite;
  Color color = Color::white();
  bool flip_x = false;
  bool flip_y = false;
  // 0 to 1: how far the picture is lit up towards white, by drawing it a second time added on
  // top of itself (a hit flash). 0 draws it once, as it is.
  float flash = 0.f;

  // Size in world units before the transform's scale (the sprite's size, or 0 without one).
  Vec2 size() const { return sprite ? sprite->size() : Vec2{0.f}; }
  void emit(const Projection& proj, DrawList& out) const override;
  const Texture* sort_texture() const override { return sprite ? sprite->texture.get() : nullptr; }
};

// A textured quad that shows its material's main texture, `size` world units large (scaled by
// the transform), centred on the entity: scrolling backgrounds.
class QuadRenderer : public ComponentOf<QuadRenderer, Renderer> {
public:
  Vec2 size{1.f, 1.f};
  Color color = Color::white();

  void emit(const Projection& proj, DrawList& out) const override;
  const Texture* sort_texture() const override;
};

enum class StripTexture : std::uint8_t {
  Stretch,  // the texture's width spans the line once
  Tile,     // repeats every `width` world units along the line
};

// Which way a line's texture lies on it.
enum class StripAxis : std::uint8_t {
  AlongX,  // the picture's width runs from point 0 to point 1, its height across the line
  AlongY,  // the picture's height runs along the line, its bottom at point 0 (vertical strips)
};

// A straight textured band between two points; the material's offset and scale apply, the
// offset's first number to the picture's x and the second to its y whichever way it lies.
class LineRenderer : public ComponentOf<LineRenderer, Renderer> {
public:
  static constexpr int kPositionCount = 2;
  bool use_world_space = true;  // false: points are in the entity's local space
  float start_width = 0.1f;
  float end_width = 0.1f;
  Color start_color = Color::white();
  Color end_color = Color::white();
  StripTexture texture_mode = StripTexture::Stretch;
  StripAxis texture_axis = StripAxis::AlongX;

  int position_count() const { return kPositionCount; }
  // Out-of-range indexes are ignored (set) or read as the origin (get).
  void set_position(int index, Vec3 p);
  Vec3 get_position(int index) const;
  void set_width(float w) { start_width = end_width = w; }

  void emit(const Projection& proj, DrawList& out) const override;
  const Texture* sort_texture() const override;

private:
  std::array<Vec3, kPositionCount> points_{Vec3{0.f}, Vec3{0.f}};
};

}  // namespace sd
