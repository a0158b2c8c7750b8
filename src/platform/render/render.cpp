#include "platform/render/render.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"

namespace sd {

glm::mat4 world_matrix(const Transform& t) {
  glm::mat4 m = glm::mat4_cast(t.local_rotation());
  const Vec3 s = t.local_scale();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.local_position(), 1.f);
  return t.parent() ? world_matrix(*t.parent()) * m : m;
}

Projection Projection::of(const Camera& camera, int view_w, int view_h) {
  Projection p;
  const Transform& t = camera.transform();
  // The camera's frame without its scale: position and rotation only.
  glm::mat4 cam = glm::mat4_cast(t.rotation());
  cam[3] = glm::vec4(t.position() + Vec3{camera.picture_offset, 0.f}, 1.f);
  p.world_to_view = glm::inverse(cam);
  p.half_height = camera.half_height();
  p.half_width = camera.half_width();
  p.view_w = static_cast<float>(view_w);
  p.view_h = static_cast<float>(view_h);
  return p;
}

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer::Renderer(const Renderer& o)
    : Component(o), draw_order(o.draw_order), shared_material(o.own_material_ ? o.own_material_ : o.shared_material) {}

Material& Renderer::material() {
  if (!own_material_)
    own_material_ = shared_material ? std::make_shared<Material>(*shared_material) : std::make_shared<Material>();
  return *own_material_;
}

DrawState Renderer::state_for(const std::shared_ptr<Texture>* texture) const {
  DrawState s;
  s.texture = texture;
  if (const Material* m = active_material()) s.blend = m->blend;
  return s;
}

namespace {
Color8 tint(Color c, const Material* m) { return Color8::from(m ? c * m->color : c); }

struct UvSpan {
  Vec2 tl, br;
};
// Texture coordinates (v = 0 at the top of the picture) of a quad's top-left and bottom-right
// corners under a material's offset and tiling. The offset counts the way texture offsets do:
// +y samples what lies above, so the picture slides down the quad.
UvSpan material_span(const Material& m, float u_repeats = 1.f, float v_repeats = 1.f) {
  const Vec2 off = m.texture_offset, sc = m.texture_scale;
  return {{off.x, 1.f - off.y - v_repeats * sc.y}, {off.x + u_repeats * sc.x, 1.f - off.y}};
}

// Projects the corners of a local rectangle (x0, y0) .. (x1, y1) through `m`, in the order
// top-left, top-right, bottom-right, bottom-left.
void project_rect(const Projection& proj, const glm::mat4& m, float x0, float y0, float x1, float y1, Vec2 out[4]) {
  const glm::vec4 c[4] = {{x0, y1, 0.f, 1.f}, {x1, y1, 0.f, 1.f}, {x1, y0, 0.f, 1.f}, {x0, y0, 0.f, 1.f}};
  for (int i = 0; i < 4; ++i) out[i] = proj.to_pixels(glm::vec3(m * c[i]));
}
}  // namespace

void SpriteRenderer::emit(const Projection& proj, DrawList& out) const {
  if (!sprite || color.a <= 0.f) return;
  const Vec2 sz = sprite->size();
  if (sz.x <= 0.f || sz.y <= 0.f) return;
  glm::mat4 m = world_matrix(transform());
  if (sprite->round && sprite->pivot == Vec2{0.5f, 0.5f} && std::abs(m[0].z) < 1e-6f && std::abs(m[1].z) < 1e-6f) {
    // Turned only in the plane: the same picture upright, at the same place and size.
    const float sx = glm::length(glm::vec2(m[0])), sy = glm::length(glm::vec2(m[1]));
    m[0] = {sx, 0.f, 0.f, 0.f};
    m[1] = {0.f, sy, 0.f, 0.f};
  }
  const float x0 = -sprite->pivot.x * sz.x, y0 = -sprite->pivot.y * sz.y;
  Vec2 pos[4];
  project_rect(proj, m, x0, y0, x0 + sz.x, y0 + sz.y, pos);

  const glm::vec4 r = sprite->uv();
  Vec2 tl{r.x, r.y}, br{r.z, r.w};
  if (flip_x) std::swap(tl.x, br.x);
  if (flip_y) std::swap(tl.y, br.y);
  const Material* mat = active_material();
  if (mat) {
    const UvSpan rel = material_span(*mat);
    const Vec2 span = br - tl;
    const Vec2 ntl = tl + rel.tl * span, nbr = tl + rel.br * span;
    tl = ntl;
    br = nbr;
  }
  const DrawState state = state_for(&sprite->texture);
  out.wrapped_quad(state, pos, tl, br, tint(color, mat));
  if (flash <= 0.f) return;
  // The same picture again, added: its own colours doubled, the bright parts burnt to white.
  DrawState lit = state;
  lit.blend = BlendMode::Additive;
  const float k = std::min(flash, 1.f);
  out.wrapped_quad(lit, pos, tl, br, tint(Color{1.f, 1.f, 1.f, k * color.a}, mat));
  out.wrapped_quad(lit, pos, tl, br, tint(Color{1.f, 1.f, 1.f, k * color.a}, mat));
}

const Texture* QuadRenderer::sort_texture() const {
  const Material* m = active_material();
  return m ? m->texture.get() : nullptr;
}

void QuadRenderer::emit(const Projection& proj, DrawList& out) const {
  const Material* mat = active_material();
  if (color.a <= 0.f || size.x <= 0.f || size.y <= 0.f) return;
  const glm::mat4 m = world_matrix(transform());
  Vec2 pos[4];
  project_rect(proj, m, -size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f, pos);
  const UvSpan uv = mat ? material_span(*mat) : UvSpan{{0.f, 0.f}, {1.f, 1.f}};
  const Vec2 tl = uv.tl, br = uv.br;
  static const std::shared_ptr<Texture> none;
  const std::shared_ptr<Texture>& tex = mat ? mat->texture : none;
  out.wrapped_quad(state_for(&tex), pos, tl, br, tint(color, mat));
}

void LineRenderer::set_position(int index, Vec3 p) {
  if (index < 0 || index >= kPositionCount) return;
  points_[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::get_position(int index) const {
  if (index < 0 || index >= kPositionCount) return Vec3{0.f};
  return points_[static_cast<std::size_t>(index)];
}

const Texture* LineRenderer::sort_texture() const {
  const Material* m = active_material();
  return m ? m->texture.get() : nullptr;
}

void LineRenderer::emit(const Projection& proj, DrawList& out) const {
  Vec3 a = points_[0], b = points_[1];
  if (!use_world_space) {
    const glm::mat4 m = world_matrix(transform());
    a = Vec3(m * glm::vec4(a, 1.f));
    b = Vec3(m * glm::vec4(b, 1.f));
  }
  const Vec2 d2{b.x - a.x, b.y - a.y};
  const float len = std::sqrt(d2.x * d2.x + d2.y * d2.y);
  if (len <= 1e-6f || (start_width <= 0.f && end_width <= 0.f)) return;
  const Vec2 dir = d2 / len;
  const Vec3 n{-dir.y, dir.x, 0.f};  // left of the direction of travel
  const Vec3 ha = n * (start_width * 0.5f), hb = n * (end_width * 0.5f);
  const Material* mat = active_material();
  const float avg_width = std::max(1e-6f, (start_width + end_width) * 0.5f);
  const float repeats = texture_mode == StripTexture::Tile ? len / avg_width : 1.f;
  Vec2 pos[4];
  UvSpan uv;
  if (texture_axis == StripAxis::AlongX) {
    // Top-left = start left, top-right = end left, bottom-right = end right, bottom-left =
    // start right: the picture's x runs from start to end.
    pos[0] = proj.to_pixels(a + ha);
    pos[1] = proj.to_pixels(b + hb);
    pos[2] = proj.to_pixels(b - hb);
    pos[3] = proj.to_pixels(a - ha);
    uv = mat ? material_span(*mat, repeats, 1.f) : UvSpan{{0.f, 0.f}, {repeats, 1.f}};
  } else {
    // Top-left = end left ... bottom-left = start left: the picture stands on point 0.
    pos[0] = proj.to_pixels(b + hb);
    pos[1] = proj.to_pixels(b - hb);
    pos[2] = proj.to_pixels(a - ha);
    pos[3] = proj.to_pixels(a + ha);
    uv = mat ? material_span(*mat, 1.f, repeats) : UvSpan{{0.f, 1.f - repeats}, {1.f, 1.f}};
  }
  const Vec2 tl = uv.tl, br = uv.br;
  static const std::shared_ptr<Texture> none;
  const std::shared_ptr<Texture>& tex = mat ? mat->texture : none;
  const Color c = lerp(start_color, end_color, 0.5f);
  if (start_color == end_color) {
    out.wrapped_quad(state_for(&tex), pos, tl, br, tint(c, mat));
    return;
  }
  // A colour gradient along the line: wrap as one quad, then paint the ends' colours onto the
  // vertices by their place along the line.
  const std::size_t first = out.vertices.size();
  out.wrapped_quad(state_for(&tex), pos, tl, br, tint(c, mat));
  const Vec2 pa = proj.to_pixels(a), pb = proj.to_pixels(b);
  const Vec2 ab = pb - pa;
  const float ab2 = std::max(1e-6f, ab.x * ab.x + ab.y * ab.y);
  for (std::size_t i = first; i < out.vertices.size(); ++i) {
    const Vec2 rel = out.vertices[i].position - pa;
    const float t = std::clamp((rel.x * ab.x + rel.y * ab.y) / ab2, 0.f, 1.f);
    out.vertices[i].color = tint(lerp(start_color, end_color, t), mat);
  }
}

}  // namespace sd
