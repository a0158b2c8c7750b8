#include "platform/render/camera.hpp"

namespace sd {
namespace {
Ref<Camera> g_main;
}

Camera* Camera::main() { return g_main.get(); }

void Camera::on_create() { g_main = this; }

Vec2 Camera::view_size() const {
  const Screen* s = world().find_service<Screen>();
  return s ? Vec2{static_cast<float>(s->width), static_cast<float>(s->height)} : Vec2{720.f, 1280.f};
}

Vec3 Camera::screen_to_world(Vec2 px) const {
  const Vec2 size = view_size();
  const Vec3 c = transform().position();
  const float nx = size.x > 0 ? px.x / size.x : 0.5f;  // 0 left .. 1 right
  const float ny = size.y > 0 ? px.y / size.y : 0.5f;  // 0 top .. 1 bottom
  // In a view 720 pixels wide, px.x = 540 gives nx = 0.75, half of half_width right of centre. The
  // y term is reversed because pixels run down.
  return {c.x + (nx * 2.f - 1.f) * half_width(), c.y + (1.f - ny * 2.f) * half_height(), 0.f};
}

Vec2 Camera::world_to_screen(Vec3 w) const {
  const Vec2 size = view_size();
  const Vec3 c = transform().position();
  const float nx = half_width() > 0 ? ((w.x - c.x) / half_width() + 1.f) * 0.5f : 0.5f;
  const float ny = half_height() > 0 ? (1.f - (w.y - c.y) / half_height()) * 0.5f : 0.5f;
  return {nx * size.x, ny * size.y};
}

}  // namespace sd
