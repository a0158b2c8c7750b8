// The orthographic camera and the size of the game view in pixels.
//
// orthographic_size is the half-height (5) and aspect the view's width over height (9:16, so the
// half-width is 2.8125). Camera::main() is the camera created last while it exists.
// screen_to_world maps the view (its pixel size from the Screen service, 720 x 1280 headless)
// onto that rectangle, top-left pixel to (-half-width, +half-height); world_to_screen inverts it.
#pragma once

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"

namespace sd {

// The game view's size in pixels; the backend keeps it current (headless: 720 x 1280).
class Screen : public Service {
public:
  int width = 720;
  int height = 1280;
};

// Orthographic camera looking down -z at the plane z = 0, centred on its entity's position.
class Camera : public ComponentOf<Camera> {
public:
  float orthographic_size = 5.f;  // half-height of the view in world units
  float aspect = 9.f / 16.f;      // width / height of the view
  // World units the picture is drawn moved by, the camera staying where it is: a jolt that
  // is only seen. screen_to_world and world_to_screen leave it out, so drags and aims do not
  // move with it.
  Vec2 picture_offset{0.f};

  static Camera* main();  // the camera made current last, if it still exists
  void on_create() override;

  float half_height() const { return orthographic_size; }
  float half_width() const { return orthographic_size * aspect; }
  // Pixel position in the view (x right, y down from the top-left) to a world point at z = 0.
  Vec3 screen_to_world(Vec2 pixels) const;
  Vec2 world_to_screen(Vec3 world) const;

private:
  Vec2 view_size() const;
};

}  // namespace sd
