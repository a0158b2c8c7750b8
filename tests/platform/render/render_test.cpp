#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/draw_frame.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"

namespace sd {
namespace {

// A 720 x 1280 view of a camera at the origin: 128 pixels per world unit, the origin at
// (360, 640).
class RenderTest : public ::testing::Test {
protected:
  World world;
  DrawList list;
  std::shared_ptr<Sprite> unit_a = make_sprite(100, 100);
  std::shared_ptr<Sprite> unit_b = make_sprite(100, 100);

  RenderTest() {
    world.make_current();
    world.create("Camera").add<Camera>();
  }
  static std::shared_ptr<Sprite> make_sprite(int w, int h) {
    Image i;
    i.width = w;
    i.height = h;
    return Sprite::from_image(std::move(i), 100.f);
  }
  SpriteRenderer& add(const std::string& name, std::shared_ptr<Sprite> s, Vec3 at, int order = 0) {
    Entity& e = world.create(name);
    e.transform().set_position(at);
    auto& r = e.add<SpriteRenderer>();
    r.sprite = std::move(s);
    r.draw_order = order;
    return r;
  }
  void build() { build_draw_list(world, 720, 1280, list); }
  float quad_width(std::size_t q) const {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 4; ++i) {
      lo = std::min(lo, list.vertices[q * 4 + i].position.x);
      hi = std::max(hi, list.vertices[q * 4 + i].position.x);
    }
    return hi - lo;
  }
  Vec2 centre(std::size_t q) const {
    Vec2 c{0.f};
    for (int i = 0; i < 4; ++i) c += list.vertices[q * 4 + i].position;
    return c / 4.f;
  }
};

TEST_F(RenderTest, ProjectsASpriteAtItsWorldPlace) {
  add("s", unit_a, {1.f, 2.f, 0.f});
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(centre(0).x, 360.f + 128.f, 1e-3f);
  EXPECT_NEAR(centre(0).y, 640.f - 256.f, 1e-3f);
  EXPECT_NEAR(quad_width(0), 128.f, 1e-3f);
}

struct TiltCase {
  Vec3 euler;
  float width_factor;
};

class TiltTest : public RenderTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(TiltTest, ATurnedSpriteIsForeshortened) {
  add("s", unit_a, {0.f, 0.f, 0.f}).transform().set_rotation(euler(GetParam().euler));
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(quad_width(0), 128.f * GetParam().width_factor, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Angles, TiltTest,
                         ::testing::Values(TiltCase{{0, 0, 0}, 1.f}, TiltCase{{0, 60, 0}, 0.5f},
                                           TiltCase{{0, 90, 0}, 0.f},  // edge-on
                                           TiltCase{{0, 0, 90}, 1.f}));

// A round look turned in the picture's plane is drawn upright at the same place and size (a turn
// changes nothing visible); a look that is not round, a round one turned out of the plane, or
// one whose pivot is off its centre keeps its turn.
struct RoundCase {
  std::string name;
  bool round;
  Vec2 pivot;
  Vec3 euler;
  bool upright;
};
class RoundTest : public RenderTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundTest, RoundLooksTurnedInThePlaneAreDrawnUpright) {
  const RoundCase& c = GetParam();
  auto look = make_sprite(100, 100);
  look->round = c.round;
  look->pivot = c.pivot;
  SpriteRenderer& r = add("s", look, {1.f, -1.f, 0.f});
  r.transform().set_rotation(euler(c.euler));
  r.transform().set_local_scale({1.5f, 1.5f, 1.f});
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  const Vec2 tl = list.vertices[0].position, tr = list.vertices[1].position;
  const bool upright = std::abs(tl.y - tr.y) < 1e-3f && tr.x > tl.x;
  EXPECT_EQ(upright, c.upright);
  if (c.upright) {
    EXPECT_NEAR(centre(0).x, 360.f + 128.f, 1e-3f) << "the same place";
    EXPECT_NEAR(centre(0).y, 640.f + 128.f, 1e-3f);
    EXPECT_NEAR(quad_width(0), 128.f * 1.5f, 1e-3f) << "the same size";
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RoundTest,
                         ::testing::Values(RoundCase{"RoundTurned", true, {0.5f, 0.5f}, {0, 0, 37}, true},
                                           RoundCase{"RoundUpright", true, {0.5f, 0.5f}, {0, 0, 0}, true},
                                           RoundCase{"NotRound", false, {0.5f, 0.5f}, {0, 0, 37}, false},
                                           RoundCase{
                                               "RoundTiltedOutOfThePlane", true, {0.5f, 0.5f}, {0, 50, 37}, false},
                                           RoundCase{"RoundOffCentre", true, {0.5f, 0.f}, {0, 0, 37}, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, ALookRotationAlongTheScreenShowsTheSpriteEdgeOn) {
  // Forward along world x, up on the side of world up: the sprite's plane contains the view
  // direction, so it projects to a line.
  add("s", unit_a, {0.f, 0.f, 0.f}).transform().set_rotation(look_rotation({1.f, 0.f, 0.f}));
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(quad_width(0), 0.f, 1e-3f);
}

TEST_F(RenderTest, ParentsMoveScaleAndTurnTheirChildren) {
  Entity& parent = world.create("p");
  parent.transform().set_position({1.f, 0.f, 0.f});
  parent.transform().set_local_scale({2.f, 2.f, 1.f});
  Entity& child = world.create("c", &parent.transform());
  child.transform().set_local_position({0.5f, 0.f, 0.f});
  child.add<SpriteRenderer>().sprite = unit_a;
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(centre(0).x, 360.f + 128.f * 2.f, 1e-3f);
  EXPECT_NEAR(quad_width(0), 256.f, 1e-3f);
}

TEST_F(RenderTest, DrawOrderDecidesWhatIsDrawnOnTop) {
  add("front", unit_a, {0.f, 0.f, 0.f}, 5).color = Color::hex(0xff0000);
  add("back", unit_b, {0.f, 0.f, 0.f}, -5).color = Color::hex(0x0000ff);
  add("middle", unit_a, {0.f, 0.f, 0.f}, 0).color = Color::hex(0x00ff00);
  build();
  ASSERT_EQ(list.quad_count(), 3u);
  EXPECT_EQ(list.vertices[0].color, (Color8{0, 0, 255, 255}));
  EXPECT_EQ(list.vertices[4].color, (Color8{0, 255, 0, 255}));
  EXPECT_EQ(list.vertices[8].color, (Color8{255, 0, 0, 255}));
}

TEST_F(RenderTest, EqualOrdersDrawNearerLaterAndGroupByTexture) {
  add("near", unit_a, {0.f, 0.f, 1.f}).color = Color::hex(0xff0000);
  add("far", unit_a, {0.f, 0.f, -1.f}).color = Color::hex(0x00ff00);
  build();
  EXPECT_EQ(list.vertices[0].color, (Color8{0, 255, 0, 255}));
  // Thousands of sprites of two textures in one order make two draw calls.
  for (int i = 0; i < 2000; ++i) add("x", i % 2 ? unit_a : unit_b, {0.f, 0.f, 5.f});
  build();
  // The far and near sprites and the first group share texture a: one call; group b: another.
  EXPECT_EQ(list.batches.size(), 2u);
  EXPECT_EQ(list.quad_count(), 2002u);
}

TEST_F(RenderTest, InactiveDisabledAndUnseenRenderersAreSkipped) {
  add("off", unit_a, {0.f, 0.f, 0.f}).entity().set_active(false);
  add("disabled", unit_a, {0.f, 0.f, 0.f}).set_enabled(false);
  add("clear", unit_a, {0.f, 0.f, 0.f}).color.a = 0.f;
  build();
  EXPECT_EQ(list.quad_count(), 0u);
}

TEST_F(RenderTest, NoCameraNoWorld) {
  add("s", unit_a, {0.f, 0.f, 0.f});
  world.find("Camera")->set_active(false);
  build();
  EXPECT_EQ(list.quad_count(), 0u);
}

// A lit sprite is its quad, then the same quad added on top (twice), in the same place with the
// same texture coordinates; unlit, one quad of its own blend.
TEST_F(RenderTest, AFlashDrawsTheSpriteAgainAddedOnTop) {
  auto& r = add("s", unit_a, {1.f, 0.f, 0.f});
  r.color = Color{1.f, 0.5f, 0.5f, 0.8f};
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  r.flash = 0.5f;
  build();
  ASSERT_EQ(list.quad_count(), 3u);
  ASSERT_EQ(list.batches.size(), 2u) << "the plain quad, then the added ones together";
  EXPECT_EQ(list.batches[0].blend, BlendMode::Alpha);
  EXPECT_EQ(list.batches[1].blend, BlendMode::Additive);
  for (std::size_t q = 1; q < 3; ++q) {
    EXPECT_EQ(centre(q), centre(0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.vertices[q * 4 + i].uv, list.vertices[i].uv);
    const Color8 c = list.vertices[q * 4].color;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255) << "white light, not the sprite's tint";
    EXPECT_EQ(c.a, Color8::from(Color{1.f, 1.f, 1.f, 0.5f * 0.8f}).a) << "as strong as the flash, times its alpha";
  }
  r.flash = 0.f;
  build();
  EXPECT_EQ(list.quad_count(), 1u) << "out again";
}

TEST_F(RenderTest, FlipsSwapTextureCoordinates) {
  auto& r = add("s", unit_a, {0.f, 0.f, 0.f});
  r.flip_x = true;
  build();
  EXPECT_FLOAT_EQ(list.vertices[0].uv.x, 1.f);  // the top-left corner samples the right edge
  EXPECT_FLOAT_EQ(list.vertices[1].uv.x, 0.f);
}

TEST_F(RenderTest, OwnMaterialsLeaveTheSharedOneAlone) {
  Image img;
  img.width = img.height = 4;
  auto shared = Material::make(Texture::make(img, true));
  Entity& e1 = world.create("q1");
  auto& q1 = e1.add<QuadRenderer>();
  q1.set_material(shared);
  Entity& e2 = world.create("q2");
  auto& q2 = e2.add<QuadRenderer>();
  q2.set_material(shared);
  q1.material().texture_offset = {0.f, 0.25f};
  EXPECT_EQ(shared->texture_offset, Vec2(0.f));
  EXPECT_EQ(q2.active_material(), shared.get());
  EXPECT_EQ(q1.material().texture.get(), shared->texture.get());
  build();
  // The scrolled quad is cut in two at the texture's seam; the other is one piece.
  EXPECT_EQ(list.quad_count(), 3u);
}

TEST_F(RenderTest, AQuadsOffsetScrollsThePictureDown) {
  Image img;
  img.width = img.height = 4;
  Entity& e = world.create("bg");
  auto& q = e.add<QuadRenderer>();
  q.set_material(Material::make(Texture::make(img, true)));
  q.size = {1.f, 1.f};
  q.material().texture_offset = {0.f, 0.25f};
  build();
  ASSERT_EQ(list.quad_count(), 2u);
  // The top piece (from the quad's top edge) shows the picture from a quarter below its top.
  const Vertex* top = &list.vertices[0];
  EXPECT_NEAR(top[0].position.y, 640.f - 64.f, 1e-3f);
  EXPECT_NEAR(top[0].uv.y, 0.75f, 1e-5f);
  EXPECT_NEAR(top[3].uv.y, 1.f, 1e-5f);
}

TEST_F(RenderTest, LinesRunBetweenTheirPointsWithTheirWidth) {
  Entity& e = world.create("laser");
  auto& line = e.add<LineRenderer>();
  line.set_position(0, {0.f, 0.f, 0.f});
  line.set_position(1, {0.f, 2.f, 0.f});
  line.set_position(7, {9.f, 9.f, 9.f});  // ignored
  line.set_width(0.5f);
  EXPECT_EQ(line.get_position(1), Vec3(0.f, 2.f, 0.f));
  EXPECT_EQ(line.get_position(-1), Vec3(0.f));
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(quad_width(0), 64.f, 1e-3f);
  EXPECT_NEAR(centre(0).y, 640.f - 128.f, 1e-3f);
  // Zero length: nothing.
  line.set_position(1, {0.f, 0.f, 0.f});
  build();
  EXPECT_EQ(list.quad_count(), 0u);
}

TEST_F(RenderTest, ALineTexturesScrollAlongIt) {
  Image img;
  img.width = img.height = 4;
  Entity& e = world.create("laser");
  auto& line = e.add<LineRenderer>();
  line.set_position(1, {0.f, 2.f, 0.f});
  line.set_material(Material::make(Texture::make(img, true), BlendMode::Additive));
  line.material().texture_offset = {0.5f, 0.f};
  build();
  ASSERT_EQ(list.quad_count(), 2u);  // cut where the texture repeats
  EXPECT_EQ(list.batches[0].blend, BlendMode::Additive);
  EXPECT_NEAR(list.vertices[0].uv.x, 0.5f, 1e-5f);  // the start shows the texture's middle
}

}  // namespace
}  // namespace sd

namespace sd {
namespace {

TEST_F(RenderTest, AVerticalStripStandsOnTheLinesFirstPoint) {
  Image img;
  img.width = 8;
  img.height = 32;
  Entity& e = world.create("laser");
  auto& line = e.add<LineRenderer>();
  line.set_position(0, {0.f, 0.f, 0.f});
  line.set_position(1, {0.f, 2.f, 0.f});
  line.set_width(0.5f);
  line.texture_axis = StripAxis::AlongY;
  line.set_material(Material::make(Texture::make(img, true)));
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  const Vertex* v = &list.vertices[0];
  // Top-left corner: the line's far end, the picture's top-left.
  EXPECT_NEAR(v[0].position.y, 640.f - 256.f, 1e-3f);
  EXPECT_NEAR(v[0].position.x, 360.f - 32.f, 1e-3f);
  EXPECT_NEAR(v[0].uv.x, 0.f, 1e-5f);
  EXPECT_NEAR(v[0].uv.y, 0.f, 1e-5f);
  // Bottom-left: the first point, the picture's bottom.
  EXPECT_NEAR(v[3].position.y, 640.f, 1e-3f);
  EXPECT_NEAR(v[3].uv.y, 1.f, 1e-5f);
  // Tiled, the strip repeats every width along the line: 2 / 0.5 = 4 times.
  line.texture_mode = StripTexture::Tile;
  build();
  EXPECT_EQ(list.quad_count(), 4u);
}

}  // namespace
}  // namespace sd
