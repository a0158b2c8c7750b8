// The orthographic camera: view size, screen-to-world and back, at the edges of the view.
#include <gtest/gtest.h>

#include "platform/render/camera.hpp"

namespace sd {
namespace {

class CameraTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.make_current();
    cam = &world.create("Main Camera").add<Camera>();
  }
  World world;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, PortraitDefaultsGiveAViewOfTenByFivePointSixTwoFive) {
  EXPECT_EQ(cam->half_height(), 5.f);
  EXPECT_FLOAT_EQ(cam->half_width(), 2.8125f);
  EXPECT_EQ(Camera::main(), cam);
}

struct EdgePoint {
  const char* where;
  Vec2 pixels;
  Vec2 world;  // with the camera at the origin
};

TEST_F(CameraTest, EdgesAndCentreMapBothWaysAndRoundTrip) {
  const EdgePoint points[] = {
      {"top left", {0, 0}, {-2.8125f, 5.f}},
      {"top right", {720, 0}, {2.8125f, 5.f}},
      {"bottom left", {0, 1280}, {-2.8125f, -5.f}},
      {"bottom right", {720, 1280}, {2.8125f, -5.f}},
      {"centre", {360, 640}, {0.f, 0.f}},
      {"left middle", {0, 640}, {-2.8125f, 0.f}},
      {"top middle", {360, 0}, {0.f, 5.f}},
      {"one pixel in", {1, 1279}, {-2.8125f + 0.0078125f, -5.f + 0.0078125f}},
  };
  for (const Vec3 at : {Vec3{0.f}, Vec3{1.5f, -2.f, -10.f}}) {
    cam->transform().set_position(at);
    for (const EdgePoint& p : points) {
      SCOPED_TRACE(::testing::Message() << p.where << " with the camera at " << at.x << "," << at.y);
      const Vec3 w = cam->screen_to_world(p.pixels);
      EXPECT_NEAR(w.x, p.world.x + at.x, 1e-5f);
      EXPECT_NEAR(w.y, p.world.y + at.y, 1e-5f);
      EXPECT_EQ(w.z, 0.f);
      const Vec2 back = cam->world_to_screen(w);
      EXPECT_NEAR(back.x, p.pixels.x, 1e-3f);
      EXPECT_NEAR(back.y, p.pixels.y, 1e-3f);
      const Vec2 direct = cam->world_to_screen({p.world.x + at.x, p.world.y + at.y, 3.f});
      EXPECT_NEAR(direct.x, p.pixels.x, 1e-3f);
      EXPECT_NEAR(direct.y, p.pixels.y, 1e-3f);
    }
  }
}

TEST_F(CameraTest, ViewSizeComesFromTheScreen) {
  Screen& s = world.service<Screen>();
  s.width = 1080;
  s.height = 1920;
  const Vec3 w = cam->screen_to_world({1080, 0});
  EXPECT_NEAR(w.x, 2.8125f, 1e-5f);
  EXPECT_NEAR(w.y, 5.f, 1e-5f);
  EXPECT_NEAR(cam->world_to_screen({0, 0, 0}).x, 540.f, 1e-3f);
  s.width = 0;  // a degenerate view maps everything to its middle rather than dividing by 0
  EXPECT_EQ(cam->screen_to_world({50, 640}).x, 0.f);
}

TEST_F(CameraTest, OrthographicSizeAndAspectScaleTheView) {
  cam->orthographic_size = 8.f;
  cam->aspect = 0.5f;
  EXPECT_EQ(cam->half_width(), 4.f);
  const Vec3 w = cam->screen_to_world({720, 1280});
  EXPECT_NEAR(w.x, 4.f, 1e-5f);
  EXPECT_NEAR(w.y, -8.f, 1e-5f);
}

TEST_F(CameraTest, MainIsTheCameraCreatedLastWhileItExists) {
  Camera& second = world.create("Second").add<Camera>();
  EXPECT_EQ(Camera::main(), &second);
  world.destroy(second.entity());
  world.frame(1.f / 60.f);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace sd
